// Raised-cosine blurs over latitude-longitude maps and the anti-spot filter.
// Rows are counted from the top (row r is scan line H - 1 - r).
#include "imaging/LatLongBlur.h"

#include "imaging/ColourMeasures.h"
#include "imaging/RowThreads.h"

#include <algorithm>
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

// Plain counts follow the radius; the cap only keeps an absurd radius from
// exhausting memory (taps beyond the image size repeat anyway).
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

// o[i] += w * a[i], then += w * b[i]: two taps of the same weight. The
// output never overlaps the rows read, which lets the loop vectorise.
inline void AddTapPair(float* __restrict o, const float* __restrict a, const float* __restrict b, float w,
                       int begin, int end)
{
    for (int i = begin; i < end; ++i) {
        o[i] += w * a[i];
        o[i] += w * b[i];
    }
}

inline float ChannelMean(const float* px) { return (px[0] + px[1] + px[2]) / 3.0f; }

inline int AdaptiveCount(int mode, float base, float scale, float mean, int cap)
{
    const double n = mode == 2 ? std::trunc(static_cast<double>(base + scale * mean))
                               : std::trunc(static_cast<double>(base - scale * mean));
    return TapCount(n, cap);
}

// mode 0 is the plain blur; 1 and 2 the adaptive ones.
ImagePtr Blur(FIBITMAP* image, double radius, int mode, ProgressSink* progress)
{
    ImagePtr src = CopyAsFloatRGB(image);
    if (!src) return nullptr;
    const float rf = static_cast<float>(radius);
    if (!(rf > 0.0f)) return src;
    const int W = static_cast<int>(FreeImage_GetWidth(src.get()));
    const int H = static_cast<int>(FreeImage_GetHeight(src.get()));
    if (W <= 0 || H <= 0) return src;
    ImagePtr out(FreeImage_Clone(src.get()));
    if (!out) return nullptr;

    std::vector<const float*> srcLine(H);
    std::vector<float*> outLine(H);
    for (int y = 0; y < H; ++y) {
        srcLine[y] = reinterpret_cast<const float*>(FreeImage_GetScanLine(src.get(), y));
        outLine[y] = reinterpret_cast<float*>(FreeImage_GetScanLine(out.get(), y));
    }
    const float ceilR = std::ceil(rf);
    const int plainN = PlainTapCount(ceilR);
    const Kernel plainKernel(mode == 0 ? plainN : 1);

    ProgressScope bar(progress);

    // Vertical pass, S into O, in strips of columns so that progress can run
    // per column while each thread still walks scan lines.
    const int strip = 256;
    for (int x0 = 0; x0 < W; x0 += strip) {
        const int x1 = std::min(W, x0 + strip);
        for (int x = x0; x < x1; ++x) bar.Step(50.0 * x / W);
        ParallelRanges(0, H, 16, [&](int lo, int hi) {
            KernelCache cache;
            for (int y = lo; y < hi; ++y) {
                float* o = outLine[y];
                if (mode == 0) {
                    const Kernel& k = plainKernel;
                    const float* s0 = srcLine[y];
                    for (int i = 3 * x0; i < 3 * x1; ++i) o[i] = k.w[0] * s0[i];
                    for (int d = 1; d < plainN; ++d) {
                        const int dd = d % H;
                        const float* su = srcLine[std::min(y + dd, H - 1)];
                        const float* sd = srcLine[std::max(y - dd, 0)];
                        AddTapPair(o, su, sd, k.w[d], 3 * x0, 3 * x1);
                    }
                    for (int i = 3 * x0; i < 3 * x1; ++i) o[i] /= k.total;
                } else {
                    for (int x = x0; x < x1; ++x) {
                        const int n = AdaptiveCount(mode, ceilR, ceilR, ChannelMean(srcLine[y] + 3 * x), H);
                        const Kernel& k = cache.Get(n);
                        const int c = 3 * x;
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
                    }
                }
            }
        });
    }

    // Horizontal pass, a copy of O into O, row by row from the top. Each row
    // is read from a copy laid out three times, so that taps on either side
    // wrap around the seam without a modulo per tap.
    const int block = 32;
    for (int r0 = 0; r0 < H; r0 += block) {
        const int r1 = std::min(H, r0 + block);
        for (int r = r0; r < r1; ++r) bar.Step(50.0 + 50.0 * r / H);
        ParallelRanges(r0, r1, 1, [&](int lo, int hi) {
            KernelCache cache;
            std::vector<float> ext(9 * static_cast<size_t>(W));
            for (int r = lo; r < hi; ++r) {
                float* o = outLine[H - 1 - r];
                for (int rep = 0; rep < 3; ++rep) std::copy(o, o + 3 * W, ext.begin() + rep * 3 * W);
                const float* mid = ext.data() + 3 * W;
                const float R = RowRadius(r, W, H, rf);
                const float ceilRow = std::ceil(R);
                if (mode == 0) {
                    const int n = PlainTapCount(ceilRow);
                    const Kernel k(n);
                    for (int i = 0; i < 3 * W; ++i) o[i] = k.w[0] * mid[i];
                    for (int d = 1; d < n; ++d) {
                        const int D = 3 * (d % W);
                        AddTapPair(o, mid + D, mid - D, k.w[d], 0, 3 * W);
                    }
                    for (int i = 0; i < 3 * W; ++i) o[i] /= k.total;
                } else {
                    // Mode 1 takes the plain radius off, mode 2 adds the row radius.
                    const float scale = mode == 2 ? ceilRow : ceilR;
                    for (int x = 0; x < W; ++x) {
                        const int c = 3 * x;
                        const int n = AdaptiveCount(mode, ceilRow, scale, ChannelMean(mid + c), W);
                        const Kernel& k = cache.Get(n);
                        float acc[3];
                        for (int ch = 0; ch < 3; ++ch) acc[ch] = k.w[0] * mid[c + ch];
                        for (int d = 1; d < n; ++d) {
                            const float* right = mid + c + 3 * d;
                            const float* left = mid + c - 3 * d;
                            const float w = k.w[d];
                            for (int ch = 0; ch < 3; ++ch) {
                                acc[ch] += w * right[ch];
                                acc[ch] += w * left[ch];
                            }
                        }
                        for (int ch = 0; ch < 3; ++ch) o[c + ch] = acc[ch] / k.total;
                    }
                }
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

    double sum = 0.0;
    float vmax = 0.0f;
    for (int y = 0; y < H; ++y) {
        const FIRGBF* s = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(S.get(), y));
        for (int x = 0; x < W; ++x) {
            float h, sat, v;
            RgbToHsv(s[x].red, s[x].green, s[x].blue, h, sat, v);
            sum += v;
            vmax = std::max(vmax, v);
        }
    }
    const float mean = static_cast<float>(sum / (static_cast<double>(W) * H));

    for (int y = 0; y < H; ++y) {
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
    return S;
}
