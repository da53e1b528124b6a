// A light's position picked on the big view with real pointer input: the
// light follows the marker, takes the colour of the map under it on the
// lighting pages, and the pick ends with the release.
#include "lights/LightList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/BigImageView.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace testsupport;

namespace {

using MousePick = SkinnedTest;

constexpr int kW = 500, kH = 250;

// Picture row r, column x: (x / W, r / H, 0.5); the bottom row is bright.
ImagePtr GradientMap()
{
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, kW, kH));
    for (int y = 0; y < kH; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        const int row = kH - 1 - y;
        for (int x = 0; x < kW; ++x)
            line[x] = row == kH - 1 ? FIRGBF{2.0f, 1.0f, 0.5f} : FIRGBF{float(x) / kW, float(row) / kH, 0.5f};
    }
    return image;
}

ImagePtr FlatMap()
{
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, kW, kH));
    for (int y = 0; y < kH; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < kW; ++x) line[x] = {0.5f, 0.25f, 0.1f};
    }
    return image;
}

// Shows map page `tab` with a picture and float copy of its map, and one
// light (the sun) at (0.1, 0.1) coloured (10, 20, 30).
void ShowMapWithSun(MyFrame* f, EditorTab tab, ImagePtr floatMap)
{
    MapRecord& map = f->m_maps[size_t(MapIndexOfTab(tab))];
    map.file = "map.hdr";
    map.loaded = 1;
    f->m_previewBitmaps[tab + 1] = wxBitmap(wxImage(kW, kH));
    if (tab == TAB_ENVIRONMENT) {
        f->m_envImage = std::move(floatMap);
        f->m_envImageLoaded = 1;
    } else if (tab == TAB_REFLECTION) {
        f->m_reflImage = std::move(floatMap);
        f->m_reflImageLoaded = 1;
    }
    f->m_hasSun = 1;
    LightRecord sun;
    sun.name = "Sun";
    sun.red = 10;
    sun.green = 20;
    sun.blue = 30;
    sun.multiplier = 1.0;
    sun.u = 0.1;
    sun.v = 0.1;
    f->m_lightCanvas->AddLight(sun);
    static const int pages[] = {ID_TAB_ICON, ID_TAB_BACKGROUND, ID_TAB_ENVIRONMENT, ID_TAB_REFLECTION, ID_TAB_PLATES};
    PressPage(f, pages[tab]);
    if (f->m_bigView->markerU.empty()) f->m_bigView->AddLightMarker(0.1, 0.1, 10, 20, 30);
}

// The state the pick switch leaves when the sun's position-pick icon asks
// for a pick: the list's pick target, the big view moving marker 0.
void StartPick(MyFrame* f)
{
    f->m_lightCanvas->pickLight = 0;
    f->m_lightCanvas->pickMode = 1;
    f->m_bigView->lightIndex = 0;
    f->m_bigView->dragState = 0.0;
    f->m_bigView->moveMode = 1;
    f->m_pickSwitch->lit = 1;
    f->m_pickSwitch->latched = 1;
    f->m_pickMode = 1;
}

// Press at (50, 25), drag along `path` and release at its end, in big-view
// pixels, with `key` (Alt or Shift, 0 for none) held throughout.
void Drag(MyBigFrame* view, const std::vector<wxPoint>& path, int key)
{
    Input input;
    input.MoveTo(view, 50, 25);
    if (key) input.KeyDown(key);
    input.Drag(view, {50, 25}, path);
    if (key) input.KeyUp(key);
    Pump(100);
}

} // namespace

TEST_F(MousePick, ALightPickedOnTheMapMovesTheLightAndEndsWithTheRelease)
{
    const auto gradient = [](int x, int row) {
        return std::vector<int>{int(255.0 * double(float(x) / kW)), int(255.0 * double(float(row) / kH)), 127};
    };
    const struct
    {
        const char* what;
        EditorTab tab;
        std::function<ImagePtr()> map;
        std::vector<wxPoint> path;
        bool alt;
        double u, v;
        std::vector<int> colour;
        double multiplier;
    } rows[] = {
        {"environment", TAB_ENVIRONMENT, GradientMap, {{200, 100}, {300, 200}}, false, 0.6, 0.8, gradient(300, 200), 1.0},
        // Released on the line just below the picture (the view holds the
        // pointer): v is 1 and the bottom row is read, not the top.
        {"bottom edge", TAB_ENVIRONMENT, GradientMap, {{200, 100}, {300, kH}}, false, 0.6, 1.0, {255, 127, 63}, 2.0},
        {"Alt keeps the colour", TAB_ENVIRONMENT, GradientMap, {{300, kH}}, true, 0.6, 1.0, {10, 20, 30}, 2.0},
        {"reflection", TAB_REFLECTION, FlatMap, {{100, 50}, {400, 125}}, false, 0.8, 0.5, {127, 63, 25}, 1.0},
        {"background", TAB_BACKGROUND, FlatMap, {{150, 200}}, false, 0.3, 0.8, {10, 20, 30}, 1.0},
        // A drag step outside the picture ends the pick where the last one inside left the light.
        {"left the view", TAB_ENVIRONMENT, GradientMap, {{200, 100}, {-30, 100}}, false, 0.4, 0.4, gradient(200, 100), 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ShownFrame frame;
        frame->Raise();
        MyFrame* f = frame.get();
        ShowMapWithSun(f, row.tab, row.map());
        MyBigFrame* view = f->m_bigView;
        ASSERT_TRUE(view->IsShownOnScreen());
        ASSERT_EQ(view->GetClientSize(), wxSize(kW, kH));
        StartPick(f);

        Drag(view, row.path, row.alt ? WXK_ALT : 0);

        MyLightCanvas* lights = f->m_lightCanvas;
        EXPECT_NEAR(lights->u[0], row.u, 1e-6);
        EXPECT_NEAR(lights->v[0], row.v, 1e-6);
        EXPECT_EQ(lights->red[0], row.colour[0]);
        EXPECT_EQ(lights->green[0], row.colour[1]);
        EXPECT_EQ(lights->blue[0], row.colour[2]);
        EXPECT_NEAR(lights->multiply[0], row.multiplier, 1e-6);
        // The marker shows the light.
        ASSERT_FALSE(view->markerU.empty());
        EXPECT_EQ(view->markerU[0], lights->u[0]);
        EXPECT_EQ(view->markerV[0], lights->v[0]);
        EXPECT_EQ(view->markerRed[0], lights->red[0]);

        // The pick is over.
        EXPECT_EQ(f->m_pickMode, 0);
        EXPECT_EQ(view->moveMode, 0);
        EXPECT_EQ(view->dragState, 0.0);
        EXPECT_EQ(lights->pickLight, -1);
        EXPECT_EQ(f->m_pickSwitch->latched, 0);
        EXPECT_EQ(f->m_pickSwitch->lit, 0);
        EXPECT_FALSE(lights->nameEdit->IsShown());
    }
}

// What Alt does to the pick, Shift does too: the desktop keeps Alt with a
// button for moving windows.
TEST_F(MousePick, DesktopShiftKeepsTheColourAsAltDoes)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    ShowMapWithSun(f, TAB_ENVIRONMENT, GradientMap());
    MyBigFrame* view = f->m_bigView;
    ASSERT_TRUE(view->IsShownOnScreen());
    StartPick(f);
    Drag(view, {{300, kH}}, WXK_SHIFT);
    MyLightCanvas* lights = f->m_lightCanvas;
    EXPECT_NEAR(lights->u[0], 0.6, 1e-6);
    EXPECT_EQ(lights->red[0], 10);
    EXPECT_EQ(lights->green[0], 20);
    EXPECT_EQ(lights->blue[0], 30);
    EXPECT_NEAR(lights->multiply[0], 2.0, 1e-6);
    EXPECT_EQ(f->m_pickMode, 0);
}
