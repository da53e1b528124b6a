// The browser dialogs' picture frame and texts.
#include "browser/BrowserControls.h"

#include "settings/ConfigValues.h"

#include <wx/dcclient.h>

// Supplies a picture frame that paints its bitmap in the top-left corner of a plain background,
// and static texts whose labels appear literally. Mouse events end in the frame's empty handler.
// MakeBrowserText sets the font before it passes the label to SetLiteralText, which measures the
// text in that font.
wxBEGIN_EVENT_TABLE(BrowserPicture, SkinnedControl)
    EVT_MOUSE_EVENTS(BrowserPicture::OnMouse)
wxEND_EVENT_TABLE()

BrowserPicture::BrowserPicture(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                               const wxSize& size)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), wxBORDER_NONE, wxDefaultValidator, "button"),
      m_bitmap(bitmap)
{
    SetClickable(false);
}

void BrowserPicture::SetPicture(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    Refresh();
}

void BrowserPicture::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, true);
}

wxFont BrowserFont(int points, wxFontWeight weight)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight);
}

wxStaticText* MakeBrowserText(wxWindow* parent, const wxString& label, const wxPoint& pos, int points,
                              wxFontWeight weight, long style)
{
    auto* text = new wxStaticText(parent, wxID_ANY, wxEmptyString, pos, wxDefaultSize,
                                  wxBORDER_NONE | wxST_NO_AUTORESIZE | style, "staticText");
    text->SetFont(BrowserFont(points, weight));
    text->SetForegroundColour(g_colourScheme.Cfg);
    text->SetBackgroundColour(g_colourScheme.Cbg);
    SetLiteralText(text, label);
    return text;
}

void SetLiteralText(wxStaticText* text, const wxString& value)
{
    text->SetLabelText(value);
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    // An empty text shrinks to 1 x 1 instead of keeping its former extent. Otherwise a small
    // margin is added: a measured 100 x 13 gives a control of 104 x 15.
    text->SetSize(value.empty() ? wxSize(1, 1) : dc.GetMultiLineTextExtent(value) + wxSize(4, 2));
}
