// The value parsers of key = value lines and the empty-set values.
#include "sets/ValueParsers.h"
#include "sets/OpenSet.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <climits>
#include <string>

namespace {
// Checks the small functions that turn one line or one typed text into a value, mostly with tables
// of inputs and expected results. The line parsers take a whole "key = value" line, LeadingDecimal
// takes bare text, and the clamping helpers take a double. The OpenSetRecords tests cover the
// values an empty set starts from, and the last two tests cover text and numbers typed into
// fields. Apart from the numeric locale, which one test changes and puts back, no state is shared.
std::string U8(const wxString& s) { return std::string(s.utf8_str()); }
} // namespace

TEST(SetFileValueParsers, TextValue)
{
    // Quotes decide before "=" does, which is why the "=" inside the quoted link does no harm.
    // Inner quotes come back straight here, whereas a Link read through ParseSetFileLines has them
    // curled.
    struct Case { const char* line; const char* expected; } cases[] = {
        {"Name = \"abc\"", "abc"},
        {"Name = \"ab\"c\"", "ab\"c"},        // to the line's last quote
        {"Name = \"\"ab\"\"", "\"ab\""},
        {"Name = \"\"", ""},
        {"Name = \"abc", "abc"},              // no closing quote: to the end
        {"\"abc", "\"abc"},                    // a quote at position 0 alone does not count
        {"\"abc\"", "abc"},
        {"Name =   abc  ", "abc  "},          // leading blanks go, trailing stay
        {"Name =\t abc", "abc"},
        {"abc", "abc"},                        // no "=": the whole line
        {"Name = ", ""},
        {"", ""},
        {"Link = \"http://x.org/?a=b\"", "http://x.org/?a=b"},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(ParseTextValue(wxString::FromUTF8(c.line))), c.expected) << c.line;
}

TEST(SetFileValueParsers, DecimalValueIsFiniteAndLocaleFree)
{
    // Reading starts after the first "=" and stops at the first character that cannot continue the
    // number. So "1e+" gives 1, "0x10" gives 0, and "a = b = 3" gives 0 because "b" comes first.
    // Results too large for a double give 0, not infinity.
    struct Case { const char* line; double expected; } cases[] = {
        {"BGu = 12.5abc", 12.5},  {"X =   -3e2", -300.0}, {"X = 1.5e2", 150.0}, {"X =", 0.0},
        {"12 word", 12.0},        {"X = +3", 3.0},        {"X = .5", 0.5},      {"X = 1.", 1.0},
        {"X = 1e", 1.0},          {"X = 1e+", 1.0},       {"X = -", 0.0},       {"X = abc", 0.0},
        {"X = 1e999", 0.0},       {"X = -1e999", 0.0},    {"X = inf", 0.0},     {"X = nan", 0.0},
        {"X = 0x10", 0.0},        {"X = 1,5", 1.0},       {"X = 1e-400", 0.0},  {"a = b = 3", 0.0},
        {"X = \t\r 7", 7.0},      {"GEOlat = 53.5443000000000026", 53.5443000000000026},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDecimalValue(c.line), c.expected) << c.line;
        EXPECT_EQ(ParseNumberValue(c.line), c.expected) << c.line;
    }

    // A locale with a decimal comma changes nothing (skipped where none is installed).
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null and changes nothing when a locale is not installed, so the second
    // name is tried and then the block is skipped.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE")) {
        EXPECT_EQ(ParseDecimalValue("X = 1.5"), 1.5);
        EXPECT_EQ(ParseDecimalValue("X = 1,5"), 1.0);
        // The locale belongs to the whole process, so it has to be put back for later tests. The
        // old name was copied into a string because a later setlocale call may overwrite the
        // buffer it returned.
        std::setlocale(LC_NUMERIC, old.c_str());
    }
}

TEST(SetFileValueParsers, TruncateToIntClamps)
{
    EXPECT_EQ(TruncateToInt(2.9), 2);
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    // Beyond int's range a plain cast is undefined, so the nearest limit is returned.
    EXPECT_EQ(TruncateToInt(1e20), INT_MAX);
    EXPECT_EQ(TruncateToInt(-1e20), INT_MIN);
}

TEST(SetFileValueParsers, SunColour)
{
    // What counts is how many parts the commas make, not how many hold a number: "255" is one part
    // and fills all three, while ",," is three empty parts and gives zeros.
    struct Case { const char* line; int r, g, b; } cases[] = {
        {"SUNcolor = 255,240,200", 255, 240, 200},
        {"SUNcolor = 255", 255, 255, 255},      // one number: all three
        {"SUNcolor = 1,2", 1, 2, 2},            // two: the second for green and blue
        {"SUNcolor = 1.9, -2.9 ,3x", 1, -2, 3}, // truncated toward zero
        {"SUNcolor = 300,0,0", 300, 0, 0},      // stored as read
        {"SUNcolor = ,,", 0, 0, 0},
        {"SUNcolor = 1e20,0,0", INT_MAX, 0, 0},
        {"7,8,9", 7, 8, 9},                      // no "=": the whole line
    };
    for (const Case& c : cases) {
        const ColourTriple t = ParseSunColourValue(c.line);
        EXPECT_EQ(t.red, c.r) << c.line;
        EXPECT_EQ(t.green, c.g) << c.line;
        EXPECT_EQ(t.blue, c.b) << c.line;
    }
}

TEST(OpenSetRecords, ResetGivesEmptySetAndKeepsWhatItShould)
{
    SetHeader header;
    header.iconWidth = 64;
    header.iconHeight = 32;
    header.Name = "x";
    header.GEOlat = 3.0;
    header.year = 2000;
    header.iconLoaded = 1;
    MapRecords maps;
    for (MapRecord& m : maps) {
        m.stats.mean = 0.5f;
        m.file = "f";
        m.object = "o";
        m.map = 5;
        m.loaded = 1;
        m.multi = 3.0f;
        m.gamma = 3.0f;
        m.imageWidth = 10;
    }
    // Clears both arguments in place. The icon size and the map statistics are left alone; the
    // fields filled above with other values go back to those of an empty set.
    ResetSetRecords(header, maps);

    EXPECT_EQ(header.iconWidth, 64);
    EXPECT_EQ(header.iconHeight, 32);
    EXPECT_TRUE(header.Name.empty());
    EXPECT_EQ(header.GEOlat, 0.0);
    EXPECT_EQ(header.year, 0);
    EXPECT_EQ(header.iconLoaded, 0);
    // In map index order: the background starts at 2.2, the environment and the reflection at 1.
    const float gammas[3] = {2.2f, 1.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(maps[i].stats.mean, 0.5f) << i;
        EXPECT_TRUE(maps[i].file.empty());
        EXPECT_TRUE(maps[i].object.empty()) << i;
        // The empty value is 1, not 0, and MapProjectionLabel names it "spherical".
        EXPECT_EQ(maps[i].map, 1);
        EXPECT_EQ(maps[i].loaded, 0);
        EXPECT_EQ(maps[i].multi, 1.0f);
        EXPECT_EQ(maps[i].gamma, gammas[i]) << i;
        EXPECT_EQ(maps[i].imageWidth, 0);
    }
    const MapRecords fresh = EmptyMapRecords();
    EXPECT_EQ(fresh[0].gamma, 2.2f);
    EXPECT_EQ(fresh[2].gamma, 1.0f);
    EXPECT_EQ(kResetSunMax, 1.4f);
}

TEST(OpenSetRecords, ProjectionLabels)
{
    EXPECT_STREQ(MapProjectionLabel(-3), "spherical");
    EXPECT_STREQ(MapProjectionLabel(0), "spherical");
    EXPECT_STREQ(MapProjectionLabel(1), "spherical");
    EXPECT_STREQ(MapProjectionLabel(3), "angular map");
    EXPECT_STREQ(MapProjectionLabel(7), "cubic vertical cross");
    // Numbers below 1 fall back to the first label, but 8 has none. The result is then a null
    // pointer, which must be checked before it is used as text.
    EXPECT_EQ(MapProjectionLabel(8), nullptr);
    EXPECT_EQ(MapIndexOfTab(TAB_REFLECTION), MAP_INDEX_REFLECTION);
}

TEST(SetFileValueParsers, NumberReadingTakesTheLeadingNumberOnly)
{
    const struct
    {
        const char* text;
        double value;
    } rows[] = {
        {" 12.5abc", 12.5}, {"abc", 0.0}, {"-3e2x", -300.0}, {"", 0.0}, {"1,5", 1.0},
        {"+3", 3.0},        {".", 0.0},   {"1e", 1.0},       {"1e999", 0.0}, {"0.250000", 0.25},
    };
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(LeadingDecimal(row.text), row.value) << row.text;
}

TEST(SetFileValueParsers, SinglePrecisionNeverOverflowsToInfinity)
{
    // The limit keeps the sign, so later arithmetic meets a finite number. 0.1 shows that values
    // in range are simply narrowed.
    EXPECT_EQ(ToFloat(1e300), FLT_MAX);
    EXPECT_EQ(ToFloat(-1e300), -FLT_MAX);
    EXPECT_EQ(ToFloat(0.1), 0.1f);
}

// A text typed key by key into a field, each key's text kept at once as the
// field keeps it: quotes pair in the order typed.
TEST(SetFileValueParsers, QuotesTypedOneByOnePairInOrder)
{
    const struct
    {
        const char* typed;
        const char* kept;
    } rows[] = {
        {"a\"b\"c", "a\u201Cb\u201Dc"},
        {"say \"hi\" now", "say \u201Chi\u201D now"},
        {"\"q\"", "\u201Cq\u201D"},
        {"12\" x", "12\u201D x"},  // an inch mark
        {"a\"b\"c\"d", "a\u201Cb\u201Dc\u201Cd"},
        {"two\nlines", "two lines"},
    };
    for (const auto& row : rows) {
        wxString field;
        // The field's text is passed in again with each key, so it already holds the curled quotes
        // of earlier rounds. They have to survive unchanged and still count in the pairing: the
        // third quote of a"b"c"d opens again.
        for (const char* c = row.typed; *c; ++c) field = KeepableTypedText(field + wxString(*c));
        EXPECT_EQ(std::string(field.utf8_str()), row.kept) << row.typed;
        // The two functions must agree: text that one has made keepable must not be reported as
        // unkeepable by the other.
        EXPECT_FALSE(HoldsUnkeepableSetText(field)) << row.typed;
    }
}

// What a field tells of a number it could not keep: the range it keeps, as
// plain digits, and the value it holds as the field shows it.
TEST(SetFileValueParsers, RangeMessagesNameTheRangeKeptAndTheValueHeld)
{
    // The stored text is given by the table and repeated in the message as it is, so its digits
    // are the field's own. An empty range {} stands for -1000000000 to 1000000000. Limits belong
    // to the range, so 12 in 0 to 12 gives no message, and neither does an empty text. Blanks
    // around the typed text are left out of the message.
    const struct
    {
        const char* typed;
        FieldRange range;
        const char* stored;
        const char* told;
    } rows[] = {
        {"1e30", {}, "1000000000.0000",
         "\"1e30\" is beyond what the field can hold (-1000000000 to 1000000000).\nIt holds 1000000000.0000."},
        {"1e30", {-90, 90}, "90.000000", "\"1e30\" is beyond what the field can hold (-90 to 90).\nIt holds 90.000000."},
        {"13", {0, 12}, "12", "\"13\" is beyond what the field can hold (0 to 12).\nIt holds 12."},
        {"-1", {0, 59}, "00", "\"-1\" is beyond what the field can hold (0 to 59).\nIt holds 00."},
        {"1e30", {-9999, 99999}, "99999", "\"1e30\" is beyond what the field can hold (-9999 to 99999).\nIt holds 99999."},
        {"0.05", {0.1, 2.5}, "0.1", "\"0.05\" is beyond what the field can hold (0.1 to 2.5).\nIt holds 0.1."},
        {" abc ", {0, 12}, "07", "\"abc\" is not a number the field can hold.\nIt holds 07."},
        {"12", {0, 12}, "12", ""},
        {"", {0, 12}, "00", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const FieldReading read = ReadFieldNumber(row.typed, row.range);
        EXPECT_EQ(FieldNumberMessage(row.typed, read, row.range, row.stored), row.told);
        // A number out of range is moved to the nearest limit, as 0.05 becomes 0.1 in 0.1 to 2.5,
        // so the value can be used even when a fault is reported.
        if (read.fault == FieldNumberFault::OutOfRange) {
            EXPECT_GE(read.value, row.range.low);
            EXPECT_LE(read.value, row.range.high);
        }
    }
}
