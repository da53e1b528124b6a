// The focus mark every control that takes the keyboard draws: a frame in the
// scheme's selection colour, or in black or white where that colour would
// vanish into the background.
#pragma once
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;

// Whether two colours lie too near for a one-pixel line of one to show on the other.
bool TooNearToSee(const wxColour& a, const wxColour& b);

// The mark's colour on `background`: the scheme's selection colour, else
// black on a light background and white on a dark one.
wxColour FocusMarkColour(const wxColour& background);

// A one-pixel frame along the inside of `rect` in FocusMarkColour(background).
void DrawFocusMark(wxDC& dc, const wxRect& rect, const wxColour& background);
