// Layout arithmetic of the import dialog and which of its controls each tab
// shows, as data that runs without a window.
#pragma once
#include <wx/gdicmn.h>

#include <vector>

// The columns that follow measured widths: X1 starts 10 pixels right of the
// "ToneMapping" label (at x 170), X2 after the "Bloom" check box and the
// operation buttons, X3 after them the discard buttons.
struct ImportColumns
{
    int x1, x2, x3;
};
ImportColumns ImportColumnsFor(int toneLabelWidth, int bloomWidth);

// The rows at the bottom: the OK and close buttons and the set-name field.
// The toolkit reports the caption height as -1 where it does not know it,
// which counts as 0; the rows never fall below the client area.
struct ImportBottomRows
{
    int yOk, yName;
};
ImportBottomRows ImportBottomRowsFor(int fullHeight, int captionHeight, int clientHeight);

// The control groups whose visibility a tab decides, in the order of the
// visibility table.
enum ImportRow
{
    ROW_SOURCE_FORMAT,     // the source's format label
    ROW_GAMMA,             // "Qavel Gamma" label and field
    ROW_WIDTH,             // width field
    ROW_HEIGHT,            // height field
    ROW_SIZE_POPUP,
    ROW_SCALE,             // scale button
    ROW_APPLY_SIZE,        // size apply button
    ROW_SOURCE_BUTTON,     // icon crop / remake-from-source button
    ROW_ICON_FORMAT,
    ROW_BACKGROUND_FORMAT,
    ROW_HDR_FORMAT,
    ROW_REPROJECT,         // label, both popups, "to", button
    ROW_FILTER_LABEL,
    ROW_PLUGIN,            // plug-in popup and button
    ROW_TONE,              // "ToneMapping" label, popup and the three fields
    ROW_TONE_BUTTON,
    ROW_ANTISPOT_LABEL,
    ROW_BLUR,              // label, slider, field, "Bloom", button
    ROW_TONE_HDR,          // "ToneHDR" label, "Hue", "Saturation", transfer button
    ROW_EXPORT_CHECK,
    ROW_EXPORT_SINGLE,
    ROW_LOAD_SINGLE,
    kImportRowCount
};

// Whether `row` is shown on tab `tab` (ImportTab). The plug-in row needs
// plug-ins; the "ToneHDR" row on the Background tab needs a background that
// shares the source's width or height (`coloursPair`).
bool ShownOnTab(ImportRow row, int tab, int pluginCount, bool coloursPair);

// The panel behind the OK and close buttons in a client area of `size`, and
// the bars behind the rows of the lower half.
wxRect ImportButtonPanel(const wxSize& size);
constexpr int kImportPanelRadius = 10;
std::vector<wxRect> ImportRowBars();
