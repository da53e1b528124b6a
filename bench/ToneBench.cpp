// Drago and Reinhard on a 4096 x 2048 float panorama, each timed beside the
// memory floor (one read and one write of the image): floor, operator,
// floor, operator ..., the best of each, so that the ratio holds on a busy
// machine. Counter "x_floor" is the operator's best over the floor's best.
#include "imaging/RowThreads.h"
#include "imaging/ToneMapping.h"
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

// arg 0: ToneOperator (1 Drago, 2 Reinhard); arg 1: its second parameter
// times 100 (Reinhard's contrast 0 takes the image's key).
void BM_ToneBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int op = static_cast<int>(state.range(0));
    const float p1 = op == 1 ? 2.2f : 0.0f, p2 = static_cast<float>(state.range(1)) / 100.0f;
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
        ImagePtr out = ApplyToneOperator(pano, op, p1, p2, 1.0f);
        benchmark::DoNotOptimize(out.get());
        bestOp = std::min(bestOp, Seconds(t));
    }
    state.counters["floor_ms"] = bestFloor * 1e3;
    state.counters["op_ms"] = bestOp * 1e3;
    state.counters["x_floor"] = bestOp / bestFloor;
}
BENCHMARK(BM_ToneBesideFloor)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

} // namespace
