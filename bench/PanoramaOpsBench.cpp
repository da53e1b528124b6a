// Speed of reprojection, blurs, anti-spot and median cut on a 4096 x 2048
// float panorama (the largest size the import offers).
#include "imaging/ColourMeasures.h"
#include "imaging/LatLongBlur.h"
#include "imaging/Reprojection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A smooth sky with a small hot sun, made once for all benchmarks.
FIBITMAP* Panorama()
{
    static ImagePtr pano = [] {
        const int W = 4096, H = 2048;
        ImagePtr img(FreeImage_AllocateT(FIT_RGBF, W, H));
        for (int y = 0; y < H; ++y) {
            FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
            for (int x = 0; x < W; ++x) {
                const float sky = 0.2f + 0.8f * y / H;
                line[x] = FIRGBF{sky * 0.6f, sky * 0.8f, sky + 0.1f * std::sin(x * 0.01f)};
            }
        }
        for (int y = 1500; y < 1510; ++y)
            for (int x = 1000; x < 1010; ++x)
                reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y))[x] = FIRGBF{5e4f, 5e4f, 4e4f};
        return img;
    }();
    return pano.get();
}

void BM_Reproject(benchmark::State& state)
{
    FIBITMAP* pano = Panorama();
    for (auto _ : state) {
        ImagePtr out = ReprojectImage(pano, 0, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(out.get());
    }
}
// 1 angular, 2 mirror ball, 3 vertical cross.
BENCHMARK(BM_Reproject)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurLatLongEnvironmentDefault(benchmark::State& state)
{
    FIBITMAP* pano = Panorama();
    for (auto _ : state) {
        ImagePtr out = BlurLatLongImage(pano, 30.0);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_BlurLatLongEnvironmentDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AntiSpot(benchmark::State& state)
{
    FIBITMAP* pano = Panorama();
    for (auto _ : state) {
        ImagePtr out = ApplyAntiSpot(pano);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_AntiSpot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The light detection's loop: split the largest cell until there are 64.
void BM_MedianCut64(benchmark::State& state)
{
    FIBITMAP* pano = Panorama();
    struct Cell { int x, y, w, h; };
    for (auto _ : state) {
        std::vector<Cell> cells{{0, 0, 4096, 2048}};
        while (cells.size() < 64) {
            size_t best = 0;
            for (size_t i = 1; i < cells.size(); ++i)
                if (cells[i].w * cells[i].h > cells[best].w * cells[best].h) best = i;
            Cell& c = cells[best];
            int x2, y2, w2, h2;
            double mean;
            const int kind = MedianCutSplit(pano, c.x, c.y, c.w, c.h, x2, y2, w2, h2, mean);
            if (kind == 0) c.w = x2 - c.x; else c.h = y2 - c.y;
            cells.push_back({x2, y2, w2, h2});
        }
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_MedianCut64)->Unit(benchmark::kMillisecond);

} // namespace
