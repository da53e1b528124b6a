// The look shared by the small dialogs: the window colour with a panel behind
// the OK and Cancel buttons in the bottom-right corner.
#pragma once
#include <wx/dc.h>
#include <wx/event.h>

// Paint handler for any dialog: Bind(wxEVT_PAINT, &PaintSkinnedDialog), or call
// it from the dialog's own paint handler. The colours are read as it runs.
void PaintSkinnedDialog(wxPaintEvent& event);

// The drawing itself for a client area of `size`: clear to Cbg, then a COk
// rounded rectangle whose top-left 100 x 30 lies inside.
void DrawSkinnedDialog(wxDC& dc, const wxSize& size);
