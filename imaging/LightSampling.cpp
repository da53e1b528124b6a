// Light colour and multiplier measured from a float map.
#include "imaging/LightSampling.h"

#include "imaging/Reprojection.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// Truncation toward zero for any double, NaN included.
int Trunc(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

double Finite(float value)
{
    if (std::isnan(value)) return 0.0;
    if (std::isinf(value)) return value > 0 ? double(FLT_MAX) : -double(FLT_MAX);
    return value;
}

float FiniteFloat(double value)
{
    if (std::isnan(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

struct Rgb
{
    double r = 0.0, g = 0.0, b = 0.0;
};

// The measured colour keeps single precision, like the map's pixels.
struct FloatRgb
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

Rgb PixelAt(FIBITMAP* image, int column, int scanLine)
{
    const FIRGBF& p = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, scanLine))[column];
    return {Finite(p.red), Finite(p.green), Finite(p.blue)};
}

} // namespace

bool MeasureLightOnMap(FIBITMAP* image, LightSampleKind kind, const SampledMap& map, double u, double v,
                       bool keepColour, int& red, int& green, int& blue, double& multiplier)
{
    if (!image || FreeImage_GetImageType(image) != FIT_RGBF) return false;
    const int w = int(FreeImage_GetWidth(image));
    const int h = int(FreeImage_GetHeight(image));
    if (w <= 0 || h <= 0) return false;

    // The far edges (u or v of exactly 1, where the big view puts a marker
    // released on its last pixel) read the edge pixels instead of wrapping to
    // the opposite side.
    auto wrap = [](double x) {
        if (x == 1.0) return x;
        double wrapped = 0.0, unused = 0.0;
        WrapUV(x, 0.0, wrapped, unused);
        return wrapped;
    };
    const double a = wrap(u - double(map.u));
    const double b = wrap(v - double(map.v));

    // Scan lines count from the bottom, v from the top.
    FloatRgb colour;
    if (kind == LightSampleKind::SinglePixel) {
        const int x = std::clamp(Trunc(w * a), 0, w - 1);
        const int row = std::clamp(Trunc(h * b), 0, h - 1);
        const Rgb p = PixelAt(image, x, h - 1 - row);
        colour = {FiniteFloat(p.r), FiniteFloat(p.g), FiniteFloat(p.b)};
    } else {
        const int x0 = std::clamp(Trunc(w * a), 0, w - 1);
        const int y0 = std::clamp(Trunc((h - 1) - h * b), 0, h - 1);
        Rgb sum;
        int count = 0;
        for (int y = y0 - 1; y <= y0 + 1; ++y) {
            if (y < 0 || y >= h) continue;
            for (int x = x0 - 1; x <= x0 + 1; ++x) {
                if (x < 0 || x >= w) continue;
                const Rgb p = PixelAt(image, x, y);
                sum.r += p.r;
                sum.g += p.g;
                sum.b += p.b;
                ++count;
            }
        }
        if (count > 0) colour = {FiniteFloat(sum.r / count), FiniteFloat(sum.g / count), FiniteFloat(sum.b / count)};
    }

    // Channels above 1 are scaled down by the largest, which becomes 255;
    // dividing the exact product r x 255 keeps it exactly 255.
    double measured = 1.0;
    double m = 1.0;
    if (colour.r > 1.0f || colour.g > 1.0f || colour.b > 1.0f) {
        m = std::max({colour.r, colour.g, colour.b});
        measured = m;
    }
    if (!keepColour) {
        red = Trunc(double(colour.r) * 255.0 / m);
        green = Trunc(double(colour.g) * 255.0 / m);
        blue = Trunc(double(colour.b) * 255.0 / m);
    }
    if (map.gamma != 0.0f) {
        const float stepped = FiniteFloat(std::pow(double(float(measured)), double(1.0f / map.gamma)));
        measured = FiniteFloat(double(map.multi) * double(stepped));
    }
    multiplier = measured;
    return true;
}
