// Raised-cosine blurs over latitude-longitude maps and the anti-spot filter.
// Rows are counted from the top (row r is scan line H - 1 - r).
#include "imaging/LatLongBlur.h"

#include "imaging/ColourMeasures.h"
#include "imaging/FinitePixels.h"
#include "imaging/RaisedCosine.h"
#include "imaging/Resample.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <vector>

namespace {

const float kPiF = 3.1415927f;
const double kPi = 3.14159265358979323846;

// A float tap count as a whole number in [1, kMaxTaps]; not-a-number counts as 1.
inline int64_t TapCount(double n)
{
    if (!(n >= 1.0)) return 1;
    if (n >= static_cast<double>(kMaxTaps)) return kMaxTaps;
    return static_cast<int64_t>(n);
}

inline int64_t PlainTapCount(float n) { return TapCount(std::trunc(static_cast<double>(n))); }

// Row radius: the plain radius at the equator, the whole width at the poles.
float RowRadius(int row, int W, int H, float rf)
{
    const float e = static_cast<float>(
        std::fabs(std::cos(static_cast<double>(row) / (H / 2.0) * static_cast<double>(kPiF / 2.0f))));
    const float p = std::trunc(std::ceil(static_cast<float>(W) / rf));
    const float h = static_cast<float>(std::pow(static_cast<double>(e), static_cast<double>(p) * kPiF));
    return rf * (1.0f - h) + static_cast<float>(W) * h;
}

inline float ChannelMean(const float* px) { return (px[0] + px[1] + px[2]) / 3.0f; }

inline int64_t AdaptiveCount(int mode, float base, float scale, float mean)
{
    const double n = mode == 2 ? std::trunc(static_cast<double>(base + scale * mean))
                               : std::trunc(static_cast<double>(base - scale * mean));
    return TapCount(n);
}

// Vertical counts up to this are summed tap by tap line by line; pixels with
// larger ones are left to the shared sums along their column.
const int64_t kLineTaps = 24;

// The plain kernel over offsets -(n-1)..n-1 is 1 + cos(pi k / n): a box sum
// plus the real part of sum E[i] e^(i theta (i - y)). Both run along a column
// or row in O(1) per pixel, whatever n is, in double precision; the weights
// sum to exactly 2n. Running sums cannot give an exact 0, so a window without
// negative samples gives no negative result. Pixels with a non-finite channel
// are black from the moment the source is read (the strips and rings of the
// vertical passes, the columns gathered for the shared sums, the anti-spot
// filter's rows); every later stage sees finite samples only.

// Scratch of one thread, kept between strips and bands.
struct StripScratch
{
    std::vector<float> pixels;
    std::vector<const float*> lines;
    std::vector<double> sums, acc, valueSums;
    std::vector<float> valueMaxes;
    std::vector<float> column, columnSums, tapCounts, line;
    std::vector<int64_t> counts;
    std::vector<int> negatives;
    std::vector<const RaisedCosineKernel*> kernels;
    KernelCache cache;
};

// Outputs of at least this size are written by the vertical pass past the
// caches: larger than any last-level cache, so the row pass finds little of
// them there anyway.
std::atomic<size_t> g_streamedBytes{size_t(64) << 20};

// `count` floats of `from` stored at `to` with non-temporal stores where the
// destination allows aligned 16-byte ones: the processor then need not fetch
// the lines it is about to overwrite. The caller ends its writes with
// EndStreamedStores.
inline void StoreStreamed(float* to, const float* from, int count)
{
#if defined(__SSE2__)
    int c = 0;
    for (; c < count && reinterpret_cast<uintptr_t>(to + c) % 16 != 0; ++c) to[c] = from[c];
    for (; c + 4 <= count; c += 4) _mm_stream_ps(to + c, _mm_loadu_ps(from + c));
    for (; c < count; ++c) to[c] = from[c];
#else
    std::memcpy(to, from, sizeof(float) * static_cast<size_t>(count));
#endif
}

inline void EndStreamedStores()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

StripScratch& ThreadScratch()
{
    static thread_local StripScratch scratch;
    return scratch;
}

// Whether any of `count` samples is negative, as words: a negative
// sample has its sign bit and more set (-0 is not negative).
LANTERRA_WIDE_LOOPS bool HasNegative(const float* samples, size_t count)
{
    uint32_t negative = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t w;
        std::memcpy(&w, samples + i, sizeof w);
        negative |= w > 0x80000000u;
    }
    return negative != 0;
}

// Adds the HSV value of each of `width` pixels to the sum of its column and
// keeps the largest.
LANTERRA_WIDE_LOOPS void AddColumnValues(const float* pixels, int width, double* valueSum, float* valueMax)
{
    for (int p = 0; p < width; ++p) {
        const float v = HsvValue(pixels[3 * p], pixels[3 * p + 1], pixels[3 * p + 2]);
        valueSum[p] += v;
        valueMax[p] = std::max(valueMax[p], v);
    }
}

// AdaptiveCount of `count` pixels as floats, whole numbers in [1, kMaxTaps]
// (all exact in a float), in a loop written for the vectoriser: a float's
// truncation is the truncation of it as a double.
LANTERRA_WIDE_LOOPS void AdaptiveCounts(int mode, float base, float scale, const float* pixels, int count, float* out)
{
    const float most = static_cast<float>(kMaxTaps);
    const bool more = mode == 2;
    for (int p = 0; p < count; ++p) {
        const float mean = (pixels[3 * p] + pixels[3 * p + 1] + pixels[3 * p + 2]) / 3.0f;
        const float n = std::trunc(more ? base + scale * mean : base - scale * mean);
        out[p] = !(n >= 1.0f) ? 1.0f : n >= most ? most : n;
    }
}

// Copies pixels [x0, x1) of scan lines [y0, y1) into `to`, line after line, a
// pixel with a non-finite channel as black, and one float more (0) after the
// last line, so that 4-lane loads of a strip's last pixel stay inside.
// With `valueSum` and `valueMax`, also adds each copied pixel's HSV value to
// the sum of its column (in line order) and keeps the largest.
LANTERRA_WIDE_LOOPS void CopyStrip(const std::vector<const float*>& srcLine, int x0, int x1, int y0, int y1,
                                   std::vector<float>& to, double* valueSum = nullptr, float* valueMax = nullptr)
{
    const int width = x1 - x0;
    const size_t len = 3 * static_cast<size_t>(width);
    to.resize(len * (y1 - y0) + 1);
    float* o = to.data();
    for (int y = y0; y < y1; ++y, o += len) {
        CopyFiniteOrBlackPixels(srcLine[y] + 3 * x0, o, width);
        if (valueSum) AddColumnValues(o, width, valueSum, valueMax);
    }
    *o = 0.0f;
}

// HSV values of the source per column, what the anti-spot filter compares
// pixels with, gathered as the wide blur reads the source.
struct ColumnValues
{
    std::vector<double> sum;
    std::vector<float> max;
};

// One window of the vertical pass: the sum over scan lines i = y+a .. y+b of
// E[i] * (box + Re(gamma e^(i theta (i - y)))), E clamped at the first and
// last scan line. Counts beyond the height take the tap offset modulo the
// height, which a few such windows with summed coefficients reproduce.
struct ColumnWindow
{
    int a, b;
    double box, gammaRe, gammaIm;
};

std::vector<ColumnWindow> ColumnWindows(int64_t n, int H, double& centre)
{
    centre = 0.0;
    if (n <= H) return {{-static_cast<int>(n - 1), static_cast<int>(n - 1), 1.0, 1.0, 0.0}};
    // Taps d = jH + m fall on offsets +-m: q full blocks of H offsets and a
    // last block of r. Both sides count the centre of every block; tap 0
    // (weight 2) alone is one sample, so one 2 E[y] comes off again.
    const int64_t q = n / H;
    const int r = static_cast<int>(n - q * H);
    double fullRe, fullIm;
    GeometricPhaseSum(q, H, n, fullRe, fullIm);
    std::vector<ColumnWindow> windows{{0, H - 1, static_cast<double>(q), fullRe, fullIm},
                                      {-(H - 1), 0, static_cast<double>(q), fullRe, -fullIm}};
    if (r > 0) {
        double lastRe, lastIm;
        UnitPhase(q * H, n, lastRe, lastIm);
        windows.push_back({0, r - 1, 1.0, lastRe, lastIm});
        windows.push_back({-(r - 1), 0, 1.0, lastRe, -lastIm});
    }
    centre = -2.0;
    return windows;
}

// The windows of a vertical pass and the exact phase of every scan line they
// touch, the same for every strip of columns.
struct ColumnPlan
{
    std::vector<ColumnWindow> windows;
    double centre = 0.0;
    int lo = 0;
    std::vector<double> cosAt, sinAt;

    ColumnPlan(int64_t n, int H)
    {
        const double theta = kPi / static_cast<double>(n);
        windows = ColumnWindows(n, H, centre);
        int hi = H - 1;
        for (const ColumnWindow& w : windows) {
            lo = std::min(lo, w.a);
            hi = std::max(hi, H + w.b);
        }
        cosAt.resize(hi - lo + 1);
        sinAt.resize(hi - lo + 1);
        for (int i = lo; i <= hi; ++i) {
            cosAt[i - lo] = std::cos(theta * i);
            sinAt[i - lo] = std::sin(theta * i);
        }
    }
};

// Column ranges of `width` columns (a multiple of 16) over [x0, x1) whose
// inner edges fall on cache-line edges of the lines written, where all those
// lines share one alignment (16 float RGB pixels are three lines): threads
// on neighbouring ranges then never write into one line. Elsewhere the edges
// fall every `width` columns from column 0.
class ColumnRanges
{
public:
    ColumnRanges(float* const* lines, int y0, int y1, int x0, int x1, int width) : m_x0(x0), m_x1(x1), m_width(width)
    {
        const uintptr_t offset = reinterpret_cast<uintptr_t>(lines[y0]) % 64;
        bool shared = true;
        for (int y = y0; y < y1 && shared; ++y) shared = reinterpret_cast<uintptr_t>(lines[y]) % 64 == offset;
        for (int a = 0; a < 16 && shared; ++a)
            if ((offset + 12 * a) % 64 == 0) {
                m_phase = a;
                break;
            }
        m_first = FloorDiv(x0 - m_phase, width);
        m_count = x1 > x0 ? FloorDiv(x1 - 1 - m_phase, width) - m_first + 1 : 0;
    }

    int Count() const { return m_count; }
    void Range(int i, int& lo, int& hi) const
    {
        const int edge = m_phase + (m_first + i) * m_width;
        lo = std::max(m_x0, edge);
        hi = std::min(m_x1, edge + m_width);
    }

private:
    static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    int m_x0, m_x1, m_width, m_phase = 0, m_first = 0, m_count = 0;
};

// Vertical pass of the plain blur over the pixels [x0, x1) of every scan
// line: running sums per window and channel column. A single window (a count
// within the height) reads each source line once, as it enters, into a ring
// of the lines inside it; several windows take a copy of the whole strip.
// Negative samples are counted per window, telling where a negative sum is
// real. valueSum, valueMax: as for CopyStrip. streamed: each output line is
// made in scratch and stored past the caches (StoreStreamed).
LANTERRA_WIDE_LOOPS void PlainColumns(const std::vector<const float*>& srcLine, int x0, int x1, float* const* outLine,
                                      int64_t n, const ColumnPlan& plan, double* valueSum, float* valueMax,
                                      bool streamed)
{
    const int H = static_cast<int>(srcLine.size());
    const int width = x1 - x0, len = 3 * width, c0 = 3 * x0;
    const std::vector<ColumnWindow>& windows = plan.windows;
    const double centre = plan.centre;
    const int lo = plan.lo;
    const std::vector<double>& cosAt = plan.cosAt;
    const std::vector<double>& sinAt = plan.sinAt;
    const size_t nw = windows.size();
    StripScratch& scratch = ThreadScratch();
    auto clamp = [&](int i) { return std::max(0, std::min(H - 1, i)); };
    // The strip's values are summed apart and added once at the end: threads
    // on neighbouring strips would otherwise share the sums' cache lines on
    // every line. Each sum starts from the same 0 and adds in line order.
    double* const sumOut = valueSum;
    float* const maxOut = valueMax;
    if (valueSum) {
        scratch.valueSums.assign(width, 0.0);
        scratch.valueMaxes.assign(width, 0.0f);
        valueSum = scratch.valueSums.data();
        valueMax = scratch.valueMaxes.data();
    }
    struct AddValues
    {
        double* sumOut;
        float* maxOut;
        const double* sum;
        const float* max;
        int width;
        ~AddValues()
        {
            if (!sumOut) return;
            for (int x = 0; x < width; ++x) {
                sumOut[x] += sum[x];
                maxOut[x] = std::max(maxOut[x], max[x]);
            }
        }
    } addValues{sumOut, maxOut, valueSum, valueMax, width};

    // Lines a .. a + ring - 1 of the single window's span share the ring.
    const bool ringed = nw == 1;
    const int a = windows[0].a, ring = 2 * static_cast<int>(n);
    if (ringed)
        scratch.pixels.resize(static_cast<size_t>(len) * ring);
    else
        CopyStrip(srcLine, x0, x1, 0, H, scratch.pixels, valueSum, valueMax);
    float* pixels = scratch.pixels.data();
    auto line = [&](int i) -> const float* {
        if (!ringed) return pixels + static_cast<size_t>(len) * clamp(i);
        return pixels + static_cast<size_t>(len) * ((i - a) % ring);
    };
    // Every line of the image enters the ring once unclamped.
    auto enter = [&](int i) {
        if (!ringed) return;
        float* to = pixels + static_cast<size_t>(len) * ((i - a) % ring);
        CopyFiniteOrBlackPixels(srcLine[clamp(i)] + c0, to, width);
        if (valueSum && i >= 0 && i < H) AddColumnValues(to, width, valueSum, valueMax);
    };

    std::vector<double>& sums = scratch.sums;
    sums.assign(3 * nw * len, 0.0);
    std::vector<int>& negatives = scratch.negatives;
    negatives.assign(len, 0);
    auto add = [&](size_t k, int i, double sign) {
        double* box = sums.data() + 3 * k * len;
        double* re = box + len;
        double* im = re + len;
        const float* e = line(i);
        const double pc = sign * cosAt[i - lo], ps = sign * sinAt[i - lo];
        for (int c = 0; c < len; ++c) {
            const double v = e[c];
            box[c] += sign * v;
            re[c] += pc * v;
            im[c] += ps * v;
        }
        const int step = sign > 0.0 ? 1 : -1;
        for (int c = 0; c < len; ++c) negatives[c] += e[c] < 0.0f ? step : 0;
    };
    for (size_t k = 0; k < nw; ++k)
        for (int i = windows[k].a; i <= windows[k].b; ++i) {
            enter(i);
            add(k, i, 1.0);
        }

    const double norm = 1.0 / (2.0 * static_cast<double>(n));
    scratch.line.resize(streamed ? len : 0);
    // Where line y's output is made, and its store once made.
    auto outputOf = [&](int y) { return streamed ? scratch.line.data() : outLine[y] + c0; };
    auto store = [&](int y) {
        if (streamed) StoreStreamed(outLine[y] + c0, scratch.line.data(), len);
    };
    struct EndStores
    {
        bool streamed;
        ~EndStores()
        {
            if (streamed) EndStreamedStores();
        }
    } endStores{streamed};
    if (ringed) {
        // One window: each line's output and the step of its sums in one
        // loop, the operations in the order of the general loop below.
        double* box = sums.data();
        double* re = box + len;
        double* im = re + len;
        int* neg = negatives.data();
        for (int y = 0; y < H; ++y) {
            const double cy = cosAt[y - lo], sy = sinAt[y - lo];
            const double gr = windows[0].gammaRe * cy + windows[0].gammaIm * sy;
            const double gi = windows[0].gammaIm * cy - windows[0].gammaRe * sy;
            float* o = outputOf(y);
            if (y + 1 == H) {
                for (int c = 0; c < len; ++c) {
                    const double acc = box[c] + gr * re[c] - gi * im[c];
                    o[c] = static_cast<float>(neg[c] == 0 && acc <= 0.0 ? 0.0 : acc * norm);
                }
                store(y);
                break;
            }
            const int out = y + a, in = y + 1 + windows[0].b;
            enter(in);
            const float* eOut = line(out);
            const float* eIn = line(in);
            const double cOut = -cosAt[out - lo], sOut = -sinAt[out - lo];
            const double cIn = cosAt[in - lo], sIn = sinAt[in - lo];
            for (int c = 0; c < len; ++c) {
                const double acc = box[c] + gr * re[c] - gi * im[c];
                o[c] = static_cast<float>(neg[c] == 0 && acc <= 0.0 ? 0.0 : acc * norm);
                const double vOut = eOut[c], vIn = eIn[c];
                box[c] = box[c] + -1.0 * vOut + vIn;
                re[c] = re[c] + cOut * vOut + cIn * vIn;
                im[c] = im[c] + sOut * vOut + sIn * vIn;
            }
            for (int c = 0; c < len; ++c) neg[c] += (eIn[c] < 0.0f ? 1 : 0) - (eOut[c] < 0.0f ? 1 : 0);
            store(y);
        }
        return;
    }
    std::vector<double>& acc = scratch.acc;
    acc.resize(len);
    for (int y = 0; y < H; ++y) {
        if (centre != 0.0) {
            const float* s = line(y);
            for (int c = 0; c < len; ++c) acc[c] = centre * s[c];
        } else {
            for (int c = 0; c < len; ++c) acc[c] = 0.0;
        }
        // e^(-i theta y) turns the absolute phases into offsets from y.
        const double cy = cosAt[y - lo], sy = sinAt[y - lo];
        for (size_t k = 0; k < nw; ++k) {
            const ColumnWindow& w = windows[k];
            const double gr = w.gammaRe * cy + w.gammaIm * sy, gi = w.gammaIm * cy - w.gammaRe * sy;
            const double* box = sums.data() + 3 * k * len;
            const double* re = box + len;
            const double* im = re + len;
            for (int c = 0; c < len; ++c) acc[c] += w.box * box[c] + gr * re[c] - gi * im[c];
        }
        float* o = outputOf(y);
        for (int c = 0; c < len; ++c)
            o[c] = static_cast<float>(negatives[c] == 0 && acc[c] <= 0.0 ? 0.0 : acc[c] * norm);
        store(y);
        if (y + 1 < H)
            for (size_t k = 0; k < nw; ++k) {
                add(k, y + windows[k].a, -1.0);
                enter(y + 1 + windows[k].b);
                add(k, y + 1 + windows[k].b, 1.0);
            }
    }
}

// The phase (pc, ps) of tap k of a row's first window from that of tap k - 1:
// by rotation (rc, rs) = e^(-i theta), re-anchored every 64 taps.
inline void NextPhase(int k, double theta, double rc, double rs, double& pc, double& ps)
{
    if ((k & 63) == 0) {
        pc = std::cos(theta * k);
        ps = std::sin(theta * k);
    } else {
        const double c = pc * rc + ps * rs;
        ps = ps * rc - pc * rs;
        pc = c;
    }
}

// Horizontal pass of the plain blur on one row of W pixels (wrapping) for a
// count n <= W: the cosine sum rides along as a complex accumulator turned by
// e^(-i theta) per step, so a row radius of the whole width costs what any
// other does. negative: the row holds negative samples.
LANTERRA_WIDE_LOOPS void PlainRow(const float* row, float* out, int W, int n, bool negative)
{
    const double theta = kPi / n;
    const double rc = std::cos(theta), rs = -std::sin(theta);
    auto at = [&](long k) {
        long i = k % W;
        if (i < 0) i += W;
        return row + 3 * i;
    };
    // Negative samples per channel in the window, counted in negative rows.
    int negatives[3] = {0, 0, 0};
    auto value = [&](float f, int ch, int step) -> double {
        if (negative && f < 0.0f) negatives[ch] += step;
        return f;
    };
    double box[3], re[3], im[3];
    for (int ch = 0; ch < 3; ++ch) {
        box[ch] = re[ch] = value(row[ch], ch, 1);
        im[ch] = 0.0;
    }
    double pc = 1.0, ps = 0.0;
    for (int k = 1; k < n; ++k) {
        NextPhase(k, theta, rc, rs, pc, ps);
        const float* r = at(k);
        const float* l = at(-k);
        for (int ch = 0; ch < 3; ++ch) {
            const double vr = value(r[ch], ch, 1), vl = value(l[ch], ch, 1);
            box[ch] += vr + vl;
            re[ch] += pc * (vr + vl);
            im[ch] += ps * (vr - vl);
        }
    }
    const double norm = 1.0 / (2.0 * n);
    // The pixels entering at x + n and leaving at x - n + 1, as indices.
    long in = n % W, gone = (1 - static_cast<long>(n)) % W;
    if (gone < 0) gone += W;
    for (int x = 0; x < W; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
            const double sum = box[ch] + re[ch];
            out[3 * x + ch] = static_cast<float>(negatives[ch] == 0 && sum < 0.0 ? 0.0 : sum * norm);
        }
        const float* e = row + 3 * in;
        const float* g = row + 3 * gone;
        for (int ch = 0; ch < 3; ++ch) {
            const double ve = value(e[ch], ch, 1), vg = value(g[ch], ch, -1);
            // Z(x + 1) = e^(-i theta) (Z(x) - E[x + n]) + E[x - n + 1].
            const double zr = re[ch] - ve, zi = im[ch];
            re[ch] = zr * rc - zi * rs + vg;
            im[ch] = zr * rs + zi * rc;
            box[ch] += ve - vg;
        }
        if (++in == W) in = 0;
        if (++gone == W) gone = 0;
    }
}

// PlainRow for four rows of the same count and no negative sample at once,
// one row per lane of double-precision vectors: every lane does the scalar
// code's operations in its order, so each row gets PlainRow's own bits.
// `quad` is scratch: the rows are laid out pixel by pixel, channel by
// channel, the four rows' samples side by side.
typedef double Doubles __attribute__((vector_size(32)));

LANTERRA_WIDE_LOOPS void PlainRows4(float* const rows[4], int W, int n, std::vector<float>& quad)
{
    quad.resize(12 * static_cast<size_t>(W));
    float* q = quad.data();
    for (int x = 0; x < W; ++x)
        for (int ch = 0; ch < 3; ++ch)
            for (int lane = 0; lane < 4; ++lane) q[12 * x + 4 * ch + lane] = rows[lane][3 * x + ch];
    auto lanes = [&](long pixel, int ch) { return LoadLanes(q + 12 * pixel + 4 * ch); };
    const double theta = kPi / n;
    const double rc = std::cos(theta), rs = -std::sin(theta);
    auto at = [&](long k) {
        long i = k % W;
        if (i < 0) i += W;
        return i;
    };
    Doubles box[3], re[3], im[3];
    for (int ch = 0; ch < 3; ++ch) {
        box[ch] = re[ch] = __builtin_convertvector(lanes(0, ch), Doubles);
        im[ch] = Doubles{0.0, 0.0, 0.0, 0.0};
    }
    double pc = 1.0, ps = 0.0;
    for (int k = 1; k < n; ++k) {
        NextPhase(k, theta, rc, rs, pc, ps);
        const long r = at(k), l = at(-k);
        for (int ch = 0; ch < 3; ++ch) {
            const Doubles vr = __builtin_convertvector(lanes(r, ch), Doubles);
            const Doubles vl = __builtin_convertvector(lanes(l, ch), Doubles);
            box[ch] += vr + vl;
            re[ch] += pc * (vr + vl);
            im[ch] += ps * (vr - vl);
        }
    }
    const double norm = 1.0 / (2.0 * n);
    const Doubles zero = {0.0, 0.0, 0.0, 0.0};
    long in = n % W, gone = (1 - static_cast<long>(n)) % W;
    if (gone < 0) gone += W;
    for (int x = 0; x < W; ++x) {
        float result[3][4];
        for (int ch = 0; ch < 3; ++ch) {
            const Doubles sum = box[ch] + re[ch];
            const Doubles v = sum < zero ? zero : sum * norm;
            const Lanes f = __builtin_convertvector(v, Lanes);
            std::memcpy(result[ch], &f, sizeof f);
        }
        for (int ch = 0; ch < 3; ++ch) {
            const Doubles ve = __builtin_convertvector(lanes(in, ch), Doubles);
            const Doubles vg = __builtin_convertvector(lanes(gone, ch), Doubles);
            const Doubles zr = re[ch] - ve, zi = im[ch];
            re[ch] = zr * rc - zi * rs + vg;
            im[ch] = zr * rs + zi * rc;
            box[ch] += ve - vg;
        }
        for (int lane = 0; lane < 4; ++lane)
            for (int ch = 0; ch < 3; ++ch) rows[lane][3 * x + ch] = result[ch][lane];
        if (++in == W) in = 0;
        if (++gone == W) gone = 0;
    }
}

// The vertical taps of the adaptive blurs on one scan line keep the kernel's
// own order of single-precision sums, tap by tap, four pixels side by side
// (see Lanes).
// Pixels [0, width) of scan line y of a strip whose lines are `lines` (y
// and every line its taps reach, clamped at the first and last line, set),
// into `o`; a pixel without a kernel is left for its column.
LANTERRA_WIDE_LOOPS void AdaptiveColumnsOfLine(const float* const* lines, int H, float* o, int y, int width,
                           const RaisedCosineKernel* const* kernels)
{
    auto one = [&](int x) {
        const RaisedCosineKernel* k = kernels[x];
        if (!k) return;
        const int n = static_cast<int>(k->w.size()), c = 3 * x;
        float acc[3];
        for (int ch = 0; ch < 3; ++ch) acc[ch] = k->w[0] * lines[y][c + ch];
        for (int d = 1; d < n; ++d) {
            const float* su = lines[std::min(y + d, H - 1)] + c;
            const float* sd = lines[std::max(y - d, 0)] + c;
            const float w = k->w[d];
            for (int ch = 0; ch < 3; ++ch) {
                acc[ch] += w * su[ch];
                acc[ch] += w * sd[ch];
            }
        }
        for (int ch = 0; ch < 3; ++ch) o[c + ch] = acc[ch] / k->total;
    };
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        if (x + 8 <= width && kernels[x] && std::all_of(kernels + x + 1, kernels + x + 8, [&](const RaisedCosineKernel* k) {
                return k == kernels[x];
            })) {
            SameKernelTaps8(
                *kernels[x], [&](int d) { return lines[std::max(0, std::min(H - 1, y + d))] + 3 * x; }, o + 3 * x);
            x += 4;
            continue;
        }
        const RaisedCosineKernel* k[4] = {kernels[x], kernels[x + 1], kernels[x + 2], kernels[x + 3]};
        if (!k[0] || !k[1] || !k[2] || !k[3]) {
            for (int i = 0; i < 4; ++i) one(x + i);
            continue;
        }
        int n[4], common = INT_MAX, longest = 0;
        for (int i = 0; i < 4; ++i) {
            n[i] = static_cast<int>(k[i]->w.size());
            common = std::min(common, n[i]);
            longest = std::max(longest, n[i]);
        }
        Lanes acc[4];
        for (int i = 0; i < 4; ++i) acc[i] = Broadcast(k[i]->w[0]) * LoadLanes(lines[y] + 3 * (x + i));
        auto taps = [&](int i, int d) {
            const float* su = lines[std::min(y + d, H - 1)] + 3 * (x + i);
            const float* sd = lines[std::max(y - d, 0)] + 3 * (x + i);
            const Lanes w = Broadcast(k[i]->w[d]);
            acc[i] += w * LoadLanes(su);
            acc[i] += w * LoadLanes(sd);
        };
        for (int d = 1; d < common; ++d)
            for (int i = 0; i < 4; ++i) taps(i, d);
        if (longest > common)
            for (int i = 0; i < 4; ++i)
                for (int d = common; d < n[i]; ++d) taps(i, d);
        for (int i = 0; i < 4; ++i) StoreRgb(o + 3 * (x + i), acc[i] / Broadcast(k[i]->total));
    }
    for (; x < width; ++x) one(x);
}

// One engine of shared sums per thread, kept with its scratch buffers.
RaisedCosineLine& ThreadLine()
{
    static thread_local RaisedCosineLine line;
    return line;
}

// Columns of a strip of a vertical pass (the plain one's strips, the
// adaptive one's tiles): wide enough that each line's part of it is read and
// written as one run the processor fetches ahead (strips of 32 kept 8
// threads at twice one thread's speed), narrow enough to give every thread
// two strips or more of W columns; at least `least`, a multiple of 16.
int StripWidth(int W, int least)
{
    const int share = W / (2 * std::max(1, WorkerThreadCount()));
    return std::max(least, std::min(256, share / 16 * 16));
}

// The adaptive pass's tiles are at least 64 columns by 256 lines.
const int kTileWidth = 64, kTileLines = 256;

// The vertical pass of an adaptive blur for scan lines [y0, y1) and columns
// [x0, x1) of `out` (indexed by scan line) of an image W pixels wide, its
// counts from the source. Tiles copy what their taps reach and sum small
// counts line by line; columns with larger ones are gathered and
// their pixels summed along the column.
// The columns an adaptive vertical pass leaves to the shared sums, made once
// per image.
struct DeferredColumns
{
    std::unique_ptr<std::atomic<bool>[]> flags;
    std::vector<int> columns;

    explicit DeferredColumns(int W) : flags(new std::atomic<bool>[W])
    {
        for (int x = 0; x < W; ++x) flags[x].store(false, std::memory_order_relaxed);
        columns.reserve(W);
    }
};

void AdaptiveVertical(const std::vector<const float*>& srcLine, float* const* outLine, int mode, float ceilR, int y0,
                      int y1, int x0, int x1, DeferredColumns& deferredColumns)
{
    const int H = static_cast<int>(srcLine.size());
    const int width = x1 - x0;
    const int64_t lineTaps = std::min<int64_t>(kLineTaps, H);
    const int reach = static_cast<int>(lineTaps) - 1;
    std::atomic<bool>* deferred = deferredColumns.flags.get() + x0;
    // Tiles of StripWidth columns by kTileLines lines, each with the lines its
    // taps reach above and below.
    const ColumnRanges tileColumns(outLine, y0, y1, x0, x1, StripWidth(x1 - x0, kTileWidth));
    const int across = tileColumns.Count();
    const int down = (y1 - y0 + kTileLines - 1) / kTileLines;
    ParallelRanges(0, across * down, 1, [&](int first, int last) {
        StripScratch& scratch = ThreadScratch();
        for (int tile = first; tile < last; ++tile) {
            int lo, hi;
            tileColumns.Range(tile % across, lo, hi);
            const int ty0 = y0 + (tile / across) * kTileLines, ty1 = std::min(y1, ty0 + kTileLines);
            const int ya = std::max(0, ty0 - reach), yb = std::min(H, ty1 + reach);
            const int len = 3 * (hi - lo);
            CopyStrip(srcLine, lo, hi, ya, yb, scratch.pixels);
            scratch.lines.resize(H);
            for (int y = ya; y < yb; ++y)
                scratch.lines[y] = scratch.pixels.data() + static_cast<size_t>(len) * (y - ya);
            scratch.kernels.resize(hi - lo);
            for (int y = ty0; y < ty1; ++y) {
                scratch.tapCounts.resize(hi - lo);
                AdaptiveCounts(mode, ceilR, ceilR, scratch.lines[y], hi - lo, scratch.tapCounts.data());
                for (int x = 0; x < hi - lo; ++x) {
                    const float n = scratch.tapCounts[x];
                    if (n <= static_cast<float>(lineTaps)) {
                        scratch.kernels[x] = &scratch.cache.Get(static_cast<int>(n));
                    } else {
                        scratch.kernels[x] = nullptr;
                        deferred[lo + x - x0].store(true, std::memory_order_relaxed);
                    }
                }
                AdaptiveColumnsOfLine(scratch.lines.data(), H, outLine[y] + 3 * lo, y, hi - lo,
                                      scratch.kernels.data());
            }
        }
    });
    std::vector<int>& columns = deferredColumns.columns;
    columns.clear();
    for (int i = 0; i < width; ++i)
        if (deferred[i].exchange(false, std::memory_order_relaxed)) columns.push_back(x0 + i);
    ParallelRanges(0, static_cast<int>(columns.size()), 1, [&](int lo, int hi) {
        StripScratch& scratch = ThreadScratch();
        std::vector<float>& column = scratch.column;
        std::vector<float>& sums = scratch.columnSums;
        std::vector<int64_t>& counts = scratch.counts;
        column.resize(3 * static_cast<size_t>(H));
        sums.resize(3 * static_cast<size_t>(H));
        counts.resize(H);
        for (int i = lo; i < hi; ++i) {
            const int x = columns[i];
            for (int y = 0; y < H; ++y) {
                CopyFiniteOrBlack(srcLine[y] + 3 * x, &column[3 * y]);
                const int64_t n = AdaptiveCount(mode, ceilR, ceilR, ChannelMean(&column[3 * y]));
                counts[y] = y >= y0 && y < y1 && n > lineTaps ? n : 0;
            }
            ThreadLine().Blur(column.data(), H, LineEnds::Clamp, counts.data(), sums.data());
            for (int y = y0; y < y1; ++y)
                if (counts[y] > 0) std::memcpy(outLine[y] + 3 * x, &sums[3 * y], 3 * sizeof(float));
        }
    });
}

// The horizontal pass of an adaptive blur on row r (scan line H - 1 - r),
// in place: counts from the row's own values after the vertical pass.
void AdaptiveRowInPlace(float* o, int r, int W, int H, int mode, float rf, float ceilR, std::vector<int64_t>& counts)
{
    const float ceilRow = std::ceil(RowRadius(r, W, H, rf));
    // Mode 1 takes the plain radius off, mode 2 adds the row radius.
    const float scale = mode == 2 ? ceilRow : ceilR;
    counts.resize(W);
    std::vector<float>& tapCounts = ThreadScratch().tapCounts;
    tapCounts.resize(W);
    AdaptiveCounts(mode, ceilRow, scale, o, W, tapCounts.data());
    for (int x = 0; x < W; ++x) counts[x] = static_cast<int64_t>(tapCounts[x]);
    ThreadLine().Blur(o, W, LineEnds::Wrap, counts.data(), o);
}

// mode 0 is the plain blur; 1 and 2 the adaptive ones.
// values: gathered in a plain blur's vertical pass, W entries each, zero.
ImagePtr Blur(FIBITMAP* image, double radius, int mode, ProgressSink* progress, ColumnValues* values = nullptr)
{
    const float rf = static_cast<float>(radius);
    if (!(rf > 0.0f)) return CopyAsFiniteFloatRGB(image);
    // A float RGB source is read in place; the result is a fresh image that
    // every vertical tap writes, carrying what a copy would.
    const FloatRGBView src(image);
    if (!src) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(src.get()));
    const int H = static_cast<int>(FreeImage_GetHeight(src.get()));
    if (W <= 0 || H <= 0) return CopyAsFiniteFloatRGB(src.get());
    ImagePtr out = NewImage(FIT_RGBF, W, H);
    if (!out) return nullptr;
    // Every strip of the vertical pass writes into every page.
    MapImagePages(out.get());
    const bool streamed = mode == 0 && static_cast<size_t>(FreeImage_GetPitch(out.get())) * H >= g_streamedBytes.load();
    FreeImage_CloneMetadata(out.get(), src.get());
    FreeImage_SetDotsPerMeterX(out.get(), FreeImage_GetDotsPerMeterX(src.get()));
    FreeImage_SetDotsPerMeterY(out.get(), FreeImage_GetDotsPerMeterY(src.get()));

    std::vector<const float*> srcLine(H);
    std::vector<float*> outLine(H);
    for (int y = 0; y < H; ++y) {
        srcLine[y] = reinterpret_cast<const float*>(FreeImage_GetScanLine(src.get(), y));
        outLine[y] = reinterpret_cast<float*>(FreeImage_GetScanLine(out.get(), y));
    }
    const float ceilR = std::ceil(rf);
    const int64_t plainN = PlainTapCount(ceilR);

    std::unique_ptr<ColumnPlan> plan;
    std::unique_ptr<DeferredColumns> deferred;
    if (mode == 0)
        plan = std::make_unique<ColumnPlan>(plainN, H);
    else
        deferred = std::make_unique<DeferredColumns>(W);
    ProgressScope bar(progress);

    // Vertical pass, S into O, in blocks of columns whose steps are reported
    // before the block's strips are shared out.
    const int strip = StripWidth(W, 32);
    const int block = std::max(1024, 2 * WorkerThreadCount() * strip);
    for (int x0 = 0; x0 < W; x0 += block) {
        const int x1 = std::min(W, x0 + block);
        for (int x = x0; x < x1; ++x) bar.Step(50.0 * x / W);
        if (mode == 0) {
            const ColumnRanges strips(outLine.data(), 0, H, x0, x1, strip);
            ParallelRanges(0, strips.Count(), 1, [&](int first, int last) {
                for (int i = first; i < last; ++i) {
                    int lo, hi;
                    strips.Range(i, lo, hi);
                    PlainColumns(srcLine, lo, hi, outLine.data(), plainN, *plan,
                                 values ? values->sum.data() + lo : nullptr, values ? values->max.data() + lo : nullptr,
                                 streamed);
                }
            });
        } else {
            AdaptiveVertical(srcLine, outLine.data(), mode, ceilR, 0, H, x0, x1, *deferred);
        }
    }

    // Horizontal pass, in place, row by row from the top; plain rows four at
    // a time where they share a count. All rows are shared out at once, so
    // that no thread waits for the slowest one between blocks; the calling
    // thread reports every row, in order, before it works on one after it.
    const std::thread::id caller = std::this_thread::get_id();
    int reported = 0;
    auto reportTo = [&](int r) {
        for (; reported < r; ++reported) bar.Step(50.0 + 50.0 * reported / H);
    };
    ParallelRanges(0, H, 4, [&](int lo, int hi) {
        const bool reporting = std::this_thread::get_id() == caller;
        StripScratch& scratch = ThreadScratch();
        std::vector<float>& copy = scratch.pixels;
        std::vector<int64_t>& counts = scratch.counts;
        int64_t rowN[4];
        bool negative[4];
        float* rows[4];
        int group = 0;
        auto flush = [&] {
            bool together = group == 4;
            for (int j = 0; j < group; ++j) together = together && rowN[j] == rowN[0] && !negative[j];
            if (together) {
                PlainRows4(rows, W, static_cast<int>(rowN[0]), copy);
            } else {
                for (int j = 0; j < group; ++j) {
                    copy.assign(rows[j], rows[j] + 3 * static_cast<size_t>(W));
                    PlainRow(copy.data(), rows[j], W, static_cast<int>(rowN[j]), negative[j]);
                }
            }
            group = 0;
        };
        for (int r = lo; r < hi; ++r) {
            if (reporting) reportTo(r + 1);
            float* o = outLine[H - 1 - r];
            if (mode != 0) {
                AdaptiveRowInPlace(o, r, W, H, mode, rf, ceilR, counts);
                continue;
            }
            const int64_t n = PlainTapCount(std::ceil(RowRadius(r, W, H, rf)));
            if (n > W) {
                // Taps past the whole row: the shared sums' closed wraps.
                counts.assign(W, n);
                ThreadLine().Blur(o, W, LineEnds::Wrap, counts.data(), o);
                continue;
            }
            rows[group] = o;
            rowN[group] = n;
            negative[group] = HasNegative(o, 3 * static_cast<size_t>(W));
            if (++group == 4) flush();
        }
        flush();
    });
    reportTo(H);
    return out;
}

// One row of the anti-spot filter: the source row (non-finite pixels black),
// its adaptive blur b and the wide blur a, which the result replaces. Written
// for the vectoriser: every pixel computes the lowered value, and selects.
LANTERRA_WIDE_LOOPS void AntiSpotRow(const float* source, const float* b, float* a, int W, float mean, float vmax,
                                     std::vector<float>& clean)
{
    clean.resize(3 * static_cast<size_t>(W));
    float* s = clean.data();
    CopyFiniteOrBlackPixels(source, s, W);
    for (int x = 0; x < W; ++x) {
        const float s0 = s[3 * x], s1 = s[3 * x + 1], s2 = s[3 * x + 2];
        const float v = HsvValue(s0, s1, s2);
        const bool keep = mean > v || vmax == mean;
        const float f = std::min(1.0f, (v - mean) / (vmax - mean) * 0.5f);
        const float t0 = std::max(0.0f, s0 - std::max(0.0f, (b[3 * x] - a[3 * x]) * f));
        const float t1 = std::max(0.0f, s1 - std::max(0.0f, (b[3 * x + 1] - a[3 * x + 1]) * f));
        const float t2 = std::max(0.0f, s2 - std::max(0.0f, (b[3 * x + 2] - a[3 * x + 2]) * f));
        // Only a pixel that loses brightness overall changes.
        const bool lower = !keep && s0 + s1 + s2 > t0 + t1 + t2;
        a[3 * x] = lower ? t0 : s0;
        a[3 * x + 1] = lower ? t1 : s1;
        a[3 * x + 2] = lower ? t2 : s2;
    }
}

} // namespace

void SetBlurStreamedStoresFrom(size_t bytes) { g_streamedBytes = bytes; }

ImagePtr BlurLatLongImage(FIBITMAP* image, double radius) { return Blur(image, radius, 0, nullptr); }

ImagePtr BlurLatLongWithProgress(FIBITMAP* image, double radius, ProgressSink* progress)
{
    return Blur(image, radius, 0, progress);
}

ImagePtr BlurAdaptiveImage(FIBITMAP* image, double radius, int mode)
{
    return Blur(image, radius, mode == 2 ? 2 : 1, nullptr);
}

ImagePtr BlurAdaptiveWithProgress(FIBITMAP* image, double radius, int mode, ProgressSink* progress)
{
    return Blur(image, radius, mode == 2 ? 2 : 1, progress);
}

ImagePtr ApplyAntiSpot(FIBITMAP* image)
{
    const FloatRGBView S(image);
    if (!S) return nullptr;
    FIBITMAP* src = S.get();
    const int W = static_cast<int>(FreeImage_GetWidth(src));
    const int H = static_cast<int>(FreeImage_GetHeight(src));
    if (W <= 0 || H <= 0) return CopyAsFloatRGB(src);

    // The wide blur A becomes the result; as it reads the source it sums the
    // HSV values per column, added here in column order, so that the mean
    // does not depend on how columns were shared among threads.
    ColumnValues values;
    values.sum.assign(W, 0.0);
    values.max.assign(W, 0.0f);
    ImagePtr out = Blur(src, std::max(W, H) / 32.0, 0, nullptr, &values);
    if (!out) return nullptr;
    double sum = 0.0;
    float vmax = 0.0f;
    for (int x = 0; x < W; ++x) {
        sum += values.sum[x];
        vmax = std::max(vmax, values.max[x]);
    }
    const float mean = static_cast<float>(sum / (static_cast<double>(W) * H));

    // Each band of rows of the adaptive blur B is made from the source,
    // combined with A and S, and written over A, so that no full image
    // besides the source and the result is kept.
    const float radiusB = 10.0f, ceilB = std::ceil(radiusB);
    std::vector<const float*> srcLine(H);
    for (int y = 0; y < H; ++y) srcLine[y] = reinterpret_cast<const float*>(FreeImage_GetScanLine(src, y));
    // Eight bands (of at least 64 lines): few waits for the slowest thread.
    const int band = std::min(H, std::max(64, (H + 7) / 8));
    std::vector<float> bandPixels(3 * static_cast<size_t>(W) * band);
    std::vector<float*> bandLine(H, nullptr);
    DeferredColumns deferred(W);
    for (int y0 = 0; y0 < H; y0 += band) {
        const int y1 = std::min(H, y0 + band);
        for (int y = y0; y < y1; ++y) bandLine[y] = bandPixels.data() + 3 * static_cast<size_t>(W) * (y - y0);
        AdaptiveVertical(srcLine, bandLine.data(), 1, ceilB, y0, y1, 0, W, deferred);
        ParallelRanges(y0, y1, 1, [&](int lo, int hi) {
            std::vector<int64_t>& counts = ThreadScratch().counts;
            for (int y = lo; y < hi; ++y) {
                float* b = bandLine[y];
                AdaptiveRowInPlace(b, H - 1 - y, W, H, 1, radiusB, ceilB, counts);
                AntiSpotRow(srcLine[y], b, reinterpret_cast<float*>(FreeImage_GetScanLine(out.get(), y)), W, mean, vmax,
                            ThreadScratch().pixels);
            }
        });
    }
    return out;
}
