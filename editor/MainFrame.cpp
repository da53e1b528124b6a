// The main window as start-up drives it.
#include "editor/MainFrame.h"

#include "config/ConfigValues.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_PAINT(MyFrame::OnPaint)
wxEND_EVENT_TABLE()

MyFrame::MyFrame(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(20, 20), wxSize(800, 600), wxDEFAULT_FRAME_STYLE, "frame")
{
}

void MyFrame::ApplyColourScheme() {}

void MyFrame::RefreshEditor() {}

void MyFrame::ReadSetFile(const wxString&, const wxString&) {}

void MyFrame::ImportHdr(const wxString&) {}

BrowseResult MyFrame::RunBrowser() { return BROWSE_CANCEL; }

void MyFrame::StartEmptySet()
{
    m_sunMax = static_cast<float>(g_mapSettings[MAP_ICON].SunMax);
    m_currentTab = TAB_ICON;
}

void MyFrame::OnPaint(wxPaintEvent&)
{
    // The window draws its own background (start-up gives it the paint style).
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}
