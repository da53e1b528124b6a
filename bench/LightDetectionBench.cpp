// Light detection by median cut and the area-light export on the 4096 x 2048
// float panorama: 64 lights detected, 16 exported with their textures.
#include "bench/BenchPanorama.h"
#include "imaging/LightDetection.h"
#include "lights/AreaLightExport.h"

#include <benchmark/benchmark.h>
#include <wx/filefn.h>

#include <string>
#include <unistd.h>

namespace {

// The map is fetched before the timed loop, so its making is not counted. Each pass detects the
// lights afresh and then scales a copy of their multipliers, so the time covers both steps.
void BM_DetectLights(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    FIBITMAP* map = BenchPanorama();
    for (auto _ : state) {
        std::vector<DetectedLight> lights = DetectLightsOnMap(map, count, LIGHTS_SCALE_TO_TOTAL, 2.2);
        std::vector<double> multipliers;
        for (const DetectedLight& light : lights) multipliers.push_back(light.multiplier);
        NormaliseLightMultipliers(multipliers, LIGHTS_SCALE_TO_TOTAL, 1.4);
        benchmark::DoNotOptimize(multipliers.data());
    }
}
BENCHMARK(BM_DetectLights)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

// Detection without normalisation, then 16 EXR textures, the OBJ and the MTL.
void BM_ExportAreaLights(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    FIBITMAP* map = BenchPanorama();
    // The process id keeps two runs at the same time out of each other's folder.
    const wxString folder = wxString::Format("/tmp/lanterra-bench-lights-%d", int(::getpid()));
    wxMkdir(folder);
    const AreaLightFiles files = AreaLightFileNames(folder + "/lights.obj");
    const int width = static_cast<int>(FreeImage_GetWidth(map)), height = static_cast<int>(FreeImage_GetHeight(map));
    for (auto _ : state) {
        std::vector<AreaLightPlane> planes;
        // The returned list is a temporary that the range-for keeps alive until its loop ends.
        for (const DetectedLight& light : DetectLightsOnMap(map, count, LIGHTS_SCALE_TO_TOTAL, 2.2))
            planes.push_back(PlaneAroundLight(light.cell, light.column, light.row, width, height));
        // The names are fixed before the loop, so each pass writes to the same paths and one
        // clean-up after the last pass is enough.
        benchmark::DoNotOptimize(WriteAreaLightFiles(map, planes, files));
    }
    // wxRmdir removes only an empty folder, so the OBJ, the MTL and the textures numbered 0 to
    // count - 1 must go first.
    wxRemoveFile(files.objPath);
    wxRemoveFile(files.mtlPath);
    for (int i = 0; i < count; ++i) wxRemoveFile(folder + "/" + AreaLightTextureName(i));
    wxRmdir(folder);
}
BENCHMARK(BM_ExportAreaLights)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
