// Drago and Reinhard on a 4096 x 2048 float panorama, each timed beside the
// memory floor (one read and one write of the image): floor, operator,
// floor, operator ..., the best of each, so that the ratio holds on a busy
// machine. Counter "x_floor" is the operator's best over the floor's best.
#include "imaging/ToneMapping.h"
#include "bench/BesideFloor.h"

namespace {

// arg 0: ToneOperator (1 Drago, 2 Reinhard); arg 1: its second parameter
// times 100 (Reinhard's contrast 0 takes the image's key).
void BM_ToneBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int op = static_cast<int>(state.range(0));
    const float p1 = op == 1 ? 2.2f : 0.0f, p2 = static_cast<float>(state.range(1)) / 100.0f;
    TimeBesideFloor(state, pano, [&] { return ApplyToneOperator(pano, op, p1, p2, 1.0f); });
}
BENCHMARK(BM_ToneBesideFloor)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

// The filmic curves beside the floor, arg the FilmicCurve (0 Hable, 2 Duiker,
// 3 Acc ch5); the panorama's sun makes its maximum 5e4.
void BM_FilmicBesideFloor(benchmark::State& state)
{
    FIBITMAP* pano = BenchPanorama();
    const int mode = static_cast<int>(state.range(0));
    TimeBesideFloor(state, pano, [&] { return ToneMapFilmic(pano, mode, 1.0f, 0.0f, 2.2f); });
}
BENCHMARK(BM_FilmicBesideFloor)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

} // namespace
