// The editor's map loading work on a 4096 x 2048 float panorama: the whole-
// image statistics, the tab thumbnail and the retoned preview; the thumbnail
// of a 16-bit background and the read of a 16-bit TIFF with its watch.
#include <benchmark/benchmark.h>

#include "bench/BesideFloor.h"
#include "imaging/MapFileImages.h"
#include "imaging/MapImages.h"
#include "imaging/Thumbnails.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

ImagePtr Panorama()
{
    const int w = 4096, h = 2048;
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < w; ++x) p[x] = {0.1f + x * 1e-4f, 0.2f + y * 2e-4f, 0.3f};
    }
    return image;
}

void BM_MapStats(benchmark::State& state)
{
    ImagePtr image = Panorama();
    MapStats stats;
    for (auto _ : state) {
        ComputeMapStats(image.get(), stats);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_MapStats)->Unit(benchmark::kMillisecond);

void BM_TabThumbnail(benchmark::State& state)
{
    ImagePtr image = Panorama();
    for (auto _ : state) benchmark::DoNotOptimize(MakeTabThumbnail(image.get(), kTabThumbnailSide));
}
BENCHMARK(BM_TabThumbnail)->Unit(benchmark::kMillisecond);

// A 16-bit RGB background of W x W/2 pixels: a smooth sky.
ImagePtr Background16(int W)
{
    const int H = W / 2;
    ImagePtr image(FreeImage_AllocateT(FIT_RGB16, W, H));
    for (int y = 0; y < H; ++y) {
        FIRGB16* p = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < W; ++x)
            p[x] = {WORD(x * 65535 / W), WORD(y * 65535 / H), WORD((x + y) * 65535 / (W + H))};
    }
    return image;
}

// The tab thumbnail of a 16-bit background (arg 0: its width), by the
// engine (arg 1 = 0) and by FreeImage's own thumbnail (arg 1 = 1), beside
// the floor of a float panorama of the same size.
void BM_TabThumbnail16(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    ImagePtr image = Background16(W);
    ImagePtr floor = MakeBenchPanorama(W, W / 2);
    if (state.range(1) == 0) {
        TimeBesideFloor(state, floor.get(), [&] { return MakeTabThumbnail(image.get(), kTabThumbnailSide); });
    } else {
        TimeBesideFloor(state, floor.get(), [&] {
            ImagePtr thumb(FreeImage_MakeThumbnail(image.get(), kTabThumbnailSide, FALSE));
            return ImagePtr(FreeImage_ConvertTo24Bits(thumb.get()));
        });
    }
}
BENCHMARK(BM_TabThumbnail16)->Args({4096, 0})->Args({4096, 1})->Args({16384, 0})->Args({16384, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

// ReadMapFile of a 16-bit TIFF background (arg 0: its width; arg 1: 0
// uncompressed, 1 LZW) on a thread while the caller polls its watch, as the
// set read's bar does.
// Counters: the read's seconds, the longest stretch the fraction stood
// still and the fraction it then moved from, and how many times it moved
// after the decode's share.
void BM_ReadMapFile16(benchmark::State& state)
{
    const int W = static_cast<int>(state.range(0));
    const std::string path = "/tmp/lanterra-bench-read16-" + std::to_string(::getpid()) + ".tif";
    {
        ImagePtr image = Background16(W);
        if (!FreeImage_Save(FIF_TIFF, image.get(), path.c_str(), state.range(1) ? TIFF_LZW : TIFF_NONE)) {
            state.SkipWithError("the TIFF could not be written");
            return;
        }
    }
    using Clock = std::chrono::steady_clock;
    double seconds = 0.0, still = 0.0, stillAt = 0.0;
    int moves = 0;
    for (auto _ : state) {
        MapReadWatch watch;
        MapFileImages got;
        const Clock::time_point start = Clock::now();
        std::thread reader([&] { got = ReadMapFile(path, MAP_ALL, &watch); });
        Clock::time_point moved = start;
        double last = 0.0, longest = 0.0, longestAt = 0.0;
        moves = 0;
        for (;;) {
            const double f = watch.Fraction();
            const Clock::time_point now = Clock::now();
            if (f != last) {
                const double stood = std::chrono::duration<double>(now - moved).count();
                if (stood > longest) {
                    longest = stood;
                    longestAt = last;
                }
                if (f > 0.8) ++moves;
                moved = now;
                last = f;
            }
            if (f >= 1.0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reader.join();
        benchmark::DoNotOptimize(got);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        still = longest;
        stillAt = longestAt;
    }
    std::remove(path.c_str());
    state.counters["read_s"] = seconds;
    state.counters["still_s"] = still;
    state.counters["still_at"] = stillAt;
    state.counters["moves_after_decode"] = moves;
}
BENCHMARK(BM_ReadMapFile16)->Args({4096, 0})->Args({16384, 0})->Args({16384, 1})->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_FittedPreviewAndRetone(benchmark::State& state)
{
    ImagePtr image = Panorama();
    std::vector<unsigned char> rgb(500 * 250 * 3);
    for (auto _ : state) {
        ImagePtr preview = PrepareDisplayImage(image.get(), 0, 0);
        RetoneToRGB(preview.get(), 2.2f, 1.5f, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}
BENCHMARK(BM_FittedPreviewAndRetone)->Unit(benchmark::kMillisecond);

} // namespace
