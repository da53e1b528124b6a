// Loading a float OpenEXR panorama (LANTERRA_BENCH_WIDTH wide, 4096 by
// default, as the program saves it): the engine's reader (arg 0) and
// FreeImage's (arg 1), which clears its image on one thread and turns it
// over after the decode.
#include "imaging/ImageFiles.h"
#include "bench/BenchPanorama.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& PanoramaFile()
{
    static const std::string path = [] {
        const char* width = std::getenv("LANTERRA_BENCH_WIDTH");
        const int W = width && std::atoi(width) >= 64 ? std::atoi(width) : 4096;
        const std::string file = "/tmp/lanterra-exr-load-" + std::to_string(::getpid()) + ".exr";
        ImagePtr pano = MakeBenchPanorama(W, W / 2);
        SaveImage(pano.get(), file, FIF_EXR);
        std::atexit([] { std::remove(PanoramaFile().c_str()); });
        return file;
    }();
    return path;
}

void BM_LoadExr(benchmark::State& state)
{
    const std::string& path = PanoramaFile();
    InitImageFileIO();
    for (auto _ : state) {
        ImagePtr image = state.range(0) == 0 ? LoadImageFile(path) : ImagePtr(FreeImage_Load(FIF_EXR, path.c_str(), 0));
        if (!image) state.SkipWithError("the panorama could not be loaded");
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(BM_LoadExr)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
