// Loading an 8000 x 6000 JPEG photograph (LANTERRA_BENCH_WIDTH wide, its
// height three quarters of that): whole (arg 0), without its end marker
// (arg 1), which must cost at most 1.2 times the whole file's time and
// memory, and cut inside its last scan (arg 2), refused. "peak_MB" is the
// process's peak resident memory during the loads, "fastest_ms" the least
// time of one.
#include "imaging/ImageFiles.h"
#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string JpegFile(int kind);

// The three files' common start, made once: a picture of gradients and fine
// texture, as a photograph compresses.
const std::string& Stem()
{
    static const std::string stem = [] {
        const char* width = std::getenv("LANTERRA_BENCH_WIDTH");
        const int W = width && std::atoi(width) >= 64 ? std::atoi(width) : 8000;
        const int H = W * 3 / 4;
        const std::string name = "/tmp/lanterra-jpeg-load-" + std::to_string(::getpid());
        ImagePtr picture(FreeImage_Allocate(W, H, 24));
        for (int y = 0; y < H; ++y) {
            BYTE* p = FreeImage_GetScanLine(picture.get(), y);
            for (int x = 0; x < W; ++x, p += 3) {
                const unsigned noise = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
                p[FI_RGBA_RED] = static_cast<BYTE>(x * 255 / W + noise);
                p[FI_RGBA_GREEN] = static_cast<BYTE>(y * 255 / H);
                p[FI_RGBA_BLUE] = static_cast<BYTE>((x + y) / 7 + noise);
            }
        }
        SaveImage(picture.get(), name + "-0.jpg", FIF_JPEG);
        std::ifstream in(name + "-0.jpg", std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(name + "-1.jpg", std::ios::binary) << whole.substr(0, whole.size() - 2);
        std::ofstream(name + "-2.jpg", std::ios::binary) << whole.substr(0, whole.size() - 5000);
        std::atexit([] {
            for (int k = 0; k < 3; ++k) std::remove(JpegFile(k).c_str());
        });
        return name;
    }();
    return stem;
}

std::string JpegFile(int kind) { return Stem() + "-" + std::to_string(kind) + ".jpg"; }

void BM_LoadJpeg(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::string path = JpegFile(kind);
    InitImageFileIO();
    ResetPeak();
    double fastest = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ImagePtr image = LoadImageFile(path);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        fastest = fastest == 0.0 ? ms : std::min(fastest, ms);
        if (bool(image) != (kind != 2)) state.SkipWithError(kind == 2 ? "the cut file loaded" : "the file was refused");
        benchmark::DoNotOptimize(image.get());
    }
    state.counters["peak_MB"] = static_cast<double>(StatusBytes("VmHWM")) / (1024.0 * 1024.0);
    // The least time of the loads, which other work on the machine lengthens least.
    state.counters["fastest_ms"] = fastest;
}
BENCHMARK(BM_LoadJpeg)->Arg(0)->Arg(1)->Arg(2)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
