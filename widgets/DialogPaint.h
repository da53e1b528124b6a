// The look shared by the small dialogs: the window colour with a panel behind
// the OK and Cancel buttons in the bottom-right corner, and those buttons.
#pragma once
#include <wx/dc.h>
#include <wx/event.h>

class ApplyButton;
class wxWindow;

// Paint handler for any dialog: Bind(wxEVT_PAINT, &PaintSkinnedDialog), or call
// it from the dialog's own paint handler. The colours are read as it runs.
void PaintSkinnedDialog(wxPaintEvent& event);

// The drawing itself for a client area of `size`: clear to Cbg, then a COk
// rounded rectangle whose top-left 100 x 30 lies inside.
void DrawSkinnedDialog(wxDC& dc, const wxSize& size);

// An OK or Cancel button at `pos` drawn from two skin pictures on COk, sized
// to the picture (22 x 22 when the skin is missing, so it can still be pressed).
ApplyButton* AddDialogButton(wxWindow* parent, int id, const char* picture, const char* mouseOver,
                             const wxPoint& pos);
