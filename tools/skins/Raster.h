// A small anti-aliased rasteriser for the skin generator: shapes are signed
// distance functions filled into an RGBA canvas, so drawing needs no display.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace raster {

// Straight (not premultiplied) colour: channels 0..255, alpha 0..1.
struct Colour
{
    float r = 0, g = 0, b = 0, a = 1;
};
Colour Rgb(int r, int g, int b, float a = 1.0f);
Colour Mix(const Colour& c0, const Colour& c1, float t);
Colour WithAlpha(Colour c, float a);

// Signed distance in pixels from a point to a shape's edge (negative inside).
// Pixel (i, j) is sampled at its centre (i + 0.5, j + 0.5).
using Shape = std::function<float(float x, float y)>;

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
// Rectangle from (x0, y0) to (x1, y1) with rounded corners of radius r.
Shape Box(float x0, float y0, float x1, float y1, float r = 0);
// Line segment as a stroke of half width hw with round ends.
Shape Segment(float ax, float ay, float bx, float by, float hw);
// Connected segments through the points, half width hw.
Shape Polyline(const std::vector<float>& xy, float hw);
// Filled polygon through the points (even-odd rule).
Shape Polygon(const std::vector<float>& xy);
// Circular arc stroke from angle a0 to a1 (degrees, y down, clockwise on screen).
Shape Arc(float cx, float cy, float r, float a0, float a1, float hw);
// Band of half width hw around the edge of a shape.
Shape Outline(Shape s, float hw);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Translate(Shape s, float dx, float dy);

class Canvas
{
public:
    Canvas(int w, int h);
    int Width() const { return m_w; }
    int Height() const { return m_h; }

    // Paints colour c over the shape with one pixel of edge smoothing.
    void Fill(const Shape& s, const Colour& c);
    // Same, with the colour taken per pixel (for gradients).
    void Fill(const Shape& s, const std::function<Colour(float x, float y)>& shade);
    // Clears the shape back to transparent.
    void Erase(const Shape& s);

    // Straight RGBA bytes, row 0 at the top.
    void ToBytes(std::vector<unsigned char>& rgb, std::vector<unsigned char>& alpha) const;

private:
    void Blend(int i, const Colour& c, float cover);

    int m_w, m_h;
    std::vector<float> m_px; // premultiplied RGBA, 0..1
};

// Stroke font for the few capitals and digits the skins print. A glyph is
// 4 x 6 units; `scale` pixels per unit, drawn from its top-left corner.
Shape Text(const std::string& text, float x, float y, float scale, float hw);
float TextWidth(const std::string& text, float scale, float hw);

} // namespace raster
