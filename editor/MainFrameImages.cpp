// Map and preview images of the editor pages: loading, the preview maker and
// the histogram switch.
#include "editor/MainFrame.h"

void MyFrame::OnLoadMapImage(wxCommandEvent&) {}

void MyFrame::OnLoadPreviewImage(wxCommandEvent&) {}

void MyFrame::OnMakePreview(wxCommandEvent&) {}

void MyFrame::OnHistogramSwitch(wxCommandEvent&) {}
