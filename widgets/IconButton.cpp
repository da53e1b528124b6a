// The labelled icon button.
#include "widgets/IconButton.h"

#include "settings/ConfigValues.h"

#include <wx/dc.h>

// Paints an icon and keeps the label as a static text child that sizes itself to its words, so the
// button's width can be taken from it. The child's mouse events are forwarded to the button, and
// OnMouse recolours the label as the pointer comes and goes.
wxBEGIN_EVENT_TABLE(MyIcns, SkinnedControl)
    EVT_MOUSE_EVENTS(MyIcns::OnMouse)
wxEND_EVENT_TABLE()

namespace {
constexpr int kIconLeft = 5; // margin of 5 on each side: icon, label, end
}

MyIcns::MyIcns(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& labelText,
               const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
               const wxString& name)
    : SkinnedControl(parent, id, pos, size, style, validator, name), m_icon(bitmap)
{
    highlightColour = g_colourScheme.Cinputsel;
    textColour = g_colourScheme.Cinputfg;
    labelBackColour = g_colourScheme.Cinputbg;

    const int iconWidth = BitmapWidth(bitmap);
    label = new wxStaticText(this, wxID_ANY, labelText, wxPoint(iconWidth + 10, 1), wxDefaultSize, wxBORDER_NONE,
                             "staticText");
    label->SetFont(SkinFont());
    label->SetForegroundColour(textColour);
    label->SetBackgroundColour(labelBackColour);
    ForwardMouseOf(label);

    // For an icon 20 wide and a label 60 wide, the label starts at x 30 and ends at 90, and the
    // button becomes 95 wide.
    SetSize(wxSize(iconWidth + label->GetSize().x + 15, GetSize().y));
}

void MyIcns::OnMouse(wxMouseEvent& event)
{
    // hover holds the last state, so repeated motion events inside the button cause no further
    // repaint.
    if (IsPointerOver(event)) {
        if (hover == 0) {
            hover = 1;
            label->SetForegroundColour(highlightColour);
            label->Refresh();
            Refresh();
        }
    } else if (hover == 1) {
        hover = 0;
        label->SetForegroundColour(textColour);
        label->Refresh();
        Refresh();
    }
    event.Skip();
}

void MyIcns::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_icon.IsOk()) {
        // A 22 pixel icon in a 30 pixel high button sits at y 4.
        const int y = (GetClientSize().y - m_icon.GetHeight()) / 2;
        dc.DrawBitmap(m_icon, kIconLeft, y, true);
    }
}
