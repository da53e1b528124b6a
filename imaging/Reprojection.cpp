// Panorama reprojection: target pixel to direction, direction to source pixel,
// nearest sample. Coordinates grow with the scan-line index throughout.
#include "imaging/Reprojection.h"

#include "imaging/FinitePixels.h"
#include "imaging/Resample.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kPi = 3.14159265358979323846;
// Products with these differ from the divisions by at most a unit in the last
// place, far inside a pixel.
const double kInvPi = 1.0 / kPi, kInvTwoPi = 1.0 / (2.0 * kPi);

// The row loops get a second, wider build for processors with AVX2 (chosen
// when the program starts); both builds give the same bits, as the loops use
// no fused multiply-add.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define LANTERRA_ROW_LOOPS __attribute__((target_clones("avx2", "default"), flatten))
#else
#define LANTERRA_ROW_LOOPS
#endif

enum Layout { LONGLAT = 0, ANGULAR = 1, MIRRORBALL = 2, VCROSS = 3, HCROSS = 4, SLICED1 = 5, SLICED2 = 6 };

enum Face { FACE_ZP, FACE_ZN, FACE_YP, FACE_YN, FACE_XP, FACE_XN };

// Dominant axis with ties going to z, then y, then x; the zero vector (and
// anything not a number) takes the x < 0 face.
Face DominantFace(float x, float y, float z, float& X, float& Y, float& Z)
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    const float m = std::max(ax, std::max(ay, az));
    if (m > 0.0f) {
        X = x / m;
        Y = y / m;
        Z = z / m;
    } else {
        X = Y = Z = 0.0f;
    }
    int axis = 2;
    float best = az;
    if (ay > best) {
        axis = 1;
        best = ay;
    }
    if (ax > best) axis = 0;
    const float c = axis == 2 ? z : axis == 1 ? y : x;
    if (c > 0.0f) return axis == 2 ? FACE_ZP : axis == 1 ? FACE_YP : FACE_XP;
    if (c < 0.0f) return axis == 2 ? FACE_ZN : axis == 1 ? FACE_YN : FACE_XN;
    return FACE_XN;
}

// Polar coordinates of the centred disc layouts.
inline void DiscToDirection(double t, double p, double& x, double& y, double& z)
{
    const double st = std::sin(t);
    x = std::cos(p) * st;
    y = -st * std::sin(p);
    z = std::cos(t);
}

// Branch-free double-precision arctangent, arc cosine and sine/cosine for the
// row loops: within 1e-13 of the maths library, so that a sample lands on the
// same source pixel except where its position lies within a tiny fraction of
// a pixel of an edge, and inline so that a row's loop stays free of calls.
inline double AtanSeries(double a)
{
    // atan(a) for |a| <= tan(pi/8); the terms past a^29 add less than 5e-14.
    const double z = a * a;
    double p = -1.0 / 29.0;
    p = p * z + 1.0 / 27.0;
    p = p * z - 1.0 / 25.0;
    p = p * z + 1.0 / 23.0;
    p = p * z - 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z - 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z - 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z - 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z - 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    return a - a * z * p;
}

// atan2 of |y| and |x|, in [0, pi/2].
inline double FirstQuadrantAtan2(double ay, double ax)
{
    const double tanPi8 = 0.41421356237309504880;
    const double mx = ax > ay ? ax : ay, mn = ax > ay ? ay : ax;
    // Beyond tan(pi/8) the ratio is turned by pi/4: (a - 1) / (a + 1).
    const bool turned = mn > tanPi8 * mx;
    const double num = turned ? mn - mx : mn, den = turned ? mn + mx : mx;
    // Divisions stay outside the selects, which keeps the loops branch-free.
    const double q = num / (den > 0.0 ? den : 1.0);
    const double a = den > 0.0 ? q : 0.0;
    const double r = AtanSeries(a) + (turned ? kPi / 4.0 : 0.0);
    return ay > ax ? kPi / 2.0 - r : r;
}

// atan2 with the library's quadrants, signed zeros included.
inline double FastAtan2(double y, double x)
{
    const double r = FirstQuadrantAtan2(std::fabs(y), std::fabs(x));
    return std::copysign(std::copysign(1.0, x) < 0.0 ? kPi - r : r, y);
}

// FastAtan2(y, x) and FastAtan2(y, -x), the same bits, from one evaluation.
inline void FastAtan2BothSides(double y, double x, double& plain, double& mirrored)
{
    const double r = FirstQuadrantAtan2(std::fabs(y), std::fabs(x)), back = kPi - r;
    const bool negative = std::copysign(1.0, x) < 0.0;
    plain = std::copysign(negative ? back : r, y);
    mirrored = std::copysign(negative ? r : back, y);
}

inline double ClampUnit(double c) { return c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c; }

// acos of a value clamped to [-1, 1].
inline double FastAcos(double c)
{
    c = ClampUnit(c);
    return FastAtan2(std::sqrt((1.0 - c) * (1.0 + c)), c);
}

// sin and cos of t in [0, pi], the angle reduced with pi split in two parts
// so that sin(pi) is the library's 1.22e-16, not 0.
inline void FastSinCos0Pi(double t, double& s, double& c)
{
    const double piHi = 3.141592653589793116, piLo = 1.2246467991473532072e-16;
    const double halfHi = 1.5707963267948965580, halfLo = 6.123233995736766036e-17;
    const bool back = t > kPi / 2.0;
    const double b = back ? (piHi - t) + piLo : t; // in [0, pi/2]
    const bool swap = b > kPi / 4.0;
    const double e = swap ? (halfHi - b) + halfLo : b; // in [0, pi/4]
    const double z = e * e;
    double sp = -1.0 / 1307674368000.0; // sin: terms to e^15
    sp = sp * z + 1.0 / 6227020800.0;
    sp = sp * z - 1.0 / 39916800.0;
    sp = sp * z + 1.0 / 362880.0;
    sp = sp * z - 1.0 / 5040.0;
    sp = sp * z + 1.0 / 120.0;
    sp = sp * z - 1.0 / 6.0;
    const double se = e + e * z * sp;
    double cp = 1.0 / 20922789888000.0; // cos: terms to e^16
    cp = cp * z - 1.0 / 87178291200.0;
    cp = cp * z + 1.0 / 479001600.0;
    cp = cp * z - 1.0 / 3628800.0;
    cp = cp * z + 1.0 / 40320.0;
    cp = cp * z - 1.0 / 720.0;
    cp = cp * z + 1.0 / 24.0;
    cp = cp * z - 0.5;
    const double ce = 1.0 + z * cp;
    s = swap ? ce : se;
    const double cb = swap ? se : ce;
    c = back ? -cb : cb;
}

// Column or scan line of a position; not-a-number gives 0.
inline int SampleIndex(double pos, int n)
{
    if (std::isnan(pos)) return 0;
    const double p = std::max(0.0, std::min(static_cast<double>(n - 1), std::trunc(pos * n)));
    return static_cast<int>(p);
}

// Per-column terms of the target layout, computed once: cos and sin of 2 pi u
// for a lat-long target, 2u - 1 for the disc layouts.
struct TargetTables
{
    std::vector<double> cos2pu, sin2pu, disc;
};

// One tile line's directions and source positions, an array per coordinate,
// so that each stage is one loop over the line.
struct LineBuffers
{
    explicit LineBuffers(int n)
        : x(n), y(n), z(n), su(n), sv(n), shows(n), col(n), row(n), colX(n), rowY(n)
    {
    }
    std::vector<double> x, y, z, su, sv;
    std::vector<unsigned char> shows;
    // colX and rowY: the indices of the directions with x, or y, negated
    // (MirroredLongLatIndices).
    std::vector<int> col, row, colX, rowY;
};

// Directions of columns [j0, j1) of the line with v in layout `to`, at index
// j - j0; shows is 0 where a pixel lies off a cross.
LANTERRA_ROW_LOOPS void TargetDirections(int to, int N, int j0, int j1, double v, const TargetTables& t, LineBuffers& b)
{
    const int n = j1 - j0;
    double* x = b.x.data();
    double* y = b.y.data();
    double* z = b.z.data();
    unsigned char* shows = b.shows.data();
    std::fill(shows, shows + n, 1);
    switch (to) {
    case LONGLAT: {
        const double sinpv = std::sin(kPi * v), cospv = std::cos(kPi * v);
        const double* cu = t.cos2pu.data() + j0;
        const double* su = t.sin2pu.data() + j0;
        for (int i = 0; i < n; ++i) {
            x[i] = -cu[i] * sinpv;
            y[i] = cospv;
            z[i] = su[i] * sinpv;
        }
        return;
    }
    case ANGULAR:
    case MIRRORBALL: {
        // The polar angle p = atan2(c, d) only enters through its cosine and
        // sine, d / rho and c / rho; the mirror ball's t = 2 asin(rho) through
        // cos t = 1 - 2 rho^2 and sin t = 2 rho sqrt(1 - rho^2).
        const double sinPi = 1.2246467991473532072e-16; // the library's sin(pi)
        const double c = 2.0 * v - 1.0;
        const double* disc = t.disc.data() + j0;
        auto polar = [c](double d, double& rho, double& cp, double& sp) {
            rho = std::sqrt(c * c + d * d);
            const double inv = 1.0 / (rho > 0.0 ? rho : 1.0);
            const double dr = d * inv, cr = c * inv;
            cp = rho > 0.0 ? dr : 1.0;
            sp = rho > 0.0 ? cr : 0.0;
        };
        if (to == MIRRORBALL) {
            for (int i = 0; i < n; ++i) {
                double rho, cp, sp;
                polar(disc[i], rho, cp, sp);
                // Outside the ball (rho above 1, as the arcsine sees it) the
                // square root gives not-a-number.
                const double rest = (1.0 - rho) * (1.0 + rho);
                const double s = 2.0 * rho * std::sqrt(rest);
                const double st = rest == 0.0 ? sinPi : s;
                x[i] = cp * st;
                y[i] = -st * sp;
                z[i] = 1.0 - 2.0 * (rho * rho);
            }
            return;
        }
        for (int i = 0; i < n; ++i) {
            double rho, cp, sp, st, ct;
            polar(disc[i], rho, cp, sp);
            // Outside the disc the angle is clamped: those pixels look straight back.
            const double a = kPi * rho;
            FastSinCos0Pi(a < kPi ? a : kPi, st, ct);
            x[i] = cp * st;
            y[i] = -st * sp;
            z[i] = ct;
        }
        return;
    }
    default:
        break;
    }
    const float fv = static_cast<float>(v);
    for (int i = 0; i < n; ++i) {
        const float fu = static_cast<float>(static_cast<double>(j0 + i) / N);
        float fx, fy, fz;
        if (to == VCROSS) {
            shows[i] = VCrossToDirection(fu, fv, fx, fy, fz);
        } else if (to == HCROSS) {
            shows[i] = HCrossToDirection(fu, fv, fx, fy, fz);
        } else if (to == SLICED2 && static_cast<double>(j0 + i) / N < 1.0 / 3.0) {
            SlicedMapToDirection(fv / 12.0f, 6.0f * fu, fx, fy, fz);
        } else {
            SlicedMapToDirection(fu, fv, fx, fy, fz);
        }
        x[i] = fx;
        y[i] = fy;
        z[i] = fz;
    }
}

// Source positions (u', v') of the first n directions in layout `from`.
LANTERRA_ROW_LOOPS void SourcePositions(int from, int n, LineBuffers& b)
{
    const double* x = b.x.data();
    const double* y = b.y.data();
    const double* z = b.z.data();
    double* su = b.su.data();
    double* sv = b.sv.data();
    switch (from) {
    case LONGLAT:
        for (int i = 0; i < n; ++i) {
            su[i] = 0.5 - FastAtan2(z[i], x[i]) * kInvTwoPi;
            sv[i] = FastAcos(y[i]) * kInvPi;
        }
        return;
    case ANGULAR:
    case MIRRORBALL: {
        // cos p and sin p of p = atan2(y, x) as x / h and y / h; the mirror
        // ball's sin(acos(z) / 2) is sqrt((1 - z) / 2).
        const bool ball = from == MIRRORBALL;
        for (int i = 0; i < n; ++i) {
            const double h = std::sqrt(x[i] * x[i] + y[i] * y[i]);
            const double inv = 1.0 / (h > 0.0 ? h : 1.0);
            const double xh = x[i] * inv, yh = y[i] * inv;
            const double cp = h > 0.0 ? xh : std::copysign(1.0, x[i]);
            const double sp = h > 0.0 ? yh : 0.0;
            const double zc = std::min(1.0, std::max(-1.0, z[i]));
            const double r = ball ? std::sqrt((1.0 - zc) * 0.5) : FastAcos(zc) * kInvPi;
            su[i] = (cp * r + 1.0) / 2.0;
            sv[i] = (1.0 - sp * r) / 2.0;
        }
        return;
    }
    default:
        break;
    }
    for (int i = 0; i < n; ++i) {
        float fu, fv;
        const float fx = static_cast<float>(x[i]), fy = static_cast<float>(y[i]), fz = static_cast<float>(z[i]);
        switch (from) {
        case VCROSS: DirectionToVCross(fx, fy, fz, fu, fv); break;
        case HCROSS: DirectionToHCross(fx, fy, fz, fu, fv); break;
        case SLICED1: DirectionToSlicedMap1(fx, fy, fz, fu, fv); break;
        default: DirectionToSlicedMap2(fx, fy, fz, fu, fv); break;
        }
        su[i] = fu;
        sv[i] = fv;
    }
}

// The cell a face occupies in a cross layout, as (u0, u1, v0, v1).
struct Cell
{
    double u0, u1, v0, v1;
};

Cell CrossCell(int layout, Face face)
{
    const double t = 1.0 / 3.0, tt = 2.0 / 3.0;
    if (layout == HCROSS) {
        switch (face) {
        case FACE_ZP: return {0.0, 0.25, t, tt};
        case FACE_XP: return {0.25, 0.5, t, tt};
        case FACE_ZN: return {0.5, 0.75, t, tt};
        case FACE_XN: return {0.75, 1.0, t, tt};
        case FACE_YP: return {0.25, 0.5, 0.0, t};
        case FACE_YN: return {0.25, 0.5, tt, 1.0};
        }
    }
    switch (face) {
    case FACE_ZP: return {0.0, t, 0.5, 0.75};
    case FACE_XP: return {t, tt, 0.5, 0.75};
    case FACE_ZN: return {tt, 1.0, 0.5, 0.75};
    case FACE_YP: return {t, tt, 0.25, 0.5};
    case FACE_YN: return {t, tt, 0.75, 1.0};
    case FACE_XN: return {t, tt, 0.0, 0.25};
    }
    return {0.0, 1.0, 0.0, 1.0};
}

// Keeps a sample index on the pixels whose centres lie in [a, b] of n: a
// direction on a face edge must not round onto the black beyond the cross.
inline int KeepInCell(int index, double a, double b, int n)
{
    const int lo = static_cast<int>(std::ceil(a * n - 0.5)), hi = static_cast<int>(std::floor(b * n - 0.5));
    if (lo > hi) return index;
    return std::max(lo, std::min(hi, index));
}

// Sample (col, row) of position (su, sv) on a W x H source; on a cross it
// stays on the face of direction (x, y, z).
inline void SampleOnFace(int from, double x, double y, double z, double su, double sv, int W, int H, int& col,
                         int& row)
{
    col = SampleIndex(su, W);
    row = SampleIndex(sv, H);
    if (from == HCROSS || from == VCROSS) {
        float X, Y, Z;
        const Cell c = CrossCell(from, DominantFace(static_cast<float>(x), static_cast<float>(y),
                                                    static_cast<float>(z), X, Y, Z));
        col = KeepInCell(col, c.u0, c.u1, W);
        row = KeepInCell(row, c.v0, c.v1, H);
    }
}

// Source pixel (column, scan line) of direction (x, y, z) at position (su, sv)
// in layout `from`.
inline void SourcePixel(int from, double x, double y, double z, double su, double sv, int n, int& col, int& row)
{
    // A direction that is not a number has no place in any layout: it takes
    // the first pixel (the cube layouts would put it in the middle of a face).
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        col = row = 0;
        return;
    }
    SampleOnFace(from, x, y, z, su, sv, n, n, col, row);
}

// Index of position s on n = last + 1 pixels; the position clamped before the
// truncating conversion gives what clamping the truncated index gives.
inline int ClampedIndex(double s, int n, double last)
{
    double p = s * n;
    p = p > 0.0 ? p : 0.0; // also not-a-number
    p = p < last ? p : last;
    return static_cast<int>(p);
}

// SourcePixel of the first n entries for a layout other than a cross, in one
// loop.
LANTERRA_ROW_LOOPS void SourceIndices(int n, int N, LineBuffers& b)
{
    const double last = static_cast<double>(N - 1);
    const double* __restrict x = b.x.data();
    const double* __restrict y = b.y.data();
    const double* __restrict z = b.z.data();
    const double* __restrict su = b.su.data();
    const double* __restrict sv = b.sv.data();
    int* __restrict col = b.col.data();
    int* __restrict row = b.row.data();
    for (int i = 0; i < n; ++i) {
        const bool none = (x[i] != x[i]) | (y[i] != y[i]) | (z[i] != z[i]);
        const int c = ClampedIndex(su[i], N, last), r = ClampedIndex(sv[i], N, last);
        col[i] = none ? 0 : c;
        row[i] = none ? 0 : r;
    }
}

// A lat-long source's pixel indices of the first n directions (col, row) and
// of the same directions with x negated (colX, row) and with y negated (col,
// rowY), in the bits SourcePositions and SourceIndices give each of them:
// atan2(z, x) and acos(y) are evaluated once for both signs.
LANTERRA_ROW_LOOPS void MirroredLongLatIndices(int n, int N, LineBuffers& b)
{
    const double last = static_cast<double>(N - 1);
    const double* __restrict x = b.x.data();
    const double* __restrict y = b.y.data();
    const double* __restrict z = b.z.data();
    int* __restrict col = b.col.data();
    int* __restrict row = b.row.data();
    int* __restrict colX = b.colX.data();
    int* __restrict rowY = b.rowY.data();
    for (int i = 0; i < n; ++i) {
        double a, aX;
        FastAtan2BothSides(z[i], x[i], a, aX);
        // acos(-c) is atan2(s, -c) with the same s: 1 - (-c) is 1 + c exactly.
        const double c = ClampUnit(y[i]);
        double p, pY;
        FastAtan2BothSides(std::sqrt((1.0 - c) * (1.0 + c)), c, p, pY);
        const bool none = (x[i] != x[i]) | (y[i] != y[i]) | (z[i] != z[i]);
        const int cu = ClampedIndex(0.5 - a * kInvTwoPi, N, last), cuX = ClampedIndex(0.5 - aX * kInvTwoPi, N, last);
        const int rv = ClampedIndex(p * kInvPi, N, last), rvY = ClampedIndex(pY * kInvPi, N, last);
        col[i] = none ? 0 : cu;
        colX[i] = none ? 0 : cuX;
        row[i] = none ? 0 : rv;
        rowY[i] = none ? 0 : rvY;
    }
}

inline bool KnownLayout(int kind) { return kind >= LONGLAT && kind <= SLICED2; }

} // namespace

void WrapUV(double u, double v, double& outU, double& outV)
{
    auto wrap = [](double a) {
        double f = std::fmod(a, 1.0);
        if (f < 0.0) f += 1.0;
        // A tiny negative value rounds up to exactly 1; NaN and infinities have no place.
        if (!(f >= 0.0 && f < 1.0)) f = 0.0;
        return f;
    };
    outU = wrap(u);
    outV = wrap(v);
}

void NormalizeVector(double& x, double& y, double& z)
{
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0) {
        x /= len;
        y /= len;
        z /= len;
    }
}

void NormalizeVector(float& x, float& y, float& z)
{
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len > 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
}

double ClampToRange(double value, double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    return value < lo ? lo : value > hi ? hi : value;
}

float ClampToRange(float value, float a, float b)
{
    const float lo = std::min(a, b), hi = std::max(a, b);
    return value < lo ? lo : value > hi ? hi : value;
}

void AngularToDirection(double u, double v, double& x, double& y, double& z)
{
    const double c = 2.0 * v - 1.0, d = 2.0 * u - 1.0;
    const double t = ClampToRange(kPi * std::sqrt(c * c + d * d), 0.0, kPi);
    DiscToDirection(t, std::atan2(c, d), x, y, z);
}

void MirrorBallToDirection(double u, double v, double& x, double& y, double& z)
{
    const double c = 2.0 * v - 1.0, d = 2.0 * u - 1.0;
    const double t = 2.0 * std::asin(std::sqrt(c * c + d * d));
    DiscToDirection(t, std::atan2(c, d), x, y, z);
}

bool HCrossToDirection(float u, float v, float& x, float& y, float& z)
{
    const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
    float X, Y, Z;
    bool inside = true;
    if (v >= third && v <= twoThirds) {
        Y = 6.0f * (v - 0.5f);
        if (u <= 0.25f) {
            X = 8.0f * (u - 0.125f);
            Z = 1.0f;
        } else if (u <= 0.5f) {
            X = 1.0f;
            Z = 8.0f * (0.375f - u);
        } else if (u <= 0.75f) {
            X = 8.0f * (0.625f - u);
            Z = -1.0f;
        } else {
            X = -1.0f;
            Z = 8.0f * (u - 0.875f);
        }
    } else {
        Z = 8.0f * (0.375f - ClampToRange(u, 0.25f, 0.5f));
        if (v > twoThirds) {
            Y = 1.0f;
            X = 6.0f * (5.0f / 6.0f - ClampToRange(v, twoThirds, 1.0f));
        } else {
            Y = -1.0f;
            X = 6.0f * (ClampToRange(v, 0.0f, third) - 1.0f / 6.0f);
        }
        inside = u >= 0.25f && u <= 0.5f;
    }
    x = X;
    y = -Y;
    z = Z;
    NormalizeVector(x, y, z);
    return inside;
}

bool VCrossToDirection(float u, float v, float& x, float& y, float& z)
{
    const float third = 1.0f / 3.0f, twoThirds = 2.0f / 3.0f;
    const float c = 1.0f - u, d = 1.0f - v;
    float s, P, Q;
    bool inside = true;
    if (c >= third && c <= twoThirds) {
        s = 6.0f * (c - 0.5f);
        if (d <= 0.25f) {
            P = 1.0f;
            Q = 8.0f * (d - 0.125f);
        } else if (d <= 0.5f) {
            P = 3.0f - 8.0f * d;
            Q = 1.0f;
        } else if (d <= 0.75f) {
            P = -1.0f;
            Q = 8.0f * (0.625f - d);
        } else {
            P = 8.0f * (d - 0.875f);
            Q = -1.0f;
        }
    } else {
        P = 3.0f - 8.0f * ClampToRange(d, 0.25f, 0.5f);
        if (c > twoThirds) {
            s = 1.0f;
            Q = 5.0f - 6.0f * ClampToRange(c, twoThirds, 1.0f);
        } else {
            s = -1.0f;
            Q = 6.0f * ClampToRange(c, 0.0f, third) - 1.0f;
        }
        inside = d >= 0.25f && d <= 0.5f;
    }
    x = Q;
    y = -P;
    z = s;
    NormalizeVector(x, y, z);
    return inside;
}

void SlicedMapToDirection(float u, float v, float& x, float& y, float& z)
{
    const float c = 6.0f * u, b = 2.0f * (v - 0.5f);
    float X, Y, Z;
    if (c <= 1.0f) {
        X = 2.0f * (c - 0.5f);
        Y = b;
        Z = -1.0f;
    } else if (c <= 2.0f) {
        X = 1.0f;
        Y = b;
        Z = 2.0f * (c - 1.5f);
    } else if (c <= 3.0f) {
        X = 2.0f * (2.5f - c);
        Y = b;
        Z = 1.0f;
    } else if (c <= 4.0f) {
        X = -1.0f;
        Y = b;
        Z = 2.0f * (3.5f - c);
    } else if (c <= 5.0f) {
        X = b;
        Y = 1.0f;
        Z = 2.0f * (4.5f - c);
    } else {
        X = 2.0f * (5.5f - c);
        Y = -1.0f;
        Z = b;
    }
    x = X;
    y = -Y;
    z = Z;
    NormalizeVector(x, y, z);
}

void DirectionToHCross(float x, float y, float z, float& u, float& v)
{
    float X, Y, Z;
    switch (DominantFace(x, y, z, X, Y, Z)) {
    case FACE_ZP: u = 0.125f + X / 8.0f; v = 0.5f - Y / 6.0f; break;
    case FACE_ZN: u = 0.625f - X / 8.0f; v = 0.5f - Y / 6.0f; break;
    case FACE_YP: u = 0.375f - Z / 8.0f; v = 1.0f / 6.0f + X / 6.0f; break;
    case FACE_YN: u = 0.375f - Z / 8.0f; v = 5.0f / 6.0f - X / 6.0f; break;
    case FACE_XP: u = 0.375f - Z / 8.0f; v = 0.5f - Y / 6.0f; break;
    case FACE_XN: u = 0.875f + Z / 8.0f; v = 0.5f - Y / 6.0f; break;
    }
}

void DirectionToVCross(float x, float y, float z, float& u, float& v)
{
    float X, Y, Z;
    switch (DominantFace(x, y, z, X, Y, Z)) {
    case FACE_ZP: u = 1.0f / 6.0f + X / 6.0f; v = 0.625f - Y / 8.0f; break;
    case FACE_ZN: u = 5.0f / 6.0f - X / 6.0f; v = 0.625f - Y / 8.0f; break;
    case FACE_YP: u = 0.5f - Z / 6.0f; v = 0.375f + X / 8.0f; break;
    case FACE_YN: u = 0.5f - Z / 6.0f; v = 0.875f - X / 8.0f; break;
    case FACE_XP: u = 0.5f - Z / 6.0f; v = 0.625f - Y / 8.0f; break;
    case FACE_XN: u = 0.5f - Z / 6.0f; v = 0.125f + Y / 8.0f; break;
    }
}

void DirectionToSlicedMap1(float x, float y, float z, float& u, float& v)
{
    float X, Y, Z;
    switch (DominantFace(x, y, z, X, Y, Z)) {
    case FACE_ZP: u = 5.0f / 12.0f - X / 12.0f; v = 0.5f - Y / 2.0f; break;
    case FACE_ZN: u = 1.0f / 12.0f + X / 12.0f; v = 0.5f - Y / 2.0f; break;
    case FACE_YP: u = 11.0f / 12.0f + Z / 12.0f; v = 0.5f + X / 2.0f; break;
    case FACE_YN: u = 0.75f - Z / 12.0f; v = 0.5f + X / 2.0f; break;
    case FACE_XP: u = 0.25f + Z / 12.0f; v = 0.5f - Y / 2.0f; break;
    case FACE_XN: u = 7.0f / 12.0f - Z / 12.0f; v = 0.5f - Y / 2.0f; break;
    }
}

void DirectionToSlicedMap2(float x, float y, float z, float& u, float& v)
{
    float X, Y, Z;
    switch (DominantFace(x, y, z, X, Y, Z)) {
    case FACE_ZP: u = 0.5f - Y / 2.0f; v = 5.0f / 12.0f - X / 12.0f; break;
    case FACE_ZN: u = 0.5f - Y / 2.0f; v = 1.0f / 12.0f + X / 12.0f; break;
    case FACE_YP: u = 11.0f / 12.0f + Z / 12.0f; v = 0.5f + X / 2.0f; break;
    case FACE_YN: u = 0.75f - Z / 12.0f; v = 0.5f + X / 2.0f; break;
    case FACE_XP: u = 0.25f + Z / 12.0f; v = 0.5f - Y / 2.0f; break;
    case FACE_XN: u = 7.0f / 12.0f - Z / 12.0f; v = 0.5f - Y / 2.0f; break;
    }
}

namespace {

// ---- the steps of ReprojectImage ---------------------------------------------

// The N x N working square read through scan lines: a 2:1 map (either way
// round) stretches by doubling rows or columns, so it is read through the
// source itself with halved indices; other shapes get the box rescale, kept
// in `stretched`. Empty when memory runs out.
std::vector<const FIRGBF*> SquareLines(FIBITMAP* source, int W, int H, ImagePtr& stretched)
{
    const int N = std::max(W, H);
    const bool wide = W == 2 * H, tall = H == 2 * W;
    FIBITMAP* square = source;
    if (W != H && !wide && !tall) {
        stretched = RescaleFloatRGB(source, N, N, FILTER_BOX);
        if (!stretched) return {};
        square = stretched.get();
    }
    std::vector<const FIRGBF*> lines(N);
    for (int s = 0; s < N; ++s)
        lines[s] = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(square, wide ? s / 2 : s));
    return lines;
}

TargetTables MakeTargetTables(int to, int N)
{
    TargetTables tables;
    if (to == LONGLAT) {
        tables.cos2pu.resize(N);
        tables.sin2pu.resize(N);
        for (int j = 0; j < N; ++j) {
            const double u = static_cast<double>(j) / N;
            tables.cos2pu[j] = std::cos(2.0 * kPi * u);
            tables.sin2pu[j] = std::sin(2.0 * kPi * u);
        }
    } else if (to == ANGULAR || to == MIRRORBALL) {
        tables.disc.resize(N);
        for (int j = 0; j < N; ++j) tables.disc[j] = 2.0 * (static_cast<double>(j) / N) - 1.0;
    }
    return tables;
}

inline FIRGBF PairMean(const FIRGBF& a, const FIRGBF& b)
{
    return FIRGBF{static_cast<float>(0.5 * a.red + 0.5 * b.red), static_cast<float>(0.5 * a.green + 0.5 * b.green),
                  static_cast<float>(0.5 * a.blue + 0.5 * b.blue)};
}

// The four pixels of each sample of a quarter line's columns [j0, j1 <= M),
// index i for column j = j0 + i: a at column j, b at column N - j, c and d
// the same on the mirror line.
struct Quads
{
    explicit Quads(int n) : a(n), b(n), c(n), d(n) {}
    std::vector<FIRGBF> a, b, c, d;
};

// One reprojection of a W x H source through its N x N working square into
// the image returned: the N x N result is squeezed back the way the source
// was stretched (pairs of its rows or columns averaged straight into `dst`);
// only other shapes keep the whole square for the box rescale.
struct Reprojector
{
    int from, to, W, H, N;
    bool wide, tall;
    int colShift;                          // 1: a tall map's columns are read halved
    std::vector<const FIRGBF*> squareLine; // scan line s of the working square
    TargetTables tables;
    FIBITMAP* dst;

    FIRGBF* OutLine(int y) const { return reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(dst, y)); }

    // Columns [j0, j1) of scan line k - 1 of the square, computed with v = k / N.
    void ComputeLine(int line, FIRGBF* o, int j0, int j1, LineBuffers& b) const
    {
        const double v = static_cast<double>(line + 1) / N;
        TargetDirections(to, N, j0, j1, v, tables, b);
        SourcePositions(from, j1 - j0, b);
        if (from == HCROSS || from == VCROSS) {
            for (int i = 0; i < j1 - j0; ++i)
                SourcePixel(from, b.x[i], b.y[i], b.z[i], b.su[i], b.sv[i], N, b.col[i], b.row[i]);
        } else {
            SourceIndices(j1 - j0, N, b);
        }
        // A sample that is not finite counts as black, as off a cross.
        for (int j = j0; j < j1; ++j) {
            const int i = j - j0;
            if (b.shows[i])
                CopyFiniteOrBlack(&squareLine[b.row[i]][b.col[i] >> colShift].red, &o[j].red);
            else
                o[j].red = o[j].green = o[j].blue = 0.0f;
        }
    }

    // Square scan lines [lo, hi), columns [j0, j1), into the image returned
    // (lo, hi even for a wide map, whose result row y is the mean of lines 2y
    // and 2y + 1; j0, j1 even for a tall one, whose column x is the mean of
    // columns 2x and 2x + 1).
    void ComputeTile(int lo, int hi, int j0, int j1, std::vector<FIRGBF>& a, std::vector<FIRGBF>& b,
                     LineBuffers& buffers) const
    {
        for (int line = lo; line < hi; ++line) {
            if (wide) {
                ComputeLine(line, a.data(), j0, j1, buffers);
                ComputeLine(++line, b.data(), j0, j1, buffers);
                FIRGBF* o = OutLine(line / 2);
                for (int x = j0; x < j1; ++x) o[x] = PairMean(a[x], b[x]);
            } else if (tall) {
                ComputeLine(line, a.data(), j0, j1, buffers);
                FIRGBF* o = OutLine(line);
                for (int x = j0 / 2; x < j1 / 2; ++x) o[x] = PairMean(a[2 * x], a[2 * x + 1]);
            } else {
                ComputeLine(line, OutLine(line), j0, j1, buffers);
            }
        }
    }

    // A lat-long source seen from a disc layout is symmetric: column N - j of
    // the square shows column j's direction with x negated, scan line
    // N - 2 - s scan line s's with y negated (their 2u - 1 and 2v - 1 are
    // negatives), and the source pixel of a negated direction comes from the
    // same arctangents (MirroredLongLatIndices). So a quarter of the square
    // is worked out and four pixels are taken from each sample: columns
    // [0, M) and their mirrors N - j, j in [1, N - M]; for a square, scan
    // lines [0, N / 2) and their mirrors, the last line N - 1 on its own; for
    // a wide map result rows r in [0, H / 2), made of lines 2r and 2r + 1,
    // and their mirrors H - 2 - r, made of the mirrors of lines 2r + 2 and
    // 2r + 1, the last row H - 1 on its own. Only where the tables are exact
    // negatives of each other (N a power of two), so that the bits are those
    // of the direct computation.
    int QuarterColumns() const { return N / 2 + 1; }

    bool Mirrored() const
    {
        const int n = N;
        auto lineC = [n](int line) { return 2.0 * (static_cast<double>(line + 1) / n) - 1.0; };
        bool mirrored = from == LONGLAT && (to == ANGULAR || to == MIRRORBALL) && !tall && N >= 4;
        for (int j = 1; mirrored && j < N; ++j) mirrored = tables.disc[N - j] == -tables.disc[j];
        for (int line = 0; mirrored && line <= N - 2; ++line) mirrored = lineC(N - 2 - line) == -lineC(line);
        return mirrored;
    }

    void ComputeQuarterLine(int line, int j0, int j1, LineBuffers& lb, Quads& q) const
    {
        const int n = j1 - j0;
        TargetDirections(to, N, j0, j1, static_cast<double>(line + 1) / N, tables, lb);
        MirroredLongLatIndices(n, N, lb);
        for (int i = 0; i < n; ++i) {
            const FIRGBF* r = squareLine[lb.row[i]];
            const FIRGBF* rY = squareLine[lb.rowY[i]];
            CopyFiniteOrBlack(&r[lb.col[i]].red, &q.a[i].red);
            CopyFiniteOrBlack(&r[lb.colX[i]].red, &q.b[i].red);
            CopyFiniteOrBlack(&rY[lb.col[i]].red, &q.c[i].red);
            CopyFiniteOrBlack(&rY[lb.colX[i]].red, &q.d[i].red);
        }
    }

    // Columns j0 + i and N - (j0 + i) of result row o from the lines' sets p and q.
    void PutPairs(FIRGBF* o, int j0, int j1, const std::vector<FIRGBF>& p, const std::vector<FIRGBF>& pX,
                  const std::vector<FIRGBF>* q, const std::vector<FIRGBF>* qX) const
    {
        const int lastPaired = N - QuarterColumns();
        const int p0 = std::max(j0, 1), p1 = std::min(j1, lastPaired + 1);
        if (q) {
            for (int j = j0; j < j1; ++j) o[j] = PairMean(p[j - j0], (*q)[j - j0]);
            for (int j = p0; j < p1; ++j) o[N - j] = PairMean(pX[j - j0], (*qX)[j - j0]);
        } else {
            std::copy(p.begin(), p.begin() + (j1 - j0), o + j0);
            for (int j = p0; j < p1; ++j) o[N - j] = pX[j - j0];
        }
    }

    // Result rows (wide) or square lines [lo, hi) of the quarter, columns [j0, j1).
    void ComputeQuarterTile(int lo, int hi, int j0, int j1, LineBuffers& lb, Quads& cur, Quads& prev) const
    {
        if (!wide) {
            for (int line = lo; line < hi; ++line) {
                ComputeQuarterLine(line, j0, j1, lb, cur);
                PutPairs(OutLine(line), j0, j1, cur.a, cur.b, nullptr, nullptr);
                if (N - 2 - line != line) PutPairs(OutLine(N - 2 - line), j0, j1, cur.c, cur.d, nullptr, nullptr);
            }
            return;
        }
        for (int line = 2 * lo; line <= 2 * hi; ++line) {
            ComputeQuarterLine(line, j0, j1, lb, cur);
            const int r = line / 2;
            if (line % 2 == 1) {
                PutPairs(OutLine(r), j0, j1, prev.a, prev.b, &cur.a, &cur.b);
            } else if (line > 2 * lo && H - 1 - r != r - 1) {
                PutPairs(OutLine(H - 1 - r), j0, j1, cur.c, cur.d, &prev.c, &prev.d);
            }
            std::swap(cur, prev);
        }
    }

    // The mirrored road: the last row (two lines of a wide map) first, then
    // the quarter in blocks of about two million samples, each in tiles as in
    // RunRows.
    void RunMirrored(ProgressScope& bar) const
    {
        const int M = QuarterColumns();
        const int tileColumns = 256, tileRows = wide ? 16 : 32;
        const int quarter = wide ? H / 2 : N / 2;
        const int perRow = wide ? 4 : 2; // square lines a quarter row or line stands for
        const int block = std::max(tileRows, (2097152 / perRow / N) / tileRows * tileRows);
        const int columnTiles = (M + tileColumns - 1) / tileColumns;
        int reported = 0;
        auto stepTo = [&](int lines) {
            for (; reported < std::min(N, lines); ++reported) bar.Step(100.0 * reported / N);
        };
        stepTo(wide ? 2 : 1);
        {
            std::vector<FIRGBF> a(N), b(N);
            LineBuffers buffers(tileColumns);
            for (int j0 = 0; j0 < N; j0 += tileColumns) {
                const int j1 = std::min(N, j0 + tileColumns);
                if (wide) {
                    ComputeLine(N - 2, a.data(), j0, j1, buffers);
                    ComputeLine(N - 1, b.data(), j0, j1, buffers);
                    FIRGBF* o = OutLine(H - 1);
                    for (int x = j0; x < j1; ++x) o[x] = PairMean(a[x], b[x]);
                } else {
                    ComputeLine(N - 1, OutLine(N - 1), j0, j1, buffers);
                }
            }
        }
        for (int first = 0; first < quarter; first += block) {
            const int end = std::min(quarter, first + block);
            stepTo((wide ? 2 : 1) + perRow * end);
            const int rowTiles = (end - first + tileRows - 1) / tileRows;
            const int grain = static_cast<double>(N) * N < 65536.0 ? rowTiles * columnTiles : 1;
            ParallelRanges(0, rowTiles * columnTiles, grain, [&](int lo, int hi) {
                LineBuffers buffers(tileColumns);
                Quads cur(tileColumns), prev(tileColumns);
                for (int t = lo; t < hi; ++t) {
                    const int r0 = first + (t / columnTiles) * tileRows, j0 = (t % columnTiles) * tileColumns;
                    ComputeQuarterTile(r0, std::min(end, r0 + tileRows), j0, std::min(M, j0 + tileColumns), buffers,
                                       cur, prev);
                }
            });
        }
        stepTo(N);
    }

    // Square lines [0, first] from the top (k = N) down in blocks; each
    // block's steps are reported before its rows are shared out among
    // threads, in tiles: a tile's samples lie close together in the source,
    // which a whole row of a large map does not. Blocks of about two million
    // samples keep the bar moving; within a block the tiles go one at a time
    // to whichever thread is free.
    void RunRows(int top, ProgressScope& bar) const
    {
        const int tileLines = 32, tileColumns = 256;
        const int block = std::max(tileLines, (2097152 / N) / tileLines * tileLines);
        const int columnTiles = (N + tileColumns - 1) / tileColumns;
        for (int first = top; first >= 0; first -= block) {
            const int last = std::max(0, first - block + 1);
            for (int line = first; line >= last; --line) bar.Step(100.0 * (N - 1 - line) / N);
            const int lineTiles = (first + 1 - last + tileLines - 1) / tileLines;
            // Maps under 64k samples stay on one thread.
            const int grain = static_cast<double>(N) * N < 65536.0 ? lineTiles * columnTiles : 1;
            ParallelRanges(0, lineTiles * columnTiles, grain, [&](int lo, int hi) {
                std::vector<FIRGBF> a(wide || tall ? N : 0), b(wide ? N : 0);
                LineBuffers buffers(tileColumns);
                for (int t = lo; t < hi; ++t) {
                    const int l0 = last + (t / columnTiles) * tileLines, j0 = (t % columnTiles) * tileColumns;
                    ComputeTile(l0, std::min(first + 1, l0 + tileLines), j0, std::min(N, j0 + tileColumns), a, b,
                                buffers);
                }
            });
        }
    }
};

} // namespace

ImagePtr ReprojectImage(FIBITMAP* source, int from, int to, ProgressSink* progress)
{
    if (!source || !KnownLayout(from) || !KnownLayout(to)) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(source));
    const int H = static_cast<int>(FreeImage_GetHeight(source));
    if (W <= 0 || H <= 0) return nullptr;

    const FloatRGBView view(source);
    if (!view) return nullptr;
    Reprojector r;
    r.from = from;
    r.to = to;
    r.W = W;
    r.H = H;
    r.N = std::max(W, H);
    r.wide = W == 2 * H;
    r.tall = H == 2 * W;
    r.colShift = r.tall ? 1 : 0;
    ImagePtr stretched;
    r.squareLine = SquareLines(view.get(), W, H, stretched);
    if (r.squareLine.empty()) return nullptr;
    const bool squeezedWhole = W == H || r.wide || r.tall;
    ImagePtr out = NewImage(FIT_RGBF, squeezedWhole ? W : r.N, squeezedWhole ? H : r.N);
    if (!out) return nullptr;
    r.dst = out.get();
    r.tables = MakeTargetTables(to, r.N);

    {
        ProgressScope bar(progress);
        const bool mirrored = r.Mirrored();
        if (mirrored) r.RunMirrored(bar);
        r.RunRows(mirrored ? -1 : r.N - 1, bar);
    }
    if (squeezedWhole) return out;
    return RescaleFloatRGB(out.get(), W, H, FILTER_BOX);
}

namespace {

// ---- the averaged reprojection -----------------------------------------------

// Samples a pixel takes each way at most: a 360 x 180 map of a 16384-wide
// cross still gets more than one a source pixel.
const int kAveragedSamplesMax = 48;

// Direction of the point (u, v) in layout `to`; false where a cross shows
// nothing or a mirror ball has no direction.
bool NodeDirection(int to, double u, double v, double& x, double& y, double& z)
{
    switch (to) {
    case LONGLAT: {
        const double s = std::sin(kPi * v);
        x = -std::cos(2.0 * kPi * u) * s;
        y = std::cos(kPi * v);
        z = std::sin(2.0 * kPi * u) * s;
        return true;
    }
    case ANGULAR: AngularToDirection(u, v, x, y, z); return true;
    case MIRRORBALL:
        MirrorBallToDirection(u, v, x, y, z);
        return !std::isnan(x) && !std::isnan(y) && !std::isnan(z);
    default: break;
    }
    const float fu = static_cast<float>(u), fv = static_cast<float>(v);
    float fx, fy, fz;
    bool shows = true;
    if (to == VCROSS) shows = VCrossToDirection(fu, fv, fx, fy, fz);
    else if (to == HCROSS) shows = HCrossToDirection(fu, fv, fx, fy, fz);
    else if (to == SLICED2 && u < 1.0 / 3.0) SlicedMapToDirection(fv / 12.0f, 6.0f * fu, fx, fy, fz);
    else SlicedMapToDirection(fu, fv, fx, fy, fz);
    x = fx;
    y = fy;
    z = fz;
    return shows;
}

// The source pixel (column, scan line) of a direction in layout `from` on a
// W x H source, by the nearest-sample rules of ReprojectImage.
void NodeSource(int from, double x, double y, double z, int W, int H, int& col, int& row)
{
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        col = row = 0;
        return;
    }
    double su = 0.0, sv = 0.0;
    if (from == LONGLAT) {
        su = 0.5 - std::atan2(z, x) * kInvTwoPi;
        sv = std::acos(ClampUnit(y)) * kInvPi;
    } else if (from == ANGULAR || from == MIRRORBALL) {
        const double h = std::sqrt(x * x + y * y);
        const double cp = h > 0.0 ? x / h : std::copysign(1.0, x), sp = h > 0.0 ? y / h : 0.0;
        const double zc = ClampUnit(z);
        const double r = from == MIRRORBALL ? std::sqrt((1.0 - zc) * 0.5) : std::acos(zc) * kInvPi;
        su = (cp * r + 1.0) / 2.0;
        sv = (1.0 - sp * r) / 2.0;
    } else {
        float fu, fv;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
        switch (from) {
        case VCROSS: DirectionToVCross(fx, fy, fz, fu, fv); break;
        case HCROSS: DirectionToHCross(fx, fy, fz, fu, fv); break;
        case SLICED1: DirectionToSlicedMap1(fx, fy, fz, fu, fv); break;
        default: DirectionToSlicedMap2(fx, fy, fz, fu, fv); break;
        }
        su = fu;
        sv = fv;
    }
    SampleOnFace(from, x, y, z, su, sv, W, H, col, row);
}

} // namespace

ImagePtr ReprojectAveraged(FIBITMAP* source, int from, int to, int width, int height, ProgressSink* progress)
{
    if (!source || !KnownLayout(from) || !KnownLayout(to) || width <= 0 || height <= 0) return nullptr;
    const FloatRGBView view(source);
    if (!view) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(view.get()));
    const int H = static_cast<int>(FreeImage_GetHeight(view.get()));
    if (W <= 0 || H <= 0) return nullptr;
    ImagePtr out = NewImage(FIT_RGBF, width, height);
    if (!out) return nullptr;
    std::vector<const FIRGBF*> line(H);
    for (int s = 0; s < H; ++s) line[s] = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(view.get(), s));

    // Samples a pixel each way: three for every source pixel the pixel spans
    // on average; source pixels are up to twice as dense in places (a cube
    // face's edges), which still gives each of them a sample or more.
    const double across = std::sqrt(static_cast<double>(W) * H / (static_cast<double>(width) * height));
    const int k = std::max(1, std::min(kAveragedSamplesMax, static_cast<int>(std::ceil(3.0 * across))));
    // A lat-long map's samples take their sines and cosines from tables: one
    // entry a sample column, and a row's k samples.
    const int columns = width * k;
    std::vector<double> cosU, sinU;
    if (to == LONGLAT) {
        cosU.resize(columns);
        sinU.resize(columns);
        for (int i = 0; i < columns; ++i) {
            const double u = (i + 0.5) / columns;
            cosU[i] = std::cos(2.0 * kPi * u);
            sinU[i] = std::sin(2.0 * kPi * u);
        }
    }
    struct RowTerms
    {
        std::vector<double> sinV, cosV;
    };
    auto rowTerms = [&](int s, RowTerms& t) {
        t.sinV.resize(k);
        t.cosV.resize(k);
        for (int b = 0; b < k; ++b) {
            const double v = (s + (b + 0.5) / k) / height;
            t.sinV[b] = std::sin(kPi * v);
            t.cosV[b] = std::cos(kPi * v);
        }
    };
    auto pixel = [&](int col, int s, const RowTerms& t, FIRGBF& o) {
        double sum[3] = {0.0, 0.0, 0.0};
        int count = 0;
        for (int b = 0; b < k; ++b) {
            const double v = (s + (b + 0.5) / k) / height;
            for (int a = 0; a < k; ++a) {
                double x, y, z;
                if (to == LONGLAT) {
                    const int i = col * k + a;
                    x = -cosU[i] * t.sinV[b];
                    y = t.cosV[b];
                    z = sinU[i] * t.sinV[b];
                } else if (!NodeDirection(to, (col + (a + 0.5) / k) / width, v, x, y, z)) {
                    continue;
                }
                int c, r;
                NodeSource(from, x, y, z, W, H, c, r);
                float p[3];
                ReadFinitePixel(&line[r][c].red, p);
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
                ++count;
            }
        }
        if (count > 0) {
            o.red = static_cast<float>(sum[0] / count);
            o.green = static_cast<float>(sum[1] / count);
            o.blue = static_cast<float>(sum[2] / count);
            return;
        }
        // No sample shows: the pixel is what its centre shows, black off a
        // cross, the source's first pixel off a mirror ball.
        double x, y, z;
        if (NodeDirection(to, (col + 0.5) / width, (s + 0.5) / height, x, y, z) || to == MIRRORBALL) {
            int c, r;
            NodeSource(from, x, y, z, W, H, c, r);
            CopyFiniteOrBlack(&line[r][c].red, &o.red);
        } else {
            o.red = o.green = o.blue = 0.0f;
        }
    };

    ProgressScope bar(progress);
    const int block = 16;
    for (int s0 = 0; s0 < height; s0 += block) {
        const int s1 = std::min(height, s0 + block);
        for (int s = s0; s < s1; ++s) bar.Step(100.0 * s / height);
        ParallelRanges(s0, s1, 1, [&](int lo, int hi) {
            RowTerms terms;
            for (int s = lo; s < hi; ++s) {
                rowTerms(s, terms);
                FIRGBF* o = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(out.get(), s));
                for (int col = 0; col < width; ++col) pixel(col, s, terms, o[col]);
            }
        });
    }
    return out;
}
