// The arithmetic of the world-map view: zoom and pan of the map square, the
// place under a point of the view, and places as map fractions.
//
// The map square spans [-1, 1] x [-1, 1] in GL units, east to the right and
// north up; a place (u, v) = (longitude / 360, latitude / 180), each within
// [-0.5, 0.5], lies at (2u, 2v). The view shows [-1/zoom, 1/zoom] on both
// axes, shifted by the pan.
#pragma once

struct WorldMapCamera
{
    float zoom = 1.0f;            // never below 1
    float panX = 0.0f, panY = 0.0f; // kept within [1/zoom - 1, 1 - 1/zoom]

    // Raises the zoom to 1 and holds the pan so that the map covers the
    // whole view: each axis first against its upper bound, then its lower.
    void Clamp();
    // The place under view pixel (x, y) of a w x h view (y grows downwards):
    // u = ((2x / w - 1) / zoom - panX) / 2, v = ((1 - 2y / h) / zoom - panY) / 2.
    void PickAt(int x, int y, int w, int h, float& u, float& v) const;
    // One wheel step at pixel (x, y): zoom x 1.25 for a positive rotation,
    // x 0.75 for a negative one (at least 1), the pan moved so that the place
    // under the pointer stays there; then Clamp.
    void WheelAt(int rotation, int x, int y, int w, int h);
    // A middle-button drag by (dx, dy) pixels moves the map with the pointer;
    // then Clamp.
    void DragBy(int dx, int dy, int w, int h);
};
