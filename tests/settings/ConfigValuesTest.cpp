// Configuration values: the compiled-in defaults, the size codes and the
// three built-in colour schemes, held against their tables (the names the
// dialogs show are checked where they show them).
#include "settings/ConfigValues.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the configuration globals and the constant tables against values written out a second
// time here, so a changed default has to be changed in both places. The tables name fields through
// pointers to members, which lets one loop cover many fields. Tests that call a resetting function
// first put other values into the globals, since these are shared by the whole program and are not
// restored afterwards. The built-in schemes and SizeFromCode are checked without changing any
// global.
TEST(ConfigValues, MapSettingsDefaults)
{
    // One row per field: icon, background, environment, reflection.
    struct Row
    {
        const char* field;
        // Exactly one of the two member pointers is set in each row, and the other is null; it
        // tells the loop below which type the field has.
        double MapSettings::*real;
        int MapSettings::*integer;
        // Holds the integer fields too; values this small convert to double exactly.
        double expected[4];
    };
    // Read with the size codes tested further down, the SizX defaults mean 128 pixels for the
    // icon, the source's own size for the background, 360 x 180 for the environment and half the
    // source for the reflection.
    const Row rows[] = {
        {"Format", nullptr, &MapSettings::Format, {0, 0, 0, 0}},
        {"SizX", nullptr, &MapSettings::SizX, {128, 0, -9, -1}},
        {"SizY", nullptr, &MapSettings::SizY, {128, 0, 0, -1}},
        {"ToneTMO", nullptr, &MapSettings::ToneTMO, {4, 4, 0, 0}},
        {"Tone1Val", &MapSettings::Tone1Val, nullptr, {1.0, 1.0, 1.0, 1.0}},
        {"Tone2Val", &MapSettings::Tone2Val, nullptr, {0.0, 0.0, 0.0, 0.0}},
        {"ToneGVal", &MapSettings::ToneGVal, nullptr, {2.2, 2.2, 0.0, 0.0}},
        {"Filter", nullptr, &MapSettings::Filter, {-1, -1, -1, -1}},
        {"ProjFrom", nullptr, &MapSettings::ProjFrom, {-1, -1, -1, -1}},
        {"ProjTo", nullptr, &MapSettings::ProjTo, {-1, -1, -1, -1}},
        {"Blur", &MapSettings::Blur, nullptr, {0.0, 0.0, 30.0, 0.0}},
        {"SunMax", &MapSettings::SunMax, nullptr, {1.0, 0.0, 0.0, 0.0}},
    };

    // Overwrite everything first so the defaults must really be assigned.
    for (MapSettings& m : g_mapSettings) m = MapSettings{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // Each value differs from the default expected below, just as the sevens above match no entry
    // in the table. A default that was not assigned would therefore show.
    g_browserAtStart = false;
    g_firstLightIsSun = 0;
    g_globalGamma = 1.0;
    g_pluginFolder = "/p";
    g_currentCollectionFolder = "/c";
    g_collectionFolders = {"/c"};

    SetConfigurationDefaults();

    for (const Row& row : rows)
        for (int r = 0; r < 4; ++r) {
            // The null test has to come first, because reading through a null member pointer is
            // undefined.
            const double got = row.real ? g_mapSettings[r].*row.real : g_mapSettings[r].*row.integer;
            EXPECT_DOUBLE_EQ(got, row.expected[r]) << kMapSettingsPrefix[r] << row.field;
        }
    EXPECT_TRUE(g_browserAtStart);
    EXPECT_EQ(g_firstLightIsSun, 1);
    EXPECT_DOUBLE_EQ(g_globalGamma, 2.2);
    EXPECT_TRUE(g_pluginFolder.empty());
    EXPECT_TRUE(g_currentCollectionFolder.empty());
    EXPECT_TRUE(g_collectionFolders.empty());
}

TEST(ConfigValues, BuiltInSchemes)
{
    struct Row
    {
        const char* key;
        // The first index is the scheme number that BuiltInScheme takes, so the three triples must
        // stay in this order.
        unsigned char rgb[3][3]; // new, old, bright
    };
    const Row rows[] = {
        {"Cfg", {{180, 180, 180}, {180, 180, 180}, {0, 0, 0}}},
        {"Cbg", {{62, 62, 62}, {0, 0, 0}, {168, 168, 168}}},
        {"Cinputfg", {{230, 230, 230}, {200, 200, 200}, {0, 0, 0}}},
        {"Cinputbg", {{79, 79, 79}, {29, 29, 29}, {192, 192, 192}}},
        {"Cinputsel", {{240, 170, 30}, {240, 170, 30}, {104, 121, 166}}},
        {"CE1fg", {{200, 200, 200}, {200, 200, 200}, {72, 72, 72}}},
        {"CE1bg", {{72, 72, 72}, {15, 15, 15}, {177, 177, 177}}},
        {"CE2fg", {{200, 200, 200}, {200, 200, 200}, {72, 72, 72}}},
        {"CE2bg", {{90, 90, 90}, {40, 40, 40}, {218, 218, 218}}},
        {"Cbut", {{30, 30, 30}, {30, 30, 30}, {158, 158, 158}}},
        {"COk", {{23, 23, 23}, {23, 23, 23}, {130, 130, 130}}},
    };
    // The loop below looks up each row's key among the slots. Together with equal counts and no
    // repeated key, this means that a slot added without a row here fails the test.
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), sizeof(kColourSlots) / sizeof(kColourSlots[0]));
    for (const Row& row : rows) {
        const ColourSlot* slot = nullptr;
        for (const ColourSlot& s : kColourSlots)
            if (std::strcmp(s.key, row.key) == 0) slot = &s;
        // Stops the test before the null slot would be used below.
        ASSERT_NE(slot, nullptr) << row.key;
        for (int scheme = 0; scheme < 3; ++scheme) {
            const wxColour& c = BuiltInScheme(scheme).*(slot->member);
            // kSchemeNames has one entry ahead of the built-in schemes, hence the + 1 in the
            // message.
            EXPECT_EQ(c, wxColour(row.rgb[scheme][0], row.rgb[scheme][1], row.rgb[scheme][2]))
                << kSchemeNames[scheme + 1] << " " << row.key;
            EXPECT_EQ(c.Alpha(), 255) << row.key;
        }
    }
}

TEST(ConfigValues, DefaultColoursAreTheNewSchemeAndResetTheCollectionIndex)
{
    // A non-zero index and the bright scheme, so that both effects of SetDefaultColours are
    // visible.
    g_collectionIndex = 3;
    g_colourScheme = BuiltInScheme(SCHEME_BRIGHT);
    SetDefaultColours();
    EXPECT_EQ(g_collectionIndex, 0);
    for (const ColourSlot& s : kColourSlots) {
        EXPECT_EQ(g_colourScheme.*(s.member), BuiltInScheme(SCHEME_NEW).*(s.member)) << s.key;
        EXPECT_EQ((g_colourScheme.*(s.member)).Alpha(), 255) << s.key;
    }
}

TEST(ConfigValues, SizeCodes)
{
    struct Case
    {
        int sizX, sizY, srcW, srcH, w, h;
    };
    // Codes -1 to -4 divide the source by 2, 4, 8 and 16: 4000 x 2000 with -4 gives 250 x 125, and
    // 8 / 16 gives 0, which is raised to 1. Codes -5 to -10 are fixed sizes, twice as wide as
    // high, whatever the source; the 10 x 10 source shows that. Zero means the source's size only
    // when both values are zero, as the last row shows.
    const Case cases[] = {
        {640, 320, 4000, 2000, 640, 320},  // explicit pixels
        {0, 0, 4000, 2000, 4000, 2000},    // the source's own size
        {-1, 0, 4001, 2001, 2000, 1000},   // halves, integer division
        {-2, 0, 4000, 2000, 1000, 500},
        {-3, 0, 4000, 2000, 500, 250},
        {-4, 0, 4000, 2000, 250, 125},
        {-5, 0, 10, 10, 4096, 2048},
        {-6, 0, 10, 10, 2048, 1024},
        {-7, 0, 10, 10, 1024, 512},
        {-8, 0, 10, 10, 512, 256},
        {-9, 0, 10, 10, 360, 180},
        {-10, 0, 10, 10, 256, 128},
        {-4, 0, 8, 8, 1, 1},               // never below one pixel
        {128, 0, 10, 10, 128, 1},          // an unset height is still one pixel
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        SizeFromCode(c.sizX, c.sizY, c.srcW, c.srcH, w, h);
        EXPECT_EQ(w, c.w) << c.sizX;
        EXPECT_EQ(h, c.h) << c.sizX;
    }
}

} // namespace
