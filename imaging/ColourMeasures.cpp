// RGB/HSV conversion and window brightness of float maps.
#include "imaging/ColourMeasures.h"

#include "imaging/FinitePixels.h"
#include "imaging/ImageHandle.h"

#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// The image as float RGB: itself, or a converted copy kept in `holder`.
FIBITMAP* AsFloatRGB(FIBITMAP* image, ImagePtr& holder)
{
    if (!image) return nullptr;
    if (FreeImage_GetImageType(image) == FIT_RGBF) return image;
    // A failed conversion leaves `holder` empty, so the caller sees the same null as for no image.
    // The result may point into `holder`, which must outlive its use.
    holder = CopyAsFloatRGB(image);
    return holder.get();
}

} // namespace

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    // A pixel that is not finite is black.
    if (!(FiniteSample(r) & FiniteSample(g) & FiniteSample(b))) r = g = b = 0.0f;
    v = HsvValue(r, g, b);
    const float mn = std::min(r, std::min(g, b));
    h = 0.0f;
    if (v == 0.0f) {
        s = 0.0f;
        return;
    }
    s = (v - mn) / v;
    // Grey has no hue, and leaving here keeps d, the divisor below, from being 0.
    if (s == 0.0f) return;
    const float d = v - mn;
    float hp;
    // Hue in sixths of a turn, counted from the largest channel. For (1, 0.5, 0), d is 1 and hp =
    // 1 - 0.5 = 0.5, so 30 degrees.
    if (r == v)
        hp = (v - b) / d - (v - g) / d;
    else if (g == v)
        hp = 2.0f + (v - r) / d - (v - b) / d;
    else
        hp = 4.0f + (v - g) / d - (v - r) / d;
    float deg = hp * 60.0f;
    // Red largest with more blue than green lands below 0: (1, 0, 0.5) gives -30 degrees, stored
    // as 330.
    if (deg < 0.0f) deg += 360.0f;
    h = deg / 360.0f;
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    float a = h * 360.0f;
    if (a == 360.0f) a = 0.0f;
    // Grey is settled before the hue is looked at, so here any hue, even NaN, gives v in all
    // three.
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    const float e = a / 60.0f;
    const float kf = std::floor(e);
    // Written as a negated range so that NaN fails too, before the cast to int.
    if (!(kf >= 0.0f && kf <= 5.0f)) return;
    const int k = static_cast<int>(kf);
    const float f = e - kf;
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (k) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

float MeasureWindowBrightness(FIBITMAP* image, float gamma, float gain, float roll, double u, double v,
                              double hfov, double aspect)
{
    ImagePtr holder;
    FIBITMAP* img = AsFloatRGB(image, holder);
    if (!img) return 1.0f;
    const int W = static_cast<int>(FreeImage_GetWidth(img));
    const int H = static_cast<int>(FreeImage_GetHeight(img));
    if (W <= 0 || H <= 0) return 1.0f;

    const double uc = 2.0 * u - 1.0, vc = -(2.0 * v - 1.0);
    // Half the window's width, where 1 is half a turn: 90 degrees gives 0.25. Vertically 1 is only
    // a quarter turn, hence the factor 2 in `vertical`.
    const double a = hfov / 360.0;
    const double angle = -(static_cast<double>(roll) * kPi / 180.0);
    const double cr = std::cos(angle), sr = std::sin(angle);
    const double exponent = gamma > 0.0f ? 1.0 / gamma : 1.0;
    const double vertical = 2.0 * a * aspect;

    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
        // Samples run from +vertical to -0.8 vertical in steps of 0.2, and s likewise from a, so
        // the far edges are not sampled.
        const double t = vertical - i * 0.2 * vertical;
        for (int j = 0; j < 10; ++j) {
            const double s = a - j * 0.2 * a;
            double vy = -t * cr - s * sr + vc;
            vy = std::max(-1.0, std::min(1.0, vy));
            const double dx = -s * cr + t * sr;
            // At the poles cos is about 6e-17 rather than 0: the floor must
            // catch it, or the column runs off to billions of widths.
            const double c = std::max(std::fabs(std::cos(vy * kPi / 2.0)), 0.0001);

            double rowPos = std::trunc(H - (vy + 1.0) / 2.0 * H);
            if (!std::isfinite(rowPos)) rowPos = 0.0;
            const int line = static_cast<int>(std::max(0.0, std::min(static_cast<double>(H - 1), rowPos)));
            // fmod keeps the sign of its input: with W = 1000, -30 stays -30 and becomes 970
            // below. Adding W to a tiny negative can round to W itself, which the check on `col`
            // folds back to 0.
            double colPos = std::fmod((dx / c + uc + 1.0) / 2.0 * W, static_cast<double>(W));
            if (!std::isfinite(colPos)) colPos = 0.0;
            if (colPos < 0.0) colPos += W;
            int col = static_cast<int>(colPos);
            if (col >= W) col -= W;
            if (col < 0) col = 0;

            const FIRGBF& px = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(img, line))[col];
            float hue, sat, value;
            // Gain comes first, so a product that overflows to infinity counts as black.
            RgbToHsv(px.red * gain, px.green * gain, px.blue * gain, hue, sat, value);
            sum += std::pow(static_cast<double>(value), exponent);
        }
    }
    return static_cast<float>(sum / 100.0);
}
