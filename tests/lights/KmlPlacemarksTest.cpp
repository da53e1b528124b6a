// KML placemarks as the format lays them out.
#include "lights/KmlPlacemarks.h"

#include "tests/support/Fifos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n";

std::string Kml(const std::string& body) { return kHead + body + "\n</kml>\n"; }

// Lays one placemark out over exactly six lines, which the expected error lines also count on.
// Both arguments go in unescaped, so a name with a raw & makes the document malformed, and the
// coordinates may hold line breaks or other blanks. The order inside the coordinates is longitude
// first: "1,2" is longitude 1, latitude 2.
std::string PointPlacemark(const std::string& name, const std::string& coordinates)
{
    return "  <Placemark>\n    <name>" + name + "</name>\n    <Point>\n      <coordinates>" + coordinates +
           "</coordinates>\n    </Point>\n  </Placemark>\n";
}

struct Want
{
    const char* name;
    // Latitude comes first here, the reverse of the order in KML coordinates: "151.2073,-33.868,0"
    // is wanted as {-33.868, 151.2073}.
    double latitude, longitude;
};

// Turns a result into one line for the failure messages, so that a wrong count also shows which
// placemarks came out. std::to_string gives six decimals, so smaller differences do not show in
// it.
std::string Describe(const std::vector<Placemark>& got)
{
    std::string text;
    for (const Placemark& p : got)
        text += "[" + p.name + " " + std::to_string(p.latitude) + " " + std::to_string(p.longitude) + "]";
    return text;
}

} // namespace

// Each document here is well formed and must parse with success, even where placemarks are left
// out for want of a usable position. A Point wins over a LookAt although the LookAt comes first in
// the file. Out-of-range values are kept but changed: latitude is held at the poles, 95 becoming
// 90, while longitude wraps by whole turns, 190 - 360 = -170 and -540.5 + 720 = 179.5.
TEST(KmlPlacemarks, LayoutsOfTheFormat)
{
    struct Case
    {
        const char* what;
        std::string kml;
        std::vector<Want> want;
    } cases[] = {
        {"points in a document",
         Kml("<Document>\n" + PointPlacemark("Sydney", "151.2073,-33.868,0") +
             PointPlacemark("Seattle", "\n   -122.25,48.5\n  ") + "</Document>"),
         {{"Sydney", -33.868, 151.2073}, {"Seattle", 48.5, -122.25}}},
        {"look-at only, a decimal comma and a single digit",
         Kml("<Placemark>\n<name>A</name>\n<LookAt>\n<longitude>7,25</longitude>\n<latitude>7</latitude>\n"
             "<altitude>0</altitude>\n<range>1000</range>\n</LookAt>\n</Placemark>"),
         {{"A", 7.0, 7.25}}},
        {"attributes on the placemark",
         Kml("<Placemark id=\"p1\" targetId=\"x\"><name>B</name><Point id=\"pt\"><coordinates>1,2</coordinates>"
             "</Point></Placemark>"),
         {{"B", 2.0, 1.0}}},
        {"one line",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark>"
             "<name>C</name><Point><coordinates>3,4,5</coordinates></Point></Placemark><Placemark><name>D</name>"
             "<LookAt><longitude>-5</longitude><latitude>-6</latitude></LookAt></Placemark></Document></kml>",
         {{"C", 4.0, 3.0}, {"D", -6.0, -5.0}}},
        {"nested folders",
         Kml("<Document><name>doc</name>" + PointPlacemark("top", "1,1") + "<Folder><name>f1</name><Folder>" +
             PointPlacemark("deep", "2,2") + "</Folder>" + PointPlacemark("mid", "3,3") + "</Folder></Document>"),
         {{"top", 1, 1}, {"deep", 2, 2}, {"mid", 3, 3}}},
        {"a nameless placemark repeats the name before it",
         Kml(PointPlacemark("first", "1,1") + "<Placemark><Point><coordinates>2,2</coordinates></Point></Placemark>" +
             PointPlacemark("third", "3,3")),
         {{"first", 1, 1}, {"first", 2, 2}, {"third", 3, 3}}},
        {"the point before the look-at, which belongs to the view",
         Kml("<Placemark><name>E</name><LookAt><longitude>50</longitude><latitude>50</latitude></LookAt>"
             "<Point><coordinates>10,20</coordinates></Point></Placemark>"),
         {{"E", 20, 10}}},
        {"no position, no number or a non-finite one: left out",
         Kml("<Placemark><name>line</name><LineString><coordinates>1,1 2,2</coordinates></LineString></Placemark>"
             "<Placemark><name>nan</name><Point><coordinates>nan,1</coordinates></Point></Placemark>"
             "<Placemark><name>inf</name><LookAt><longitude>inf</longitude><latitude>1</latitude></LookAt>"
             "</Placemark><Placemark><name>half</name><Point><coordinates>5</coordinates></Point></Placemark>"
             "<Placemark><name>words</name><LookAt><longitude>east</longitude><latitude>1</latitude></LookAt>"
             "</Placemark>" + PointPlacemark("kept", "1,1")),
         {{"kept", 1, 1}}},
        {"held and wrapped into range", Kml(PointPlacemark("far", "190,95") + PointPlacemark("west", "-540.5,-91")),
         {{"far", 90, -170}, {"west", -90, 179.5}}},
        {"a prefixed namespace, entities and character data",
         "<k:kml xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:Placemark><k:name> A &amp; <![CDATA[<B>]]> </k:name>"
         "<k:Point><k:coordinates>+1e1,-2.5e0</k:coordinates></k:Point></k:Placemark></k:kml>",
         {{"A & <B>", -2.5, 10}}},
        {"UTF-8 names", Kml(PointPlacemark("Z\xC3\xBCrich", "8.54,47.37")), {{"Z\xC3\xBCrich", 47.37, 8.54}}},
        {"no placemarks", Kml("<Document><name>empty</name></Document>"), {}},
    };
    for (const Case& c : cases) {
        // Fresh for each case, since the parser appends to the vector it is given.
        std::vector<Placemark> got;
        std::string error;
        ASSERT_TRUE(ParseKmlPlacemarks(c.kml.data(), c.kml.size(), got, error)) << c.what << ": " << error;
        // Must stop the test on a mismatch: the loop below indexes the wanted list by the size of
        // the result.
        ASSERT_EQ(got.size(), c.want.size()) << c.what << " " << Describe(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.want[i].name) << c.what << " " << i;
            EXPECT_DOUBLE_EQ(got[i].latitude, c.want[i].latitude) << c.what << " " << i;
            EXPECT_DOUBLE_EQ(got[i].longitude, c.want[i].longitude) << c.what << " " << i;
        }
    }
}

TEST(KmlPlacemarks, TwentyPlacemarksInFileOrder)
{
    std::string body = "<Document>";
    // Gives every placemark its own name and position, all within range so that nothing is held or
    // wrapped: i = 7 yields "P7" at longitude 63 - 90 = -27 and latitude 28 - 40 = -12. A swapped
    // order or swapped axes would therefore show.
    for (int i = 0; i < 20; ++i)
        body += PointPlacemark("P" + std::to_string(i), std::to_string(i * 9 - 90) + "," + std::to_string(i * 4 - 40));
    const std::string kml = Kml(body + "</Document>");
    std::vector<Placemark> got;
    std::string error;
    ASSERT_TRUE(ParseKmlPlacemarks(kml.data(), kml.size(), got, error)) << error;
    ASSERT_EQ(got.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(got[i].name, "P" + std::to_string(i));
        // Exact comparison is fine, as small whole numbers have exact doubles.
        EXPECT_EQ(got[i].longitude, i * 9 - 90);
        EXPECT_EQ(got[i].latitude, i * 4 - 40);
    }
}

TEST(KmlPlacemarks, OtherEncodingsByTheirMarkOrDeclaration)
{
    // UTF-16 little-endian with its byte-order mark.
    std::string ascii = Kml(PointPlacemark("W", "1,2"));
    // The declaration has to agree with the bytes built below.
    ascii.replace(ascii.find("UTF-8"), 5, "UTF-16");
    std::string utf16 = "\xFF\xFE";
    for (char c : ascii) {
        // Low byte first, then a zero high byte. This is valid UTF-16 only because every character
        // of the text is ASCII.
        utf16 += c;
        utf16 += '\0';
    }
    // Latin-1 as declared.
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><kml><Placemark><name>K\xF6ln</name>"
                               "<Point><coordinates>6.96,50.94</coordinates></Point></Placemark></kml>";
    std::vector<Placemark> got;
    std::string error;
    ASSERT_TRUE(ParseKmlPlacemarks(utf16.data(), utf16.size(), got, error)) << error;
    // Goes into the same vector without clearing it, so the two placemarks counted below also show
    // that a second parse adds to the first.
    ASSERT_TRUE(ParseKmlPlacemarks(latin1.data(), latin1.size(), got, error)) << error;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "W");
    EXPECT_EQ(got[0].latitude, 2.0);
    // The single Latin-1 byte F6 comes back as the two UTF-8 bytes C3 B6: names are UTF-8 whatever
    // the document's encoding.
    EXPECT_EQ(got[1].name, "K\xC3\xB6ln");
}

TEST(KmlPlacemarks, MalformedDocumentsSayWhereAndKeepThePlacemarksBefore)
{
    // The head takes 84 bytes, so 36 remain: the opening tag, the whole name line and two blanks
    // before the Point. The placemark has a name but neither position nor end, and must not be
    // kept.
    const std::string cut = Kml(PointPlacemark("ok", "1,1")).substr(0, 120);
    const std::string two = PointPlacemark("one", "1,1") + PointPlacemark("two", "2,2");
    // Ends in the middle of a tag, after one complete placemark.
    const std::string cutAfterFirst = kHead + PointPlacemark("one", "1,1") + "  <Placemark>\n    <na";
    struct Case
    {
        const char* what;
        // A std::string with its own length, because the binary case begins with a zero byte that
        // would end a C string at once.
        std::string bytes;
        const char* line; // where the error is reported
        std::vector<std::string> kept;
    } cases[] = {
        {"empty", "", "line 1", {}},
        {"cut short", cut, "line", {}},
        {"crossed tags", Kml("<Placemark><name>x</Placemark></name>"), "line 3", {}},
        {"not XML", "name = value\r\nother = 1\r\n", "line 1", {}},
        {"binary", std::string("\0\xFF\x01<kml>", 8), "line 1", {}},
        {"raw & in a name", Kml(two + PointPlacemark("Fish & Chips", "3,3") + two), "line 16", {"one", "two"}},
        {"cut after the first placemark", cutAfterFirst, "line", {"one"}},
    };
    for (const Case& c : cases) {
        // One entry is there beforehand, to prove that a failed parse leaves earlier contents
        // alone. The kept placemarks therefore start at index 1.
        std::vector<Placemark> got(1, Placemark{"before", 1, 2});
        std::string error;
        EXPECT_FALSE(ParseKmlPlacemarks(c.bytes.data(), c.bytes.size(), got, error)) << c.what;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.what << ": " << error;
        ASSERT_EQ(got.size(), 1 + c.kept.size()) << c.what << ": " << Describe(got);
        EXPECT_EQ(got[0].name, "before");
        for (size_t k = 0; k < c.kept.size(); ++k) EXPECT_EQ(got[k + 1].name, c.kept[k]) << c.what;
    }
}

TEST(KmlPlacemarks, ReadsAFileAndTellsWhenItCannot)
{
    testsupport::TempDir dir;
    // Some 115 bytes a placemark make well over 200,000 in all. The remainder by 90 keeps the
    // latitudes within 0 to 89, so none is held at the pole.
    std::string body;
    // Longer than one read piece, so the document arrives in several.
    for (int i = 0; i < 2000; ++i) body += PointPlacemark("N" + std::to_string(i), "1," + std::to_string(i % 90));
    testsupport::PutFile(dir.File("many.kml"), Kml(body));
    std::vector<Placemark> got;
    std::string error;
    ASSERT_TRUE(ReadKmlFile(dir.File("many.kml").ToStdString(), got, error)) << error;
    ASSERT_EQ(got.size(), 2000u);
    EXPECT_EQ(got[1999].name, "N1999");
    EXPECT_EQ(got[1999].latitude, 1999 % 90);

    // A fault in a later piece keeps the placemarks of the pieces before.
    std::string damaged = kHead;
    for (int i = 0; i < 1000; ++i) damaged += PointPlacemark("N" + std::to_string(i), "1,1");
    // The raw & is the fault. The 1000 placemarks before it are complete and must survive, while
    // this one, still open, must not appear.
    damaged += "<Placemark><name>a & b";
    testsupport::PutFile(dir.File("damaged.kml"), damaged);
    got.clear();
    EXPECT_FALSE(ReadKmlFile(dir.File("damaged.kml").ToStdString(), got, error));
    EXPECT_NE(error.find("line"), std::string::npos) << error;
    ASSERT_EQ(got.size(), 1000u);
    EXPECT_EQ(got[999].name, "N999");

    // Emptied so that the last check speaks of this call alone.
    got.clear();
    EXPECT_FALSE(ReadKmlFile(dir.File("missing.kml").ToStdString(), got, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(got.empty());
}

TEST(KmlPlacemarks, AFifoIsRefusedAtOnce)
{
    testsupport::TempDir dir;
    const std::string fifo = dir.File("places.kml").ToStdString();
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    std::vector<Placemark> got;
    std::string error;
    // Starts as true, so that the false expected below can only come from a call that returned.
    bool read = true;
    // Opening a FIFO for reading normally blocks until a writer opens it, and here there is none.
    // The reader has to refuse it without such a wait, and report an error as for any file it
    // cannot read.
    EXPECT_TRUE(testsupport::EndsWithoutWaitingOnFifos([&] { read = ReadKmlFile(fifo, got, error); }, {fifo}));
    EXPECT_FALSE(read);
    EXPECT_FALSE(error.empty());
}
