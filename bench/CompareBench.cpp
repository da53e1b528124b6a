// Figures for bench/compare.sh: the engine's operations on the panorama file
// named by LANTERRA_BENCH_EXR, alone and as whole chains with load and save,
// beside the memory floor (one plain read-and-write pass over the image).
#include "imaging/ImageFiles.h"
#include "imaging/LatLongBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/RowThreads.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneMapping.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The file the script made, or one like it made here: gradient, noise, a
// 12-pixel sun of 20000 and a bright patch.
const std::string& SourcePath()
{
    static const std::string path = [] {
        if (const char* given = std::getenv("LANTERRA_BENCH_EXR")) return std::string(given);
        FreeImage_Initialise();
        const int W = 4096, H = 2048;
        ImagePtr img(FreeImage_AllocateT(FIT_RGBF, W, H));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(0.0f, 0.05f);
        for (int y = 0; y < H; ++y) {
            FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
            const float t = static_cast<float>(y) / (H - 1);
            for (int x = 0; x < W; ++x)
                line[x] = FIRGBF{0.08f + 0.82f * t + noise(rng), 0.06f + 0.89f * t + noise(rng),
                                 0.05f + 1.15f * t + noise(rng)};
        }
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), H - 601 - y))[3000 + x] =
                    FIRGBF{20000.0f, 19000.0f, 17000.0f};
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
                reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), H - 1201 - y))[800 + x] =
                    FIRGBF{40.0f, 36.0f, 30.0f};
        const std::string made = "/tmp/lanterra-compare-" + std::to_string(::getpid()) + ".exr";
        SaveImage(img.get(), made, FIF_EXR);
        std::atexit([] { std::remove(("/tmp/lanterra-compare-" + std::to_string(::getpid()) + ".exr").c_str()); });
        return made;
    }();
    return path;
}

FIBITMAP* Source()
{
    static ImagePtr img = [] {
        InitImageFileIO();
        ImagePtr loaded = LoadImageFile(SourcePath());
        if (loaded && FreeImage_GetImageType(loaded.get()) != FIT_RGBF) loaded = CopyAsFloatRGB(loaded.get());
        return loaded;
    }();
    return img.get();
}

std::string OutputPath(const char* ext)
{
    return "/tmp/lanterra-compare-out-" + std::to_string(::getpid()) + "." + ext;
}

bool Ready(benchmark::State& state)
{
    if (Source()) return true;
    state.SkipWithError("the panorama could not be loaded");
    return false;
}

// Loads the file, applies op to it and saves the result: what a command-line
// tool does for one operation.
template <typename Op>
void Chain(benchmark::State& state, Op op, FREE_IMAGE_FORMAT fif, const char* ext)
{
    if (!Ready(state)) return;
    const std::string out = OutputPath(ext);
    for (auto _ : state) {
        ImagePtr in = LoadImageFile(SourcePath());
        ImagePtr result = op(in.get());
        benchmark::DoNotOptimize(SaveImage(result.get(), out, fif));
    }
    std::remove(out.c_str());
}

// The memory floor: a new float image written from the source, on threads.
void BM_CmpMemoryFloor(benchmark::State& state)
{
    if (!Ready(state)) return;
    FIBITMAP* src = Source();
    const int W = static_cast<int>(FreeImage_GetWidth(src)), H = static_cast<int>(FreeImage_GetHeight(src));
    for (auto _ : state) {
        ImagePtr out(FreeImage_AllocateT(FIT_RGBF, W, H));
        FIBITMAP* dst = out.get();
        ParallelRanges(0, H, 64, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y) {
                const FIRGBF* s = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(src, y));
                FIRGBF* o = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(dst, y));
                for (int x = 0; x < W; ++x) o[x] = s[x];
            }
        });
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_CmpMemoryFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Load and save alone, the floor of every chain.
void BM_CmpLoadSave(benchmark::State& state)
{
    Chain(state, [](FIBITMAP* in) { return ImagePtr(FreeImage_Clone(in)); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpLoadSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpLoad(benchmark::State& state)
{
    if (!Ready(state)) return;
    for (auto _ : state) {
        ImagePtr in = LoadImageFile(SourcePath());
        benchmark::DoNotOptimize(in.get());
    }
}
BENCHMARK(BM_CmpLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// ToneOperator index; the straight ones with an exponent, so that it is paid.
ImagePtr Tone(FIBITMAP* in, int op)
{
    const float p1 = op == 1 ? 2.2f : op == 0 || op == 3 ? 2.0f : 1.0f;
    return ApplyToneOperator(in, op, p1, 0.0f, 2.2f);
}

void BM_CmpTone(benchmark::State& state)
{
    if (!Ready(state)) return;
    const int op = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = Tone(Source(), op);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_CmpTone)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tone mapped and written as PFM, as the peer's chain writes its result.
void BM_CmpToneChain(benchmark::State& state)
{
    const int op = static_cast<int>(state.range(0));
    Chain(state, [op](FIBITMAP* in) { return Tone(in, op); }, FIF_PFM, "pfm");
}
BENCHMARK(BM_CmpToneChain)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 angular, 2 mirror ball, 3 vertical cross.
void BM_CmpReproject(benchmark::State& state)
{
    if (!Ready(state)) return;
    const int to = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = ReprojectImage(Source(), 0, to);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_CmpReproject)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpReprojectChain(benchmark::State& state)
{
    const int to = static_cast<int>(state.range(0));
    Chain(state, [to](FIBITMAP* in) { return ReprojectImage(in, 0, to); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpReprojectChain)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Radius 128: the wide blur inside the anti-spot filter at this size.
void BM_CmpBlur(benchmark::State& state)
{
    if (!Ready(state)) return;
    for (auto _ : state) {
        ImagePtr out = BlurLatLongImage(Source(), 128.0);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_CmpBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpBlurChain(benchmark::State& state)
{
    Chain(state, [](FIBITMAP* in) { return BlurLatLongImage(in, 128.0); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpBlurChain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpAntiSpot(benchmark::State& state)
{
    if (!Ready(state)) return;
    for (auto _ : state) {
        ImagePtr out = ApplyAntiSpot(Source());
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_CmpAntiSpot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpAntiSpotChain(benchmark::State& state)
{
    Chain(state, [](FIBITMAP* in) { return ApplyAntiSpot(in); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpAntiSpotChain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image side of a preview display bitmap: fit into 500 x 250, then the
// upright RGB bytes; and the 50-pixel thumbnail.
void BM_CmpFit(benchmark::State& state)
{
    if (!Ready(state)) return;
    const int mode = static_cast<int>(state.range(0));
    std::vector<unsigned char> rgb(500 * 250 * 3);
    for (auto _ : state) {
        ImagePtr shown = PrepareDisplayImage(Source(), mode, mode);
        CopyTopDownRGB(shown.get(), rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_CmpFit)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fitted into 500 x 250 and written, as a resize by a command-line tool.
void BM_CmpFitChain(benchmark::State& state)
{
    Chain(state, [](FIBITMAP* in) { return PrepareDisplayImage(in, 0, 0); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpFitChain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
