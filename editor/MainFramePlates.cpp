// The main window's side of the back plates: events from the plate list and
// the 3-D plate view, plate import and brightness matching.
#include "editor/MainFrame.h"

void MyFrame::LoadPlateTexture() {}

void MyFrame::OnPlateRowClicked(wxCommandEvent&) {}

void MyFrame::OnPlateAdded(wxCommandEvent&) {}

void MyFrame::OnPlateDragged(wxCommandEvent&) {}

void MyFrame::OnPlatesChanged(wxCommandEvent&) {}

void MyFrame::OnMatchMapsToPlate(wxCommandEvent&) {}

void MyFrame::OnMatchPlateToMaps(wxCommandEvent&) {}

void MyFrame::OnImportPlate(wxCommandEvent&) {}

void MyFrame::OnPlateReload(wxCommandEvent&) {}
