// Speed of the toolkit display bitmap of a 4096 x 2048 float panorama
// (preview fit and tab thumbnail), toolkit bitmap included.
#include "widgets/DisplayBitmap.h"

#include "bench/BenchPanorama.h"
#include "imaging/ImageHandle.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

namespace {

bool ToolkitReady()
{
    static wxInitializer init;
    return init.IsOk();
}

// 0: preview (fit into 500 x 250); -1: 50-pixel thumbnail.
void BM_MakeDisplayBitmap(benchmark::State& state)
{
    if (!ToolkitReady()) {
        state.SkipWithError("the toolkit did not start");
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    state.SetLabel(mode == 0 ? "fit" : "thumbnail");
    wxBitmap bitmap;
    for (auto _ : state) benchmark::DoNotOptimize(MakeDisplayBitmap(BenchPanorama(), &bitmap, mode, mode));
}
BENCHMARK(BM_MakeDisplayBitmap)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
