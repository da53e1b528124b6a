// The set description file of a large set (400 lights, 200 plates, about
// 7,000 lines) read from its bytes and written back: decoding, parsing,
// building the lines and encoding them.
#include <benchmark/benchmark.h>

#include "sets/SetFileFormat.h"

#include <string>
#include <vector>

namespace {

// Nothing here is random, so the read and the write benchmark work on the same content in every
// run.
SetFileData LargeSet()
{
    SetFileData set;
    set.header.Name = "Harbour at dusk";
    set.header.Author = "A. Lighter";
    set.header.Comment = "Evening light over the water, with every lamp of the quay";
    set.maps[0].file = "harbour_bg.jpg";
    set.maps[1].file = "harbour_env.hdr";
    set.maps[2].file = "harbour_ref.hdr";
    for (int i = 0; i < 400; ++i) {
        LightRecord light;
        light.name = wxString::Format("Lamp %d", i);
        // The remainders keep each channel within 0 to 255: lamp 300 gets red 44, green 52 (2100 %
        // 256) and blue 60 (3900 % 256).
        light.red = i % 256;
        light.green = (i * 7) % 256;
        light.blue = (i * 13) % 256;
        light.multiplier = 1.0 + i / 400.0;
        light.u = (i % 40) / 40.0;
        // The integer division i / 40 gives the row of a grid 40 wide and 10 high, so no two lamps
        // share a place: lamp 85 is column 5 of row 2, at u 0.125 and v 0.2.
        light.v = (i / 40) / 10.0;
        light.comment = "quay lamp";
        set.lights.push_back(light);
    }
    for (int i = 0; i < 200; ++i) {
        PlateRecord plate;
        plate.file = wxString::Format("plate_%03d.jpg", i);
        plate.thumbnail = wxString::Format("plate_%03d_thumb.jpg", i);
        plate.preview = wxString::Format("plate_%03d_preview.jpg", i);
        plate.u = i / 200.0;
        plate.v = 0.5;
        plate.hFov = 60.0;
        plate.realHFov = 58.5;
        plate.width = 4000;
        plate.height = 3000;
        set.plates.push_back(plate);
    }
    return set;
}

std::string LargeSetBytes()
{
    SetFileData set = LargeSet();
    std::string bytes;
    // The input of the read benchmark comes from the same two calls that the write benchmark
    // times.
    EncodeText(BuildSetFileText(set, 1), bytes);
    return bytes;
}

void BM_ReadLargeSetFile(benchmark::State& state)
{
    // Encoded once before the loop, so only decoding and parsing are timed.
    const std::string bytes = LargeSetBytes();
    for (auto _ : state) {
        TextLines lines;
        DecodeText(bytes.data(), bytes.size(), lines);
        SetFileData read = ParseSetFileText(lines);
        benchmark::DoNotOptimize(read.lights.size());
    }
    // The total over all passes, from which the library reports bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReadLargeSetFile)->Unit(benchmark::kMillisecond);

void BM_WriteLargeSetFile(benchmark::State& state)
{
    SetFileData set = LargeSet();
    for (auto _ : state) {
        // A new string each pass, so its growth is part of the time.
        std::string bytes;
        EncodeText(BuildSetFileText(set, 1), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_WriteLargeSetFile)->Unit(benchmark::kMillisecond);

} // namespace
