// The main window's light and location commands: the sun, the position pick,
// light detection and export, adding lights, and the location dialogs.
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

void MyFrame::OnPickPosition(wxCommandEvent&)
{
    if (!m_bigView || !m_lightCanvas || !m_pickSwitch) return;
    if (m_pickMode == 0) {
        UpdateLightMarkers();
        // -1 (no light) when the frame's own switch started the pick.
        m_bigView->lightIndex = m_lightCanvas->pickLight;
        m_bigView->pointerU = m_pickU;
        m_bigView->pointerY = m_pickV * m_bigView->GetClientSize().GetHeight();
        m_pickSwitch->lit = 1;
        m_pickSwitch->latched = 1;
        m_pickSwitch->Refresh();
        m_bigView->moveMode = 1;
        m_bigView->dragState = 0.0;
        m_pickMode = 1;
        return;
    }

    m_pickSwitch->lit = 0;
    m_pickSwitch->latched = 0;
    m_pickSwitch->Refresh();
    m_pickMode = 0;
    m_lightCanvas->EndPickMode();
    if (m_currentTab != TAB_ICON && m_bigView->moveMode == 1) {
        const wxSize size = m_bigView->GetClientSize();
        const double pu = m_bigView->pointerU, py = m_bigView->pointerY;
        if (size.x > 0 && size.y > 0 && pu > 0.0 && pu < 1.0 && py > 0.0 && py < size.y) {
            m_pickU = static_cast<float>(pu);
            m_pickV = static_cast<float>(py / size.y);
            if (m_hasSun == 1) m_bigView->markersHidden = 0;
            if (m_pickUText) m_pickUText->SetValue(DecimalText(m_pickU));
            if (m_pickVText) m_pickVText->SetValue(DecimalText(m_pickV));
        }
        m_bigView->dragState = 0.0;
    }
    RefreshEditor();
}

void MyFrame::OnToggleSun(wxCommandEvent&)
{
    m_hasSun = m_hasSun == 0 ? 1 : 0;
    if (m_sunSwitch) {
        m_sunSwitch->latched = m_hasSun;
        m_sunSwitch->lit = m_hasSun;
        m_sunSwitch->Refresh();
    }
    RefreshEditor();
}

void MyFrame::OnListChanged(wxCommandEvent&)
{
    UpdateLightMarkers();
    RefreshEditor();
}

void MyFrame::OnApplyShiftToLights(wxCommandEvent&) {}

void MyFrame::OnExportAreaLights(wxCommandEvent&) {}

void MyFrame::OnDetectLights(wxCommandEvent&) {}
