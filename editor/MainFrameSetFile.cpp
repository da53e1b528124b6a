// The open set and its description file: reading a set into the editor,
// Save and Save as.
#include "editor/MainFrame.h"

void MyFrame::ReadSetFile(const wxString&, const wxString&) {}

void MyFrame::OnSaveSet(wxCommandEvent&) {}

void MyFrame::OnSaveSetAs(wxCommandEvent&) {}
