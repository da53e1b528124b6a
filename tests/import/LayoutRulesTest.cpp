// The import dialog's bottom rows and its visibility table, without a window;
// the dialog's tests check where the columns, bars and panel appear.
#include "import/ImportLayout.h"
#include "import/ImportTargets.h"

#include <gtest/gtest.h>

#include <string>

TEST(ImportLayoutRules, BottomRowsStayInsideTheClientArea)
{
    const struct
    {
        const char* what;
        int full, caption, client, yOk, yName;
    } cases[] = {
        {"unknown caption (-1) counts as 0", 600, -1, 600, 572, 569},
        {"a known caption", 600, 20, 580, 552, 549},
        {"decorations the caption metric misses", 600, -1, 560, 532, 529},
    };
    for (const auto& c : cases) {
        const ImportBottomRows got = ImportBottomRowsFor(c.full, c.caption, c.client);
        EXPECT_EQ(got.yOk, c.yOk) << c.what;
        EXPECT_EQ(got.yName, c.yName) << c.what;
    }
}

TEST(ImportLayoutRules, EachTabShowsTheRowsOfItsTable)
{
    // Rows as they stand in the table, tabs "Original", Icon, Background,
    // Enviroment, Reflection; the ToneHDR row as shown when the colours pair.
    const struct
    {
        ImportRow row;
        const char* tabs;
    } table[] = {
        {ROW_SOURCE_FORMAT, "10000"}, {ROW_GAMMA, "10000"},        {ROW_WIDTH, "11111"},
        {ROW_HEIGHT, "10111"},        {ROW_SIZE_POPUP, "01111"},   {ROW_SCALE, "00111"},
        {ROW_APPLY_SIZE, "11111"},    {ROW_SOURCE_BUTTON, "01111"}, {ROW_ICON_FORMAT, "01000"},
        {ROW_BACKGROUND_FORMAT, "00100"}, {ROW_HDR_FORMAT, "00011"}, {ROW_REPROJECT, "11111"},
        {ROW_FILTER_LABEL, "01111"},  {ROW_PLUGIN, "01111"},       {ROW_TONE, "01100"},
        {ROW_TONE_BUTTON, "01110"},   {ROW_ANTISPOT_LABEL, "00010"}, {ROW_BLUR, "01111"},
        {ROW_TONE_HDR, "00100"},      {ROW_EXPORT_CHECK, "01111"}, {ROW_EXPORT_SINGLE, "01111"},
        {ROW_LOAD_SINGLE, "00111"},
    };
    ASSERT_EQ(sizeof(table) / sizeof(table[0]), size_t(kImportRowCount));
    for (const auto& r : table) {
        for (int tab = 0; tab < kImportTabCount; ++tab) {
            const bool expected = r.tabs[tab] == '1';
            EXPECT_EQ(ShownOnTab(r.row, tab, 3, true), expected) << "row " << r.row << " tab " << tab;
        }
    }
    // Without plug-ins their popup and button go, the "Filter" label stays.
    for (int tab = 0; tab < kImportTabCount; ++tab) EXPECT_FALSE(ShownOnTab(ROW_PLUGIN, tab, 0, true)) << tab;
    EXPECT_TRUE(ShownOnTab(ROW_FILTER_LABEL, IMPORT_TAB_ICON, 0, true));
    // ToneHDR needs a background that shares the source's width or height.
    EXPECT_FALSE(ShownOnTab(ROW_TONE_HDR, IMPORT_TAB_BACKGROUND, 3, false));
    EXPECT_FALSE(ShownOnTab(kImportRowCount, IMPORT_TAB_ICON, 3, true));
}
