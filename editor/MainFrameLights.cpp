// The main window's light and location commands: light detection and export,
// adding lights, the sun's colour and the location dialogs.
#include "editor/MainFrame.h"

#include "lights/CoordinatesDialog.h"
#include "lights/LightList.h"
#include "lights/WorldMapDialog.h"
#include "sets/Paths.h"
#include "sets/ValueParsers.h"
#include "widgets/BigImageView.h"
#include "widgets/PushButtons.h"

void MyFrame::OnEditCoordinates(wxCommandEvent&)
{
    MyDegreeDiag dialog(this, wxID_ANY, m_header.GEOlat, m_header.GEOlong, "Degree calculation and kml import",
                        wxDefaultPosition, wxSize(520, 170), wxDEFAULT_DIALOG_STYLE, wxEmptyString);
    dialog.ShowModal();
    if (dialog.m_confirmed != 1) return;
    m_header.GEOlat = dialog.m_lat;
    m_header.GEOlong = dialog.m_lon;
    RefreshEditor();
}

void MyFrame::OnAddMultipleLights(wxCommandEvent&) {}

void MyFrame::OnWorldMap(wxCommandEvent&)
{
    MyWorldDialog dialog(this, wxID_ANY, 0, JoinPath(PictureFolder(), "earthmap.jpg"), "Location", wxDefaultPosition,
                         wxSize(600, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "Location",
                         ToFloat(m_header.GEOlat / 180.0), ToFloat(m_header.GEOlong / 360.0));
    dialog.ShowModal();
    if (dialog.confirmed != 1) return;
    m_header.GEOlat = LimitLatitude(double(dialog.v) * 180.0);
    m_header.GEOlong = WrapLongitude(double(dialog.u) * 360.0);
    RefreshEditor();
}

void MyFrame::OnChooseSunColour(wxCommandEvent&) {}

void MyFrame::OnApplyShiftToLights(wxCommandEvent&) {}

void MyFrame::OnExportAreaLights(wxCommandEvent&) {}

void MyFrame::OnDetectLights(wxCommandEvent&) {}
