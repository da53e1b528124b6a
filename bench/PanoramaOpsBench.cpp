// Speed of reprojection, blurs, anti-spot and median cut on a 4096 x 2048
// float panorama (the largest size the import offers).
#include "imaging/LatLongBlur.h"
#include "imaging/MedianCut.h"
#include "imaging/Reprojection.h"
#include "imaging/FloatToBytes.h"
#include "imaging/Thumbnails.h"
#include "bench/BesideFloor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_Reproject(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    for (auto _ : state) {
        ImagePtr out = ReprojectImage(pano, 0, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(out.get());
    }
}
// 1 angular, 2 mirror ball, 3 vertical cross.
BENCHMARK(BM_Reproject)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurLatLongEnvironmentDefault(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    for (auto _ : state) {
        ImagePtr out = BlurLatLongImage(pano, 30.0);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_BlurLatLongEnvironmentDefault)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AntiSpot(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    for (auto _ : state) {
        ImagePtr out = ApplyAntiSpot(pano);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_AntiSpot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The light detection's loop: split the largest cell until there are 64.
void BM_MedianCut64(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    for (auto _ : state) {
        std::vector<LightCell> cells = MedianCutCells(pano, 64);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_MedianCut64)->Unit(benchmark::kMillisecond);

void BM_MedianCut64BesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    TimeBesideFloor(state, pano, [&] { return MedianCutCells(pano, 64); });
}
BENCHMARK(BM_MedianCut64BesideFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The set preview (600 x 300, Lanczos) of the panorama: arg 0 the engine's,
// 1 FreeImage's own rescale on one thread; arg 1 the background as float RGB
// (0) or 24-bit bytes (1).
void BM_SetPreviewBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    static ImagePtr bytes = FloatImageToBytes(pano, 24);
    FIBITMAP* background = state.range(1) ? bytes.get() : pano;
    const bool ours = state.range(0) == 0;
    TimeBesideFloor(state, pano, [&] {
        return ours ? MakeSetPreview(background)
                    : ImagePtr(FreeImage_Rescale(background, kSetPreviewWidth, kSetPreviewHeight, FILTER_LANCZOS3));
    });
}
BENCHMARK(BM_SetPreviewBesideFloor)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

} // namespace
