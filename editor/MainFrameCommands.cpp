// Commands that change which set is open or end the program: Open, the set
// browser, a new set from a panorama, closing, the set folder and the web pages.
#include "editor/MainFrame.h"

void MyFrame::OnNewSetFromHdr(wxCommandEvent&) {}

void MyFrame::ImportHdr(const wxString&) {}

void MyFrame::OnBrowseSets(wxCommandEvent&) {}

BrowseResult MyFrame::RunBrowser() { return BROWSE_CANCEL; }

void MyFrame::OnOpenSet(wxCommandEvent&) {}

void MyFrame::OnExit(wxCommandEvent&) { Close(true); }

void MyFrame::OnClose(wxCloseEvent& event)
{
    // Before start-up is through nobody may close the window.
    if (m_startupDone != 1 && event.CanVeto()) {
        event.Veto();
        return;
    }
    Destroy();
}

void MyFrame::OnOpenSetFolder(wxCommandEvent&) {}

void MyFrame::OnVisitUpdates(wxCommandEvent&) {}

void MyFrame::OnVisitForum(wxCommandEvent&) {}

void MyFrame::OnVisitMainSite(wxCommandEvent&) {}

void MyFrame::OnCollectionChosen(wxCommandEvent&) {}
