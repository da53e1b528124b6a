// Parsing a set file's lines into the set's values.
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Checks how the lines of a set file become a SetFileData: header fields, map records, a list of
// lights, a list of plates and the sun's colour. Text goes in as a vector of wxString, mostly cut
// from one literal by Lines, and wxString results pass through U8 so they compare as UTF-8. Most
// tests look at the finished SetFileData, while the last looks a level lower, at the records
// ReadSetFileRecords hands to a callback one by one. TakeReadRecords and the path helpers are
// tried separately. The tests share only constant text, so they can run in any order.
std::string U8(const wxString& s) { return std::string(s.utf8_str()); }

// Lines of a text given with "\n" between them.
std::vector<wxString> Lines(const char* text)
{
    std::vector<wxString> lines;
    const wxString all = wxString::FromUTF8(text);
    size_t start = 0;
    // The loop runs one step past the last character so that text after the last newline also
    // becomes a line: "a\nb" is cut at 1 and at 3. A text ending in a newline therefore yields a
    // final empty line, and an empty text yields one empty line. The length test must come first,
    // as it keeps all[i] from being read at the end.
    for (size_t i = 0; i <= all.length(); ++i) {
        if (i == all.length() || all[i] == '\n') {
            lines.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

// A hand-written set with every section and key, spaced as people do.
const char* const kFullSet = R"([Header]
ICOfile = "icon.jpg"
Name = "Harbour at dusk"
Author = "J. Müller"
Location = "Pier 7"
Comment = "Best Location on the quay"
PREVIEWfile = "preview.jpg"
GEOlat = 53.5443000000000000
GEOlong = -9.9915000000000000
Link = "http://example.org/harbour"
Date = "2017:05:12"
Time = "19:45:03"
North = 0.250000
Height = 12.500000
UnknownKey = 5

[Background]
BGfile = "harbour_bg.jpg"
; new BGfile from the camera
BGmap = 3
BGu = 0.125000
BGv = -0.050000
BGheight = 2
BGground = 0.300000
BGobject = "harbour_bg_OBJ.obj"

[Enviroment]
# blurred twice
EVfile="harbour_env.hdr"
EVmap	=	1
EVu = 0.5
EVv = 0.25
EVheight = -4
EVmulti = 1.500000
EVgamma = 1.100000
EVground = 0.1
EVobject = "env.obj"

[SomethingElse]
foo = bar

[Reflection]
REFfile = "harbour_ref.exr"
REFmap = 2
REFu = 0.75
REFv = 0.0
REFheight = 7.9
REFmulti = 2.0
REFgamma = 0.8
REFground = 0.2
REFobject = "ref.obj"

[Sun]
; low sun
SUNname = "Evening sun"
SUNcolor = 255,200,150
SUNmulti = 2.000000
SUNu = 0.700000
SUNv = 0.450000

  [Light1]
LIGHTname = "Lamp"
LIGHTcolor = 10,20,30
LIGHTmulti = 0.500000
LIGHTu = 0.1
LIGHTv = 0.2

[Plate1]
; quay wall
PLATEfile = "plate1.jpg"
PLATEthumb = "plate1_thumb.jpg"
PLATEpreview = "plate1_prev.jpg"
PLATEu = 0.5
PLATEv = 0.6
PLATEroll = 1.5
PLATEhfov  = 45.0
PLATErealhfov  = 50.0
PLATEmulti  = 1.2
PLATEgamma  = 2.2
PLATEwidth = 3008.7
PLATEheight  = 2000
PLATEdistance  = 10.5
)";

} // namespace

TEST(SetFileReader, FullSetEverySectionAndKey)
{
    const SetFileData d = ParseSetFileLines(Lines(kFullSet));
    const SetHeader& h = d.header;
    EXPECT_EQ(U8(h.ICOfile), "icon.jpg");
    EXPECT_EQ(U8(h.Name), "Harbour at dusk");
    EXPECT_EQ(U8(h.Author), "J. Müller");
    EXPECT_EQ(U8(h.Location), "Pier 7");  // not overwritten by the comment's "Location"
    EXPECT_EQ(U8(h.Comment), "Best Location on the quay");
    EXPECT_EQ(U8(h.PREVIEWfile), "preview.jpg");
    // Exact comparison works because the file's trailing zeros do not change the number: both
    // spellings name the same double. Coordinates keep double precision, unlike North and Height.
    EXPECT_EQ(h.GEOlat, 53.5443);
    EXPECT_EQ(h.GEOlong, -9.9915);
    EXPECT_EQ(U8(h.Link), "http://example.org/harbour");
    EXPECT_EQ(h.year, 2017);
    EXPECT_EQ(h.month, 5);
    EXPECT_EQ(h.day, 12);
    EXPECT_EQ(h.hour, 19);
    EXPECT_EQ(h.minute, 45);
    EXPECT_EQ(h.second, 3);
    // The file holds a fraction of a full turn and the header holds degrees: 0.25 * 360 = 90.
    EXPECT_EQ(h.North, 90.0);
    EXPECT_EQ(h.Height, 12.5);
    // Reading the icon's name does not load the icon, so the flag stays 0.
    EXPECT_EQ(h.iconLoaded, 0);

    const MapRecord& bg = d.maps[MAP_INDEX_BACKGROUND];
    EXPECT_EQ(U8(bg.file), "harbour_bg.jpg");  // the comment naming BGfile sets nothing
    EXPECT_EQ(U8(bg.comment), "new BGfile from the camera");
    EXPECT_EQ(bg.map, 3);
    // Map numbers are single precision, so the expected values need the f suffix: -0.05 as a
    // double differs from -0.05f and EXPECT_EQ would fail.
    EXPECT_EQ(bg.u, 0.125f);
    EXPECT_EQ(bg.v, -0.05f);
    EXPECT_EQ(bg.height, 2);
    EXPECT_EQ(bg.ground, 0.3f);
    EXPECT_EQ(U8(bg.object), "harbour_bg_OBJ.obj");
    // The [Background] section has no gamma or multiplier line, so these two are the values an
    // empty background record starts with.
    EXPECT_EQ(bg.gamma, 2.2f);
    EXPECT_EQ(bg.multi, 1.0f);

    const MapRecord& ev = d.maps[MAP_INDEX_ENVIRONMENT];
    EXPECT_EQ(U8(ev.file), "harbour_env.hdr");
    EXPECT_EQ(U8(ev.comment), "blurred twice");
    EXPECT_EQ(ev.map, 1);
    EXPECT_EQ(ev.u, 0.5f);
    EXPECT_EQ(ev.v, 0.25f);
    EXPECT_EQ(ev.height, -4);
    EXPECT_EQ(ev.multi, 1.5f);
    EXPECT_EQ(ev.gamma, 1.1f);
    EXPECT_EQ(ev.ground, 0.1f);
    EXPECT_EQ(U8(ev.object), "env.obj");

    const MapRecord& ref = d.maps[MAP_INDEX_REFLECTION];
    EXPECT_EQ(U8(ref.file), "harbour_ref.exr");
    EXPECT_TRUE(ref.comment.empty());
    EXPECT_EQ(ref.map, 2);
    EXPECT_EQ(ref.u, 0.75f);
    // 7.9 is cut toward zero, not rounded to 8.
    EXPECT_EQ(ref.height, 7);
    EXPECT_EQ(ref.multi, 2.0f);
    EXPECT_EQ(ref.gamma, 0.8f);
    EXPECT_EQ(ref.ground, 0.2f);
    EXPECT_EQ(U8(ref.object), "ref.obj");
    for (const MapRecord& m : d.maps) EXPECT_EQ(m.loaded, 0);

    EXPECT_TRUE(d.hasSun);
    EXPECT_EQ(d.sunColour.red, 255);
    EXPECT_EQ(d.sunColour.green, 200);
    EXPECT_EQ(d.sunColour.blue, 150);  // the sun's, not the last light's
    // An ASSERT, because the lines below index the list. Lights keep the order of their sections
    // in the file, so the sun is at 0 and the indented [Light1] at 1.
    ASSERT_EQ(d.lights.size(), 2u);
    const LightRecord& sun = d.lights[0];
    EXPECT_EQ(U8(sun.name), "Evening sun");
    EXPECT_EQ(U8(sun.comment), "low sun");
    EXPECT_EQ(sun.red, 255);
    EXPECT_EQ(sun.multiplier, 2.0);
    EXPECT_EQ(sun.u, 0.7);
    EXPECT_EQ(sun.v, 0.45);
    const LightRecord& lamp = d.lights[1];
    EXPECT_EQ(U8(lamp.name), "Lamp");
    EXPECT_EQ(lamp.red, 10);
    EXPECT_EQ(lamp.green, 20);
    EXPECT_EQ(lamp.blue, 30);
    EXPECT_EQ(lamp.multiplier, 0.5);
    EXPECT_EQ(lamp.u, 0.1);
    EXPECT_EQ(lamp.v, 0.2);
    // "; low sun" belongs to the section it stands in and is not carried over to the next light.
    EXPECT_TRUE(lamp.comment.empty());

    ASSERT_EQ(d.plates.size(), 1u);
    const PlateRecord& p = d.plates[0];
    EXPECT_EQ(U8(p.file), "plate1.jpg");
    EXPECT_EQ(U8(p.thumbnail), "plate1_thumb.jpg");
    EXPECT_EQ(U8(p.preview), "plate1_prev.jpg");
    EXPECT_EQ(U8(p.comment), "quay wall");
    EXPECT_EQ(p.u, 0.5);
    EXPECT_EQ(p.v, 0.6);
    EXPECT_EQ(p.roll, 1.5);
    EXPECT_EQ(p.hFov, 45.0);
    EXPECT_EQ(p.realHFov, 50.0);
    EXPECT_EQ(p.multiply, 1.2);
    EXPECT_EQ(p.gamma, 2.2);
    // Whole-number fields accept a fraction and drop it: 3008.7 becomes 3008.
    EXPECT_EQ(p.width, 3008);
    EXPECT_EQ(p.height, 2000);
    EXPECT_EQ(p.distance, 10.5);
}

TEST(SetFileReader, KeysCountOnlyAsTheLinesOwnKey)
{
    // No line here is a section marker, yet header keys are still read. Lines starting with ";",
    // "#" or "--" set nothing, key names are case-sensitive, and the final bare "Name" has no "=",
    // so it must not wipe the value from the first line.
    const SetFileData d = ParseSetFileLines(Lines(
        "Name = \"First line counts\"\n"
        "; Name = \"from a comment\"\n"
        "# Author = \"from a comment\"\n"
        "Comment = \"Best Location; BGfile and [Sun] here\"\n"
        "Link = \"x\" Author = \"y\"\n"
        "-- REFfile = \"x.hdr\"\n"
        "name = \"lower case is another key\"\n"
        "Name\n"));
    EXPECT_EQ(U8(d.header.Name), "First line counts");
    EXPECT_TRUE(d.header.Author.empty());
    EXPECT_TRUE(d.header.Location.empty());
    EXPECT_EQ(U8(d.header.Comment), "Best Location; BGfile and [Sun] here");
    // A quoted text reads to the line's last quote, the quotes inside it kept
    // as the writer keeps them.
    EXPECT_EQ(U8(d.header.Link), "x\u201D Author = \u201Cy");
    EXPECT_TRUE(d.maps[0].file.empty());
    EXPECT_TRUE(d.maps[2].file.empty());
    // "[Sun]" inside a quoted value is plain text and starts no light.
    EXPECT_TRUE(d.lights.empty());
}

TEST(SetFileReader, LightAndPlateKeysBeforeTheirSectionsAreIgnored)
{
    // A light or plate key needs a section marker before it, since the marker is what adds the
    // record it fills. Without one the value is dropped, and SUNcolor leaves sunColour and hasSun
    // untouched as well. Header keys have no such need, as the last line shows.
    const SetFileData d = ParseSetFileLines(Lines(
        "SUNcolor = 1,2,3\n"
        "SUNname = \"x\"\n"
        "LIGHTcolor = 4,5,6\n"
        "LIGHTmulti = 9\n"
        "PLATEfile = \"p.jpg\"\n"
        "PLATEwidth = 5\n"
        "; a comment before any section\n"
        "Name = \"still read\"\n"));
    EXPECT_TRUE(d.lights.empty());
    EXPECT_TRUE(d.plates.empty());
    EXPECT_FALSE(d.hasSun);
    EXPECT_EQ(d.sunColour.red, 0);
    // A comment line outside any section is not taken for the header's Comment value.
    EXPECT_TRUE(d.header.Comment.empty());
    EXPECT_EQ(U8(d.header.Name), "still read");
}

TEST(SetFileReader, LightsSunColourAndNames)
{
    // A marker alone adds a light: [Light2] has no keys and still takes a place in the list, which
    // makes four.
    const SetFileData d = ParseSetFileLines(Lines(
        "[Light1]\n"
        "LIGHTcolor = 9,9,9\n"
        "[Light2]\n"
        "[Sun]\n"
        "SUNcolor = 1,2,3\n"
        "[Light3]\n"
        ";x\n"
        "LIGHTcolor = 7,7,7\n"));
    ASSERT_EQ(d.lights.size(), 4u);
    EXPECT_EQ(U8(d.lights[0].name), "Sun");  // the first light of an empty list
    EXPECT_EQ(U8(d.lights[1].name), "Light");
    EXPECT_EQ(U8(d.lights[2].name), "Sun");
    EXPECT_EQ(U8(d.lights[3].name), "Light");
    EXPECT_EQ(d.lights[0].red, 9);
    EXPECT_EQ(d.lights[2].red, 1);
    EXPECT_EQ(d.lights[3].blue, 7);
    EXPECT_EQ(U8(d.lights[3].comment), "x");  // ";" directly before the text keeps it
    EXPECT_TRUE(d.hasSun);
    // The colour comes from the [Sun] section. The first light is also named "Sun" but its 9,9,9
    // is not used, and the later 7,7,7 does not replace it.
    EXPECT_EQ(d.sunColour.red, 1);
    EXPECT_EQ(d.sunColour.blue, 3);

    // The only light here gets the default name "Sun" for being first, yet hasSun stays false: the
    // section decides, not the name.
    const SetFileData noSun = ParseSetFileLines(Lines("[Light1]\nLIGHTcolor = 9,9,9\n"));
    EXPECT_FALSE(noSun.hasSun);
    EXPECT_EQ(noSun.sunColour.red, 0);
}

TEST(SetFileReader, CommentLinesAndDashes)
{
    const SetFileData d = ParseSetFileLines(Lines(
        "[Header]\n"
        "; made by hand\n"
        "Comment = \"header comment\"\n"
        "# checked twice\n"
        "--\n"
        "[Background]\n"
        "; keep me\n"
        "BGfile = \"pano--v2.hdr\"\n"
        "[Enviroment]\n"
        "--dash comment\n"
        "[Reflection]\n"
        ";\n"
        "[Plate1]\n"
        "   ;  indented\n"));
    // Comment lines in the header never replace its Comment key.
    EXPECT_EQ(U8(d.header.Comment), "header comment");
    EXPECT_EQ(U8(d.maps[0].comment), "keep me");  // "--" in a file name is no comment
    EXPECT_EQ(U8(d.maps[0].file), "pano--v2.hdr");
    EXPECT_EQ(U8(d.maps[1].comment), "dash comment");
    // A bare ";" is a comment with no text, so the record's comment stays empty.
    EXPECT_TRUE(d.maps[2].comment.empty());
    ASSERT_EQ(d.plates.size(), 1u);
    // Blanks before the marker are ignored and one blank after it is removed. Two follow the ";"
    // here, so the second one stays in the text.
    EXPECT_EQ(U8(d.plates[0].comment), " indented");
}

TEST(SetFileReader, DatesTimesAndNorth)
{
    // The same text is read as Date and as Time, so one table covers both. A text with fewer than
    // two colons is not read in full: "2017" gives nothing and "2017:5" gives the year only. An
    // empty first part gives all zeros, and a fourth part is ignored.
    struct Case { const char* date; int y, m, d; } cases[] = {
        {"2017:05:12", 2017, 5, 12}, {"2017", 0, 0, 0},   {"2017:5", 2017, 0, 0},
        {":5:6", 0, 0, 0},           {"2017::", 2017, 0, 0}, {"1999:12:31:7", 1999, 12, 31},
        {"ab:cd:ef", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const SetFileData d =
            ParseSetFileLines({wxString("Date = \"") + c.date + "\"", wxString("Time = \"") + c.date + "\""});
        EXPECT_EQ(d.header.year, c.y) << c.date;
        EXPECT_EQ(d.header.month, c.m) << c.date;
        EXPECT_EQ(d.header.day, c.d) << c.date;
        // Parts are stored without a range check, so the time made from "2017:05:12" has an hour
        // of 2017.
        EXPECT_EQ(d.header.hour, c.y) << c.date;
        EXPECT_EQ(d.header.minute, c.m) << c.date;
        EXPECT_EQ(d.header.second, c.d) << c.date;
    }
    EXPECT_EQ(ParseSetFileLines({"North = -0.25"}).header.North, -90.0);
    // North and Height pass through single precision before they are widened to double. The
    // expected value must take the same path, because 0.1 * 360.0 computed in double differs in
    // its last digits.
    EXPECT_EQ(ParseSetFileLines({"North = 0.1"}).header.North, static_cast<double>(0.1f) * 360.0);
    EXPECT_EQ(ParseSetFileLines({"Height = 0.1"}).header.Height, static_cast<double>(0.1f));
    // 1e300 does not fit a float and is held at the largest finite one instead of becoming
    // infinity. The key also shows that map keys are read without their section marker.
    EXPECT_EQ(ParseSetFileLines({"EVmulti = 1e300"}).maps[1].multi, 3.4028234663852886e38f);
}

TEST(SetFileReader, EmptyTruncatedAndOddInputs)
{
    const SetFileData empty = ParseSetFileLines({});
    EXPECT_TRUE(empty.header.Name.empty());
    EXPECT_EQ(empty.maps[0].gamma, 2.2f);
    EXPECT_TRUE(empty.lights.empty());

    // The text stops short in two ways: the name lacks its closing quote, so it runs to the end of
    // its line, and the last line has no newline but still counts.
    const SetFileData cut = ParseSetFileLines(Lines("[Header]\nName = \"Harb\n[Plate1]\nPLATEwidth = 30"));
    EXPECT_EQ(U8(cut.header.Name), "Harb");
    ASSERT_EQ(cut.plates.size(), 1u);
    EXPECT_EQ(cut.plates[0].width, 30);
    EXPECT_EQ(cut.plates[0].multiply, 1.0);  // values the plate list gives a new plate
    EXPECT_EQ(cut.plates[0].height, 0);

    // Stray characters, NULs and very long lines never disturb the parse.
    wxString nulFirst(1, wxUniChar(0));
    // The NUL is put in as a character of its own because a C string literal would end at it. It
    // stands before the key, so the line's key is no longer Name.
    nulFirst += "Name = \"a\"";
    // "[Plate" has no closing bracket but still adds a plate, which gives the PLATEheight line a
    // record to fill. The other entries are a line of 100000 characters, lone symbols and a key
    // without "=".
    std::vector<wxString> odd = {nulFirst, wxString(100000, 'x'), "=", "[", "[Plate", "PLATEheight = 1e30", "\"",
                                 "SUNcolor"};
    const SetFileData o = ParseSetFileLines(odd);
    EXPECT_TRUE(o.header.Name.empty());
    ASSERT_EQ(o.plates.size(), 1u);
    // 1e30 is clamped, since converting a double beyond int's range is undefined in C++.
    EXPECT_EQ(o.plates[0].height, INT_MAX);
}

TEST(SetFileReader, TakeReadRecordsKeepsWhatTheResetKeeps)
{
    SetFileData d = ParseSetFileLines(Lines(kFullSet));
    SetHeader header;
    // The icon width and the map statistics do not come from the file's lines. They are set
    // beforehand to show that they survive while the values that were read replace the rest.
    header.iconWidth = 50;
    MapRecords maps = EmptyMapRecords();
    maps[1].stats.maximum = 9.0f;
    maps[0].multi = 1.0f;
    TakeReadRecords(d, header, maps);
    EXPECT_EQ(header.iconWidth, 50);
    EXPECT_EQ(U8(header.Name), "Harbour at dusk");
    EXPECT_EQ(maps[1].stats.maximum, 9.0f);
    EXPECT_EQ(maps[1].multi, 1.5f);
    EXPECT_EQ(U8(maps[2].object), "ref.obj");
    EXPECT_EQ(maps[0].gamma, 2.2f);
}

TEST(SetFileReader, ImagePathsStayInsideTheSetFolder)
{
    // Only a plain file name passes: "/" is refused anywhere in it, as are the empty name and
    // exactly "." or "..". "..x" is an ordinary name, and a backslash counts as an ordinary
    // character.
    struct Case { const char* name; bool ok; } cases[] = {
        {"icon.jpg", true}, {"Zoë pano.hdr", true}, {"a\\b.jpg", true}, {"..x", true},
        {"", false},        {".", false},           {"..", false},      {"../x.jpg", false},
        {"sub/x.jpg", false}, {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        const wxString name = wxString::FromUTF8(c.name);
        EXPECT_EQ(IsSinglePathComponent(name), c.ok) << c.name;
        // SetFileImagePath reports a refused name by returning an empty path, so callers have to
        // test for that.
        EXPECT_EQ(SetFileImagePath("/sets/a", name).empty(), !c.ok) << c.name;
    }
    // The literal is split because a hex escape takes every hex digit after it, and "b" is one.
    // The length 3 is given because the string would otherwise end at the NUL.
    EXPECT_FALSE(IsSinglePathComponent(wxString(L"a\x0000" L"b", 3)));
    EXPECT_EQ(U8(SetFileImagePath("/sets/a", "icon.jpg")), "/sets/a/icon.jpg");
    // With no folder the name stands alone; a leading "/" would point it at the root folder.
    EXPECT_EQ(U8(SetFileImagePath("", "icon.jpg")), "icon.jpg");

    // Case is ignored and only the last extension counts, so "set.ibl.bak" fails. "ibl" without a
    // dot is a name, not an extension.
    EXPECT_TRUE(HasSetFileExtension("/x/Set.IBL"));
    EXPECT_TRUE(HasSetFileExtension("set.sdr"));
    EXPECT_TRUE(HasSetFileExtension("set.Sdr"));
    EXPECT_FALSE(HasSetFileExtension("set.ibl.bak"));
    EXPECT_FALSE(HasSetFileExtension("ibl"));
}

TEST(SetFileReader, RecordsCarryTheirSectionMapAndLine)
{
    const TextLines lines(Lines("Name = \"before any marker\"\n"
                                "\n"
                                "  [Header] x\n"
                                "[Enviroment]\n"
                                "EVgamma  = 2\n"
                                "unknown = 1\n"
                                "[Sunny]\n"
                                "[Light7]\n"
                                "# note\n"
                                "[Plate]\n"
                                "PLATEthumb = \"t.jpg\""));
    struct Seen
    {
        SetFileRecord::Kind kind;
        SetFileSection section;
        SetFileKey key;
        int map;
        size_t line;
    };
    std::vector<Seen> seen;
    ReadSetFileRecords(lines, [&seen](const SetFileRecord& r) {
        // Only a Key record's key is compared. Other kinds are given Name here and in the expected
        // table, so the field matches for them.
        seen.push_back({r.kind, r.section, r.kind == SetFileRecord::Key ? r.key : SetFileKey::Name, r.map,
                        r.lineIndex});
        if (r.kind == SetFileRecord::Comment) {
            EXPECT_EQ(U8(SetFileCommentText(r)), "note");
        }
    });
    // The blank line, the unknown key and "[Sunny]" give no record but still count in the line
    // index, hence the jumps from 0 to 2 and from 4 to 7. The map index is set only for the map's
    // key: the [Enviroment] marker itself has -1.
    const Seen want[] = {
        {SetFileRecord::Key, SetFileSection::None, SetFileKey::Name, -1, 0},
        {SetFileRecord::Marker, SetFileSection::Header, SetFileKey::Name, -1, 2},
        {SetFileRecord::Marker, SetFileSection::Environment, SetFileKey::Name, -1, 3},
        {SetFileRecord::Key, SetFileSection::Environment, SetFileKey::MapGamma, 1, 4},
        {SetFileRecord::Marker, SetFileSection::Light, SetFileKey::Name, -1, 7},
        {SetFileRecord::Comment, SetFileSection::Light, SetFileKey::Name, -1, 8},
        {SetFileRecord::Marker, SetFileSection::Plate, SetFileKey::Name, -1, 9},
        {SetFileRecord::Key, SetFileSection::Plate, SetFileKey::PlateThumb, -1, 10},
    };
    // Must stop the test on a mismatch, because the loop indexes want by the size of seen.
    ASSERT_EQ(seen.size(), std::size(want));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].kind, want[i].kind) << i;
        EXPECT_EQ(seen[i].section, want[i].section) << i;
        EXPECT_EQ(seen[i].key, want[i].key) << i;
        EXPECT_EQ(seen[i].map, want[i].map) << i;
        EXPECT_EQ(seen[i].line, want[i].line) << i;
    }
}
