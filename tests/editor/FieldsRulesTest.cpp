// The edit fields' rules without a window: what a number field lets
// through, and the date and time carry with its limits.
#include "editor/EditFieldRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

} // namespace

// The filter lets through exactly the texts the reader reads whole, so what
// a field shows is what it stores.
TEST(FieldsRules, NumberFieldsTakeOnlyWhatTheReaderReadsWhole)
{
    const struct
    {
        const char* text;
        bool decimal;
        bool whole;
    } rows[] = {
        {"", true, true},         {"-", true, true},       {"+3", true, true},      {"12", true, true},
        {"1.5", true, false},     {"1.", true, false},     {".5", true, false},     {"-1.5e-3", true, false},
        {"1e", true, false},      {"1E+", true, false},    {"1,5", false, false},   {"1 5", false, false},
        {"--", false, false},     {"e5", false, false},    {".e5", false, false},   {"1.5.2", false, false},
        {"0x1", false, false},    {"12a", false, false},   {" 1", false, false},    {"1-", false, false},
        {"1e5e", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsNumberFieldText(row.text, NumberText::Decimal), row.decimal) << row.text;
        EXPECT_EQ(IsNumberFieldText(row.text, NumberText::Whole), row.whole) << row.text;
    }
    EXPECT_EQ(NumberFieldValidator::TextAfterInsert("1234", 1, 3, "x"), "1x4");
    EXPECT_EQ(NumberFieldValidator::TextAfterInsert("12", 2, 2, "3"), "123");
    EXPECT_EQ(NumberFieldValidator::TextAfterInsert("12", 9, 9, "3"), "123");
}

TEST(FieldsRules, CarryAndLimits)
{
    const struct
    {
        const char* text;
        size_t chars;
        double limit;
        int value;
        const char* kept;     // empty: no carry
        const char* carried;
    } rows[] = {
        {"20120", 4, kNone, 2012, "2012", "0"},
        {"2012", 4, kNone, 2012, "", ""},
        {"", 4, kNone, 0, "", ""},
        {"15", 2, 12, 12, "", ""},
        {"-3", 2, 12, 0, "", ""},  // a date is never written negative
        {"-05", 2, 12, 0, "", ""},
        {"123", 2, 12, 12, "12", "3"},
        {"095", 2, 59, 9, "09", "5"},
        {"25", 2, 24, 24, "", ""},
        {"24", 2, 24, 24, "", ""},
        {"60", 2, 59, 59, "", ""},
    };
    for (const auto& row : rows) {
        const DateCarry carry = CarryDateText(row.text, row.chars, 0, row.limit);
        EXPECT_EQ(carry.value, row.value) << row.text;
        EXPECT_EQ(carry.carried, *row.kept != '\0') << row.text;
        EXPECT_EQ(carry.keptText, row.kept) << row.text;
        EXPECT_EQ(carry.carriedText, row.carried) << row.text;
    }
}
