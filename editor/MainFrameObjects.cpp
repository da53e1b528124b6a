// The object of a map with the "object" projection: choosing its file and
// exporting the map as an object.
#include "editor/MainFrame.h"

void MyFrame::OnLoadObject(wxCommandEvent&) {}

void MyFrame::OnObjectMap(wxCommandEvent&) {}
