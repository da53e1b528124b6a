// The HDR import's first generation with the default settings: the panorama
// read from its file once, the icon, background, environment and reflection,
// and the ten pictures of the dialog, on 4096 x 2048 and 16384 x 8192 float
// panoramas. Reports the peak of memory taken, in float copies of the source.
// Then the generation's one reading of the panorama, and the single steps that
// show no progress bar of their own.
#include "bench/BenchPanorama.h"
#include "bench/ProcessMemory.h"
#include "imaging/ImageFiles.h"
#include "imaging/ToneMapping.h"
#include "import/ImportRework.h"
#include "imaging/Resample.h"
#include "import/ImportTargets.h"
#include "settings/ConfigValues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// An OpenEXR file of the benchmarks' panorama at W x H, written once per size.
std::string PanoramaFile(int W, int H)
{
    static std::map<int, std::string> files;
    std::string& path = files[W];
    if (!path.empty()) return path;
    path = "/tmp/lanterra-bench-import-" + std::to_string(W) + ".exr";
    if (access(path.c_str(), R_OK) == 0) return path;
    ImagePtr image = MakeBenchPanorama(W, H);
    SaveImage(image.get(), path, FIF_EXR);
    return path;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// What the dialog does before it is shown: load, generate, make its pictures.
// Gives the seconds its read took.
double FirstGenerationOfFile(const std::string& path)
{
    const Clock::time_point start = Clock::now();
    ImagePtr source = LoadPanorama(wxString(path));
    const double read = SecondsSince(start);
    FirstGeneration out;
    SetConfigurationDefaults();
    if (!source || !GenerateTargets(source.get(), g_mapSettings, out, nullptr, nullptr)) return read;
    if (out.sourcePictures.empty()) benchmark::DoNotOptimize(TargetDisplayImages(source.get(), {{0, 0}, {50, 50}}).data());
    for (FIBITMAP* image : {out.background.get(), out.environment.get(), out.reflection.get()})
        benchmark::DoNotOptimize(TargetDisplayImages(image, {{0, 0}, {50, 50}}).data());
    benchmark::DoNotOptimize(TargetDisplayImage(out.icon.get(), 128, 128).get());
    benchmark::DoNotOptimize(TargetDisplayImage(out.icon.get(), 50, 50).get());
    return read;
}

void BM_ImportFirstGeneration(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0)), H = W / 2;
    const std::string path = PanoramaFile(W, H);
    double peakCopies = 0;
    for (auto _ : state) {
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        FirstGenerationOfFile(path);
        peakCopies = std::max(peakCopies, double(StatusBytes("VmHWM") - before) / (12.0 * W * H));
    }
    state.counters["peak_float_copies"] = peakCopies;
}
BENCHMARK(BM_ImportFirstGeneration)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The dialog's ready time beside the panorama's read: the read alone
// (LoadPanorama) and the whole work before the dialog shows, in turns, the
// best of each kept, with the peak of the whole in float copies. The read
// swings from run to run by more than the work after it takes, so each
// import's ready time is also taken over its own read (the median of the
// runs, `ready_over_own_read`).
void BM_ImportReadyBesideRead(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0)), H = W / 2;
    const std::string path = PanoramaFile(W, H);
    double read = 1e9, ready = 1e9, peakCopies = 0;
    std::vector<double> ownRatios;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(LoadPanorama(wxString(path)).get());
        read = std::min(read, SecondsSince(start));
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        start = Clock::now();
        const double ownRead = FirstGenerationOfFile(path);
        const double whole = SecondsSince(start);
        ready = std::min(ready, whole);
        ownRatios.push_back(whole / ownRead);
        peakCopies = std::max(peakCopies, double(StatusBytes("VmHWM") - before) / (12.0 * W * H));
    }
    std::sort(ownRatios.begin(), ownRatios.end());
    state.counters["read_s"] = read;
    state.counters["ready_s"] = ready;
    state.counters["ready_over_read"] = ready / read;
    state.counters["ready_over_own_read"] = ownRatios.empty() ? 0.0 : ownRatios[ownRatios.size() / 2];
    state.counters["peak_float_copies"] = peakCopies;
}
BENCHMARK(BM_ImportReadyBesideRead)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The generation alone, from a panorama already in memory.
void BM_ImportGenerateTargets(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    SetConfigurationDefaults();
    for (auto _ : state) {
        FirstGeneration out;
        benchmark::DoNotOptimize(GenerateTargets(pano, g_mapSettings, out, nullptr, nullptr));
    }
}
BENCHMARK(BM_ImportGenerateTargets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The generation's one reading of a W x W/2 panorama: the environment, the
// view and tab pictures and the half-size reflection, with the maxima.
void BM_ImportReadOnce(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0)), H = W / 2;
    static std::map<int, ImagePtr> panoramas;
    ImagePtr& pano = panoramas[W];
    if (!pano) pano = MakeBenchPanorama(W, H);
    const std::vector<ImageSize> sizes = {{360, 180}, {500, 250}, {50, 50}, {W / 2, H / 2}};
    for (auto _ : state) {
        PixelMaxima maxima;
        benchmark::DoNotOptimize(BoxRescaleImages(pano.get(), sizes, &maxima).data());
    }
}
BENCHMARK(BM_ImportReadOnce)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

// The steps of the generation and the reworking operations that show no bar
// of their own, one by one on the 4096 x 2048 panorama: which of them take
// long enough to need one.
void BM_ImportStep(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    SetConfigurationDefaults();
    const MapSettings& bg = g_mapSettings[MAP_BACKGROUND];
    const MapSettings& ev = g_mapSettings[MAP_ENVIRONMENT];
    const int W = 4096, H = 2048;
    ImagePtr background = MakeBackground(pano, bg, nullptr);
    const std::string path = PanoramaFile(W, H);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: benchmark::DoNotOptimize(LoadPanorama(wxString(path)).get()); break;
        case 1: benchmark::DoNotOptimize(MakeFirstIcon(pano, 128).get()); break;
        case 2: benchmark::DoNotOptimize(MakeBackground(pano, bg, nullptr).get()); break;
        case 3: benchmark::DoNotOptimize(MakeEnvironmentMap(pano, 360, 180, ev.Blur, nullptr).get()); break;
        case 4: benchmark::DoNotOptimize(BoxRescaleToFloat(pano, W / 2, H / 2).get()); break;
        case 5: benchmark::DoNotOptimize(ScaleImage(pano, W / 2, H / 2).get()); break;
        case 6: benchmark::DoNotOptimize(RemakeFromSource(pano, W, H).get()); break;
        case 7: benchmark::DoNotOptimize(ApplyToneOperator(pano, 4, 1.0f, 0.0f, 2.2f).get()); break;
        case 8: benchmark::DoNotOptimize(TransferHueSaturation(pano, background.get(), 2.2, true, true)); break;
        }
    }
    static const char* const names[] = {"load EXR",          "icon",          "background (Hable)",
                                        "environment 360x180", "reflection 1/2", "scale 1/2",
                                        "remake at full size", "tone map (Hable)", "hue and saturation"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_ImportStep)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
