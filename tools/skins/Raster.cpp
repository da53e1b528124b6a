// Signed-distance shapes, an RGBA canvas and a stroke font for the skin generator.
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace raster {

namespace {
constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Projects the point onto the segment and clamps the position t to 0..1, so beyond an end the
// distance is to that end point. From (6, 4) to the segment (0, 0)-(3, 0), t = 18 / 9 = 2 becomes
// 1 and the result is hypot(3, 4) = 5. A zero-length segment takes t = 0 and acts as a point.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    const float ex = bx - ax, ey = by - ay;
    const float wx = px - ax, wy = py - ay;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0.0f;
    const float dx = wx - ex * t, dy = wy - ey * t;
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

Colour Rgb(int r, int g, int b, float a) { return Colour{float(r), float(g), float(b), a}; }

Colour Mix(const Colour& c0, const Colour& c1, float t)
{
    t = Clamp01(t);
    return Colour{c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
                  c0.a + (c1.a - c0.a) * t};
}

Colour WithAlpha(Colour c, float a)
{
    c.a = a;
    return c;
}

Shape Circle(float cx, float cy, float r)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry)
{
    return [=](float x, float y) {
        const float px = (x - cx), py = (y - cy);
        // k0 is 1 on the edge; dividing by k1 turns it into an approximate pixel distance. With
        // radii 4 and 2, the point 6 right of the centre has k0 = 1.5 and k1 = 0.375, giving 1.5 *
        // 0.5 / 0.375 = 2.
        const float k0 = std::hypot(px / rx, py / ry);
        const float k1 = std::hypot(px / (rx * rx), py / (ry * ry));
        // At the centre k1 is 0 and would divide by zero; the nearest edge there is the smaller
        // radius away.
        if (k1 <= 1e-6f) return -std::min(rx, ry);
        return k0 * (k0 - 1.0f) / k1;
    };
}

Shape Box(float x0, float y0, float x1, float y1, float r)
{
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // A radius above half the shorter side would turn the straight part negative, so it is cut to
    // that half.
    r = std::min({r, hx, hy});
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (hx - r);
        const float qy = std::fabs(y - cy) - (hy - r);
        // Past a corner both q values are positive and give a diagonal distance; inside, this term
        // is 0 and the larger, negative q measures to the nearest side.
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Shape Segment(float ax, float ay, float bx, float by, float hw)
{
    return [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - hw; };
}

Shape Polyline(const std::vector<float>& xy, float hw)
{
    // The lambda holds its own copy of the points, so callers may pass temporaries. A lone point
    // becomes a disc of radius hw, and an empty list stays so far away that nothing is painted.
    return [=](float x, float y) {
        float d = 1e9f;
        if (xy.size() == 2) d = std::hypot(x - xy[0], y - xy[1]);
        for (size_t i = 2; i + 1 < xy.size(); i += 2)
            d = std::min(d, SegmentDistance(x, y, xy[i - 2], xy[i - 1], xy[i], xy[i + 1]));
        return d - hw;
    };
}

Shape Polygon(const std::vector<float>& xy)
{
    return [=](float x, float y) {
        const size_t n = xy.size() / 2;
        float d = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is included without
        // repeating the first point.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
            d = std::min(d, SegmentDistance(x, y, xi, yi, xj, yj));
            // Flips inside for each edge crossed to the right of the point. Comparing with > on
            // both ends counts a shared corner once, and skips horizontal edges, which keeps yj -
            // yi from being 0.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside ? -d : d;
    };
}

Shape Arc(float cx, float cy, float r, float a0, float a1, float hw)
{
    const float e0x = cx + r * std::cos(a0 * kPi / 180), e0y = cy + r * std::sin(a0 * kPi / 180);
    const float e1x = cx + r * std::cos(a1 * kPi / 180), e1y = cy + r * std::sin(a1 * kPi / 180);
    return [=](float x, float y) {
        // atan2 gives -180..180, so the angle is moved into a0..a0 + 360 before the comparison.
        // For an arc from -50 to 215, -170 becomes 190 and lies on the arc, while -90 becomes 270
        // and is measured to the nearer end point.
        float a = std::atan2(y - cy, x - cx) * 180 / kPi;
        while (a < a0) a += 360;
        while (a >= a0 + 360) a -= 360;
        if (a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r) - hw;
        return std::min(std::hypot(x - e0x, y - e0y), std::hypot(x - e1x, y - e1y)) - hw;
    };
}

Shape Outline(Shape s, float hw)
{
    return [=](float x, float y) { return std::fabs(s(x, y)) - hw; };
}

Shape Union(Shape a, Shape b)
{
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape Subtract(Shape a, Shape b)
{
    // Negating b swaps its inside and outside, so the maximum is negative just where the point is
    // in a and not in b.
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape Intersect(Shape a, Shape b)
{
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

Shape Translate(Shape s, float dx, float dy)
{
    return [=](float x, float y) { return s(x - dx, y - dy); };
}

Canvas::Canvas(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * h * 4, 0.0f) {}

void Canvas::Blend(int i, const Colour& c, float cover)
{
    const float a = Clamp01(c.a) * cover;
    if (a <= 0) return;
    float* p = &m_px[size_t(i) * 4];
    const float k = 1.0f - a;
    p[0] = c.r / 255.0f * a + p[0] * k;
    p[1] = c.g / 255.0f * a + p[1] * k;
    p[2] = c.b / 255.0f * a + p[2] * k;
    p[3] = a + p[3] * k;
}

void Canvas::Fill(const Shape& s, const Colour& c)
{
    Fill(s, [&c](float, float) { return c; });
}

void Canvas::Fill(const Shape& s, const std::function<Colour(float, float)>& shade)
{
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            // Coverage falls from 1 to 0 over the pixel around the edge. A box starting at x = 1.5
            // passes through the centre of pixel 1 and covers it by half; one starting at x = 1
            // covers it fully.
            const float cover = Clamp01(0.5f - s(px, py));
            if (cover > 0) Blend(y * m_w + x, shade(px, py), cover);
        }
}

void Canvas::Erase(const Shape& s)
{
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            const float cover = Clamp01(0.5f - s(x + 0.5f, y + 0.5f));
            float* p = &m_px[(size_t(y) * m_w + x) * 4];
            // Colour and alpha shrink together, which keeps the pixel premultiplied.
            for (int k = 0; k < 4; ++k) p[k] *= 1.0f - cover;
        }
}

void Canvas::ToBytes(std::vector<unsigned char>& rgb, std::vector<unsigned char>& alpha) const
{
    const size_t n = size_t(m_w) * m_h;
    rgb.assign(n * 3, 0);
    alpha.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const float* p = &m_px[i * 4];
        const float a = Clamp01(p[3]);
        alpha[i] = (unsigned char)std::lround(a * 255);
        // Divides the alpha back out to get straight colour. Fully transparent pixels skip the
        // division and stay black; the clamp catches rounding slightly above 1.
        if (a > 0)
            for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = (unsigned char)std::lround(Clamp01(p[k] / a) * 255);
    }
}

namespace {
using Strokes = std::vector<std::vector<float>>;

const std::map<char, Strokes>& Glyphs()
{
    // Each stroke is a flat list of x, y pairs with y running down. The full stop repeats its
    // point, so the zero-length segment draws a round dot.
    static const std::map<char, Strokes> glyphs = {
        {'A', {{0, 6, 0, 2, 2, 0, 4, 2, 4, 6}, {0, 3.5f, 4, 3.5f}}},
        {'B', {{0, 0, 0, 6, 3, 6, 4, 5, 4, 4, 3, 3, 0, 3}, {0, 0, 3, 0, 4, 1, 4, 2, 3, 3}}},
        {'C', {{4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5}}},
        {'D', {{0, 0, 0, 6, 2.5f, 6, 4, 4.5f, 4, 1.5f, 2.5f, 0, 0, 0}}},
        {'E', {{4, 0, 0, 0, 0, 6, 4, 6}, {0, 3, 3, 3}}},
        {'F', {{4, 0, 0, 0, 0, 6}, {0, 3, 3, 3}}},
        {'G', {{4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3, 2, 3}}},
        {'H', {{0, 0, 0, 6}, {4, 0, 4, 6}, {0, 3, 4, 3}}},
        {'I', {{2, 0, 2, 6}, {1, 0, 3, 0}, {1, 6, 3, 6}}},
        {'K', {{0, 0, 0, 6}, {4, 0, 0, 3.5f}, {1.5f, 2.5f, 4, 6}}},
        {'L', {{0, 0, 0, 6, 4, 6}}},
        {'M', {{0, 6, 0, 0, 2, 3, 4, 0, 4, 6}}},
        {'N', {{0, 6, 0, 0, 4, 6, 4, 0}}},
        {'O', {{1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}}},
        {'P', {{0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3}}},
        {'R', {{0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3}, {2, 3, 4, 6}}},
        {'S', {{4, 1, 3, 0, 1, 0, 0, 1, 0, 2, 1, 3, 3, 3, 4, 4, 4, 5, 3, 6, 1, 6, 0, 5}}},
        {'T', {{0, 0, 4, 0}, {2, 0, 2, 6}}},
        {'U', {{0, 0, 0, 5, 1, 6, 3, 6, 4, 5, 4, 0}}},
        {'V', {{0, 0, 2, 6, 4, 0}}},
        {'W', {{0, 0, 0, 6, 2, 4, 4, 6, 4, 0}}},
        {'X', {{0, 0, 4, 6}, {4, 0, 0, 6}}},
        {'Y', {{0, 0, 2, 3, 4, 0}, {2, 3, 2, 6}}},
        {'0', {{1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}}},
        {'1', {{0.5f, 1.5f, 2, 0, 2, 6}, {0.5f, 6, 3.5f, 6}}},
        {'2', {{0, 1, 1, 0, 3, 0, 4, 1, 4, 2, 0, 6, 4, 6}}},
        {'3', {{0, 0, 4, 0, 2, 2.5f, 3, 2.5f, 4, 3.5f, 4, 5, 3, 6, 1, 6, 0, 5}}},
        {'-', {{0.5f, 3, 3.5f, 3}}},
        {'.', {{2, 6, 2, 6}}},
    };
    return glyphs;
}
} // namespace

float TextWidth(const std::string& text, float scale, float hw)
{
    if (text.empty()) return 0;
    // A character advances 5 units, 4 for the glyph and 1 for the gap; the last gap is dropped and
    // the stroke's half width added at both ends. "SUN" at scale 1 and hw 0.5 gives 15 - 1 + 1 =
    // 15.
    return text.size() * 5 * scale - scale + 2 * hw;
}

Shape Text(const std::string& text, float x, float y, float scale, float hw)
{
    // Offsetting by the half width puts unit-scale strokes on pixel centres.
    std::vector<std::vector<float>> lines;
    float gx = x + hw;
    for (char ch : text) {
        auto it = Glyphs().find(ch);
        if (it != Glyphs().end())
            for (const auto& stroke : it->second) {
                std::vector<float> pts;
                for (size_t i = 0; i + 1 < stroke.size(); i += 2) {
                    pts.push_back(gx + stroke[i] * scale);
                    pts.push_back(y + hw + stroke[i + 1] * scale);
                }
                lines.push_back(pts);
            }
        // Characters without a glyph still advance, which is how the space leaves its gap.
        gx += 5 * scale;
    }
    std::vector<Shape> parts;
    for (const auto& l : lines) parts.push_back(Polyline(l, hw));
    return [parts](float px, float py) {
        // Taking the nearest stroke makes one shape of the whole text, so crossing strokes are not
        // blended twice in a translucent colour.
        float d = 1e9f;
        for (const auto& p : parts) d = std::min(d, p(px, py));
        return d;
    };
}

} // namespace raster
