// The base of every skinned control: a plain window that draws itself and acts
// as a push button (press, release inside, keyboard), with no native button under it.
#pragma once
#include "sets/ColourTriple.h"
#include "widgets/EventPassing.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/validate.h>

class wxDC;
class wxStaticText;

// The toolkit colour of a triple as owners write it; only the low 8 bits count.
inline wxColour ToColour(const ColourTriple& c) { return wxColour(c.red & 255, c.green & 255, c.blue & 255); }

// The controls' text font: Swiss family, normal style and weight.
wxFont SkinFont(int points = 8);

// `font` at the largest point size, from its own down to 6, at which `text`
// is at most `width` pixels wide as the toolkit measures it for `window`.
wxFont FontFitting(const wxWindow* window, wxFont font, const wxString& text, int width);
// Gives a label that font for its text and a size that holds the text.
void FitLabelInto(wxStaticText* label, int width);

// Width of a bitmap that may be the null placeholder (which counts as 0).
int BitmapWidth(const wxBitmap& bitmap);

// `size` with its default (-1) components taken from the bitmap, as a picture
// button is as large as its picture.
wxSize SizeOrBitmap(const wxSize& size, const wxBitmap& bitmap);

// SkinnedControl paints in EVT_PAINT through Draw() and behaves like the
// toolkit's push button, so owners see the same events a native button gives:
//
//  * Left press (or double click) inside: the control takes the focus and
//    captures the mouse; the release ends the capture, and a release inside the
//    client area sends wxEVT_BUTTON with the control's id. A release outside
//    sends nothing. Space while focused sends the same event; Return is the
//    dialog's (its OK), never a click of the focused control.
//  * Keyboard: a control that acts on a click (a button, or a popup that
//    says so with SetKeyboardFocus) takes the focus with Tab and Shift-Tab
//    in the order its window shows the controls (OrderTabByPlace), and shows
//    a focus mark, a one-pixel frame in the scheme's selection colour (black
//    or white where that colour is near the control's own, FocusMark.h),
//    while it has it.
//  * The button behaviour sits in this class's static event table, which the
//    toolkit searches after the derived class's table. A derived mouse handler
//    therefore runs first and decides, exactly as with a native button:
//      - event.Skip()        the button logic still sees the event;
//      - not skipping        the event is consumed (a consumed press gives no
//                            click, the way a swatch swallows its presses);
//      - PropagateToParent(event)  skip and raise the propagation level to
//                            the maximum, so the parent's mouse handler sees it too.
//    The mouse capture is released on every left release, even one a derived
//    handler consumes.
//  * Pointer-over and modifier keys differ per control (a label that lights up,
//    a latched switch, Alt kept only during a slider drag), so derived classes
//    keep their own state with the predicates below.
//  * Child label windows: a no-window child (wxStaticText) takes the mouse
//    events over its area away from the control; ForwardMouseOf(child) hands
//    them back in the control's coordinates.
//  * Drawing outside a paint: Refresh() + Update() paint nothing until the
//    event loop runs again, so code that must show a change inside a long
//    synchronous handler draws on a wxClientDC between two Update() calls: the
//    first hands a pending show or resize to the display (drawing issued before
//    it is lost), the second flushes the drawing. A window shown or resized in
//    that handler keeps its old on-screen size meanwhile (see WaitButton).
//  * SetClickable(false) for controls that are no buttons, SetCapturesPress
//    (false) for one that hands its press to another window.
class SkinnedControl : public wxControl
{
public:
    // style gets wxBORDER_NONE when it names no border.
    SkinnedControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxValidator& validator, const wxString& name);

    // Draws the control as its paint handler does, on any DC of the control's
    // size (a memory DC in tests).
    void Render(wxDC& dc) { Draw(dc); }

    // Sends wxEVT_BUTTON with the control's id, synchronously, up to the owner.
    void Click();
    // Whether the control is a button (SetClickable).
    bool IsClickable() const { return m_clickable; }

    // Whether Tab and a press give the control the focus.
    bool AcceptsFocus() const override { return m_keyboardFocus && wxControl::AcceptsFocus(); }
    bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }

    // An enter-window event, or motion with none of the five buttons held.
    static bool IsPointerOver(const wxMouseEvent& event);
    // Any of left, middle, right, aux1 and aux2 held.
    static bool AnyButtonHeld(const wxMouseEvent& event);
    // Motion with a button held, or any button press.
    static bool IsDragStep(const wxMouseEvent& event);

protected:
    // Paints the whole control; the DC is the size of the client area.
    virtual void Draw(wxDC& dc) = 0;
    // Runs once the owner has handled a click (which may have run a modal
    // window meanwhile).
    virtual void AfterClick() {}
    // The focus mark, drawn over Draw while the control has the keyboard.
    virtual void DrawKeyboardFocus(wxDC& dc);

    // A control that hands the press on to another window (a popup list that
    // must receive the motion and the release) does not capture it.
    void SetCapturesPress(bool captures) { m_capturesPress = captures; }
    // A control that is not a button (a progress bar, a colour swatch whose
    // press opens a chooser) never sends wxEVT_BUTTON: presses neither focus
    // nor capture, and Space and Enter pass on.
    void SetClickable(bool clickable) { m_clickable = m_keyboardFocus = clickable; }
    // A control that is no button but acts on keys of its own (a popup)
    // takes the focus all the same.
    void SetKeyboardFocus(bool takes) { m_keyboardFocus = takes; }
    bool IsPressed() const { return m_pressed; }

    void ForwardMouseOf(wxWindow* child);

private:
    void OnPaint(wxPaintEvent& event);
    void OnButtonMouse(wxMouseEvent& event);
    void OnAnyLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    void OnChildMouse(wxMouseEvent& event);

    bool m_clickable = true;
    bool m_keyboardFocus = true;
    bool m_capturesPress = true;
    bool m_pressed = false;
    bool m_clickPending = false;

    wxDECLARE_EVENT_TABLE();
};
