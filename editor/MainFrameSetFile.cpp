// The open set in the main window: emptying it, reading a set file into the
// window (records, lights, plates, images), writing it back, Save and Save as.
#include "editor/MainFrame.h"

#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "settings/ConfigValues.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/ImageFrames.h"
#include "widgets/PushButtons.h"

#include "widgets/UiServices.h"

#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

namespace {

// A black picture of the given size at 24 bits.
wxBitmap BlankBitmap(int width, int height) { return wxBitmap(wxImage(width, height), 24); }

// Takes the picture a loader left in the hand-over image, which is emptied.
wxBitmap TakePicture(wxImage& handOver)
{
    wxBitmap picture = handOver.IsOk() ? wxBitmap(handOver, 24) : wxBitmap();
    handOver.Destroy();
    return picture;
}

void SetSwitchOff(ApplySwitchButton* button)
{
    button->latched = 0;
    button->lit = 0;
    button->Refresh();
}

} // namespace

void MyFrame::StartEmptySet()
{
    ResetSetRecords(m_header, m_maps);
    m_sunColour = ColourTriple();
    m_hasSun = 0;
    SetSwitchOff(m_sunSwitch);
    m_commentScratch.clear();
    m_pickU = m_pickV = 0.0f;
    m_pickMode = 0;
    m_histogramOn = 0;
    SetSwitchOff(m_histogramSwitch);
    m_histogram->Hide();
    m_showSetPreview = 0;

    m_sunMax = static_cast<float>(g_mapSettings[MAP_ICON].SunMax);
    m_currentTab = TAB_ICON;
    m_bigView->currentTab = TAB_ICON;
    for (wxBitmap& thumbnail : m_tabThumbnails) thumbnail = BlankBitmap(50, 50);
    m_viewBitmap = BlankBitmap(500, 250);
    m_sunSwatch = BlankBitmap(15, 15);
}

void MyFrame::ResetSet()
{
    m_hasSun = 0;
    SetSwitchOff(m_sunSwitch);
    m_commentScratch.clear();
    m_lightCanvas->ClearLights();

    m_pickU = m_pickV = 0.0f;
    m_sunMax = kResetSunMax;
    m_sunColour = ColourTriple();
    m_pickMode = 0;
    m_histogramOn = 0;
    SetSwitchOff(m_histogramSwitch);
    m_histogram->Hide();
    m_showSetPreview = 0;
    m_lightCanvas->EndPickMode();

    ResetSetRecords(m_header, m_maps);

    m_plateView->editMode = 0;
    m_plateView->zoom = 1.0f;
    m_plateView->currentPlate = -1;
    m_plateCanvas->moveMode = 0;
    m_plateView->ClearPlates();
    m_plateCanvas->ClearPlates();

    // Every float copy goes, the background's too: the plate view and the
    // light tools would otherwise work on the previous set's panorama.
    m_reflImage.reset();
    m_reflImageLoaded = 0;
    m_envImage.reset();
    m_envImageLoaded = 0;
    m_bgImage.reset();
    m_bgImageLoaded = 0;

    wxBitmapButton* const pages[] = {m_iconTab, m_backgroundTab, m_environmentTab, m_reflectionTab};
    for (int i = 0; i < 4; ++i) {
        m_tabThumbnails[i] = wxBitmap();
        pages[i]->SetBitmapLabel(m_tabThumbnails[i]);
    }

    m_setPath.clear();
    m_setFolder.clear();
}

void MyFrame::ParseSunColour(const wxString& line)
{
    m_sunColour = ParseSunColourValue(line);
}

void MyFrame::ReadSetFile(const wxString& path, const wxString& folder)
{
    m_currentTab = TAB_ICON;
    m_bigView->currentTab = TAB_ICON;
    SetFileData data;
    const bool read = LoadSetFile(path, data);

    m_sunColour = ColourTriple();
    m_viewBitmap = BlankBitmap(500, 250);
    m_sunSwatch = BlankBitmap(15, 15);
    ResetSet();
    m_imageFolder = folder;
    m_plateCanvas->plateFolder = folder;

    TakeReadRecords(data, m_header, m_maps);
    m_sunColour = data.sunColour;
    if (data.hasSun) {
        m_hasSun = 1;
        m_sunSwitch->latched = 1;
    }

    for (const LightRecord& light : data.lights) {
        m_lightCanvas->AddLight(LightRecord());
        m_lightCanvas->SetCurrentName(light.name);
        m_lightCanvas->SetCurrentColour(light.red, light.green, light.blue);
        m_lightCanvas->SetCurrentMultiply(light.multiplier);
        m_lightCanvas->SetCurrentU(light.u);
        m_lightCanvas->SetCurrentV(light.v);
        m_commentScratch = light.comment;
        m_lightCanvas->SetCurrentComment(m_commentScratch);
    }

    for (const PlateRecord& plate : data.plates) {
        m_plateCanvas->AddPlate(PlateRecord());
        m_plateView->AddPlate();
        const unsigned int i = unsigned(m_plateCanvas->current);
        MyPlateCanvas& list = *m_plateCanvas;
        GLCanvasPlate& view = *m_plateView;
        list.SetCurrentFile(plate.file);
        if (!plate.file.empty()) LoadPlateTexture();
        list.SetCurrentThumb(plate.thumbnail);
        list.SetCurrentPreview(plate.preview);
        list.SetCurrentU(plate.u);
        view.SetPlateU(i, plate.u);
        list.SetCurrentV(plate.v);
        view.SetPlateV(i, plate.v);
        list.SetCurrentRoll(plate.roll);
        view.SetPlateRoll(i, plate.roll);
        list.SetCurrentHFov(plate.hFov);
        view.SetPlateHFov(i, plate.hFov);
        list.SetCurrentRealHFov(plate.realHFov);
        list.SetCurrentMultiply(plate.multiply);
        view.SetPlateMulti(i, plate.multiply);
        list.SetCurrentGamma(plate.gamma);
        view.SetPlateGamma(i, plate.gamma);
        list.SetCurrentWidth(plate.width);
        view.SetPlateWidth(i, plate.width);
        list.SetCurrentHeight(plate.height);
        view.SetPlateHeight(i, plate.height);
        list.SetCurrentDistance(plate.distance);
        m_commentScratch = plate.comment;
        list.SetCurrentComment(m_commentScratch);
    }
    m_plateCanvas->Refresh();

    // Images: a name that is not a plain file name of the set folder is kept
    // for writing but not loaded.
    const wxString iconPath = SetFileImagePath(m_imageFolder, m_header.ICOfile);
    m_header.iconLoaded = 0;
    if (!iconPath.empty()) {
        m_loadWidth = m_loadHeight = 0;
        if (LoadThumbnail(iconPath)) {
            m_tabThumbnails[0] = TakePicture(m_previewImage);
            m_iconTab->SetBitmapLabel(m_tabThumbnails[0]);
        }
        if (LoadPreview(iconPath, TAB_ICON)) {
            m_previewBitmaps[0] = TakePicture(m_previewImage);
            m_header.iconWidth = m_loadWidth;
            m_header.iconHeight = m_loadHeight;
            m_header.iconLoaded = 1;
        }
    }

    const wxString previewPath = SetFileImagePath(m_imageFolder, m_header.PREVIEWfile);
    m_header.previewLoaded = 0;
    if (!previewPath.empty()) {
        m_loadWidth = m_loadHeight = 0;
        if (LoadPreview(previewPath, TAB_ICON)) {
            m_previewBitmaps[1] = TakePicture(m_previewImage);
            m_header.previewLoaded = 1;
        }
    }

    wxBitmapButton* const mapPages[] = {m_backgroundTab, m_environmentTab, m_reflectionTab};
    for (int i = 0; i < 3; ++i) {
        MapRecord& map = m_maps[size_t(i)];
        const int kind = i + 1;
        const wxString mapPath = SetFileImagePath(m_imageFolder, map.file);
        map.loaded = 0;
        if (mapPath.empty()) continue;
        m_loadWidth = m_loadHeight = 0;
        const bool thumbnail = LoadThumbnail(mapPath);
        if (thumbnail) {
            m_tabThumbnails[kind] = TakePicture(m_previewImage);
            mapPages[i]->SetBitmapLabel(m_tabThumbnails[kind]);
        }
        const bool preview = LoadPreview(mapPath, kind);
        if (preview) m_previewBitmaps[kind + 1] = TakePicture(m_previewImage);
        map.loaded = thumbnail && preview ? 1 : 0;
        // Size and statistics belong to this map's image only.
        if (preview) {
            map.stats = m_loadStats;
            map.imageWidth = m_loadWidth;
            map.imageHeight = m_loadHeight;
        } else {
            map.stats = MapStats();
            map.imageWidth = map.imageHeight = 0;
        }
    }

    m_currentTab = TAB_ICON;
    m_bigView->currentTab = TAB_ICON;
    m_nameText->SetValue(m_header.Name);
    m_fileText->SetValue(m_header.ICOfile);
    m_commentText->SetValue(m_header.Comment);
    m_authorText->SetValue(m_header.Author);
    m_locationText->SetValue(m_header.Location);

    if (m_envImageLoaded == 1) {
        const MapRecord& env = m_maps[MAP_INDEX_ENVIRONMENT];
        RetonePreview(env.gamma, env.multi, TAB_ENVIRONMENT);
        m_previewBitmaps[3] = TakePicture(m_previewImage);
    }
    if (m_reflImageLoaded == 1) {
        const MapRecord& refl = m_maps[MAP_INDEX_REFLECTION];
        RetonePreview(refl.gamma, refl.multi, TAB_REFLECTION);
        m_previewBitmaps[4] = TakePicture(m_previewImage);
    }

    // Only a set that was read belongs to its file: Save must never put an
    // empty set in place of a file that could not be read.
    m_hasSetPath = read ? 1 : 0;
    if (read) {
        m_setPath = path;
        m_setFolder = folder;
    }
    RefreshEditor();
}

bool MyFrame::WriteSetFile(const wxString& path)
{
    const MyLightCanvas& lc = *m_lightCanvas;
    std::vector<LightRecord> lights;
    for (int i = 0; i < lc.count; ++i) {
        const size_t k = size_t(i);
        lights.push_back({lc.names[k], lc.red[k], lc.green[k], lc.blue[k], lc.multiply[k], lc.u[k], lc.v[k],
                          lc.comments[k]});
    }
    const MyPlateCanvas& pc = *m_plateCanvas;
    std::vector<PlateRecord> plates;
    for (int i = 0; i < pc.count; ++i) {
        const size_t k = size_t(i);
        PlateRecord p;
        p.file = pc.files[k];
        p.thumbnail = pc.thumbs[k];
        p.preview = pc.previews[k];
        p.comment = pc.comments[k];
        p.roll = pc.roll[k];
        p.u = pc.u[k];
        p.v = pc.v[k];
        p.hFov = pc.hFov[k];
        p.realHFov = pc.realHFov[k];
        p.multiply = pc.multiply[k];
        p.gamma = pc.gamma[k];
        p.distance = pc.distance[k];
        p.width = pc.width[k];
        p.height = pc.height[k];
        plates.push_back(p);
    }

    const std::vector<wxString> lines = BuildSetFileLines(m_header, m_maps, lights, plates, g_firstLightIsSun);
    if (WriteTextFileLines(path, lines)) return true;
    ShowError(this,
              wxString::Format("The Qavel could not be saved to\n%s\n\nA file already there was left as it was.", path),
              "Save Qavel");
    return false;
}

namespace {

// The save dialog of Save and Save as; it asks before replacing a file.
wxString AskSavePath(MyFrame* frame)
{
    FileRequest request;
    request.title = "Save Qavel as...";
    request.folder = g_currentCollectionFolder;
    request.wildcard = "Qavel files (*.ibl)|*.ibl";
    request.mode = FileRequest::SAVE_ASKING_TO_REPLACE;
    return ChooseFile(frame, request);
}

} // namespace

void MyFrame::OnSaveSet(wxCommandEvent&)
{
    if (m_hasSetPath != 0) {
        WriteSetFile(m_setPath);
        return;
    }
    // The chosen file is not remembered: the set still has none of its own.
    const wxString path = AskSavePath(this);
    if (!path.empty()) WriteSetFile(path);
}

void MyFrame::OnSaveSetAs(wxCommandEvent&)
{
    // A copy: the set stays tied to its own file.
    const wxString path = AskSavePath(this);
    if (!path.empty()) WriteSetFile(path);
}
