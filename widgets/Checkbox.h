// The skinned check box with a text label: two-state, three-state or a plain
// "set" button. The owner flips its state in the click handler.
#pragma once
#include "widgets/SkinnedControl.h"

#include <wx/stattext.h>

class MyCheckbox : public SkinnedControl
{
public:
    // The height of size is kept; the width becomes bitmap + label + 20. The
    // bitmap is not drawn: its width (0 for the null placeholder) only widens
    // the control.
    MyCheckbox(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, wxString labelText,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = "button");

    int hover = 0;
    wxStaticText* label = nullptr;
    int kind = 0;  // 0 two-state, 1 three-state, 2 set button
    int state = 0; // kind 0: 0 off, 1 on; kind 1: 0 neutral, 1 positive, 2 negative
    wxColour textColour;      // Cinputfg at construction
    wxColour highlightColour; // Cinputsel
    wxColour backColour;      // Cinputbg
    int measuredWidth = 0;
    int measuredHeight = 0;

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

    wxDECLARE_EVENT_TABLE();
};

// The skin a check box shows for its kind and state, or null for none.
const char* CheckboxSkin(int kind, int state);
