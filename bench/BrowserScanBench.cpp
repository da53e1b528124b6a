// The set browser's scan of a collection of 500 sets with 128 x 128 JPEG
// icons: listing, reading every set file, and the 50-pixel thumbnails; and
// the listing and reading alone.
#include <benchmark/benchmark.h>

#include "browser/BrowserDialog.h"
#include "browser/SetSummary.h"
#include "imaging/ImageFiles.h"
#include "sets/TextFiles.h"

#include <wx/filename.h>

#include <cstdlib>
#include <vector>

namespace {

// A generated collection in a temporary folder, made once per run.
class GeneratedCollection
{
public:
    static const wxString& Folder()
    {
        static GeneratedCollection collection;
        return collection.m_folder;
    }

private:
    GeneratedCollection()
    {
        char pattern[] = "/tmp/lanterra-bench-XXXXXX";
        m_root = wxString::FromUTF8(mkdtemp(pattern));
        m_folder = m_root + "/collection";
        wxFileName::Mkdir(m_folder);
        ImagePtr icon(FreeImage_Allocate(128, 128, 24));
        for (int y = 0; y < 128; ++y) {
            BYTE* p = FreeImage_GetScanLine(icon.get(), y);
            for (int x = 0; x < 128 * 3; ++x) p[x] = BYTE(x ^ y);
        }
        for (int i = 0; i < 500; ++i) {
            const wxString set = wxString::Format("%s/Set %03d", m_folder, i);
            wxFileName::Mkdir(set);
            SaveImage(icon.get(), std::string((set + "/icon.jpg").fn_str()), FIF_JPEG);
            WriteTextFileLines(set + "/set.ibl",
                               {"[Header]", "ICOfile = \"icon.jpg\"", wxString::Format("Name = \"Set %d\"", i),
                                "Author = \"bench\"", "Comment = \"a generated set\"", "GEOlat = 45.5",
                                "GEOlong = 7.25", "[Background]", "BGfile = \"bg.hdr\"", "BGmap = 1"});
        }
    }
    ~GeneratedCollection() { wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE); }

    wxString m_root;
    wxString m_folder;
};

void BM_ScanCollectionOf500(benchmark::State& state)
{
    const wxString& folder = GeneratedCollection::Folder();
    for (auto _ : state) {
        std::vector<SetSummary> sets = ScanCollectionFolder(folder);
        std::vector<wxImage> thumbnails;
        for (const SetSummary& s : sets) thumbnails.push_back(IconThumbnailImage(s.iconFile, 50));
        benchmark::DoNotOptimize(thumbnails.data());
    }
}
BENCHMARK(BM_ScanCollectionOf500)->Unit(benchmark::kMillisecond);

// The listing and the set files alone, without the icons.
void BM_ReadSetFilesOf500(benchmark::State& state)
{
    const wxString& folder = GeneratedCollection::Folder();
    for (auto _ : state) {
        std::vector<SetSummary> sets = ScanCollectionFolder(folder);
        benchmark::DoNotOptimize(sets.data());
    }
}
BENCHMARK(BM_ReadSetFilesOf500)->Unit(benchmark::kMillisecond);

} // namespace
