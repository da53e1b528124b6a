// Small pieces the browser's dialogs share: a picture frame that is no
// button, and static texts that show a text as it stands.
#pragma once
#include "widgets/SkinnedControl.h"

#include <wx/stattext.h>

// A picture on a plain background that is no button: presses end here.
class BrowserPicture : public SkinnedControl
{
public:
    BrowserPicture(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size);
    void SetPicture(const wxBitmap& bitmap);
    const wxBitmap& Picture() const { return m_bitmap; }

protected:
    void Draw(wxDC& dc) override;

private:
    void OnMouse(wxMouseEvent&) {}

    wxBitmap m_bitmap;
    wxDECLARE_EVENT_TABLE();
};

// The sans-serif font of the dialogs' texts.
wxFont BrowserFont(int points, wxFontWeight weight = wxFONTWEIGHT_NORMAL);

// A static text in the dialogs' font and colours (Cfg on Cbg), sized to
// `label`; `style` adds to the text's own style (an ellipsis mode).
wxStaticText* MakeBrowserText(wxWindow* parent, const wxString& label, const wxPoint& pos, int points,
                              wxFontWeight weight = wxFONTWEIGHT_NORMAL, long style = 0);

// Shows `value` as it stands ("&" is no mnemonic, "%" no format) and sizes the
// text to it: GTK sizes a label before its font takes effect and would wrap it.
void SetLiteralText(wxStaticText* text, const wxString& value);
