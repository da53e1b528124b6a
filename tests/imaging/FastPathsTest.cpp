// The fast and threaded paths of the image engine against plain reference
// implementations written out here, pixel by pixel, on small odd-sized maps.
#include "imaging/ColourMeasures.h"
#include "imaging/FloatToBytes.h"
#include "imaging/LatLongBlur.h"
#include "imaging/MedianCut.h"
#include "imaging/Reprojection.h"
#include "imaging/RowThreads.h"
#include "imaging/ToneMapping.h"
#include "imaging/ToneOperators.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>

using namespace fixtures;

namespace {

const double kPi = 3.14159265358979323846;
const float kPiF = 3.1415927f;

// The result on one thread and on five threads taking single rows.
void ExpectSameOnOneAndManyThreads(const std::function<ImagePtr()>& make, const std::string& what)
{
    ImagePtr one, many;
    {
        ThreadSetting t("1", false);
        one = make();
    }
    {
        ThreadSetting t("5", true);
        many = make();
    }
    ASSERT_TRUE(one && many) << what;
    EXPECT_TRUE(fixtures::SameLines(one.get(), many.get())) << what;
}

// Noise over a gradient, a hot pixel and a bright patch: what a panorama with
// a sun looks like, in small.
ImagePtr TestPanorama(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(0.0f, 0.05f);
    ImagePtr img = MakeFloatImage(w, h, [&](int, int s) {
        const float sky = 0.05f + 0.9f * s / h;
        return Rgb(sky * 0.7f + noise(rng), sky * 0.8f + noise(rng), sky + noise(rng));
    });
    At(img.get(), w / 3, h * 2 / 3) = Rgb(200.0f, 180.0f, 150.0f);
    for (int s = h / 4; s < h / 4 + 3; ++s)
        for (int x = w / 2; x < w / 2 + 4; ++x) At(img.get(), x, s) = Rgb(4.0f, 3.5f, 3.0f);
    return img;
}

// A copy with every pixel that holds a NaN or an infinity set to black.
ImagePtr BlackWhereNotFinite(FIBITMAP* image)
{
    ImagePtr copy(FreeImage_Clone(image));
    const int W = static_cast<int>(FreeImage_GetWidth(copy.get())), H = static_cast<int>(FreeImage_GetHeight(copy.get()));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            FIRGBF& p = At(copy.get(), x, y);
            if (!std::isfinite(p.red) || !std::isfinite(p.green) || !std::isfinite(p.blue)) p = Rgb(0, 0, 0);
        }
    return copy;
}

bool AllFinite(FIBITMAP* image)
{
    const int W = static_cast<int>(FreeImage_GetWidth(image)), H = static_cast<int>(FreeImage_GetHeight(image));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const FIRGBF& p = At(image, x, y);
            if (!std::isfinite(p.red) || !std::isfinite(p.green) || !std::isfinite(p.blue)) return false;
        }
    return true;
}

// ---- Reference blurs, written from the kernel's definition ----

struct RefKernel
{
    std::vector<float> w;
    float total;
    explicit RefKernel(int n) : w(n)
    {
        for (int d = 0; d < n; ++d) w[d] = 1.0f + static_cast<float>(std::cos(static_cast<double>(kPiF) * d / n));
        total = w[0];
        for (int d = 1; d < n; ++d) {
            total += w[d];
            total += w[d];
        }
    }
};

float RefRowRadius(int row, int W, int H, float rf)
{
    const float e = static_cast<float>(
        std::fabs(std::cos(static_cast<double>(row) / (H / 2.0) * static_cast<double>(kPiF / 2.0f))));
    const float p = std::trunc(std::ceil(static_cast<float>(W) / rf));
    const float h = static_cast<float>(std::pow(static_cast<double>(e), static_cast<double>(p) * kPiF));
    return rf * (1.0f - h) + static_cast<float>(W) * h;
}

int RefCount(double n)
{
    return n >= 1.0 ? static_cast<int>(n) : 1;
}

// mode 0 plain, 1 and 2 adaptive; taps past the height or the width fold
// back by the modulo rules, at any count. A row's count is a step function
// of the pixel's value after the vertical pass, which a fast blur computes
// only within rounding of this one: where the count's argument lies within
// rounding of a step, `other` (when given) receives the result with the count
// on the other side of it, and either is the definition.
ImagePtr RefBlur(FIBITMAP* image, double radius, int mode, ImagePtr* other = nullptr)
{
    ImagePtr S = CopyAsFloatRGB(image);
    const int W = static_cast<int>(FreeImage_GetWidth(S.get())), H = static_cast<int>(FreeImage_GetHeight(S.get()));
    const float rf = static_cast<float>(radius), ceilR = std::ceil(rf);
    ImagePtr O(FreeImage_Clone(S.get()));
    std::map<int, RefKernel> kernels;
    auto mean = [](const FIRGBF& p) { return (p.red + p.green + p.blue) / 3.0f; };
    auto channel = [](const FIRGBF& p, int ch) { return ch == 0 ? p.red : ch == 1 ? p.green : p.blue; };
    // One pixel from its taps: tap(d, side) is the sample of tap d on side
    // +1 or -1 (one sample for d = 0).
    auto blurred = [&](int n, auto tap) {
        const RefKernel& k = kernels.try_emplace(n, n).first->second;
        float acc[3];
        for (int ch = 0; ch < 3; ++ch) acc[ch] = k.w[0] * channel(tap(0, 1), ch);
        for (int d = 1; d < n; ++d)
            for (int ch = 0; ch < 3; ++ch) {
                acc[ch] += k.w[d] * channel(tap(d, 1), ch);
                acc[ch] += k.w[d] * channel(tap(d, -1), ch);
            }
        return Rgb(acc[0] / k.total, acc[1] / k.total, acc[2] / k.total);
    };
    std::vector<const FIRGBF*> in(H);
    for (int y = 0; y < H; ++y) in[y] = &At(S.get(), 0, y);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int n = static_cast<int>(ceilR);
            const float L = mean(in[y][x]);
            if (mode == 1) n = RefCount(std::trunc(static_cast<double>(ceilR - ceilR * L)));
            if (mode == 2) n = RefCount(std::trunc(static_cast<double>(ceilR + ceilR * L)));
            At(O.get(), x, y) = blurred(n, [&](int d, int side) {
                const int dd = d % H;
                return in[side > 0 ? std::min(y + dd, H - 1) : std::max(y - dd, 0)][x];
            });
        }
    ImagePtr C(FreeImage_Clone(O.get()));
    if (other) other->reset(FreeImage_Clone(O.get()));
    for (int r = 0; r < H; ++r) {
        const int line = H - 1 - r;
        const FIRGBF* c = &At(C.get(), 0, line);
        const float R = RefRowRadius(r, W, H, rf), ceilRow = std::ceil(R);
        for (int x = 0; x < W; ++x) {
            double arg = ceilRow;
            const float L = mean(c[x]);
            if (mode == 1) arg = static_cast<double>(ceilRow - ceilR * L);
            if (mode == 2) arg = static_cast<double>(ceilRow + ceilRow * L);
            auto row = [&](int n) {
                return blurred(n, [&](int d, int side) {
                    const int D = d % W;
                    return c[side > 0 ? (x + D) % W : (x - D + W) % W];
                });
            };
            const int n = RefCount(std::trunc(arg));
            At(O.get(), x, line) = row(n);
            if (!other) continue;
            const double step = arg - std::trunc(arg);
            const int near = mode == 0 ? n : step < 1e-3 ? RefCount(arg - 1.0) : step > 1.0 - 1e-3 ? n + 1 : n;
            At(other->get(), x, line) = near == n ? At(O.get(), x, line) : row(near);
        }
    }
    return O;
}

ImagePtr RefAntiSpot(FIBITMAP* image)
{
    ImagePtr S = CopyAsFloatRGB(image);
    const int W = static_cast<int>(FreeImage_GetWidth(S.get())), H = static_cast<int>(FreeImage_GetHeight(S.get()));
    ImagePtr A = RefBlur(S.get(), std::max(W, H) / 32.0, 0);
    ImagePtr B = RefBlur(S.get(), 10.0, 1);
    double sum = 0;
    float vmax = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const FIRGBF& p = At(S.get(), x, y);
            float h, s, v;
            RgbToHsv(p.red, p.green, p.blue, h, s, v);
            sum += v;
            vmax = std::max(vmax, v);
        }
    const float mean = static_cast<float>(sum / (static_cast<double>(W) * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            FIRGBF& p = At(S.get(), x, y);
            const FIRGBF &a = At(A.get(), x, y), &b = At(B.get(), x, y);
            float h, s, v;
            RgbToHsv(p.red, p.green, p.blue, h, s, v);
            if (mean > v || vmax == mean) continue;
            const float f = std::min(1.0f, (v - mean) / (vmax - mean) * 0.5f);
            const float t[3] = {std::max(0.0f, p.red - std::max(0.0f, (b.red - a.red) * f)),
                                std::max(0.0f, p.green - std::max(0.0f, (b.green - a.green) * f)),
                                std::max(0.0f, p.blue - std::max(0.0f, (b.blue - a.blue) * f))};
            if (p.red + p.green + p.blue > t[0] + t[1] + t[2]) p = Rgb(t[0], t[1], t[2]);
        }
    return S;
}

// Largest |a - b| / scale over all channels, scale from `scaleOf` per pixel.
template <typename Scale>
double WorstRelative(FIBITMAP* a, FIBITMAP* b, Scale scaleOf, int* worstX = nullptr, int* worstY = nullptr)
{
    double worst = 0;
    const int W = static_cast<int>(FreeImage_GetWidth(a)), H = static_cast<int>(FreeImage_GetHeight(a));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const FIRGBF &p = At(a, x, y), &q = At(b, x, y);
            const float pc[3] = {p.red, p.green, p.blue}, qc[3] = {q.red, q.green, q.blue};
            for (int ch = 0; ch < 3; ++ch) {
                const double e = std::fabs(static_cast<double>(pc[ch]) - qc[ch]) / scaleOf(x, y, ch);
                if (!(e <= worst)) {
                    worst = e;
                    if (worstX) *worstX = x, *worstY = y;
                }
            }
        }
    return worst;
}

double ChannelOf(FIBITMAP* img, int x, int y, int ch)
{
    const FIRGBF& p = At(img, x, y);
    return ch == 0 ? p.red : ch == 1 ? p.green : p.blue;
}

// ---- Reference reprojection ----

enum { LONGLAT, ANGULAR, MIRRORBALL, VCROSS, HCROSS, SLICED1, SLICED2 };

int RefIndex(double pos, int n)
{
    if (std::isnan(pos)) return 0;
    return static_cast<int>(std::max(0.0, std::min(static_cast<double>(n - 1), std::trunc(pos * n))));
}

// Dominant axis (ties to z, then y, then x; zero to -x) as 0..5 = +z -z +y -y +x -x.
int Face(float x, float y, float z)
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int axis = 2;
    float best = az;
    if (ay > best) axis = 1, best = ay;
    if (ax > best) axis = 0;
    const float c = axis == 2 ? z : axis == 1 ? y : x;
    if (!(c > 0.0f) && !(c < 0.0f)) return 5;
    const int base = axis == 2 ? 0 : axis == 1 ? 2 : 4;
    return base + (c > 0.0f ? 0 : 1);
}

// Index kept on the pixels whose centres lie on the face's cell of a cross.
int RefKeepInCell(int layout, int face, bool column, int index, int n)
{
    const double t = 1.0 / 3.0, tt = 2.0 / 3.0;
    // u0, u1, v0, v1 per face +z -z +y -y +x -x.
    const double h[6][4] = {{0, 0.25, t, tt}, {0.5, 0.75, t, tt},  {0.25, 0.5, 0, t},
                            {0.25, 0.5, tt, 1}, {0.25, 0.5, t, tt}, {0.75, 1, t, tt}};
    const double v[6][4] = {{0, t, 0.5, 0.75},  {tt, 1, 0.5, 0.75}, {t, tt, 0.25, 0.5},
                            {t, tt, 0.75, 1},   {t, tt, 0.5, 0.75}, {t, tt, 0, 0.25}};
    const double* c = layout == HCROSS ? h[face] : v[face];
    const double a = column ? c[0] : c[2], b = column ? c[1] : c[3];
    const int lo = static_cast<int>(std::ceil(a * n - 0.5)), hi = static_cast<int>(std::floor(b * n - 0.5));
    return lo > hi ? index : std::max(lo, std::min(hi, index));
}

// What output pixel (j, k - 1) of an N x N reprojection shows: black, the
// first source pixel (no direction) or source pixel (col, row), with the
// exact sample point (pu, pv) in pixels, all in double precision as defined.
struct RefSample
{
    bool black = false;
    int col = 0, row = 0;
    double pu = 0, pv = 0;
};

RefSample RefSampleAt(int from, int to, int N, int j, int k)
{
    RefSample r;
    const double u = static_cast<double>(j) / N, v = static_cast<double>(k) / N;
    double x = 0, y = 0, z = 0;
    if (to == LONGLAT) {
        x = -std::cos(2.0 * kPi * u) * std::sin(kPi * v);
        y = std::cos(kPi * v);
        z = std::sin(2.0 * kPi * u) * std::sin(kPi * v);
    } else if (to == ANGULAR || to == MIRRORBALL) {
        const double c = 2.0 * v - 1.0, d = 2.0 * u - 1.0, rho = std::sqrt(c * c + d * d);
        const double t = to == ANGULAR ? std::min(kPi, kPi * rho) : 2.0 * std::asin(rho), p = std::atan2(c, d);
        x = std::cos(p) * std::sin(t);
        y = -std::sin(t) * std::sin(p);
        z = std::cos(t);
    } else {
        float fx, fy, fz;
        const float fu = static_cast<float>(u), fv = static_cast<float>(v);
        bool shows = true;
        if (to == VCROSS) shows = VCrossToDirection(fu, fv, fx, fy, fz);
        else if (to == HCROSS) shows = HCrossToDirection(fu, fv, fx, fy, fz);
        else if (to == SLICED2 && u < 1.0 / 3.0) SlicedMapToDirection(fv / 12.0f, 6.0f * fu, fx, fy, fz);
        else SlicedMapToDirection(fu, fv, fx, fy, fz);
        if (!shows) {
            r.black = true;
            return r;
        }
        x = fx, y = fy, z = fz;
    }
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) return r; // no direction: the first pixel
    double su, sv;
    if (from == LONGLAT) {
        su = 0.5 - std::atan2(z, x) / (2.0 * kPi);
        sv = std::acos(std::max(-1.0, std::min(1.0, y))) / kPi;
    } else if (from == ANGULAR || from == MIRRORBALL) {
        const double a = std::acos(std::max(-1.0, std::min(1.0, z)));
        const double rr = from == ANGULAR ? a / kPi : std::sin(a / 2.0), p = std::atan2(y, x);
        su = (std::cos(p) * rr + 1.0) / 2.0;
        sv = (1.0 - std::sin(p) * rr) / 2.0;
    } else {
        float fu, fv;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
        if (from == VCROSS) DirectionToVCross(fx, fy, fz, fu, fv);
        else if (from == HCROSS) DirectionToHCross(fx, fy, fz, fu, fv);
        else if (from == SLICED1) DirectionToSlicedMap1(fx, fy, fz, fu, fv);
        else DirectionToSlicedMap2(fx, fy, fz, fu, fv);
        su = fu, sv = fv;
    }
    r.pu = su * N, r.pv = sv * N;
    r.col = RefIndex(su, N), r.row = RefIndex(sv, N);
    if (from == VCROSS || from == HCROSS) {
        const int face = Face(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        r.col = RefKeepInCell(from, face, true, r.col, N);
        r.row = RefKeepInCell(from, face, false, r.row, N);
    }
    return r;
}

// Within 1e-3 pixel of a pixel edge.
bool NearEdge(double p) { return std::fabs(p - std::round(p)) < 1e-3; }

// Source pixel (col, row) picked for every output pixel of an N x N
// reprojection, read back from a source whose pixels hold their own
// coordinates plus one (black stays black); black gives -1, -1.
std::vector<std::array<int, 2>> PicksOf(int from, int to, int N)
{
    ImagePtr coded = MakeFloatImage(N, N, [](int x, int s) { return Rgb(x + 1.0f, s + 1.0f, 1.0f); });
    ImagePtr out = ReprojectImage(coded.get(), from, to);
    std::vector<std::array<int, 2>> picks;
    for (int s = 0; s < N; ++s)
        for (int x = 0; x < N; ++x) {
            const FIRGBF& p = At(out.get(), x, s);
            picks.push_back({static_cast<int>(p.red) - 1, static_cast<int>(p.green) - 1});
        }
    return picks;
}

} // namespace

TEST(FastPaths, ReprojectionPicksTheDefinedSourcePixelExceptOnPixelEdges)
{
    // Every pair of layouts, both ways; an even and an odd square side (an
    // even one puts sample points exactly on pixel edges).
    for (int N : {23, 38}) {
        for (int from = LONGLAT; from <= SLICED2; ++from)
            for (int to = LONGLAT; to <= SLICED2; ++to) {
                const auto picks = PicksOf(from, to, N);
                for (int s = 0; s < N; ++s)
                    for (int j = 0; j < N; ++j) {
                        const RefSample want = RefSampleAt(from, to, N, j, s + 1);
                        const auto& got = picks[s * N + j];
                        const std::string where = std::to_string(N) + " from " + std::to_string(from) + " to " +
                                                  std::to_string(to) + " at " + std::to_string(j) + "," +
                                                  std::to_string(s);
                        if (want.black) {
                            EXPECT_EQ(-1, got[0]) << where;
                            continue;
                        }
                        if (got[0] == want.col && got[1] == want.row) continue;
                        // A neighbouring pixel only across an edge the exact point nearly touches.
                        const int dc = std::abs(got[0] - want.col), dr = std::abs(got[1] - want.row);
                        EXPECT_LE(dc, 1) << where;
                        EXPECT_LE(dr, 1) << where;
                        if (dc) {
                            EXPECT_TRUE(NearEdge(want.pu)) << where << " column point " << want.pu;
                        }
                        if (dr) {
                            EXPECT_TRUE(NearEdge(want.pv)) << where << " row point " << want.pv;
                        }
                    }
            }
    }
}

TEST(FastPaths, ReprojectionStretchesEveryShapeAsTheBoxFilterDoes)
{
    // 2:1 both ways round (read through halved indices), square, and a shape
    // the library stretches: the result is the box-filtered square of the
    // source sampled at the picks of the square itself.
    const int sizes[][2] = {{38, 19}, {19, 38}, {23, 23}, {31, 17}};
    for (const auto& size : sizes) {
        const int W = size[0], H = size[1], N = std::max(W, H);
        ImagePtr src = TestPanorama(W, H, 5);
        ImagePtr S(W == H ? FreeImage_Clone(src.get()) : FreeImage_Rescale(src.get(), N, N, FILTER_BOX));
        for (int from = LONGLAT; from <= SLICED2; ++from)
            for (int to = LONGLAT; to <= SLICED2; ++to) {
                const auto picks = PicksOf(from, to, N);
                ImagePtr O = MakeFloatImage(N, N, [&](int x, int s) {
                    const auto& p = picks[s * N + x];
                    return p[0] < 0 ? Rgb(0, 0, 0) : At(S.get(), p[0], p[1]);
                });
                ImagePtr ref(W == H ? FreeImage_Clone(O.get()) : FreeImage_Rescale(O.get(), W, H, FILTER_BOX));
                ImagePtr fast = ReprojectImage(src.get(), from, to);
                ASSERT_TRUE(fast && ref);
                EXPECT_TRUE(SameFloatPixels(ref.get(), fast.get())) << W << "x" << H << " from " << from << " to " << to;
            }
    }
}

TEST(FastPaths, DiscViewsOfALatLongMapPickTheDefinedPixelsAtPowersOfTwo)
{
    // A side that is a power of two makes the square symmetric about its
    // middle column and line, which the reprojection from a lat-long map to
    // the disc layouts works from a quarter. Several tiles and both edges of
    // each: a square against the definition, a 2:1 map and a square of twice
    // its rows against each other, and on one thread against many.
    const int N = 1024;
    for (int to : {ANGULAR, MIRRORBALL}) {
        const auto picks = PicksOf(LONGLAT, to, N);
        int wrong = 0;
        for (int s = 0; s < N; ++s)
            for (int j = 0; j < N; ++j) {
                const RefSample want = RefSampleAt(LONGLAT, to, N, j, s + 1);
                const auto& got = picks[s * N + j];
                // At a pole (where the sine of a right angle meets a zero)
                // every column shows the same direction.
                const bool pole = std::fabs(want.pv) < 1e-3 || std::fabs(want.pv - N) < 1e-3;
                const bool col = got[0] == want.col || pole || (std::abs(got[0] - want.col) == 1 && NearEdge(want.pu));
                const bool row = got[1] == want.row || (std::abs(got[1] - want.row) == 1 && NearEdge(want.pv));
                if (!(col && row) && ++wrong <= 5) ADD_FAILURE() << "to " << to << " at " << j << "," << s;
            }
        EXPECT_EQ(0, wrong) << "to " << to;
        ImagePtr wide = TestPanorama(N, N / 2, 3);
        ImagePtr doubled = MakeFloatImage(N, N, [&](int x, int s) { return At(wide.get(), x, s / 2); });
        ImagePtr squeezed(FreeImage_Rescale(ReprojectImage(doubled.get(), LONGLAT, to).get(), N, N / 2, FILTER_BOX));
        EXPECT_TRUE(SameFloatPixels(ReprojectImage(wide.get(), LONGLAT, to).get(), squeezed.get())) << to;
        ExpectSameOnOneAndManyThreads([&] { return ReprojectImage(wide.get(), LONGLAT, to); }, "2:1 quarter");
    }
}

TEST(FastPaths, PlainBlurEqualsTheDirectKernelWithinOneInAHundredThousand)
{
    // Radii from one tap to beyond the height (taps folding back by the
    // modulo rule) and beyond the width; every row up to the poles, where the
    // row radius is the whole width, and every column across the seam.
    ImagePtr img = TestPanorama(37, 19, 1);
    for (double radius : {1.0, 2.5, 7.0, 18.3, 19.0, 30.0, 45.0, 80.0}) {
        ImagePtr fast = BlurLatLongImage(img.get(), radius);
        ImagePtr ref = RefBlur(img.get(), radius, 0);
        ASSERT_TRUE(fast && ref);
        int x = 0, y = 0;
        const double worst = WorstRelative(
            fast.get(), ref.get(), [&](int px, int py, int ch) { return ChannelOf(ref.get(), px, py, ch); }, &x, &y);
        EXPECT_LT(worst, 1e-5) << "radius " << radius << " at " << x << "," << y;
    }
    // A wide map with a large radius, as the anti-spot filter uses.
    ImagePtr wide = TestPanorama(160, 80, 2);
    ImagePtr fast = BlurLatLongImage(wide.get(), 20.0);
    ImagePtr ref = RefBlur(wide.get(), 20.0, 0);
    EXPECT_LT(WorstRelative(fast.get(), ref.get(), [&](int x, int y, int ch) { return ChannelOf(ref.get(), x, y, ch); }),
              1e-5);
}

TEST(FastPaths, PlainBlurWrittenPastTheCachesKeepsItsBits)
{
    // Line lengths that leave unaligned heads and tails of every strip; a
    // radius past the height takes the vertical pass's other loop.
    const struct
    {
        int w, h;
        double radius;
    } cases[] = {{45, 23, 2.0}, {45, 23, 30.0}, {1104, 24, 2.0}, {1103, 25, 30.0}, {67, 40, 9.5}};
    for (const auto& c : cases) {
        ImagePtr img = TestPanorama(c.w, c.h, 13);
        for (bool finest : {false, true}) {
            ThreadSetting t(finest ? "5" : "1", finest);
            SetBlurStreamedStoresFrom(SIZE_MAX);
            ImagePtr cached = BlurLatLongImage(img.get(), c.radius);
            ImagePtr spotsCached = ApplyAntiSpot(img.get());
            SetBlurStreamedStoresFrom(0);
            ImagePtr streamed = BlurLatLongImage(img.get(), c.radius);
            ImagePtr spotsStreamed = ApplyAntiSpot(img.get());
            SetBlurStreamedStoresFrom(size_t(64) << 20);
            ASSERT_TRUE(cached && streamed && spotsCached && spotsStreamed);
            EXPECT_TRUE(SameLines(cached.get(), streamed.get())) << c.w << " x " << c.h << " radius " << c.radius;
            EXPECT_TRUE(SameLines(spotsCached.get(), spotsStreamed.get())) << c.w << " x " << c.h;
        }
    }
}

TEST(FastPaths, PlainBlurKeepsZeroAndBadSamplesWhereTheKernelPutsThem)
{
    // Black with one lit pixel: nothing may come out negative, and pixels the
    // kernel does not reach stay (all but) black.
    ImagePtr dark = Uniform(41, 21, Rgb(0, 0, 0));
    At(dark.get(), 3, 10) = Rgb(1000, 1, 0);
    ImagePtr out = BlurLatLongImage(dark.get(), 3.0);
    ImagePtr ref = RefBlur(dark.get(), 3.0, 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 41; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                const double v = ChannelOf(out.get(), x, y, ch), r = ChannelOf(ref.get(), x, y, ch);
                ASSERT_GE(v, 0.0) << x << "," << y;
                ASSERT_NEAR(r, v, 1e-5 * r + 1e-9) << x << "," << y;
            }

    // A NaN and an infinity count as black pixels; negative samples are kept
    // signed.
    ImagePtr bad = TestPanorama(37, 19, 3);
    At(bad.get(), 5, 9) = Rgb(NAN, 0.5f, 0.5f);
    At(bad.get(), 30, 4) = Rgb(0.5f, INFINITY, 0.5f);
    At(bad.get(), 20, 14) = Rgb(-2.0f, 0.5f, 0.5f);
    ImagePtr black = BlackWhereNotFinite(bad.get());
    for (double radius : {2.0, 6.0}) {
        ImagePtr fastBad = BlurLatLongImage(bad.get(), radius);
        ImagePtr refBad = RefBlur(black.get(), radius, 0);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 37; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const double v = ChannelOf(fastBad.get(), x, y, ch), r = ChannelOf(refBad.get(), x, y, ch);
                    ASSERT_NEAR(r, v, 1e-5 * std::fabs(r) + 1e-6) << x << "," << y << " r " << radius;
                }
    }
}

TEST(FastPaths, AdaptiveBlursEqualTheDirectKernelAtAnyCount)
{
    // Counts from one tap to many times the height and the width (radius 200
    // on 256 x 128; the sun asks for thousands), shared by many pixels of a
    // line or by few.
    ImagePtr small = TestPanorama(37, 19, 4);
    ImagePtr wide = TestPanorama(256, 128, 7);
    const struct {
        FIBITMAP* img;
        int mode;
        double radius;
    } cases[] = {{small.get(), 1, 3.0}, {small.get(), 1, 10.0},  {small.get(), 2, 3.0},
                 {small.get(), 2, 10.0}, {wide.get(), 1, 200.0}, {wide.get(), 2, 200.0}};
    for (const auto& c : cases) {
        ImagePtr fast = BlurAdaptiveImage(c.img, c.radius, c.mode);
        ImagePtr other;
        ImagePtr ref = RefBlur(c.img, c.radius, c.mode, &other);
        ASSERT_TRUE(fast && ref);
        // Where a row count is on a step, the nearer of the two results.
        for (int py = 0; py < static_cast<int>(FreeImage_GetHeight(ref.get())); ++py)
            for (int px = 0; px < static_cast<int>(FreeImage_GetWidth(ref.get())); ++px) {
                const FIRGBF &f = At(fast.get(), px, py), &o = At(other.get(), px, py);
                FIRGBF& r = At(ref.get(), px, py);
                if (std::fabs(f.red - o.red) + std::fabs(f.blue - o.blue) < std::fabs(f.red - r.red) + std::fabs(f.blue - r.blue))
                    r = o;
            }
        int x = 0, y = 0;
        const double worst = WorstRelative(
            fast.get(), ref.get(), [&](int px, int py, int ch) { return ChannelOf(ref.get(), px, py, ch); }, &x, &y);
        EXPECT_LT(worst, 1e-5) << "mode " << c.mode << " radius " << c.radius << " at " << x << "," << y << ": "
                               << ChannelOf(fast.get(), x, y, 0) << " " << ChannelOf(ref.get(), x, y, 0);
    }
    // Counts that all stay within the tap-by-tap range (a map narrower than
    // that range) are the kernel's own single-precision sums, bit for bit.
    ImagePtr narrow = TestPanorama(20, 31, 5);
    ImagePtr fast = BlurAdaptiveImage(narrow.get(), 3.0, 1);
    ImagePtr ref = RefBlur(narrow.get(), 3.0, 1);
    EXPECT_TRUE(SameFloatPixels(ref.get(), fast.get()));
}

TEST(FastPaths, AdaptiveBlursKeepZeroAndBadSamplesWhereTheKernelPutsThem)
{
    // A NaN, an infinity and a negative sample, with counts small and large:
    // the non-finite pixels count as black, and the rest stays within the
    // tolerance.
    ImagePtr bad = TestPanorama(64, 32, 3);
    At(bad.get(), 5, 9) = Rgb(NAN, 0.5f, 0.5f);
    At(bad.get(), 40, 28) = Rgb(0.5f, INFINITY, 0.5f);
    At(bad.get(), 20, 14) = Rgb(-2.0f, 0.5f, 0.5f);
    ImagePtr black = BlackWhereNotFinite(bad.get());
    for (double radius : {3.0, 40.0}) {
        ImagePtr fast = BlurAdaptiveImage(bad.get(), radius, 1);
        ImagePtr ref = RefBlur(black.get(), radius, 1);
        ASSERT_TRUE(fast && ref);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const double v = ChannelOf(fast.get(), x, y, ch), r = ChannelOf(ref.get(), x, y, ch);
                    ASSERT_NEAR(r, v, 1e-5 * std::fabs(r) + 1e-6) << x << "," << y << " r " << radius;
                }
    }
    // No negative sample, no negative result, however the sums cancel.
    ImagePtr dark = Uniform(90, 45, Rgb(0, 0, 0));
    At(dark.get(), 3, 22) = Rgb(1000, 1, 0);
    for (int mode : {1, 2}) {
        ImagePtr out = BlurAdaptiveImage(dark.get(), 30.0, mode);
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 90; ++x)
                for (int ch = 0; ch < 3; ++ch) ASSERT_GE(ChannelOf(out.get(), x, y, ch), 0.0) << x << "," << y;
    }
}

TEST(FastPaths, PixelsNotFiniteCountAsBlackInBlursAndAntiSpot)
{
    // One NaN, one +inf and one -inf pixel against the same map with black
    // there: the same bits, none of them non-finite. Radii from a few taps to
    // past the height and the width (the shared sums of the rows and columns),
    // on a map taller than the bands of the anti-spot filter.
    ImagePtr bad = TestPanorama(41, 90, 11);
    At(bad.get(), 5, 9) = Rgb(NAN, 0.5f, 0.5f);
    At(bad.get(), 30, 60) = Rgb(0.5f, INFINITY, 0.5f);
    At(bad.get(), 12, 88) = Rgb(0.5f, 0.5f, -INFINITY);
    ImagePtr black = BlackWhereNotFinite(bad.get());
    const std::function<ImagePtr(FIBITMAP*)> ops[] = {
        [](FIBITMAP* m) { return BlurLatLongImage(m, 2.0); },
        [](FIBITMAP* m) { return BlurLatLongImage(m, 8.0); },
        [](FIBITMAP* m) { return BlurLatLongImage(m, 128.0); },
        [](FIBITMAP* m) { return BlurAdaptiveImage(m, 3.0, 1); },
        [](FIBITMAP* m) { return BlurAdaptiveImage(m, 10.0, 1); },
        [](FIBITMAP* m) { return BlurAdaptiveImage(m, 60.0, 1); },
        [](FIBITMAP* m) { return BlurAdaptiveImage(m, 60.0, 2); },
        [](FIBITMAP* m) { return ApplyAntiSpot(m); },
    };
    int index = 0;
    for (const auto& op : ops) {
        ImagePtr fromBad = op(bad.get()), fromBlack = op(black.get());
        ASSERT_TRUE(fromBad && fromBlack) << index;
        EXPECT_TRUE(AllFinite(fromBad.get())) << index;
        EXPECT_TRUE(SameFloatPixels(fromBlack.get(), fromBad.get())) << index;
        ++index;
    }
}

TEST(FastPaths, AntiSpotFollowsTheReference)
{
    // The wide blur inside is the fast one, so the reference is met within its
    // tolerance, measured against the size of the values it works on. Both
    // maps are taller than the bands of rows the filter works in; the second
    // has four bands, each with hot spots of its own that the filter lowers.
    ImagePtr img = TestPanorama(170, 85, 6);
    ImagePtr spots = TestPanorama(60, 256, 7);
    for (int s = 8; s < 256; s += 40)
        for (int d = 0; d < 3; ++d) At(spots.get(), (s * 7 + d) % 60, s + d) = Rgb(30.0f + s, 25.0f, 20.0f);
    for (FIBITMAP* source : {img.get(), spots.get()}) {
        ImagePtr fast = ApplyAntiSpot(source);
        ImagePtr ref = RefAntiSpot(source);
        ASSERT_TRUE(fast && ref);
        EXPECT_LT(WorstRelative(fast.get(), ref.get(),
                                [&](int x, int y, int ch) { return std::fabs(ChannelOf(source, x, y, ch)) + 1.0; }),
                  1e-5)
            << FreeImage_GetWidth(source) << " x " << FreeImage_GetHeight(source);
        if (source == img.get()) {
            EXPECT_LT(ChannelOf(fast.get(), 170 / 3, 85 * 2 / 3, 0), 200.0) << "the hot pixel is lowered";
        }
    }
}

TEST(FastPaths, ThreadedResultsEqualSingleThreadedOnesBitForBit)
{
    ImagePtr img = TestPanorama(45, 23, 8);
    FIBITMAP* p = img.get();
    for (double radius : {2.0, 9.5, 30.0}) {
        ExpectSameOnOneAndManyThreads([&] { return BlurLatLongImage(p, radius); }, "plain blur");
        ExpectSameOnOneAndManyThreads([&] { return BlurAdaptiveImage(p, radius, 1); }, "adaptive blur 1");
        ExpectSameOnOneAndManyThreads([&] { return BlurAdaptiveImage(p, radius, 2); }, "adaptive blur 2");
    }
    ExpectSameOnOneAndManyThreads([&] { return ApplyAntiSpot(p); }, "anti-spot");
    ImagePtr tall = TestPanorama(150, 75, 10);
    ExpectSameOnOneAndManyThreads([&] { return ApplyAntiSpot(tall.get()); }, "anti-spot in bands");
    ExpectSameOnOneAndManyThreads([&] { return BlurAdaptiveImage(tall.get(), 120.0, 2); }, "adaptive past the height");
    // Wide enough that the plain blur's strips are as wide as a thread count
    // makes them, on lines that share one alignment.
    ImagePtr wideRows = TestPanorama(1104, 24, 11);
    for (double radius : {2.0, 30.0})
        ExpectSameOnOneAndManyThreads([&] { return BlurLatLongImage(wideRows.get(), radius); }, "plain blur, wide");
    ExpectSameOnOneAndManyThreads([&] { return ApplyAntiSpot(wideRows.get()); }, "anti-spot, wide");
    for (int from : {LONGLAT, VCROSS})
        ExpectSameOnOneAndManyThreads([&] { return ReprojectAveraged(tall.get(), from, MIRRORBALL, 31, 17); },
                                      "averaged reprojection");
    ImagePtr wide = TestPanorama(46, 23, 9);
    for (int to = ANGULAR; to <= SLICED2; ++to) {
        ExpectSameOnOneAndManyThreads([&] { return ReprojectImage(wide.get(), LONGLAT, to); }, "reprojection");
        ExpectSameOnOneAndManyThreads([&] { return ReprojectImage(p, to, LONGLAT); }, "reprojection back");
    }
    ExpectSameOnOneAndManyThreads([&] { return ToneMapStraight(p, 2.0f, 0.1f, 0, 2.2f); }, "straight");
    ExpectSameOnOneAndManyThreads([&] { return ToneMapStraight(p, 2.0f, 0.0f, 1, 2.2f); }, "straight L");
    for (int mode = 0; mode <= 4; ++mode)
        ExpectSameOnOneAndManyThreads([&] { return ToneMapFilmic(p, mode, 1.0f, 0.2f, 2.2f); },
                                      "filmic " + std::to_string(mode));
    ExpectSameOnOneAndManyThreads([&] { return ApplyToneOperator(p, 1, 2.2f, 0.5f, 1.0f); }, "Drago");
    ExpectSameOnOneAndManyThreads([&] { return ApplyToneOperator(p, 2, 0.5f, 0.0f, 1.0f); }, "Reinhard, key");
    ExpectSameOnOneAndManyThreads([&] { return ApplyToneOperator(p, 2, 1.0f, 0.4f, 1.0f); }, "Reinhard");
    ExpectSameOnOneAndManyThreads([&] { return FloatImageToBytes(p, 24); }, "display bytes");

    // Median cut: the cut and the mean on either setting.
    int one[5], many[5];
    double oneMean = 0, manyMean = 0;
    {
        ThreadSetting t("1", false);
        one[0] = MedianCutSplit(p, 2, 1, 40, 20, one[1], one[2], one[3], one[4], oneMean);
    }
    {
        ThreadSetting t("5", true);
        many[0] = MedianCutSplit(p, 2, 1, 40, 20, many[1], many[2], many[3], many[4], manyMean);
    }
    EXPECT_EQ(oneMean, manyMean);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(one[i], many[i]);
}

TEST(FastPaths, FloatCopiesAreFreeImagesConversionInTheEnginesOwnMemory)
{
    // Small images and ones large enough for the engine's pixel memory, of
    // every type the copy converts itself and one it leaves to FreeImage.
    for (const std::array<int, 2>& size : {std::array<int, 2>{37, 19}, std::array<int, 2>{1100, 1000}}) {
        const int w = size[0], h = size[1];
        ImagePtr rgbf = TestPanorama(w, h, 11);
        ImagePtr bytes24(FreeImage_Allocate(w, h, 24)), bytes32(FreeImage_Allocate(w, h, 32));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p24 = FreeImage_GetScanLine(bytes24.get(), y) + 3 * x;
                BYTE* p32 = FreeImage_GetScanLine(bytes32.get(), y) + 4 * x;
                for (int c = 0; c < 3; ++c) p24[c] = p32[c] = static_cast<BYTE>(x * 7 + y * 3 + c * 50);
                p32[3] = static_cast<BYTE>(x);
            }
        ImagePtr rgbaf(FreeImage_ConvertToRGBAF(rgbf.get())), grey(FreeImage_ConvertToFloat(rgbf.get()));
        // 16-bit samples of every value, alpha and grey unlike the colours.
        ImagePtr rgb16(FreeImage_AllocateT(FIT_RGB16, w, h)), rgba16(FreeImage_AllocateT(FIT_RGBA16, w, h)),
            grey16(FreeImage_AllocateT(FIT_UINT16, w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                WORD* p48 = reinterpret_cast<WORD*>(FreeImage_GetScanLine(rgb16.get(), y)) + 3 * x;
                WORD* p64 = reinterpret_cast<WORD*>(FreeImage_GetScanLine(rgba16.get(), y)) + 4 * x;
                for (int c = 0; c < 4; ++c) p64[c] = static_cast<WORD>(x * 977 + y * 131 + c * 20011);
                std::copy_n(p64, 3, p48);
                reinterpret_cast<WORD*>(FreeImage_GetScanLine(grey16.get(), y))[x] = p64[3];
            }
        ImagePtr palette(FreeImage_ConvertTo8Bits(bytes24.get()));
        for (FIBITMAP* source : {rgbf.get(), bytes24.get(), bytes32.get(), rgbaf.get(), grey.get(), rgb16.get(),
                                 rgba16.get(), grey16.get(), palette.get()}) {
            ASSERT_TRUE(source);
            ImagePtr ours = CopyAsFloatRGB(source);
            ImagePtr theirs(FreeImage_ConvertToRGBF(source));
            EXPECT_NE(source, ours.get());
            EXPECT_TRUE(fixtures::SameLines(ours.get(), theirs.get())) << w << " type " << FreeImage_GetImageType(source)
                                                             << " bpp " << FreeImage_GetBPP(source);
        }
    }
    // A large new image is zero and laid out as FreeImage lays out its own.
    ImagePtr fresh = NewImage(FIT_RGBF, 1100, 1000);
    ImagePtr theirs(FreeImage_AllocateT(FIT_RGBF, 1100, 1000));
    ASSERT_TRUE(fresh && theirs);
    EXPECT_EQ(FreeImage_GetPitch(theirs.get()), FreeImage_GetPitch(fresh.get()));
    EXPECT_TRUE(fixtures::SameLines(fresh.get(), theirs.get()));
    ImagePtr bytes = NewImage(FIT_BITMAP, 1100, 1000, 32);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(32u, FreeImage_GetBPP(bytes.get()));
    EXPECT_EQ(FIT_BITMAP, FreeImage_GetImageType(bytes.get()));

    // Mapping the pages of an image, fresh or written, keeps its pixels.
    ImagePtr panorama = TestPanorama(1100, 1000, 12);
    ImagePtr written = CopyAsFloatRGB(panorama.get());
    ASSERT_TRUE(written);
    for (FIBITMAP* image : {fresh.get(), written.get(), panorama.get()}) MapImagePages(image);
    MapImagePages(nullptr);
    EXPECT_TRUE(fixtures::SameLines(fresh.get(), theirs.get()));
    ImagePtr again = TestPanorama(1100, 1000, 12);
    EXPECT_TRUE(fixtures::SameLines(written.get(), again.get()));
    EXPECT_TRUE(fixtures::SameLines(panorama.get(), again.get()));
}

TEST(FastPaths, ToneCurvesReadFromTablesGiveTheirOwnBytes)
{
    // Values from 1e-9 to above the tables' range, and the floats on either
    // side of every byte boundary of the straight curve below.
    const float p2 = 0.1f;
    const double e = 1.0 / static_cast<double>(2.2f);
    std::vector<float> values;
    for (int i = 0; i < 60000; ++i) values.push_back(static_cast<float>(1e-9 * std::pow(1e14 / 1e-9, i / 59999.0)));
    for (int b = 1; b < 256; ++b) {
        const float x = static_cast<float>(std::pow(b / 255.0, 1.0 / e) - p2);
        for (float v : {std::nextafter(x, -1.0f), x, std::nextafter(x, 2.0f)}) values.push_back(v);
    }
    const int W = 256, H = static_cast<int>(values.size() + W - 1) / W;
    ImagePtr img = MakeFloatImage(W, H, [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * W + x;
        const float v = values[i % values.size()], u = values[(i * 7 + 3) % values.size()];
        return Rgb(v, u, 0.5f * v + 0.25f);
    });
    auto expectBytes = [&](FIBITMAP* out, auto curve, const std::string& what) {
        ASSERT_TRUE(out) << what;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const FIRGBF& p = At(img.get(), x, y);
                float want[3];
                curve(p.red, p.green, p.blue, want);
                const BYTE* o = FreeImage_GetScanLine(out, y) + 4 * x;
                ASSERT_EQ(FloatToByte(want[0]), o[FI_RGBA_RED]) << what << " " << p.red;
                ASSERT_EQ(FloatToByte(want[1]), o[FI_RGBA_GREEN]) << what << " " << p.green;
                ASSERT_EQ(FloatToByte(want[2]), o[FI_RGBA_BLUE]) << what << " " << p.blue;
            }
    };
    // Straight, from its definition: (c + p2) ^ (1 / gamma), single precision.
    ImagePtr straight = ToneMapStraight(img.get(), 2.0f, p2, 0, 2.2f);
    expectBytes(straight.get(), [&](float r, float g, float b, float out[3]) {
        const float in[3] = {r, g, b};
        for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(std::pow(static_cast<double>(in[c] + p2), e));
    }, "straight");
    // The filmic curves against their per-pixel functions (checked against
    // the definition in the tone-mapping tests), with the image's maxima.
    float max[3] = {0, 0, 0};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const FIRGBF& p = At(img.get(), x, y);
            max[0] = std::max(max[0], p.red), max[1] = std::max(max[1], p.green), max[2] = std::max(max[2], p.blue);
        }
    const float white = static_cast<float>(std::pow(static_cast<double>(HableCurve(std::max({max[0], max[1], max[2]}))), 1 / 2.2));
    expectBytes(ToneMapFilmic(img.get(), 0, 1.5f, 0.3f, 2.2f).get(), [&](float r, float g, float b, float out[3]) {
        ToneHable(r, g, b, white, 1.5f, 0.3f, 2.2f, out);
    }, "Hable");
    expectBytes(ToneMapFilmic(img.get(), 3, 1.5f, 0.3f, 2.2f).get(), [&](float r, float g, float b, float out[3]) {
        ToneAccCh5(r, g, b, max, 1.5f, 0.3f, 2.2f, out);
    }, "Acc ch5");
    expectBytes(ToneMapFilmic(img.get(), 4, 1.5f, 0.3f, 2.2f).get(), [&](float r, float g, float b, float out[3]) {
        ToneAccHable(r, g, b, max, 1.5f, 0.3f, 2.2f, out);
    }, "Acc Hable");
}

// Drago, Reinhard and the filmic curves of exact tables map a large map a
// block of pixels at a time through their tables; every byte is that of
// mapping the pixel by itself. Maps dim and bright, with black, negative,
// tiny and colourless pixels and some that are not finite; sides that are no
// multiple of a block, of the vector width or of the rows summed together;
// each transfer curve and contrast branch; the filmic maps at 24 and 32 bits.
TEST(FastPaths, ToneBlocksGiveThePerPixelBytes)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Large enough for the luminance tables of both operators.
    const int W = 761, H = 701;
    const struct {
        int op;
        float p1, p2, gamma;
        int bits;
    } cases[] = {{TONE_DRAGO, 2.2f, 0.0f, 1.0f, 32},    {TONE_DRAGO, 1.0f, 1.5f, 1.0f, 32},
                 {TONE_DRAGO, 0.5f, -1.0f, 1.0f, 32},   {TONE_DRAGO, 8.0f, 0.0f, 1.0f, 32},
                 {TONE_REINHARD, 0.0f, 0.0f, 1.0f, 32}, {TONE_REINHARD, 1.5f, 0.25f, 1.0f, 32},
                 {TONE_REINHARD, 0.0f, 0.3f, 1.0f, 32}, {TONE_HABLE, 1.0f, 0.0f, 2.2f, 24},
                 {TONE_HABLE, 1.5f, 0.3f, 1.0f, 32},    {TONE_ACC_HABLE, 1.0f, 0.0f, 2.2f, 24},
                 {TONE_ACC_CH5, 0.7f, 0.2f, 2.2f, 32}};
    for (const float top : {0.5f, 1.0f, 100.0f, 20000.0f}) {
        std::mt19937 rng(static_cast<unsigned>(top * 3));
        std::uniform_real_distribution<double> spread(0.0, 1.0);
        ImagePtr img = MakeFloatImage(W, H, [&](int x, int y) {
            auto value = [&] { return static_cast<float>(top * std::pow(1e-9, spread(rng))); };
            if (x % 61 == 0) return Rgb(0.0f, -0.0f, 0.0f);
            if (x % 97 == 3 && y % 5 == 0) return Rgb(NAN, 1.0f, 1.0f);
            if (x % 89 == 7 && y % 7 == 0) return Rgb(inf, 0.2f, 0.1f);
            if (x % 83 == 5) return Rgb(-0.3f * top, 0.1f * top, 0.2f * top);
            if (x % 79 == 2) return Rgb(-1.0f, 0.2f, 0.3f); // X + Y + Z below 0: no luminance
            if (x % 71 == 9) return Rgb(1e-20f, 2e-20f, 0.0f);
            if (y > H / 2) return Rgb(top * (0.3f + 1e-3f * (x % 600)), top * (0.2f + 1e-3f * (y - H / 2)), 0.5f * top);
            return Rgb(value(), value(), value());
        });
        for (const auto& c : cases) {
            ImagePtr blocks = ApplyToneOperator(img.get(), c.op, c.p1, c.p2, c.gamma, c.bits);
            SetPixelByPixelTone(true);
            ImagePtr pixels = ApplyToneOperator(img.get(), c.op, c.p1, c.p2, c.gamma, c.bits);
            SetPixelByPixelTone(false);
            ASSERT_TRUE(blocks && pixels);
            EXPECT_TRUE(fixtures::SameLines(blocks.get(), pixels.get()))
                << "op " << c.op << " (" << c.p1 << ", " << c.p2 << ", " << c.gamma << ") " << c.bits
                << " bits, maximum " << top;
        }
    }
}

TEST(FastPaths, ThreadSettingIsReadFromTheEnvironment)
{
    {
        ThreadSetting t("1", false);
        EXPECT_EQ(1, WorkerThreadCount());
    }
    {
        ThreadSetting t("3", false);
        EXPECT_EQ(3, WorkerThreadCount());
    }
    {
        ThreadSetting t("none", false);
        EXPECT_GE(WorkerThreadCount(), 1);
    }
    // Every index is visited once, also when several threads take single ones.
    ThreadSetting t("4", true);
    std::vector<int> hits(1000, 0);
    ParallelRanges(0, 1000, 64, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) ++hits[i];
    });
    EXPECT_EQ(1000, std::count(hits.begin(), hits.end(), 1));
}

// Duiker and Acc ch5 read tables over the map's own range: within one level
// of their per-pixel curves for dim and bright maps, and not-finite pixels
// black. A 512 x 512 map is large enough for the tables to be built.
TEST(FastPaths, DuikerAndAccCh5TablesStayWithinOneLevelOfTheirCurves)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float top : {0.5f, 1.0f, 100.0f, 20000.0f}) {
        std::mt19937 rng(static_cast<unsigned>(top));
        std::uniform_real_distribution<double> spread(0.0, 1.0);
        const int W = 512, H = 512;
        // Values spread over every magnitude from 1e-12 to the maximum, with
        // zeros, negatives and a few pixels that are not finite.
        ImagePtr img = MakeFloatImage(W, H, [&](int x, int y) {
            auto value = [&] { return static_cast<float>(top * std::pow(1e-12, spread(rng))); };
            if ((x + y) % 97 == 0) return Rgb(0.0f, -0.0f, -0.25f);
            if (x == 7 && y % 50 == 3) return Rgb(NAN, 1.0f, 1.0f);
            if (x == 9 && y % 50 == 3) return Rgb(0.1f, inf, 0.2f);
            return Rgb(value(), value(), value());
        });
        At(img.get(), 3, 3) = Rgb(top, top, top);
        float max[3] = {top, top, top};
        for (const auto& params : {std::array<float, 3>{0.0f, 0.0f, 1.0f}, std::array<float, 3>{1.5f, 0.3f, 2.2f},
                                   std::array<float, 3>{0.7f, -0.2f, 0.8f}}) {
            const float p1 = params[0], p2 = params[1], gamma = params[2];
            for (const int mode : {2, 3}) {
                ImagePtr out = ToneMapFilmic(img.get(), mode, p1, p2, gamma);
                ASSERT_TRUE(out);
                int worst = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        FIRGBF p = At(img.get(), x, y);
                        if (!std::isfinite(p.red) || !std::isfinite(p.green) || !std::isfinite(p.blue)) p = Rgb(0, 0, 0);
                        float want[3];
                        if (mode == 2) ToneDuiker(p.red, p.green, p.blue, p1, p2, gamma, want);
                        else ToneAccCh5(p.red, p.green, p.blue, max, p1, p2, gamma, want);
                        const BYTE* o = FreeImage_GetScanLine(out.get(), y) + 4 * x;
                        const int got[3] = {o[FI_RGBA_RED], o[FI_RGBA_GREEN], o[FI_RGBA_BLUE]};
                        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - FloatToByte(want[c])));
                    }
                EXPECT_LE(worst, 1) << "mode " << mode << " maximum " << top << " p1 " << p1 << " gamma " << gamma;
            }
        }
    }
}
