// The editor's map loading work on a 4096 x 2048 float panorama: the whole-
// image statistics, the tab thumbnail and the retoned preview.
#include <benchmark/benchmark.h>

#include "imaging/MapImages.h"
#include "imaging/Thumbnails.h"

#include <vector>

namespace {

ImagePtr Panorama()
{
    const int w = 4096, h = 2048;
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < w; ++x) p[x] = {0.1f + x * 1e-4f, 0.2f + y * 2e-4f, 0.3f};
    }
    return image;
}

void BM_MapStats(benchmark::State& state)
{
    ImagePtr image = Panorama();
    MapStats stats;
    for (auto _ : state) {
        ComputeMapStats(image.get(), stats);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_MapStats)->Unit(benchmark::kMillisecond);

void BM_TabThumbnail(benchmark::State& state)
{
    ImagePtr image = Panorama();
    for (auto _ : state) benchmark::DoNotOptimize(MakeTabThumbnail(image.get(), kTabThumbnailSide));
}
BENCHMARK(BM_TabThumbnail)->Unit(benchmark::kMillisecond);

void BM_FittedPreviewAndRetone(benchmark::State& state)
{
    ImagePtr image = Panorama();
    std::vector<unsigned char> rgb(500 * 250 * 3);
    for (auto _ : state) {
        ImagePtr preview = PrepareDisplayImage(image.get(), 0, 0);
        RetoneToRGB(preview.get(), 2.2f, 1.5f, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_FittedPreviewAndRetone)->Unit(benchmark::kMillisecond);

} // namespace
