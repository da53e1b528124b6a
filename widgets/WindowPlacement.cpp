// Layout after size changes and placement inside the work area.
#include "widgets/WindowPlacement.h"

#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>

// Runs layout callbacks on size events and pulls top-level windows into a display's client area.
// KeepInsideWorkArea feeds the frame's rectangle to PlaceInside, which does the arithmetic per
// axis without touching a window. LayOutOnEverySize works independently of both.
void LayOutOnEverySize(wxWindow* window, std::function<void()> layOut)
{
    layOut();
    window->Bind(wxEVT_SIZE, [layOut](wxSizeEvent& event) {
        layOut();
        event.Skip();
    });
}

wxPoint PlaceInside(const wxRect& area, const wxPoint& wanted, const wxSize& size)
{
    auto along = [](int start, int length, int want, int extent) {
        // Also keeps the clamp's upper bound from falling below start. With start 0, length 1000
        // and extent 300, a wanted 900 becomes 700.
        if (extent >= length) return start;
        return std::clamp(want, start, start + length - extent);
    };
    return wxPoint(along(area.x, area.width, wanted.x, size.x), along(area.y, area.height, wanted.y, size.y));
}

void KeepInsideWorkArea(wxTopLevelWindow* window)
{
    int index = wxDisplay::GetFromWindow(window);
    if (index == wxNOT_FOUND) index = 0;
    // Index 0 fails here too when there is no display.
    if (index >= static_cast<int>(wxDisplay::GetCount())) return;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    if (area.IsEmpty()) return;
    const wxRect frame = window->GetRect();
    const wxPoint place = PlaceInside(area, frame.GetPosition(), frame.GetSize());
    if (place != frame.GetPosition()) window->Move(place);
}
