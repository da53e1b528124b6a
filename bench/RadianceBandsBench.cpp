// Reading a Radiance panorama (LANTERRA_BENCH_WIDTH wide, 8192 by default, as
// the program saves it): in bands of 64 rows by the band reader (first arg 0),
// the program's whole load (1) and FreeImage's load alone (2), each beside
// the memory floor of an image of the same size; second arg 1: a noisy
// panorama. Counter "peak" is the memory the read takes at its height, in
// float copies of the panorama.
#include "imaging/ImageFiles.h"
#include "imaging/RadianceBands.h"
#include "imaging/RegularFiles.h"
#include "bench/BenchPanorama.h"
#include "bench/BesideFloor.h"
#include "bench/ProcessMemory.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int PanoramaWidth()
{
    const char* width = std::getenv("LANTERRA_BENCH_WIDTH");
    return width && std::atoi(width) >= 64 ? std::atoi(width) : 8192;
}

// A file removed when the program ends.
struct ScratchFile
{
    std::string path;
    ~ScratchFile() { std::remove(path.c_str()); }
};

// The benchmarks' smooth sky (mostly runs once coded), or with `noisy` each
// pixel scaled by up to 5 % (mostly literal stretches, as in a photograph).
const std::string& RadianceFile(bool noisy)
{
    static ScratchFile files[2];
    ScratchFile& file = files[noisy ? 1 : 0];
    if (file.path.empty()) {
        const int W = PanoramaWidth(), H = W / 2;
        file.path = "/tmp/lanterra-hdr-bands-" + std::to_string(::getpid()) + (noisy ? "-noisy" : "") + ".hdr";
        ImagePtr pano = MakeBenchPanorama(W, H);
        if (noisy) {
            unsigned state = 1;
            for (int y = 0; y < H; ++y) {
                FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(pano.get(), y));
                for (int x = 0; x < W; ++x) {
                    state = state * 1103515245u + 12345u;
                    const float scale = 1.0f + 0.05f * static_cast<float>(state >> 16) / 65536.0f;
                    line[x] = FIRGBF{line[x].red * scale, line[x].green * scale, line[x].blue * scale};
                }
            }
        }
        SaveImage(pano.get(), file.path, FIF_HDR);
    }
    return file.path;
}

// The whole file in bands; the sum of its red samples, so that nothing is
// left out.
double ReadInBands(const std::string& path)
{
    FilePtr fp = OpenRegularFile(path);
    struct stat st;
    if (!fp || ::fstat(::fileno(fp.get()), &st) != 0) return -1;
    RadianceBandReader reader;
    if (!reader.Open(fp.get(), st.st_size)) return -1;
    const int band = 64, width = reader.Width();
    std::vector<FIRGBF> rows(static_cast<size_t>(width) * band);
    double sum = 0;
    for (int row = 0; row < reader.Height(); row += band) {
        const int count = std::min(band, reader.Height() - row);
        if (!reader.ReadRows(count, rows.data(), static_cast<size_t>(width))) return -1;
        for (int i = 0; i < count; ++i) sum += rows[static_cast<size_t>(i) * width].red;
    }
    return sum;
}

void BM_ReadRadiance(benchmark::State& state)
{
    const std::string& path = RadianceFile(state.range(1) != 0);
    InitImageFileIO();
    const int W = PanoramaWidth(), H = W / 2;
    const auto read = [&] {
        switch (state.range(0)) {
        case 0: return ReadInBands(path) >= 0;
        case 1: return LoadImageFile(path) != nullptr;
        default: return ImagePtr(FreeImage_Load(FIF_HDR, path.c_str(), 0)) != nullptr;
        }
    };
    // The peak, from one read before the timing.
    ResetPeak();
    const long before = StatusBytes("VmRSS");
    if (!read()) {
        state.SkipWithError("the panorama could not be read");
        return;
    }
    const double peak = static_cast<double>(StatusBytes("VmHWM") - before) / (12.0 * W * H);
    ImagePtr sizeOfFloor = NewImage(FIT_RGBF, W, H);
    TimeBesideFloor(state, sizeOfFloor.get(), read);
    state.counters["peak"] = peak;
}
BENCHMARK(BM_ReadRadiance)->ArgsProduct({{0, 1, 2}, {0, 1}})->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
