// Zoom, pan and picking of the world-map view.
#include "lights/WorldMapCamera.h"

#include <cmath>

namespace {
void ClampAxis(float& pan, float zoom)
{
    // At zoom 2 the pan may reach 0.5 either way; at zoom 1 the bound is 0, which centres the map.
    const float bound = 1.0f - 1.0f / zoom;
    if (pan > bound) pan = bound;
    if (pan < -bound) pan = -bound;
}
} // namespace

void WorldMapCamera::Clamp()
{
    // Also catches NaN, which fails every comparison.
    if (!(zoom >= 1.0f)) zoom = 1.0f;
    ClampAxis(panX, zoom);
    ClampAxis(panY, zoom);
    // A NaN pan passes both comparisons in ClampAxis unchanged.
    if (std::isnan(panX)) panX = 0.0f;
    if (std::isnan(panY)) panY = 0.0f;
}

void WorldMapCamera::PickAt(int x, int y, int w, int h, float& u, float& v) const
{
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    u = ((2.0f * float(x) / float(w) - 1.0f) / zoom - panX) * 0.5f;
    v = ((1.0f - 2.0f * float(y) / float(h)) / zoom - panY) * 0.5f;
}

void WorldMapCamera::WheelAt(int rotation, int x, int y, int w, int h)
{
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    float next = rotation > 0 ? zoom * 1.25f : rotation < 0 ? zoom * 0.75f : zoom;
    // Limited before the pan is computed, which needs the zoom finally stored: 1.25 x 0.75 =
    // 0.9375 becomes 1.
    if (next < 1.0f) next = 1.0f;
    const float nx = 2.0f * float(x) / float(w) - 1.0f;
    const float ny = 2.0f * float(y) / float(h) - 1.0f;
    // Keeps nx / zoom - panX unchanged: at the right edge, from zoom 1 and pan 0, panX becomes 0.8
    // - 1 = -0.2.
    panX = panX + nx / next - nx / zoom;
    panY = panY - ny / next + ny / zoom;
    zoom = next;
    Clamp();
}

void WorldMapCamera::DragBy(int dx, int dy, int w, int h)
{
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // The view's w pixels span 2 / zoom GL units.
    panX += 2.0f * float(dx) / (zoom * float(w));
    panY -= 2.0f * float(dy) / (zoom * float(h));
    Clamp();
}
