// Raised-cosine blurs over latitude-longitude maps and the anti-spot filter.
// Rows are counted from the top (row r is scan line H - 1 - r).
#include "imaging/LatLongBlur.h"

#include "imaging/ColourMeasures.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cstring>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const float kPiF = 3.1415927f;

// Weights w(d) = 1 + cos(pi d / n) for d < n and their sum over both sides.
struct Kernel
{
    std::vector<float> w;
    float total = 0.0f;

    explicit Kernel(int n) : w(n)
    {
        for (int d = 0; d < n; ++d)
            w[d] = 1.0f + static_cast<float>(std::cos(static_cast<double>(kPiF) * d / n));
        total = w[0];
        for (int d = 1; d < n; ++d) {
            total += w[d];
            total += w[d];
        }
    }
};

// Kernels of the adaptive blur by tap count, made once per count a thread
// meets; dropped wholesale when they grow large.
class KernelCache
{
public:
    const Kernel& Get(int n)
    {
        if (n >= static_cast<int>(m_slots.size())) m_slots.resize(n + 1);
        if (!m_slots[n]) {
            if (m_floats > (8 << 20)) {
                for (auto& k : m_slots) k.reset();
                m_floats = 0;
            }
            m_slots[n] = std::make_unique<Kernel>(n);
            m_floats += n;
        }
        return *m_slots[n];
    }

private:
    std::vector<std::unique_ptr<Kernel>> m_slots;
    long m_floats = 0;
};

// A float tap count as an int in [1, cap]; not-a-number counts as 1.
inline int TapCount(double n, int cap)
{
    if (!(n >= 1.0)) return 1;
    if (n >= cap) return cap;
    return static_cast<int>(n);
}

// Plain counts follow the radius; the cap keeps an absurd radius from costing
// time and memory (the first window of a row and the tap-by-tap kernel grow
// with the count) where taps beyond the image size only repeat anyway.
const int kMaxPlainTaps = 1 << 16;
inline int PlainTapCount(float n) { return TapCount(std::trunc(static_cast<double>(n)), kMaxPlainTaps); }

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

inline int AdaptiveCount(int mode, float base, float scale, float mean, int cap)
{
    const double n = mode == 2 ? std::trunc(static_cast<double>(base + scale * mean))
                               : std::trunc(static_cast<double>(base - scale * mean));
    return TapCount(n, cap);
}

const double kPi = 3.14159265358979323846;

// The plain kernel over offsets -(n-1)..n-1 is 1 + cos(pi k / n): a box sum
// plus the real part of sum E[i] e^(i theta (i - y)). Both run along a column
// or row in O(1) per pixel, whatever n is, in double precision; the weights
// sum to exactly 2n. Running sums cannot give an exact 0 or stay local around
// an infinite or NaN sample, so: a window without negative samples gives no
// negative result, and a pixel whose window holds a non-finite sample is
// computed tap by tap as the kernel defines it.

inline bool Special(float v) { return !(v >= 0.0f && v <= FLT_MAX); }

// One window of the vertical pass: the sum over scan lines i = y+a .. y+b of
// E[i] * (box + Re(gamma e^(i theta (i - y)))), E clamped at the first and
// last scan line. Counts beyond the height take the tap offset modulo the
// height, which a few such windows with summed coefficients reproduce.
struct ColumnWindow
{
    int a, b;
    double box, gammaRe, gammaIm;
};

std::vector<ColumnWindow> ColumnWindows(int n, int H, double theta, double& centre)
{
    centre = 0.0;
    if (n <= H) return {{-(n - 1), n - 1, 1.0, 1.0, 0.0}};
    // Taps d = jH + m fall on offsets +-m: q full blocks of H offsets and a
    // last block of r. Both sides count the centre of every block; tap 0
    // (weight 2) alone is one sample, so one 2 E[y] comes off again.
    const int q = n / H, r = n - q * H;
    double fullRe = 0.0, fullIm = 0.0;
    for (int j = 0; j < q; ++j) {
        fullRe += std::cos(theta * j * H);
        fullIm += std::sin(theta * j * H);
    }
    std::vector<ColumnWindow> windows{{0, H - 1, static_cast<double>(q), fullRe, fullIm},
                                      {-(H - 1), 0, static_cast<double>(q), fullRe, -fullIm}};
    if (r > 0) {
        const double lastRe = std::cos(theta * q * H), lastIm = std::sin(theta * q * H);
        windows.push_back({0, r - 1, 1.0, lastRe, lastIm});
        windows.push_back({-(r - 1), 0, 1.0, lastRe, -lastIm});
    }
    centre = -2.0;
    return windows;
}

// The vertical taps of one channel value as the kernel defines them.
float DirectColumn(const std::vector<const float*>& srcLine, const Kernel& k, int n, int y, int c)
{
    const int H = static_cast<int>(srcLine.size());
    float acc = k.w[0] * srcLine[y][c];
    for (int d = 1; d < n; ++d) {
        const int dd = d % H;
        acc += k.w[d] * srcLine[std::min(y + dd, H - 1)][c];
        acc += k.w[d] * srcLine[std::max(y - dd, 0)][c];
    }
    return acc / k.total;
}

// Vertical pass of the plain blur over the channel columns [c0, c1) of every
// scan line: running sums per window and channel column, read once per line.
// careful: the source holds negative or non-finite samples somewhere.
void PlainColumns(const std::vector<const float*>& srcLine, const std::vector<float*>& outLine, int n,
                  const Kernel* kernel, bool careful, int c0, int c1)
{
    const int H = static_cast<int>(srcLine.size());
    const int len = c1 - c0;
    const double theta = kPi / n;
    double centre;
    const std::vector<ColumnWindow> windows = ColumnWindows(n, H, theta, centre);

    int lo = 0, hi = H - 1;
    for (const ColumnWindow& w : windows) {
        lo = std::min(lo, w.a);
        hi = std::max(hi, H + w.b);
    }
    // Phase of every scan line a window touches, exact.
    std::vector<double> cosAt(hi - lo + 1), sinAt(hi - lo + 1);
    for (int i = lo; i <= hi; ++i) {
        cosAt[i - lo] = std::cos(theta * i);
        sinAt[i - lo] = std::sin(theta * i);
    }
    auto line = [&](int i) { return srcLine[std::max(0, std::min(H - 1, i))] + c0; };

    const size_t nw = windows.size();
    std::vector<double> sums(3 * nw * len, 0.0);
    // Negative and non-finite samples per channel column over all windows.
    std::vector<int> negatives(careful ? len : 0), nonFinite(careful ? len : 0);
    auto add = [&](size_t k, int i, double sign) {
        double* box = sums.data() + 3 * k * len;
        double* re = box + len;
        double* im = re + len;
        const float* e = line(i);
        const double pc = sign * cosAt[i - lo], ps = sign * sinAt[i - lo];
        if (!careful) {
            for (int c = 0; c < len; ++c) {
                const double v = e[c];
                box[c] += sign * v;
                re[c] += pc * v;
                im[c] += ps * v;
            }
            return;
        }
        const int step = sign > 0.0 ? 1 : -1;
        for (int c = 0; c < len; ++c) {
            const float f = e[c];
            if (Special(f)) {
                if (f < 0.0f) negatives[c] += step;
                if (!std::isfinite(f)) {
                    nonFinite[c] += step;
                    continue;
                }
            }
            const double v = f;
            box[c] += sign * v;
            re[c] += pc * v;
            im[c] += ps * v;
        }
    };
    for (size_t k = 0; k < nw; ++k)
        for (int i = windows[k].a; i <= windows[k].b; ++i) add(k, i, 1.0);

    const double norm = 1.0 / (2.0 * n);
    std::vector<double> acc(len);
    for (int y = 0; y < H; ++y) {
        const float* s = srcLine[y] + c0;
        for (int c = 0; c < len; ++c) acc[c] = centre == 0.0 ? 0.0 : centre * s[c];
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
        float* o = outLine[y] + c0;
        if (!careful) {
            for (int c = 0; c < len; ++c) o[c] = static_cast<float>(acc[c] > 0.0 ? acc[c] * norm : 0.0);
        } else {
            for (int c = 0; c < len; ++c) {
                if (nonFinite[c] > 0)
                    o[c] = DirectColumn(srcLine, *kernel, n, y, c0 + c);
                else
                    o[c] = static_cast<float>(negatives[c] == 0 && acc[c] < 0.0 ? 0.0 : acc[c] * norm);
            }
        }
        if (y + 1 < H)
            for (size_t k = 0; k < nw; ++k) {
                add(k, y + windows[k].a, -1.0);
                add(k, y + 1 + windows[k].b, 1.0);
            }
    }
}

// Horizontal pass of the plain blur on one row of W pixels (wrapping): the
// cosine sum rides along as a complex accumulator turned by e^(-i theta) per
// step, so a row radius of the whole width costs what any other does.
// careful: the row holds negative or non-finite samples.
void PlainRow(const float* row, float* out, int W, int n, bool careful)
{
    const double theta = kPi / n;
    const double rc = std::cos(theta), rs = -std::sin(theta);
    auto at = [&](long k) {
        long i = k % W;
        if (i < 0) i += W;
        return row + 3 * i;
    };
    // In careful rows non-finite samples stay out of the sums and are counted.
    int negatives[3] = {0, 0, 0}, nonFinite[3] = {0, 0, 0};
    auto value = [&](float f, int ch, int step) -> double {
        if (!careful || !Special(f)) return f;
        if (f < 0.0f) negatives[ch] += step;
        if (std::isfinite(f)) return f;
        nonFinite[ch] += step;
        return 0.0;
    };
    double box[3], re[3], im[3];
    for (int ch = 0; ch < 3; ++ch) {
        box[ch] = re[ch] = value(row[ch], ch, 1);
        im[ch] = 0.0;
    }
    // Phases of the first window by rotation, re-anchored every 64 taps.
    double pc = 1.0, ps = 0.0;
    for (int k = 1; k < n; ++k) {
        if ((k & 63) == 0) {
            pc = std::cos(theta * k);
            ps = std::sin(theta * k);
        } else {
            const double c = pc * rc + ps * rs;
            ps = ps * rc - pc * rs;
            pc = c;
        }
        const float* r = at(k);
        const float* l = at(-k);
        for (int ch = 0; ch < 3; ++ch) {
            const double vr = value(r[ch], ch, 1), vl = value(l[ch], ch, 1);
            box[ch] += vr + vl;
            re[ch] += pc * (vr + vl);
            im[ch] += ps * (vr - vl);
        }
    }
    std::unique_ptr<Kernel> kernel;
    const double norm = 1.0 / (2.0 * n);
    // The pixels entering at x + n and leaving at x - n + 1, as indices.
    long in = n % W, gone = (1 - static_cast<long>(n)) % W;
    if (gone < 0) gone += W;
    for (int x = 0; x < W; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
            const double sum = box[ch] + re[ch];
            float v = static_cast<float>(negatives[ch] == 0 && sum < 0.0 ? 0.0 : sum * norm);
            if (nonFinite[ch] > 0) {
                if (!kernel) kernel = std::make_unique<Kernel>(n);
                float acc = kernel->w[0] * row[3 * x + ch];
                for (int d = 1; d < n; ++d) {
                    const int D = d % W;
                    acc += kernel->w[d] * row[3 * ((x + D) % W) + ch];
                    acc += kernel->w[d] * row[3 * ((x - D + W) % W) + ch];
                }
                v = acc / kernel->total;
            }
            out[3 * x + ch] = v;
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

// Whether any sample of the image is negative or not finite.
bool HasSpecialSamples(const std::vector<const float*>& lines, int W)
{
    std::atomic<bool> found{false};
    ParallelRanges(0, static_cast<int>(lines.size()), 64, [&](int lo, int hi) {
        for (int y = lo; y < hi && !found.load(std::memory_order_relaxed); ++y) {
            // Not (v >= 0) catches negatives and NaN, v > max the infinities.
            const float* l = lines[y];
            float low = 0.0f, high = 0.0f;
            bool nan = false;
            for (int i = 0; i < 3 * W; ++i) {
                low = std::min(low, l[i]);
                high = std::max(high, l[i]);
                nan |= l[i] != l[i];
            }
            if (nan || low < 0.0f || high > FLT_MAX) found = true;
        }
    });
    return found;
}

// The adaptive blurs keep the kernel's own order of single-precision sums,
// tap by tap, per pixel. A pixel's three channels travel as one 4-lane value
// (the fourth lane is a neighbour's sample, computed and dropped), and four
// pixels run side by side so that their sums do not wait on each other.
typedef float Lanes __attribute__((vector_size(16)));

inline Lanes LoadLanes(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline Lanes Broadcast(float w) { return Lanes{w, w, w, w}; }

inline void StoreRgb(float* o, Lanes v)
{
    float t[4];
    std::memcpy(t, &v, sizeof t);
    o[0] = t[0];
    o[1] = t[1];
    o[2] = t[2];
}

// Pixels [x0, x1) of scan line y, vertical taps clamped at the first and last
// line. The last pixel of a line goes alone: its fourth lane would lie past
// the image.
void AdaptiveColumnsOfLine(const std::vector<const float*>& srcLine, float* o, int y, int x0, int x1, int W,
                           const Kernel* const* kernels)
{
    const int H = static_cast<int>(srcLine.size());
    auto one = [&](int x) {
        const Kernel& k = *kernels[x - x0];
        const int n = static_cast<int>(k.w.size()), c = 3 * x;
        float acc[3];
        for (int ch = 0; ch < 3; ++ch) acc[ch] = k.w[0] * srcLine[y][c + ch];
        for (int d = 1; d < n; ++d) {
            const int dd = d % H;
            const float* su = srcLine[std::min(y + dd, H - 1)] + c;
            const float* sd = srcLine[std::max(y - dd, 0)] + c;
            const float w = k.w[d];
            for (int ch = 0; ch < 3; ++ch) {
                acc[ch] += w * su[ch];
                acc[ch] += w * sd[ch];
            }
        }
        for (int ch = 0; ch < 3; ++ch) o[c + ch] = acc[ch] / k.total;
    };
    const int vectorEnd = std::min(x1, W - 1);
    int x = x0;
    for (; x + 4 <= vectorEnd; x += 4) {
        const Kernel* k[4] = {kernels[x - x0], kernels[x + 1 - x0], kernels[x + 2 - x0], kernels[x + 3 - x0]};
        int n[4], common = INT_MAX, longest = 0;
        for (int i = 0; i < 4; ++i) {
            n[i] = static_cast<int>(k[i]->w.size());
            common = std::min(common, n[i]);
            longest = std::max(longest, n[i]);
        }
        Lanes acc[4];
        for (int i = 0; i < 4; ++i) acc[i] = Broadcast(k[i]->w[0]) * LoadLanes(srcLine[y] + 3 * (x + i));
        auto taps = [&](int i, int d) {
            const int dd = d % H;
            const float* su = srcLine[std::min(y + dd, H - 1)] + 3 * (x + i);
            const float* sd = srcLine[std::max(y - dd, 0)] + 3 * (x + i);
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
    for (; x < x1; ++x) one(x);
}

// One row of W pixels read from `mid`, the middle of the row laid out three
// times, so that taps on either side wrap without a modulo. The copy before
// `mid` and after it keeps every fourth lane inside the buffer.
void AdaptiveRow(const float* mid, float* o, int W, const Kernel* const* kernels)
{
    int x = 0;
    for (; x + 4 <= W; x += 4) {
        const Kernel* k[4] = {kernels[x], kernels[x + 1], kernels[x + 2], kernels[x + 3]};
        int n[4], common = INT_MAX, longest = 0;
        for (int i = 0; i < 4; ++i) {
            n[i] = static_cast<int>(k[i]->w.size());
            common = std::min(common, n[i]);
            longest = std::max(longest, n[i]);
        }
        const float* c[4] = {mid + 3 * x, mid + 3 * (x + 1), mid + 3 * (x + 2), mid + 3 * (x + 3)};
        Lanes acc[4];
        for (int i = 0; i < 4; ++i) acc[i] = Broadcast(k[i]->w[0]) * LoadLanes(c[i]);
        for (int d = 1; d < common; ++d)
            for (int i = 0; i < 4; ++i) {
                const Lanes w = Broadcast(k[i]->w[d]);
                acc[i] += w * LoadLanes(c[i] + 3 * d);
                acc[i] += w * LoadLanes(c[i] - 3 * d);
            }
        if (longest > common)
            for (int i = 0; i < 4; ++i) {
                const float* wt = k[i]->w.data();
                for (int d = common; d < n[i]; ++d) {
                    const Lanes w = Broadcast(wt[d]);
                    acc[i] += w * LoadLanes(c[i] + 3 * d);
                    acc[i] += w * LoadLanes(c[i] - 3 * d);
                }
            }
        for (int i = 0; i < 4; ++i) StoreRgb(o + 3 * (x + i), acc[i] / Broadcast(k[i]->total));
    }
    for (; x < W; ++x) {
        const Kernel& k = *kernels[x];
        const int n = static_cast<int>(k.w.size());
        const float* c = mid + 3 * x;
        Lanes acc = Broadcast(k.w[0]) * LoadLanes(c);
        for (int d = 1; d < n; ++d) {
            const Lanes w = Broadcast(k.w[d]);
            acc += w * LoadLanes(c + 3 * d);
            acc += w * LoadLanes(c - 3 * d);
        }
        StoreRgb(o + 3 * x, acc / Broadcast(k.total));
    }
}

// mode 0 is the plain blur; 1 and 2 the adaptive ones.
ImagePtr Blur(FIBITMAP* image, double radius, int mode, ProgressSink* progress)
{
    const float rf = static_cast<float>(radius);
    if (!(rf > 0.0f)) return CopyAsFloatRGB(image);
    // A float RGB source is read in place; the result is a fresh image that
    // every vertical tap writes, carrying what a copy would.
    const FloatRGBView src(image);
    if (!src) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(src.get()));
    const int H = static_cast<int>(FreeImage_GetHeight(src.get()));
    if (W <= 0 || H <= 0) return CopyAsFloatRGB(src.get());
    ImagePtr out(FreeImage_AllocateT(FIT_RGBF, W, H));
    if (!out) return nullptr;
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
    const int plainN = PlainTapCount(ceilR);
    // Only a source with negative or non-finite samples needs the tap-by-tap
    // kernel, for the pixels whose windows hold a non-finite one.
    const bool careful = mode == 0 && HasSpecialSamples(srcLine, W);
    std::unique_ptr<Kernel> plainKernel;
    if (careful) plainKernel = std::make_unique<Kernel>(plainN);

    ProgressScope bar(progress);

    // Vertical pass, S into O, in blocks of columns whose steps are reported
    // before the block's strips are shared out.
    const int block = 512, strip = 32;
    for (int x0 = 0; x0 < W; x0 += block) {
        const int x1 = std::min(W, x0 + block);
        for (int x = x0; x < x1; ++x) bar.Step(50.0 * x / W);
        if (mode == 0) {
            ParallelRanges(x0, x1, strip, [&](int lo, int hi) {
                PlainColumns(srcLine, outLine, plainN, plainKernel.get(), careful, 3 * lo, 3 * hi);
            });
            continue;
        }
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            KernelCache cache;
            std::vector<const Kernel*> kernels(x1 - x0);
            for (int y = lo; y < hi; ++y) {
                for (int x = x0; x < x1; ++x)
                    kernels[x - x0] = &cache.Get(AdaptiveCount(mode, ceilR, ceilR, ChannelMean(srcLine[y] + 3 * x), H));
                AdaptiveColumnsOfLine(srcLine, outLine[y], y, x0, x1, W, kernels.data());
            }
        });
    }

    // Horizontal pass, a copy of O into O, row by row from the top. The
    // adaptive rows read a copy laid out three times, so that taps on either
    // side wrap around the seam without a modulo per tap.
    const int rowBlock = 64;
    for (int r0 = 0; r0 < H; r0 += rowBlock) {
        const int r1 = std::min(H, r0 + rowBlock);
        for (int r = r0; r < r1; ++r) bar.Step(50.0 + 50.0 * r / H);
        ParallelRanges(r0, r1, 1, [&](int lo, int hi) {
            KernelCache cache;
            std::vector<const Kernel*> kernels(mode == 0 ? 0 : W);
            std::vector<float> ext((mode == 0 ? 3 : 9) * static_cast<size_t>(W));
            for (int r = lo; r < hi; ++r) {
                float* o = outLine[H - 1 - r];
                const float R = RowRadius(r, W, H, rf);
                const float ceilRow = std::ceil(R);
                if (mode == 0) {
                    bool special = false;
                    for (int i = 0; i < 3 * W; ++i) {
                        ext[i] = o[i];
                        special |= Special(o[i]);
                    }
                    PlainRow(ext.data(), o, W, PlainTapCount(ceilRow), special);
                    continue;
                }
                for (int rep = 0; rep < 3; ++rep) std::copy(o, o + 3 * W, ext.begin() + rep * 3 * W);
                const float* mid = ext.data() + 3 * W;
                // Mode 1 takes the plain radius off, mode 2 adds the row radius.
                const float scale = mode == 2 ? ceilRow : ceilR;
                for (int x = 0; x < W; ++x)
                    kernels[x] = &cache.Get(AdaptiveCount(mode, ceilRow, scale, ChannelMean(mid + 3 * x), W));
                AdaptiveRow(mid, o, W, kernels.data());
            }
        });
    }
    return out;
}

} // namespace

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
    ImagePtr S = CopyAsFloatRGB(image);
    if (!S) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(S.get()));
    const int H = static_cast<int>(FreeImage_GetHeight(S.get()));
    if (W <= 0 || H <= 0) return S;

    ImagePtr A = BlurLatLongImage(S.get(), std::max(W, H) / 32.0);
    ImagePtr B = BlurAdaptiveImage(S.get(), 10.0, 1);
    if (!A || !B) return S;

    // Mean and largest HSV value: per-row sums added in row order, so the
    // mean does not depend on how rows were shared among threads.
    std::vector<double> rowSum(H);
    std::vector<float> rowMax(H);
    ParallelRanges(0, H, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            const FIRGBF* s = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(S.get(), y));
            double sum = 0.0;
            float vmax = 0.0f;
            for (int x = 0; x < W; ++x) {
                float h, sat, v;
                RgbToHsv(s[x].red, s[x].green, s[x].blue, h, sat, v);
                sum += v;
                vmax = std::max(vmax, v);
            }
            rowSum[y] = sum;
            rowMax[y] = vmax;
        }
    });
    double sum = 0.0;
    float vmax = 0.0f;
    for (int y = 0; y < H; ++y) {
        sum += rowSum[y];
        vmax = std::max(vmax, rowMax[y]);
    }
    const float mean = static_cast<float>(sum / (static_cast<double>(W) * H));

    ParallelRanges(0, H, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            FIRGBF* s = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(S.get(), y));
            const FIRGBF* a = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(A.get(), y));
            const FIRGBF* b = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(B.get(), y));
            for (int x = 0; x < W; ++x) {
                float h, sat, v;
                RgbToHsv(s[x].red, s[x].green, s[x].blue, h, sat, v);
                if (mean > v || vmax == mean) continue; // nothing taken away
                const float f = std::min(1.0f, (v - mean) / (vmax - mean) * 0.5f);
                const float e[3] = {std::max(0.0f, (b[x].red - a[x].red) * f),
                                    std::max(0.0f, (b[x].green - a[x].green) * f),
                                    std::max(0.0f, (b[x].blue - a[x].blue) * f)};
                const float t[3] = {std::max(0.0f, s[x].red - e[0]), std::max(0.0f, s[x].green - e[1]),
                                    std::max(0.0f, s[x].blue - e[2])};
                if (s[x].red + s[x].green + s[x].blue > t[0] + t[1] + t[2]) {
                    s[x].red = t[0];
                    s[x].green = t[1];
                    s[x].blue = t[2];
                }
            }
        }
    });
    return S;
}
