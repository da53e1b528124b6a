// Median-cut light detection and the area-light planes cut around the lights.
#include "imaging/LightDetection.h"

#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>

namespace {

// A null image measures 0 by 0, which lets DetectLightsOnMap ask for the sizes before it tests its
// view.
int ImageWidth(FIBITMAP* image) { return image ? static_cast<int>(FreeImage_GetWidth(image)) : 0; }
int ImageHeight(FIBITMAP* image) { return image ? static_cast<int>(FreeImage_GetHeight(image)) : 0; }

const FIRGBF* MapRow(FIBITMAP* image, int height, int row)
{
    return reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, height - 1 - row));
}

} // namespace

LightRegion MeasureLightRegion(FIBITMAP* image, int mode, const LightCell& cell)
{
    LightRegion region;
    FloatRGBView view(image);
    if (!view) return region;
    FIBITMAP* img = view.get();
    const int W = ImageWidth(img), H = ImageHeight(img);
    // Clips the cell to the image. A negative size counts as 0, and a cell wholly outside leaves
    // an empty range, so the loops do not run and the region stays not found.
    const int c0 = std::max(cell.x, 0), c1 = std::min(cell.x + std::max(cell.w, 0), W);
    const int r0 = std::max(cell.y, 0), r1 = std::min(cell.y + std::max(cell.h, 0), H);

    double best = 0.0;
    FIRGBF brightest{0.0f, 0.0f, 0.0f};
    for (int row = r0; row < r1; ++row) {
        const FIRGBF* line = MapRow(img, H, row);
        for (int col = c0; col < c1; ++col) {
            const FIRGBF& p = line[col];
            // A channel that is not finite makes the pixel black.
            if (!std::isfinite(p.red) || !std::isfinite(p.green) || !std::isfinite(p.blue)) continue;
            // Summed in double, since three large finite floats could overflow to infinity in
            // float.
            const double s = double(p.red) + p.green + p.blue;
            if (s > best) {
                best = s;
                brightest = p;
                region.column = col;
                region.row = row;
            }
        }
    }
    if (!(best > 0.0)) {
        region.column = region.row = 0;
        return region;
    }

    region.found = true;
    // With a brightest pixel of (2, 4, 1) the ratios are 0.5, 1 and 0.25, and the intensity is
    // 3.3587 in mode 0 and 4 in the others. A negative channel keeps its sign, so a ratio, and
    // even the luminance, can fall below 0.
    const double r = brightest.red, g = brightest.green, b = brightest.blue;
    const double largest = std::max(r, std::max(g, b));  // above 0, since r + g + b is
    region.red = r / largest;
    region.green = g / largest;
    region.blue = b / largest;
    region.intensity = mode == LIGHTS_RELATIVE_LUMINANCE ? 0.2125 * r + 0.7154 * g + 0.0721 * b : largest;
    return region;
}

int GammaColourByte(double ratio, double gamma)
{
    // A ratio of 0.5 becomes 127 with gamma 1 and 186 with gamma 2.2.
    const double exponent = gamma == 0.0 ? 1.0 : 1.0 / gamma;
    const double value = std::pow(ratio, exponent) * 255.0;
    // Both range tests must precede the cast, because converting a NaN or an out-of-range double
    // to int is undefined. A negative ratio under a fractional exponent gives NaN, which fails
    // this comparison.
    if (!(value > 0.0)) return 0;  // NaN and negatives too
    if (value >= 255.0) return 255;
    return static_cast<int>(value);
}

std::vector<DetectedLight> DetectLightsOnMap(FIBITMAP* image, int count, int mode, double gamma)
{
    std::vector<DetectedLight> lights;
    FloatRGBView view(image);
    const int W = ImageWidth(view.get()), H = ImageHeight(view.get());
    if (!view || W <= 0 || H <= 0 || count < 1) return lights;

    const std::vector<LightCell> cells = MedianCutCells(view.get(), count);
    // Sized before the threads start, so each index writes its own element and no lock or
    // reallocation is involved.
    lights.resize(cells.size());
    // Each cell is measured on its own, so the cells may share the threads.
    ParallelRanges(0, static_cast<int>(cells.size()), 1, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) {
            const LightRegion region = MeasureLightRegion(view.get(), mode, cells[size_t(i)]);
            DetectedLight& light = lights[size_t(i)];
            light.cell = cells[size_t(i)];
            light.column = region.column;
            light.row = region.row;
            // Fractions refer to the pixel's left and top edge, not its centre: column 512 of 2048
            // gives 0.25, and 1 is never reached.
            light.u = double(region.column) / W;
            light.v = double(region.row) / H;
            light.red = GammaColourByte(region.red, gamma);
            light.green = GammaColourByte(region.green, gamma);
            light.blue = GammaColourByte(region.blue, gamma);
            light.multiplier = region.intensity;
        }
    });
    // The Sun is the brightest light.
    size_t sun = 0;
    for (size_t i = 1; i < lights.size(); ++i)
        if (lights[i].multiplier > lights[sun].multiplier) sun = i;
    // A swap, not a sort: multipliers 3, 5, 9 become 9, 5, 3, and the lights after the first keep
    // no brightness order.
    std::swap(lights[0], lights[sun]);
    return lights;
}

void NormaliseLightMultipliers(std::vector<double>& multipliers, int mode, double target)
{
    if (mode == LIGHTS_RELATIVE_LUMINANCE) {
        double brightest = 0.0;
        for (double m : multipliers) brightest = std::max(brightest, m);
        if (brightest > 0.0)
            for (double& m : multipliers) m /= brightest;
        // Only negative channels leave a light below 0.
        double low = 0.0;
        // Taken after the division: 4, 2, -1 become 1, 0.5, -0.25 and then 1.35, 0.85, 0.1, so the
        // brightest ends above 1 in this case.
        for (double m : multipliers) low = std::min(low, m);
        if (low < 0.0)
            for (double& m : multipliers) m = m - low + 0.1;
        return;
    }
    double sum = 0.0, largest = 0.0;
    for (double m : multipliers) {
        sum += m;
        largest = std::max(largest, m);
    }
    if (!(sum > 0.0)) return;
    // A sum above 0 needs at least one positive multiplier, so `largest` is above 0 too and
    // neither division is by zero. For 1 and 3 with target 6, scaling to the maximum gives 2 and
    // 6, scaling to the total 1.5 and 4.5.
    const double factor = mode == LIGHTS_SCALE_TO_MAXIMUM ? target / largest : target / sum;
    for (double& m : multipliers) m *= factor;
}

AreaLightPlane PlaneAroundLight(const LightCell& cell, int column, int row, int width, int height)
{
    AreaLightPlane plane;
    if (width <= 0 || height <= 0) return plane;
    auto axis = [](int p, int start, int size, int mapSize, int& lo, int& extent) {
        // A light at 110 in a cell covering 100 .. 139 is 10 from the near edge and 30 from the
        // far one, so the extent is 10 and the plane covers 105 .. 114.
        extent = std::min(p - start, start + size - p);
        // The map's size is applied last, so it wins over the minimum of 2 on a map one pixel wide
        // and `mapSize - extent` below cannot go negative. A light on its cell's edge gets 2
        // pixels, which may reach into the neighbouring cell.
        extent = std::min(std::max(extent, 2), mapSize);
        lo = std::min(std::max(p - extent / 2, 0), mapSize - extent);
    };
    axis(column, cell.x, cell.w, width, plane.x0, plane.dx);
    axis(row, cell.y, cell.h, height, plane.y0, plane.dy);
    return plane;
}

ImagePtr CutPlaneTexture(FIBITMAP* image, const AreaLightPlane& plane)
{
    // The rows are read directly as FIRGBF, so another pixel type is refused here and not
    // converted.
    if (!image || FreeImage_GetImageType(image) != FIT_RGBF || plane.dx <= 0 || plane.dy <= 0) return nullptr;
    ImagePtr texture = NewImage(FIT_RGBF, plane.dx, plane.dy);
    if (!texture) return nullptr;
    const int W = ImageWidth(image), H = ImageHeight(image);
    // Only columns are clipped up front; rows are tested one by one below. Subtracting x0 when
    // writing keeps the remaining pixels at their place in the texture.
    const int c0 = std::max(plane.x0, 0), c1 = std::min(plane.x0 + plane.dx, W);
    for (int k = 0; k < plane.dy; ++k) {
        auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(texture.get(), plane.dy - 1 - k));
        const int row = plane.y0 + k;
        if (row < 0 || row >= H) continue;  // stays black
        const FIRGBF* in = MapRow(image, H, row);
        for (int col = c0; col < c1; ++col) {
            const FIRGBF& p = in[col];
            if (std::isfinite(p.red) && std::isfinite(p.green) && std::isfinite(p.blue)) out[col - plane.x0] = p;
        }
    }
    return texture;
}
