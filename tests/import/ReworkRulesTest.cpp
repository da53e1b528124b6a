// The rules of the reworking buttons without a window: choices matched by
// name, fields read as numbers, sizes and the pick on the large view.
#include "tests/import/ImportTestKit.h"

#include "imaging/ToneOperators.h"
#include "import/ImportRework.h"
#include "settings/ConfigValues.h"

#include <gtest/gtest.h>


using namespace importtest;

// A name counts when it occurs inside the text, and a later entry of the list beats an earlier
// one. "straight L" holds both entry 0, "straight", and entry 3, so 3 is the answer; "Acc Hable"
// likewise holds entries 4 and 6 and gives 6. Taking the first hit would make the longer names
// unreachable. Without a hit the answer is -1.
TEST(ReworkRules, ChoicesAreTheLastNameThatOccurs)
{
    const struct
    {
        const char* text;
        const char* const* names;
        int count;
        int index;
    } cases[] = {
        {"straight", kToneOperatorNames, kToneOperatorCount, 0},
        {"straight L", kToneOperatorNames, kToneOperatorCount, 3},
        {"Hable", kToneOperatorNames, kToneOperatorCount, 4},
        {"Acc Hable", kToneOperatorNames, kToneOperatorCount, 6},
        {"Acc ch5", kToneOperatorNames, kToneOperatorCount, 8},
        {"none", kToneOperatorNames, kToneOperatorCount, -1},
        {"Long/Lat", kReprojectionNames, 5, 0},
        {"C_HCross", kReprojectionNames, 5, 4},
        {"C_SlicedMap1", kReprojectionNames, 5, -1}, // the sliced layouts are not offered
        {"", kReprojectionNames, 5, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(LastNameIn(c.text, c.names, c.count), c.index) << c.text;
}

TEST(ReworkRules, FieldsAndSizes)
{
    const struct
    {
        const char* text;
        int integer;
        // The number is read from the front of the text: leading blanks are passed over and a tail
        // such as "px" ends it. The integer form cuts towards zero, so "-3.5" gives -3 and not -4.
        double number;
    } fields[] = {{"10.9", 10, 10.9}, {"abc", 0, 0.0}, {" 42px", 42, 42.0}, {"-3.5", -3, -3.5}, {"", 0, 0.0}};
    for (const auto& f : fields) {
        EXPECT_EQ(FieldInteger(f.text), f.integer) << f.text;
        EXPECT_DOUBLE_EQ(FieldNumber(f.text), f.number) << f.text;
    }

    // The second argument counts characters, the point included. The digits are cut and not
    // rounded: 123.456789 in six characters is "123.45".
    EXPECT_EQ(FixedDecimalPrefix(30.0, 5), "30.00");
    EXPECT_EQ(FixedDecimalPrefix(12.5, 6), "12.500");
    EXPECT_EQ(FixedDecimalPrefix(123.456789, 6), "123.45");

    const struct
    {
        // Item 5 divides by 16 and drops the fraction: 1000 x 500 gives 62 x 31. From 8 x 8 that
        // would be 0, so a side is held at 1 at least. Items 6, 10 and 11 are fixed sizes.
        int item, refW, refH;
        bool given;
        int w, h;
    } sizes[] = {
        {0, 1000, 500, false, 0, 0},   {1, 1000, 500, true, 1000, 500}, {2, 1000, 500, true, 500, 250},
        {5, 1000, 500, true, 62, 31},  {5, 8, 8, true, 1, 1},            {6, 1000, 500, true, 4096, 2048},
        {10, 1000, 500, true, 360, 180}, {11, 1000, 500, true, 256, 128}, {12, 1000, 500, false, 0, 0},
    };
    for (const auto& s : sizes) {
        int w = 0, h = 0;
        EXPECT_EQ(SizeOfChoice(s.item, s.refW, s.refH, w, h), s.given) << s.item;
        if (!s.given) continue;
        EXPECT_EQ(w, s.w) << s.item;
        EXPECT_EQ(h, s.h) << s.item;
    }
}

TEST(ReworkRules, APickMapsFromTheFrameOntoTheSource)
{
    const struct
    {
        int W, H, cw, ch;
        double x, y;
        bool inside;
        int px, py;
    } cases[] = {
        {1000, 500, 500, 250, 250, 125, true, 500, 250},
        {1000, 500, 500, 250, 0, 0, true, 0, 0},
        {1000, 500, 500, 250, 499.9, 249.9, true, 999, 499},
        {1000, 500, 500, 250, 500, 10, false, 0, 0}, // the frame's right edge lies past the source
        {1000, 500, 500, 250, -1, 10, false, 0, 0},
        {1000, 500, 0, 250, 10, 10, false, 0, 0},
        {0, 500, 500, 250, 10, 10, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 keeps an output that was never written from passing for the corner pick,
        // which expects 0, 0.
        int px = -1, py = -1;
        // The pick is scaled by source over frame and cut down: 499.9 * 1000 / 500 is 999.8, so
        // column 999, the last one. An empty frame or source is refused, as there is nothing to
        // scale by.
        EXPECT_EQ(PickedSourcePoint(c.W, c.H, c.cw, c.ch, c.x, c.y, px, py), c.inside) << c.x << "," << c.y;
        if (!c.inside) continue;
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
    }
}
