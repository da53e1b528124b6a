// The icon button with a text label beside its icon; the label lights up
// while the pointer is over the button.
#pragma once
#include "widgets/SkinnedControl.h"

#include <wx/stattext.h>

class MyIcns : public SkinnedControl
{
public:
    // The height of size is kept; the width becomes icon + label + 15. A null
    // bitmap counts as width 0.
    MyIcns(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& labelText,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
           const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    int hover = 0;
    wxColour highlightColour; // Cinputsel at construction
    wxColour textColour;      // Cinputfg
    wxColour labelBackColour; // Cinputbg
    wxStaticText* label = nullptr;

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    wxBitmap m_icon;

    wxDECLARE_EVENT_TABLE();
};
