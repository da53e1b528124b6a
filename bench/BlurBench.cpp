// The blurs and the anti-spot filter on a 4096 x 2048 float panorama, each
// timed beside the memory floor (see bench/BesideFloor.h).
//
// Three runs on 8 threads of the shared 8-core machine, six other builds
// running (load average 7-10), floor 10-11 ms; x_floor before the strip,
// ring and tile passes / after, same run:
//   blur r 128             17.1 / 9.1   14.0 / 7.8   11.5 / 6.7
//   adaptive r 10, mode 1  17.2 / 10.0  13.5 / 8.8   12.0 / 7.2
//   anti-spot              37.3 / 20.8  32.5 / 18.2  26.4 / 15.0
// On one thread: 457 / 231, 579 / 305 and 1082 / 598 ms. A loaded machine
// slows the floor more than the operations: a quiet run's ratios are higher.
#include "imaging/LatLongBlur.h"
#include "bench/BesideFloor.h"

#include <cstdlib>
#include <string>

namespace {

// arg 0: the plain blur at radius 128 (the wide blur of the anti-spot filter
// at this size), 1: the adaptive blur at radius 10, mode 1 (its other blur),
// 2: the anti-spot filter, 3: the adaptive blur at radius 128, mode 1.
void BM_BlurBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int op = static_cast<int>(state.range(0));
    TimeBesideFloor(state, pano, [&] {
        return op == 0   ? BlurLatLongImage(pano, 128.0)
               : op == 1 ? BlurAdaptiveImage(pano, 10.0, 1)
               : op == 3 ? BlurAdaptiveImage(pano, 128.0, 1)
                         : ApplyAntiSpot(pano);
    });
}
BENCHMARK(BM_BlurBesideFloor)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The plain blur at radius 1 and 30 (whose vertical pass is most of it) and
// the anti-spot filter on 1, 2, 4 and 8 threads (second arg), the best of
// the iterations; compare op_ms down a column of one run.
void BM_BlurThreads(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int op = static_cast<int>(state.range(0));
    const char* before = std::getenv("LANTERRA_THREADS");
    const std::string kept = before ? before : "";
    setenv("LANTERRA_THREADS", std::to_string(state.range(1)).c_str(), 1);
    double best = 1e30;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        ImagePtr out = op == 0 ? BlurLatLongImage(pano, 1.0) : op == 1 ? BlurLatLongImage(pano, 30.0) : ApplyAntiSpot(pano);
        benchmark::DoNotOptimize(out.get());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
    }
    if (before) setenv("LANTERRA_THREADS", kept.c_str(), 1);
    else unsetenv("LANTERRA_THREADS");
    state.counters["op_ms"] = best * 1e3;
}
BENCHMARK(BM_BlurThreads)
    ->ArgsProduct({{0, 1, 2}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(6);

} // namespace
