// The blurs and the anti-spot filter on a 4096 x 2048 float panorama, each
// timed beside the memory floor (see bench/BesideFloor.h).
#include "imaging/LatLongBlur.h"
#include "bench/BesideFloor.h"

namespace {

// arg 0: the plain blur at radius 128 (the wide blur of the anti-spot filter
// at this size), 1: the adaptive blur at radius 10, mode 1 (its other blur),
// 2: the anti-spot filter.
void BM_BlurBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int op = static_cast<int>(state.range(0));
    TimeBesideFloor(state, pano, [&] {
        return op == 0 ? BlurLatLongImage(pano, 128.0) : op == 1 ? BlurAdaptiveImage(pano, 10.0, 1) : ApplyAntiSpot(pano);
    });
}
BENCHMARK(BM_BlurBesideFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

} // namespace
