// An operation on the benchmarks' panorama timed beside the memory floor (a
// threaded copy of the image): floor, operation, floor, operation ..., the
// best of each, so that the ratio holds on a busy machine. Counters
// "floor_ms" and "op_ms" are the bests, "x_floor" the operation's over the
// floor's.
#pragma once
#include "imaging/RowThreads.h"
#include "bench/BenchPanorama.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

template <typename Op>
void TimeBesideFloor(benchmark::State& state, FIBITMAP* pano, Op op)
{
    const int W = static_cast<int>(FreeImage_GetWidth(pano)), H = static_cast<int>(FreeImage_GetHeight(pano));
    ImagePtr copy = NewImage(FIT_RGBF, W, H);
    auto floor = [&] {
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y)
                std::memcpy(FreeImage_GetScanLine(copy.get(), y), FreeImage_GetScanLine(pano, y),
                            12 * static_cast<size_t>(W));
        });
    };
    auto seconds = [](std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    floor();
    double bestFloor = 1e30, bestOp = 1e30;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        floor();
        benchmark::ClobberMemory();
        bestFloor = std::min(bestFloor, seconds(t));
        t = std::chrono::steady_clock::now();
        auto out = op();
        benchmark::DoNotOptimize(out);
        bestOp = std::min(bestOp, seconds(t));
    }
    state.counters["floor_ms"] = bestFloor * 1e3;
    state.counters["op_ms"] = bestOp * 1e3;
    state.counters["x_floor"] = bestOp / bestFloor;
}
