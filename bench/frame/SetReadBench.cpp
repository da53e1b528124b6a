// Reading a set in a shown main window until every page is ready: a 16384 x
// 8192 JPEG background with an 8192 x 4096 Radiance reflection beside the
// decode of those two files (both ratios from one run), the same files
// written as an import writes them; large OpenEXR panoramas: three 8192 x
// 4096 or 16384 x 8192 maps in three files, one map file for all three.
// Beside those: one decode of the map file alone, the engine's whole work on
// the file with its peak, and the memory floor (one read and one write of the
// float image on the engine's threads).
// Reports the peak of resident memory in float copies of one map. Run under
// xvfb-run; the files stay in /tmp.
#include "bench/ProcessMemory.h"
#include "editor/MainFrame.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"
#include "imaging/MapImages.h"
#include "imaging/Thumbnails.h"
#include "imaging/RowThreads.h"
#include "settings/ConfigValues.h"
#include "widgets/SkinBitmaps.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kFolder = "/tmp/lanterra-bench-sets";

// A W x H sky with noise, a sun and a bright patch; `variant` changes the
// colours so that the files of one set differ.
std::string MapFile(int W, int variant)
{
    const int H = W / 2;
    const std::string path = kFolder + "/map-" + std::to_string(W) + "-" + std::to_string(variant) + ".exr";
    if (access(path.c_str(), R_OK) == 0) return path;
    ::mkdir(kFolder.c_str(), 0755);
    ImagePtr img = NewImage(FIT_RGBF, W, H);
    const float tint = 1.0f + 0.1f * variant;
    ParallelRanges(0, H, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            std::mt19937 rng(7 + y + 100000 * variant);
            std::uniform_real_distribution<float> noise(0.0f, 0.05f);
            FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
            const float t = static_cast<float>(y) / (H - 1);
            for (int x = 0; x < W; ++x)
                line[x] = FIRGBF{(0.08f + 0.82f * t + noise(rng)) * tint, 0.06f + 0.89f * t + noise(rng),
                                 0.05f + 1.15f * t + noise(rng)};
        }
    });
    const int sun = W / 400 + 1;
    for (int y = H * 3 / 4; y < H * 3 / 4 + sun; ++y)
        for (int x = W / 4; x < W / 4 + sun; ++x)
            reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y))[x] = FIRGBF{2e4f, 1.9e4f, 1.7e4f};
    SaveImage(img.get(), path, FIF_EXR);
    return path;
}

// A W x W/2 photograph-like 24-bit sky: smooth light with a fine texture,
// so that it compresses as a real panorama does (a few MB as JPEG).
ImagePtr ByteSky(int W)
{
    const int H = W / 2;
    ImagePtr img = NewImage(FIT_BITMAP, W, H, 24);
    ParallelRanges(0, H, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            BYTE* p = FreeImage_GetScanLine(img.get(), y);
            const double t = static_cast<double>(y) / (H - 1);
            for (int x = 0; x < W; ++x, p += 3) {
                const double texture = 6.0 * std::sin(x * 0.05) * std::sin(y * 0.07);
                p[FI_RGBA_RED] = static_cast<BYTE>(std::clamp(40.0 + 150.0 * t + texture, 0.0, 255.0));
                p[FI_RGBA_GREEN] = static_cast<BYTE>(std::clamp(60.0 + 140.0 * t + texture, 0.0, 255.0));
                p[FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp(90.0 + 160.0 * t - texture, 0.0, 255.0));
            }
        }
    });
    return img;
}

std::string JpegSky(int W)
{
    const std::string path = kFolder + "/sky-" + std::to_string(W) + ".jpg";
    if (access(path.c_str(), R_OK) == 0) return path;
    ::mkdir(kFolder.c_str(), 0755);
    SaveImage(ByteSky(W).get(), path, FIF_JPEG);
    return path;
}

// The float sky of MapFile(W, index) as a Radiance file.
std::string HdrSky(int W, int index = 1)
{
    const std::string path =
        kFolder + "/sky-" + std::to_string(W) + (index == 1 ? "" : "-" + std::to_string(index)) + ".hdr";
    if (access(path.c_str(), R_OK) == 0) return path;
    ImagePtr img = LoadImageFile(MapFile(W, index));
    SaveImage(img.get(), path, FIF_HDR);
    return path;
}

// A set folder whose maps name the given files (linked into it); an empty
// name leaves its map out.
std::string SetFile(const std::string& name, const std::string& bg, const std::string& env, const std::string& refl)
{
    const std::string folder = kFolder + "/" + name;
    ::mkdir(folder.c_str(), 0755);
    auto link = [&](const std::string& file) {
        const std::string base = file.substr(file.find_last_of('/') + 1);
        const std::string target = folder + "/" + base;
        if (access(target.c_str(), R_OK) != 0) (void)::symlink(file.c_str(), target.c_str());
        return base;
    };
    const std::string path = folder + "/set.ibl";
    std::ofstream out(path, std::ios::binary);
    out << "[Header]\r\nName = \"" << name << "\"\r\n\r\n";
    if (!bg.empty()) out << "[Background]\r\nBGfile = \"" << link(bg) << "\"\r\nBGmap = 1\r\n\r\n";
    if (!env.empty())
        out << "[Enviroment]\r\nEVfile = \"" << link(env)
            << "\"\r\nEVmap = 1\r\nEVmulti = 1.0\r\nEVgamma = 1.0\r\n\r\n";
    if (!refl.empty())
        out << "[Reflection]\r\nREFfile = \"" << link(refl)
            << "\"\r\nREFmap = 1\r\nREFmulti = 1.0\r\nREFgamma = 1.0\r\n";
    return path;
}

MyFrame* Frame()
{
    static MyFrame* frame = [] {
        InitImageFileIO();
        FreeImage_Initialise(FALSE);
        SetConfigurationDefaults();
        SetDefaultColours();
        const wxString skins = wxString(LANTERRA_BUILD_DIR) + "/img";
        if (wxFileName::DirExists(skins)) {
            MyFrame::SetIconFolder(skins);
            SkinBitmaps::Load(skins + "/");
        }
        MyFrame* f = new MyFrame("Lanterra");
        f->m_startupDone = 1;
        f->StartEmptySet();
        f->RefreshEditor();
        f->Show();
        return f;
    }();
    return frame;
}

// Lets the window draw what the read left it.
void ShowWindow(MyFrame* frame)
{
    frame->Refresh();
    frame->Update();
    wxTheApp->ProcessPendingEvents();
    wxYield();
}

void ReadSet(benchmark::State& state, const std::string& path, int W)
{
    MyFrame* frame = Frame();
    const wxString folder = wxFileName(wxString(path)).GetPath();
    double peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        frame->ResetSet();
        ShowWindow(frame);
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        state.ResumeTiming();
        frame->ReadSetFile(wxString(path), folder);
        ShowWindow(frame);
        peak = std::max(peak, double(StatusBytes("VmHWM") - before) / (12.0 * W * (W / 2)));
    }
    state.counters["peak_float_copies"] = peak;
    state.counters["all_loaded"] = frame->m_maps[0].loaded + frame->m_maps[1].loaded + frame->m_maps[2].loaded;
}

// A set of a 16384 x 8192 JPEG background and an 8192 x 4096 Radiance
// reflection. Each iteration first decodes the two files alone, one after the
// other, then reads the set in the shown window. Counters: the best decode
// and read times, read over decode, and the read's peak of resident memory
// over the decoded pixels (the background's bytes and the reflection's floats).
void BM_ReadJpegHdrSet(benchmark::State& state)
{
    MyFrame* frame = Frame();
    const std::string bg = JpegSky(16384), refl = HdrSky(8192);
    const std::string path = SetFile("jpeg-hdr-16384", bg, "", refl);
    const wxString folder = wxFileName(wxString(path)).GetPath();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    double decodeBest = 1e9, readBest = 1e9, peak = 0.0, pixels = 0.0;
    for (auto _ : state) {
        pixels = 0.0;
        const Clock::time_point start = Clock::now();
        for (const std::string& file : {bg, refl}) {
            ImagePtr image = LoadImageFile(file);
            if (!image) state.SkipWithError("a file of the set does not load");
            else pixels += double(FreeImage_GetPitch(image.get())) * FreeImage_GetHeight(image.get());
        }
        decodeBest = std::min(decodeBest, seconds(start, Clock::now()));

        frame->ResetSet();
        ShowWindow(frame);
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        const Clock::time_point read = Clock::now();
        frame->ReadSetFile(wxString(path), folder);
        ShowWindow(frame);
        const double took = seconds(read, Clock::now());
        readBest = std::min(readBest, took);
        peak = std::max(peak, double(StatusBytes("VmHWM") - before));
        state.SetIterationTime(took);
    }
    state.counters["decode_s"] = decodeBest;
    state.counters["read_s"] = readBest;
    state.counters["read_over_decode"] = readBest / decodeBest;
    state.counters["peak_over_pixels"] = peak / pixels;
    state.counters["all_loaded"] = frame->m_maps[0].loaded + frame->m_maps[2].loaded;
}
BENCHMARK(BM_ReadJpegHdrSet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What an import's OK would gain by handing the images it holds to the set it
// opens, for the default formats (JPEG background, Radiance maps): the time
// of writing the two files, of reading the set they make, and how far the
// statistics of the held images lie from those of the files written.
void BM_ImportedSetReread(benchmark::State& state)
{
    MyFrame* frame = Frame();
    ImagePtr background = ByteSky(16384);
    ImagePtr reflection = LoadImageFile(MapFile(8192, 1));
    const std::string folder = kFolder + "/imported";
    ::mkdir(folder.c_str(), 0755);
    const std::string bg = folder + "/sky_Bg.jpg", refl = folder + "/sky_Ref.hdr";
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    double writeBest = 1e9, readBest = 1e9;
    std::string set;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        SaveImage(background.get(), bg, FIF_JPEG);
        SaveImage(reflection.get(), refl, FIF_HDR);
        writeBest = std::min(writeBest, seconds(start, Clock::now()));
        if (set.empty()) set = SetFile("imported", bg, "", refl);
        frame->ResetSet();
        ShowWindow(frame);
        const Clock::time_point read = Clock::now();
        frame->ReadSetFile(wxString(set), wxFileName(wxString(set)).GetPath());
        ShowWindow(frame);
        const double took = seconds(read, Clock::now());
        readBest = std::min(readBest, took);
        state.SetIterationTime(took);
    }
    ImagePtr preview;
    MapStats held[2];
    MakePreviewAndStats(background.get(), preview, held[0]);
    MakePreviewAndStats(reflection.get(), preview, held[1]);
    const MapStats& file0 = frame->m_maps[0].stats;
    const MapStats& file1 = frame->m_maps[2].stats;
    state.counters["write_s"] = writeBest;
    state.counters["read_s"] = readBest;
    state.counters["bg_mean_held"] = held[0].mean;
    state.counters["bg_mean_file"] = file0.mean;
    state.counters["bg_min_held"] = held[0].minimum;
    state.counters["bg_min_file"] = file0.minimum;
    state.counters["refl_mean_held"] = held[1].mean;
    state.counters["refl_mean_file"] = file1.mean;
    state.counters["refl_max_held"] = held[1].maximum;
    state.counters["refl_max_file"] = file1.maximum;
}
BENCHMARK(BM_ImportedSetReread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ReadSetOneFile(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    const std::string map = MapFile(W, 0);
    ReadSet(state, SetFile("one-file-" + std::to_string(W), map, map, map), W);
}
BENCHMARK(BM_ReadSetOneFile)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReadSetThreeFiles(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    ReadSet(state, SetFile("three-files-" + std::to_string(W), MapFile(W, 0), MapFile(W, 1), MapFile(W, 2)), W);
}
BENCHMARK(BM_ReadSetThreeFiles)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A set of three Radiance maps, read by bands like the OpenEXR ones.
void BM_ReadSetThreeRadianceFiles(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    ReadSet(state, SetFile("three-radiance-" + std::to_string(W), HdrSky(W, 0), HdrSky(W, 1), HdrSky(W, 2)), W);
}
BENCHMARK(BM_ReadSetThreeRadianceFiles)
    ->Arg(8192)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// One decode of the map file, nothing after it.
void BM_DecodeMapAlone(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    const std::string map = MapFile(W, 0);
    double peak = 0.0;
    for (auto _ : state) {
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        ImagePtr image = LoadImageFile(map);
        benchmark::DoNotOptimize(image.get());
        peak = std::max(peak, double(StatusBytes("VmHWM") - before) / (12.0 * W * (W / 2)));
    }
    state.counters["peak_float_copies"] = peak;
}
BENCHMARK(BM_DecodeMapAlone)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The engine's whole work on one map file without the window: the decode,
// the thumbnail, the preview and the statistics, with its peak of resident
// memory in float copies of the map.
void BM_MapFileImages(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    const std::string map = MapFile(W, 0);
    double peak = 0.0;
    for (auto _ : state) {
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        benchmark::DoNotOptimize(ReadMapFile(map).preview.get());
        peak = std::max(peak, double(StatusBytes("VmHWM") - before) / (12.0 * W * (W / 2)));
    }
    state.counters["peak_float_copies"] = peak;
}
BENCHMARK(BM_MapFileImages)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ReadMapFile's band road and the whole decode of the same file
// (LoadImageFile), one after the other in each iteration, the best of each:
// "x_decode" is the band read's time over the decode's, so that the ratio
// holds on a busy machine; "peak_float_copies" the band read's peak.
void BM_MapFileImagesBesideDecode(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    const std::string map = MapFile(W, 0);
    auto seconds = [](std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    double decode = 1e30, bands = 1e30, peak = 0.0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        {
            ImagePtr image = LoadImageFile(map);
            benchmark::DoNotOptimize(image.get());
        }
        decode = std::min(decode, seconds(t));
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadMapFile(map).preview.get());
        bands = std::min(bands, seconds(t));
        peak = std::max(peak, double(StatusBytes("VmHWM") - before) / (12.0 * W * (W / 2)));
    }
    state.counters["decode_ms"] = decode * 1e3;
    state.counters["bands_ms"] = bands * 1e3;
    state.counters["x_decode"] = bands / decode;
    state.counters["peak_float_copies"] = peak;
}
BENCHMARK(BM_MapFileImagesBesideDecode)
    ->Arg(8192)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

// The steps after the decode alone, on the decoded image.
void BM_MapStepsAfterDecode(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    ImagePtr image = LoadImageFile(MapFile(W, 0));
    for (auto _ : state) {
        ImagePtr thumb = MakeTabThumbnail(image.get(), kTabThumbnailSide);
        ImagePtr preview = PrepareDisplayImage(image.get(), 0, 0);
        MapStats stats;
        ComputeMapStats(image.get(), stats);
        benchmark::DoNotOptimize(preview.get());
        benchmark::DoNotOptimize(thumb.get());
    }
}
BENCHMARK(BM_MapStepsAfterDecode)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps after the decode of the 16384 x 8192 JPEG background, each timed:
// the tab thumbnail, then the preview with the statistics.
void BM_ByteMapStepsAfterDecode(benchmark::State& state)
{
    ImagePtr image = LoadImageFile(JpegSky(16384));
    using Clock = std::chrono::steady_clock;
    double thumbnail = 1e9, preview = 1e9;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        ImagePtr thumb = MakeTabThumbnail(image.get(), kTabThumbnailSide);
        const Clock::time_point b = Clock::now();
        ImagePtr fitted;
        MapStats stats;
        MakePreviewAndStats(image.get(), fitted, stats);
        const Clock::time_point c = Clock::now();
        thumbnail = std::min(thumbnail, std::chrono::duration<double>(b - a).count());
        preview = std::min(preview, std::chrono::duration<double>(c - b).count());
        benchmark::DoNotOptimize(fitted.get());
    }
    state.counters["thumbnail_s"] = thumbnail;
    state.counters["preview_stats_s"] = preview;
}
BENCHMARK(BM_ByteMapStepsAfterDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One read and one write of the map's float image, both already touched.
void BM_MapMemoryFloor(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0)), H = W / 2;
    ImagePtr src = NewImage(FIT_RGBF, W, H), dst = NewImage(FIT_RGBF, W, H);
    // Untouched pages all read as the one zero page: give the source its own.
    ParallelRanges(0, H, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) std::memset(FreeImage_GetScanLine(src.get(), y), 1, 12 * static_cast<size_t>(W));
    });
    auto pass = [&] {
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y)
                std::memcpy(FreeImage_GetScanLine(dst.get(), y), FreeImage_GetScanLine(src.get(), y),
                            12 * static_cast<size_t>(W));
        });
    };
    pass();
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MapMemoryFloor)->Arg(8192)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
