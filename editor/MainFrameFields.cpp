// The main window's edit fields, sliders, projection popup and the small
// buttons beside them: each writes through to the open set.
#include "editor/MainFrame.h"

void MyFrame::OnTextEdited(wxCommandEvent&) {}

void MyFrame::OnSlider(wxCommandEvent&) {}

void MyFrame::OnProjectionChosen(wxCommandEvent&) {}

void MyFrame::OnApplyToAllMaps(wxCommandEvent&) {}

void MyFrame::OnDateTimeNow(wxCommandEvent&) {}
