// The editor refresh: which controls the current page shows, what its fields
// hold, where the North controls stand, and the page buttons that choose the page.
#include "editor/MainFrame.h"

#include "imaging/MapImages.h"
#include "imaging/ViewImageSlot.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "sets/ValueParsers.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <initializer_list>

namespace {

// Character limit the day and second fields are built with.
constexpr int kTwoDigitLimit = 2;

void ShowAll(std::initializer_list<wxWindow*> windows, bool show)
{
    for (wxWindow* w : windows) w->Show(show);
}

wxString IntText(int value) { return wxString::Format("%i", value); }

// A date or time part. A text that fits the part's width goes through the
// field's handler like every other field. A longer one (a day of -5 is "-05",
// a year of five digits) would be emptied by the field's character limit, or
// cut by the handler's carry into the next field, and the set would lose its
// value; it is shown whole instead and the set keeps what it holds.
void WriteDatePart(wxTextCtrl* field, const wxString& text, size_t width, int limit)
{
    if (text.length() <= width) {
        field->SetValue(text);
        if (limit > 0) field->SetMaxLength(static_cast<unsigned long>(limit));
    } else {
        field->SetMaxLength(0);
        field->ChangeValue(text);
    }
}

void SetSlider(MySlider* slider, double value)
{
    slider->value = value;
    slider->Refresh();
}

// The current map's colour shares as red, green and blue parts of the bar.
void DrawColourBar(wxBitmap& bitmap, const MapStats& stats)
{
    const ColourBarSegments bar = ColourBarLayout(stats.redShare, stats.greenShare, stats.blueShare);
    wxMemoryDC dc(bitmap);
    // Cleared first, so shares that sum to less than 1 leave no earlier map's colours.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    struct Part
    {
        int x, width;
        wxColour colour;
    };
    const Part parts[] = {{bar.redX, bar.redWidth, wxColour(180, 30, 30)},
                          {bar.greenX, bar.greenWidth, wxColour(30, 180, 30)},
                          {bar.blueX, bar.blueWidth, wxColour(30, 30, 180)}};
    for (const Part& part : parts) {
        if (part.width <= 0) continue;
        dc.SetPen(wxPen(part.colour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(part.colour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(part.x, 0, part.width, 10);
    }
    dc.SelectObject(wxNullBitmap);
}

} // namespace

void MyFrame::UpdateLightMarkers()
{
    const int n = m_lightCanvas->count;
    if (n == 0) return;
    MyBigFrame& view = *m_bigView;
    if (static_cast<size_t>(n) != view.markerU.size()) {
        view.ClearLightMarkers();
        for (int i = 0; i < n; ++i) {
            double u = 0.0, v = 0.0;
            int r = 0, g = 0, b = 0;
            m_lightCanvas->GetLight(i, u, v, r, g, b);
            view.AddLightMarker(u, v, r, g, b);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        m_lightCanvas->GetLight(i, view.markerU[k], view.markerV[k], view.markerRed[k], view.markerGreen[k],
                                view.markerBlue[k]);
    }
}

void MyFrame::RefreshEditor()
{
    const EditorTab tab = m_currentTab;
    const bool iconPage = tab == TAB_ICON;
    const bool platesPage = tab == TAB_PLATES;
    const bool mapPage = !iconPage && !platesPage;
    const bool lightingPage = tab == TAB_ENVIRONMENT || tab == TAB_REFLECTION;
    const int lights = m_lightCanvas->count;

    m_bigView->currentTab = tab;
    UpdateLightMarkers();
    if (m_header.previewLoaded == 0) m_showSetPreview = 0;

    bool pictureShown = false;
    auto showPicture = [&](const wxBitmap& picture) {
        // A flag without a picture (a load that never made one) shows nothing.
        pictureShown = picture.IsOk();
        if (pictureShown) {
            m_bigView->SetSize(90, 40, picture.GetWidth(), picture.GetHeight());
            m_bigView->SetBitmapLabel(picture);
            m_bigView->Show();
        } else {
            m_bigView->SetBitmapLabel(m_viewBitmap);
            m_bigView->Hide();
        }
    };

    if (iconPage) {
        m_applyToAllMapsCheck->Hide();
        m_applyToLightCheck->Hide();
        m_bigView->markersHidden = 1;
        if (m_header.iconLoaded == 1) {
            const bool preview = m_header.previewLoaded == 1 && m_showSetPreview == 1;
            showPicture(m_previewBitmaps[preview ? 1 : 0]);
            m_sizeXValue->SetLabel(IntText(m_header.iconWidth));
            m_sizeYValue->SetLabel(IntText(m_header.iconHeight));
            m_highValue->SetLabel(wxEmptyString);
            m_lowValue->SetLabel(wxEmptyString);
            m_midValue->SetLabel(wxEmptyString);
        } else {
            showPicture(wxNullBitmap);
        }

        // Each write runs the field's handler, which stores the text back.
        const SetHeader& h = m_header;
        m_fileText->SetValue(h.ICOfile);
        m_commentText->SetValue(h.Comment);
        m_authorText->SetValue(h.Author);
        m_locationText->SetValue(h.Location);
        m_latText->SetValue(wxString::FromCDouble(h.GEOlat, 16));
        m_lonText->SetValue(wxString::FromCDouble(h.GEOlong, 16));
        m_northText->SetValue(DecimalText(h.North));
        m_heightText->SetValue(DecimalText(h.Height));
        WriteDatePart(m_yearText, wxString::Format("%.4i", h.year), 4, 0);
        WriteDatePart(m_monthText, wxString::Format("%.2i", h.month), 2, 0);
        WriteDatePart(m_dayText, wxString::Format("%.2i", h.day), 2, kTwoDigitLimit);
        WriteDatePart(m_hourText, wxString::Format("%.2i", h.hour), 2, 0);
        WriteDatePart(m_minuteText, wxString::Format("%.2i", h.minute), 2, 0);
        WriteDatePart(m_secondText, wxString::Format("%.2i", h.second), 2, kTwoDigitLimit);
        m_linkText->SetValue(h.Link);
        m_previewText->SetValue(h.PREVIEWfile);

        SetSlider(m_latSlider, h.GEOlat);
        SetSlider(m_lonSlider, h.GEOlong);
        SetSlider(m_northSlider, h.North);
        SetSlider(m_heightSlider, h.Height);
        m_pageTitle->SetLabel("Icon");
    }

    m_colourBar->Hide();

    if (mapPage) {
        const MapRecord& map = m_maps[size_t(MapIndexOfTab(tab))];
        if (tab == TAB_REFLECTION && map.loaded == 1) m_bigView->crossColour = m_sunColour;
        if (map.loaded == 1) {
            m_bigView->shiftU = map.u;
            m_bigView->shiftV = map.v;
            m_bigView->markersHidden = lights == 0 ? 1 : 0;
            showPicture(m_previewBitmaps[tab + 1]);
            m_sizeXValue->SetLabel(IntText(map.imageWidth));
            m_sizeYValue->SetLabel(IntText(map.imageHeight));
            m_highValue->SetLabel(DecimalText(map.stats.maximum));
            m_lowValue->SetLabel(DecimalText(map.stats.minimum));
            m_midValue->SetLabel(DecimalText(map.stats.mean2));
            DrawColourBar(m_colourBarBitmap, map.stats);
            m_colourBar->SetBitmapLabel(m_colourBarBitmap);
            m_colourBar->Show();
        } else {
            m_bigView->markersHidden = 1;
            showPicture(wxNullBitmap);
        }

        SetSlider(m_shiftUSlider, map.u);
        SetSlider(m_shiftVSlider, map.v);
        if (lightingPage) {
            SetSlider(m_multiplySlider, map.multi);
            SetSlider(m_gammaSlider, map.gamma);
            m_gammaSlider->barColour = {60, 110, 60};
        }
        ShowAll({m_objectText, m_loadObjectButton, m_objectLabel, m_objectMapButton}, map.map == PROJ_CUBIC_STRIP);

        // The handlers store into the same record, so its values are read
        // again for every write rather than held from before.
        m_fileText->SetValue(map.file);
        m_commentText->SetValue(map.comment);
        m_objectText->SetValue(map.object);
        m_shiftUText->SetValue(DecimalText(map.u));
        m_shiftVText->SetValue(DecimalText(map.v));

        static const char* const titles[] = {"", "Background", "Enviroment", "Reflection"};
        m_pageTitle->SetLabel(titles[tab]);
        // Codes up to 1 are spherical; the popup has no item for 6 and 7,
        // which it ignores, and none above.
        if (map.map <= 1)
            m_projectionPopup->SetSelection(0);
        else if (map.map <= 7)
            m_projectionPopup->SetSelection(map.map - 1);

        // The field shows the image's own height, which its handler stores
        // as the map's height.
        m_mapHeightText->SetValue(IntText(map.imageHeight));
        m_multiplyText->SetValue(DecimalText(map.multi));
        if (lightingPage) m_gammaText->SetValue(DecimalText(map.gamma));
    }

    if (!iconPage) ShowAll({m_previewLabel, m_loadPreviewButton, m_makePreviewButton, m_previewText}, false);

    // Controls of the other pages; on the plates page every one of them goes.
    const std::initializer_list<wxWindow*> statistics = {m_highLabel, m_lowLabel,   m_midLabel, m_colourLabel,
                                                         m_highValue, m_lowValue,   m_midValue};
    const std::initializer_list<wxWindow*> sizes = {m_sizeXLabel, m_sizeYLabel, m_sizeXValue, m_sizeYValue};
    const std::initializer_list<wxWindow*> mapControls = {
        m_shiftUSlider, m_shiftVSlider,   m_shiftULabel,     m_shiftVLabel, m_shiftUText, m_shiftVText,
        m_heightLabel,  m_mapHeightText,  m_projectionLabel, m_projectionPopup, m_northLabel, m_northText,
        m_northSlider,  m_histogramSwitch};
    const std::initializer_list<wxWindow*> lightingControls = {m_multiplySlider, m_gammaSlider, m_multiplyLabel,
                                                               m_multiplyText,   m_gammaLabel,  m_gammaText};
    const std::initializer_list<wxWindow*> objectControls = {m_objectLabel, m_objectText, m_loadObjectButton,
                                                             m_objectMapButton};
    const std::initializer_list<wxWindow*> fileControls = {m_fileLabel, m_fileText, m_commentLabel, m_commentText,
                                                           m_loadMapImageButton};
    const std::initializer_list<wxWindow*> headerControls = {
        m_authorLabel, m_authorText,  m_locationLabel, m_locationText, m_latLabel,    m_latText,
        m_latSlider,   m_lonLabel,    m_lonText,       m_lonSlider,    m_groundLabel, m_heightText,
        m_heightSlider, m_linkLabel,  m_linkText,      m_dateLabel,    m_timeLabel,   m_yearText,
        m_monthText,   m_dayText,     m_hourText,      m_minuteText,   m_secondText,  m_dateTimeNowButton,
        m_worldMapButton, m_coordinatesButton, m_previewLabel, m_previewText, m_loadPreviewButton};

    if (platesPage) {
        ShowAll(statistics, false);
        ShowAll(sizes, false);
        ShowAll(mapControls, false);
        ShowAll(lightingControls, false);
        ShowAll(objectControls, false);
        ShowAll(fileControls, false);
        ShowAll(headerControls, false);
        m_makePreviewButton->Hide();
        m_histogram->Hide();
        m_colourBar->Hide();
        if (m_bgImageLoaded == 1 && m_bgImage) {
            // The view takes the copy out of the slot and releases it.
            g_viewImage.reset(FreeImage_Clone(m_bgImage.get()));
            m_plateView->UploadPanorama();
            g_viewImage.reset();
        }
        m_bigView->markersHidden = 1;
        m_bigView->Hide();
        m_plateCanvas->Show();
        m_plateCanvas->HideEditors();
        m_plateCanvas->Refresh();
        m_plateView->Show();
        m_plateView->Refresh(false);
        m_plateView->Render();
        m_pageTitle->SetLabel("Plates");
        m_pageTitle->Refresh();
    } else {
        ShowAll({m_plateCanvas, m_plateView}, false);
    }

    if (mapPage) {
        ShowAll(sizes, pictureShown);
        ShowAll(statistics, pictureShown);
        m_colourBar->Show(pictureShown);
        ShowAll(mapControls, true);
        ShowAll(lightingControls, lightingPage);
        ShowAll(fileControls, true);
        ShowAll(headerControls, false);
        // The North controls stand below the shifts on the background page and
        // below multiply and gamma on the two lighting maps.
        const int y = tab == TAB_BACKGROUND ? 452 : 486;
        m_northSlider->Move(242, y);
        m_northText->Move(180, y);
        m_northLabel->Move(130, y);
        m_histogramSwitch->Show();
        if (m_histogramOn == 1) {
            m_histogram->Show();
            ComputeHistogram();
        }
    }

    if (iconPage) {
        ShowAll(sizes, pictureShown);
        ShowAll(statistics, false);
        ShowAll(mapControls, false);
        ShowAll(lightingControls, false);
        ShowAll(objectControls, false);
        ShowAll(fileControls, true);
        ShowAll(headerControls, true);
        m_histogram->Hide();
        m_makePreviewButton->Show(m_maps[MAP_INDEX_BACKGROUND].loaded == 1);
    }

    // Light controls: shown with lights on the pages that work with them;
    // without lights the icon and background pages leave them as they are.
    const bool lightPage = lightingPage || platesPage;
    if (lights >= 1 && lightPage) {
        m_sunMaxText->SetValue(DecimalText(m_sunMax));
        ShowAll({m_sunMaxText, m_detectLightsButton, m_applyToLightCheck}, true);
        m_applyToLightCheck->Refresh();
    } else if (lights >= 1 || lightPage) {
        ShowAll({m_sunMaxText, m_detectLightsButton, m_applyToLightCheck}, false);
    }

    if (m_hasSun == 1) {
        m_sunSwitch->latched = 1;
        if (m_pickMode == 1) {
            m_pickSwitch->latched = 1;
        } else {
            m_pickSwitch->latched = 0;
            m_pickSwitch->lit = 0;
            m_lightCanvas->EndPickMode();
            m_lightCanvas->Refresh();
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
    case ID_TAB_PLATES:
        m_currentTab = TAB_PLATES;
        if (m_plateCanvas->count >= 1) {
            m_plateCanvas->SetVirtualSize(450, m_plateCanvas->count * m_plateCanvas->rowHeight + 30);
            m_plateCanvas->Refresh();
            m_plateCanvas->LayoutEditors();
            m_plateCanvas->Refresh();
            m_plateCanvas->ClearBackground();
            m_plateCanvas->HideEditFields();
        }
        break;
    default: return;
    }
    RefreshEditor();
}
