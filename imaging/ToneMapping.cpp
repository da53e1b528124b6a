// Tone mapping: straight and filmic operators over float RGB copies, their
// per-pixel curves, Drago and Reinhard, and the film-response table.
#include "imaging/ToneMapping.h"

#include "imaging/ByteCurve.h"
#include "imaging/FinitePixels.h"
#include "imaging/FloatToBytes.h"
#include "imaging/ImageFiles.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The row loops of Drago, Reinhard and the curves of exact tables take a
// block of pixels at a time, channel by channel, for the vectoriser; a
// block's arrays stay in the first-level cache. A pixel the fast form does
// not cover (a value outside a table, a colour too faint to scale) is mapped
// again by the exact scalar form, so that every byte is the scalar form's.
constexpr int kBlock = 256;

std::atomic<bool> g_pixelByPixelTone{false};

// Whether any of n flags is set: one pass the vectoriser takes, so that a
// block with nothing to map again costs no loop of branches.
inline bool AnySet(const int* flags, int n)
{
    int any = 0;
    for (int i = 0; i < n; ++i) any |= flags[i];
    return any != 0;
}

// Three channel arrays of bytes into a 24-bit row, in FreeImage's order.
inline void StoreBytes(const int (*bytes)[kBlock], int n, BYTE* o)
{
    for (int i = 0; i < n; ++i, o += 3) {
        o[FI_RGBA_RED] = static_cast<BYTE>(bytes[0][i]);
        o[FI_RGBA_GREEN] = static_cast<BYTE>(bytes[1][i]);
        o[FI_RGBA_BLUE] = static_cast<BYTE>(bytes[2][i]);
    }
}

// Runs fn(r, g, b, out) over every pixel of a float RGB image into a new
// image of `bits` 32 (alpha 255) or 24, each output channel through
// FloatToByte; a pixel that is not finite is read as black (ReadFinitePixel).
// Per channel, a table may stand in for fn where it holds (ByteCurve).
template <typename Table>
using TablesOf = std::array<std::unique_ptr<Table>, 3>;
using ChannelTables = TablesOf<ByteCurve>;

template <int Step, typename Fn, typename Table>
inline void MapPixel(const float* p, BYTE* o, Fn& fn, const TablesOf<Table>* tables)
{
    // A table holds finite values only (and takes -0.0 for 0), so a pixel
    // it covers needs no other test.
    if (tables) {
        const Table &r = *(*tables)[0], &g = *(*tables)[1], &b = *(*tables)[2];
        if (r.In(p[0]) && g.In(p[1]) && b.In(p[2])) {
            o[FI_RGBA_RED] = r(p[0]);
            o[FI_RGBA_GREEN] = g(p[1]);
            o[FI_RGBA_BLUE] = b(p[2]);
            if (Step == 4) o[FI_RGBA_ALPHA] = 255;
            return;
        }
    }
    float px[3];
    ReadFinitePixel(p, px);
    float c[3];
    fn(px[0], px[1], px[2], c);
    o[FI_RGBA_RED] = FloatToByte(c[0]);
    o[FI_RGBA_GREEN] = FloatToByte(c[1]);
    o[FI_RGBA_BLUE] = FloatToByte(c[2]);
    if (Step == 4) o[FI_RGBA_ALPHA] = 255;
}

// One channel's values of a block through its runs: each ByteCurveRuns byte,
// or -1. With AVX2, eight values a step, their entries gathered.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void RunsOfValuesAvx2(const ByteCurveRuns::Lanes& t, const float* x, int n, int* out)
{
    const __m256i magnitude = _mm256_set1_epi32(0x7fffffff);
    const __m256i within = _mm256_set1_epi32((1 << ByteCurveRuns::kShift) - 1);
    const __m256i first = _mm256_set1_epi32(static_cast<int>(t.firstRun));
    const __m256i last = _mm256_set1_epi32(static_cast<int>(t.lastRun));
    const __m256i byteBits = _mm256_set1_epi32(255), none = _mm256_set1_epi32(-1), one = _mm256_set1_epi32(1);
    const __m256 low = _mm256_set1_ps(t.low), top = _mm256_set1_ps(ByteCurve::Top());
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256i bits = _mm256_and_si256(_mm256_castps_si256(v), magnitude);
        const __m256i run =
            _mm256_min_epu32(_mm256_max_epu32(_mm256_srli_epi32(bits, ByteCurveRuns::kShift), first), last);
        const __m256i entry = _mm256_i32gather_epi32(t.entries, _mm256_sub_epi32(run, first), 4);
        // One more from the run's step on: 1 + (-1 before it, 0 after).
        const __m256i before = _mm256_cmpgt_epi32(_mm256_srai_epi32(entry, 8), _mm256_and_si256(bits, within));
        const __m256i byte = _mm256_add_epi32(_mm256_and_si256(entry, byteBits), _mm256_add_epi32(one, before));
        const __m256i inside = _mm256_and_si256(
            _mm256_cmpgt_epi32(entry, none),
            _mm256_castps_si256(_mm256_and_ps(_mm256_cmp_ps(v, low, _CMP_GE_OQ), _mm256_cmp_ps(v, top, _CMP_LE_OQ))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(none, byte, inside));
    }
    for (; i < n; ++i) out[i] = t(x[i]);
}

const bool g_avx2 = __builtin_cpu_supports("avx2");
#endif

void RunsOfValues(const ByteCurveRuns::Lanes& t, const float* x, int n, int* out)
{
#if defined(__x86_64__)
    if (g_avx2) return RunsOfValuesAvx2(t, x, n, out);
#endif
    for (int i = 0; i < n; ++i) out[i] = t(x[i]);
}

// The three channel tables read without their loops (ByteCurveRuns), a block
// of n pixels at a time, into `o` (`step` bytes a pixel, 3 or 4 with alpha
// 255). True where some pixel is left, marked in `slow`: one of its values no
// run tells (outside its table, not finite, or in a run of several steps),
// for MapPixel to map.
LANTERRA_WIDE_LOOPS bool RunBytes(const ByteCurveRuns::Lanes (&runs)[3], const float* p, int n, BYTE* o, int step,
                                  int* slow)
{
    float values[3][kBlock];
    int bytes[3][kBlock];
    for (int i = 0; i < n; ++i) {
        values[0][i] = p[3 * i];
        values[1][i] = p[3 * i + 1];
        values[2][i] = p[3 * i + 2];
    }
    for (int c = 0; c < 3; ++c) RunsOfValues(runs[c], values[c], n, bytes[c]);
    int any = 0;
    for (int i = 0; i < n; ++i) {
        slow[i] = (bytes[0][i] | bytes[1][i] | bytes[2][i]) < 0;
        any |= slow[i];
    }
    if (step == 3) {
        StoreBytes(bytes, n, o);
    } else {
        for (int i = 0; i < n; ++i, o += 4) {
            o[FI_RGBA_RED] = static_cast<BYTE>(bytes[0][i]);
            o[FI_RGBA_GREEN] = static_cast<BYTE>(bytes[1][i]);
            o[FI_RGBA_BLUE] = static_cast<BYTE>(bytes[2][i]);
            o[FI_RGBA_ALPHA] = 255;
        }
    }
    return any != 0;
}

template <int Step, typename Fn, typename Table>
void MapRows(FIBITMAP* source, FIBITMAP* dst, Fn& fn, const TablesOf<Table>* tables)
{
    const int w = static_cast<int>(FreeImage_GetWidth(source));
    const int h = static_cast<int>(FreeImage_GetHeight(source));
    // Exact tables are also read without their loops, which gives their bytes.
    std::array<std::unique_ptr<ByteCurveRuns>, 3> runs;
    ByteCurveRuns::Lanes lanes[3] = {};
    if constexpr (std::is_same_v<Table, ByteCurve>) {
        if (tables && !PixelByPixelTone())
            for (int c = 0; c < 3; ++c) {
                runs[c] = std::make_unique<ByteCurveRuns>(*(*tables)[c]);
                lanes[c] = runs[c]->ForLanes();
            }
    }
    ParallelRanges(0, h, 32, [&](int lo, int hi) {
        int slow[kBlock];
        for (int y = lo; y < hi; ++y) {
            const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(source, y));
            BYTE* o = FreeImage_GetScanLine(dst, y);
            if (!runs[0]) {
                for (int x = 0; x < w; ++x) MapPixel<Step>(in + 3 * x, o + Step * x, fn, tables);
                continue;
            }
            for (int x0 = 0; x0 < w; x0 += kBlock) {
                const int n = std::min(kBlock, w - x0);
                const float* p = in + 3 * x0;
                BYTE* q = o + Step * x0;
                if (RunBytes(lanes, p, n, q, Step, slow))
                    for (int i = 0; i < n; ++i)
                        if (slow[i]) MapPixel<Step>(p + 3 * i, q + Step * i, fn, tables);
            }
        }
    });
}

template <typename Fn, typename Table = ByteCurve>
ImagePtr MapPixels(FIBITMAP* source, int bits, Fn fn, const TablesOf<Table>* tables = nullptr)
{
    ImagePtr out = NewImage(FIT_BITMAP, static_cast<int>(FreeImage_GetWidth(source)),
                            static_cast<int>(FreeImage_GetHeight(source)), bits == 24 ? 24 : 32);
    if (!out) return nullptr;
    if (bits == 24) MapRows<3>(source, out.get(), fn, tables);
    else MapRows<4>(source, out.get(), fn, tables);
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

// Tables over the map's own range of each channel, [0, max[c]], for curves of
// any shape; null where one cannot stand in within one level.
template <typename Curve>
std::unique_ptr<TablesOf<StepByteCurve>> RangeTables(FIBITMAP* source, const float max[3], Curve curve)
{
    const long pixels = static_cast<long>(FreeImage_GetWidth(source)) * FreeImage_GetHeight(source);
    auto tables = std::make_unique<TablesOf<StepByteCurve>>();
    for (int c = 0; c < 3; ++c) {
        (*tables)[c] = std::make_unique<StepByteCurve>(max[c], pixels, [&](float x) { return FloatToByte(curve(c, x)); });
        if (!(*tables)[c]->Usable()) return nullptr;
    }
    return tables;
}

// Largest red, green and blue, each starting at 0 so that negatives never
// count; a pixel that is not finite is black, so one overflowed pixel does
// not turn every other one black.
void ChannelMaxima(FIBITMAP* source, float max[3])
{
    const int w = static_cast<int>(FreeImage_GetWidth(source));
    const int h = static_cast<int>(FreeImage_GetHeight(source));
    std::mutex lock;
    max[0] = max[1] = max[2] = 0.0f;
    ParallelRanges(0, h, 64, [&](int lo, int hi) {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        for (int y = lo; y < hi; ++y) {
            const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(source, y));
            for (int x = 0; x < w; ++x) {
                const float* p = in + 3 * x;
                if (!FinitePixel(p)) continue;
                r = std::max(r, p[0]);
                g = std::max(g, p[1]);
                b = std::max(b, p[2]);
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        max[0] = std::max(max[0], r);
        max[1] = std::max(max[1], g);
        max[2] = std::max(max[2], b);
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

// Float RGB rows of a source as the global operators read them: a pixel that
// is not finite is black (ReadFinitePixel, ReadBlock), in the same pass that
// uses it.
class FiniteReader
{
public:
    explicit FiniteReader(FIBITMAP* src) : m_src(src) {}
    const float* Row(int y) const { return reinterpret_cast<const float*>(FreeImage_GetScanLine(m_src, y)); }

private:
    FIBITMAP* m_src;
};

// Below this, luminance curves are computed, not read from a table.
constexpr float kTableLow = 0x1p-40f;

// What Drago and Reinhard start from: the image as float RGB (the image
// itself or a copy), its size and a reader of its pixels, not-finite ones
// black. False when the image cannot be read as float RGB.
struct ToneStart
{
    explicit ToneStart(FIBITMAP* image)
        : view(image), w(view ? static_cast<int>(FreeImage_GetWidth(view.get())) : 0),
          h(view ? static_cast<int>(FreeImage_GetHeight(view.get())) : 0), reader(view.get())
    {
    }
    explicit operator bool() const { return static_cast<bool>(view); }
    // A new 24-bit image of the same size for the bytes; null when memory runs out.
    ImagePtr Result() const { return NewImage(FIT_BITMAP, w, h, 24); }

    const FloatRGBView view;
    const int w, h;
    const FiniteReader reader;
};

// The global operators' 24-bit bytes: values above 1 clipped, rounded to the
// nearest byte; below 0 and NaN give 0.
inline BYTE RoundedByte(float v)
{
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<BYTE>(255.0f * v + 0.5f);
}

// RoundedByte as selects, for the vectoriser: the same byte for every float.
inline int RoundedByteOf(float v)
{
    const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    return static_cast<int>(255.0f * c + 0.5f);
}

// Linear sRGB to XYZ and back, as the global operators convert.
const float kRgbToXyz[3][3] = {{0.41239083f, 0.35758433f, 0.18048081f},
                               {0.21263903f, 0.71516868f, 0.07219231f},
                               {0.01933082f, 0.11919472f, 0.95053215f}};
const float kXyzToRgb[3][3] = {{3.24096994f, -1.53738318f, -0.49861076f},
                               {-0.96924364f, 1.8759675f, 0.04155506f},
                               {0.05563008f, -0.20397696f, 1.05697151f}};

inline void ToXyz(float r, float g, float b, float xyz[3])
{
    for (int i = 0; i < 3; ++i) xyz[i] = kRgbToXyz[i][0] * r + kRgbToXyz[i][1] * g + kRgbToXyz[i][2] * b;
}

// Luminance of a pixel: Y, or 0 where X + Y + Z is not positive.
inline float LuminanceY(const float xyz[3]) { return xyz[0] + xyz[1] + xyz[2] > 0.0f ? xyz[1] : 0.0f; }

// Luminance, chromaticity x and chromaticity y at or below this are too small
// to carry a colour.
constexpr float kChromaEpsilon = 1e-6f;

// Whether WithLuminance keeps the colour of a pixel of X, Y and X + Y + Z =
// w by scaling its channels to the new luminance newY.
inline bool ScalesChannels(float X, float Y, float w, float newY)
{
    // Bitwise, not short-circuit: no branch for the vectoriser.
    return (newY > kChromaEpsilon) & (w > 0.0f) & (X > kChromaEpsilon * w) & (Y > kChromaEpsilon * w);
}

// The pixel with its luminance replaced by Y, its chromaticity x, y kept.
// Where luminance, x or y is at most 1e-6, X and Z are taken as 1e-6.
inline void WithLuminance(float r, float g, float b, const float xyz[3], float Y, float rgb[3])
{
    const float w = xyz[0] + xyz[1] + xyz[2];
    if (ScalesChannels(xyz[0], xyz[1], w, Y)) {
        // x Y / y is X scaled by the new luminance over the old, and so is Z.
        const float ratio = Y / xyz[1];
        rgb[0] = r * ratio;
        rgb[1] = g * ratio;
        rgb[2] = b * ratio;
        return;
    }
    float X = kChromaEpsilon, Z = kChromaEpsilon;
    if (Y > kChromaEpsilon && w > 0.0f) {
        const float cx = xyz[0] / w, cy = xyz[1] / w;
        if (cx > kChromaEpsilon && cy > kChromaEpsilon) {
            X = cx * Y / cy;
            Z = X / cx - X - Y;
        }
    }
    for (int i = 0; i < 3; ++i) rgb[i] = kXyzToRgb[i][0] * X + kXyzToRgb[i][1] * Y + kXyzToRgb[i][2] * Z;
}

// n pixels as FiniteReader reads them, into channel arrays.
inline void ReadBlock(const float* p, int n, float* r, float* g, float* b)
{
    for (int i = 0; i < n; ++i) {
        const bool keep = FinitePixel(p + 3 * i);
        r[i] = keep ? p[3 * i] + 0.0f : 0.0f;
        g[i] = keep ? p[3 * i + 1] + 0.0f : 0.0f;
        b[i] = keep ? p[3 * i + 2] + 0.0f : 0.0f;
    }
}

// Running smallest and largest of many values, NaN skipped, kept for each
// position of a block so that adding a block is a select per position, which
// the vectoriser takes; Least() and Most() then look across the positions.
// Neither depends on the order of the values (but for the sign of a zero,
// which no byte shows).
struct BlockExtremes
{
    float least[kBlock], most[kBlock];

    BlockExtremes(float leastFrom, float mostFrom)
    {
        std::fill_n(least, kBlock, leastFrom);
        std::fill_n(most, kBlock, mostFrom);
    }
    void AddLeast(const float* v, int n)
    {
        for (int i = 0; i < n; ++i) least[i] = v[i] < least[i] ? v[i] : least[i];
    }
    void AddMost(const float* v, int n)
    {
        for (int i = 0; i < n; ++i) most[i] = v[i] > most[i] ? v[i] : most[i];
    }
    // AddLeast of the positive values alone.
    void AddLeastPositive(const float* v, int n)
    {
        for (int i = 0; i < n; ++i) least[i] = (v[i] > 0.0f) & (v[i] < least[i]) ? v[i] : least[i];
    }
    void Add(const float* v, int n)
    {
        AddLeast(v, n);
        AddMost(v, n);
    }
    float Least() const
    {
        float e = least[0];
        for (float v : least) e = v < e ? v : e;
        return e;
    }
    float Most() const
    {
        float e = most[0];
        for (float v : most) e = v > e ? v : e;
        return e;
    }
};

// log(1 + x) by Pade approximants below 2.
inline float LogOnePlus(float x)
{
    if (x < 1.0f) return x * (6.0f + x) / (6.0f + 4.0f * x);
    if (x < 2.0f) return x * (6.0f + 0.7662f * x) / (5.9897f + 3.7658f * x);
    return std::log(x + 1.0f);
}

// What the first pass of Drago and Reinhard gathers: the sum over the image
// of log(2.3e-5 + L), L a pixel's luminance, and the smallest, smallest
// positive and largest L.
struct LogStats
{
    double logSum = 0.0;
    float least = 0.0f, leastPositive = 0.0f, most = 0.0f;
};

// Rows a first pass sums side by side: each row's sum is still one chain of
// additions in the order of its pixels, but the chains of several rows run
// together where one alone would wait on each addition.
constexpr int kSumRows = 4;

// The log sums of the rows [lo, hi) into sums, kSumRows rows at a time, and
// their extremes of L from least, leastPositive and most on.
template <typename Luminance>
inline void LogSumsOfRows(const FiniteReader& reader, int w, int lo, int hi, const MantissaLog& logOf,
                          Luminance luminance, double* sums, float& least, float& leastPositive, float& most)
{
    float r[kBlock], g[kBlock], b[kBlock], lum[kBlock];
    double logs[kSumRows][kBlock];
    BlockExtremes extremes(least, most), positive(leastPositive, 0.0f);
    for (int y0 = lo; y0 < hi; y0 += kSumRows) {
        const int rows = std::min(kSumRows, hi - y0);
        double sum[kSumRows] = {};
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int n = std::min(kBlock, w - x0);
            for (int k = 0; k < rows; ++k) {
                ReadBlock(reader.Row(y0 + k) + 3 * x0, n, r, g, b);
                for (int i = 0; i < n; ++i) lum[i] = luminance(r[i], g[i], b[i]);
                extremes.Add(lum, n);
                positive.AddLeastPositive(lum, n);
                for (int i = 0; i < n; ++i) lum[i] = 2.3e-5f + lum[i];
                logOf.Many(lum, logs[k], n);
            }
            for (int k = rows; k < kSumRows; ++k) std::fill_n(logs[k], n, 0.0);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < kSumRows; ++k) sum[k] += logs[k][i];
        }
        for (int k = 0; k < rows; ++k) sums[y0 - lo + k] = sum[k];
    }
    least = extremes.Least();
    leastPositive = positive.Least();
    most = extremes.Most();
}

// Drago's luminance: Y, negatives as 0.
inline float DragoLuminance(float r, float g, float b)
{
    float xyz[3];
    ToXyz(r, g, b, xyz);
    return std::max(0.0f, LuminanceY(xyz));
}

// Reinhard's luminance, negatives as 0.
inline float ReinhardLuminance(float r, float g, float b)
{
    return std::max(0.0f, 0.2126f * r + 0.7152f * g + 0.0722f * b);
}

LANTERRA_WIDE_LOOPS void DragoLogSums(const FiniteReader& reader, int w, int lo, int hi, const MantissaLog& logOf,
                                      double* sums, float& least, float& leastPositive, float& most)
{
    LogSumsOfRows(reader, w, lo, hi, logOf, DragoLuminance, sums, least, leastPositive, most);
}

LANTERRA_WIDE_LOOPS void ReinhardLogSums(const FiniteReader& reader, int w, int lo, int hi, const MantissaLog& logOf,
                                         double* sums, float& least, float& leastPositive, float& most)
{
    LogSumsOfRows(reader, w, lo, hi, logOf, ReinhardLuminance, sums, least, leastPositive, most);
}

// The first pass over the image by rowSums (DragoLogSums or ReinhardLogSums),
// the extremes from least and most on. The rows' sums are added in order,
// so that the total is the same on any number of threads.
template <typename RowSums>
LogStats SumOverRows(const FiniteReader& reader, int w, int h, float least, float most, RowSums rowSums)
{
    std::vector<double> rows(static_cast<size_t>(h), 0.0);
    std::mutex lock;
    LogStats stats;
    stats.least = least;
    stats.leastPositive = FLT_MAX;
    stats.most = most;
    const MantissaLog logOf;
    ParallelRanges(0, h, 16, [&](int lo, int hi) {
        float rangeLeast = least, rangePositive = FLT_MAX, rangeMost = most;
        rowSums(reader, w, lo, hi, logOf, rows.data() + lo, rangeLeast, rangePositive, rangeMost);
        std::lock_guard<std::mutex> guard(lock);
        stats.least = std::min(stats.least, rangeLeast);
        stats.leastPositive = std::min(stats.leastPositive, rangePositive);
        stats.most = std::max(stats.most, rangeMost);
    });
    for (double v : rows) stats.logSum += v;
    return stats;
}

// Drago's per-pixel mapping of one image: its luminance curve and transfer
// curve, the tables that stand in for them, and the exact scalar form.
struct DragoMapping
{
    float scale = 1.0f, overLmax = 1.0f, overDivider = 1.0f, biasPower = 1.0f;
    const OctaveTable* curveOf = nullptr;
    // The Rec. 709 transfer curve: linear up to start, then a power.
    bool curve = false;
    float start = 0.0f, slope = 0.0f, power = 0.0f;
    const ByteCurve* table = nullptr;
    const ByteCurveRuns* runs = nullptr;
    // The bytes of every pixel of luminance 0, where they do not depend on
    // its colour (its new luminance is too faint to scale it).
    bool blackKnown = false;
    int black[3] = {0, 0, 0};

    float Mapped(float lw) const
    {
        const float base = std::log(2.0f + std::pow(lw * overLmax, biasPower) * 8.0f);
        return LogOnePlus(lw) / base * overDivider;
    }
    BYTE ToByte(float v) const
    {
        if (curve) v = v <= start ? v * slope : 1.099f * std::pow(v, power) - 0.099f;
        return RoundedByte(v);
    }
    void Pixel(const float* p, BYTE* o) const
    {
        float px[3], xyz[3], rgb[3];
        ReadFinitePixel(p, px);
        ToXyz(px[0], px[1], px[2], xyz);
        const float lw = LuminanceY(xyz) * scale;
        WithLuminance(px[0], px[1], px[2], xyz, curveOf && curveOf->In(lw) ? (*curveOf)(lw) : Mapped(lw), rgb);
        BYTE bytes[3];
        for (int c = 0; c < 3; ++c) bytes[c] = table && table->In(rgb[c]) ? (*table)(rgb[c]) : ToByte(rgb[c]);
        o[FI_RGBA_RED] = bytes[0];
        o[FI_RGBA_GREEN] = bytes[1];
        o[FI_RGBA_BLUE] = bytes[2];
    }
};

// n pixels through the tables, those they do not cover through Pixel. Each
// step is a loop of its own over the block, which the vectoriser takes whole.
template <bool Curve>
inline void DragoBlock(const DragoMapping& m, const float* p, int n, BYTE* o)
{
    float r[kBlock], g[kBlock], b[kBlock], sum[kBlock], X[kBlock], Y[kBlock], lw[kBlock], mapped[kBlock];
    int bytes[3][kBlock], fast[kBlock];
    ReadBlock(p, n, r, g, b);
    for (int i = 0; i < n; ++i) {
        float xyz[3];
        ToXyz(r[i], g[i], b[i], xyz);
        X[i] = xyz[0];
        Y[i] = xyz[1];
        sum[i] = xyz[0] + xyz[1] + xyz[2];
        lw[i] = LuminanceY(xyz) * m.scale;
    }
    const OctaveTable::Lanes curveOf = m.curveOf->ForLanes();
    for (int i = 0; i < n; ++i) {
        mapped[i] = curveOf(lw[i]);
        // Bitwise, not short-circuit: no branch for the vectoriser.
        fast[i] = curveOf.In(lw[i]) & ScalesChannels(X[i], Y[i], sum[i], mapped[i]);
    }
    for (int i = 0; i < n; ++i) {
        const float ratio = mapped[i] / Y[i];
        r[i] *= ratio;
        g[i] *= ratio;
        b[i] *= ratio;
    }
    // A pixel of luminance 0 takes the black bytes where they are known.
    const bool blackKnown = m.blackKnown;
    const int black0 = m.black[0], black1 = m.black[1], black2 = m.black[2];
    if (Curve) {
        const ByteCurveRuns::Lanes runs = m.runs->ForLanes();
        for (int i = 0; i < n; ++i) {
            const int vr = runs(r[i]), vg = runs(g[i]), vb = runs(b[i]);
            const bool black = blackKnown & (lw[i] == 0.0f);
            bytes[0][i] = black ? black0 : vr;
            bytes[1][i] = black ? black1 : vg;
            bytes[2][i] = black ? black2 : vb;
            fast[i] = (fast[i] & (vr >= 0) & (vg >= 0) & (vb >= 0)) | black;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const bool black = blackKnown & (lw[i] == 0.0f);
            bytes[0][i] = black ? black0 : RoundedByteOf(r[i]);
            bytes[1][i] = black ? black1 : RoundedByteOf(g[i]);
            bytes[2][i] = black ? black2 : RoundedByteOf(b[i]);
            fast[i] |= black;
        }
    }
    StoreBytes(bytes, n, o);
    int slow[kBlock];
    for (int i = 0; i < n; ++i) slow[i] = !fast[i];
    if (AnySet(slow, n))
        for (int i = 0; i < n; ++i)
            if (slow[i]) m.Pixel(p + 3 * i, o + 3 * i);
}

// One row of Drago's bytes.
LANTERRA_WIDE_LOOPS void DragoRow(const DragoMapping& m, const float* row, int w, BYTE* o)
{
    if (!m.curveOf || (m.curve && !m.runs) || PixelByPixelTone()) {
        for (int x = 0; x < w; ++x) m.Pixel(row + 3 * x, o + 3 * x);
        return;
    }
    for (int x0 = 0; x0 < w; x0 += kBlock) {
        const int n = std::min(kBlock, w - x0);
        if (m.curve) DragoBlock<true>(m, row + 3 * x0, n, o + 3 * x0);
        else DragoBlock<false>(m, row + 3 * x0, n, o + 3 * x0);
    }
}

// Drago's adaptive logarithmic mapping (2003) with the bias 0.85: luminance
// over the log-average luminance, times 2^exposure, through log(1 + L) over
// a logarithm base that the bias moves with brightness, scaled so that the
// brightest pixel maps to 1; colour kept in xy; then the Rec. 709 transfer
// curve for `gamma` (none for 1) and rounded bytes.
ImagePtr ToneMapDrago(FIBITMAP* image, double gamma, double exposure)
{
    if (!(gamma >= kDragoLeastGamma)) gamma = kDragoLeastGamma;
    const ToneStart source(image);
    if (!source) return nullptr;
    const int w = source.w, h = source.h;
    const FiniteReader& reader = source.reader;
    ImagePtr out = source.Result();
    if (!out) return nullptr;

    // Largest luminance (negatives count as 0) and the mean of log(2.3e-5 + Y).
    const LogStats stats = SumOverRows(reader, w, h, 0.0f, 0.0f, DragoLogSums);
    const float maxLum = stats.most;
    const float avgLum = static_cast<float>(std::exp(stats.logSum / (static_cast<double>(w) * h)));

    // The per-pixel mapping runs in single precision: its bytes stay within
    // one level of the library's double-precision ones.
    DragoMapping m;
    m.scale = static_cast<float>(std::pow(2.0, exposure)) / avgLum;
    const double lmax = static_cast<double>(maxLum) / avgLum;
    m.overLmax = static_cast<float>(1.0 / lmax);
    m.overDivider = static_cast<float>(1.0 / std::log10(lmax + 1.0));
    m.biasPower = static_cast<float>(std::log(0.85f) / -0.693147f);

    // The mapped luminance is a smooth curve of the scaled one: a table of it
    // stands in for its logarithms and power on a large image. It is made
    // over the image's own luminances only; its points lie where they would
    // over the whole range.
    std::unique_ptr<OctaveTable> curveOf;
    const float lwTop = maxLum * m.scale;
    if (static_cast<long>(w) * h >= 4 * OctaveTable::Points(kTableLow, lwTop)) {
        const float low = std::max(kTableLow, stats.leastPositive * m.scale);
        curveOf = std::make_unique<OctaveTable>(low, lwTop, [&](float lw) { return m.Mapped(lw); });
        if (!curveOf->Usable()) curveOf.reset();
    }
    m.curveOf = curveOf.get();

    m.curve = gamma != 1.0;
    const float g = static_cast<float>(gamma);
    m.slope = 4.5f;
    m.start = 0.018f;
    m.power = static_cast<float>(0.45 / g * 2.0);
    if (g >= 2.1f) {
        m.start = static_cast<float>(0.018 / ((g - 2.0) * 7.5));
        m.slope = static_cast<float>(4.5 * ((g - 2.0) * 7.5));
    } else if (g <= 1.9f) {
        m.start = static_cast<float>(0.018 * ((2.0 - g) * 7.5));
        m.slope = static_cast<float>(4.5 / ((2.0 - g) * 7.5));
    }
    // A table stands in for the transfer curve's power where the curve rises
    // with its input from 0 on. Away from gamma 2 its power does not start
    // where its linear part ends: at some gammas the curve falls there.
    const bool rises = m.power > 0.0f && m.slope > 0.0f &&
                       1.099f * std::pow(m.start, m.power) - 0.099f >= m.start * m.slope;
    std::unique_ptr<ByteCurve> table;
    std::unique_ptr<ByteCurveRuns> runs;
    if (m.curve && rises && static_cast<long>(w) * h >= ByteCurve::kWorthwhilePixels) {
        table = std::make_unique<ByteCurve>(0.0f, [&](float v) { return m.ToByte(v); });
        if (table->Usable()) runs = std::make_unique<ByteCurveRuns>(*table);
        else table.reset();
    }
    m.table = table.get();
    m.runs = runs.get();

    // A pixel of luminance 0 (as every black one) gets the new luminance
    // Mapped(0); where that cannot scale a colour, its bytes are those of
    // black whatever its colour.
    m.blackKnown = !(m.Mapped(0.0f) > kChromaEpsilon) && !(m.Mapped(-0.0f) > kChromaEpsilon);
    if (m.blackKnown) {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        BYTE bytes[3];
        m.Pixel(zero, bytes);
        m.black[0] = bytes[FI_RGBA_RED];
        m.black[1] = bytes[FI_RGBA_GREEN];
        m.black[2] = bytes[FI_RGBA_BLUE];
    }

    FIBITMAP* dst = out.get();
    ParallelRanges(0, h, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) DragoRow(m, reader.Row(y), w, FreeImage_GetScanLine(dst, y));
    });
    FreeImage_CloneMetadata(dst, image);
    return out;
}

// Reinhard's adaptation of one image, (e^-intensity L)^m, and the table that
// stands in for its power.
struct ReinhardMapping
{
    float f = 1.0f, m = 1.0f;
    const OctaveTable* adaptOf = nullptr;
    float zeroAdapt = 0.0f; // Adapt(0), for black pixels
    float Adapt(float L) const { return std::pow(f * L, m); }
    // The per-pixel form: the pixel's three mapped channels.
    void Pixel(const float* p, float mapped[3]) const
    {
        float px[3];
        ReadFinitePixel(p, px);
        const float L = ReinhardLuminance(px[0], px[1], px[2]);
        const float a = adaptOf && adaptOf->In(L) ? (*adaptOf)(L) : Adapt(L);
        for (int k = 0; k < 3; ++k) mapped[k] = px[k] / (px[k] + a);
    }
};

// Each channel c of n pixels as c / (c + (e^-intensity L)^m), into mapped.
inline void ReinhardBlock(const ReinhardMapping& m, const float* p, int n, float (*mapped)[kBlock])
{
    float r[kBlock], g[kBlock], b[kBlock], lum[kBlock], a[kBlock];
    int slow[kBlock];
    ReadBlock(p, n, r, g, b);
    for (int i = 0; i < n; ++i) lum[i] = ReinhardLuminance(r[i], g[i], b[i]);
    if (m.adaptOf) {
        const OctaveTable::Lanes adaptOf = m.adaptOf->ForLanes();
        const float zeroAdapt = m.zeroAdapt;
        for (int i = 0; i < n; ++i) {
            const float read = adaptOf(lum[i]);
            a[i] = lum[i] == 0.0f ? zeroAdapt : read;
            slow[i] = !adaptOf.In(lum[i]) & (lum[i] != 0.0f);
        }
        if (AnySet(slow, n))
            for (int i = 0; i < n; ++i)
                if (slow[i]) a[i] = m.Adapt(lum[i]);
    } else {
        for (int i = 0; i < n; ++i) a[i] = m.Adapt(lum[i]);
    }
    for (int i = 0; i < n; ++i) {
        mapped[0][i] = r[i] / (r[i] + a[i]);
        mapped[1][i] = g[i] / (g[i] + a[i]);
        mapped[2][i] = b[i] / (b[i] + a[i]);
    }
}

// The smallest and largest mapped channel of the rows [lo, hi), from low and
// high on.
LANTERRA_WIDE_LOOPS void ReinhardRange(const ReinhardMapping& m, const FiniteReader& reader, int w, int lo, int hi,
                                       float& low, float& high)
{
    if (PixelByPixelTone()) {
        for (int y = lo; y < hi; ++y)
            for (int x = 0; x < w; ++x) {
                float c[3];
                m.Pixel(reader.Row(y) + 3 * x, c);
                for (float v : c) {
                    if (v > high) high = v;
                    if (v < low) low = v;
                }
            }
        return;
    }
    float mapped[3][kBlock];
    BlockExtremes extremes(low, high);
    for (int y = lo; y < hi; ++y) {
        const float* row = reader.Row(y);
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int n = std::min(kBlock, w - x0);
            ReinhardBlock(m, row + 3 * x0, n, mapped);
            for (const float* c : mapped) extremes.Add(c, n);
        }
    }
    low = extremes.Least();
    high = extremes.Most();
}

// One row of Reinhard's bytes: the mapped channels, stretched so that lowest
// is 0 and lowest + range is 1 where `stretch`.
LANTERRA_WIDE_LOOPS void ReinhardRow(const ReinhardMapping& m, const float* row, int w, bool stretch, float lowest,
                                     float range, BYTE* o)
{
    if (PixelByPixelTone()) {
        for (int x = 0; x < w; ++x, o += 3) {
            float c[3];
            m.Pixel(row + 3 * x, c);
            for (float& v : c)
                if (stretch) v = (v - lowest) / range;
            o[FI_RGBA_RED] = RoundedByte(c[0]);
            o[FI_RGBA_GREEN] = RoundedByte(c[1]);
            o[FI_RGBA_BLUE] = RoundedByte(c[2]);
        }
        return;
    }
    float mapped[3][kBlock];
    int bytes[3][kBlock];
    for (int x0 = 0; x0 < w; x0 += kBlock) {
        const int n = std::min(kBlock, w - x0);
        ReinhardBlock(m, row + 3 * x0, n, mapped);
        for (int k = 0; k < 3; ++k) {
            if (stretch)
                for (int i = 0; i < n; ++i) bytes[k][i] = RoundedByteOf((mapped[k][i] - lowest) / range);
            else
                for (int i = 0; i < n; ++i) bytes[k][i] = RoundedByteOf(mapped[k][i]);
        }
        StoreBytes(bytes, n, o + 3 * x0);
    }
}

// Reinhard and Devlin's photoreceptor mapping (2005) with full light
// adaptation and no colour correction: each channel c becomes
// c / (c + (e^-intensity * L)^m), L the pixel's luminance and m the contrast
// (0: from the image's key); the results are stretched so that the smallest
// and largest of all channels span 0 to 1, then rounded to bytes.
ImagePtr ToneMapReinhard(FIBITMAP* image, double intensity, double contrast)
{
    const ToneStart source(image);
    if (!source) return nullptr;
    const int w = source.w, h = source.h;
    const FiniteReader& reader = source.reader;
    ImagePtr out = source.Result();
    if (!out) return nullptr;

    ReinhardMapping rm;
    rm.f = static_cast<float>(std::exp(-std::min(8.0f, std::max(-8.0f, static_cast<float>(intensity)))));
    rm.m = std::min(1.0f, std::max(0.0f, static_cast<float>(contrast)));

    // The luminances the adaptation table must cover: all that it can, but
    // where the key's pass has measured the image.
    float leastPositive = kTableLow, mostLum = 0x1p24f;
    if (rm.m == 0.0f) {
        // The key of the image: where its log-average luminance lies between
        // the log minimum and the log maximum.
        const LogStats stats = SumOverRows(reader, w, h, 1e20f, -1e20f, ReinhardLogSums);
        const float maxLum = stats.most, minLum = stats.least;
        const double logSum = stats.logSum;
        leastPositive = stats.leastPositive;
        mostLum = maxLum;
        // As the library has it: the log maximum less the log-average
        // luminance itself, not its logarithm; where that is negative, less
        // its logarithm; 0 where both are (a flat or nearly black image).
        const float logAverage = static_cast<float>(std::exp(logSum / (static_cast<double>(w) * h)));
        const double logRange = std::log(maxLum) - std::log(minLum);
        float key = static_cast<float>((std::log(maxLum) - logAverage) / logRange);
        if (key < 0.0f) key = static_cast<float>((std::log(maxLum) - std::log(logAverage)) / logRange);
        if (key < 0.0f) key = 0.0f;
        rm.m = static_cast<float>(0.3 + 0.7 * std::pow(key, 1.4f));
    }

    // (e^-intensity L)^m from a table over the luminances of most maps on a
    // large image.
    std::unique_ptr<OctaveTable> adaptOf;
    const float top = 0x1p24f;
    if (static_cast<long>(w) * h >= 4 * OctaveTable::Points(kTableLow, top)) {
        const float low = std::max(kTableLow, leastPositive), high = std::min(top, mostLum);
        adaptOf = std::make_unique<OctaveTable>(low, high, [&](float L) { return rm.Adapt(L); });
        if (!adaptOf->Usable()) adaptOf.reset();
    }
    rm.adaptOf = adaptOf.get();
    rm.zeroAdapt = rm.Adapt(0.0f);

    // Smallest and largest mapped channel of every pixel.
    std::mutex lock;
    float lowest = 1e6f, highest = -1e6f;
    ParallelRanges(0, h, 16, [&](int lo, int hi) {
        float low = 1e6f, high = -1e6f;
        ReinhardRange(rm, reader, w, lo, hi, low, high);
        std::lock_guard<std::mutex> guard(lock);
        lowest = std::min(lowest, low);
        highest = std::max(highest, high);
    });
    const bool stretch = highest != lowest;
    const float range = highest - lowest;

    FIBITMAP* dst = out.get();
    ParallelRanges(0, h, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y)
            ReinhardRow(rm, reader.Row(y), w, stretch, lowest, range, FreeImage_GetScanLine(dst, y));
    });
    FreeImage_CloneMetadata(dst, image);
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

ImagePtr ToneMapStraight(FIBITMAP* image, float p1, float p2, int mode, float gamma, int bits)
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
            source.get(), bits,
            [=](float r, float g, float b, float out[3]) {
                out[0] = curve(0, r);
                out[1] = curve(1, g);
                out[2] = curve(2, b);
            },
            tables.get());
    }
    return MapPixels(source.get(), bits, [=](float r, float g, float b, float out[3]) {
        const float X = static_cast<float>(0.4124 * r + 0.3576 * g + 0.1805 * b);
        float Y = static_cast<float>(0.2126 * r + 0.7152 * g + 0.0722 * b);
        const float Z = static_cast<float>(0.0193 * r + 0.1192 * g + 0.9505 * b);
        const float sum = X + Y + Z;
        out[0] = out[1] = out[2] = 0.0f;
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

namespace {
thread_local const KnownChannelMaxima* t_knownMaxima = nullptr;
} // namespace

KnownChannelMaxima::KnownChannelMaxima(FIBITMAP* image, const float max[3])
    : m_outer(t_knownMaxima), m_image(image), m_max{max[0], max[1], max[2]}
{
    t_knownMaxima = this;
}

KnownChannelMaxima::~KnownChannelMaxima() { t_knownMaxima = m_outer; }

bool KnownChannelMaxima::Of(FIBITMAP* image, float max[3])
{
    for (const KnownChannelMaxima* k = t_knownMaxima; k; k = k->m_outer)
        if (image && k->m_image == image) {
            std::copy_n(k->m_max, 3, max);
            return true;
        }
    return false;
}

ImagePtr ToneMapFilmic(FIBITMAP* image, int mode, float p1, float p2, float gamma, int bits)
{
    if (mode < 0 || mode > 4) return nullptr;
    const FloatRGBView source(image);
    if (!source) return nullptr;
    if (gamma == 0.0f) gamma = 1.0f;

    float max[3] = {0.0f, 0.0f, 0.0f};
    if (mode != 1) {
        if (!KnownChannelMaxima::Of(source.get(), max)) ChannelMaxima(source.get(), max);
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
            source.get(), bits,
            [=](float r, float g, float b, float out[3]) { ToneHable(r, g, b, white, p1, p2, gamma, out); },
            tables.get());
    }
    case 1:
        return MapPixels(source.get(), bits, [=](float r, float g, float b, float out[3]) {
            out[0] = HeilBurgessDawson(r, k);
            out[1] = HeilBurgessDawson(g, k);
            out[2] = HeilBurgessDawson(b, k);
        });
    case 2: {
        auto tables = RangeTables(source.get(), max, [=](int c, float x) {
            float out[3];
            Duiker(x, x, x, p1, k, gamma, out);
            return out[c];
        });
        return MapPixels(
            source.get(), bits, [=](float r, float g, float b, float out[3]) { Duiker(r, g, b, p1, k, gamma, out); },
            tables.get());
    }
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
        auto pixel = [=](float r, float g, float b, float out[3]) {
            if (mode == 3) ToneAccCh5(r, g, b, max, p1, p2, gamma, out);
            else ToneAccHable(r, g, b, max, p1, p2, gamma, out);
        };
        std::unique_ptr<ChannelTables> tables;
        if (scales) tables = CurveTables(source.get(), 0.0f, channel);
        // Acc ch5's single-precision numerator wavers where its curve is
        // flat (maps brighter than 1), so no exact table holds there; one
        // within a level over the map's range does.
        if (!tables && mode == 3)
            return MapPixels(source.get(), bits, pixel, RangeTables(source.get(), max, channel).get());
        return MapPixels(source.get(), bits, pixel, tables.get());
    }
    }
}

void SetPixelByPixelTone(bool on) { g_pixelByPixelTone = on; }

bool PixelByPixelTone() { return g_pixelByPixelTone.load(std::memory_order_relaxed); }

ImagePtr ToneMapDragoValues(FIBITMAP* image, float p1, float p2) { return ToneMapDrago(image, p1, p2); }

ImagePtr ToneMapReinhardValues(FIBITMAP* image, float p1, float p2) { return ToneMapReinhard(image, p1, p2); }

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
