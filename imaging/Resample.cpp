// Box, bilinear and Lanczos rescaling by FreeImage's resampling rules, rows
// and columns split over the engine's threads.
#include "imaging/Resample.h"

#include "imaging/FinitePixels.h"
#include "imaging/RowThreads.h"
#include "imaging/WorkProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

namespace {

using Contribution = FloatRowRescale::Tap;
using TapRuns = FloatRowRescale::Runs;

double FilterWidth(FREE_IMAGE_FILTER filter)
{
    if (filter == FILTER_LANCZOS3) return 3.0;
    return filter == FILTER_BOX ? 0.5 : 1.0;
}

double Sinc(double x)
{
    x *= 3.1415926535897932384626433832795;
    return x != 0.0 ? std::sin(x) / x : 1.0;
}

double FilterValue(FREE_IMAGE_FILTER filter, double x)
{
    x = std::fabs(x);
    if (filter == FILTER_BOX) return x <= 0.5 ? 1.0 : 0.0;
    if (filter == FILTER_LANCZOS3) return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    return x < 1.0 ? 1.0 - x : 0.0;
}

bool OwnFilter(FREE_IMAGE_FILTER filter)
{
    return filter == FILTER_BOX || filter == FILTER_BILINEAR || filter == FILTER_LANCZOS3;
}

// The weights of one axis from `source` to `target` pixels, as FreeImage
// builds them: the filter widened by the reduction, the centre of each target
// pixel mapped back, the weights normalised and zeros at the right dropped.
std::vector<Contribution> WeightTable(FREE_IMAGE_FILTER filter, int target, int source)
{
    const double scale = static_cast<double>(target) / static_cast<double>(source);
    const double width = scale < 1.0 ? FilterWidth(filter) / scale : FilterWidth(filter);
    const double filterScale = scale < 1.0 ? scale : 1.0;
    const double offset = 0.5 / scale;
    std::vector<Contribution> table(static_cast<size_t>(target));
    for (int u = 0; u < target; ++u) {
        const double centre = static_cast<double>(u) / scale + offset;
        const int left = std::max(0, static_cast<int>(centre - width + 0.5));
        int right = std::min(static_cast<int>(centre + width + 0.5), source);
        Contribution& c = table[static_cast<size_t>(u)];
        c.left = left;
        std::vector<double> weights;
        double total = 0.0;
        for (int i = left; i < right; ++i) {
            const double w = filterScale * FilterValue(filter, filterScale * (static_cast<double>(i) + 0.5 - centre));
            weights.push_back(w);
            total += w;
        }
        if (total > 0.0 && total != 1.0)
            for (double& w : weights) w /= total;
        while (right > left && weights[static_cast<size_t>(right - left - 1)] == 0.0) {
            --right;
            if (right == left) break;
        }
        weights.resize(static_cast<size_t>(std::max(0, right - left)));
        size_t a = 0, b = weights.size();
        while (a < b && weights[a] == 0.0) ++a;
        while (b > a && weights[b - 1] == 0.0) --b;
        if (b - a >= 4 && weights[a] > 0.0 &&
            std::all_of(weights.begin() + a, weights.begin() + b, [&](double w) { return w == weights[a]; })) {
            c.same = weights[a];
            c.sameFirst = static_cast<int>(a);
            c.sameCount = static_cast<int>(b - a);
        }
        c.weights = std::move(weights);
    }
    return table;
}

// The runs of `table` (FloatRowRescale::Runs) for rows of `sourceWidth`
// pixels. A pixel of few taps reads one float past its last tap, so none
// whose taps reach the row's end is among them.
TapRuns RunsOf(const std::vector<Contribution>& table, int sourceWidth)
{
    TapRuns out;
    out.left.resize(table.size());
    for (size_t x = 0; x < table.size(); ++x) {
        const Contribution& c = table[x];
        const int n = static_cast<int>(c.weights.size());
        const int taps = c.sameCount == 0 && n >= 1 && n <= 3 && c.left + n < sourceWidth ? n : 0;
        if (out.runs.empty() || out.runs.back().taps != taps)
            out.runs.push_back({static_cast<int>(x), static_cast<int>(x), taps, out.weights.size()});
        out.runs.back().end = static_cast<int>(x) + 1;
        out.left[x] = c.left;
        if (taps > 0) out.weights.insert(out.weights.end(), c.weights.begin(), c.weights.end());
    }
    return out;
}

// A box row pass with many taps a pixel: the double sums in order, one
// rounded product after another, then rounded to float. The same weight w
// for every tap makes that sum w * (the sum of the taps) within
// (2n + 1) * 2^-53 * w * (the sum of their sizes), whatever the order of the
// sums; where no float rounding edge lies that near, both round to the same
// float, and the taps can be summed in any order, four lanes at a time.
// Elsewhere (an edge, a value that is not finite, a power of two or a
// subnormal result) the pixel is summed in order.
typedef double Doubles4 __attribute__((vector_size(32)));
typedef float Floats4 __attribute__((vector_size(16)));
typedef unsigned Bits4 __attribute__((vector_size(16)));

// Four floats as doubles: made lane by lane, which the compiler turns into
// one conversion (__builtin_convertvector it splits in two).
inline void Widen(const Floats4& f, Doubles4& d)
{
    d = Doubles4{f[0], f[1], f[2], f[3]};
}

// Four pixels' twelve floats at a time (lanes r g b r | g b r g | b r g b)
// added to sums in double and to the sums of their sizes in float.
struct TwelveSums
{
    Doubles4 s0{}, s1{}, s2{};
    Floats4 a0{}, a1{}, a2{};

    void Add(const Floats4& f0, const Floats4& f1, const Floats4& f2)
    {
        const Bits4 magnitude = {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu};
        Doubles4 d0, d1, d2;
        Widen(f0, d0);
        Widen(f1, d1);
        Widen(f2, d2);
        s0 += d0;
        s1 += d1;
        s2 += d2;
        a0 += reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(f0) & magnitude);
        a1 += reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(f1) & magnitude);
        a2 += reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(f2) & magnitude);
    }
};

// The float a double sum rounds to when no rounding edge lies within
// `bound` of it; false when one may.
inline bool SafelyRounded(double approx, double bound, float& out)
{
    const float f = static_cast<float>(approx);
    unsigned bits;
    std::memcpy(&bits, &f, sizeof bits);
    const unsigned exponent = (bits >> 23) & 0xFF;
    if (exponent == 0 || exponent >= 254 || (bits & 0x7FFFFF) == 0) return false;
    // Half the spacing of floats around f, 2^(exponent - 151).
    const unsigned long long halfBits = static_cast<unsigned long long>(exponent - 151 + 1023) << 52;
    double half;
    std::memcpy(&half, &halfBits, sizeof half);
    if (!(std::fabs(approx - static_cast<double>(f)) + bound < half)) return false;
    out = f;
    return true;
}

// One pixel of a row pass, summed in order.
inline void InOrder(const float* in, const Contribution& c, float* out)
{
    const float* p = in + 3 * static_cast<size_t>(c.left);
    double r = 0.0, g = 0.0, b = 0.0;
    for (const double w : c.weights) {
        r += w * static_cast<double>(p[0]);
        g += w * static_cast<double>(p[1]);
        b += w * static_cast<double>(p[2]);
        p += 3;
    }
    out[0] = static_cast<float>(r);
    out[1] = static_cast<float>(g);
    out[2] = static_cast<float>(b);
}

// A pixel of taps that share a weight (Contribution::same) from the sums of
// those taps in any order, `sum`, and of their sizes, `size`, per channel:
// the weight times each sum where that rounds as the sums in order do,
// otherwise the pixel summed in order.
inline void BoxResult(const float* in, const Contribution& c, const double sum[3], const float size[3], float* out)
{
    const double w = c.same;
    // Twice the bound above; the sizes' own float sums are off by far less.
    const double scale = (2.0 * c.sameCount + 4.0) * 0x1p-52 * w;
    for (int k = 0; k < 3; ++k) {
        if (size[k] == 0.0f) {
            out[k] = 0.0f;
            continue;
        }
        if (!(size[k] < 3e38f) || !SafelyRounded(w * sum[k], scale * static_cast<double>(size[k]), out[k]))
            return InOrder(in, c, out);
    }
}

// One pixel of a box row pass whose taps share a weight (Contribution::same).
// `last` is the row's last pixel: four floats are read at a time, the last
// pixel's one by one.
LANTERRA_WIDE_LOOPS void BoxPixel(const float* in, const Contribution& c, const float* last, float* out)
{
    // The taps under a zero weight add nothing while they are finite.
    const float* p = in + 3 * static_cast<size_t>(c.left);
    for (int i = 0; i < static_cast<int>(c.weights.size()); ++i) {
        if (i == c.sameFirst) i += c.sameCount - 1;
        else if (!std::isfinite(p[3 * i]) || !std::isfinite(p[3 * i + 1]) || !std::isfinite(p[3 * i + 2]))
            return InOrder(in, c, out);
    }
    p += 3 * c.sameFirst;
    const int n = c.sameCount;
    TwelveSums t;
    int i = 0;
    for (; i + 4 <= n && p + 12 <= last + 3; i += 4, p += 12) {
        Floats4 f0, f1, f2;
        std::memcpy(&f0, p, sizeof f0);
        std::memcpy(&f1, p + 4, sizeof f1);
        std::memcpy(&f2, p + 8, sizeof f2);
        t.Add(f0, f1, f2);
    }
    const Doubles4 &s0 = t.s0, &s1 = t.s1, &s2 = t.s2;
    const Floats4 &a0 = t.a0, &a1 = t.a1, &a2 = t.a2;
    double sum[3] = {s0[0] + s0[3] + s1[2] + s2[1], s0[1] + s1[0] + s1[3] + s2[2], s0[2] + s1[1] + s2[0] + s2[3]};
    float size[3] = {a0[0] + a0[3] + a1[2] + a2[1], a0[1] + a1[0] + a1[3] + a2[2], a0[2] + a1[1] + a2[0] + a2[3]};
    for (; i < n; ++i, p += 3)
        for (int k = 0; k < 3; ++k) {
            sum[k] += static_cast<double>(p[k]);
            size[k] += std::fabs(p[k]);
        }
    BoxResult(in, c, sum, size, out);
}

// A run of `count` target pixels of `taps` taps each (TapRuns), `left` and
// `w` their own: the sums of InOrder, the same products added to 0.0 in the
// same order in double and rounded to float once, with a pixel's three
// channels (and a fourth lane that is dropped) in one vector. Each pixel's
// four floats are stored whole, the next pixel's first float written over
// by its own, but for the run's last pixel.
template <int taps>
inline void FewTapPixels(const float* in, const int* left, const double* w, int count, float* out)
{
    auto pixel = [in, left, w](int i) {
        const float* p = in + 3 * static_cast<size_t>(left[i]);
        const double* weights = w + taps * static_cast<size_t>(i);
        Doubles4 sum = {0.0, 0.0, 0.0, 0.0};
        for (int t = 0; t < taps; ++t, p += 3) {
            Floats4 f;
            std::memcpy(&f, p, sizeof f);
            Doubles4 d;
            Widen(f, d);
            sum += weights[t] * d;
        }
        return __builtin_convertvector(sum, Floats4);
    };
    int i = 0;
    for (; i + 1 < count; ++i) {
        const Floats4 v = pixel(i);
        std::memcpy(out + 3 * static_cast<size_t>(i), &v, sizeof v);
    }
    if (i < count) {
        const Floats4 v = pixel(i);
        std::memcpy(out + 3 * static_cast<size_t>(i), &v, 3 * sizeof(float));
    }
}

// One row's target pixels through `table`, a run of few taps at a time.
LANTERRA_WIDE_LOOPS void RowPixels(const float* in, const float* last, const std::vector<Contribution>& table,
                                   const TapRuns& runs, float* out)
{
    for (const TapRuns::Run& run : runs.runs) {
        const int* left = runs.left.data() + run.first;
        const double* w = runs.weights.data() + run.weights;
        float* o = out + 3 * static_cast<size_t>(run.first);
        const int count = run.end - run.first;
        switch (run.taps) {
        case 1: FewTapPixels<1>(in, left, w, count, o); break;
        case 2: FewTapPixels<2>(in, left, w, count, o); break;
        case 3: FewTapPixels<3>(in, left, w, count, o); break;
        default:
            for (int x = run.first; x < run.end; ++x, o += 3) {
                const Contribution& c = table[static_cast<size_t>(x)];
                if (c.sameCount > 0) BoxPixel(in, c, last, o);
                else InOrder(in, c, o);
            }
        }
    }
}

// A source row of `samples` floats with black for each pixel that holds a NaN
// or an infinity, in `spare`.
const float* FiniteRow(const float* in, size_t samples, std::vector<float>& spare)
{
    spare.resize(samples);
    CopyFiniteOrBlackPixels(in, spare.data(), static_cast<int>(samples / 3));
    return spare.data();
}

// Both passes read a pixel that is not finite as black. Their weights are
// normalised, so sums of finite samples stay finite, and a sample that is not
// finite makes its sum so (even under a zero weight): a result row is computed
// again with the rule only when it comes out with a value that is not finite,
// which a clean image pays for with one scan of each row it writes.

// The work of a pass: samples read, which is what its time follows.
long long Taps(const std::vector<Contribution>& table)
{
    long long taps = 0;
    for (const Contribution& c : table) taps += static_cast<long long>(c.weights.size());
    return taps;
}

void Report(WorkProgress* progress, long long units)
{
    if (progress) progress->Add(units);
}

// One source row of `samples` floats resampled into `line` by `table`; with
// `blackNonFinite` the row is made again with the pixels that are not finite
// black when its result holds a value that is not finite.
void ResampleRow(const float* row, float* line, const std::vector<Contribution>& table, const TapRuns& runs,
                 size_t samples, bool blackNonFinite, std::vector<float>& spare)
{
    const size_t dstSamples = 3 * table.size();
    for (const bool clean : {true, false}) {
        const float* in = clean ? row : FiniteRow(row, samples, spare);
        RowPixels(in, in + samples - 3, table, runs, line);
        if (!blackNonFinite || FiniteSamples(line, dstSamples)) break;
    }
}

// Every row of `src` (w x h) resampled to dstW columns into `dst`.
void HorizontalPass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, WorkProgress* progress)
{
    const int h = static_cast<int>(FreeImage_GetHeight(src));
    const size_t samples = 3 * static_cast<size_t>(FreeImage_GetWidth(src));
    const long long rowTaps = Taps(table);
    const TapRuns runs = RunsOf(table, static_cast<int>(FreeImage_GetWidth(src)));
    ParallelRanges(0, h, 8, [&](int lo, int hi) {
        std::vector<float> spare;
        for (int y = lo; y < hi; ++y)
            ResampleRow(reinterpret_cast<const float*>(FreeImage_GetScanLine(src, y)),
                        reinterpret_cast<float*>(FreeImage_GetScanLine(dst, y)), table, runs, samples, true, spare);
        Report(progress, rowTaps * (hi - lo));
    });
}

template <int n>
inline void FewRowSums(const float* const* rows, const double* w, float* __restrict out, size_t samples)
{
    const float* r0 = rows[0];
    const float* r1 = rows[n > 1 ? 1 : 0];
    const float* r2 = rows[n > 2 ? 2 : 0];
    const double w0 = w[0], w1 = n > 1 ? w[1] : 0.0, w2 = n > 2 ? w[2] : 0.0;
    for (size_t k = 0; k < samples; ++k) {
        double sum = 0.0 + w0 * static_cast<double>(r0[k]);
        if (n > 1) sum += w1 * static_cast<double>(r1[k]);
        if (n > 2) sum += w2 * static_cast<double>(r2[k]);
        out[k] = static_cast<float>(sum);
    }
}

// A target row of one to three source rows `rows` under the weights `w`:
// the sums of ColumnRow, the same products added to 0.0 in the same order,
// straight into `out`.
LANTERRA_WIDE_LOOPS void FewRows(const float* const* rows, const double* w, int n, float* out, size_t samples)
{
    if (n == 1) FewRowSums<1>(rows, w, out, samples);
    else if (n == 2) FewRowSums<2>(rows, w, out, samples);
    else FewRowSums<3>(rows, w, out, samples);
}

// One target row of a column pass: the source rows of `c`, each `samples`
// floats read through rowAt(source row), summed in order into `out`.
// `blackNonFinite` as for ResampleRow.
template <typename RowAt>
void ColumnRow(RowAt rowAt, const Contribution& c, float* out, std::vector<double>& sums, std::vector<float>& spare,
               bool blackNonFinite)
{
    const size_t n = c.weights.size();
    bool clean = true;
    if (n >= 1 && n <= 3) {
        const float* rows[3] = {};
        for (size_t i = 0; i < n; ++i) rows[i] = rowAt(c.left + static_cast<int>(i));
        FewRows(rows, c.weights.data(), static_cast<int>(n), out, sums.size());
        if (!blackNonFinite || FiniteSamples(out, sums.size())) return;
        clean = false;
    }
    for (;; clean = false) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (size_t i = 0; i < c.weights.size(); ++i) {
            const double weight = c.weights[i];
            const float* in = rowAt(c.left + static_cast<int>(i));
            if (!clean) in = FiniteRow(in, sums.size(), spare);
            for (size_t k = 0; k < sums.size(); ++k) sums[k] += weight * static_cast<double>(in[k]);
        }
        for (size_t k = 0; k < sums.size(); ++k) out[k] = static_cast<float>(sums[k]);
        if (!clean || !blackNonFinite || FiniteSamples(out, sums.size())) break;
    }
}

// Every column of `src` resampled to table.size() rows into `dst`: each
// target row sums its source rows in order, a whole row at a time.
// `blackNonFinite` as for ResampleRow.
void ColumnPass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, WorkProgress* progress,
                bool blackNonFinite)
{
    const int w = static_cast<int>(FreeImage_GetWidth(src));
    const int dstH = static_cast<int>(table.size());
    auto rowAt = [src](int y) { return reinterpret_cast<const float*>(FreeImage_GetScanLine(src, y)); };
    ParallelRanges(0, dstH, 1, [&](int lo, int hi) {
        std::vector<double> sums(3 * static_cast<size_t>(w));
        std::vector<float> spare;
        for (int y = lo; y < hi; ++y) {
            const Contribution& c = table[static_cast<size_t>(y)];
            ColumnRow(rowAt, c, reinterpret_cast<float*>(FreeImage_GetScanLine(dst, y)), sums, spare, blackNonFinite);
            Report(progress, static_cast<long long>(w) * static_cast<long long>(c.weights.size()));
        }
    });
}

// The band of resampled rows a thread of BandedFloatRescale holds, at most,
// where fewer rows a block cost little more work.
constexpr size_t kBandBytes = size_t(1) << 20;

// Rows first, then columns, without the whole intermediate image: each block
// of target rows resamples only the source rows it reads into a band of its
// own. The same sums in the same order as the two whole passes, so the same
// bits; the few rows two blocks share are resampled twice.
// A float RGB image of rows that a pass keeps only while it runs: its pixels
// mapped from the system by themselves, so that they are given back when it
// goes rather than kept by the C library, where they would stay beside the
// large images made after the pass.
class PassImage
{
public:
    PassImage(int width, int height)
        : m_pitch(12 * static_cast<size_t>(width)), m_size(m_pitch * static_cast<size_t>(height))
    {
        if (width < 1 || height < 1 || m_pitch > UINT32_MAX) return;
        void* memory = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        m_memory = memory;
        m_dib = FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(memory), FIT_RGBF, width, height,
                                               static_cast<int>(m_pitch), 96, 0, 0, 0, FALSE);
    }
    ~PassImage()
    {
        if (m_dib) FreeImage_Unload(m_dib);
        if (m_memory) ::munmap(m_memory, m_size);
    }
    PassImage(const PassImage&) = delete;
    PassImage& operator=(const PassImage&) = delete;
    FIBITMAP* get() const { return m_dib; }

private:
    size_t m_pitch, m_size;
    void* m_memory = nullptr;
    FIBITMAP* m_dib = nullptr;
};

// Another target's row pass, made from the source rows a banded rescale
// reads anyway: every source row once, into `narrow` (its width x the
// source's height).
struct SideRows
{
    const std::vector<Contribution>* columns;
    FIBITMAP* narrow;
};

// The largest red, green and blue of a row's finite pixels and of `max`. A
// row of finite samples alone is taken four lanes at a time (lanes r g b r |
// g b r g | b r g b); the largest of a set is the same in any order, as no
// lane ever holds -0.0.
LANTERRA_WIDE_LOOPS void RowMaxima(const float* in, int w, float max[3])
{
    float r = max[0], g = max[1], b = max[2];
    int x = 0;
    if (FiniteSamples(in, 3 * static_cast<size_t>(w))) {
        Floats4 m0 = {r, g, b, r}, m1 = {g, b, r, g}, m2 = {b, r, g, b};
        for (; x + 4 <= w; x += 4, in += 12) {
            Floats4 f0, f1, f2;
            std::memcpy(&f0, in, sizeof f0);
            std::memcpy(&f1, in + 4, sizeof f1);
            std::memcpy(&f2, in + 8, sizeof f2);
            m0 = m0 < f0 ? f0 : m0;
            m1 = m1 < f1 ? f1 : m1;
            m2 = m2 < f2 ? f2 : m2;
        }
        r = std::max({m0[0], m0[3], m1[2], m2[1]});
        g = std::max({m0[1], m1[0], m1[3], m2[2]});
        b = std::max({m0[2], m1[1], m2[0], m2[3]});
    }
    for (; x < w; ++x, in += 3) {
        const bool finite = FinitePixel(in);
        r = finite && r < in[0] ? in[0] : r;
        g = finite && g < in[1] ? in[1] : g;
        b = finite && b < in[2] ? in[2] : b;
    }
    max[0] = r;
    max[1] = g;
    max[2] = b;
}

// The floats of one, two and three pixels among twelve.
constexpr unsigned kTailMasks[3][12] = {
    {~0u, ~0u, ~0u, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0, 0, 0, 0, 0, 0},
    {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, 0, 0, 0},
};

// The side targets' row passes from one reading of each source row: the row
// is cut at every end of their pixels' runs of a shared weight, each piece
// summed once, four lanes at a time as BoxPixel sums (r g b r | g b r g |
// b r g b from the piece's first pixel), with the sizes of its samples and
// the largest of each channel; a pixel of a shared weight adds up the lanes
// of its pieces. Those are its taps summed in another order, so BoxPixel's
// bound holds for them as it stands. A row with a value that is not finite
// goes the pixel by pixel road, as do the pixels of other weights.
class SidePieces
{
public:
    // A piece's lanes: its sums, then its sizes. Kept as plain arrays, as
    // the vector types' alignment differs between the builds of a loop.
    struct Sums
    {
        double s[12];
        float a[12];
    };

    SidePieces(const std::vector<SideRows>& side, const std::vector<TapRuns>& runs, int sourceWidth)
        : m_side(side), m_runs(runs), m_sourceWidth(sourceWidth)
    {
        m_edges = {0, sourceWidth};
        for (const SideRows& t : side)
            for (const Contribution& c : *t.columns)
                if (c.sameCount > 0)
                    m_edges.insert(m_edges.end(), {c.left + c.sameFirst, c.left + c.sameFirst + c.sameCount});
        std::sort(m_edges.begin(), m_edges.end());
        m_edges.erase(std::unique(m_edges.begin(), m_edges.end()), m_edges.end());
        auto piece = [this](int x) {
            return static_cast<int>(std::lower_bound(m_edges.begin(), m_edges.end(), x) - m_edges.begin());
        };
        for (const SideRows& t : side) {
            m_pixels.emplace_back();
            for (const Contribution& c : *t.columns) {
                const int first = c.left + c.sameFirst;
                m_pixels.back().push_back(c.sameCount > 0 ? Pixel{piece(first), piece(first + c.sameCount)}
                                                          : Pixel{0, 0});
            }
        }
    }

    // Source row r (`in`) into every side target's row r; `max` takes its
    // finite pixels' largest channels as RowMaxima does, when given.
    void Row(const float* in, int r, float* max, std::vector<Sums>& pieces, std::vector<float>& spare) const
    {
        pieces.resize(m_edges.size() - 1);
        const size_t samples = 3 * static_cast<size_t>(m_sourceWidth);
        float rowMax[3] = {0.0f, 0.0f, 0.0f};
        if (!SumPieces(in, m_edges, pieces.data(), rowMax)) {
            for (size_t t = 0; t < m_side.size(); ++t)
                ResampleRow(in, reinterpret_cast<float*>(FreeImage_GetScanLine(m_side[t].narrow, r)),
                            *m_side[t].columns, m_runs[t], samples, true, spare);
            if (max) RowMaxima(in, m_sourceWidth, max);
            return;
        }
        for (size_t t = 0; t < m_side.size(); ++t)
            PiecePixels(in, *m_side[t].columns, m_pixels[t], pieces.data(),
                        reinterpret_cast<float*>(FreeImage_GetScanLine(m_side[t].narrow, r)));
        if (max)
            for (int k = 0; k < 3; ++k) max[k] = std::max(max[k], rowMax[k]);
    }

private:
    // The pieces [first, end) of a pixel's shared weight; end == first for
    // a pixel of other weights.
    struct Pixel
    {
        int first, end;
    };

    // Every piece of a row summed into `out`, the largest of each channel in
    // `max`; false when the row holds a value that is not finite (which its
    // double sums show, as finite floats cannot overflow them).
    LANTERRA_WIDE_LOOPS static bool SumPieces(const float* in, const std::vector<int>& edges, Sums* out, float max[3])
    {
        const Floats4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        Floats4 m0 = zero, m1 = zero, m2 = zero;
        Doubles4 all = {0.0, 0.0, 0.0, 0.0};
        const float* rowEnd = in + 3 * static_cast<size_t>(edges.back());
        for (size_t e = 0; e + 1 < edges.size(); ++e) {
            const float* p = in + 3 * static_cast<size_t>(edges[e]);
            const float* end = in + 3 * static_cast<size_t>(edges[e + 1]);
            TwelveSums t;
            auto add = [&](Floats4 f0, Floats4 f1, Floats4 f2) {
                t.Add(f0, f1, f2);
                m0 = m0 < f0 ? f0 : m0;
                m1 = m1 < f1 ? f1 : m1;
                m2 = m2 < f2 ? f2 : m2;
            };
            for (; p + 12 <= end; p += 12) {
                Floats4 f0, f1, f2;
                std::memcpy(&f0, p, sizeof f0);
                std::memcpy(&f1, p + 4, sizeof f1);
                std::memcpy(&f2, p + 8, sizeof f2);
                add(f0, f1, f2);
            }
            if (p < end) {
                // The last one to three pixels, zeros after them (which
                // change no sum, size or maximum, the maxima being 0 at
                // least): the floats past them masked off, or at the row's
                // end copied.
                Floats4 f0, f1, f2;
                if (p + 12 <= rowEnd) {
                    const unsigned* mask = kTailMasks[(end - p) / 3 - 1];
                    Bits4 k0, k1, k2;
                    std::memcpy(&f0, p, sizeof f0);
                    std::memcpy(&f1, p + 4, sizeof f1);
                    std::memcpy(&f2, p + 8, sizeof f2);
                    std::memcpy(&k0, mask, sizeof k0);
                    std::memcpy(&k1, mask + 4, sizeof k1);
                    std::memcpy(&k2, mask + 8, sizeof k2);
                    f0 = reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(f0) & k0);
                    f1 = reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(f1) & k1);
                    f2 = reinterpret_cast<Floats4>(reinterpret_cast<Bits4>(f2) & k2);
                } else {
                    float f[12] = {};
                    for (int i = 0; p + i < end; ++i) f[i] = p[i];
                    std::memcpy(&f0, f, sizeof f0);
                    std::memcpy(&f1, f + 4, sizeof f1);
                    std::memcpy(&f2, f + 8, sizeof f2);
                }
                add(f0, f1, f2);
            }
            const Doubles4 &s0 = t.s0, &s1 = t.s1, &s2 = t.s2;
            const Floats4 &a0 = t.a0, &a1 = t.a1, &a2 = t.a2;
            Sums& o = out[e];
            std::memcpy(o.s, &s0, sizeof s0);
            std::memcpy(o.s + 4, &s1, sizeof s1);
            std::memcpy(o.s + 8, &s2, sizeof s2);
            std::memcpy(o.a, &a0, sizeof a0);
            std::memcpy(o.a + 4, &a1, sizeof a1);
            std::memcpy(o.a + 8, &a2, sizeof a2);
            all += s0 + s1 + s2;
        }
        max[0] = std::max({max[0], m0[0], m0[3], m1[2], m2[1]});
        max[1] = std::max({max[1], m0[1], m1[0], m1[3], m2[2]});
        max[2] = std::max({max[2], m0[2], m1[1], m2[0], m2[3]});
        return std::isfinite(all[0]) && std::isfinite(all[1]) && std::isfinite(all[2]) && std::isfinite(all[3]);
    }

    // A finite row's pixels of one side target from its pieces.
    LANTERRA_WIDE_LOOPS static void PiecePixels(const float* in, const std::vector<Contribution>& table,
                                                const std::vector<Pixel>& pixels, const Sums* pieces, float* out)
    {

        for (size_t x = 0; x < table.size(); ++x, out += 3) {
            const Contribution& c = table[x];
            const Pixel& px = pixels[x];
            if (px.first == px.end) {
                InOrder(in, c, out);
                continue;
            }
            Doubles4 s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0;
            Floats4 a0 = {0.0f, 0.0f, 0.0f, 0.0f}, a1 = a0, a2 = a0;
            for (int e = px.first; e < px.end; ++e) {
                Doubles4 d0, d1, d2;
                Floats4 f0, f1, f2;
                std::memcpy(&d0, pieces[e].s, sizeof d0);
                std::memcpy(&d1, pieces[e].s + 4, sizeof d1);
                std::memcpy(&d2, pieces[e].s + 8, sizeof d2);
                std::memcpy(&f0, pieces[e].a, sizeof f0);
                std::memcpy(&f1, pieces[e].a + 4, sizeof f1);
                std::memcpy(&f2, pieces[e].a + 8, sizeof f2);
                s0 += d0;
                s1 += d1;
                s2 += d2;
                a0 += f0;
                a1 += f1;
                a2 += f2;
            }
            const double sum[3] = {s0[0] + s0[3] + s1[2] + s2[1], s0[1] + s1[0] + s1[3] + s2[2],
                                   s0[2] + s1[1] + s2[0] + s2[3]};
            const float size[3] = {a0[0] + a0[3] + a1[2] + a2[1], a0[1] + a1[0] + a1[3] + a2[2],
                                   a0[2] + a1[1] + a2[0] + a2[3]};
            BoxResult(in, c, sum, size, out);
        }
    }

    const std::vector<SideRows>& m_side;
    const std::vector<TapRuns>& m_runs;
    int m_sourceWidth;
    std::vector<int> m_edges;
    std::vector<std::vector<Pixel>> m_pixels;
};

// `maxima`, when given, takes the largest channels of the image's finite
// pixels (PixelMaxima), from every source row once as it is read.
ImagePtr BandedFloatRescale(FIBITMAP* image, int width, int height, const std::vector<Contribution>& columns,
                            const std::vector<Contribution>& rows, WorkProgress* progress,
                            const std::vector<SideRows>& side = {}, PixelMaxima* maxima = nullptr)
{
    // The source rows [first, end) the target rows [lo, hi) read.
    auto rowsRead = [&rows, height](int lo, int hi, int& first, int& end) {
        hi = std::min(height, hi);
        first = rows[static_cast<size_t>(lo)].left;
        end = first;
        for (int y = lo; y < hi; ++y) {
            const Contribution& c = rows[static_cast<size_t>(y)];
            first = std::min(first, c.left);
            end = std::max(end, c.left + static_cast<int>(c.weights.size()));
        }
    };
    const size_t narrow = 3 * static_cast<size_t>(width);
    // At most 16 rows a block, and some 64 blocks or more, so that a strong
    // reduction still spreads over the threads. Every thread holds a band, so
    // a wide one takes fewer rows, as long as a block resamples few rows more
    // than its own share (the rows it shares with the next).
    auto bandRows = [&](int b) {
        int first = 0, end = 0;
        rowsRead(0, b, first, end);
        return end - first;
    };
    int blockRows = std::clamp(height / 64, 1, 16);
    const double ownRows = static_cast<double>(bandRows(blockRows)) / blockRows;
    while (blockRows > 1 && narrow * sizeof(float) * static_cast<size_t>(bandRows(blockRows)) > kBandBytes &&
           bandRows(blockRows - 1) <= 1.25 * ownRows * (blockRows - 1))
        --blockRows;
    // The source rows [first, end) block b reads.
    auto sourceRows = [&rowsRead, blockRows](int b, int& first, int& end) {
        rowsRead(b * blockRows, (b + 1) * blockRows, first, end);
    };
    const int blocks = (height + blockRows - 1) / blockRows;
    const long long rowTaps = Taps(columns);
    if (progress) {
        long long total = width * Taps(rows);
        for (int b = 0, first = 0, end = 0; b < blocks; ++b) {
            sourceRows(b, first, end);
            total += rowTaps * (end - first);
        }
        progress->Begin(total);
    }
    ImagePtr out = NewImage(FIT_RGBF, width, height);
    if (!out) return nullptr;
    const size_t samples = 3 * static_cast<size_t>(FreeImage_GetWidth(image));
    const int srcH = static_cast<int>(FreeImage_GetHeight(image));
    const int srcW = static_cast<int>(FreeImage_GetWidth(image));
    const TapRuns runs = RunsOf(columns, srcW);
    std::vector<TapRuns> sideRuns;
    for (const SideRows& t : side) sideRuns.push_back(RunsOf(*t.columns, srcW));
    const SidePieces pieces(side, sideRuns, srcW);
    std::mutex lock;
    if (maxima) *maxima = PixelMaxima();
    ParallelRanges(0, blocks, 1, [&](int b0, int b1) {
        std::vector<float> band, spare;
        std::vector<SidePieces::Sums> pieceSums;
        std::vector<double> sums(narrow);
        float blockMax[3] = {0.0f, 0.0f, 0.0f};
        for (int b = b0; b < b1; ++b) {
            int first = 0, end = 0;
            sourceRows(b, first, end);
            band.resize(narrow * static_cast<size_t>(std::max(0, end - first)));
            // The side targets' rows of this block: from its first row to
            // the next block's, all rows left at the ends.
            int own = first, ownEnd = end;
            if (!side.empty() || maxima) {
                int next = 0, nextEnd = 0;
                if (b + 1 < blocks) sourceRows(b + 1, next, nextEnd);
                own = b == 0 ? 0 : first;
                ownEnd = b + 1 < blocks ? next : srcH;
            }
            for (int r = std::min(first, own); r < std::max(end, ownEnd); ++r) {
                const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(image, r));
                if (r >= first && r < end)
                    ResampleRow(in, band.data() + narrow * static_cast<size_t>(r - first), columns, runs, samples,
                                true, spare);
                if (r < own || r >= ownEnd) continue;
                if (!side.empty()) pieces.Row(in, r, maxima ? blockMax : nullptr, pieceSums, spare);
                else if (maxima) RowMaxima(in, srcW, blockMax);
            }
            Report(progress, rowTaps * (end - first));
            auto rowAt = [&](int r) { return band.data() + narrow * static_cast<size_t>(r - first); };
            for (int y = b * blockRows; y < std::min(height, (b + 1) * blockRows); ++y) {
                const Contribution& c = rows[static_cast<size_t>(y)];
                ColumnRow(rowAt, c, reinterpret_cast<float*>(FreeImage_GetScanLine(out.get(), y)), sums, spare, true);
                Report(progress, static_cast<long long>(width) * static_cast<long long>(c.weights.size()));
            }
        }
        if (!maxima) return;
        const std::lock_guard<std::mutex> hold(lock);
        for (int k = 0; k < 3; ++k) maxima->max[k] = std::max(maxima->max[k], blockMax[k]);
    });
    if (maxima) maxima->made = true;
    return out;
}

void VerticalPass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, WorkProgress* progress)
{
    ColumnPass(src, dst, table, progress, true);
}

// A weighted sum stored as FreeImage stores it in each sample type: integers
// rounded and clamped to their range, floats as they come (NaN included).
inline void StoreSum(double v, BYTE& out)
{
    out = static_cast<BYTE>(std::clamp(static_cast<int>(v + 0.5), 0, 0xFF));
}
inline void StoreSum(double v, WORD& out)
{
    out = static_cast<WORD>(std::clamp(static_cast<int>(v + 0.5), 0, 0xFFFF));
}
inline void StoreSum(double v, float& out)
{
    out = static_cast<float>(v);
}

// One pixel of a row pass: the weighted sums of its taps in order, stored.
template <typename T, int channels>
inline void SampleSums(const T* in, const Contribution& c, T* out)
{
    const T* p = in + channels * static_cast<size_t>(c.left);
    double sums[channels] = {};
    for (const double w : c.weights) {
        for (int k = 0; k < channels; ++k) sums[k] += w * static_cast<double>(p[k]);
        p += channels;
    }
    for (int k = 0; k < channels; ++k) StoreSum(sums[k], out[k]);
}

// A box filter gives each tap of a target pixel the same weight (the zeros
// at its ends add nothing), so a byte pixel's double sum is that weight times
// the integer sum of its taps within far less than the distance to the next
// rounding edge, x + 0.5 reaching a whole number, except at such an edge.
// The taps with the weight: [first, end) of the contribution; end == first
// when the weights differ.
struct UniformTaps
{
    int first = 0, end = 0;
    // Where first and end are among a row's summed edges.
    int firstEdge = 0, endEdge = 0;
    double weight = 0.0;
    // How close to a rounding edge w * sum may come before the pixel is
    // summed the slow way: well above what 2n roundings of values below 256
    // can move the double sum (2n * 2^-44).
    double margin = 0.0;
};

std::vector<UniformTaps> UniformTapsOf(const std::vector<Contribution>& table)
{
    std::vector<UniformTaps> out(table.size());
    for (size_t x = 0; x < table.size(); ++x) {
        const std::vector<double>& weights = table[x].weights;
        size_t a = 0, b = weights.size();
        while (a < b && weights[a] == 0.0) ++a;
        while (b > a && weights[b - 1] == 0.0) --b;
        if (a == b || weights[a] < 0.0 ||
            std::any_of(weights.begin() + a, weights.begin() + b, [&](double w) { return w != weights[a]; }))
            continue;
        UniformTaps& u = out[x];
        u.first = table[x].left + static_cast<int>(a);
        u.end = table[x].left + static_cast<int>(b);
        u.weight = weights[a];
        u.margin = 1e-12 * static_cast<double>(b - a + 1);
    }
    return out;
}

// A byte row's running sums per channel at the given edges: sums[channels *
// e + k] holds channel k of the pixels before edges[e]. The totals live in
// registers, four pixels a step summed apart before they are added.
template <int channels>
LANTERRA_WIDE_LOOPS void EdgeSums(const BYTE* in, const std::vector<int>& edges, std::vector<unsigned>& sums)
{
    static_assert(channels >= 1 && channels <= 4, "one to four channels");
    sums.resize(channels * edges.size());
    unsigned* out = sums.data();
    const int* edge = edges.data();
    const size_t count = edges.size();
    unsigned t0 = 0, t1 = 0, t2 = 0, t3 = 0;
    auto four = [](const BYTE* p, int k) {
        return (p[k] + p[channels + k]) + (p[2 * channels + k] + p[3 * channels + k]);
    };
    int x = 0;
    for (size_t e = 0; e < count; ++e) {
        const int end = edge[e];
        for (; x + 4 <= end; x += 4, in += 4 * channels) {
            t0 += four(in, 0);
            if constexpr (channels > 1) t1 += four(in, 1);
            if constexpr (channels > 2) t2 += four(in, 2);
            if constexpr (channels > 3) t3 += four(in, 3);
        }
        for (; x < end; ++x, in += channels) {
            t0 += in[0];
            if constexpr (channels > 1) t1 += in[1];
            if constexpr (channels > 2) t2 += in[2];
            if constexpr (channels > 3) t3 += in[3];
        }
        out[channels * e] = t0;
        if constexpr (channels > 1) out[channels * e + 1] = t1;
        if constexpr (channels > 2) out[channels * e + 2] = t2;
        if constexpr (channels > 3) out[channels * e + 3] = t3;
    }
}

// One byte row resampled by `table` into `out`, from the row's running sums
// where the taps share a weight, otherwise (and at a rounding edge) by the
// sums in order.
template <int channels>
void ByteRow(const BYTE* in, const std::vector<unsigned>& sums, const std::vector<Contribution>& table,
             const std::vector<UniformTaps>& uniform, BYTE* out)
{
    for (size_t x = 0; x < table.size(); ++x, out += channels) {
        const UniformTaps& u = uniform[x];
        bool edge = u.first == u.end;
        BYTE fast[channels];
        for (int k = 0; k < channels && !edge; ++k) {
            const unsigned sum = sums[channels * static_cast<size_t>(u.endEdge) + k] -
                                 sums[channels * static_cast<size_t>(u.firstEdge) + k];
            const double v = u.weight * static_cast<double>(sum) + 0.5;
            // v is at least 0.5 and far below 2^63: truncation is its floor.
            const double whole = static_cast<double>(static_cast<long long>(v + 0.5));
            edge = std::fabs(v - whole) < u.margin;
            fast[k] = static_cast<BYTE>(std::min(static_cast<int>(v), 0xFF));
        }
        if (edge) SampleSums<BYTE, channels>(in, table[x], out);
        else std::copy_n(fast, channels, out);
    }
}

// A row pass's target: its weights and the image its rows go to.
struct RowTarget
{
    const std::vector<Contribution>* table;
    FIBITMAP* image;
};

// Every row of a byte image resampled into each target, the row read once
// and its running sums shared by all of them.
template <int channels>
void ByteRowPasses(FIBITMAP* src, const std::vector<RowTarget>& targets, WorkProgress* progress)
{
    const int w = static_cast<int>(FreeImage_GetWidth(src));
    const int h = static_cast<int>(FreeImage_GetHeight(src));
    std::vector<std::vector<UniformTaps>> uniform;
    long long rowTaps = 0;
    // The running sums of a row fit their type up to 2^24 pixels.
    const bool summed = w <= (1 << 24);
    std::vector<int> edges;
    for (const RowTarget& t : targets) {
        uniform.push_back(summed ? UniformTapsOf(*t.table) : std::vector<UniformTaps>(t.table->size()));
        rowTaps += Taps(*t.table);
        for (const UniformTaps& u : uniform.back())
            if (u.first < u.end) edges.insert(edges.end(), {u.first, u.end});
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    auto edgeOf = [&edges](int x) { return static_cast<int>(std::lower_bound(edges.begin(), edges.end(), x) - edges.begin()); };
    for (std::vector<UniformTaps>& taps : uniform)
        for (UniformTaps& u : taps) {
            u.firstEdge = edgeOf(u.first);
            u.endEdge = edgeOf(u.end);
        }
    ParallelRanges(0, h, 8, [&](int lo, int hi) {
        std::vector<unsigned> sums;
        for (int y = lo; y < hi; ++y) {
            const BYTE* in = FreeImage_GetScanLine(src, y);
            EdgeSums<channels>(in, edges, sums);
            for (size_t t = 0; t < targets.size(); ++t)
                ByteRow<channels>(in, sums, *targets[t].table, uniform[t], FreeImage_GetScanLine(targets[t].image, y));
        }
        Report(progress, rowTaps * (hi - lo));
    });
}

// The passes of an image of `channels` samples of type T a pixel, every
// channel alike, as FreeImage does them for bytes, 16-bit and float types.
template <typename T, int channels>
void HorizontalSamplePass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, WorkProgress* progress)
{
    if constexpr (std::is_same_v<T, BYTE>) {
        ByteRowPasses<channels>(src, {{&table, dst}}, progress);
    } else {
        const int h = static_cast<int>(FreeImage_GetHeight(src));
        const int dstW = static_cast<int>(table.size());
        const long long rowTaps = Taps(table);
        ParallelRanges(0, h, 8, [&](int lo, int hi) {
            for (int y = lo; y < hi; ++y) {
                const T* in = reinterpret_cast<const T*>(FreeImage_GetScanLine(src, y));
                T* out = reinterpret_cast<T*>(FreeImage_GetScanLine(dst, y));
                for (int x = 0; x < dstW; ++x, out += channels)
                    SampleSums<T, channels>(in, table[static_cast<size_t>(x)], out);
            }
            Report(progress, rowTaps * (hi - lo));
        });
    }
}

template <typename T, int channels>
void VerticalSamplePass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, WorkProgress* progress)
{
    const int w = static_cast<int>(FreeImage_GetWidth(src));
    const size_t samples = static_cast<size_t>(channels) * static_cast<size_t>(w);
    const int dstH = static_cast<int>(table.size());
    ParallelRanges(0, dstH, 1, [&](int lo, int hi) {
        std::vector<double> sums(samples);
        for (int y = lo; y < hi; ++y) {
            const Contribution& c = table[static_cast<size_t>(y)];
            std::fill(sums.begin(), sums.end(), 0.0);
            for (size_t i = 0; i < c.weights.size(); ++i) {
                const double weight = c.weights[i];
                const T* in = reinterpret_cast<const T*>(FreeImage_GetScanLine(src, c.left + static_cast<int>(i)));
                for (size_t k = 0; k < samples; ++k) sums[k] += weight * static_cast<double>(in[k]);
            }
            T* out = reinterpret_cast<T*>(FreeImage_GetScanLine(dst, y));
            for (size_t k = 0; k < samples; ++k) StoreSum(sums[k], out[k]);
            Report(progress, static_cast<long long>(w) * static_cast<long long>(c.weights.size()));
        }
    });
}

using Pass = void (*)(FIBITMAP*, FIBITMAP*, const std::vector<Contribution>&, WorkProgress*);

// An image of another size through both passes in FreeImage's order: the
// rows first unless they grow (the order shows in the last bits of floats
// and in the rounding of integer samples). `fresh` makes an image of the
// result's type.
template <typename Fresh>
ImagePtr TwoPasses(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter, Fresh fresh, Pass across,
                   Pass down, WorkProgress* progress)
{
    const int srcW = static_cast<int>(FreeImage_GetWidth(image));
    const int srcH = static_cast<int>(FreeImage_GetHeight(image));
    const bool rowsFirst = !(width > srcW && srcH != height);
    std::vector<Contribution> columns, rows;
    if (srcW != width) columns = WeightTable(filter, width, srcW);
    if (srcH != height) rows = WeightTable(filter, height, srcH);
    if (progress)
        progress->Begin(static_cast<long long>(rowsFirst ? srcH : height) * Taps(columns) +
                        static_cast<long long>(rowsFirst ? width : srcW) * Taps(rows));
    ImagePtr out = fresh(width, height);
    if (!out) return nullptr;
    if (srcW == width) {
        down(image, out.get(), rows, progress);
    } else if (srcH == height) {
        across(image, out.get(), columns, progress);
    } else if (rowsFirst) {
        ImagePtr narrow = fresh(width, srcH);
        if (!narrow) return nullptr;
        across(image, narrow.get(), columns, progress);
        down(narrow.get(), out.get(), rows, progress);
    } else {
        ImagePtr low = fresh(srcW, height);
        if (!low) return nullptr;
        down(image, low.get(), rows, progress);
        across(low.get(), out.get(), columns, progress);
    }
    return out;
}

// An image of `channels` samples of T a pixel, keeping its type and depth.
template <typename T, int channels>
ImagePtr RescaleSamples(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter, WorkProgress* progress)
{
    if (static_cast<int>(FreeImage_GetWidth(image)) == width && static_cast<int>(FreeImage_GetHeight(image)) == height)
        return ImagePtr(FreeImage_Clone(image));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const int bpp = static_cast<int>(FreeImage_GetBPP(image));
    // FreeImage gives a new 8-bit image its grey ramp.
    auto fresh = [type, bpp](int w, int h) {
        return bpp == 8 ? ImagePtr(FreeImage_Allocate(w, h, 8)) : NewImage(type, w, h, bpp);
    };
    return TwoPasses(image, width, height, filter, fresh, HorizontalSamplePass<T, channels>,
                     VerticalSamplePass<T, channels>, progress);
}

// Whether an 8-bit palette is the plain grey ramp, entry i being grey i.
bool LinearGreyPalette(FIBITMAP* image)
{
    const RGBQUAD* palette = FreeImage_GetPalette(image);
    if (!palette) return false;
    for (int i = 0; i < 256; ++i)
        if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i) return false;
    return true;
}

// Whether any entry of an 8-bit palette is not grey.
bool ColourPalette(FIBITMAP* image)
{
    const RGBQUAD* palette = FreeImage_GetPalette(image);
    if (!palette) return false;
    for (int i = 0; i < 256; ++i)
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbRed != palette[i].rgbBlue) return true;
    return false;
}

// An opaque 8-bit image: a plain grey one is resampled in its indices and
// stays 8 bits; one with colours in its palette comes out in 24 bits, the
// entries' colours resampled, which is its 24-bit copy resampled. Other
// palettes (grey but reordered, or with transparency) are FreeImage's.
ImagePtr RescalePalette(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter, WorkProgress* progress)
{
    if (!FreeImage_IsTransparent(image)) {
        if (LinearGreyPalette(image)) {
            return RescaleSamples<BYTE, 1>(image, width, height, filter, progress);
        }
        if (ColourPalette(image)) {
            ImagePtr rgb(FreeImage_ConvertTo24Bits(image));
            if (!rgb) return nullptr;
            return RescaleSamples<BYTE, 3>(rgb.get(), width, height, filter, progress);
        }
    }
    return ImagePtr(FreeImage_Rescale(image, width, height, filter));
}

} // namespace

bool RescalesOnThreads(FIBITMAP* image, FREE_IMAGE_FILTER filter)
{
    if (!image || !FreeImage_HasPixels(image) || !OwnFilter(filter)) return false;
    const unsigned bpp = FreeImage_GetBPP(image);
    switch (FreeImage_GetImageType(image)) {
    case FIT_BITMAP:
        if (bpp == 8) return !FreeImage_IsTransparent(image) && (LinearGreyPalette(image) || ColourPalette(image));
        return bpp == 24 || bpp == 32;
    case FIT_UINT16:
    case FIT_RGB16:
    case FIT_RGBA16:
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        return true;
    default:
        return false;
    }
}

ImagePtr RescaleImage(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter, WorkProgress* progress)
{
    if (!image || width < 1 || height < 1) return nullptr;
    if (!RescalesOnThreads(image, filter)) return ImagePtr(FreeImage_Rescale(image, width, height, filter));
    switch (FreeImage_GetImageType(image)) {
    case FIT_RGBF:
        return RescaleFloatRGB(image, width, height, filter, progress);
    case FIT_UINT16:
        return RescaleSamples<WORD, 1>(image, width, height, filter, progress);
    case FIT_RGB16:
        return RescaleSamples<WORD, 3>(image, width, height, filter, progress);
    case FIT_RGBA16:
        return RescaleSamples<WORD, 4>(image, width, height, filter, progress);
    case FIT_FLOAT:
        return RescaleSamples<float, 1>(image, width, height, filter, progress);
    case FIT_RGBAF:
        return RescaleSamples<float, 4>(image, width, height, filter, progress);
    default:
        break;
    }
    switch (FreeImage_GetBPP(image)) {
    case 8:
        return RescalePalette(image, width, height, filter, progress);
    case 24:
        return RescaleSamples<BYTE, 3>(image, width, height, filter, progress);
    default:
        return RescaleSamples<BYTE, 4>(image, width, height, filter, progress);
    }
}

namespace {

// Float RGB images narrowed to each size: the widest by bands, the others'
// row passes made from the rows those bands read, when their whole row
// passes are small beside the source.
std::vector<ImagePtr> BoxRescaleFloatImages(FIBITMAP* image, const std::vector<ImageSize>& sizes, PixelMaxima* maxima)
{
    const int srcW = static_cast<int>(FreeImage_GetWidth(image));
    const int srcH = static_cast<int>(FreeImage_GetHeight(image));
    std::vector<ImagePtr> out(sizes.size());
    size_t main = 0;
    long long sideWidths = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        sideWidths += sizes[i].width;
        if (sizes[i].width > sizes[main].width) main = i;
    }
    sideWidths -= sizes[main].width;
    const bool fused = 8 * sideWidths <= srcW &&
                       std::all_of(sizes.begin(), sizes.end(), [srcH](const ImageSize& s) { return s.height != srcH; });
    if (!fused) {
        for (size_t i = 0; i < sizes.size(); ++i)
            out[i] = RescaleFloatRGB(image, sizes[i].width, sizes[i].height, FILTER_BOX);
        return out;
    }
    std::vector<std::vector<Contribution>> columns(sizes.size());
    std::vector<std::unique_ptr<PassImage>> narrow(sizes.size());
    std::vector<SideRows> side;
    for (size_t i = 0; i < sizes.size(); ++i) {
        columns[i] = WeightTable(FILTER_BOX, sizes[i].width, srcW);
        if (i == main) continue;
        narrow[i] = std::make_unique<PassImage>(sizes[i].width, srcH);
        if (!narrow[i]->get()) return std::vector<ImagePtr>(sizes.size());
        side.push_back({&columns[i], narrow[i]->get()});
    }
    out[main] = BandedFloatRescale(image, sizes[main].width, sizes[main].height, columns[main],
                                   WeightTable(FILTER_BOX, sizes[main].height, srcH), nullptr, side, maxima);
    if (!out[main]) return std::vector<ImagePtr>(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i == main) continue;
        out[i] = NewImage(FIT_RGBF, sizes[i].width, sizes[i].height);
        if (!out[i]) return std::vector<ImagePtr>(sizes.size());
        ColumnPass(narrow[i]->get(), out[i].get(), WeightTable(FILTER_BOX, sizes[i].height, srcH), nullptr, true);
        narrow[i].reset();
    }
    return out;
}

} // namespace

std::vector<ImagePtr> BoxRescaleImages(FIBITMAP* image, const std::vector<ImageSize>& sizes, PixelMaxima* maxima)
{
    if (maxima) *maxima = PixelMaxima();
    std::vector<ImagePtr> out(sizes.size());
    const int srcW = image ? static_cast<int>(FreeImage_GetWidth(image)) : 0;
    const int srcH = image ? static_cast<int>(FreeImage_GetHeight(image)) : 0;
    const unsigned bpp = image ? FreeImage_GetBPP(image) : 0;
    const bool bytes = image && FreeImage_GetImageType(image) == FIT_BITMAP && (bpp == 24 || bpp == 32) &&
                       RescalesOnThreads(image, FILTER_BOX);
    const bool narrower = std::all_of(sizes.begin(), sizes.end(), [srcW](const ImageSize& s) {
        return s.width >= 1 && s.width < srcW && s.height >= 1;
    });
    if (narrower && sizes.size() >= 2 && image && FreeImage_GetImageType(image) == FIT_RGBF)
        return BoxRescaleFloatImages(image, sizes, maxima);
    if (!bytes || !narrower || sizes.size() < 2) {
        for (size_t i = 0; i < sizes.size(); ++i)
            out[i] = RescaleImage(image, sizes[i].width, sizes[i].height, FILTER_BOX);
        return out;
    }
    // Both passes as TwoPasses takes them, rows first, every row pass from
    // the same reading of each source row.
    std::vector<std::vector<Contribution>> columns(sizes.size()), rows(sizes.size());
    std::vector<ImagePtr> narrow(sizes.size());
    std::vector<RowTarget> targets;
    for (size_t i = 0; i < sizes.size(); ++i) {
        columns[i] = WeightTable(FILTER_BOX, sizes[i].width, srcW);
        out[i] = NewImage(FIT_BITMAP, sizes[i].width, sizes[i].height, static_cast<int>(bpp));
        if (sizes[i].height != srcH) {
            rows[i] = WeightTable(FILTER_BOX, sizes[i].height, srcH);
            narrow[i] = NewImage(FIT_BITMAP, sizes[i].width, srcH, static_cast<int>(bpp));
        }
        if (!out[i] || (sizes[i].height != srcH && !narrow[i])) return std::vector<ImagePtr>(sizes.size());
        targets.push_back({&columns[i], narrow[i] ? narrow[i].get() : out[i].get()});
    }
    if (bpp == 24) ByteRowPasses<3>(image, targets, nullptr);
    else ByteRowPasses<4>(image, targets, nullptr);
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (!narrow[i]) continue;
        if (bpp == 24) VerticalSamplePass<BYTE, 3>(narrow[i].get(), out[i].get(), rows[i], nullptr);
        else VerticalSamplePass<BYTE, 4>(narrow[i].get(), out[i].get(), rows[i], nullptr);
        narrow[i].reset();
    }
    return out;
}

ImagePtr CopyAsFiniteFloatRGB(FIBITMAP* image)
{
    ImagePtr out = CopyAsFloatRGB(image);
    if (!out) return nullptr;
    FIBITMAP* dib = out.get();
    const int w = static_cast<int>(FreeImage_GetWidth(dib));
    ParallelRanges(0, static_cast<int>(FreeImage_GetHeight(dib)), 32, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            float* row = reinterpret_cast<float*>(FreeImage_GetScanLine(dib, y));
            if (!FiniteSamples(row, 3 * static_cast<size_t>(w))) CopyFiniteOrBlackPixels(row, row, w);
        }
    });
    return out;
}

ImagePtr RescaleFloatRGB(FIBITMAP* floatRgb, int width, int height, FREE_IMAGE_FILTER filter,
                         WorkProgress* progress)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF || width < 1 || height < 1) return nullptr;
    if (!OwnFilter(filter))
        return ImagePtr(FreeImage_Rescale(floatRgb, width, height, filter));
    if (static_cast<int>(FreeImage_GetWidth(floatRgb)) == width &&
        static_cast<int>(FreeImage_GetHeight(floatRgb)) == height)
        return CopyAsFiniteFloatRGB(floatRgb);
    const int srcW = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int srcH = static_cast<int>(FreeImage_GetHeight(floatRgb));
    if (srcW != width && srcH != height && width <= srcW) {
        // The order TwoPasses takes here, rows first, by bands.
        const std::vector<Contribution> columns = WeightTable(filter, width, srcW);
        const std::vector<Contribution> rows = WeightTable(filter, height, srcH);
        return BandedFloatRescale(floatRgb, width, height, columns, rows, progress);
    }
    auto fresh = [](int w, int h) { return NewImage(FIT_RGBF, w, h); };
    return TwoPasses(floatRgb, width, height, filter, fresh, HorizontalPass, VerticalPass, progress);
}

void ThumbnailSize(int w, int h, int side, int& outW, int& outH)
{
    outW = w;
    outH = h;
    if (w < side && h < side) return;
    if (w > h) {
        outW = side;
        outH = static_cast<int>(h * (static_cast<double>(side) / w) + 0.5);
    } else {
        outH = side;
        outW = static_cast<int>(w * (static_cast<double>(side) / h) + 0.5);
    }
    outW = std::max(1, outW);
    outH = std::max(1, outH);
}

ImagePtr ScaleImage(FIBITMAP* image, int w, int h)
{
    if (!image || w < 1 || h < 1) return nullptr;
    if (FreeImage_GetImageType(image) == FIT_RGBF) return RescaleFloatRGB(image, w, h, FILTER_BOX);
    return ImagePtr(FreeImage_Rescale(image, w, h, FILTER_BOX));
}

ImagePtr BoxRescaleToFloat(FIBITMAP* image, int w, int h)
{
    ImagePtr scaled = ScaleImage(image, w, h);
    if (!scaled || FreeImage_GetImageType(scaled.get()) == FIT_RGBF) return scaled;
    return CopyAsFloatRGB(scaled.get());
}

ImagePtr RemakeFromSource(FIBITMAP* source, int w, int h)
{
    if (!source || w < 1 || h < 1) return nullptr;
    if (w == static_cast<int>(FreeImage_GetWidth(source)) && h == static_cast<int>(FreeImage_GetHeight(source)))
        return CopyAsFiniteFloatRGB(source);
    return BoxRescaleToFloat(source, w, h);
}

FloatRowRescale::FloatRowRescale(int sourceWidth, int width, FREE_IMAGE_FILTER filter)
    : m_sourceWidth(std::max(0, sourceWidth)),
      m_table(sourceWidth > 0 && width > 0 ? WeightTable(filter, width, sourceWidth) : std::vector<Tap>()),
      m_runs(RunsOf(m_table, m_sourceWidth))
{
}

void FloatRowRescale::Row(const float* in, float* out, bool blackNonFinite, std::vector<float>& spare) const
{
    ResampleRow(in, out, m_table, m_runs, 3 * static_cast<size_t>(m_sourceWidth), blackNonFinite, spare);
}

ImagePtr RescaleColumnsFloatRGB(FIBITMAP* rows, int height, FREE_IMAGE_FILTER filter, bool blackNonFinite)
{
    if (!rows || FreeImage_GetImageType(rows) != FIT_RGBF || height < 1 || !OwnFilter(filter)) return nullptr;
    const int w = static_cast<int>(FreeImage_GetWidth(rows));
    const int srcH = static_cast<int>(FreeImage_GetHeight(rows));
    ImagePtr out = NewImage(FIT_RGBF, w, height);
    if (!out) return nullptr;
    ColumnPass(rows, out.get(), WeightTable(filter, height, srcH), nullptr, blackNonFinite);
    return out;
}
