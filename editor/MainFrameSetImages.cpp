// The images of a set read once each: every file the set names is decoded
// once on a worker thread, files side by side where memory allows, while the
// window shows which file and how far; the page pictures, statistics and
// float copies are taken from that decode.
#include "editor/MainFrame.h"

#include "imaging/MapImages.h"
#include "imaging/Thumbnails.h"
#include "settings/ConfigValues.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/LongWork.h"
#include "widgets/ProgressBar.h"

#include <wx/filename.h>
#include <wx/stattext.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>

namespace {

std::string NarrowPath(const wxString& path)
{
    const wxCharBuffer name = path.fn_str();
    return name.data() ? std::string(name.data()) : std::string();
}

// Names one file whatever path reaches it: its device and inode, or the path
// itself when it cannot be examined (its read then fails anyway).
wxString FileIdentity(const wxString& path)
{
    struct stat st;
    if (::stat(NarrowPath(path).c_str(), &st) != 0) return "path:" + path;
    return wxString::Format("file:%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                            static_cast<unsigned long long>(st.st_ino));
}

// MemAvailable of the system, 0 when it cannot be read.
long long AvailableMemoryBytes()
{
    std::ifstream info("/proc/meminfo");
    std::string key;
    long long kb = 0;
    std::string unit;
    while (info >> key >> kb >> unit)
        if (key == "MemAvailable:") return kb * 1024;
    return 0;
}

struct FileGroup
{
    wxString path;
    int parts = 0;
    wxString pages;              // "background, environment", for the label
    std::vector<size_t> members; // indices of the paths it serves
};

} // namespace

bool MyFrame::TakeThumbnail(const MapFileImages& images, const wxString& path)
{
    g_lastImagePath = path;
    m_previewImage = wxImage(kTabThumbnailSide, kTabThumbnailSide, true);
    if (!images.decoded || !images.thumbnail) return false;
    const wxImage picture = ToWxImage(images.thumbnail.get());
    if (!picture.IsOk()) return false;
    m_previewImage = picture;
    return true;
}

bool MyFrame::TakePreview(const MapFileImages& images, const wxString& path, int kind)
{
    g_lastImagePath = path;
    // Statistics pass on only from an image that loaded; the callers copy them
    // into the map record whatever the outcome.
    m_loadStats = MapStats();
    if (!images.decoded || !images.preview || !images.hasStats) return false;
    FIBITMAP* preview = images.preview.get();
    wxImage picture(static_cast<int>(FreeImage_GetWidth(preview)), static_cast<int>(FreeImage_GetHeight(preview)),
                    false);
    if (!picture.IsOk() || !CopyTopDownRGB(preview, picture.GetData())) return false;
    // Each page keeps a float copy of its own, also of a file it shares.
    ImagePtr copy;
    if (kind >= TAB_BACKGROUND && kind <= TAB_REFLECTION) {
        copy.reset(FreeImage_Clone(preview));
        if (!copy) return false;
    }
    m_loadWidth = images.width;
    m_loadHeight = images.height;
    m_loadStats = images.stats;
    m_previewImage = picture;
    switch (kind) {
    case TAB_BACKGROUND:
        m_bgImage = std::move(copy);
        m_bgImageLoaded = 1;
        break;
    case TAB_ENVIRONMENT:
        m_envImage = std::move(copy);
        m_envImageLoaded = 1;
        break;
    case TAB_REFLECTION:
        m_reflImage = std::move(copy);
        m_reflImageLoaded = 1;
        break;
    default: break;
    }
    return true;
}

std::vector<std::shared_ptr<const MapFileImages>> MyFrame::ReadSetImages(const std::vector<wxString>& paths,
                                                                         const std::vector<int>& partsOf,
                                                                         const std::vector<wxString>& pageNames)
{
    std::vector<std::shared_ptr<const MapFileImages>> results(paths.size());
    std::vector<FileGroup> groups;
    std::vector<wxString> identities;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty()) continue;
        const wxString identity = FileIdentity(paths[i]);
        size_t g = 0;
        while (g < groups.size() && identities[g] != identity) ++g;
        if (g == groups.size()) {
            groups.push_back({paths[i], 0, wxString(), {}});
            identities.push_back(identity);
        }
        FileGroup& group = groups[g];
        group.parts |= i < partsOf.size() ? partsOf[i] : MAP_ALL;
        if (i < pageNames.size() && !pageNames[i].empty())
            group.pages += (group.pages.empty() ? "" : ", ") + pageNames[i];
        group.members.push_back(i);
    }
    if (groups.empty()) return results;

    // Input made during the read is dropped; a close is asked at the next
    // step drawn (AskCloseDuringRead), or held until the read ends.
    LongWork working;
    struct SetReadMark
    {
        MyFrame& frame;
        explicit SetReadMark(MyFrame& f) : frame(f) { frame.m_readingSet = true; }
        ~SetReadMark()
        {
            frame.m_readingSet = false;
            if (frame.m_closeDuringRead) HoldClose(&frame);
            frame.m_closeDuringRead = false;
        }
    } readingSet(*this);
    m_readLabel->SetForegroundColour(g_colourScheme.Cfg);
    m_readLabel->SetBackgroundColour(g_colourScheme.Cbg);
    m_readBar->SetBackgroundColour(g_colourScheme.Cbg);
    m_readBar->Begin();
    auto show = [&](const wxString& label, double percent) {
        if (m_readLabel->GetLabel() != label) {
            m_readLabel->SetLabel(label);
            m_readLabel->Refresh();
        }
        // The repaints the toolkit does first would cover a bar drawn before them.
        LetWindowsDraw();
        m_readBar->Step(percent);
        m_readBar->ShowNow();
        if (readProgressObserver) readProgressObserver(label, percent);
        AskCloseDuringRead();
    };

    // Files are read side by side as far as the memory free when the read
    // starts allows (SetReadStarts).
    struct Reading
    {
        std::unique_ptr<MapReadWatch> watch = std::make_unique<MapReadWatch>();
        std::future<MapFileImages> images;
        bool started = false;
    };
    std::vector<Reading> readings(groups.size());
    std::vector<long long> sizes(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) sizes[g] = MapFileReadBytes(NarrowPath(groups[g].path));
    const std::vector<size_t> starts = SetReadStarts(sizes, AvailableMemoryBytes());
    size_t next = 0;  // the first read not started
    auto startWhatFits = [&](size_t taken) {
        for (; next < readings.size() && starts[next] <= taken; ++next) {
            Reading& r = readings[next];
            const std::string narrow = NarrowPath(groups[next].path);
            const int parts = groups[next].parts;
            MapReadWatch* watch = r.watch.get();
            r.images = std::async(std::launch::async,
                                  [watch, narrow, parts] { return ReadMapFile(narrow, parts, watch); });
            r.started = true;
        }
    };
    const double share = 100.0 / static_cast<double>(groups.size());
    auto percent = [&] {
        double done = 0.0;
        for (const Reading& r : readings)
            if (r.started) done += share * r.watch->Fraction();
        return std::min(100.0, done);
    };

    // The label names the first file not yet taken, each file in turn.
    for (size_t g = 0; g < groups.size(); ++g) {
        const FileGroup& group = groups[g];
        wxString label = "Loading " + wxFileName(group.path).GetFullName();
        if (!group.pages.empty()) label += " (" + group.pages + ")";
        startWhatFits(g);
        show(label, percent());
        Reading& r = readings[g];
        while (r.images.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
            show(label, percent());
        const auto images = std::make_shared<const MapFileImages>(r.images.get());
        for (size_t member : group.members) results[member] = images;
        show(label, g + 1 == groups.size() ? 100.0 : percent());
    }

    m_readBar->End();
    m_readLabel->SetLabel(wxEmptyString);
    return results;
}
