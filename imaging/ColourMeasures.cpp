// RGB/HSV conversion, median-cut splitting and window brightness of float maps.
#include "imaging/ColourMeasures.h"

#include "imaging/ImageHandle.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;

// The image as float RGB: itself, or a converted copy kept in `holder`.
FIBITMAP* AsFloatRGB(FIBITMAP* image, ImagePtr& holder)
{
    if (!image) return nullptr;
    if (FreeImage_GetImageType(image) == FIT_RGBF) return image;
    holder = CopyAsFloatRGB(image);
    return holder.get();
}

// How many of the leading columns or rows go to the first part: columns are
// taken while the running sum of `sums` is still below half of total (none
// without energy), rows until it reaches half (at least one, none without
// energy). Either may take them all, leaving the second part empty.
int CutPosition(const std::vector<double>& sums, double total, bool rows)
{
    const int n = static_cast<int>(sums.size());
    const double half = total / 2.0;
    double running = 0.0;
    int k = 0;
    if (rows) {
        if (!(half > 0.0)) return 0;
        do running += sums[k++];
        while (running < half && k < n);
    } else {
        while (running < half && k < n) running += sums[k++];
    }
    return k;
}

} // namespace

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    v = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    h = 0.0f;
    if (v == 0.0f) {
        s = 0.0f;
        return;
    }
    s = (v - mn) / v;
    if (s == 0.0f) return;
    const float d = v - mn;
    float hp;
    if (r == v)
        hp = (v - b) / d - (v - g) / d;
    else if (g == v)
        hp = 2.0f + (v - r) / d - (v - b) / d;
    else
        hp = 4.0f + (v - g) / d - (v - r) / d;
    float deg = hp * 60.0f;
    if (deg < 0.0f) deg += 360.0f;
    h = deg / 360.0f;
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    float a = h * 360.0f;
    if (a == 360.0f) a = 0.0f;
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    const float e = a / 60.0f;
    const float kf = std::floor(e);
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

int MedianCutSplit(FIBITMAP* image, int x, int y, int w, int h, int& x2, int& y2, int& w2, int& h2,
                   double& mean)
{
    ImagePtr holder;
    FIBITMAP* img = AsFloatRGB(image, holder);
    const int W = img ? static_cast<int>(FreeImage_GetWidth(img)) : 0;
    const int H = img ? static_cast<int>(FreeImage_GetHeight(img)) : 0;
    const int cw = std::max(0, w), ch = std::max(0, h);

    std::vector<double> colSums(cw, 0.0), rowSums(ch, 0.0);
    double total = 0.0;
    // Only the part of the cell inside the image has pixels to add.
    const int c0 = std::max(x, 0), c1 = std::min(x + cw, W);
    const int r0 = std::max(y, 0), r1 = std::min(y + ch, H);
    // Row sums on threads by rows and column sums by columns: each sum adds
    // its pixels in the same order as one pass over the cell would.
    auto energy = [](const FIRGBF& p) { return static_cast<double>(p.red) + p.green + p.blue; };
    auto line = [&](int row) { return reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(img, H - 1 - row)); };
    const int span = std::max(1, c1 - c0);
    ParallelRanges(r0, r1, std::max(1, 65536 / span), [&](int lo, int hi) {
        for (int row = lo; row < hi; ++row) {
            const FIRGBF* l = line(row);
            double rowSum = 0.0;
            for (int col = c0; col < c1; ++col) rowSum += energy(l[col]);
            rowSums[row - y] = rowSum;
        }
    });
    for (int row = r0; row < r1; ++row) total += rowSums[row - y];
    if (h < w && r1 > r0) {
        ParallelRanges(c0, c1, std::max(64, 65536 / std::max(1, r1 - r0)), [&](int lo, int hi) {
            for (int row = r0; row < r1; ++row) {
                const FIRGBF* l = line(row);
                for (int col = lo; col < hi; ++col) colSums[col - x] += energy(l[col]);
            }
        });
    }
    mean = (cw > 0 && ch > 0) ? total / (static_cast<double>(cw) * ch) : 0.0;

    if (h < w) {
        const int k = CutPosition(colSums, total, false);
        x2 = x + k;
        y2 = y;
        w2 = cw - k;
        h2 = ch;
        return 0;
    }
    const int k = CutPosition(rowSums, total, true);
    x2 = x;
    y2 = y + k;
    w2 = cw;
    h2 = ch - k;
    return 1;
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
    const double a = hfov / 360.0;
    const double angle = -(static_cast<double>(roll) * kPi / 180.0);
    const double cr = std::cos(angle), sr = std::sin(angle);
    const double exponent = gamma > 0.0f ? 1.0 / gamma : 1.0;
    const double vertical = 2.0 * a * aspect;

    double sum = 0.0;
    for (int i = 0; i < 10; ++i) {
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
            double colPos = std::fmod((dx / c + uc + 1.0) / 2.0 * W, static_cast<double>(W));
            if (!std::isfinite(colPos)) colPos = 0.0;
            if (colPos < 0.0) colPos += W;
            int col = static_cast<int>(colPos);
            if (col >= W) col -= W;
            if (col < 0) col = 0;

            const FIRGBF& px = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(img, line))[col];
            float hue, sat, value;
            RgbToHsv(px.red * gain, px.green * gain, px.blue * gain, hue, sat, value);
            sum += std::pow(static_cast<double>(value), exponent);
        }
    }
    return static_cast<float>(sum / 100.0);
}
