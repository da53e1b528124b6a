// The skinned-control base: self-drawn window with native-button click semantics.
#include "widgets/SkinnedControl.h"

#include "settings/ConfigValues.h"
#include "widgets/FocusMark.h"

#include <wx/weakref.h>
#include <wx/dcbuffer.h>
#include <wx/stattext.h>

wxFont SkinFont(int points)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString);
}

// Tries the font's own size first and goes down a point at a time: from 9 it measures 9, 8 and 7,
// and the first that fits wins. Size 6 is the floor and is returned unmeasured, so the text may
// still be wider than width. A font already at 6 or below skips the loop and comes back at 6.
wxFont FontFitting(const wxWindow* window, wxFont font, const wxString& text, int width)
{
    for (int points = font.GetPointSize(); points > 6; --points) {
        font.SetPointSize(points);
        int w = 0, h = 0;
        window->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
        if (w <= width) return font;
    }
    font.SetPointSize(6);
    return font;
}

void FitLabelInto(wxStaticText* label, int width)
{
    // The search starts from the label's present font, so repeated calls can shrink it but not
    // grow it back; set the full-size font first when the text gets shorter.
    label->SetFont(FontFitting(label, label->GetFont(), label->GetLabel(), width));
    // GTK keeps the size measured in the label's first font.
    label->SetSize(label->GetTextExtent(label->GetLabel()));
}

int BitmapWidth(const wxBitmap& bitmap) { return bitmap.IsOk() ? bitmap.GetWidth() : 0; }

wxSize SizeOrBitmap(const wxSize& size, const wxBitmap& bitmap)
{
    // Each dimension falls back on its own: (-1, 20) with a 50 x 30 bitmap gives 50 x 20. An
    // invalid bitmap gives 0 for a defaulted dimension.
    wxSize result = size;
    if (result.x == wxDefaultCoord) result.x = BitmapWidth(bitmap);
    if (result.y == wxDefaultCoord) result.y = bitmap.IsOk() ? bitmap.GetHeight() : 0;
    return result;
}

// A derived class's table is searched before this one, so a derived handler must skip an event for
// the handlers here to see it.
wxBEGIN_EVENT_TABLE(SkinnedControl, wxControl)
    EVT_PAINT(SkinnedControl::OnPaint)
    EVT_MOUSE_EVENTS(SkinnedControl::OnButtonMouse)
    EVT_KEY_DOWN(SkinnedControl::OnKeyDown)
    EVT_MOUSE_CAPTURE_LOST(SkinnedControl::OnCaptureLost)
    EVT_SET_FOCUS(SkinnedControl::OnFocusChange)
    EVT_KILL_FOCUS(SkinnedControl::OnFocusChange)
wxEND_EVENT_TABLE()

namespace {
long WithBorder(long style)
{
    // A border the caller chose is kept; wxBORDER_NONE is added only when the style names none.
    return (style & wxBORDER_MASK) ? style : (style | wxBORDER_NONE);
}
} // namespace

SkinnedControl::SkinnedControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, pos, size, WithBorder(style) | wxFULL_REPAINT_ON_RESIZE, validator, name)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also means Draw has to cover the
    // whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Dynamic handlers run before the static tables: the capture must end on
    // every release, also one that a derived handler consumes.
    Bind(wxEVT_LEFT_UP, &SkinnedControl::OnAnyLeftUp, this);
}

void SkinnedControl::Click()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // The owner's handler may destroy the control.
    wxWeakRef<SkinnedControl> self(this);
    // As a command event the click climbs to the parents when it is not handled here. The handler
    // may delete this object, so the weak reference is checked before any member is used again.
    ProcessWindowEvent(click);
    if (self) AfterClick();
}

bool SkinnedControl::AnyButtonHeld(const wxMouseEvent& event)
{
    return event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() || event.Aux1IsDown() ||
           event.Aux2IsDown();
}

bool SkinnedControl::IsPointerOver(const wxMouseEvent& event)
{
    // Motion with a button held does not count, so a drag that began elsewhere does not light
    // controls it crosses.
    return event.Entering() || (event.GetEventType() == wxEVT_MOTION && !AnyButtonHeld(event));
}

bool SkinnedControl::IsDragStep(const wxMouseEvent& event)
{
    // The press itself counts as the first step, so a press without any motion is already acted
    // on.
    return (event.GetEventType() == wxEVT_MOTION && AnyButtonHeld(event)) || event.ButtonDown(wxMOUSE_BTN_ANY);
}

void SkinnedControl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
    // The mark is drawn last, on top of the control's own drawing, and the clipping is dropped
    // first because Draw may have left a region set.
    if (m_keyboardFocus && HasFocus()) {
        dc.DestroyClippingRegion();
        DrawKeyboardFocus(dc);
    }
}

void SkinnedControl::DrawKeyboardFocus(wxDC& dc)
{
    DrawFocusMark(dc, wxRect(GetClientSize()), GetBackgroundColour());
}

void SkinnedControl::OnFocusChange(wxFocusEvent& event)
{
    // Gaining or losing the focus changes whether OnPaint draws the mark.
    Refresh();
    event.Skip();
}

void SkinnedControl::OnAnyLeftUp(wxMouseEvent& event)
{
    // Must be worked out before m_pressed is cleared. A release outside the control, or one
    // without a press here, is no click. OnButtonMouse reads the result when the same event
    // reaches it.
    m_clickPending = m_pressed && GetClientRect().Contains(event.GetPosition());
    m_pressed = false;
    // The capture ends before the click is sent, so a window opened by the owner's handler can
    // receive the pointer.
    if (HasCapture()) ReleaseMouse();
    event.Skip();
}

void SkinnedControl::OnButtonMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // A control that is not clickable takes no focus, capture or press, but the event still goes
    // on to other handlers.
    if (!m_clickable) {
        event.Skip();
        return;
    }
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
        // The second press of a double click arrives only as the double click.
        m_pressed = true;
        m_clickPending = false;
        if (AcceptsFocus()) SetFocus();
        if (m_capturesPress && !HasCapture()) CaptureMouse();
    } else if (type == wxEVT_LEFT_UP && m_clickPending) {
        // Cleared before Click, since the control may no longer exist afterwards; past that call
        // only the event is touched.
        m_clickPending = false;
        Click();
    }
    event.Skip();
}

void SkinnedControl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (m_clickable && key == WXK_SPACE && event.GetModifiers() == wxMOD_NONE) {
        // Returns at once because the click may have destroyed the control. The key is not
        // skipped, so Space goes no further.
        Click();
        return;
    }
    event.Skip();
}

void SkinnedControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The release may now go elsewhere, so the press is forgotten and a later release makes no
    // click.
    m_pressed = false;
    m_clickPending = false;
}

void SkinnedControl::ForwardMouseOf(wxWindow* child)
{
    // Every type is bound singly, so presses, releases, motion and wheel over the child all reach
    // OnChildMouse.
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK,
                             wxEVT_AUX1_DOWN, wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP,
                             wxEVT_AUX2_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                             wxEVT_MOUSEWHEEL})
        child->Bind(type, &SkinnedControl::OnChildMouse, this);
}

void SkinnedControl::OnChildMouse(wxMouseEvent& event)
{
    wxWindow* child = wxDynamicCast(event.GetEventObject(), wxWindow);
    wxMouseEvent own(event);
    // Child coordinates become this control's: a pointer at (10, 5) in a child placed at (4, 3) is
    // reported as (14, 8).
    if (child) own.SetPosition(event.GetPosition() + child->GetPosition());
    own.SetEventObject(this);
    own.SetId(GetId());
    // Sent through the whole handler chain, so OnAnyLeftUp and derived tables treat it like the
    // control's own event. The child's original is not skipped and ends here.
    GetEventHandler()->ProcessEvent(own);
}
