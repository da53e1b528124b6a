// Speed of image files, tone mapping and display conversion on a 4096 x 2048
// float panorama made in code.
#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneMapping.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

FIBITMAP* Panorama()
{
    static ImagePtr pano = [] {
        const int W = 4096, H = 2048;
        ImagePtr img(FreeImage_AllocateT(FIT_RGBF, W, H));
        for (int y = 0; y < H; ++y) {
            FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
            for (int x = 0; x < W; ++x) {
                const float sky = 0.05f + 1.5f * y / H;
                line[x] = FIRGBF{sky * 0.6f, sky * 0.8f, sky + 0.1f * std::sin(x * 0.01f)};
            }
        }
        for (int y = 1500; y < 1540; ++y)
            for (int x = 1000; x < 1040; ++x)
                reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y))[x] = FIRGBF{5e3f, 5e3f, 4e3f};
        return img;
    }();
    return pano.get();
}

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
    for (auto _ : state) benchmark::DoNotOptimize(SaveImage(Panorama(), path, FormatAt(i)));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveImage)->Apply(FormatArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadImageFile(benchmark::State& state)
{
    const int i = static_cast<int>(state.range(0));
    state.SetLabel(ExtensionAt(i));
    const std::string path = BenchPath(i);
    if (!SaveImage(Panorama(), path, FormatAt(i))) {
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
        ImagePtr out = ToneMapStraight(Panorama(), 2.0f, 0.0f, mode, 2.2f);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_ToneMapStraight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0 Hable, 1 Heil/Burgess-Dawson, 2 Duiker, 3 Acc ch5, 4 Acc Hable.
void BM_ToneMapFilmic(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = ToneMapFilmic(Panorama(), mode, 1.0f, 0.0f, 2.2f);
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
        ImagePtr shown = PrepareDisplayImage(Panorama(), 0, 0);
        CopyTopDownRGB(shown.get(), rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_DisplayPixelsFit)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CropIconImage(benchmark::State& state)
{
    for (auto _ : state) {
        ImagePtr icon = CropIconImage(Panorama(), 2048, 1024, 512);
        benchmark::DoNotOptimize(icon.get());
    }
}
BENCHMARK(BM_CropIconImage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
