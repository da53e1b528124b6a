// The small dialogs' shared paint routine.
#include "widgets/DialogPaint.h"

#include "settings/ConfigValues.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dcclient.h>
#include <wx/window.h>

void DrawSkinnedDialog(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(wxBrush(g_colourScheme.Cbg));
    dc.Clear();
    dc.SetBrush(wxBrush(g_colourScheme.COk));
    dc.SetPen(wxPen(g_colourScheme.COk, 1));
    // The last two sizes are a width and height, so the panel runs past the client area and only
    // its top-left corner shows rounded. In a 300 x 200 dialog it starts at (200, 170) and
    // measures 320 x 220.
    dc.DrawRoundedRectangle(size.x - 100, size.y - 30, size.x + 20, size.y + 20, 10);
}

void PaintSkinnedDialog(wxPaintEvent& event)
{
    wxWindow* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!window) return;
    // A paint handler must create a wxPaintDC, even if it draws little, or the window stays marked
    // as needing repaint on some platforms.
    wxPaintDC dc(window);
    DrawSkinnedDialog(dc, window->GetClientSize());
}

ApplyButton* AddDialogButton(wxWindow* parent, int id, const char* picture, const char* mouseOver,
                             const wxPoint& pos)
{
    const wxBitmap& normal = SkinBitmaps::Get(picture);
    auto* button = new ApplyButton(parent, id, normal, SkinBitmaps::Get(mouseOver), 0, pos,
                                   normal.IsOk() ? normal.GetSize() : wxSize(22, 22));
    button->SetBackgroundColour(g_colourScheme.COk);
    return button;
}
