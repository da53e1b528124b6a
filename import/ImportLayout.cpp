// The import dialog's computed columns and rows and its visibility table.
#include "import/ImportLayout.h"

#include "import/ImportTargets.h"

#include <algorithm>

ImportColumns ImportColumnsFor(int toneLabelWidth, int bloomWidth)
{
    ImportColumns c;
    c.x1 = 180 + toneLabelWidth;
    c.x2 = c.x1 + bloomWidth + 155;
    c.x3 = c.x2 + 53;
    return c;
}

ImportBottomRows ImportBottomRowsFor(int fullHeight, int captionHeight, int clientHeight)
{
    const int inside = std::min(fullHeight - std::max(0, captionHeight), clientHeight);
    return {inside - 28, inside - 31};
}

namespace {

// Shown (1) or hidden (0) per tab: "Original", Icon, Background, Enviroment, Reflection.
constexpr bool kShown[kImportRowCount][kImportTabCount] = {
    {1, 0, 0, 0, 0}, // source format label
    {1, 0, 0, 0, 0}, // gamma
    {1, 1, 1, 1, 1}, // width
    {1, 0, 1, 1, 1}, // height
    {0, 1, 1, 1, 1}, // size popup
    {0, 0, 1, 1, 1}, // scale
    {1, 1, 1, 1, 1}, // size apply
    {0, 1, 1, 1, 1}, // source button
    {0, 1, 0, 0, 0}, // icon format
    {0, 0, 1, 0, 0}, // background format
    {0, 0, 0, 1, 1}, // HDR format
    {1, 1, 1, 1, 1}, // reproject
    {0, 1, 1, 1, 1}, // "Filter"
    {0, 1, 1, 1, 1}, // plug-ins
    {0, 1, 1, 0, 0}, // tone mapping
    {0, 1, 1, 1, 0}, // tone button (AntiSpot on the Enviroment tab)
    {0, 0, 0, 1, 0}, // "AntiSpot"
    {0, 1, 1, 1, 1}, // blur
    {0, 0, 1, 0, 0}, // "ToneHDR"
    {0, 1, 1, 1, 1}, // "Export "
    {0, 1, 1, 1, 1}, // export single image
    {0, 0, 1, 1, 1}, // load single image
};

} // namespace

bool ShownOnTab(ImportRow row, int tab, int pluginCount, bool coloursPair)
{
    if (row < 0 || row >= kImportRowCount || tab < 0 || tab >= kImportTabCount) return false;
    if (!kShown[row][tab]) return false;
    if (row == ROW_PLUGIN && pluginCount <= 0) return false;
    if (row == ROW_TONE_HDR && !coloursPair) return false;
    return true;
}

wxRect ImportButtonPanel(const wxSize& size) { return wxRect(size.x - 380, size.y - 30, 500, 60); }

std::vector<wxRect> ImportRowBars()
{
    std::vector<wxRect> bars = {wxRect(15, 360, 140, 15), wxRect(157, 360, 343, 15)};
    for (int y : {378, 397, 414, 432, 450, 468, 486, 504}) bars.emplace_back(162, y, 338, 15);
    return bars;
}
