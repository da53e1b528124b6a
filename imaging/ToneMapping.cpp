// Tone mapping: straight and filmic operators over float RGB copies, their
// per-pixel curves, the operator table and the film-response table.
#include "imaging/ToneMapping.h"

#include "imaging/ByteCurve.h"
#include "imaging/FloatToBytes.h"
#include "imaging/ImageFiles.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Hable's curve: shoulder strength, linear strength, linear angle, toe
// strength, toe numerator and toe denominator, combined in double precision.
const float kHableA = 0.15f, kHableB = 0.50f, kHableC = 0.10f;
const float kHableD = 0.20f, kHableE = 0.02f, kHableF = 0.30f;
const double kHableCB = static_cast<double>(kHableC) * kHableB;
const double kHableDE = static_cast<double>(kHableD) * kHableE;
const double kHableDF = static_cast<double>(kHableD) * kHableF;
const double kHableEF = static_cast<double>(kHableE) / kHableF;

inline float Hable(float x)
{
    const double d = x;
    return static_cast<float>((d * (kHableA * d + kHableCB) + kHableDE) / (d * (kHableA * d + kHableB) + kHableDF) -
                              kHableEF);
}

inline float Power(double base, double exponent)
{
    return static_cast<float>(exponent == 1.0 ? base : std::pow(base, exponent));
}

inline float HeilBurgessDawson(float x, float k)
{
    const float xk = x * k;
    const float v = std::max(0.0f, xk - 0.004f);
    return static_cast<float>(v * (6.2 * v + 0.5) / (v * (6.2 * v + 1.7) + 0.06));
}

inline float AccCh5Shape(float t)
{
    const float numerator = static_cast<float>(t * (t + 0.15));
    return static_cast<float>(numerator / (t * (t + 0.3) + 0.5));
}

// Duiker's film code of one channel as an index and fraction into the table.
// Values with no logarithm (x' or grey at or below zero, NaN) take entry 0.
inline void FilmCode(float x, float k, float p1, float gamma, int& index, float& fraction)
{
    const float xk = x * k;
    float grey = 0.18f, contrast = 0.45f;
    if (p1 != 0.0f) {
        grey = 0.18f * p1;
        contrast = static_cast<float>(1.0 / gamma);
    }
    index = 0;
    fraction = 0.0f;
    const double ratio = static_cast<double>(xk) * 0.4 / grey;
    if (!(ratio > 0.0)) return;
    const float code = static_cast<float>((std::log10(ratio) / static_cast<double>(0.002f) * contrast + 444.0) / 1023.0);
    const float t = static_cast<float>(code * 0.99609375 + 0.001953125);
    const float v = static_cast<float>(t * 255.0);
    if (std::isnan(v)) return;
    const float whole = std::trunc(v);
    fraction = v - whole;
    if (std::isinf(v)) fraction = 0.0f;
    if (whole <= 0.0f) index = 0;
    else if (whole >= 255.0f) index = 255;
    else index = static_cast<int>(whole);
}

inline float FilmValue(const int* table, int index, float fraction, int lastInterpolated)
{
    float v;
    if (index <= lastInterpolated)
        v = static_cast<float>(table[index] * (1.0 - fraction) + table[index + 1] * static_cast<double>(fraction));
    else
        v = static_cast<float>(table[255]);
    v = std::min(255.0f, std::max(0.0f, v));
    return v / 256.0f;
}

inline void Duiker(float r, float g, float b, float p1, float k, float gamma, float out[3])
{
    int i;
    float f;
    FilmCode(r, k, p1, gamma, i, f);
    out[0] = FilmValue(g_filmResponse.red, i, f, 254);
    FilmCode(g, k, p1, gamma, i, f);
    out[1] = FilmValue(g_filmResponse.green, i, f, 253);
    FilmCode(b, k, p1, gamma, i, f);
    out[2] = FilmValue(g_filmResponse.blue, i, f, 253);
}

// +inf (an OpenEXR half-float overflow) is above every other value: it is
// white whatever the curve, and it never counts as a channel's maximum.
inline bool IsPlusInfinity(float v) { return v > FLT_MAX; }

// Runs fn(r, g, b, out) over every pixel of a float RGB image into a new
// 32-bit image (alpha 255), each output channel through FloatToByte. An
// infinite input channel is white unless the curve has a top of its own
// (Duiker's film table ends below white).
// Per channel, a table may stand in for fn where it holds (ByteCurve).
using ChannelTables = std::array<std::unique_ptr<ByteCurve>, 3>;

template <typename Fn>
ImagePtr MapPixels(FIBITMAP* source, Fn fn, bool infinityIsWhite = true, const ChannelTables* tables = nullptr)
{
    const int w = static_cast<int>(FreeImage_GetWidth(source));
    const int h = static_cast<int>(FreeImage_GetHeight(source));
    ImagePtr out = NewImage(FIT_BITMAP, w, h, 32);
    if (!out) return nullptr;
    FIBITMAP* dst = out.get();
    ParallelRanges(0, h, 32, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            const FIRGBF* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(source, y));
            BYTE* o = FreeImage_GetScanLine(dst, y);
            for (int x = 0; x < w; ++x, o += 4) {
                if (tables) {
                    const ByteCurve &r = *(*tables)[0], &g = *(*tables)[1], &b = *(*tables)[2];
                    if (r.In(in[x].red) && g.In(in[x].green) && b.In(in[x].blue)) {
                        o[FI_RGBA_RED] = r(in[x].red);
                        o[FI_RGBA_GREEN] = g(in[x].green);
                        o[FI_RGBA_BLUE] = b(in[x].blue);
                        o[FI_RGBA_ALPHA] = 255;
                        continue;
                    }
                }
                float c[3];
                fn(in[x].red, in[x].green, in[x].blue, c);
                if (infinityIsWhite) {
                    if (IsPlusInfinity(in[x].red)) c[0] = 1.0f;
                    if (IsPlusInfinity(in[x].green)) c[1] = 1.0f;
                    if (IsPlusInfinity(in[x].blue)) c[2] = 1.0f;
                }
                o[FI_RGBA_RED] = FloatToByte(c[0]);
                o[FI_RGBA_GREEN] = FloatToByte(c[1]);
                o[FI_RGBA_BLUE] = FloatToByte(c[2]);
                o[FI_RGBA_ALPHA] = 255;
            }
        }
    });
    return out;
}

// Byte tables of the three channel curves, for curves the caller knows never
// decrease from `low` on; null (compute each value) when a table cannot stand
// in for one of them.
template <typename Curve>
std::unique_ptr<ChannelTables> CurveTables(FIBITMAP* source, float low, Curve curve)
{
    if (static_cast<long>(FreeImage_GetWidth(source)) * FreeImage_GetHeight(source) < ByteCurve::kWorthwhilePixels)
        return nullptr;
    auto tables = std::make_unique<ChannelTables>();
    for (int c = 0; c < 3; ++c) {
        (*tables)[c] = std::make_unique<ByteCurve>(low, [&](float x) { return FloatToByte(curve(c, x)); });
        if (!(*tables)[c]->Usable()) return nullptr;
    }
    return tables;
}

// Largest finite red, green and blue, each starting at 0 so that negatives
// never count; one infinite pixel must not turn every other one black.
void ChannelMaxima(FIBITMAP* source, float max[3])
{
    const int w = static_cast<int>(FreeImage_GetWidth(source));
    const int h = static_cast<int>(FreeImage_GetHeight(source));
    std::mutex lock;
    max[0] = max[1] = max[2] = 0.0f;
    ParallelRanges(0, h, 64, [&](int lo, int hi) {
        float m[3] = {0.0f, 0.0f, 0.0f};
        for (int y = lo; y < hi; ++y) {
            const FIRGBF* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(source, y));
            for (int x = 0; x < w; ++x) {
                if (in[x].red > m[0] && !IsPlusInfinity(in[x].red)) m[0] = in[x].red;
                if (in[x].green > m[1] && !IsPlusInfinity(in[x].green)) m[1] = in[x].green;
                if (in[x].blue > m[2] && !IsPlusInfinity(in[x].blue)) m[2] = in[x].blue;
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        for (int c = 0; c < 3; ++c) max[c] = std::max(max[c], m[c]);
    });
}

constexpr int kBuiltInFilmResponse[256] = {
    3,   3,   4,   4,   5,   5,   5,   6,   6,   7,   7,   7,   8,   9,   9,   10,  //
    10,  11,  12,  12,  13,  14,  15,  15,  16,  17,  18,  19,  19,  21,  23,  24,  //
    24,  25,  26,  28,  29,  31,  31,  34,  34,  35,  37,  38,  40,  41,  43,  45,  //
    46,  48,  50,  52,  54,  55,  57,  59,  61,  63,  65,  67,  69,  71,  73,  75,  //
    75,  77,  79,  81,  83,  85,  87,  90,  92,  94,  96,  98,  100, 103, 105, 107, //
    109, 111, 114, 116, 118, 120, 122, 125, 129, 131, 131, 134, 138, 140, 142, 145, //
    147, 147, 149, 151, 153, 156, 158, 160, 164, 166, 168, 170, 172, 175, 177, 179, //
    181, 183, 185, 187, 189, 190, 192, 194, 196, 198, 200, 201, 203, 205, 207, 208, //
    210, 212, 213, 215, 216, 218, 219, 221, 222, 224, 225, 226, 227, 229, 230, 231, //
    232, 233, 234, 235, 236, 237, 238, 239, 240, 240, 241, 242, 242, 242, 243, 244, //
    244, 245, 245, 246, 246, 247, 247, 247, 247, 248, 248, 249, 249, 249, 250, 250, //
    250, 251, 251, 251, 251, 251, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, //
    253, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254, 255, 255, 255, 255, 255, //
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, //
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, //
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

constexpr FilmResponseTable BuiltInTable()
{
    FilmResponseTable table{};
    for (int i = 0; i < 256; ++i) table.red[i] = table.green[i] = table.blue[i] = kBuiltInFilmResponse[i];
    return table;
}

// Drago or Reinhard, FreeImage's operators, which take their statistics
// (largest and mean luminance) from every pixel. A source with non-finite
// values is passed as a copy in which +inf is the largest finite value of its
// channel and NaN and -inf are 0; the infinite channels come out white.
ImagePtr LibraryToneOperator(FIBITMAP* image, bool drago, double p1, double p2)
{
    const FloatRGBView source(image);
    if (!source) return nullptr;
    auto run = [&](FIBITMAP* dib) {
        return ImagePtr(drago ? FreeImage_TmoDrago03(dib, p1, p2) : FreeImage_TmoReinhard05(dib, p1, p2));
    };
    FIBITMAP* src = source.get();
    const int w = static_cast<int>(FreeImage_GetWidth(src));
    const int h = static_cast<int>(FreeImage_GetHeight(src));
    std::atomic<bool> nonFinite{false};
    ParallelRanges(0, h, 64, [&](int lo, int hi) {
        for (int y = lo; y < hi && !nonFinite.load(std::memory_order_relaxed); ++y) {
            const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(src, y));
            bool bad = false;
            for (int i = 0; i < 3 * w; ++i) bad |= !(std::fabs(in[i]) <= FLT_MAX);
            if (bad) nonFinite = true;
        }
    });
    if (!nonFinite) return run(src);

    float max[3];
    ChannelMaxima(src, max);
    ImagePtr finite(FreeImage_Clone(src));
    if (!finite) return nullptr;
    ParallelRanges(0, h, 64, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            float* p = reinterpret_cast<float*>(FreeImage_GetScanLine(finite.get(), y));
            for (int i = 0; i < 3 * w; ++i)
                if (!(std::fabs(p[i]) <= FLT_MAX)) p[i] = IsPlusInfinity(p[i]) ? max[i % 3] : 0.0f;
        }
    });
    ImagePtr out = run(finite.get());
    if (!out || FreeImage_GetBPP(out.get()) < 24) return out;
    const int step = static_cast<int>(FreeImage_GetBPP(out.get()) / 8);
    static const int kChannel[3] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE};
    for (int y = 0; y < h; ++y) {
        const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(src, y));
        BYTE* o = FreeImage_GetScanLine(out.get(), y);
        for (int x = 0; x < w; ++x, o += step)
            for (int c = 0; c < 3; ++c)
                if (IsPlusInfinity(in[3 * x + c])) o[kChannel[c]] = 255;
    }
    return out;
}

} // namespace

// Holds the built-in curve before start-up runs, so Duiker never reads zeros.
FilmResponseTable g_filmResponse = BuiltInTable();

float HableCurve(float x) { return Hable(x); }

float HableCurveScaled(float x, float scale) { return static_cast<float>(static_cast<double>(scale) * Hable(x)); }

void ToneHable(float r, float g, float b, float white, float p1, float p2, float gamma, float out[3])
{
    const float k = p2 + 1.0f;
    const double inv = 1.0 / gamma;
    const float in[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        const float xk = in[c] * k;
        out[c] = Power(static_cast<double>(Hable(xk)) * p1 / white, inv);
    }
}

void ToneHeilBurgessDawson(float r, float g, float b, float p2, float out[3])
{
    const float k = p2 + 1.0f;
    out[0] = HeilBurgessDawson(r, k);
    out[1] = HeilBurgessDawson(g, k);
    out[2] = HeilBurgessDawson(b, k);
}

void ToneDuiker(float r, float g, float b, float p1, float p2, float gamma, float out[3])
{
    Duiker(r, g, b, p1, p2 + 1.0f, gamma, out);
}

void ToneAccCh5(float r, float g, float b, const float max[3], float p1, float p2, float gamma, float out[3])
{
    const float k = p2 + 1.0f;
    const double inv = 1.0 / gamma;
    const float in[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        const float xk = in[c] * k;
        const float mk = max[c] * k;
        out[c] = Power(static_cast<double>(AccCh5Shape(xk * p1)) / AccCh5Shape(mk * p1), inv);
    }
}

void ToneAccHable(float r, float g, float b, const float max[3], float p1, float p2, float gamma, float out[3])
{
    const float k = p2 + 1.0f;
    const double inv = 1.0 / gamma;
    const float in[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
        const float xk = in[c] * k;
        out[c] = Power(static_cast<double>(Hable(xk)) * p1 / Hable(max[c]), inv);
    }
}

ImagePtr ToneMapStraight(FIBITMAP* image, float p1, float p2, int mode, float gamma)
{
    if (mode != 0 && mode != 1) return nullptr;
    const FloatRGBView source(image);
    if (!source) return nullptr;
    const double e = p1 == 0.0f ? 1.0 : 1.0 / gamma;
    const bool linear = p1 == 1.0f;
    const bool offset = p2 != 0.0f;

    if (mode == 0) {
        auto curve = [=](int, float v) {
            if (offset) v += p2;
            if (!linear) v = Power(v, e);
            return v;
        };
        // The power rises with a base that is not negative.
        std::unique_ptr<ChannelTables> tables;
        if (!linear && e > 0.0) {
            float low = std::max(0.0f, -p2);
            while (offset && low + p2 < 0.0f) low = std::nextafter(low, FLT_MAX);
            tables = CurveTables(source.get(), low, curve);
        }
        return MapPixels(
            source.get(),
            [=](float r, float g, float b, float out[3]) {
                out[0] = curve(0, r);
                out[1] = curve(1, g);
                out[2] = curve(2, b);
            },
            true, tables.get());
    }
    return MapPixels(source.get(), [=](float r, float g, float b, float out[3]) {
        const float X = static_cast<float>(0.4124 * r + 0.3576 * g + 0.1805 * b);
        float Y = static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
        const float Z = static_cast<float>(0.0193 * r + 0.1192 * g + 0.9505 * b);
        const float sum = X + Y + Z;
        out[0] = out[1] = out[2] = 0.0f;
        // An infinite channel is an infinite luminance: the pixel is white.
        if (IsPlusInfinity(r) || IsPlusInfinity(g) || IsPlusInfinity(b)) {
            out[0] = out[1] = out[2] = 1.0f;
            return;
        }
        if (sum == 0.0f) return;
        const float x = X / sum;
        const float y = Y / sum;
        // No luminance: the chromaticity cannot carry a new Y; black as for sum 0.
        if (y == 0.0f || !std::isfinite(y)) return;
        if (offset) Y += p2;
        if (!linear) Y = Power(Y, e);
        const float Xn = static_cast<float>(static_cast<double>(x) * Y / y);
        const float Zn = static_cast<float>((1.0 - x - y) * Y / y);
        out[0] = static_cast<float>(3.2406 * Xn - 1.5372 * Y - 0.4986 * Zn);
        out[1] = static_cast<float>(-0.9689 * Xn + 1.8758 * Y + 0.0415 * Zn);
        out[2] = static_cast<float>(0.0557 * Xn - 0.2040 * Y + 1.0570 * Zn);
    });
}

ImagePtr ToneMapFilmic(FIBITMAP* image, int mode, float p1, float p2, float gamma)
{
    if (mode < 0 || mode > 4) return nullptr;
    const FloatRGBView source(image);
    if (!source) return nullptr;
    if (gamma == 0.0f) gamma = 1.0f;

    float max[3] = {0.0f, 0.0f, 0.0f};
    if (mode != 1) {
        ChannelMaxima(source.get(), max);
        if (mode == 0 || mode == 2) max[0] = max[1] = max[2] = std::max({max[0], max[1], max[2]});
        for (float& m : max)
            if (m == 0.0f) m = 1e-10f;
    }

    const float k = p2 + 1.0f;
    const double inv = 1.0 / gamma;
    // The curves rise with their input where the exposure, p1, the scale and
    // the exponent are positive; tables then replace their powers.
    const bool rising = k > 0.0f && p1 > 0.0f && inv > 0.0;
    switch (mode) {
    case 0: {
        const float white = Power(Hable(max[0]), 1.0 / gamma);
        std::unique_ptr<ChannelTables> tables;
        if (rising && white > 0.0f)
            tables = CurveTables(source.get(), 0.0f, [=](int, float x) {
                float out[3];
                ToneHable(x, x, x, white, p1, p2, gamma, out);
                return out[0];
            });
        return MapPixels(
            source.get(),
            [=](float r, float g, float b, float out[3]) { ToneHable(r, g, b, white, p1, p2, gamma, out); }, true,
            tables.get());
    }
    case 1:
        return MapPixels(source.get(), [=](float r, float g, float b, float out[3]) {
            out[0] = HeilBurgessDawson(r, k);
            out[1] = HeilBurgessDawson(g, k);
            out[2] = HeilBurgessDawson(b, k);
        });
    case 2:
        return MapPixels(
            source.get(), [=](float r, float g, float b, float out[3]) { Duiker(r, g, b, p1, k, gamma, out); },
            false);
    case 3:
    default: {
        // One curve per channel: each scales by its own maximum.
        auto channel = [=](int c, float x) {
            float in[3] = {0.0f, 0.0f, 0.0f}, out[3];
            in[c] = x;
            if (mode == 3) ToneAccCh5(in[0], in[1], in[2], max, p1, p2, gamma, out);
            else ToneAccHable(in[0], in[1], in[2], max, p1, p2, gamma, out);
            return out[c];
        };
        bool scales = rising;
        for (int c = 0; c < 3; ++c)
            scales = scales && (mode == 3 ? AccCh5Shape(max[c] * k * p1) > 0.0f : Hable(max[c]) > 0.0f);
        std::unique_ptr<ChannelTables> tables;
        if (scales) tables = CurveTables(source.get(), 0.0f, channel);
        return MapPixels(
            source.get(),
            [=](float r, float g, float b, float out[3]) {
                if (mode == 3) ToneAccCh5(r, g, b, max, p1, p2, gamma, out);
                else ToneAccHable(r, g, b, max, p1, p2, gamma, out);
            },
            true, tables.get());
    }
    }
}

ImagePtr ApplyToneOperator(FIBITMAP* image, int op, float p1, float p2, float gamma)
{
    switch (op) {
    case 0: return ToneMapStraight(image, p1, p2, 0, gamma);
    case 1:
    case 2: return LibraryToneOperator(image, op == 1, p1, p2);
    case 3: return ToneMapStraight(image, p1, p2, 1, gamma);
    case 4: return ToneMapFilmic(image, 0, p1, p2, gamma);
    case 5: return ToneMapFilmic(image, 1, p1, p2, gamma);
    case 6: return ToneMapFilmic(image, 4, p1, p2, gamma);
    case 7: return ToneMapFilmic(image, 2, p1, p2, gamma);
    case 8: return ToneMapFilmic(image, 3, p1, p2, gamma);
    default: return nullptr;
    }
}

void InitFilmResponseTable()
{
    g_filmResponse = BuiltInTable();
}

bool InitFilmResponseTable(const char* lutPath)
{
    InitFilmResponseTable();
    if (!lutPath) return false;
    ImagePtr lut = LoadImageFile(lutPath);
    // Palette and greyscale files are read through a 24-bit copy, so that
    // every entry is a real colour; float files keep the built-in curve.
    if (!lut || FreeImage_GetImageType(lut.get()) != FIT_BITMAP) return false;
    ImagePtr rgb(FreeImage_ConvertTo24Bits(lut.get()));
    if (!rgb) return false;
    ImagePtr row(FreeImage_Rescale(rgb.get(), 256, 2, FILTER_BSPLINE));
    if (!row || FreeImage_GetBPP(row.get()) != 24) return false;
    const BYTE* p = FreeImage_GetScanLine(row.get(), 0);
    for (int i = 0; i < 256; ++i, p += 3) {
        g_filmResponse.red[i] = p[FI_RGBA_RED];
        g_filmResponse.green[i] = p[FI_RGBA_GREEN];
        g_filmResponse.blue[i] = p[FI_RGBA_BLUE];
    }
    return true;
}
