// The colour swatch: a framed rectangle of one colour; a left press, or Space
// while it has the focus (Tab reaches it), lets the user choose a new colour.
#pragma once
#include "widgets/SkinnedControl.h"

class MyColorButton : public SkinnedControl
{
public:
    // Only the low 8 bits of red, green and blue count. The bitmap is never drawn.
    MyColorButton(wxWindow* parent, wxWindowID id, int red, int green, int blue, const wxBitmap& bitmap,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
                  const wxString& name = "button");

    wxColour colour; // alpha 255; owners read the choice here
    int busy = 0;    // 3 while the chooser opened by this swatch is on screen
    int hover = 0;

    // A left press opens the colour chooser "Choose Color" on `colour`.
    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;
    // Inside the black outline, against the swatch's own colour, which may
    // be the selection colour itself.
    void DrawKeyboardFocus(wxDC& dc) override;

private:
    void OnKeyDown(wxKeyEvent& event);
    void Choose();

    wxDECLARE_EVENT_TABLE();
};
