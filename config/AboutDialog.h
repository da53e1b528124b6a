// The about box: the about picture with the credit and library-notice lines,
// no title bar, closed by a click anywhere.
#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>

class MyAboutDialog : public wxDialog
{
public:
    // MyFrame::OnAbout passes the main window, -1, "About Lanterra", the
    // default position, 350 x 450, wxSTAY_ON_TOP and "About".
    MyAboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                  long style, const wxString& name);

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    // The picture, read once from img/about.png beside the program (or from
    // the folder tests name) and kept; invalid when it cannot be read.
    static const wxBitmap& Picture();
    static void SetPictureFolder(const wxString& folder);

private:
    wxDECLARE_EVENT_TABLE();
};
