// Map and preview images of the editor pages: the loaders the set reader and
// the page commands share, the preview maker and the histogram.
#include "editor/MainFrame.h"

#include "widgets/SetFolderCopy.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"
#include "imaging/MapImages.h"
#include "imaging/Thumbnails.h"
#include "sets/Paths.h"
#include "sets/SetFileFormat.h"
#include "settings/ConfigValues.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/ImageFrames.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

ImagePtr LoadImageAt(const wxString& path, ImageProblem* problem = nullptr)
{
    return LoadImageFile(NarrowPath(path), nullptr, problem);
}

// The "Load Image" dialog of the page commands: the chosen path, or empty.
wxString ChooseImage(MyFrame& frame)
{
    FileRequest request;
    request.title = "Load Image";
    request.folder = g_currentCollectionFolder;
    request.wildcard = "all files (*.*)|*.*";
    return ChooseFile(&frame, request);
}

// A bitmap of the picture a loader left in the hand-over image, which is emptied.
wxBitmap TakeHandOver(wxImage& handOver)
{
    wxBitmap picture = handOver.IsOk() ? wxBitmap(handOver, 24) : wxBitmap();
    handOver.Destroy();
    return picture;
}

// The image the user chose, as the set will find it. False when nothing is
// to be loaded.
bool BringIntoSetFolder(MyFrame& frame, const wxString& chosen, wxString& path, wxString& name)
{
    return BringIntoFolder(&frame, frame.m_imageFolder, chosen, path, name) == BringOutcome::Ready;
}

// The message names the loader's reason when it refused the file.
void TellUnreadableImage(MyFrame& frame, const wxString& path, ImageProblem problem = ImageProblem::kNone)
{
    ShowError(&frame, WithImageProblem(wxString::Format("The image\n%s\ncannot be read.", path), problem),
              "Load Image");
}

// The picked file decoded, or null after telling the user it is no image.
ImagePtr ReadPickedImage(MyFrame& frame, const wxString& chosen)
{
    g_lastImagePath = chosen;
    ImageProblem problem = ImageProblem::kNone;
    ImagePtr image = LoadImageAt(chosen, &problem);
    if (!image) TellUnreadableImage(frame, chosen, problem);
    return image;
}

// Forgets the float copy of a map whose new image did not load, so that no
// tool works on the map it replaced.
void DropFloatCopy(MyFrame& frame, int tab)
{
    switch (tab) {
    case TAB_BACKGROUND:
        frame.m_bgImage.reset();
        frame.m_bgImageLoaded = 0;
        break;
    case TAB_ENVIRONMENT:
        frame.m_envImage.reset();
        frame.m_envImageLoaded = 0;
        break;
    case TAB_REFLECTION:
        frame.m_reflImage.reset();
        frame.m_reflImageLoaded = 0;
        break;
    default: break;
    }
}

} // namespace

bool MyFrame::LoadThumbnail(const wxString& path)
{
    g_lastImagePath = path;
    m_previewImage = wxImage(kTabThumbnailSide, kTabThumbnailSide, true);
    ImagePtr image = LoadImageAt(path);
    return image && LoadThumbnail(image.get());
}

bool MyFrame::LoadThumbnail(FIBITMAP* image)
{
    m_previewImage = wxImage(kTabThumbnailSide, kTabThumbnailSide, true);
    ImagePtr thumb = MakeTabThumbnail(image, kTabThumbnailSide);
    ImagePtr square = PutInTopLeftCorner(thumb.get(), kTabThumbnailSide);
    const wxImage picture = ToWxImage(square.get());
    if (!picture.IsOk()) return false;
    m_previewImage = picture;
    return true;
}

bool MyFrame::LoadPreview(const wxString& path, int kind)
{
    g_lastImagePath = path;
    // Statistics pass on only from an image that loaded; the callers copy them
    // into the map record whatever the outcome.
    m_loadStats = MapStats();
    ImagePtr image = LoadImageAt(path);
    return image && LoadPreview(image.get(), kind);
}

bool MyFrame::LoadPreview(FIBITMAP* image, int kind)
{
    m_loadStats = MapStats();
    ImagePtr preview;
    MapStats stats;
    if (!MakePreviewAndStats(image, preview, stats)) return false;
    wxImage picture(static_cast<int>(FreeImage_GetWidth(preview.get())),
                    static_cast<int>(FreeImage_GetHeight(preview.get())), false);
    if (!picture.IsOk() || !CopyTopDownRGB(preview.get(), picture.GetData())) return false;

    m_loadWidth = static_cast<int>(FreeImage_GetWidth(image));
    m_loadHeight = static_cast<int>(FreeImage_GetHeight(image));
    m_loadStats = stats;
    m_previewImage = picture;
    switch (kind) {
    case TAB_BACKGROUND:
        m_bgImage = std::move(preview);
        m_bgImageLoaded = 1;
        break;
    case TAB_ENVIRONMENT:
        m_envImage = std::move(preview);
        m_envImageLoaded = 1;
        break;
    case TAB_REFLECTION:
        m_reflImage = std::move(preview);
        m_reflImageLoaded = 1;
        break;
    default: break;
    }
    return true;
}

void MyFrame::RetonePreview(float gamma, float gain, int kind)
{
    FIBITMAP* source = nullptr;
    if (kind == TAB_ENVIRONMENT && m_envImageLoaded == 1) source = m_envImage.get();
    if (kind == TAB_REFLECTION && m_reflImageLoaded == 1) source = m_reflImage.get();
    // Without a float copy there is no picture to hand over, not an old one.
    m_previewImage.Destroy();
    if (!source) return;
    wxImage picture(static_cast<int>(FreeImage_GetWidth(source)), static_cast<int>(FreeImage_GetHeight(source)),
                    false);
    if (!picture.IsOk() || !RetoneToRGB(source, gamma, gain, picture.GetData())) return;
    m_previewImage = picture;
    if (m_histogramOn == 1) {
        m_histogram->Show();
        ComputeHistogram();
    }
}

void MyFrame::ComputeHistogram()
{
    HistogramCounts counts{};
    int lastBin = kHistogramBins - 1;
    switch (m_currentTab) {
    case TAB_BACKGROUND:
        if (m_maps[MAP_INDEX_BACKGROUND].loaded == 1 && m_previewBitmaps[2].IsOk()) {
            const wxImage picture = m_previewBitmaps[2].ConvertToImage();
            CountByteHistogram(picture.GetData(), picture.GetWidth(), picture.GetHeight(), counts);
        }
        break;
    case TAB_ENVIRONMENT:
        if (m_envImageLoaded == 1) {
            const MapRecord& map = m_maps[MAP_INDEX_ENVIRONMENT];
            CountFloatHistogram(m_envImage.get(), map.gamma, map.multi, counts);
        }
        break;
    case TAB_REFLECTION:
        if (m_reflImageLoaded == 1) {
            const MapRecord& map = m_maps[MAP_INDEX_REFLECTION];
            CountFloatHistogram(m_reflImage.get(), map.gamma, map.multi, counts);
        }
        lastBin = kHistogramBins - 2;
        break;
    default: break;
    }
    std::copy(counts.begin(), counts.end(), m_histogram->meanCounts);
    std::fill_n(m_histogram->redCounts, kHistogramBins, 0);
    std::fill_n(m_histogram->greenCounts, kHistogramBins, 0);
    std::fill_n(m_histogram->blueCounts, kHistogramBins, 0);
    m_histogram->maxRed = m_histogram->maxGreen = m_histogram->maxBlue = 0.0f;
    m_histogram->maxCount = static_cast<float>(HistogramMaximum(counts, lastBin));
    m_histogram->Refresh();
}

void MyFrame::OnLoadMapImage(wxCommandEvent&)
{
    const wxString chosen = ChooseImage(*this);
    if (chosen.empty()) return;
    if (m_currentTab == TAB_PLATES) {
        RefreshEditor();
        return;
    }
    // Decoded before anything is copied or changed: a file that is no image
    // leaves the page showing the map the set still has.
    ImagePtr image = ReadPickedImage(*this, chosen);
    wxString path, name;
    if (!image || !BringIntoSetFolder(*this, chosen, path, name)) {
        RefreshEditor();
        return;
    }
    g_lastImagePath = path;
    m_loadWidth = m_loadHeight = 0;
    // Each loader leaves its picture in the hand-over image: the thumbnail is
    // taken before the preview replaces it.
    const int tab = m_currentTab;
    const bool thumbnail = LoadThumbnail(image.get());
    const wxBitmap thumb = thumbnail ? TakeHandOver(m_previewImage) : wxBitmap();
    m_previewImage.Destroy();
    const bool preview = LoadPreview(image.get(), tab);
    const bool shown = thumbnail && preview;
    // A map that did not load shows no picture of the one it replaced.
    m_tabThumbnails[tab] = shown ? thumb : wxBitmap();
    m_previewBitmaps[tab == TAB_ICON ? 0 : tab + 1] = preview ? TakeHandOver(m_previewImage) : wxBitmap();
    if (tab == TAB_ICON) {
        m_header.ICOfile = name;
        ShowPagePicture(m_iconTab, m_tabThumbnails[0]);
        if (preview) {
            m_header.iconWidth = m_loadWidth;
            m_header.iconHeight = m_loadHeight;
        }
        m_header.iconLoaded = shown ? 1 : 0;
    } else {
        MapRecord& map = m_maps[size_t(MapIndexOfTab(m_currentTab))];
        PageButton* const buttons[] = {m_backgroundTab, m_environmentTab, m_reflectionTab};
        ShowPagePicture(buttons[tab - 1], m_tabThumbnails[tab]);
        if (!preview) DropFloatCopy(*this, tab);
        map.file = name;
        map.loaded = shown ? 1 : 0;
        map.imageWidth = m_loadWidth;
        map.imageHeight = m_loadHeight;
        map.stats = m_loadStats;
    }
    if (!shown) TellUnreadableImage(*this, chosen);
    RefreshEditor();
}

void MyFrame::OnLoadPreviewImage(wxCommandEvent&)
{
    const wxString chosen = ChooseImage(*this);
    if (chosen.empty()) return;
    wxString path, name;
    if (m_currentTab == TAB_ICON) {
        ImagePtr image = ReadPickedImage(*this, chosen);
        if (image && BringIntoSetFolder(*this, chosen, path, name)) {
            g_lastImagePath = path;
            m_header.PREVIEWfile = name;
            m_loadWidth = m_loadHeight = 0;
            const bool preview = LoadPreview(image.get(), TAB_ICON);
            m_previewBitmaps[1] = preview ? TakeHandOver(m_previewImage) : wxBitmap();
            m_header.previewLoaded = preview ? 1 : 0;
            m_showSetPreview = preview ? 1 : 0;
            if (!preview) TellUnreadableImage(*this, chosen);
        }
    }
    RefreshEditor();
}

void MyFrame::OnMakePreview(wxCommandEvent&)
{
    const wxString& backgroundFile = m_maps[MAP_INDEX_BACKGROUND].file;
    const wxString previewName = PreviewNameFromBackground(backgroundFile);
    // The preview is written into the set's folder only, under a plain file
    // name; a name made from a background name with folders in it writes nothing.
    if (m_maps[MAP_INDEX_BACKGROUND].loaded != 1 || m_imageFolder.empty() || !IsSinglePathComponent(previewName)) {
        RefreshEditor();
        return;
    }
    ImagePtr background = LoadImageAt(JoinPath(m_imageFolder, backgroundFile));
    if (!background) {
        RefreshEditor();
        return;
    }
    const wxString target = JoinPath(m_imageFolder, previewName);
    if (!MayReplaceInSetFolder(this, target)) {
        RefreshEditor();
        return;
    }
    ImagePtr scaled = MakeSetPreview(background.get());
    background.reset();
    if (!scaled || !SaveImage(scaled.get(), NarrowPath(target), FreeImage_GetFIFFromFormat("jpeg"))) {
        RefreshEditor();
        return;
    }
    scaled.reset();

    m_header.PREVIEWfile = previewName;
    m_currentTab = TAB_ICON;
    m_loadWidth = m_loadHeight = 0;
    if (LoadPreview(target, TAB_ICON)) {
        m_previewBitmaps[1] = TakeHandOver(m_previewImage);
        RefreshEditor();
        m_header.previewLoaded = 1;
        m_showSetPreview = 1;
        m_previewText->SetValue(m_header.PREVIEWfile);
    } else {
        m_header.previewLoaded = 0;
        m_showSetPreview = 0;
    }
    RefreshEditor();
}

void MyFrame::OnHistogramSwitch(wxCommandEvent&)
{
    if (m_histogramOn == 0) {
        m_histogramSwitch->lit = 1;
        m_histogramSwitch->latched = 1;
        m_histogramOn = 1;
        ComputeHistogram();
        m_histogram->Show();
        m_histogram->Refresh();
    } else {
        m_histogramSwitch->lit = 0;
        m_histogramSwitch->latched = 0;
        m_histogramOn = 0;
        m_histogram->Hide();
    }
    m_histogramSwitch->Refresh();
}
