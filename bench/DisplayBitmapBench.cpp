// Speed of the toolkit display bitmap of a 4096 x 2048 float panorama
// (preview fit and tab thumbnail), toolkit bitmap included.
#include "widgets/DisplayBitmap.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

// FreeImage after the toolkit headers (it defines _WINDOWS_).
#include "imaging/ImageHandle.h"

namespace {

FIBITMAP* Panorama()
{
    static ImagePtr pano = [] {
        ImagePtr img(FreeImage_AllocateT(FIT_RGBF, 4096, 2048));
        for (int y = 0; y < 2048; ++y) {
            FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
            for (int x = 0; x < 4096; ++x) line[x] = FIRGBF{0.3f + y / 2048.0f, 0.5f, x / 4096.0f};
        }
        return img;
    }();
    return pano.get();
}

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
    for (auto _ : state) benchmark::DoNotOptimize(MakeDisplayBitmap(Panorama(), &bitmap, mode, mode));
}
BENCHMARK(BM_MakeDisplayBitmap)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
