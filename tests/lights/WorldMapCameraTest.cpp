// Picking, zooming and panning of the world-map view.
#include "lights/WorldMapCamera.h"

#include <gtest/gtest.h>

#include <cmath>

// Checks how view pixels map to places on the map, in fractions from -0.5 to 0.5 with v growing
// upwards, and how zoom and pan change that. PickAt serves as the measure for the other calls: a
// wheel step is right when the pixel under the pointer picks the same place before and after. The
// pan bound, 1 - 1/zoom on each axis, ties Clamp, WheelAt and DragBy together.
TEST(WorldMapCamera, PickedPlaces)
{
    struct Case
    {
        const char* what;
        float zoom, panX, panY;
        int x, y;
        float u, v;
    } cases[] = {
        {"centre", 1, 0, 0, 300, 150, 0.0f, 0.0f},
        {"top left", 1, 0, 0, 0, 0, -0.5f, 0.5f},
        {"bottom right", 1, 0, 0, 600, 300, 0.5f, -0.5f},
        {"a quarter in", 1, 0, 0, 450, 75, 0.25f, 0.25f},
        {"zoom 2, panned to the east edge", 2, 0.5f, 0, 300, 150, -0.25f, 0.0f},
        {"zoom 2, panned north", 2, 0, -0.5f, 300, 0, 0.0f, 0.5f},
        {"zoom 4, top left of the view", 4, 0, 0, 0, 0, -0.125f, 0.125f},
    };
    // The expected values fit u = ((x - 300) / 300 / zoom - panX) / 2. At zoom 2 with panX 0.5 the
    // centre pixel gives (0 - 0.5) / 2 = -0.25. v works alike, with y turned over.
    for (const Case& c : cases) {
        WorldMapCamera camera;
        camera.zoom = c.zoom;
        camera.panX = c.panX;
        camera.panY = c.panY;
        // 9 lies outside the map's range, so an output left unwritten fails the test.
        float u = 9, v = 9;
        camera.PickAt(c.x, c.y, 600, 300, u, v);
        EXPECT_FLOAT_EQ(u, c.u) << c.what;
        EXPECT_FLOAT_EQ(v, c.v) << c.what;
    }
}

TEST(WorldMapCamera, AWheelStepKeepsThePlaceUnderThePointer)
{
    struct Case
    {
        int rotation, x, y;
        float zoomBefore, zoomAfter;
    } cases[] = {
        {120, 400, 100, 1.0f, 1.25f}, {120, 150, 220, 2.0f, 2.5f}, {-120, 320, 140, 4.0f, 3.0f},
        {-120, 10, 10, 1.0f, 1.0f},   {0, 300, 150, 2.0f, 2.0f},
    };
    // A step in multiplies the zoom by 1.25 and a step out by 0.75, with 1 as the floor, so a step
    // each way does not cancel out.
    for (const Case& c : cases) {
        WorldMapCamera camera;
        camera.zoom = c.zoomBefore;
        float u0, v0, u1, v1;
        camera.PickAt(c.x, c.y, 600, 300, u0, v0);
        camera.WheelAt(c.rotation, c.x, c.y, 600, 300);
        EXPECT_FLOAT_EQ(camera.zoom, c.zoomAfter) << c.rotation << " at " << c.x;
        camera.PickAt(c.x, c.y, 600, 300, u1, v1);
        EXPECT_NEAR(u1, u0, 1e-6) << c.rotation << " at " << c.x;
        EXPECT_NEAR(v1, v0, 1e-6) << c.rotation << " at " << c.x;
    }
    // Zoomed out again at the edge, the pan comes back inside its bounds.
    WorldMapCamera camera;
    camera.WheelAt(120, 600, 0, 600, 300);
    camera.WheelAt(120, 600, 0, 600, 300);
    // From zoom 1 the zoom runs 1.25, 1.5625, 1.171875. Holding the bottom-left place alone would
    // leave panY near -0.573, past the bound of about -0.147.
    camera.WheelAt(-120, 0, 300, 600, 300);
    EXPECT_LE(camera.panX, 1.0f - 1.0f / camera.zoom + 1e-6f);
    EXPECT_GE(camera.panY, -(1.0f - 1.0f / camera.zoom) - 1e-6f);
}

TEST(WorldMapCamera, ThePanKeepsTheMapOverTheWholeView)
{
    struct Case
    {
        float zoom, panX, panY;
        float wantZoom, wantX, wantY;
    } cases[] = {
        {1, 0.3f, -0.3f, 1, 0, 0},   {2, 0.7f, -0.7f, 2, 0.5f, -0.5f}, {2, 0.2f, -0.4f, 2, 0.2f, -0.4f},
        {4, -1, 1, 4, -0.75f, 0.75f}, {0.5f, 0.1f, 0, 1, 0, 0},         {2, std::nanf(""), 0.1f, 2, 0, 0.1f},
    };
    // At zoom 4 the bound is 0.75. A zoom below 1 is raised first, which makes the bound 0, and a
    // NaN pan becomes 0 without touching the other axis.
    for (const Case& c : cases) {
        WorldMapCamera camera;
        camera.zoom = c.zoom;
        camera.panX = c.panX;
        camera.panY = c.panY;
        camera.Clamp();
        EXPECT_FLOAT_EQ(camera.zoom, c.wantZoom) << c.zoom << " " << c.panX;
        EXPECT_FLOAT_EQ(camera.panX, c.wantX) << c.zoom << " " << c.panX;
        EXPECT_FLOAT_EQ(camera.panY, c.wantY) << c.zoom << " " << c.panX;
    }
    // A drag moves the map with the pointer, as far as the edge.
    WorldMapCamera camera;
    camera.zoom = 2;
    // 60 of 600 pixels is 0.2 of the view's -1 to 1 span, halved by zoom 2 to 0.1. Dragging up
    // gives a positive panY.
    camera.DragBy(60, -30, 600, 300);
    EXPECT_FLOAT_EQ(camera.panX, 0.1f);
    EXPECT_FLOAT_EQ(camera.panY, 0.1f);
    camera.DragBy(6000, 0, 600, 300);
    EXPECT_FLOAT_EQ(camera.panX, 0.5f);
    // Every pick then lies on the map.
    float u, v;
    for (int x : {0, 600})
        for (int y : {0, 300}) {
            camera.PickAt(x, y, 600, 300, u, v);
            EXPECT_TRUE(u >= -0.5f && u <= 0.5f && v >= -0.5f && v <= 0.5f) << x << "," << y;
        }
}
