// Configuration file lines: line values, number and colour conversions, and
// the writer's line order and size-line rules, on lists of lines.
#include "config/ConfigFile.h"
#include "settings/ConfigValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Feeds lists of configuration lines to the reader and compares the global settings they fill,
// then sets globals and compares the lines the writer makes from them. No file is opened: Read
// passes strings straight to ApplyConfigurationLines, and ConfigurationLines formats the globals
// back. Folders, colours, map settings and flags are process-wide, so the fixture restores
// defaults before and after each test, and table tests do so again before each row. Many expected
// values, such as gamma 2.2 or background colour 62,62,62, are those defaults, so a changed
// default breaks these tests too.
class ConfigLines : public ::testing::Test
{
protected:
    void SetUp() override { ResetDefaults(); }
    void TearDown() override { ResetDefaults(); }

    // Colours and the other settings have separate reset calls, and both are needed for a known
    // start. Tests also call this midway, to wipe values before reading or writing again.
    static void ResetDefaults()
    {
        SetDefaultColours();
        SetConfigurationDefaults();
    }

    static ConfigReadResult Read(const std::vector<wxString>& lines) { return ApplyConfigurationLines(lines); }

    // The written lines that begin with `prefix`.
    static std::vector<wxString> WrittenWith(const wxString& prefix)
    {
        std::vector<wxString> found;
        // Keeps the writer's order, so the result can be compared with an ordered list. A prefix
        // such as "ICSiz" picks up both ICSizX and ICSizY.
        for (const wxString& line : ConfigurationLines())
            if (line.StartsWith(prefix)) found.push_back(line);
        return found;
    }
};

// Alpha is part of the text so that a parsed colour must also come out opaque: 44,0,0 is expected
// as "44,0,0/255".
std::string Rgb(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue()) + "/" +
           std::to_string(c.Alpha());
}

TEST_F(ConfigLines, SplitsKeyAndValueAtTheFirstEquals)
{
    struct Case { const char* line; bool ok; const char* key; const char* value; };
    // Blanks go from both sides of the key but only from the front of the value, so "/opt/plug ins
    // " keeps its last space. Later equals signs belong to the value. An empty key or value still
    // counts as a split; only a line with no equals sign fails.
    const Case cases[] = {
        {"Igamma = 2.200000", true, "Igamma", "2.200000"},
        {"Igamma=2.2", true, "Igamma", "2.2"},
        {"  plugDir\t=\t /opt/plug ins ", true, "plugDir", "/opt/plug ins "},
        {"plugDir =", true, "plugDir", ""},
        {"QavelDir = /sets=old", true, "QavelDir", "/sets=old"},
        {"= 5", true, "", "5"},
        {"Igamma 2.2", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with junk, which shows that a failed split empties them instead of
        // leaving the caller's old text.
        wxString key = "stale", value = "stale";
        EXPECT_EQ(SplitConfigLine(c.line, key, value), c.ok) << c.line;
        EXPECT_EQ(key, wxString(c.key)) << c.line;
        EXPECT_EQ(value, wxString(c.value)) << c.line;
    }
}

TEST_F(ConfigLines, FolderLinesKeepTheirWholeTextAndSetNothingElse)
{
    g_currentCollectionFolder = "/before";
    // The folder texts hold an equals sign, the key name SunMax and a whole colour assignment. A
    // reader that searched the line for key names would change those settings, while one that goes
    // by the line's own key leaves them at their defaults.
    Read({"QavelDir = /data/sets=old", "QavelDir = /data/SunMax", "QavelDir =", "QavelDir = /data/Cbg = 1,2,3",
          "plugDir =", "LasSun = 0"});
    const std::vector<wxString> expected = {"/data/sets=old", "/data/SunMax", "", "/data/Cbg = 1,2,3"};
    EXPECT_EQ(g_collectionFolders, expected);
    // The first folder line replaces the current folder, and the later ones only join the list.
    // The empty folder stays in the list as an entry.
    EXPECT_EQ(g_currentCollectionFolder, "/data/sets=old");
    EXPECT_EQ(g_pluginFolder, "");
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ICON].SunMax, 1.0);
    EXPECT_EQ(g_colourScheme.Cbg, wxColour(62, 62, 62));
    EXPECT_EQ(g_firstLightIsSun, 0);
}

TEST_F(ConfigLines, ReadingEmptiesTheFolderListAndKeepsTheCurrentOneWithoutFolders)
{
    g_collectionFolders = {"/old"};
    g_currentCollectionFolder = "/old";
    // With no folder line there is no first folder to make current, so the list ends up empty
    // while the current folder still names an entry that has gone.
    Read({"plugDir = /p"});
    EXPECT_TRUE(g_collectionFolders.empty());
    EXPECT_EQ(g_currentCollectionFolder, "/old");
    EXPECT_EQ(g_pluginFolder, "/p");
}

TEST_F(ConfigLines, NumberConversions)
{
    // The targets have different types and are globals filled by Read, so each row carries a
    // getter that is called after reading and converts to double.
    struct Case { const char* line; std::function<double()> get; double expected; };
    const auto gamma = [] { return g_globalGamma; };
    const auto lasSun = [] { return double(g_firstLightIsSun); };
    const auto bstart = [] { return g_browserAtStart ? 1.0 : 0.0; };
    const auto icFormat = [] { return double(g_mapSettings[MAP_ICON].Format); };
    const auto bgSizX = [] { return double(g_mapSettings[MAP_BACKGROUND].SizX); };
    // A number is read as far as it makes sense, so "2.5x" gives 2.5, "0x10" gives 0 and "2,5"
    // gives 2. Whole-number settings then drop the fraction toward zero: 2.9 becomes 2 and -3.9
    // becomes -3. LasSun ends up as 0 or 1, with 5 giving 1 and -2 giving 0. Bstart is true for a
    // nonzero whole part, so -1 is true but 0.5 is false. A size too big for an int stops at
    // INT_MAX.
    const Case cases[] = {
        {"Igamma = 2.200000", gamma, 2.2},
        {"Igamma=2.2", gamma, 2.2},
        {"Igamma = 2.5x", gamma, 2.5},
        {"Igamma = .5", gamma, 0.5},
        {"Igamma = 1e1", gamma, 10.0},
        {"Igamma = -3", gamma, -3.0},
        // Not a number: the value stays as it was (default 2.2).
        {"Igamma =", gamma, 2.2},
        {"Igamma = abc", gamma, 2.2},
        {"Igamma = inf", gamma, 2.2},
        {"Igamma = 0x10", gamma, 0.0},
        {"Igamma = 1e999", gamma, 2.2},
        {"Igamma = 2,5", gamma, 2.0},
        {"LasSun = 5", lasSun, 1},
        {"LasSun = -2", lasSun, 0},
        {"LasSun = 0.9", lasSun, 0},
        {"Bstart = 0.5", bstart, 0},
        {"Bstart = -1", bstart, 1},
        {"Bstart = 0", bstart, 0},
        {"Bstart = x", bstart, 1},
        {"ICFormat = 2.9", icFormat, 2},
        {"ICFormat = -3.9", icFormat, -3},
        {"BGSizX = 1e20", bgSizX, double(INT_MAX)},
        {"BGSizX = 4096 ", bgSizX, 4096},
    };
    for (const Case& c : cases) {
        // Without a reset for each row, the rows that expect the old value would see what the row
        // before left, such as -3 instead of 2.2.
        ResetDefaults();
        Read({c.line});
        EXPECT_DOUBLE_EQ(c.get(), c.expected) << c.line;
    }
}

TEST_F(ConfigLines, KeysCountOnlyAsTheLinesOwnKey)
{
    // A key must match in full, so a letter before it, a digit after it or a leading "# " makes
    // the line count for nothing. Lines without an equals sign are skipped as well, and the two
    // good lines among them are still read.
    Read({"xIgamma = 9", "Igamma2 = 9", "# SunMax = 9", "EVBlur = 12.5", "  ICSizX\t=  64", "garbage",
          "Cbg Cfg 1,2,3", "SunMax"});
    EXPECT_DOUBLE_EQ(g_globalGamma, 2.2);
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ICON].SunMax, 1.0);
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ENVIRONMENT].Blur, 12.5);
    EXPECT_EQ(g_mapSettings[MAP_ICON].SizX, 64);
    EXPECT_EQ(g_colourScheme.Cbg, wxColour(62, 62, 62));
    EXPECT_EQ(g_colourScheme.Cfg, wxColour(180, 180, 180));
}

TEST_F(ConfigLines, EveryKeyReachesItsValue)
{
    std::vector<wxString> lines = {"QavelDir = /c1", "QavelDir = /c2", "plugDir = /plug", "Bstart = 0",
                                   "LasSun = 0", "Igamma = 1.8", "SunMax = 3.5"};
    // The order must match the indexes of g_mapSettings, because the checks below pair prefixes[r]
    // with record r.
    const char* const prefixes[4] = {"IC", "BG", "EV", "RF"};
    for (int r = 0; r < 4; ++r) {
        // Each record gets its own range, so no two map values in the list are equal and a value
        // stored in the wrong member or record shows up. For BG, r is 1 and b is 20, which gives
        // Format 21, ProjTo 30 and Blur 31.25.
        const int b = 10 * (r + 1);
        const wxString p = prefixes[r];
        lines.push_back(wxString::Format("%sFormat = %d", p, b + 1));
        lines.push_back(wxString::Format("%sSizX = %d", p, b + 2));
        lines.push_back(wxString::Format("%sSizY = %d", p, b + 3));
        lines.push_back(wxString::Format("%sToneTMO = %d", p, b + 4));
        lines.push_back(wxString::Format("%sTone1Val = %d.5", p, b + 5));
        lines.push_back(wxString::Format("%sTone2Val = %d.5", p, b + 6));
        lines.push_back(wxString::Format("%sToneGVal = %d.5", p, b + 7));
        lines.push_back(wxString::Format("%sFilter = %d", p, b + 8));
        lines.push_back(wxString::Format("%sProjFrom = %d", p, b + 9));
        lines.push_back(wxString::Format("%sProjTo = %d", p, b + 10));
        lines.push_back(wxString::Format("%sBlur = %d.25", p, b + 11));
    }
    const char* const colours[11] = {"Cinputfg", "Cinputbg", "Cinputsel", "Cbg", "Cfg", "CE1bg",
                                      "CE1fg", "CE2bg", "CE2fg", "Cbut", "COk"};
    // The three parts differ within a colour and between colours, which exposes swapped channels
    // and swapped keys. The largest part is 210, so nothing wraps at 256.
    for (int i = 0; i < 11; ++i) lines.push_back(wxString::Format("%s = %d,%d,%d", colours[i], i, i + 100, i + 200));

    const ConfigReadResult result = Read(lines);

    EXPECT_EQ(g_collectionFolders, (std::vector<wxString>{"/c1", "/c2"}));
    EXPECT_EQ(g_currentCollectionFolder, "/c1");
    EXPECT_EQ(g_pluginFolder, "/plug");
    EXPECT_FALSE(g_browserAtStart);
    EXPECT_EQ(g_firstLightIsSun, 0);
    EXPECT_DOUBLE_EQ(g_globalGamma, 1.8);
    EXPECT_TRUE(result.sunMaxRead);
    EXPECT_FLOAT_EQ(result.sunMax, 3.5f);
    // SunMax arrives in two places, as a float in the result and as a double in the icon record.
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ICON].SunMax, 3.5);
    for (int r = 0; r < 4; ++r) {
        const MapSettings& m = g_mapSettings[r];
        const int b = 10 * (r + 1);
        SCOPED_TRACE(prefixes[r]);
        EXPECT_EQ(m.Format, b + 1);
        EXPECT_EQ(m.SizX, b + 2);
        EXPECT_EQ(m.SizY, b + 3);
        EXPECT_EQ(m.ToneTMO, b + 4);
        EXPECT_DOUBLE_EQ(m.Tone1Val, b + 5.5);
        EXPECT_DOUBLE_EQ(m.Tone2Val, b + 6.5);
        EXPECT_DOUBLE_EQ(m.ToneGVal, b + 7.5);
        EXPECT_EQ(m.Filter, b + 8);
        EXPECT_EQ(m.ProjFrom, b + 9);
        EXPECT_EQ(m.ProjTo, b + 10);
        EXPECT_DOUBLE_EQ(m.Blur, b + 11.25);
    }
    const ColourScheme& s = g_colourScheme;
    // Must list the members in the same order as the key names in colours, since index i joins the
    // two.
    const wxColour ColourScheme::*members[11] = {&ColourScheme::Cinputfg, &ColourScheme::Cinputbg,
                                                 &ColourScheme::Cinputsel, &ColourScheme::Cbg,
                                                 &ColourScheme::Cfg, &ColourScheme::CE1bg,
                                                 &ColourScheme::CE1fg, &ColourScheme::CE2bg,
                                                 &ColourScheme::CE2fg, &ColourScheme::Cbut,
                                                 &ColourScheme::COk};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(s.*members[i], wxColour(i, i + 100, i + 200)) << colours[i];
}

TEST_F(ConfigLines, SunMaxIsReportedOnlyWhenRead)
{
    EXPECT_FALSE(Read({"Igamma = 2"}).sunMaxRead);
    // A SunMax line whose value is not a number counts as not read, just like a missing line.
    EXPECT_FALSE(Read({"SunMax = none"}).sunMaxRead);
    const ConfigReadResult read = Read({"SunMax = 0.25"});
    EXPECT_TRUE(read.sunMaxRead);
    EXPECT_FLOAT_EQ(read.sunMax, 0.25f);
}

TEST_F(ConfigLines, ColourValues)
{
    const wxColour previous(1, 2, 3);
    struct Case { const char* line; const char* expected; };
    // Parts wrap modulo 256, so 300 becomes 44 and -1 becomes 255, and fractions are dropped.
    // Missing parts repeat the last one given, as 10,20 becomes 10,20,20, and a fourth part is
    // ignored. One unreadable part rejects the whole colour, so "1,2," with its trailing comma
    // fails where "1,2" would pass. The text before an equals sign is optional.
    const Case cases[] = {
        {"Cbg = 300,0,0", "44,0,0/255"},
        {"Cbg = 100", "100,100,100/255"},
        {"Cbg = 10,20", "10,20,20/255"},
        {"Cbg = 10, 20, 30", "10,20,30/255"},
        {"Cbg=-1,256,2.9", "255,0,2/255"},
        {"Cbg = 7,8,9,10", "7,8,9/255"},
        {"7,8,9", "7,8,9/255"},
        // Not parseable: the previous colour stays.
        {"Cbg = ", "1,2,3/255"},
        {"Cbg = 1,x,3", "1,2,3/255"},
        {"Cbg = 1,2,", "1,2,3/255"},
        {"Cbg = red", "1,2,3/255"},
    };
    for (const Case& c : cases) EXPECT_EQ(Rgb(ParseColourValue(c.line, previous)), c.expected) << c.line;

    // The same rules hold through the reader, where the previous colour is the one already in the
    // scheme.
    Read({"Cfg = 1,2", "Cbg = broken"});
    EXPECT_EQ(g_colourScheme.Cfg, wxColour(1, 2, 2));
    EXPECT_EQ(g_colourScheme.Cbg, wxColour(62, 62, 62));
}

TEST_F(ConfigLines, DefaultsAreWrittenInFileOrder)
{
    g_collectionFolders = {"/home/u/sets", ""};
    g_pluginFolder = "/opt/plug";
    // The whole list is compared, so an extra, missing or moved line fails. An empty folder still
    // gets its line, the list ends with an empty line, and no size lines appear because the sizes
    // are at their defaults.
    const std::vector<wxString> expected = {
        "QavelDir = /home/u/sets", "QavelDir = ", "plugDir = /opt/plug", "SunMax = 1.000000", "LasSun = 1",
        "Bstart = 1", "Igamma = 2.200000", "ICFormat = 0", "BGFormat = 0", "EVFormat = 0", "RFFormat = 0",
        "BGToneTMO = 4", "BGTone1Val = 1.000000", "BGTone2Val = 0.000000", "BGToneGVal = 2.200000",
        "BGProjFrom = -1", "BGProjTo = -1", "EVProjFrom = -1", "EVProjTo = -1", "EVBlur = 30.000000",
        "RFProjFrom = -1", "RFProjTo = -1", "Cinputfg = 230,230,230", "Cinputbg = 79,79,79", "Cinputsel = 240,170,30", "Cbg = 62,62,62",
        "Cfg = 180,180,180", "CE1bg = 72,72,72", "CE1fg = 200,200,200", "CE2bg = 90,90,90",
        "CE2fg = 200,200,200", "Cbut = 30,30,30", "COk = 23,23,23", ""};
    EXPECT_EQ(ConfigurationLines(), expected);
}

TEST_F(ConfigLines, ChangedValuesAreWrittenWithTheirFormats)
{
    g_firstLightIsSun = 0;
    g_browserAtStart = false;
    // Real numbers are written with six decimals, so a third is cut to 0.333333 and does not
    // survive a write and read exactly.
    g_globalGamma = 1.0 / 3.0;
    g_mapSettings[MAP_ICON].SunMax = -0.5;
    g_mapSettings[MAP_REFLECTION].Format = 2;
    g_mapSettings[MAP_BACKGROUND].ToneGVal = 12345.6789;
    const std::vector<wxString> lines = ConfigurationLines();
    // Looks for a line anywhere in the list, since the order is checked by the test of the
    // defaults.
    auto has = [&lines](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("LasSun = 0"));
    EXPECT_TRUE(has("Bstart = 0"));
    EXPECT_TRUE(has("Igamma = 0.333333"));
    EXPECT_TRUE(has("SunMax = -0.500000"));
    EXPECT_TRUE(has("RFFormat = 2"));
    EXPECT_TRUE(has("BGToneGVal = 12345.678900"));
}

TEST_F(ConfigLines, SizeLinesAreLeftOutOnlyAtTheirDefaults)
{
    struct Case { int record; int x; int y; std::vector<wxString> expected; };
    // For a positive x, a y of 0 means the same as x, and both lines are written unless the pair
    // is the default: 256 x 0 gives 256 twice, while 128 x 0 gives nothing for the icon. For an x
    // of zero or below, y is ignored and only the X line is written, unless x is the record's
    // default: 0 for BG, -9 for EV, -1 for RF.
    const Case cases[] = {
        {MAP_ICON, 128, 128, {}},
        {MAP_ICON, 128, 0, {}},
        {MAP_ICON, 256, 256, {"ICSizX = 256", "ICSizY = 256"}},
        {MAP_ICON, 256, 0, {"ICSizX = 256", "ICSizY = 256"}},
        {MAP_ICON, 128, 256, {"ICSizX = 128", "ICSizY = 256"}},
        {MAP_ICON, 256, 128, {"ICSizX = 256", "ICSizY = 128"}},
        {MAP_ICON, 0, 128, {"ICSizX = 0"}},
        {MAP_ICON, -3, 5, {"ICSizX = -3"}},
        {MAP_BACKGROUND, 0, 0, {}},
        {MAP_BACKGROUND, 2048, 0, {"BGSizX = 2048", "BGSizY = 2048"}},
        {MAP_BACKGROUND, 512, 256, {"BGSizX = 512", "BGSizY = 256"}},
        {MAP_BACKGROUND, -3, 77, {"BGSizX = -3"}},
        {MAP_ENVIRONMENT, -9, 0, {}},
        {MAP_ENVIRONMENT, 0, 0, {"EVSizX = 0"}},
        {MAP_ENVIRONMENT, -1, 0, {"EVSizX = -1"}},
        {MAP_ENVIRONMENT, 1024, 0, {"EVSizX = 1024", "EVSizY = 1024"}},
        {MAP_REFLECTION, -1, -1, {}},
        {MAP_REFLECTION, 0, -1, {"RFSizX = 0"}},
        {MAP_REFLECTION, -9, -1, {"RFSizX = -9"}},
        {MAP_REFLECTION, 300, 150, {"RFSizX = 300", "RFSizY = 150"}},
    };
    const char* const prefixes[4] = {"IC", "BG", "EV", "RF"};
    for (const Case& c : cases) {
        // Puts the other three records back to default sizes, which the total below relies on.
        ResetDefaults();
        g_mapSettings[c.record].SizX = c.x;
        g_mapSettings[c.record].SizY = c.y;
        EXPECT_EQ(WrittenWith(wxString(prefixes[c.record]) + "Siz"), c.expected)
            << prefixes[c.record] << " " << c.x << " x " << c.y;
        // Only the changed record writes size lines.
        size_t total = 0;
        for (const char* p : prefixes) total += WrittenWith(wxString(p) + "Siz").size();
        EXPECT_EQ(total, c.expected.size());
    }
}

TEST_F(ConfigLines, ConfirmedDialogMakesTheFirstFolderCurrent)
{
    g_currentCollectionFolder = "/old";
    // The folder list is still empty here, so there is no first folder to take and the old current
    // one stays.
    TakeConfirmedConfiguration("/plug");
    EXPECT_EQ(g_currentCollectionFolder, "/old");
    EXPECT_EQ(g_pluginFolder, "/plug");
    g_collectionFolders = {"/first", "/second"};
    // An empty plugin path is stored as given and clears the earlier one; it does not mean
    // "unchanged".
    TakeConfirmedConfiguration("");
    EXPECT_EQ(g_currentCollectionFolder, "/first");
    EXPECT_EQ(g_pluginFolder, "");
}

TEST_F(ConfigLines, WrittenLinesReadBackToTheSameValues)
{
    g_collectionFolders = {"/a=b", "/x/SunMax", "", " lead"};
    g_pluginFolder = "/plug ";
    g_mapSettings[MAP_ICON].SizX = 128;
    // Only y differs from the icon's default of 128, yet both lines must be written for the pair
    // to come back.
    g_mapSettings[MAP_ICON].SizY = 256;
    g_mapSettings[MAP_BACKGROUND].SizX = 640;
    g_mapSettings[MAP_BACKGROUND].SizY = 320;
    g_mapSettings[MAP_BACKGROUND].ToneTMO = 7;
    // A negative x is written without a y line, so only SizX is compared after reading.
    g_mapSettings[MAP_ENVIRONMENT].SizX = -6;
    g_mapSettings[MAP_ENVIRONMENT].Format = 1;
    g_mapSettings[MAP_ICON].SunMax = 2.5;
    g_globalGamma = 1.7;
    g_colourScheme = BuiltInScheme(SCHEME_BRIGHT);
    const std::vector<wxString> written = ConfigurationLines();
    const std::vector<wxString> folders = g_collectionFolders;
    const ColourScheme scheme = g_colourScheme;

    // Wipes the globals so that the values checked below can only have come from the written
    // lines.
    ResetDefaults();
    const ConfigReadResult result = Read(written);

    // A folder's leading blanks go with the blanks after "=".
    EXPECT_EQ(g_collectionFolders, (std::vector<wxString>{"/a=b", "/x/SunMax", "", "lead"}));
    EXPECT_EQ(g_pluginFolder, "/plug ");
    EXPECT_EQ(g_mapSettings[MAP_ICON].SizX, 128);
    EXPECT_EQ(g_mapSettings[MAP_ICON].SizY, 256);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].SizX, 640);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].SizY, 320);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].ToneTMO, 7);
    EXPECT_EQ(g_mapSettings[MAP_ENVIRONMENT].SizX, -6);
    EXPECT_EQ(g_mapSettings[MAP_ENVIRONMENT].Format, 1);
    EXPECT_TRUE(result.sunMaxRead);
    EXPECT_FLOAT_EQ(result.sunMax, 2.5f);
    // 1.7 fits in six decimals, so it comes back exactly.
    EXPECT_DOUBLE_EQ(g_globalGamma, 1.7);
    for (const ColourSlot& slot : kColourSlots) EXPECT_EQ(g_colourScheme.*slot.member, scheme.*slot.member);
}

} // namespace

// The filled list, the returned list and the plain vector of lines must all agree. If the old line
// were kept in front, the first comparison would fail.
TEST_F(ConfigLines, WritingIntoAListReplacesWhatItHeld)
{
    g_collectionFolders = {"/sets/a", "/sets/b"};
    TextLines out({"an old line"});
    ConfigurationText(out);
    EXPECT_EQ(out, ConfigurationText());
    EXPECT_EQ(out.Strings(), ConfigurationLines());
}
