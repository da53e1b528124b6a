// Figures for bench/compare.sh: the engine's operations on the panorama file
// named by LANTERRA_BENCH_EXR (or one made here, LANTERRA_BENCH_WIDTH wide,
// 4096 by default), alone and as whole chains with load and save, beside the
// memory floor: one read and one write of the image in memory already
// touched, on the same threads. Each operation reports the bytes it reads and
// writes (counter "bytes"), so that its time can be set against the floor of
// that much data.
#include "imaging/ImageFiles.h"
#include "imaging/LatLongBlur.h"
#include "imaging/MapImages.h"
#include "imaging/Reprojection.h"
#include "imaging/RowThreads.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneMapping.h"
#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string MadePath() { return "/tmp/lanterra-compare-" + std::to_string(::getpid()) + ".exr"; }

// The file the script made, or one like it made here: gradient, noise, a
// 12-pixel sun of 20000 and a bright patch (placed as for 4096 x 2048).
const std::string& SourcePath()
{
    static const std::string path = [] {
        if (const char* given = std::getenv("LANTERRA_BENCH_EXR")) return std::string(given);
        FreeImage_Initialise();
        const char* width = std::getenv("LANTERRA_BENCH_WIDTH");
        const int W = width && std::atoi(width) >= 64 ? std::atoi(width) : 4096, H = W / 2;
        const double s = W / 4096.0;
        ImagePtr img = NewImage(FIT_RGBF, W, H);
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y) {
                std::mt19937 rng(7 + y);
                std::uniform_real_distribution<float> noise(0.0f, 0.05f);
                FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
                const float t = static_cast<float>(y) / (H - 1);
                for (int x = 0; x < W; ++x)
                    line[x] = FIRGBF{0.08f + 0.82f * t + noise(rng), 0.06f + 0.89f * t + noise(rng),
                                     0.05f + 1.15f * t + noise(rng)};
            }
        });
        auto fill = [&](int x0, int y0, int w, int h, FIRGBF c) {
            for (int y = 0; y < static_cast<int>(h * s); ++y)
                for (int x = 0; x < static_cast<int>(w * s); ++x)
                    reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), H - 1 - static_cast<int>(y0 * s) - y))
                        [static_cast<int>(x0 * s) + x] = c;
        };
        fill(3000, 600, 12, 12, FIRGBF{20000.0f, 19000.0f, 17000.0f});
        fill(800, 1200, 300, 120, FIRGBF{40.0f, 36.0f, 30.0f});
        SaveImage(img.get(), MadePath(), FIF_EXR);
        std::atexit([] { std::remove(MadePath().c_str()); });
        return MadePath();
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

int Width() { return static_cast<int>(FreeImage_GetWidth(Source())); }
int Height() { return static_cast<int>(FreeImage_GetHeight(Source())); }
double FloatBytes() { return 12.0 * Width() * Height(); }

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

void Bytes(benchmark::State& state, double bytes) { state.counters["bytes"] = bytes; }

// Loads the file, applies op to it and saves the result: what a command-line
// tool does for one operation. op takes the loaded image over, so that it can
// let go of it as soon as its result no longer needs it. Counter "peak" is the
// most memory the process held above what it held before, in float copies of
// the image; "load_s", "op_s" and "save_s" the seconds of each step.
template <typename Op>
void Chain(benchmark::State& state, Op op, FREE_IMAGE_FORMAT fif, const char* ext)
{
    if (!Ready(state)) return;
    const std::string out = OutputPath(ext);
    long peak = 0;
    double load = 0, work = 0, save = 0;
    auto now = [] { return std::chrono::steady_clock::now(); };
    auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    for (auto _ : state) {
        ResetPeak();
        const long before = StatusBytes("VmRSS");
        const auto t0 = now();
        ImagePtr in = LoadImageFile(SourcePath());
        const auto t1 = now();
        ImagePtr result = op(std::move(in));
        const auto t2 = now();
        benchmark::DoNotOptimize(SaveImage(result.get(), out, fif));
        const auto t3 = now();
        result.reset();
        peak = std::max(peak, StatusBytes("VmHWM") - before);
        load += seconds(t0, t1), work += seconds(t1, t2), save += seconds(t2, t3);
    }
    // Seconds per iteration of each step, so that the steps of one run can be
    // set against each other.
    const double n = static_cast<double>(state.iterations());
    state.counters["peak"] = peak / FloatBytes();
    state.counters["load_s"] = load / n;
    state.counters["op_s"] = work / n;
    state.counters["save_s"] = save / n;
    std::remove(out.c_str());
}

// The floor: the source read and a second image of its size written, both
// in memory already touched, on the program's threads.
void BM_CmpMemoryFloor(benchmark::State& state)
{
    if (!Ready(state)) return;
    FIBITMAP* src = Source();
    const int W = Width(), H = Height();
    ImagePtr out = NewImage(FIT_RGBF, W, H);
    FIBITMAP* dst = out.get();
    auto pass = [&] {
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y)
                std::memcpy(FreeImage_GetScanLine(dst, y), FreeImage_GetScanLine(src, y), 12 * static_cast<size_t>(W));
        });
    };
    pass();
    for (auto _ : state) {
        pass();
        benchmark::ClobberMemory();
    }
    Bytes(state, 2 * FloatBytes());
}
BENCHMARK(BM_CmpMemoryFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh image of the source's size written once on the program's threads:
// the engine's memory for a result (arg 0) and FreeImage's, which clears it
// on one thread first (arg 1).
void BM_CmpFreshImage(benchmark::State& state)
{
    if (!Ready(state)) return;
    const int W = Width(), H = Height();
    for (auto _ : state) {
        ImagePtr out = state.range(0) == 0 ? NewImage(FIT_RGBF, W, H) : ImagePtr(FreeImage_AllocateT(FIT_RGBF, W, H));
        FIBITMAP* dst = out.get();
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y) std::memset(FreeImage_GetScanLine(dst, y), 1, 12 * static_cast<size_t>(W));
        });
        benchmark::DoNotOptimize(dst);
    }
    Bytes(state, FloatBytes());
}
BENCHMARK(BM_CmpFreshImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Load and save alone: arg 0 the floor of every chain (a copy saved as
// OpenEXR), arg 1 the loaded image itself saved as PFM, the work of the
// peer's pipe that converts the file to PFM.
void BM_CmpLoadSave(benchmark::State& state)
{
    if (state.range(0) == 0)
        Chain(state, [](ImagePtr in) { return ImagePtr(FreeImage_Clone(in.get())); }, FIF_EXR, "exr");
    else
        Chain(state, [](ImagePtr in) { return in; }, FIF_PFM, "pfm");
}
BENCHMARK(BM_CmpLoadSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the program does: load, save the loaded image itself.
void BM_CmpLoadSaveInPlace(benchmark::State& state)
{
    if (!Ready(state)) return;
    const std::string out = OutputPath("exr");
    for (auto _ : state) {
        ImagePtr in = LoadImageFile(SourcePath());
        benchmark::DoNotOptimize(SaveImage(in.get(), out, FIF_EXR));
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_CmpLoadSaveInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    // Float RGB read (twice for the curves that need maxima), 32 bits written.
    const bool maxima = op == 4 || op >= 6;
    Bytes(state, FloatBytes() * (maxima ? 2 : 1) + 4.0 * Width() * Height());
}
BENCHMARK(BM_CmpTone)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tone mapped and written as PFM, as the peer's chain writes its result.
void BM_CmpToneChain(benchmark::State& state)
{
    const int op = static_cast<int>(state.range(0));
    Chain(state, [op](ImagePtr in) { return Tone(in.get(), op); }, FIF_PFM, "pfm");
}
BENCHMARK(BM_CmpToneChain)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 angular, 2 mirror ball, 3 vertical cross.
void BM_CmpReproject(benchmark::State& state)
{
    if (!Ready(state)) return;
    const int to = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = ReprojectImage(Source(), 0, to);
        benchmark::DoNotOptimize(out.get());
    }
    Bytes(state, 2 * FloatBytes());
}
BENCHMARK(BM_CmpReproject)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Written as OpenEXR (arg 0) for nona and as PFM (arg 1) for pfspanoramic.
void BM_CmpReprojectChain(benchmark::State& state)
{
    const int to = static_cast<int>(state.range(0));
    if (state.range(1) == 0)
        Chain(state, [to](ImagePtr in) { return ReprojectImage(in.get(), 0, to); }, FIF_EXR, "exr");
    else
        Chain(state, [to](ImagePtr in) { return ReprojectImage(in.get(), 0, to); }, FIF_PFM, "pfm");
}
BENCHMARK(BM_CmpReprojectChain)
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The plain blur at radius 128 (the wide blur inside the anti-spot filter at
// 4096 x 2048) and the adaptive one at radius 10 (the other).
void BM_CmpBlur(benchmark::State& state)
{
    if (!Ready(state)) return;
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = mode == 0 ? BlurLatLongImage(Source(), 128.0) : BlurAdaptiveImage(Source(), 10.0, mode);
        benchmark::DoNotOptimize(out.get());
    }
    Bytes(state, 2 * FloatBytes());
}
BENCHMARK(BM_CmpBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain blur's cost by radius: the running sums make a whole-height
// radius (2048) cost what a small one (8) does.
void BM_CmpBlurRadius(benchmark::State& state)
{
    if (!Ready(state)) return;
    const double radius = static_cast<double>(state.range(0));
    for (auto _ : state) {
        ImagePtr out = BlurLatLongImage(Source(), radius);
        benchmark::DoNotOptimize(out.get());
    }
    Bytes(state, 2 * FloatBytes());
}
BENCHMARK(BM_CmpBlurRadius)->Arg(8)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpBlurChain(benchmark::State& state)
{
    Chain(state, [](ImagePtr in) { return BlurLatLongImage(in.get(), 128.0); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpBlurChain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpAntiSpot(benchmark::State& state)
{
    if (!Ready(state)) return;
    for (auto _ : state) {
        ImagePtr out = ApplyAntiSpot(Source());
        benchmark::DoNotOptimize(out.get());
    }
    Bytes(state, 2 * FloatBytes());
}
BENCHMARK(BM_CmpAntiSpot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The chain the target names: load, angular map, blur, save.
void BM_CmpAngularBlurChain(benchmark::State& state)
{
    double reproject = 0, blur = 0;
    Chain(
        state,
        [&](ImagePtr in) {
            // Each step's input goes as soon as its output stands: two float
            // copies at most, and the blur's few lines.
            const auto t0 = std::chrono::steady_clock::now();
            ImagePtr angular = ReprojectImage(in.get(), 0, 1);
            in.reset();
            const auto t1 = std::chrono::steady_clock::now();
            ImagePtr blurred = BlurLatLongImage(angular.get(), 128.0);
            reproject += std::chrono::duration<double>(t1 - t0).count();
            blur += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
            return blurred;
        },
        FIF_EXR, "exr");
    state.counters["reproject_s"] = reproject / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["blur_s"] = blur / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_CmpAngularBlurChain)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    Bytes(state, FloatBytes());
}
BENCHMARK(BM_CmpFit)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fitted into 500 x 250 and written, as a resize by a command-line tool.
void BM_CmpFitChain(benchmark::State& state)
{
    Chain(state, [](ImagePtr in) { return PrepareDisplayImage(in.get(), 0, 0); }, FIF_EXR, "exr");
}
BENCHMARK(BM_CmpFitChain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor's per-pixel work on a whole map: statistics (read only) and the
// retoned bytes (float read, RGB bytes written).
void BM_CmpStatistics(benchmark::State& state)
{
    if (!Ready(state)) return;
    MapStats stats;
    for (auto _ : state) {
        ComputeMapStats(Source(), stats);
        benchmark::DoNotOptimize(stats);
    }
    Bytes(state, FloatBytes());
}
BENCHMARK(BM_CmpStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CmpRetone(benchmark::State& state)
{
    if (!Ready(state)) return;
    std::vector<unsigned char> rgb(3 * static_cast<size_t>(Width()) * Height());
    for (auto _ : state) {
        RetoneToRGB(Source(), 2.2f, 1.5f, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
    Bytes(state, FloatBytes() + 3.0 * Width() * Height());
}
BENCHMARK(BM_CmpRetone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Colour conversions: a float RGB copy, and float to 24-bit bytes.
void BM_CmpConvert(benchmark::State& state)
{
    if (!Ready(state)) return;
    const bool bytes = state.range(0) == 1;
    for (auto _ : state) {
        ImagePtr out = bytes ? FloatImageToBytes(Source(), 24) : CopyAsFloatRGB(Source());
        benchmark::DoNotOptimize(out.get());
    }
    Bytes(state, FloatBytes() + (bytes ? 3.0 * Width() * Height() : FloatBytes()));
}
BENCHMARK(BM_CmpConvert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
