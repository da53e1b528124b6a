// The blurs and the anti-spot filter on a 4096 x 2048 float panorama, each
// timed beside the memory floor (a threaded copy of the image): floor,
// operation, floor, operation ..., the best of each, so that the ratio holds
// on a busy machine. Counter "x_floor" is the operation's best over the
// floor's best.
#include "imaging/LatLongBlur.h"
#include "imaging/RowThreads.h"
#include "bench/BenchPanorama.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// arg 0: the plain blur at radius 128 (the wide blur of the anti-spot filter
// at this size), 1: the adaptive blur at radius 10, mode 1 (its other blur),
// 2: the anti-spot filter.
void BM_BlurBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int op = static_cast<int>(state.range(0));
    const int W = static_cast<int>(FreeImage_GetWidth(pano)), H = static_cast<int>(FreeImage_GetHeight(pano));
    ImagePtr copy = NewImage(FIT_RGBF, W, H);
    auto floor = [&] {
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y)
                std::memcpy(FreeImage_GetScanLine(copy.get(), y), FreeImage_GetScanLine(pano, y),
                            12 * static_cast<size_t>(W));
        });
    };
    floor();
    double bestFloor = 1e30, bestOp = 1e30;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        floor();
        benchmark::ClobberMemory();
        bestFloor = std::min(bestFloor, Seconds(t));
        t = std::chrono::steady_clock::now();
        ImagePtr out = op == 0 ? BlurLatLongImage(pano, 128.0) : op == 1 ? BlurAdaptiveImage(pano, 10.0, 1)
                                                                         : ApplyAntiSpot(pano);
        benchmark::DoNotOptimize(out.get());
        bestOp = std::min(bestOp, Seconds(t));
    }
    state.counters["floor_ms"] = bestFloor * 1e3;
    state.counters["op_ms"] = bestOp * 1e3;
    state.counters["x_floor"] = bestOp / bestFloor;
}
BENCHMARK(BM_BlurBesideFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace
