// The editor refresh: which controls the current page shows, what its fields
// hold, where the North controls stand, and the page buttons that choose the page.
#include "editor/MainFrame.h"

#include "imaging/MapImages.h"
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
#include "widgets/TabOrder.h"

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

// Character limit the day and second fields are built with.
constexpr int kTwoDigitLimit = 2;

void ShowAll(const std::vector<wxWindow*>& windows, bool show)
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

// The big view shows `picture`; a flag without a picture (a load that never
// made one) shows nothing. True when a picture is shown.
bool ShowPicture(MyFrame& f, const wxBitmap& picture)
{
    if (!picture.IsOk()) {
        f.m_bigView->SetBitmapLabel(f.m_viewBitmap);
        f.m_bigView->Hide();
        return false;
    }
    f.m_bigView->SetSize(90, 40, picture.GetWidth(), picture.GetHeight());
    f.m_bigView->SetBitmapLabel(picture);
    f.m_bigView->Show();
    return true;
}

// The controls each page shows or hides as one.
struct PageControls
{
    explicit PageControls(const MyFrame& f)
        : statistics{f.m_highLabel, f.m_lowLabel, f.m_midLabel, f.m_colourLabel,
                     f.m_highValue, f.m_lowValue, f.m_midValue},
          sizes{f.m_sizeXLabel, f.m_sizeYLabel, f.m_sizeXValue, f.m_sizeYValue},
          map{f.m_shiftUSlider,    f.m_shiftVSlider,    f.m_shiftULabel, f.m_shiftVLabel,   f.m_shiftUText,
              f.m_shiftVText,      f.m_heightLabel,     f.m_mapHeightText, f.m_projectionLabel, f.m_projectionPopup,
              f.m_northLabel,      f.m_northText,       f.m_northSlider, f.m_histogramSwitch},
          lighting{f.m_multiplySlider, f.m_gammaSlider, f.m_multiplyLabel,
                   f.m_multiplyText,   f.m_gammaLabel,  f.m_gammaText},
          object{f.m_objectLabel, f.m_objectText, f.m_loadObjectButton, f.m_objectMapButton},
          file{f.m_fileLabel, f.m_fileText, f.m_commentLabel, f.m_commentText, f.m_loadMapImageButton},
          header{f.m_authorLabel,    f.m_authorText,   f.m_locationLabel, f.m_locationText,
                 f.m_latLabel,       f.m_latText,      f.m_latSlider,     f.m_lonLabel,
                 f.m_lonText,        f.m_lonSlider,    f.m_groundLabel,   f.m_heightText,
                 f.m_heightSlider,   f.m_linkLabel,    f.m_linkText,      f.m_dateLabel,
                 f.m_timeLabel,      f.m_yearText,     f.m_monthText,     f.m_dayText,
                 f.m_hourText,       f.m_minuteText,   f.m_secondText,    f.m_dateTimeNowButton,
                 f.m_worldMapButton, f.m_coordinatesButton, f.m_previewLabel, f.m_previewText,
                 f.m_loadPreviewButton},
          preview{f.m_previewLabel, f.m_loadPreviewButton, f.m_makePreviewButton, f.m_previewText}
    {
    }

    // The groups every page shows or hides; the object group is each page's own.
    void Show(bool sizesShown, bool statisticsShown, bool mapShown, bool lightingShown, bool fileShown,
              bool headerShown) const
    {
        ShowAll(sizes, sizesShown);
        ShowAll(statistics, statisticsShown);
        ShowAll(map, mapShown);
        ShowAll(lighting, lightingShown);
        ShowAll(file, fileShown);
        ShowAll(header, headerShown);
    }

    std::vector<wxWindow*> statistics, sizes, map, lighting, object, file, header, preview;
};

// The icon page: the icon or the set preview, its size, and the header's fields.
void FillIconPage(MyFrame& f, const PageControls& controls)
{
    f.m_applyToAllMapsCheck->Hide();
    f.m_applyToLightCheck->Hide();
    f.m_bigView->markersHidden = 1;
    bool pictureShown = false;
    if (f.m_header.iconLoaded == 1) {
        const bool preview = f.m_header.previewLoaded == 1 && f.m_showSetPreview == 1;
        pictureShown = ShowPicture(f, f.m_previewBitmaps[preview ? 1 : 0]);
        f.m_sizeXValue->SetLabel(IntText(f.m_header.iconWidth));
        f.m_sizeYValue->SetLabel(IntText(f.m_header.iconHeight));
        f.m_highValue->SetLabel(wxEmptyString);
        f.m_lowValue->SetLabel(wxEmptyString);
        f.m_midValue->SetLabel(wxEmptyString);
    } else {
        ShowPicture(f, wxNullBitmap);
    }

    // Each write runs the field's handler, which stores the text back.
    const SetHeader& h = f.m_header;
    f.m_fileText->SetValue(h.ICOfile);
    f.m_commentText->SetValue(h.Comment);
    f.m_authorText->SetValue(h.Author);
    f.m_locationText->SetValue(h.Location);
    f.m_latText->SetValue(FixedText(h.GEOlat, 16));
    f.m_lonText->SetValue(FixedText(h.GEOlong, 16));
    f.m_northText->SetValue(DecimalText(h.North));
    f.m_heightText->SetValue(DecimalText(h.Height));
    WriteDatePart(f.m_yearText, wxString::Format("%.4i", h.year), 4, 0);
    WriteDatePart(f.m_monthText, wxString::Format("%.2i", h.month), 2, 0);
    WriteDatePart(f.m_dayText, wxString::Format("%.2i", h.day), 2, kTwoDigitLimit);
    WriteDatePart(f.m_hourText, wxString::Format("%.2i", h.hour), 2, 0);
    WriteDatePart(f.m_minuteText, wxString::Format("%.2i", h.minute), 2, 0);
    WriteDatePart(f.m_secondText, wxString::Format("%.2i", h.second), 2, kTwoDigitLimit);
    f.m_linkText->SetValue(h.Link);
    f.m_previewText->SetValue(h.PREVIEWfile);

    SetSlider(f.m_latSlider, h.GEOlat);
    SetSlider(f.m_lonSlider, h.GEOlong);
    SetSlider(f.m_northSlider, h.North);
    SetSlider(f.m_heightSlider, h.Height);
    f.m_pageTitle->SetLabel("Icon");
    f.m_colourBar->Hide();
    ShowAll({f.m_plateCanvas, f.m_plateView}, false);

    controls.Show(pictureShown, false, false, false, true, true);
    ShowAll(controls.object, false);
    f.m_histogram->Hide();
    f.m_makePreviewButton->Show(f.m_maps[MAP_INDEX_BACKGROUND].loaded == 1);
}

// A map page (background, environment, reflection): the map's picture and
// statistics, its fields and sliders, and the North controls in its place.
void FillMapPage(MyFrame& f, const PageControls& controls, int lights)
{
    const EditorTab tab = f.m_currentTab;
    const bool lightingPage = tab == TAB_ENVIRONMENT || tab == TAB_REFLECTION;
    f.m_colourBar->Hide();

    const MapRecord& map = f.m_maps[size_t(MapIndexOfTab(tab))];
    bool pictureShown = false;
    if (tab == TAB_REFLECTION && map.loaded == 1) f.m_bigView->crossColour = f.m_sunColour;
    if (map.loaded == 1) {
        f.m_bigView->shiftU = map.u;
        f.m_bigView->shiftV = map.v;
        f.m_bigView->markersHidden = lights == 0 ? 1 : 0;
        pictureShown = ShowPicture(f, f.m_previewBitmaps[tab + 1]);
        f.m_sizeXValue->SetLabel(IntText(map.imageWidth));
        f.m_sizeYValue->SetLabel(IntText(map.imageHeight));
        f.m_highValue->SetLabel(DecimalText(map.stats.maximum));
        f.m_lowValue->SetLabel(DecimalText(map.stats.minimum));
        f.m_midValue->SetLabel(DecimalText(map.stats.mean2));
        DrawColourBar(f.m_colourBarBitmap, map.stats);
        f.m_colourBar->SetBitmapLabel(f.m_colourBarBitmap);
        f.m_colourBar->Show();
    } else {
        f.m_bigView->markersHidden = 1;
        ShowPicture(f, wxNullBitmap);
    }

    SetSlider(f.m_shiftUSlider, map.u);
    SetSlider(f.m_shiftVSlider, map.v);
    if (lightingPage) {
        SetSlider(f.m_multiplySlider, map.multi);
        SetSlider(f.m_gammaSlider, map.gamma);
        f.m_gammaSlider->barColour = {60, 110, 60};
    }
    ShowAll(controls.object, map.map == PROJ_CUBIC_STRIP);

    // The handlers store into the same record, so its values are read
    // again for every write rather than held from before.
    f.m_fileText->SetValue(map.file);
    f.m_commentText->SetValue(map.comment);
    f.m_objectText->SetValue(map.object);
    f.m_shiftUText->SetValue(DecimalText(map.u));
    f.m_shiftVText->SetValue(DecimalText(map.v));

    static const char* const titles[] = {"", "Background", "Enviroment", "Reflection"};
    f.m_pageTitle->SetLabel(titles[tab]);
    // Codes up to 1 are spherical; the popup has no item for 6 and 7,
    // which it ignores, and none above.
    if (map.map <= 1)
        f.m_projectionPopup->SetSelection(0);
    else if (map.map <= 7)
        f.m_projectionPopup->SetSelection(map.map - 1);

    // The field shows the image's own height, which its handler stores
    // as the map's height.
    f.m_mapHeightText->SetValue(IntText(map.imageHeight));
    f.m_multiplyText->SetValue(DecimalText(map.multi));
    if (lightingPage) f.m_gammaText->SetValue(DecimalText(map.gamma));

    ShowAll(controls.preview, false);
    ShowAll({f.m_plateCanvas, f.m_plateView}, false);

    controls.Show(pictureShown, pictureShown, true, lightingPage, true, false);
    f.m_colourBar->Show(pictureShown);
    // The North controls stand below the shifts on the background page and
    // below multiply and gamma on the two lighting maps.
    const int y = tab == TAB_BACKGROUND ? 452 : 486;
    f.m_northSlider->Move(242, y);
    f.m_northText->Move(180, y);
    f.m_northLabel->Move(130, y);
    f.m_histogramSwitch->Show();
    if (f.m_histogramOn == 1) {
        f.m_histogram->Show();
        f.ComputeHistogram();
    }
}

// The plates page: every control of the other pages goes, and the plate list
// and the 3-D view show the background panorama.
void FillPlatesPage(MyFrame& f, const PageControls& controls)
{
    f.m_colourBar->Hide();
    ShowAll(controls.preview, false);
    controls.Show(false, false, false, false, false, false);
    ShowAll(controls.object, false);
    f.m_makePreviewButton->Hide();
    f.m_histogram->Hide();
    f.m_colourBar->Hide();
    if (f.m_bgImageLoaded == 1 && f.m_bgImage) f.m_plateView->UploadPanorama(f.m_bgImage.get());
    f.m_bigView->markersHidden = 1;
    f.m_bigView->Hide();
    f.m_plateCanvas->Show();
    f.m_plateCanvas->HideEditors();
    f.m_plateCanvas->Refresh();
    f.m_plateView->Show();
    f.m_plateView->Refresh(false);
    f.m_plateView->Render();
    f.m_pageTitle->SetLabel("Plates");
    f.m_pageTitle->Refresh();
}

// The light controls: shown with lights on the pages that work with them;
// without lights the icon and background pages leave them as they are.
void ShowLightControls(MyFrame& f, int lights)
{
    const EditorTab tab = f.m_currentTab;
    const bool lightPage = tab == TAB_ENVIRONMENT || tab == TAB_REFLECTION || tab == TAB_PLATES;
    if (lights >= 1 && lightPage) {
        // The plate list's rows reach under its place on the map pages: on the
        // plates page it stands just above the list.
        const int platesTop = f.m_plateCanvas->GetPosition().y - f.m_applyToLightCheck->GetSize().y;
        f.m_applyToLightCheck->Move(385, tab == TAB_PLATES ? platesTop : 401);
        f.m_sunMaxText->SetValue(DecimalText(f.m_sunMax));
        ShowAll({f.m_sunMaxText, f.m_detectLightsButton, f.m_applyToLightCheck}, true);
        f.m_applyToLightCheck->Refresh();
    } else if (lights >= 1 || lightPage) {
        ShowAll({f.m_sunMaxText, f.m_detectLightsButton, f.m_applyToLightCheck}, false);
    }
}

} // namespace

void MyFrame::RefreshEditor()
{
    const int lights = m_lightCanvas->count;
    m_bigView->currentTab = m_currentTab;
    UpdateLightMarkers();
    if (m_header.previewLoaded == 0) m_showSetPreview = 0;

    const PageControls controls(*this);
    if (m_currentTab == TAB_ICON)
        FillIconPage(*this, controls);
    else if (m_currentTab == TAB_PLATES)
        FillPlatesPage(*this, controls);
    else
        FillMapPage(*this, controls, lights);

    ShowLightControls(*this, lights);
    RefreshPickSwitches();
    m_lightCanvas->Refresh();
    // The pages move, show and hide controls: Tab follows where they stand.
    OrderTabByPlace(this);
}

void MyFrame::OnTab(wxCommandEvent& event)
{
    m_applyToLightCheck->Refresh();
    m_applyToAllMapsCheck->Refresh();
    // A plate is moved on the plates page only; leaving it ends the move.
    if (!(event.GetId() == ID_TAB_PLATES && m_currentTab == TAB_PLATES)) EndPlateMove();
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
