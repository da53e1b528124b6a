// Map and preview images of the editor pages: loading, the preview maker and
// the histogram switch.
#include "editor/MainFrame.h"

void MyFrame::OnLoadMapImage(wxCommandEvent&) {}

void MyFrame::OnLoadPreviewImage(wxCommandEvent&) {}

void MyFrame::OnMakePreview(wxCommandEvent&) {}

void MyFrame::OnHistogramSwitch(wxCommandEvent&) {}

bool MyFrame::LoadThumbnail(const wxString&) { return false; }

bool MyFrame::LoadPreview(const wxString&, int) { return false; }

void MyFrame::RetonePreview(float, float, int) {}

void MyFrame::ComputeHistogram() {}
