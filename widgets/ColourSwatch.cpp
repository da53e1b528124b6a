// The colour swatch: its drawing and the press that opens the colour chooser.
#include "widgets/ColourSwatch.h"

#include "widgets/FocusMark.h"
#include "widgets/UiServices.h"

#include <wx/dc.h>

wxBEGIN_EVENT_TABLE(MyColorButton, SkinnedControl)
    EVT_MOUSE_EVENTS(MyColorButton::OnMouse)
    EVT_KEY_DOWN(MyColorButton::OnKeyDown)
wxEND_EVENT_TABLE()

MyColorButton::MyColorButton(wxWindow* parent, wxWindowID id, int red, int green, int blue, const wxBitmap&,
                             const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : SkinnedControl(parent, id, pos, size, style, validator, name),
      colour(red & 255, green & 255, blue & 255, 255)
{
    SetClickable(false); // the owner reads `colour`; the swatch sends nothing
    SetKeyboardFocus(true);
}

void MyColorButton::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_NONE)
        Choose();
    else
        event.Skip();
}

void MyColorButton::Choose()
{
    // busy turns away a press or key that arrives while the chooser is still open.
    if (busy == 3) return;
    busy = 3;
    wxColour chosen = colour;
    if (ChooseColour(nullptr, "Choose Color", chosen)) {
        colour = wxColour(chosen.Red(), chosen.Green(), chosen.Blue(), 255);
        Refresh();
    }
    busy = 0;
}

void MyColorButton::OnMouse(wxMouseEvent& event)
{
    if (IsPointerOver(event) && hover == 0) {
        hover = 1;
        Refresh();
    }
    if (event.Leaving() && hover == 1) {
        hover = 0;
        Refresh();
    }
    if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        // Consumed: the press takes no focus of the base's.
        Choose();
        return;
    }
    PropagateToParent(event);
}

void MyColorButton::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void MyColorButton::DrawKeyboardFocus(wxDC& dc)
{
    const wxRect inside = wxRect(GetClientSize()).Deflate(1);
    DrawFocusMark(dc, inside, colour);
    DrawFocusMark(dc, wxRect(inside).Deflate(1), colour);
}
