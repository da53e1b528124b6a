// The focus mark's colour and frame.
#include "widgets/FocusMark.h"

#include "settings/ConfigValues.h"

#include <wx/dc.h>

#include <algorithm>
#include <cstdlib>

bool TooNearToSee(const wxColour& a, const wxColour& b)
{
    // The widest single channel gap decides: black against (47, 47, 47) is too near, against (0,
    // 0, 48) it is not.
    const int spread = std::max({std::abs(a.Red() - b.Red()), std::abs(a.Green() - b.Green()),
                                 std::abs(a.Blue() - b.Blue())});
    return spread < 48;
}

wxColour FocusMarkColour(const wxColour& background)
{
    const wxColour selection = g_colourScheme.Cinputsel;
    if (!background.IsOk() || !TooNearToSee(selection, background)) return selection;
    // The weights add up to 1000, so luma stays within 0 to 255. Pure green gives 149 and a black
    // mark, pure red gives 76 and a white one.
    const int luma = (299 * background.Red() + 587 * background.Green() + 114 * background.Blue()) / 1000;
    return luma >= 128 ? *wxBLACK : *wxWHITE;
}

void DrawFocusMark(wxDC& dc, const wxRect& rect, const wxColour& background)
{
    dc.SetPen(wxPen(FocusMarkColour(background), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}
