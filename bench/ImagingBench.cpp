// Speed of image files, tone mapping and display conversion on a 4096 x 2048
// float panorama made in code.
#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneMapping.h"
#include "bench/BenchPanorama.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program's seven formats: LdrFormat 0..3, then HdrFormat 0..2.
FREE_IMAGE_FORMAT FormatAt(int i) { return i < 4 ? LdrFormatToFif(i) : HdrFormatToFif(i - 4); }
std::string ExtensionAt(int i) { return i < 4 ? LdrExtension(i) : HdrExtension(i - 4); }

std::string BenchPath(int i)
{
    return "/tmp/lanterra-bench-" + std::to_string(::getpid()) + "." + ExtensionAt(i);
}

void FormatArgs(benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < 7; ++i) b->Arg(i);
}

void BM_SaveImage(benchmark::State& state)
{
    const int i = static_cast<int>(state.range(0));
    state.SetLabel(ExtensionAt(i));
    const std::string path = BenchPath(i);
    for (auto _ : state) benchmark::DoNotOptimize(SaveImage(BenchPanorama(), path, FormatAt(i)));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveImage)->Apply(FormatArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadImageFile(benchmark::State& state)
{
    const int i = static_cast<int>(state.range(0));
    state.SetLabel(ExtensionAt(i));
    const std::string path = BenchPath(i);
    if (!SaveImage(BenchPanorama(), path, FormatAt(i))) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        ImagePtr img = LoadImageFile(path);
        benchmark::DoNotOptimize(img.get());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadImageFile)->Apply(FormatArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0 per channel with gamma, 1 on luminance.
void BM_ToneMapStraight(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = ToneMapStraight(BenchPanorama(), 2.0f, 0.0f, mode, 2.2f);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_ToneMapStraight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0 Hable, 1 Heil/Burgess-Dawson, 2 Duiker, 3 Acc ch5, 4 Acc Hable.
void BM_ToneMapFilmic(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = ToneMapFilmic(BenchPanorama(), mode, 1.0f, 0.0f, 2.2f);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_ToneMapFilmic)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image work of a preview display bitmap: fit into 500 x 250 and the
// upright RGB bytes (the toolkit bitmap itself is measured beside the widgets).
void BM_DisplayPixelsFit(benchmark::State& state)
{
    std::vector<unsigned char> rgb(500 * 250 * 3);
    for (auto _ : state) {
        ImagePtr shown = PrepareDisplayImage(BenchPanorama(), 0, 0);
        CopyTopDownRGB(shown.get(), rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_DisplayPixelsFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CropIconImage(benchmark::State& state)
{
    for (auto _ : state) {
        ImagePtr icon = CropIconImage(BenchPanorama(), 2048, 1024, 512);
        benchmark::DoNotOptimize(icon.get());
    }
}
BENCHMARK(BM_CropIconImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
