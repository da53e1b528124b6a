// The main window's light and location commands: the sun, the position pick,
// light detection and export, adding lights, and the location dialogs.
#include "editor/MainFrame.h"

void MyFrame::OnEditCoordinates(wxCommandEvent&) {}

void MyFrame::OnAddMultipleLights(wxCommandEvent&) {}

void MyFrame::OnWorldMap(wxCommandEvent&) {}

void MyFrame::OnChooseSunColour(wxCommandEvent&) {}

void MyFrame::OnPickPosition(wxCommandEvent&) {}

void MyFrame::OnToggleSun(wxCommandEvent&) {}

void MyFrame::OnListChanged(wxCommandEvent&) {}

void MyFrame::OnApplyShiftToLights(wxCommandEvent&) {}

void MyFrame::OnExportAreaLights(wxCommandEvent&) {}

void MyFrame::OnDetectLights(wxCommandEvent&) {}
