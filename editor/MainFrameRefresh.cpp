// The editor refresh: which controls the current page shows, where the North
// controls stand, and the page buttons that choose the page.
#include "editor/MainFrame.h"

#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>

namespace {

void ShowAll(std::initializer_list<wxWindow*> windows, bool show)
{
    for (wxWindow* w : windows) w->Show(show);
}

} // namespace

void MyFrame::UpdateLightMarkers() {}

void MyFrame::RefreshEditor()
{
    const EditorTab tab = m_currentTab;
    const bool iconPage = tab == TAB_ICON;
    const bool platesPage = tab == TAB_PLATES;
    const bool mapPage = !iconPage && !platesPage;
    const bool lightsPage = tab == TAB_ENVIRONMENT || tab == TAB_REFLECTION;  // multiply and gamma
    const MapRecord* map = mapPage ? &m_maps[size_t(MapIndexOfTab(tab))] : nullptr;
    const bool loaded = iconPage ? m_header.iconLoaded == 1 : map && map->loaded == 1;

    m_bigView->currentTab = tab;
    UpdateLightMarkers();
    if (m_header.previewLoaded == 0) m_showSetPreview = 0;
    if (iconPage) {
        m_applyToAllMapsCheck->Hide();
        m_applyToLightCheck->Hide();
    }
    m_bigView->markersHidden = mapPage && loaded && m_lightCanvas->count > 0 ? 0 : 1;

    // The big view shows the page's picture at its own size.
    wxBitmap picture;
    if (iconPage && loaded)
        picture = m_header.previewLoaded == 1 && m_showSetPreview == 1 ? m_previewBitmaps[1] : m_previewBitmaps[0];
    else if (mapPage && loaded)
        picture = m_previewBitmaps[tab + 1];
    if (picture.IsOk()) {
        if (map) {
            m_bigView->shiftU = map->u;
            m_bigView->shiftV = map->v;
        }
        m_bigView->SetSize(90, 40, picture.GetWidth(), picture.GetHeight());
        m_bigView->SetBitmapLabel(picture);
        m_bigView->Show();
    } else {
        m_bigView->SetBitmapLabel(m_viewBitmap);
        m_bigView->Hide();
    }

    ShowAll({m_sizeXLabel, m_sizeYLabel, m_sizeXValue, m_sizeYValue}, loaded && !platesPage);
    ShowAll({m_highLabel, m_lowLabel, m_midLabel, m_colourLabel, m_highValue, m_lowValue, m_midValue}, mapPage && loaded);
    m_colourBar->Show(mapPage && loaded);

    ShowAll({m_shiftUSlider, m_shiftVSlider, m_shiftULabel, m_shiftVLabel, m_shiftUText, m_shiftVText, m_heightLabel,
             m_mapHeightText, m_projectionLabel, m_projectionPopup, m_northLabel, m_northText, m_northSlider,
             m_histogramSwitch},
            mapPage);
    ShowAll({m_multiplySlider, m_gammaSlider, m_multiplyLabel, m_multiplyText, m_gammaLabel, m_gammaText}, lightsPage);
    ShowAll({m_objectLabel, m_objectText, m_loadObjectButton, m_objectMapButton}, map && map->map == 5);
    if (iconPage || platesPage)
        m_histogram->Hide();
    else if (m_histogramOn == 1)
        m_histogram->Show();

    ShowAll({m_fileLabel, m_fileText, m_commentLabel, m_commentText, m_loadMapImageButton}, !platesPage);
    ShowAll({m_authorLabel, m_authorText, m_locationLabel, m_locationText, m_latLabel, m_latText, m_latSlider,
             m_lonLabel, m_lonText, m_lonSlider, m_groundLabel, m_heightText, m_heightSlider, m_linkLabel, m_linkText,
             m_dateLabel, m_timeLabel, m_yearText, m_monthText, m_dayText, m_hourText, m_minuteText, m_secondText,
             m_dateTimeNowButton, m_worldMapButton, m_coordinatesButton, m_previewLabel, m_previewText,
             m_loadPreviewButton},
            iconPage);
    m_makePreviewButton->Show(iconPage && m_maps[MAP_INDEX_BACKGROUND].loaded == 1);
    ShowAll({m_plateCanvas, m_plateView}, platesPage);
    if (platesPage) m_plateView->Refresh(false);

    if (mapPage) {
        // The North controls stand below the shifts on the background page and
        // below multiply and gamma on the two lighting maps.
        const int y = tab == TAB_BACKGROUND ? 452 : 486;
        m_northSlider->Move(242, y);
        m_northText->Move(180, y);
        m_northLabel->Move(130, y);
    }

    static const char* const titles[] = {"Icon", "Background", "Enviroment", "Reflection", "Plates"};
    m_pageTitle->SetLabel(titles[tab]);

    const bool lightControlsPage = lightsPage || platesPage;
    if (m_lightCanvas->count >= 1 || lightControlsPage) {
        const bool show = m_lightCanvas->count >= 1 && lightControlsPage;
        ShowAll({m_sunMaxText, m_detectLightsButton, m_applyToLightCheck}, show);
    }
    if (m_hasSun == 1) {
        m_sunSwitch->latched = 1;
        if (m_pickMode == 1) {
            m_pickSwitch->latched = 1;
        } else {
            m_pickSwitch->latched = 0;
            m_pickSwitch->lit = 0;
            m_lightCanvas->EndPickMode();
        }
    } else {
        m_pickSwitch->Hide();
        m_pickSwitch->latched = 0;
        m_applyToLightCheck->Hide();
    }
    m_lightCanvas->Refresh();
}

void MyFrame::OnTab(wxCommandEvent& event)
{
    m_applyToLightCheck->Refresh();
    m_applyToAllMapsCheck->Refresh();
    switch (event.GetId()) {
    case ID_TAB_ICON:
        if (m_currentTab == TAB_ICON)
            m_showSetPreview = m_showSetPreview == 1 ? 0 : (m_header.previewLoaded == 1 ? 1 : 0);
        m_currentTab = TAB_ICON;
        break;
    case ID_TAB_BACKGROUND: m_currentTab = TAB_BACKGROUND; break;
    case ID_TAB_ENVIRONMENT: m_currentTab = TAB_ENVIRONMENT; break;
    case ID_TAB_REFLECTION: m_currentTab = TAB_REFLECTION; break;
    case ID_TAB_PLATES: m_currentTab = TAB_PLATES; break;
    default: return;
    }
    RefreshEditor();
}
