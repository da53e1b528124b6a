// The open set in the main window: emptying it, reading a set file into the
// window (records, lights, plates, images), writing it back, Save and Save as.
#include "editor/MainFrame.h"

#include "imaging/MapImages.h"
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

#include <algorithm>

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

// What the empty set of start-up and a reset share: empty records, no sun, no
// pick, the histogram off and the icon page showing the icon.
void ClearSetState(MyFrame& f)
{
    ResetSetRecords(f.m_header, f.m_maps);
    f.m_sunColour = ColourTriple();
    f.m_hasSun = 0;
    SetSwitchOff(f.m_sunSwitch);
    f.m_commentScratch.clear();
    f.m_pickU = f.m_pickV = 0.0f;
    f.m_pickMode = 0;
    f.m_histogramOn = 0;
    SetSwitchOff(f.m_histogramSwitch);
    f.m_histogram->Hide();
    f.m_showSetPreview = 0;
}

} // namespace

void MyFrame::StartEmptySet()
{
    ClearSetState(*this);

    m_sunMax = static_cast<float>(g_mapSettings[MAP_ICON].SunMax);
    m_currentTab = TAB_ICON;
    m_bigView->currentTab = TAB_ICON;
    for (wxBitmap& thumbnail : m_tabThumbnails) thumbnail = BlankBitmap(50, 50);
    m_viewBitmap = BlankBitmap(500, 250);
    m_sunSwatch = BlankBitmap(15, 15);
}

void ShowPagePicture(PageButton* page, const wxBitmap& picture)
{
    if (picture.IsOk()) {
        page->SetBitmapLabel(picture);
        return;
    }
    // A clear picture leaves the button bare, as a button without one.
    wxImage clear(kTabThumbnailSide, kTabThumbnailSide);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), kTabThumbnailSide * kTabThumbnailSide, 0);
    page->SetBitmapLabel(wxBitmap(clear, 32));
}

void MyFrame::ResetSet()
{
    ClearSetState(*this);
    m_sunMax = kResetSunMax;
    m_lightCanvas->ClearLights();
    m_lightCanvas->EndPickMode();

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

    PageButton* const pages[] = {m_iconTab, m_backgroundTab, m_environmentTab, m_reflectionTab};
    for (int i = 0; i < 4; ++i) {
        m_tabThumbnails[i] = wxBitmap();
        ShowPagePicture(pages[i], m_tabThumbnails[i]);
    }

    m_setPath.clear();
    m_setFolder.clear();
}

void MyFrame::ParseSunColour(const wxString& line)
{
    m_sunColour = ParseSunColourValue(line);
}

namespace {

// ---- reading a set file into the window, section by section -----------------

// The lights, each added and filled through the list as its own editing would.
void ReadLights(MyFrame& f, const std::vector<LightRecord>& lights)
{
    for (const LightRecord& light : lights) {
        f.m_lightCanvas->AddLight(LightRecord());
        f.m_lightCanvas->SetCurrentName(light.name);
        f.m_lightCanvas->SetCurrentColour(light.red, light.green, light.blue);
        f.m_lightCanvas->SetCurrentMultiply(light.multiplier);
        f.m_lightCanvas->SetCurrentU(light.u);
        f.m_lightCanvas->SetCurrentV(light.v);
        f.m_commentScratch = light.comment;
        f.m_lightCanvas->SetCurrentComment(f.m_commentScratch);
    }
}

// The plates, each added and filled through the list as its own editing
// would, then mirrored into the 3-D plate view.
void ReadPlates(MyFrame& f, const std::vector<PlateRecord>& plates)
{
    MyPlateCanvas& list = *f.m_plateCanvas;
    for (const PlateRecord& plate : plates) {
        list.AddPlate(PlateRecord());
        f.m_plateView->AddPlate();
        list.SetCurrentFile(plate.file);
        if (!plate.file.empty()) f.LoadPlateTexture();
        list.SetCurrentThumb(plate.thumbnail);
        list.SetCurrentPreview(plate.preview);
        list.SetCurrentU(plate.u);
        list.SetCurrentV(plate.v);
        list.SetCurrentRoll(plate.roll);
        list.SetCurrentHFov(plate.hFov);
        list.SetCurrentRealHFov(plate.realHFov);
        list.SetCurrentMultiply(plate.multiply);
        list.SetCurrentGamma(plate.gamma);
        list.SetCurrentWidth(plate.width);
        list.SetCurrentHeight(plate.height);
        list.SetCurrentDistance(plate.distance);
        f.m_commentScratch = plate.comment;
        list.SetCurrentComment(f.m_commentScratch);
    }
    MirrorPlates(list, *f.m_plateView);
    list.Refresh();
}

// Images: a name that is not a plain file name of the set folder is kept for
// writing but not loaded. Each file is decoded once, however many pages name it.
struct SetImages
{
    wxString icon, preview, maps[3];
    std::vector<std::shared_ptr<const MapFileImages>> decoded;  // icon, preview, the three maps

    const MapFileImages& Of(size_t i) const
    {
        static const MapFileImages kNothing;
        return i < decoded.size() && decoded[i] ? *decoded[i] : kNothing;
    }
};

SetImages ReadImages(MyFrame& f)
{
    SetImages images;
    images.icon = SetFileImagePath(f.m_imageFolder, f.m_header.ICOfile);
    images.preview = SetFileImagePath(f.m_imageFolder, f.m_header.PREVIEWfile);
    for (int i = 0; i < 3; ++i) images.maps[i] = SetFileImagePath(f.m_imageFolder, f.m_maps[size_t(i)].file);
    images.decoded =
        f.ReadSetImages({images.icon, images.preview, images.maps[0], images.maps[1], images.maps[2]},
                        {MAP_ALL, MAP_PREVIEW, MAP_ALL, MAP_ALL, MAP_ALL},
                        {"icon", "preview", "background", "environment", "reflection"});
    return images;
}

// The icon's tab thumbnail and preview, and the size it has.
void LoadIconImage(MyFrame& f, const SetImages& images)
{
    SetHeader& h = f.m_header;
    const wxString& iconPath = images.icon;
    h.iconLoaded = 0;
    if (iconPath.empty()) return;
    f.m_loadWidth = f.m_loadHeight = 0;
    if (f.TakeThumbnail(images.Of(0), iconPath)) {
        f.m_tabThumbnails[0] = TakePicture(f.m_previewImage);
        ShowPagePicture(f.m_iconTab, f.m_tabThumbnails[0]);
    }
    if (f.TakePreview(images.Of(0), iconPath, TAB_ICON)) {
        f.m_previewBitmaps[0] = TakePicture(f.m_previewImage);
        h.iconWidth = f.m_loadWidth;
        h.iconHeight = f.m_loadHeight;
        h.iconLoaded = 1;
    }
}

void LoadSetPreviewImage(MyFrame& f, const SetImages& images)
{
    const wxString& previewPath = images.preview;
    f.m_header.previewLoaded = 0;
    if (previewPath.empty()) return;
    f.m_loadWidth = f.m_loadHeight = 0;
    if (f.TakePreview(images.Of(1), previewPath, TAB_ICON)) {
        f.m_previewBitmaps[1] = TakePicture(f.m_previewImage);
        f.m_header.previewLoaded = 1;
    }
}

// Background, environment and reflection: tab thumbnail, preview, float copy,
// size and statistics of each.
void LoadMapImages(MyFrame& f, const SetImages& images)
{
    PageButton* const mapPages[] = {f.m_backgroundTab, f.m_environmentTab, f.m_reflectionTab};
    for (int i = 0; i < 3; ++i) {
        MapRecord& map = f.m_maps[size_t(i)];
        const int kind = i + 1;
        const wxString& mapPath = images.maps[i];
        const MapFileImages& decoded = images.Of(size_t(2 + i));
        map.loaded = 0;
        if (mapPath.empty()) continue;
        f.m_loadWidth = f.m_loadHeight = 0;
        const bool thumbnail = f.TakeThumbnail(decoded, mapPath);
        if (thumbnail) {
            f.m_tabThumbnails[kind] = TakePicture(f.m_previewImage);
            ShowPagePicture(mapPages[i], f.m_tabThumbnails[kind]);
        }
        const bool preview = f.TakePreview(decoded, mapPath, kind);
        if (preview) f.m_previewBitmaps[kind + 1] = TakePicture(f.m_previewImage);
        map.loaded = thumbnail && preview ? 1 : 0;
        if (thumbnail && !preview) {
            f.m_tabThumbnails[kind] = wxBitmap();
            ShowPagePicture(mapPages[i], f.m_tabThumbnails[kind]);
        }
        // Size and statistics belong to this map's image only.
        if (preview) {
            map.stats = f.m_loadStats;
            map.imageWidth = f.m_loadWidth;
            map.imageHeight = f.m_loadHeight;
        } else {
            map.stats = MapStats();
            map.imageWidth = map.imageHeight = 0;
        }
    }
}

// The environment and reflection previews with their maps' gamma and multiply.
void RetoneLightingPreviews(MyFrame& f)
{
    if (f.m_envImageLoaded == 1) {
        const MapRecord& env = f.m_maps[MAP_INDEX_ENVIRONMENT];
        f.RetonePreview(env.gamma, env.multi, TAB_ENVIRONMENT);
        f.m_previewBitmaps[3] = TakePicture(f.m_previewImage);
    }
    if (f.m_reflImageLoaded == 1) {
        const MapRecord& refl = f.m_maps[MAP_INDEX_REFLECTION];
        f.RetonePreview(refl.gamma, refl.multi, TAB_REFLECTION);
        f.m_previewBitmaps[4] = TakePicture(f.m_previewImage);
    }
}

} // namespace

void MyFrame::ReadSetFile(const wxString& path, const wxString& folder)
{
    // The file is read and checked before anything of the open set goes: a
    // file that is no set, or cannot be read, leaves the set, its edits and
    // its own file as they were.
    SetFileData data;
    SetFileProblem problem = SET_FILE_READ;
    if (!LoadSetFile(path, data, &problem)) {
        if (problem == SET_FILE_NOT_A_SET)
            ShowError(this, wxString::Format("The file\n%s\nis not a Qavel set file.", path), "Load Qavel");
        else
            ShowError(this, wxString::Format("The Qavel\n%s\ncannot be read.", path), "Load Qavel");
        return;
    }

    m_currentTab = TAB_ICON;
    m_bigView->currentTab = TAB_ICON;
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
    ReadLights(*this, data.lights);
    ReadPlates(*this, data.plates);

    const SetImages images = ReadImages(*this);
    LoadIconImage(*this, images);
    LoadSetPreviewImage(*this, images);
    LoadMapImages(*this, images);

    m_currentTab = TAB_ICON;
    m_bigView->currentTab = TAB_ICON;
    m_nameText->SetValue(m_header.Name);
    m_fileText->SetValue(m_header.ICOfile);
    m_commentText->SetValue(m_header.Comment);
    m_authorText->SetValue(m_header.Author);
    m_locationText->SetValue(m_header.Location);
    RetoneLightingPreviews(*this);

    TieToSetFile(path, folder);
    RefreshEditor();
    // The first Save changes the file: the user hears it now, not then.
    if (data.keptQuotes)
        ShowInformation(this,
                        wxString::Format(wxString::FromUTF8("The Qavel\n%s\nholds double quotes inside its texts, "
                                                            "which a set file cannot keep: they are kept as \u201C "
                                                            "or \u201D, and Save writes them so."),
                                         path),
                        "Load Qavel");
}

void MyFrame::TieToSetFile(const wxString& path, const wxString& folder)
{
    m_hasSetPath = 1;
    m_setPath = path;
    m_setFolder = folder;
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

    if (WriteTextFile(path, BuildSetFileText(m_header, m_maps, lights, plates, g_firstLightIsSun))) return true;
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
