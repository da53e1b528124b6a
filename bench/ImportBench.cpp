// The HDR import's first generation with the default settings: the panorama
// read from its file once, the icon, background, environment and reflection,
// and the ten pictures of the dialog, on 4096 x 2048 and 16384 x 8192 float
// panoramas. Reports the peak of memory taken, in float copies of the source.
#include "bench/BenchPanorama.h"
#include "imaging/ImageFiles.h"
#include "import/ImportRework.h"
#include "import/ImportTargets.h"
#include "settings/ConfigValues.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

// Resident and peak resident memory of this process in bytes.
long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.compare(0, wanted.size(), wanted) == 0) return std::stol(line.substr(wanted.size())) * 1024;
    return 0;
}

// Starts a new peak at what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

// What the dialog does before it is shown: load, generate, make its pictures.
void FirstGenerationOfFile(const std::string& path)
{
    ImagePtr source = LoadPanorama(wxString(path));
    FirstGeneration out;
    SetConfigurationDefaults();
    if (!source || !GenerateTargets(source.get(), g_mapSettings, out, nullptr, nullptr)) return;
    for (FIBITMAP* image : {source.get(), out.background.get(), out.environment.get(), out.reflection.get()}) {
        benchmark::DoNotOptimize(TargetDisplayImage(image, 0, 0).get());
        benchmark::DoNotOptimize(TargetDisplayImage(image, 50, 50).get());
    }
    benchmark::DoNotOptimize(TargetDisplayImage(out.icon.get(), 128, 128).get());
    benchmark::DoNotOptimize(TargetDisplayImage(out.icon.get(), 50, 50).get());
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

} // namespace
