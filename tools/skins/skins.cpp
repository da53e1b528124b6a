// Draws the skin pictures, the window icons and the about picture into the
// folder named on the command line. Runs without a display: everything is
// rasterised here and only the PNG writer of the toolkit is used.
#include "Raster.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace raster;

namespace {

// The default scheme the pictures are made for: window (62,62,62), accent (240,170,30).
const Colour kAccent = Rgb(240, 170, 30);
const Colour kAccentDeep = Rgb(178, 118, 22);
const Colour kWell = Rgb(32, 32, 32);

// Colours of one picture; a mouse-over ("_mo") or lit picture swaps the ink for the accent.
struct Style
{
    // Drawing functions test this where a picture needs more than swapped inks, such as a glow or
    // a brighter highlight.
    bool lit;
    Colour ink;   // main strokes and glyphs
    Colour ink2;  // secondary strokes
    Colour base;  // button face
    Colour edge;  // button rim
};

Style MakeStyle(bool lit)
{
    // The values are matched to the fields by position, so reordering the fields of Style means
    // reordering both of these lists.
    if (lit) return Style{true, kAccent, kAccentDeep, Rgb(60, 60, 60), kAccent};
    return Style{false, Rgb(212, 212, 212), Rgb(140, 140, 140), Rgb(46, 46, 46), Rgb(112, 112, 112)};
}

constexpr float kPi = 3.14159265358979f;

Shape Triangle(float ax, float ay, float bx, float by, float cx, float cy)
{
    // The corners may come in either direction, since Polygon decides inside by even-odd crossings
    // and not by winding.
    return Polygon({ax, ay, bx, by, cx, cy});
}

// Arc with an arrow head at its end a1 (clockwise) or start a0 (counter-clockwise).
Shape ArrowArc(float cx, float cy, float r, float a0, float a1, float hw, bool clockwise)
{
    const float a = (clockwise ? a1 : a0) * kPi / 180;
    const float px = cx + r * std::cos(a), py = cy + r * std::sin(a);
    const float s = clockwise ? 1.0f : -1.0f;
    // Angles grow clockwise because y runs down, so the derivative (-sin, cos) points clockwise
    // and s reverses it. At angle 0 the clockwise direction is (0, 1), down the screen.
    const float tx = -std::sin(a) * s, ty = std::cos(a) * s; // direction of travel
    const float rx = std::cos(a), ry = std::sin(a);
    // The head's base spans this far to both sides of the stroke along the radius, and its tip
    // lies 1.3 times as far ahead. With hw = 0.9 that is 2.88 and about 3.74 pixels.
    const float head = hw * 3.2f;
    return Union(Arc(cx, cy, r, a0, a1, hw),
                 Triangle(px + rx * head, py + ry * head, px - rx * head, py - ry * head, px + tx * head * 1.3f,
                          py + ty * head * 1.3f));
}

Shape Star4(float cx, float cy, float r)
{
    // The inner corners sit at 0.28 of the radius on both axes, which pulls the sides in between
    // the four points. A star of radius 3.2 has them about 0.9 from its centre.
    const float k = r * 0.28f;
    return Polygon({cx, cy - r, cx + k, cy - k, cx + r, cy, cx + k, cy + k, cx, cy + r, cx - k, cy + k, cx - r, cy, cx - k,
                    cy - k});
}

void Glow(Canvas& c, const Style& s, const Shape& area, float alpha = 0.22f)
{
    // Unlit pictures get nothing, so callers can call this without a test of their own. It has to
    // come before the strokes it should lie under.
    if (s.lit) c.Fill(area, WithAlpha(kAccent, alpha));
}

std::function<Colour(float, float)> VerticalGradient(Colour top, Colour bottom, float y0, float y1)
{
    // Mix clamps its position, so rows beyond y0 and y1 keep the end colours; y0 and y1 must
    // differ. From grey 104 at 1.5 to 70 at 13.5, the row at 7.5 gets 87.
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// ---- popup, file and check-box pictures (15 x 15) -------------------------------

void DrawPopupArrow(Canvas& c, const Style& s)
{
    // Covers the full 15 x 15 area, so this picture has no transparent pixels.
    c.Fill(Box(0, 0, 15, 15), s.lit ? Rgb(104, 104, 104) : Rgb(94, 94, 94));
    // One unit wide from x = 0: the centre of column 0 lies half a pixel inside and is fully
    // covered, that of column 1 half a pixel outside and is untouched. The result is a sharp dark
    // line on the left.
    c.Fill(Box(0, 0, 1, 15), Rgb(62, 62, 62));
    c.Fill(Triangle(4, 6, 11.5f, 6, 7.75f, 10.5f), s.ink);
}

void DrawFolder(Canvas& c, const Style& s)
{
    c.Fill(Polygon({1.5f, 3, 6, 3, 7.5f, 4.5f, 13.5f, 4.5f, 13.5f, 12.5f, 1.5f, 12.5f}), s.ink2);
    // The front is painted over the lower part of the back, leaving the back's tab and a strip
    // visible above y = 6.2.
    c.Fill(Box(1.5f, 6.2f, 13.5f, 12.5f, 1), s.ink);
}

void DrawBoxBase(Canvas& c)
{
    const Shape box = Box(1.5f, 1.5f, 13.5f, 13.5f, 2.5f);
    c.Fill(box, Rgb(40, 40, 40));
    // The box edges run at half-pixel positions, through pixel centres, so a band of half width
    // 0.5 covers one pixel fully and its neighbours not at all. Whole-number edges would smear the
    // straight rim over two pixels at half strength.
    c.Fill(Outline(box, 0.5f), Rgb(135, 135, 135));
}

void DrawCheckOff(Canvas& c, const Style&) { DrawBoxBase(c); }

// The style is left unnamed because the check boxes look the same lit or not; their state shows in
// the mark drawn over the common base.
void DrawCheckOn(Canvas& c, const Style&)
{
    DrawBoxBase(c);
    c.Fill(Polyline({4, 7.5f, 6.5f, 10.2f, 11, 4.6f}, 1.1f), kAccent);
}

void DrawCheckNegative(Canvas& c, const Style&)
{
    DrawBoxBase(c);
    c.Fill(Segment(4.5f, 7.5f, 10.5f, 7.5f, 1.1f), Rgb(232, 98, 80));
}

void DrawCheckPositive(Canvas& c, const Style&)
{
    DrawBoxBase(c);
    // Both bars go into one shape, so the plus is blended in a single pass with the same edge
    // smoothing as the minus.
    c.Fill(Union(Segment(4.5f, 7.5f, 10.5f, 7.5f, 1.1f), Segment(7.5f, 4.5f, 7.5f, 10.5f, 1.1f)), kAccent);
}

void DrawSetButton(Canvas& c, const Style& s)
{
    const Shape box = Box(1.5f, 1.5f, 13.5f, 13.5f, 3);
    c.Fill(box, VerticalGradient(Rgb(104, 104, 104), Rgb(70, 70, 70), 1.5f, 13.5f));
    c.Fill(Outline(box, 0.5f), s.lit ? kAccent : Rgb(130, 130, 130));
    c.Fill(Triangle(6, 4.5f, 10.8f, 7.5f, 6, 10.5f), s.ink);
}

// ---- round light buttons (22 x 22) ------------------------------------------------

void DrawRoundBase(Canvas& c, const Style& s)
{
    // Centred in the 22 x 22 picture. The rim's outer edge is at 9.5 + 0.6 = 10.1, which keeps it
    // clear of the picture border at 11.
    const Shape disc = Circle(11, 11, 9.5f);
    c.Fill(disc, VerticalGradient(Rgb(58, 58, 58), Rgb(36, 36, 36), 1.5f, 20.5f));
    c.Fill(Outline(disc, 0.6f), s.edge);
}

void DrawLamp(Canvas& c, const Style& s)
{
    DrawRoundBase(c, s);
    if (s.lit) {
        // The translucent halo must come before the bulb, or it would tint it.
        c.Fill(Circle(11, 11, 7.5f), WithAlpha(kAccent, 0.3f));
        c.Fill(Circle(11, 11, 4.2f), Rgb(255, 214, 120));
    } else {
        c.Fill(Circle(11, 11, 4.2f), Rgb(118, 118, 118));
        c.Fill(Outline(Circle(11, 11, 4.2f), 0.4f), Rgb(150, 150, 150));
    }
}

void DrawCrosshair(Canvas& c, const Style& s)
{
    DrawRoundBase(c, s);
    Glow(c, s, Circle(11, 11, 7.5f), 0.18f);
    Shape cross = Outline(Circle(11, 11, 4.5f), 0.65f);
    // The four arms cross the ring: this one runs from y = 3.5 to 7.2 while the ring's top is at
    // 6.5. They stop well short of the centre, leaving the dot free.
    cross = Union(cross, Segment(11, 3.5f, 11, 7.2f, 0.65f));
    cross = Union(cross, Segment(11, 14.8f, 11, 18.5f, 0.65f));
    cross = Union(cross, Segment(3.5f, 11, 7.2f, 11, 0.65f));
    cross = Union(cross, Segment(14.8f, 11, 18.5f, 11, 0.65f));
    c.Fill(Union(cross, Circle(11, 11, 1.1f)), s.ink);
}

void DrawAutoDetect(Canvas& c, const Style& s)
{
    DrawRoundBase(c, s);
    c.Fill(Segment(6, 16, 12.3f, 9.7f, 1.25f), s.lit ? Rgb(230, 230, 230) : Rgb(190, 190, 190));
    // Continues the handle's 45 degree line from the point where it ends. Being drawn second, its
    // round end overlaps the handle and leaves no gap.
    c.Fill(Segment(12.3f, 9.7f, 13.6f, 8.4f, 1.25f), kAccent);
    c.Fill(Star4(15.6f, 6.4f, 3.2f), s.lit ? kAccent : Rgb(225, 225, 225));
    c.Fill(Union(Circle(8.6f, 6.8f, 0.8f), Circle(16.2f, 12.6f, 0.8f)), s.ink2);
}

// ---- histogram switch (15 x 15) ---------------------------------------------------

void DrawHistogram(Canvas& c, const Style& s)
{
    const float x0[4] = {2, 5.2f, 8.4f, 11.6f};
    const float top[4] = {8, 3.5f, 1.8f, 6.2f};
    // The bars start 3.2 apart and are 2.4 wide, so 0.8 stays open between them. They share the
    // foot at 12.6, and the last one ends at 14, level with the base line's end point.
    for (int i = 0; i < 4; ++i) c.Fill(Box(x0[i], top[i], x0[i] + 2.4f, 12.6f), s.lit ? kAccent : Rgb(200, 200, 200));
    c.Fill(Segment(1, 13.5f, 14, 13.5f, 0.5f), s.ink2);
}

// ---- browser view tiles (28 x 36): caption on top, well for the projection icon ----

void DrawTile(Canvas& c, const Style& s, const std::string& caption)
{
    const Shape frame = Box(0.5f, 0.5f, 27.5f, 35.5f, 4);
    c.Fill(frame, VerticalGradient(Rgb(60, 60, 60), Rgb(44, 44, 44), 0, 36));
    c.Fill(Outline(frame, 0.5f), s.edge);
    const float w = TextWidth(caption, 1, 0.5f);
    // Rounding the start down to a whole pixel lets Text's half-width offset put upright strokes
    // on pixel centres. "SUN" is 15 wide, so (28 - 15) / 2 = 6.5 becomes 6 and its first upright
    // runs at x = 6.5.
    c.Fill(Text(caption, std::floor((28 - w) / 2), 2.5f, 1, 0.5f), s.lit ? kAccent : Rgb(220, 220, 220));
    // With the half-pixel rim taken off, the inside runs from 4 to 24 and from 12 to 32. That is
    // exactly the room a 20 x 20 projection icon at (4, 12) needs, so the two must change
    // together.
    const Shape well = Box(3.5f, 11.5f, 24.5f, 32.5f, 2);
    c.Fill(well, kWell);
    c.Fill(Outline(well, 0.5f), Rgb(72, 72, 72));
}

// The skin table stores a function taking a canvas and a style, so a caption needs its own small
// wrapper.
void DrawTileIcon(Canvas& c, const Style& s) { DrawTile(c, s, "IC"); }
void DrawTilePreview(Canvas& c, const Style& s) { DrawTile(c, s, "PV"); }
void DrawTileBackground(Canvas& c, const Style& s) { DrawTile(c, s, "BG"); }
void DrawTileEnvironment(Canvas& c, const Style& s) { DrawTile(c, s, "EV"); }
void DrawTileReflection(Canvas& c, const Style& s) { DrawTile(c, s, "RF"); }

void DrawTileSun(Canvas& c, const Style& s)
{
    DrawTile(c, s, "SUN");
    const Colour sun = s.lit ? kAccent : Rgb(210, 190, 150);
    // (14, 22) is the middle of the well. The rays end 8 from it plus a 0.6 round cap, within the
    // 10.5 to the well's edge.
    c.Fill(Circle(14, 22, 4), sun);
    for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4;
        c.Fill(Segment(14 + 5.8f * std::cos(a), 22 + 5.8f * std::sin(a), 14 + 8 * std::cos(a), 22 + 8 * std::sin(a), 0.6f),
               sun);
    }
}

void DrawTileLocation(Canvas& c, const Style& s)
{
    DrawTile(c, s, "GEO");
    // A shadow centred on the pin's tip at (14, 29.5); it is painted first so that the tip stands
    // on it.
    c.Fill(Ellipse(14, 29.5f, 4.5f, 1.3f), Rgb(60, 60, 60));
    // At y = 20.8 the circle is about 4.2 wide to each side and the triangle 4.1, so the outlines
    // meet almost without a step.
    const Shape pin = Union(Circle(14, 18.5f, 4.8f), Triangle(9.9f, 20.8f, 18.1f, 20.8f, 14, 29.5f));
    // Cutting the hole out of the shape, instead of painting it dark, lets the well show through.
    c.Fill(Subtract(pin, Circle(14, 18.5f, 1.9f)), s.lit ? kAccent : Rgb(215, 215, 215));
}

// ---- projection icons (20 x 20), drawn over the tiles and as the browser's view buttons ----

std::function<Colour(float, float)> SphereShade(float cx, float cy, float r)
{
    return [=](float x, float y) {
        // The brightest point lies up and to the left by 0.35 of the radius. The far rim is about
        // 1.5 radii from it, and dividing by 1.6 keeps the shading from going flat before the rim.
        const float d = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.35f)) / (r * 1.6f);
        return Mix(Rgb(112, 118, 126), Rgb(52, 54, 58), d);
    };
}

void DrawMapSphere(Canvas& c, const Style& s)
{
    const Shape disc = Circle(10, 10, 8);
    c.Fill(disc, SphereShade(10, 10, 8));
    c.Fill(Union(Segment(2.5f, 10, 17.5f, 10, 0.5f), Outline(Ellipse(10, 10, 3.5f, 8), 0.5f)), s.ink2);
    // The rim goes last because the equator's round ends and the meridian's top and bottom run
    // into it.
    c.Fill(Outline(disc, 0.6f), s.ink);
}

void DrawMapCylinder(Canvas& c, const Style& s)
{
    const Shape body = Union(Box(3, 4, 17, 16), Union(Ellipse(10, 16, 7, 2.2f), Ellipse(10, 4, 7, 2.2f)));
    c.Fill(body, VerticalGradient(Rgb(100, 104, 110), Rgb(60, 62, 66), 2, 18));
    // Keeps the lower half of the middle ellipse, the part of the ring on the near side of the
    // cylinder. A full ellipse would make the body look transparent.
    c.Fill(Intersect(Outline(Ellipse(10, 10, 7, 2.2f), 0.45f), Box(0, 10, 20, 14)), s.ink2);
    Shape rim = Outline(Ellipse(10, 4, 7, 2.2f), 0.55f);
    rim = Union(rim, Segment(3, 4, 3, 16, 0.55f));
    rim = Union(rim, Segment(17, 4, 17, 16, 0.55f));
    // The bottom ellipse is cut at y = 16 for the same reason, while the top one stays whole since
    // the cylinder is seen from above.
    rim = Union(rim, Intersect(Outline(Ellipse(10, 16, 7, 2.2f), 0.55f), Box(0, 16, 20, 20)));
    c.Fill(rim, s.ink);
}

void DrawMapAngular(Canvas& c, const Style& s)
{
    const Shape disc = Circle(10, 10, 8);
    c.Fill(disc, Rgb(70, 73, 78));
    // Rings at 2.6 and 5.3 divide the disc's radius of 8 into nearly equal steps.
    Shape lines = Union(Outline(Circle(10, 10, 5.3f), 0.45f), Outline(Circle(10, 10, 2.6f), 0.45f));
    lines = Union(lines, Union(Segment(2.5f, 10, 17.5f, 10, 0.4f), Segment(10, 2.5f, 10, 17.5f, 0.4f)));
    c.Fill(lines, s.ink2);
    c.Fill(Outline(disc, 0.6f), s.ink);
}

void DrawMapRectangular(Canvas& c, const Style& s)
{
    const Shape rect = Box(1.5f, 5, 18.5f, 15, 1);
    c.Fill(rect, Rgb(70, 73, 78));
    Shape grid = Segment(1.5f, 10, 18.5f, 10, 0.4f);
    // The frame is 17 wide and the lines stand 4.25 apart, cutting it into quarters: 1.5 + 4.25 =
    // 5.75 is the first.
    for (float x : {5.75f, 10.0f, 14.25f}) grid = Union(grid, Segment(x, 5, x, 15, 0.4f));
    c.Fill(grid, s.ink2);
    c.Fill(Outline(rect, 0.6f), s.ink);
}

// ---- browser command icons (15 x 15) ------------------------------------------------

void DrawNew(Canvas& c, const Style&)
{
    c.Fill(Polygon({3, 1.5f, 9, 1.5f, 12, 4.5f, 12, 13.5f, 3, 13.5f}), Rgb(205, 205, 205));
    // Fills the part of the page's cut corner below the slant, sharing the edge from (9, 1.5) to
    // (12, 4.5), so it reads as a fold.
    c.Fill(Triangle(9, 1.5f, 9, 4.5f, 12, 4.5f), Rgb(140, 140, 140));
    const Shape plus = Union(Segment(4.8f, 9.5f, 10.2f, 9.5f, 1.1f), Segment(7.5f, 6.8f, 7.5f, 12.2f, 1.1f));
    // The dark band around the plus is painted first; the plus then covers its inner half, and the
    // rest separates the accent from the light page.
    c.Fill(Outline(plus, 0.6f), Rgb(60, 60, 60));
    c.Fill(plus, kAccent);
}

void DrawEdit(Canvas& c, const Style&)
{
    const float dx = 0.7071f, dy = -0.7071f; // along the pencil, towards its end
    const float nx = 0.7071f, ny = 0.7071f;
    const float tx = 2.3f, ty = 12.7f;       // tip
    // Converts pencil coordinates to pixels: t runs along the pencil from the tip, n across it.
    // Both axes have length 1, so t and n are in pixels; at(3.6, 2) gives about (6.26, 11.57).
    auto at = [&](float t, float n, float& x, float& y) {
        x = tx + dx * t + nx * n;
        y = ty + dy * t + ny * n;
    };
    float x[8], y[8];
    at(3.6f, 2, x[0], y[0]);
    at(3.6f, -2, x[1], y[1]);
    at(11, -2, x[2], y[2]);
    at(11, 2, x[3], y[3]);
    at(13.2f, -2, x[4], y[4]);
    at(13.2f, 2, x[5], y[5]);
    c.Fill(Polygon({x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]}), kAccent);
    // Starts from the shaft's end corners 3 and 2, so the two parts share an edge. The corners are
    // listed round the outline; swapping 4 and 5 would cross the sides into a bow tie.
    c.Fill(Polygon({x[3], y[3], x[2], y[2], x[4], y[4], x[5], y[5]}), Rgb(205, 120, 120));
    c.Fill(Triangle(tx, ty, x[0], y[0], x[1], y[1]), Rgb(232, 206, 160));
    float lx0, ly0, lx1, ly1;
    // The wooden cone is about 0.78 wide to each side at this distance (2 * 1.4 / 3.6), so 0.8
    // makes the lead fill the whole tip.
    at(1.4f, 0.8f, lx0, ly0);
    at(1.4f, -0.8f, lx1, ly1);
    c.Fill(Triangle(tx, ty, lx0, ly0, lx1, ly1), Rgb(50, 50, 50));
}

void DrawDuplicate(Canvas& c, const Style&)
{
    const Shape back = Box(1.5f, 1.5f, 9.5f, 10.5f, 1);
    c.Fill(back, Rgb(96, 96, 96));
    c.Fill(Outline(back, 0.5f), Rgb(150, 150, 150));
    const Shape front = Box(5.5f, 4.5f, 13.5f, 13.5f, 1);
    c.Fill(front, Rgb(210, 210, 210));
    // The dark rim keeps the front sheet apart from the one behind it, which it overlaps.
    c.Fill(Outline(front, 0.5f), Rgb(62, 62, 62));
}

void DrawHtml(Canvas& c, const Style&)
{
    c.Fill(Union(Polyline({5, 4, 1.6f, 7.5f, 5, 11}, 0.9f), Polyline({10, 4, 13.4f, 7.5f, 10, 11}, 0.9f)),
           Rgb(210, 210, 210));
    c.Fill(Segment(8.6f, 2.8f, 6.4f, 12.2f, 0.85f), kAccent);
}

// Coordinates are written for a 15-unit picture and multiplied by k, stroke widths included, so
// one drawing serves both bin sizes.
void DrawTrash(Canvas& c, float k, const Colour& ink, const Colour& rib)
{
    c.Fill(Segment(2.5f * k, 3.5f * k, 12.5f * k, 3.5f * k, 0.8f * k), ink);
    c.Fill(Outline(Box(5.8f * k, 1.5f * k, 9.2f * k, 3.5f * k, 0.6f * k), 0.5f * k), ink);
    c.Fill(Polygon({3.5f * k, 4.8f * k, 11.5f * k, 4.8f * k, 10.6f * k, 13.5f * k, 4.4f * k, 13.5f * k}),
           VerticalGradient(ink, Mix(ink, Rgb(90, 90, 90), 0.45f), 4.8f * k, 13.5f * k));
    // The ribs lean inwards with the tapering sides: the lower end keeps 0.85 of the distance from
    // the middle, so the rib at 6 ends at 6.225 and the one at 9 at 8.775.
    for (float x : {6.0f, 7.5f, 9.0f})
        c.Fill(Segment(x * k, 6.6f * k, (7.5f + (x - 7.5f) * 0.85f) * k, 11.8f * k, 0.42f * k), rib);
}

void DrawDelete(Canvas& c, const Style&) { DrawTrash(c, 1, Rgb(210, 210, 210), Rgb(96, 96, 96)); }

void DrawBigTrash(Canvas& c, const Style&)
{
    // Scales the 15-unit drawing up to the 40 x 40 picture, a factor of about 2.67.
    const float k = 40.0f / 15.0f;
    c.Fill(Circle(20, 21, 19), WithAlpha(Rgb(232, 98, 80), 0.12f));
    DrawTrash(c, k, Rgb(214, 214, 214), Rgb(90, 90, 90));
}

void DrawEarth(Canvas& c, const Style& s)
{
    const Shape disc = Circle(7.5f, 7.5f, 6.3f);
    c.Fill(disc, Rgb(58, 96, 132));
    c.Fill(Intersect(disc, Polygon({3, 4, 6, 2.5f, 7.5f, 5, 6, 8.5f, 4, 9, 2.5f, 7})), Rgb(112, 150, 96));
    c.Fill(Intersect(disc, Polygon({9, 7, 12.5f, 6, 13, 9.5f, 10.5f, 12.5f, 9, 10})), Rgb(112, 150, 96));
    // The equator runs from 1 to 14 and the meridian's stroke reaches past the radius of 6.3, so
    // both are clipped to the disc.
    c.Fill(Intersect(disc, Union(Segment(1, 7.5f, 14, 7.5f, 0.4f), Outline(Ellipse(7.5f, 7.5f, 2.8f, 6.3f), 0.4f))),
           s.lit ? kAccentDeep : Rgb(150, 170, 190));
    c.Fill(Outline(disc, 0.65f), s.ink);
}

void DrawClock(Canvas& c, const Style& s)
{
    const Shape face = Circle(7.5f, 7.5f, 6.2f);
    c.Fill(face, Rgb(44, 44, 44));
    c.Fill(Outline(face, 0.7f), s.ink);
    // The long hand points straight up and the short one down to the right, showing about four
    // o'clock.
    c.Fill(Union(Segment(7.5f, 7.5f, 7.5f, 3.6f, 0.7f), Segment(7.5f, 7.5f, 10.4f, 9.1f, 0.7f)), s.ink);
    // When lit, the hands already have the accent colour, so the hub changes to a paler tone to
    // stay visible.
    c.Fill(Circle(7.5f, 7.5f, 1), s.lit ? Rgb(255, 220, 150) : kAccent);
}

void DrawPictureFrame(Canvas& c, const Style& s, float x0, float y0, float x1, float y1)
{
    const Shape frame = Box(x0, y0, x1, y1, 1);
    c.Fill(frame, Rgb(44, 44, 44));
    const float w = x1 - x0, h = y1 - y0;
    // The hills are given as fractions of the frame, so they fit frames of different size. In the
    // 10 x 9 frame at (1.5, 4) the first peak lies at (5, 7.78). Clipping to the frame keeps the
    // two bottom corners rounded.
    c.Fill(Intersect(frame, Polygon({x0, y1, x0 + w * 0.35f, y0 + h * 0.42f, x0 + w * 0.58f, y0 + h * 0.7f, x0 + w * 0.74f,
                                     y0 + h * 0.52f, x1, y1})),
           s.ink2);
    // The lower limit keeps the disc visible in small frames: a width of 9 would give 0.81 and is
    // raised to 0.9.
    c.Fill(Circle(x0 + w * 0.75f, y0 + h * 0.27f, std::max(0.9f, w * 0.09f)), s.ink2);
    c.Fill(Outline(frame, 0.6f), s.ink);
}

void DrawMakePreview(Canvas& c, const Style& s)
{
    // The frame starts at y = 4 and ends at x = 11.5, leaving the top right corner for the star,
    // which is painted over its edge.
    DrawPictureFrame(c, s, 1.5f, 4, 11.5f, 13);
    c.Fill(Star4(11.8f, 3.6f, 3.3f), s.lit ? Rgb(255, 220, 150) : kAccent);
}

void DrawAddObject(Canvas& c, const Style& s)
{
    const Colour top = s.lit ? Rgb(255, 205, 110) : Rgb(226, 226, 226);
    const Colour left = s.lit ? kAccent : Rgb(170, 170, 170);
    const Colour right = s.lit ? kAccentDeep : Rgb(118, 118, 118);
    // The three faces meet at (7.5, 7.5). Falling brightness from top to left to right gives the
    // cube its depth, so both the lit and the plain colours have to keep that order.
    c.Fill(Polygon({7.5f, 1.5f, 13, 4.5f, 7.5f, 7.5f, 2, 4.5f}), top);
    c.Fill(Polygon({2, 4.5f, 7.5f, 7.5f, 7.5f, 13.5f, 2, 10.5f}), left);
    c.Fill(Polygon({7.5f, 7.5f, 13, 4.5f, 13, 10.5f, 7.5f, 13.5f}), right);
}

void DrawImportImage(Canvas& c, const Style& s)
{
    DrawPictureFrame(c, s, 1.5f, 5, 10.5f, 13.5f);
    c.Fill(Union(Segment(12, 1, 12, 5.5f, 0.85f), Triangle(9.6f, 4.8f, 14.4f, 4.8f, 12, 8)), kAccent);
}

// ---- OK and Cancel (22 x 22), on the dark panel of the dialogs ---------------------

void DrawDialogButtonBase(Canvas& c, const Style& s)
{
    const Shape face = Box(1.5f, 1.5f, 20.5f, 20.5f, 5);
    c.Fill(face, VerticalGradient(s.lit ? Rgb(70, 70, 70) : Rgb(58, 58, 58), Rgb(40, 40, 40), 1.5f, 20.5f));
    c.Fill(Outline(face, 0.6f), s.lit ? kAccent : Rgb(96, 96, 96));
}

void DrawOk(Canvas& c, const Style& s)
{
    DrawDialogButtonBase(c, s);
    c.Fill(Polyline({6, 11.5f, 9.4f, 14.8f, 16, 7.6f}, 1.5f), s.lit ? kAccent : Rgb(215, 215, 215));
}

void DrawCancel(Canvas& c, const Style& s)
{
    DrawDialogButtonBase(c, s);
    c.Fill(Union(Segment(7.2f, 7.2f, 14.8f, 14.8f, 1.4f), Segment(14.8f, 7.2f, 7.2f, 14.8f, 1.4f)),
           s.lit ? kAccent : Rgb(215, 215, 215));
}

// ---- import dialog buttons -------------------------------------------------------------

void DrawReload(Canvas& c, const Style& s)
{
    Glow(c, s, Circle(8, 8, 7.5f), 0.15f);
    // The arc sweeps 265 degrees and leaves a gap of 95, into which the arrow head at 215 degrees
    // points.
    c.Fill(ArrowArc(8, 8, 5, -50, 215, 0.9f, true), s.ink);
}

void DrawReset(Canvas& c, const Style& s)
{
    Glow(c, s, Circle(8, 8, 7.5f), 0.15f);
    // Travels the other way, so the head sits at the start angle of -35 degrees and points back
    // into the gap.
    c.Fill(ArrowArc(8, 8, 5.2f, -35, 230, 0.9f, false), s.ink);
    c.Fill(Box(6.4f, 6.4f, 9.6f, 9.6f, 0.5f), s.lit ? kAccent : Rgb(160, 160, 160));
}

void DrawEye(Canvas& c, const Style& s)
{
    // The lens is the overlap of two circles of radius 11.5. The lower one's top is at 16.5 - 11.5
    // = 5 and the upper one's bottom at 11, so the eye is 6 high about y = 8 and about 15.5 wide.
    const Shape lens = Intersect(Circle(10, 16.5f, 11.5f), Circle(10, -0.5f, 11.5f));
    c.Fill(lens, Rgb(230, 230, 230, 0.12f));
    c.Fill(Outline(lens, 0.7f), s.ink);
    c.Fill(Circle(10, 8, 3.2f), s.lit ? kAccent : Rgb(150, 150, 150));
    c.Fill(Circle(10, 8, 1.4f), Rgb(30, 30, 30));
}

void DrawSave(Canvas& c, const Style& s)
{
    const Colour body = s.lit ? kAccent : Rgb(200, 200, 200);
    c.Fill(Box(2, 2, 14, 14, 1.5f), body);
    c.Fill(Box(4.8f, 2, 11.2f, 6.5f, 0.5f), Rgb(64, 64, 64));
    // Painted in the body colour on the dark shutter, so it looks like an opening through it.
    c.Fill(Box(8.6f, 2.8f, 10.2f, 5.8f), body);
    c.Fill(Box(4, 9, 12, 14, 0.6f), Rgb(88, 88, 88));
}

void DrawImport(Canvas& c, const Style& s)
{
    c.Fill(Polyline({2, 9.5f, 2, 13.6f, 14, 13.6f, 14, 9.5f}, 0.9f), s.ink);
    // Shaft and head overlap from y = 6.8 on and are filled as one shape, so no seam shows between
    // them.
    c.Fill(Union(Segment(8, 1.5f, 8, 8, 0.95f), Triangle(4.6f, 6.8f, 11.4f, 6.8f, 8, 11)),
           s.lit ? kAccent : Rgb(160, 160, 160));
}

void DrawApply(Canvas& c, const Style& s)
{
    // The corner radius is half of the 15 pixel height, which makes both ends full half circles.
    const Shape pill = Box(0.5f, 0.5f, 39.5f, 15.5f, 7.5f);
    c.Fill(pill, VerticalGradient(s.lit ? Rgb(74, 74, 74) : Rgb(66, 66, 66), Rgb(44, 44, 44), 0.5f, 15.5f));
    c.Fill(Outline(pill, 0.5f), s.lit ? kAccent : Rgb(112, 112, 112));
    c.Fill(Triangle(17, 3.8f, 24.5f, 8, 17, 12.2f), s.ink);
}

// ---- main window buttons ---------------------------------------------------------------

void DrawDegree(Canvas& c, const Style& s)
{
    Shape marks = Outline(Circle(3.6f, 2.9f, 1.8f), 0.55f);
    marks = Union(marks, Segment(9.2f, 1, 8.4f, 4.2f, 0.55f));
    // A ring, one slanted stroke and two slanted strokes stand for degrees, minutes and seconds.
    // The strokes end at 4.2 to stay clear of the line at 6.9 in this 8 pixel high picture.
    marks = Union(marks, Union(Segment(13.4f, 1, 12.6f, 4.2f, 0.55f), Segment(15.8f, 1, 15, 4.2f, 0.55f)));
    c.Fill(marks, s.ink);
    c.Fill(Segment(1, 6.9f, 20, 6.9f, 0.45f), s.lit ? kAccent : Rgb(120, 120, 120));
}

void DrawOpenFolder(Canvas& c, const Style& s)
{
    c.Fill(Polygon({1.5f, 2.5f, 7, 2.5f, 8.5f, 4, 17.5f, 4, 17.5f, 14.5f, 1.5f, 14.5f}), s.ink2);
    // The front leaf is a parallelogram that shares the back's bottom edge and shifts 3 to the
    // right at its top, so the folder looks open. It must cover the back and is drawn second.
    c.Fill(Polygon({4.5f, 7, 20.5f, 7, 17.5f, 14.5f, 1.5f, 14.5f}), s.ink);
}

void DrawNumber(Canvas& c, const Style& s, const std::string& digit)
{
    // One digit is 5 - 1 + 1.1 = 5.1 wide, so the start 7.5 - 2.55 = 4.95 is rounded to 5.
    const float w = TextWidth(digit, 1, 0.55f);
    if (s.lit) {
        // Lit numbers are reversed, a dark digit on an accent disc, instead of swapping the ink as
        // most buttons do.
        c.Fill(Circle(7.5f, 7.5f, 7), kAccent);
        c.Fill(Text(digit, std::round(7.5f - w / 2), 4, 1, 0.55f), Rgb(30, 30, 30));
    } else {
        c.Fill(Circle(7.5f, 7.5f, 7), Rgb(50, 50, 50));
        c.Fill(Outline(Circle(7.5f, 7.5f, 6.6f), 0.5f), Rgb(130, 130, 130));
        c.Fill(Text(digit, std::round(7.5f - w / 2), 4, 1, 0.55f), Rgb(220, 220, 220));
    }
}

void DrawNumber1(Canvas& c, const Style& s) { DrawNumber(c, s, "1"); }
void DrawNumber2(Canvas& c, const Style& s) { DrawNumber(c, s, "2"); }

void DrawSpot(Canvas& c, const Style& s)
{
    Glow(c, s, Circle(7.5f, 7.5f, 7), 0.25f);
    c.Fill(Outline(Circle(7.5f, 7.5f, 5.5f), 0.5f), s.ink2);
    c.Fill(Circle(7.5f, 7.5f, 2.6f), s.lit ? kAccent : Rgb(170, 170, 170));
}

void DrawPlateMove(Canvas& c, const Style& s, bool automatic)
{
    const Shape plate = Box(6.5f, 7.5f, 15.5f, 14.5f, 1);
    c.Fill(plate, Rgb(70, 70, 70));
    c.Fill(Outline(plate, 0.5f), s.ink2);
    // The shafts end at 4 and 18, inside the heads whose bases are at 4.5 and 17.5, so their round
    // caps stay hidden.
    Shape arrows = Union(Segment(11, 4, 11, 18, 0.7f), Segment(4, 11, 18, 11, 0.7f));
    arrows = Union(arrows, Triangle(11, 1.5f, 8.6f, 4.5f, 13.4f, 4.5f));
    arrows = Union(arrows, Triangle(11, 20.5f, 8.6f, 17.5f, 13.4f, 17.5f));
    arrows = Union(arrows, Triangle(1.5f, 11, 4.5f, 8.6f, 4.5f, 13.4f));
    arrows = Union(arrows, Triangle(20.5f, 11, 17.5f, 8.6f, 17.5f, 13.4f));
    c.Fill(arrows, s.ink);
    // The dot keeps the accent colour even in the unlit style, which is what tells the automatic
    // button from the manual one.
    if (automatic) c.Fill(Circle(11, 11, 2), kAccent);
}

void DrawPlateMoveManual(Canvas& c, const Style& s) { DrawPlateMove(c, s, false); }
void DrawPlateMoveAuto(Canvas& c, const Style& s) { DrawPlateMove(c, s, true); }

// ---- the table of skin pictures -----------------------------------------------------------

struct Skin
{
    // Becomes the file name, with ".png" added, so two entries with the same name would overwrite
    // one another.
    const char* name;
    // The drawing functions use fixed pixel coordinates and do not scale, so changing a size here
    // crops or pads the picture unless its function changes too.
    int w, h;
    const char* shows;
    void (*draw)(Canvas&, const Style&);
    bool lit;
};

// Sizes follow the controls that draw the pictures: popups and check boxes are
// 15 high, the main window's small buttons 15 x 15, its light switches 22 x 22,
// the coordinates button 21 x 8, the browser's view tiles sit 30 apart with the
// projection icon at (4, 12), the dialogs' OK and Cancel fit the 100 x 30 panel.
const Skin kSkins[] = {
    {"popupbutton", 15, 15, "down arrow at the right end of a popup", DrawPopupArrow, false},
    {"popupbutton_mo", 15, 15, "popup arrow, lit", DrawPopupArrow, true},
    {"filebutton", 15, 15, "folder: choose a file", DrawFolder, false},
    {"filebutton_mo", 15, 15, "folder, lit", DrawFolder, true},
    {"cboxon", 15, 15, "check box, ticked", DrawCheckOn, false},
    {"cboxoff", 15, 15, "check box, empty", DrawCheckOff, false},
    {"cboxneg", 15, 15, "check box with minus (negative, remove)", DrawCheckNegative, false},
    {"cboxpos", 15, 15, "check box with plus (positive, add)", DrawCheckPositive, false},
    {"llbuttonoff", 22, 22, "round light button, lamp off", DrawLamp, false},
    {"llbuttonon", 22, 22, "round light button, lamp lit", DrawLamp, true},
    {"llbuttonmouseon", 22, 22, "crosshair: pick a position", DrawCrosshair, false},
    {"llbuttonmouseoff", 22, 22, "crosshair, lit: picking", DrawCrosshair, true},
    {"lbuttonauto", 22, 22, "magic wand: detect lights", DrawAutoDetect, false},
    {"llbuttonauto", 22, 22, "magic wand, lit", DrawAutoDetect, true},
    {"histooff", 15, 15, "histogram bars, off", DrawHistogram, false},
    {"histoon", 15, 15, "histogram bars, on", DrawHistogram, true},
    {"thmbg", 28, 36, "view tile \"IC\" (icon)", DrawTileIcon, false},
    {"bgbg", 28, 36, "view tile \"BG\" (background)", DrawTileBackground, false},
    {"envbg", 28, 36, "view tile \"EV\" (environment)", DrawTileEnvironment, false},
    {"refbg", 28, 36, "view tile \"RF\" (reflection)", DrawTileReflection, false},
    {"sunbg", 28, 36, "view tile \"SUN\" with a sun", DrawTileSun, false},
    {"thmbg_mo", 28, 36, "icon tile, lit", DrawTileIcon, true},
    {"bgbg_mo", 28, 36, "background tile, lit", DrawTileBackground, true},
    {"envbg_mo", 28, 36, "environment tile, lit", DrawTileEnvironment, true},
    {"refbg_mo", 28, 36, "reflection tile, lit", DrawTileReflection, true},
    {"sunbg_mo", 28, 36, "sun tile, lit", DrawTileSun, true},
    {"map_sphere", 20, 20, "sphere with meridian and equator", DrawMapSphere, false},
    {"map_cyl", 20, 20, "cylinder", DrawMapCylinder, false},
    {"map_ang", 20, 20, "angular map: disc with rings", DrawMapAngular, false},
    {"map_rect", 20, 20, "rectangle with a lat-long grid", DrawMapRectangular, false},
    {"map_rect_mo", 20, 20, "lat-long rectangle, lit", DrawMapRectangular, true},
    {"map_sphere_mo", 20, 20, "sphere, lit", DrawMapSphere, true},
    {"bnew", 15, 15, "new: page with a plus", DrawNew, false},
    {"bedit", 15, 15, "edit: pencil", DrawEdit, false},
    {"bdub", 15, 15, "duplicate: two pages", DrawDuplicate, false},
    {"bhtml", 15, 15, "HTML: angle brackets and slash", DrawHtml, false},
    {"bdel", 15, 15, "delete: waste bin", DrawDelete, false},
    {"butok", 22, 22, "OK: tick", DrawOk, false},
    {"butok_mo", 22, 22, "OK, lit", DrawOk, true},
    {"butcancel", 22, 22, "Cancel: cross", DrawCancel, false},
    {"butcancel_mo", 22, 22, "Cancel, lit", DrawCancel, true},
    {"binbigger", 40, 40, "large waste bin of the delete dialog", DrawBigTrash, false},
    {"butreload", 16, 16, "reload: clockwise arrow", DrawReload, false},
    {"butreload_mo", 16, 16, "reload, lit", DrawReload, true},
    {"butreset", 16, 16, "reset: arrow back round a square", DrawReset, false},
    {"butreset_mo", 16, 16, "reset, lit", DrawReset, true},
    {"preveye", 20, 16, "eye: show the preview", DrawEye, false},
    {"preveye_mo", 20, 16, "eye, lit", DrawEye, true},
    {"butsave", 16, 16, "save: disk", DrawSave, false},
    {"butsave_mo", 16, 16, "save, lit", DrawSave, true},
    {"butimport", 16, 16, "import: arrow into a tray", DrawImport, false},
    {"butimport_mo", 16, 16, "import, lit", DrawImport, true},
    {"apply", 40, 16, "apply: play triangle on a pill", DrawApply, false},
    {"apply_mo", 40, 16, "apply, lit", DrawApply, true},
    {"bearth", 15, 15, "earth: globe", DrawEarth, false},
    {"bearth_mo", 15, 15, "globe, lit", DrawEarth, true},
    {"butactivespot", 15, 15, "spot, active", DrawSpot, true},
    {"butspot", 15, 15, "spot", DrawSpot, false},
    {"butdegree", 21, 8, "degree, minute and second marks", DrawDegree, false},
    {"butdegree_mo", 21, 8, "degree marks, lit", DrawDegree, true},
    {"openexp", 22, 17, "open folder: show the set in the file manager", DrawOpenFolder, false},
    {"openexp_mo", 22, 17, "open folder, lit", DrawOpenFolder, true},
    {"geobg", 28, 36, "view tile \"GEO\" with a map pin", DrawTileLocation, false},
    {"geobg_mo", 28, 36, "location tile, lit", DrawTileLocation, true},
    {"prvbg", 28, 36, "view tile \"PV\" (preview)", DrawTilePreview, false},
    {"prvbg_mo", 28, 36, "preview tile, lit", DrawTilePreview, true},
    {"buttime", 15, 15, "time: clock", DrawClock, false},
    {"buttime_mo", 15, 15, "clock, lit", DrawClock, true},
    {"setbutton", 15, 15, "set button: small push button with an arrow", DrawSetButton, false},
    {"setbutton_mo", 15, 15, "set button, lit", DrawSetButton, true},
    {"no1", 15, 15, "number 1", DrawNumber1, false},
    {"no1_mo", 15, 15, "number 1, lit", DrawNumber1, true},
    {"no2", 15, 15, "number 2", DrawNumber2, false},
    {"no2_mo", 15, 15, "number 2, lit", DrawNumber2, true},
    {"platemoveauto", 22, 22, "plate move arrows with an automatic dot", DrawPlateMoveAuto, false},
    {"plate_move", 22, 22, "plate move: plate with four arrows", DrawPlateMoveManual, false},
    {"plate_move_mo", 22, 22, "plate move, lit (moving)", DrawPlateMoveManual, true},
    {"prevmakebutton", 15, 15, "make preview: picture with a sparkle", DrawMakePreview, false},
    {"prevmakebutton_mo", 15, 15, "make preview, lit", DrawMakePreview, true},
    {"but_addobject", 15, 15, "object: cube", DrawAddObject, false},
    {"but_addobject_mo", 15, 15, "cube, lit", DrawAddObject, true},
    {"but_importfimage", 15, 15, "image import: picture with an arrow", DrawImportImage, false},
};

// ---- window icon and about picture ----------------------------------------------------

// The lantern of the window icon in a 64-unit box, scaled by k and moved by
// (ox, oy); zoom enlarges the lantern alone about its centre.
void DrawLantern(Canvas& c, float k, float ox, float oy, bool background, float zoom)
{
    if (background) {
        const Shape tile = Box(ox + k, oy + k, ox + 63 * k, oy + 63 * k, 12 * k);
        c.Fill(tile, VerticalGradient(Rgb(74, 74, 74), Rgb(40, 40, 40), oy + k, oy + 63 * k));
        // The lower limit keeps the rim visible on small icons: at 16 pixels k is 0.25 and the
        // scaled width of 0.2 becomes 0.5.
        c.Fill(Outline(tile, std::max(0.5f, 0.8f * k)), Rgb(96, 96, 96));
    }
    // Lengths are multiplied by u, while positions go through X and Y, which zoom about (32, 33)
    // first. At k = 0.25 and zoom 1.18, X(22) is (32 - 11.8) * 0.25 = 5.05. Mixing the two would
    // pull the parts out of place.
    const float u = k * zoom;
    auto X = [&](float v) { return ox + (32 + (v - 32) * zoom) * k; };
    auto Y = [&](float v) { return oy + (33 + (v - 33) * zoom) * k; };
    const Colour metal = Rgb(190, 190, 190);
    c.Fill(Circle(X(32), Y(35), 24 * u), [&](float x, float y) {
        const float d = std::hypot(x - X(32), y - Y(35)) / (24 * u);
        // The squared fall-off brings the glow to 0 at the circle's edge, so no rim shows: 0.35 in
        // the middle, 0.0875 half way out.
        return WithAlpha(kAccent, 0.35f * (1 - d) * (1 - d));
    });
    // With y running down, 180 to 360 degrees is the upper half of the circle, the carrying
    // handle.
    c.Fill(Arc(X(32), Y(14), 6 * u, 180, 360, std::max(0.8f, 2 * u)), metal);
    c.Fill(Polygon({X(19), Y(22), X(45), Y(22), X(38.5f), Y(14.5f), X(25.5f), Y(14.5f)}), metal);
    const Shape glass = Box(X(22), Y(22), X(42), Y(46), 3 * u);
    c.Fill(glass, [&](float x, float y) {
        // Distance measured in units of 10 across and 12 down, so the glow is taller than wide. It
        // reaches 1 at the sides; the corners go beyond and are held at the accent by Mix.
        const float d = std::hypot((x - X(32)) / (10 * u), (y - Y(36)) / (12 * u));
        return Mix(Rgb(255, 222, 140), kAccent, d);
    });
    // The posts are drawn over the glass to hide its side edges. At 16 pixels their width of 0.47
    // is raised to 0.6 so they do not fade away.
    c.Fill(Union(Segment(X(22), Y(22), X(22), Y(46), std::max(0.6f, 1.6f * u)),
                 Segment(X(42), Y(22), X(42), Y(46), std::max(0.6f, 1.6f * u))),
           metal);
    c.Fill(Ellipse(X(32), Y(36.5f), 3.6f * u, 6.5f * u), Rgb(255, 248, 222));
    c.Fill(Box(X(17), Y(46), X(47), Y(52.5f), 2 * u), metal);
}

void DrawAbout(Canvas& c)
{
    // This band and the one from y = 100 cover the full 350 x 450 picture opaquely, which is why
    // main can save it without alpha.
    c.Fill(Box(0, 0, 350, 100), VerticalGradient(Rgb(66, 66, 66), Rgb(40, 40, 40), 0, 100));
    // At 1.35 the 64-unit box takes 86.4 pixels, so from (4, 5) it ends near x = 90, y = 91:
    // inside the header band and left of the title at 104.
    DrawLantern(c, 1.35f, 4, 5, false, 1.0f);
    // The title is 8 * 25 - 5 + 3.4 = 198.4 wide and ends near x = 302, so a longer name or larger
    // scale soon meets the right edge at 350.
    c.Fill(Text("LANTERRA", 104, 26, 5, 1.7f), kAccent);
    c.Fill(Text("LIGHTING SET EDITOR", 106, 72, 1.6f, 0.65f), Rgb(190, 190, 190));
    c.Fill(Box(0, 100, 350, 450), VerticalGradient(Rgb(240, 234, 222), Rgb(212, 204, 190), 100, 450));
    c.Fill(Box(0, 100, 350, 103), kAccent);
    // Faint rings of light behind the credit text; low contrast keeps the text readable.
    for (int i = 0; i < 6; ++i)
        c.Fill(Intersect(Outline(Circle(330, 430, 60.0f + 38 * i), 7), Box(0, 104, 350, 450)),
               WithAlpha(Rgb(240, 170, 30), 0.07f));
}

bool Save(const Canvas& c, const wxString& path, bool withAlpha)
{
    std::vector<unsigned char> rgb, alpha;
    c.ToBytes(rgb, alpha);
    // false skips clearing the pixels, since the copy below overwrites them all: rgb holds width *
    // height * 3 bytes, the same layout as wxImage.
    wxImage img(c.Width(), c.Height(), false);
    std::memcpy(img.GetData(), rgb.data(), rgb.size());
    if (withAlpha) {
        // Allocates the alpha plane; without it GetAlpha() returns null and the copy would write
        // through it.
        img.InitAlpha();
        std::memcpy(img.GetAlpha(), alpha.data(), alpha.size());
    }
    if (!img.SaveFile(path, wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "lanterra_skins: cannot write %s\n", (const char*)path.utf8_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: lanterra_skins <output folder>\n");
        // Wrong usage returns 2; failures during start-up or writing return 1, so a build script
        // can tell them apart.
        return 2;
    }
    // Has to live until main returns, because the toolkit is shut down when it is destroyed.
    wxInitializer init;
    if (!init.IsOk()) return 1;
    // Saving as PNG fails unless this handler is registered. wxImage takes ownership and deletes
    // it.
    wxImage::AddHandler(new wxPNGHandler);
    const wxString folder = wxString::FromUTF8(argv[1]);
    // The full flag creates missing parent folders and accepts a folder that already exists, so
    // the tool can be run again on the same output.
    if (!wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) return 1;
    auto file = [&](const wxString& name) { return folder + "/" + name + ".png"; };

    bool ok = true;
    for (const Skin& s : kSkins) {
        Canvas c(s.w, s.h);
        s.draw(c, MakeStyle(s.lit));
        // Save stands to the left of && so that it still runs after an earlier failure. One bad
        // file does not stop the rest, but ok stays false and main returns 1.
        ok = Save(c, file(s.name), true) && ok;
    }
    for (int size : {16, 32, 48, 64}) {
        Canvas c(size, size);
        // The scale maps the 64-unit design to the icon, 0.25 for 16 pixels and 1 for 64. The zoom
        // enlarges the lantern on its tile, whose own size is unaffected.
        DrawLantern(c, size / 64.0f, 0, 0, true, 1.18f);
        ok = Save(c, file(wxString::Format("lanterra%d", size)), true) && ok;
    }
    Canvas about(350, 450);
    DrawAbout(about);
    ok = Save(about, file("about"), false) && ok;
    return ok ? 0 : 1;
}
