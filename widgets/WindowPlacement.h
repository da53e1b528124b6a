// Where windows and their fixed rows go on a real desktop: rows placed from
// the client area follow a frame the window manager reports late, and a
// top-level window opens inside the screen's work area.
#pragma once
#include <wx/gdicmn.h>

#include <functional>

class wxTopLevelWindow;
class wxWindow;

// Runs `layOut` now and again after every size change of `window`, so rows
// placed from its client area stay inside it whenever the window manager
// gives the window its frame.
void LayOutOnEverySize(wxWindow* window, std::function<void()> layOut);

// The position that puts a window of outer size `size`, asked for at
// `wanted`, wholly inside `area` (at its top-left corner when it is larger).
wxPoint PlaceInside(const wxRect& area, const wxPoint& wanted, const wxSize& size);

// Moves `window` inside the work area of the display it is on (the first
// display when it is on none).
void KeepInsideWorkArea(wxTopLevelWindow* window);
