// The lines and bytes the set writer produces, and write/read round trips.
#include "sets/SetFileFormat.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using testsupport::Crlf;
using testsupport::FileBytes;
using testsupport::PutFile;

namespace {

// Builds sets in memory, turns them into lines with BuildSetFileLines and compares the result with
// text spelled out in full, so one changed blank or digit fails a test. The round-trip tests send
// those lines on through EncodeTextLines and DecodeTextLines, or through a file on disk, into
// ParseSetFileLines or LoadSetFile, and then build them a second time. KnownSet returns a fresh
// set on every call, which matters because building can change the set it is given. The builder's
// second argument decides whether the first light goes out as [Sun] or as [Light1].
std::string U8(const wxString& s) { return std::string(s.utf8_str()); }

std::string Bytes(const std::vector<wxString>& lines)
{
    std::string bytes;
    // EXPECT_TRUE records a failed encoding and carries on, so the caller still compares whatever
    // bytes came out. ASSERT_TRUE would not compile here, because it returns without a value.
    EXPECT_TRUE(EncodeTextLines(lines, bytes));
    return bytes;
}

// A set with a sun, two more lights (one unnamed), one plate, a loaded
// background with code 0 and a reflection whose image is missing.
SetFileData KnownSet()
{
    SetFileData s;
    SetHeader& h = s.header;
    h.iconLoaded = 1;
    h.ICOfile = "icon.jpg";
    h.Name = wxString::FromUTF8("Dämmerung");
    h.Author = "Ann";
    h.Location = "Pier";
    h.PREVIEWfile = "preview.jpg";
    h.GEOlat = 53.5;
    h.GEOlong = -9.25;
    // Month and day stay unset, yet the year alone is enough for a Date line, "2017:00:00". The
    // time fields stay unset too, and no Time line is expected for them.
    h.year = 2017;
    // Written as a fraction of a turn: -90 / 360 is -0.25, and one whole turn added gives the
    // 0.750000 in kHeaderAndMaps.
    h.North = -90.0;
    MapRecord& bg = s.maps[MAP_INDEX_BACKGROUND];
    bg.loaded = 1;
    bg.file = "bg.jpg";
    bg.comment = "from camera";
    bg.map = 0;
    bg.u = 0.25f;
    bg.height = 3;
    MapRecord& ref = s.maps[MAP_INDEX_REFLECTION];
    // Not loaded, but the file name on the next line is enough to get a [Reflection] section. The
    // environment map has neither flag nor name, so its section is missing from the expected text.
    ref.loaded = 0;
    ref.file = "ref.hdr";
    ref.map = 2;
    ref.multi = 1.5f;
    ref.ground = 0.5f;
    ref.object = "ref.obj";
    s.lights.push_back({"Sun", 255, 240, 200, 1.4, 0.75, 0.3, "low sun"});
    s.lights.push_back({"", 10, 20, 30, 0.5, 0.1, 0.2, ""});
    s.lights.push_back({"Lamp", 1, 2, 3, 1.0, 0.0, 1.0, ""});
    // The plate's multi is not set here; the 1.000000 in kPlate is its default.
    PlateRecord p;
    p.file = "p.jpg";
    p.thumbnail = "pt.jpg";
    p.preview = "pp.jpg";
    p.roll = 1.5;
    p.u = 0.5;
    p.v = 0.25;
    p.hFov = 45.0;
    p.realHFov = 50.0;
    p.gamma = 2.2;
    p.width = 3008;
    p.height = 2000;
    p.distance = 10.0;
    s.plates.push_back(p);
    return s;
}

// The two coordinates carry sixteen decimals and the other real numbers six. Link, Time and Height
// have no line because KnownSet leaves them unset, and [Background] has no multi, gamma or ground
// line although [Reflection] has. BGmap reads 1 where the set holds 0.
const char* const kHeaderAndMaps = R"([Header]
ICOfile = "icon.jpg"
Name = "Dämmerung"
Author = "Ann"
Location = "Pier"
Comment = ""
PREVIEWfile = "preview.jpg"
GEOlat = 53.5000000000000000
GEOlong = -9.2500000000000000
Date = "2017:00:00"
North = 0.750000

[Background]
; from camera
BGfile = "bg.jpg"
BGmap = 1
BGu = 0.250000
BGv = 0.000000
BGheight = 3

[Reflection]
REFfile = "ref.hdr"
REFmap = 2
REFu = 0.000000
REFv = 0.000000
REFheight = 0
REFmulti = 1.500000
REFgamma = 1.000000
REFground = 0.500000
REFobject = "ref.obj"

)";

// Some keys have two blanks before the equals sign and others one. The comparison is byte for
// byte, so this spacing is part of what is tested and must not be tidied.
const char* const kPlate = R"([Plate1]
PLATEfile = "p.jpg"
PLATEthumb = "pt.jpg"
PLATEpreview = "pp.jpg"
PLATEu = 0.500000
PLATEv = 0.250000
PLATEroll = 1.500000
PLATEhfov  = 45.000000
PLATErealhfov  = 50.000000
PLATEmulti  = 1.000000
PLATEgamma  = 2.200000
PLATEwidth = 3008
PLATEheight  = 2000
PLATEdistance  = 10.000000

)";

} // namespace

// The sun's section has no name line, so the name "Sun" is not written at all. The lights after it
// are numbered from 1 again: index 1 in the list becomes [Light1] and index 2 becomes [Light2].
TEST(SetFileWriter, KnownSetWithTheFirstLightAsSun)
{
    SetFileData s = KnownSet();
    const std::string expected = Crlf(kHeaderAndMaps) + Crlf(R"([Sun]
; low sun
SUNcolor = 255,240,200
SUNmulti = 1.400000
SUNu = 0.750000
SUNv = 0.300000

[Light1]
LIGHTname = "Light 1"
LIGHTcolor = 10,20,30
LIGHTmulti = 0.500000
LIGHTu = 0.100000
LIGHTv = 0.200000

[Light2]
LIGHTname = "Lamp"
LIGHTcolor = 1,2,3
LIGHTmulti = 1.000000
LIGHTu = 0.000000
LIGHTv = 1.000000

)") + Crlf(kPlate);
    EXPECT_EQ(Bytes(BuildSetFileLines(s, 1)), expected);
    EXPECT_EQ(s.maps[MAP_INDEX_BACKGROUND].map, 1);  // code 0 became 1 in the set too
}

// With 0 the first light is an ordinary one and keeps its name. The unnamed light at index 1 moves
// to section [Light2] but is still called "Light 1", as in the test above, so that number does not
// follow the section number.
TEST(SetFileWriter, KnownSetWithoutSun)
{
    SetFileData s = KnownSet();
    const std::string expected = Crlf(kHeaderAndMaps) + Crlf(R"([Light1]
; low sun
LIGHTname = "Sun"
LIGHTcolor = 255,240,200
LIGHTmulti = 1.400000
LIGHTu = 0.750000
LIGHTv = 0.300000

[Light2]
LIGHTname = "Light 1"
LIGHTcolor = 10,20,30
LIGHTmulti = 0.500000
LIGHTu = 0.100000
LIGHTv = 0.200000

[Light3]
LIGHTname = "Lamp"
LIGHTcolor = 1,2,3
LIGHTmulti = 1.000000
LIGHTu = 0.000000
LIGHTv = 1.000000

)") + Crlf(kPlate);
    EXPECT_EQ(Bytes(BuildSetFileLines(s, 0)), expected);
}

TEST(SetFileWriter, EmptySetAndOptionalLines)
{
    SetFileData s;
    // The sun flag is set but there are no lights, and no [Sun] section may appear. The five keys
    // expected here are written even when empty; ICOfile, Date and North are left out.
    EXPECT_EQ(Bytes(BuildSetFileLines(s, 1)), Crlf(R"([Header]
Name = ""
Author = ""
Location = ""
Comment = ""
PREVIEWfile = ""

)"));

    s.header.Link = "http://x.org";
    s.header.hour = 7;
    s.header.Height = 2.5;
    s.maps[MAP_INDEX_ENVIRONMENT].loaded = 1;  // loaded without a name is still written
    const std::vector<wxString> lines = BuildSetFileLines(s, 1);
    // Skips the six lines already checked above, from [Header] to PREVIEWfile, so that the
    // comparison starts at the first optional line.
    const std::vector<wxString> tail(lines.begin() + 6, lines.end());
    // The hour alone brings out the whole time, 07:00:00. "Enviroment" is how the format spells
    // this section, so the spelling has to stay.
    const std::vector<wxString> expected = {
        "Link = \"http://x.org\"", "Time = \"07:00:00\"", "Height = 2.500000", "", "[Enviroment]",
        "EVfile = \"\"", "EVmap = 1", "EVu = 0.000000", "EVv = 0.000000", "EVheight = 0", "EVmulti = 1.000000",
        "EVgamma = 1.000000", ""};
    // Stops the test on a different length, since the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(tail.size(), expected.size());
    for (size_t i = 0; i < tail.size(); ++i) EXPECT_EQ(U8(tail[i]), U8(expected[i])) << i;
}

// Degrees outside one turn are brought into the range from 0 up to but not including 1: 450 / 360
// is 1.25, which leaves 0.25. A whole turn either way becomes 0, not 1, and still gets its North
// line because the degrees themselves are not zero.
TEST(SetFileWriter, NorthTurnFraction)
{
    struct Case { double degrees; const char* written; } cases[] = {
        {450.0, "0.250000"}, {-90.0, "0.750000"}, {360.0, "0.000000"}, {-360.0, "0.000000"},
        {-720.0, "0.000000"}, {90.0, "0.250000"}, {180.0, "0.500000"},
    };
    for (const Case& c : cases) {
        SetFileData s;
        s.header.North = c.degrees;
        const std::vector<wxString> lines = BuildSetFileLines(s, 1);
        // Guards the size() - 2 below, which is unsigned and would wrap to a huge index on a
        // shorter list.
        ASSERT_GE(lines.size(), 2u);
        // North is the last header line and a blank line closes the section, so it stands second
        // from the end.
        EXPECT_EQ(U8(lines[lines.size() - 2]), std::string("North = ") + c.written) << c.degrees;
        const double f = NorthTurnFraction(c.degrees);
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
        // A remainder such as fmod(-360, 360) is -0.0, which passes the range check above but
        // prints as "-0.000000". Only the sign bit tells it from plain zero.
        EXPECT_FALSE(std::signbit(f)) << c.degrees;
    }
}

// Whatever a file holds, what the writer makes of it reads back into the
// same set: writing it again gives the same lines.
TEST(SetFileWriter, AnyReadSetWritesStably)
{
    // Section names, keys, separators and values are glued together at random, so most lines are
    // malformed in some way: keys without a value, lone quotes, comment marks in odd places,
    // numbers too large for their field. The reader has to make some set out of all of it.
    static const char* const pieces[] = {
        "[Header]", "[Background]", "[Enviroment]", "[Reflection]", "[Sun]", "[Light1]", "[Plate2]", ";", "; c",
        ";x", "#", "-- d", "--", "Name", "ICOfile", "PREVIEWfile", "Author", "Location", "Comment", "Link", "Date",
        "Time", "GEOlat", "GEOlong", "Height", "North", "BGfile", "BGobject", "BGmap", "BGu", "BGv", "BGheight",
        "BGground", "EVfile", "EVmulti", "EVgamma", "EVground", "REFfile", "REFmap", "REFobject", "SUNname",
        "SUNcolor", "SUNmulti", "SUNu", "SUNv", "LIGHTname", "LIGHTcolor", "LIGHTmulti", "LIGHTu", "LIGHTv",
        "PLATEfile", "PLATEthumb", "PLATEpreview", "PLATEu", "PLATEroll", "PLATEhfov", "PLATErealhfov",
        "PLATEmulti", "PLATEgamma", "PLATEwidth", "PLATEheight", "PLATEdistance", " = ", "=", "\"", "\"\"", " ",
        "1", "-2.5", "1e300", "0.1234565", "2017:5:3", "12:30", "3,4", "1,2,3", "-0", "x\xC3\xA9", "a--b", "\t",
    };
    // A fixed seed, and the standard fixes this generator's sequence, so the round number in a
    // failure message leads to the same lines on the next run.
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        std::vector<wxString> lines;
        // From 0 to 39 lines; 0 tests the empty file.
        const int count = static_cast<int>(rng() % 40);
        for (int l = 0; l < count; ++l) {
            wxString line;
            const int parts = 1 + static_cast<int>(rng() % 5);
            for (int p = 0; p < parts; ++p) line += wxString::FromUTF8(pieces[rng() % std::size(pieces)]);
            lines.push_back(line);
        }
        for (int sunFirst = 0; sunFirst <= 1; ++sunFirst) {
            // Parsed again for each value of sunFirst, because building may change the set (a
            // background code 0 becomes 1) and the second pass must not start from that.
            SetFileData first = ParseSetFileLines(lines);
            const std::string once = Bytes(BuildSetFileLines(first, sunFirst));
            std::vector<wxString> decoded;
            ASSERT_TRUE(DecodeTextLines(once.data(), once.size(), decoded));
            SetFileData second = ParseSetFileLines(decoded);
            // A north of a whole turn is written as 0 and then reads back as no north.
            std::string expected = once;
            const size_t north = expected.find("North = 0.000000\r\n");
            // 18 is the length of the searched text: 16 characters for "North = 0.000000" and two
            // for CR LF.
            if (north != std::string::npos) expected.erase(north, 18);
            ASSERT_EQ(Bytes(BuildSetFileLines(second, sunFirst)), expected) << "round " << round;
        }
    }
}

TEST(SetFileWriter, WriteReadWriteIsByteIdentical)
{
    testsupport::TempDir dir;
    for (int sunFirst = 0; sunFirst <= 1; ++sunFirst) {
        SetFileData s = KnownSet();
        // The blanks at both ends belong to the comment and must survive. The writer puts "; " in
        // front, so a reader that trimmed the line would lose the first of them.
        s.lights[2].comment = wxString::FromUTF8(" two blanks and ünïcode ");
        s.plates[0].comment = "quay";
        // The value contains the name of another key. A reader that looked for "Location" anywhere
        // in a line would take this one, and the check for "Pier" below would fail.
        s.header.Comment = "Best Location";
        s.header.second = 59;
        const wxString first = dir.File("first.ibl");
        ASSERT_TRUE(WriteTextFileLines(first, BuildSetFileLines(s, sunFirst)));

        SetFileData back;
        ASSERT_TRUE(LoadSetFile(first, back));
        EXPECT_EQ(U8(back.header.Name), U8(s.header.Name));
        // The set held -90, the file holds 0.75 of a turn, and 0.75 * 360 is 270. The second write
        // turns 270 into 0.75 again, so the bytes still match.
        EXPECT_EQ(back.header.North, 270.0);
        EXPECT_EQ(U8(back.header.Location), "Pier");
        // The [Sun] section comes back as a light of its own, so the count is three with either
        // value of sunFirst.
        EXPECT_EQ(back.lights.size(), 3u);
        EXPECT_EQ(U8(back.lights[2].comment), U8(s.lights[2].comment));
        EXPECT_EQ(back.plates.size(), 1u);
        EXPECT_EQ(back.maps[MAP_INDEX_REFLECTION].multi, 1.5f);

        const wxString second = dir.File("second.sdr");
        ASSERT_TRUE(WriteTextFileLines(second, BuildSetFileLines(back, sunFirst)));
        const std::string a = FileBytes(first), b = FileBytes(second);
        EXPECT_EQ(a, b) << "sunFirst " << sunFirst;
        // The file must not begin with the UTF-8 byte order mark.
        EXPECT_NE(a.substr(0, 3), "\xEF\xBB\xBF");
        // The first LF must directly follow a CR.
        EXPECT_EQ(a.find("\n"), a.find("\r\n") + 1);
    }
}

// A reader that stops a quoted text at its next double quote, as the
// format's other readers do.
wxString CutAtNextQuote(const wxString& line)
{
    const size_t open = line.find('"');
    if (open == wxString::npos) return wxString();
    const size_t close = line.find('"', open + 1);
    // Without a closing quote the rest of the line is taken. For a line ending in "a "b" c" the
    // result is just the a and its blank, which is the loss that the curly quotes in the next test
    // prevent.
    return close == wxString::npos ? line.Mid(open + 1) : line.Mid(open + 1, close - open - 1);
}

// Texts with quotes and other characters come back as written, to this
// reader and to one that cuts at the next quote; the open set then holds what
// was written.
TEST(SetFileWriter, TextsWithQuotesReadBackWholeEverywhere)
{
    // A straight quote becomes an opening one at the start, after a blank or after another opening
    // quote, and a closing one elsewhere, as after the 2 in 12" inch. A line break becomes one
    // blank, with CR LF counting as one break.
    struct Case { const char* typed; const char* kept; } cases[] = {
        {"Harbour \"North\" pier", "Harbour \u201CNorth\u201D pier"},
        {"\"quoted\"", "\u201Cquoted\u201D"},
        {"two \"\" in a row", "two \u201C\u201D in a row"},
        {"12\" inch", "12\u201D inch"},
        {"a; b = c", "a; b = c"},
        {"caf\u00E9 \u00FCber", "caf\u00E9 \u00FCber"},
        {"two\r\nlines\nand\rmore", "two lines and more"},
    };
    for (const Case& c : cases) {
        const wxString typed = wxString::FromUTF8(c.typed), kept = wxString::FromUTF8(c.kept);
        EXPECT_EQ(U8(KeepableSetText(typed)), c.kept);
        SetFileData s = KnownSet();
        s.header.Name = s.header.Author = s.header.Location = s.header.Comment = s.header.Link = typed;
        // Both lights after the sun get the text, because the loop below expects it in each
        // LIGHTname line. Building with 0 instead of 1 would add a LIGHTname line for "Sun" and
        // fail there.
        s.lights[1].name = s.lights[2].name = s.lights[1].comment = s.plates[0].comment = s.plates[0].file = typed;
        s.maps[MAP_INDEX_BACKGROUND].object = typed;
        std::vector<wxString> decoded;
        const std::string bytes = Bytes(BuildSetFileLines(s, 1));
        ASSERT_TRUE(DecodeTextLines(bytes.data(), bytes.size(), decoded));
        for (const wxString& line : decoded) {
            if (line.StartsWith("Name") || line.StartsWith("LIGHTname") || line.StartsWith("PLATEfile") ||
                line.StartsWith("BGobject")) {
                EXPECT_EQ(U8(CutAtNextQuote(line)), c.kept) << U8(line);
            }
        }
        // The sun is read back as light 0, so the indexes used below are the same as in s.
        const SetFileData back = ParseSetFileLines(decoded);
        for (const wxString& text : {back.header.Name, back.header.Author, back.header.Location, back.header.Comment,
                                     back.header.Link, back.lights[1].name, back.lights[1].comment,
                                     back.plates[0].comment, back.plates[0].file,
                                     back.maps[MAP_INDEX_BACKGROUND].object})
            EXPECT_EQ(U8(text), c.kept) << c.typed;
    }
}

// A file an older writer made with quotes inside its values loses nothing on
// opening and saving again.
TEST(SetFileWriter, OldFileWithQuotesInsideValuesKeepsEveryCharacter)
{
    // The reader takes a value from its first quote to its last, and the quotes inside turn curly.
    // For Location that leaves a""b: the first quote follows a letter and the second a closing
    // quote, so both become closing ones.
    const std::vector<wxString> old = {"[Header]", "Name = \"Harbour \"North\" pier\"", "Author = \"\"Ann\"\"",
                                       "Location = \"a\"\"b\"", "", "[Light1]", "LIGHTname = \"lamp \"2\"\""};
    SetFileData first = ParseSetFileLines(old);
    EXPECT_EQ(U8(first.header.Name), "Harbour \u201CNorth\u201D pier");
    EXPECT_EQ(U8(first.header.Author), "\u201CAnn\u201D");
    EXPECT_EQ(U8(first.header.Location), "a\u201D\u201Db");
    ASSERT_EQ(first.lights.size(), 1u);
    EXPECT_EQ(U8(first.lights[0].name), "lamp \u201C2\u201D");
    // Written with 0 because the only light came from [Light1]. With 1 it would go out as [Sun],
    // without its name.
    const std::string once = Bytes(BuildSetFileLines(first, 0));
    std::vector<wxString> decoded;
    ASSERT_TRUE(DecodeTextLines(once.data(), once.size(), decoded));
    SetFileData second = ParseSetFileLines(decoded);
    EXPECT_EQ(Bytes(BuildSetFileLines(second, 0)), once);
    EXPECT_NE(once.find("Name = \"Harbour \u201CNorth\u201D pier\"\r\n"), std::string::npos);
}

TEST(SetFileWriter, WritingIntoAListReplacesWhatItHeld)
{
    SetFileData s;
    s.header.Name = "Quay";
    s.lights.push_back({"Sun", 255, 240, 200, 1.5, 0.25, 0.5, "low"});
    // Two stale lines, which would show up in the comparisons below if building appended to the
    // list.
    TextLines out({"an old line", "and another"});
    BuildSetFileText(s, 1, out);
    EXPECT_EQ(out, BuildSetFileText(s, 1));
    EXPECT_EQ(out.Strings(), BuildSetFileLines(s, 1));
}
