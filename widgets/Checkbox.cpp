// The skinned check box.
#include "widgets/Checkbox.h"

#include "settings/ConfigValues.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dc.h>

// Kind 0 treats every state but 1 as off, while kind 1 folds negative states into neutral and has
// no picture above 2. A null result makes Draw leave just the cleared background.
const char* CheckboxSkin(int kind, int state)
{
    switch (kind) {
    case 0:
        return state == 1 ? "cboxon" : "cboxoff";
    case 1:
        if (state <= 0) return "cboxoff";
        if (state == 1) return "cboxpos";
        if (state == 2) return "cboxneg";
        return nullptr;
    case 2:
        return "setbutton";
    default:
        return nullptr;
    }
}

wxBEGIN_EVENT_TABLE(MyCheckbox, SkinnedControl)
    EVT_MOUSE_EVENTS(MyCheckbox::OnMouse)
wxEND_EVENT_TABLE()

MyCheckbox::MyCheckbox(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, wxString labelText,
                       const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name)
    : SkinnedControl(parent, id, pos, size, style, validator, name)
{
    textColour = g_colourScheme.Cinputfg;
    highlightColour = g_colourScheme.Cinputsel;
    backColour = g_colourScheme.Cinputbg;

    label = new wxStaticText(this, wxID_ANY, labelText, wxPoint(16, 1), wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont());
    label->SetForegroundColour(textColour);
    label->SetBackgroundColour(backColour);
    ForwardMouseOf(label);

    // The label starts at x = 16, so with a bitmap of width 0 and a label 60 wide the control
    // becomes 80 wide, which leaves 4 pixels to the right of the text.
    SetSize(wxSize(BitmapWidth(bitmap) + label->GetSize().x + 20, GetSize().y));
    measuredWidth = GetClientSize().x;
    measuredHeight = GetClientSize().y;
}

void MyCheckbox::OnMouse(wxMouseEvent& event)
{
    // The hover flag limits recolouring and repainting to the moment the pointer enters or leaves;
    // further motion inside changes nothing.
    if (IsPointerOver(event) && hover == 0) {
        hover = 1;
        label->SetForegroundColour(highlightColour);
        label->Refresh();
        Refresh();
    } else if (event.Leaving() && hover == 1) {
        label->SetForegroundColour(textColour);
        label->Refresh();
        Refresh();
        hover = 0;
    }
    // Skipping lets the base class's own mouse handlers see the event too.
    event.Skip();
}

void MyCheckbox::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    measuredWidth = size.x;
    measuredHeight = size.y;
    dc.SetClippingRegion(0, 0, size.x, size.y);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // The skin is looked up at each paint, so an owner that changes kind or state has to call
    // Refresh to show it.
    if (const char* skin = CheckboxSkin(kind, state)) {
        const wxBitmap& picture = SkinBitmaps::Get(skin);
        if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0, false);
    }
}
