// Big image view: the wrap-around copies read back from rendered pixels, the
// marker geometry, and marker moves with the real pointer in move mode.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/BigImageView.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

#include <cmath>
#include <vector>

using namespace testsupport;

namespace {
constexpr int kW = 100, kH = 48;

// Every pixel names its own place: red = 2x, green = 4y (blue 100).
wxBitmap CoordinateMap()
{
    wxImage image(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) image.SetRGB(x, y, 2 * x, 4 * y, 100);
    return wxBitmap(image, 24);
}

wxImage Rendered(MyBigFrame& view)
{
    const wxSize size = view.GetClientSize();
    wxBitmap target(size.x, size.y, 24);
    {
        wxMemoryDC dc(target);
        view.Render(dc);
    }
    return target.ConvertToImage();
}

int Wrap(int value, int period) { return ((value % period) + period) % period; }

struct Shift
{
    float shiftU, shiftV;
    double uShift;
};

// Checks that pixel (x, y) of the view shows map pixel (x - dx, y - dy) with
// wrap-around, away from the cross-hair lines.
void ExpectWrapped(const wxImage& shown, const Shift& s, const char* what)
{
    float m = std::fmod(float(double(s.shiftU) + s.uShift), 1.0f);
    if (m < 0) m += 1.0f;
    const int dx = int(kW * m), dy = int(kH * s.shiftV);
    const int crossX = int(kW * double(s.shiftU) + kW * 0.5), crossY = int(kH * double(s.shiftV) + kH * 0.5);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (std::abs(x - kW / 2) <= 1 || std::abs(y - kH / 2) <= 1 || std::abs(x - crossX) <= 1 ||
                std::abs(y - crossY) <= 1)
                continue;
            const bool ok = shown.GetRed(x, y) == 2 * Wrap(x - dx, kW) && shown.GetGreen(x, y) == 4 * Wrap(y - dy, kH) &&
                            shown.GetBlue(x, y) == 100;
            if (!ok && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel (" << x << "," << y << ") shows (" << shown.GetRed(x, y) / 2 << ","
                              << shown.GetGreen(x, y) / 4 << ")";
        }
    EXPECT_EQ(wrong, 0) << what;
}

// What the owner's mouse handler saw of each event passed up from the view.
struct Seen
{
    wxEventType type;
    double dragState;
    int moveMode;
    double pointerU, pointerY;
};
} // namespace

TEST(BigViewGeometry, CopiesOfTheMainCases)
{
    using P = std::vector<wxPoint>;
    EXPECT_EQ(ShiftedCopyPositions(500, 250, 0.25f, 0.0f, 0.0), (P{{625, 0}, {-375, 0}, {125, 0}}));
    EXPECT_EQ(ShiftedCopyPositions(500, 250, -0.25f, 0.0f, 0.0), (P{{875, 0}, {-125, 0}, {375, 0}}));
    EXPECT_EQ(ShiftedCopyPositions(500, 250, 0.0f, 0.0f, 0.0), (P{{0, 0}}));
    EXPECT_EQ(ShiftedCopyPositions(500, 250, 0.0f, 0.5f, 0.0), (P{{0, -125}, {0, 375}, {0, 125}}));
}

TEST(BigViewGeometry, MarkersAndPointerWrapIntoTheView)
{
    EXPECT_EQ(MarkerCentre(500, 250, 0.9, 0.5, 0.2), wxPoint(50, 125));
    EXPECT_EQ(MarkerCentre(500, 250, 0.3, 0.2, 0.0), wxPoint(150, 50));
    EXPECT_EQ(MarkerCentre(500, 250, 1.0, 1.0, 0.0), wxPoint(500, 250)) << "u = 1 stays 1";
    EXPECT_EQ(MarkerCentre(500, 250, 0.5, 0.0, -0.75), wxPoint(375, 0));
    EXPECT_NEAR(PointerUAt(250, 500, 0.6), 0.9, 1e-12);
    EXPECT_NEAR(PointerUAt(100, 500, 0.0), 0.2, 1e-12) << "a floating-point division";
    EXPECT_NEAR(PointerUAt(500, 500, 0.0), 0.0, 1e-12);
    for (double tiny : {1e-17, 1e-300}) {
        const double u = PointerUAt(0, 500, tiny);
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

TEST(BigView, ShiftedDrawingWrapsEveryPixelAcrossTheSeams)
{
    TestFrame frame;
    MyBigFrame* view = new MyBigFrame(frame.get(), 194, CoordinateMap(), wxPoint(20, 20), wxSize(kW, kH));
    view->currentTab = 1;
    const Shift cases[] = {{0.25f, 0.0f, 0.0},   {-0.25f, 0.0f, 0.0},  {0.25f, 0.25f, 0.0},
                           {0.25f, -0.25f, 0.0}, {-0.25f, -0.25f, 0.0}, {-0.25f, 0.25f, 0.0},
                           {0.0f, 0.25f, 0.5},   {0.0f, -0.5f, 0.125}, {0.5f, 0.125f, 0.25},
                           {-0.75f, 0.0f, -0.5}};
    for (const Shift& s : cases) {
        view->shiftU = s.shiftU;
        view->shiftV = s.shiftV;
        view->uShift = s.uShift;
        const std::string what = "shift " + std::to_string(s.shiftU) + " " + std::to_string(s.shiftV) + " " +
                                 std::to_string(s.uShift);
        ExpectWrapped(Rendered(*view), s, what.c_str());
    }

    // On screen as well: a marked pixel of the map lands where the shift says.
    view->shiftU = -0.25f;
    view->shiftV = -0.25f;
    view->uShift = 0.0;
    view->Refresh();
    Pump(80);
    ExpectWrapped(Grab(view), {-0.25f, -0.25f, 0.0}, "on screen");
    const wxImage shown = Grab(view);
    // Map pixel (10, 40) sits at ((10 + 75) mod 100, (40 - 12) mod 48).
    EXPECT_EQ(PixelAt(shown, 85, 28), wxColour(20, 160, 100));
    // Map pixel (90, 5) crosses both seams into the corner copy: (65, 41).
    EXPECT_EQ(PixelAt(shown, 65, 41), wxColour(180, 20, 100));

    // The cross-hairs: dotted through the centre, solid through the shifted centre.
    view->shiftU = 0.25f;
    view->shiftV = 0.0f;
    view->Refresh();
    Pump(80);
    EXPECT_EQ(PixelAt(view, 75, 5), wxColour(200, 200, 200));
    EXPECT_EQ(PixelAt(view, 75, 40), wxColour(200, 200, 200));
}

TEST(BigView, PlainPictureOnTheIconTabOrWithoutShiftAndMarkersOnTop)
{
    TestFrame frame;
    MyBigFrame* view = new MyBigFrame(frame.get(), 194, CoordinateMap(), wxPoint(20, 20), wxSize(kW, kH));
    view->shiftU = 0.25f; // ignored on the icon tab
    view->currentTab = 0;
    ExpectWrapped(Rendered(*view), {0.0f, 0.0f, 0.0}, "icon tab");
    view->currentTab = 2;
    view->shiftU = 0.0f;
    ExpectWrapped(Rendered(*view), {0.0f, 0.0f, 0.0}, "no shift");

    view->AddLightMarker(0.9, 0.25, 255 + 256, 0, 0); // only the low 8 bits count
    view->AddLightMarker(0.4, 0.75, 0, 255, 0);
    view->uShift = 0.2;
    view->markersHidden = 1;
    wxImage shown = Rendered(*view);
    EXPECT_EQ(PixelAt(shown, 10, 12), wxColour(180, 48, 100)) << "hidden markers: map pixel (90, 12)";
    view->markersHidden = 0;
    shown = Rendered(*view);
    // 0.9 + 0.2 wraps to 0.1: the disc is centred at (10, 12), black rim around it.
    EXPECT_EQ(PixelAt(shown, 10, 12), wxColour(255, 0, 0));
    EXPECT_EQ(PixelAt(shown, 10, 6), wxColour(0, 0, 0));
    EXPECT_EQ(PixelAt(shown, 10, 3), wxColour(180, 12, 100));
    EXPECT_EQ(PixelAt(shown, 60, 36), wxColour(0, 255, 0));
    view->ClearLightMarkers();
    EXPECT_TRUE(view->markerU.empty() && view->markerBlue.empty());
    // Arrays of different lengths (owners write them directly) are drawn as far as all reach.
    view->markerU = {0.2, 0.4};
    view->markerV = {0.25};
    view->markerRed = {1, 2};
    view->markerGreen = {1, 2};
    view->markerBlue = {1, 2};
    shown = Rendered(*view);
    EXPECT_EQ(PixelAt(shown, 40, 12), wxColour(1, 1, 1));
    EXPECT_EQ(PixelAt(shown, 60, 0), wxColour(80, 0, 100)) << "the second u has no v";
}

TEST(BigView, MarkerMoveReportsDragStepsAndConsumesTheRelease)
{
    TestFrame frame;
    MyBigFrame* view = new MyBigFrame(frame.get(), 194, CoordinateMap(), wxPoint(20, 20), wxSize(kW, kH));
    view->currentTab = 1;
    view->AddLightMarker(0.1, 0.5, 250, 100, 40);
    view->markersHidden = 0;
    std::vector<Seen> seen;
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) {
        seen.push_back({e.GetEventType(), view->dragState, view->moveMode, view->pointerU, view->pointerY});
    });
    frame->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) {
        if (e.GetEventObject() == view)
            seen.push_back({e.GetEventType(), view->dragState, view->moveMode, view->pointerU, view->pointerY});
    });
    frame->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) {
        seen.push_back({e.GetEventType(), view->dragState, view->moveMode, view->pointerU, view->pointerY});
    });
    Pump(60);
    Input mouse;
    mouse.MoveTo(view, 30, 24);
    seen.clear();
    // Outside move mode everything goes up with dragState 0.
    mouse.Down();
    mouse.Up();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].dragState, 0.0);
    EXPECT_EQ(seen[1].type, wxEVT_LEFT_UP);
    seen.clear();

    view->moveMode = 1;
    view->lightIndex = 0;
    view->uShift = 0.25;
    mouse.Down();
    mouse.MoveTo(view, 45, 20);
    mouse.MoveTo(view, 60, 12);
    ASSERT_GE(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.dragState, 1.0);
        EXPECT_EQ(s.moveMode, 1);
    }
    EXPECT_NEAR(seen.back().pointerU, 0.35, 1e-9); // 60 / 100 - 0.25
    EXPECT_EQ(seen.back().pointerY, 12.0);
    EXPECT_NEAR(view->markerU[0], 0.35, 1e-6);
    EXPECT_NEAR(view->markerV[0], 0.25, 1e-6);
    Pump(60);
    // During the drag the marker shows at half intensity, at the pointer.
    EXPECT_EQ(PixelAt(view, 60, 12), wxColour(125, 50, 20));

    const size_t before = seen.size();
    mouse.MoveTo(view, 70, 24);
    mouse.Up();
    EXPECT_EQ(view->dragState, 2.0);
    EXPECT_EQ(seen.size(), before + 1) << "the release is not passed on";
    EXPECT_NEAR(view->pointerU, 0.45, 1e-9);
    EXPECT_NEAR(view->markerV[0], 0.5, 1e-6);
    EXPECT_EQ(view->moveMode, 1);
    Pump(60);
    EXPECT_EQ(PixelAt(view, 70, 24), wxColour(250, 100, 40)) << "full colour after the release";
    // The next event over the view clears the state again.
    mouse.MoveTo(view, 72, 24);
    EXPECT_EQ(view->dragState, 0.0);
}

TEST(BigView, DragOutOfTheViewEndsMoveMode)
{
    TestFrame frame;
    MyBigFrame* view = new MyBigFrame(frame.get(), 194, CoordinateMap(), wxPoint(20, 20), wxSize(kW, kH));
    view->AddLightMarker(0.5, 0.5, 250, 100, 40);
    view->moveMode = 1;
    view->lightIndex = 0;
    // The pointer leaving the view with the button held arrives as a leave
    // event (the view holds the capture), then as motion outside.
    std::vector<Seen> seen;
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
        frame->Bind(type, [&](wxMouseEvent& e) {
            if (e.GetEventObject() == view)
                seen.push_back({e.GetEventType(), view->dragState, view->moveMode, view->pointerU, view->pointerY});
        });
    Pump(60);
    Input mouse;
    mouse.MoveTo(view, 40, 24);
    mouse.Down();
    mouse.MoveTo(view, 30, 30);
    mouse.MoveTo(view, -1, 30);
    size_t left = 0;
    while (left < seen.size() && seen[left].moveMode == 1) ++left;
    ASSERT_LT(left, seen.size());
    EXPECT_EQ(seen[left].dragState, 1.0) << "the event that leaves the view is still a drag step";
    EXPECT_NEAR(view->markerU[0], 0.3, 1e-6) << "the marker stays at the last inside position";
    EXPECT_NEAR(view->markerV[0], 30.0 / kH, 1e-6);
    int ups = 0;
    frame->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) { ++ups; });
    mouse.Up();
    EXPECT_EQ(view->dragState, 0.0);
    EXPECT_EQ(ups, 1) << "outside move mode the release goes up";
    // An index that names no marker moves nothing.
    view->moveMode = 1;
    view->lightIndex = 3;
    mouse.MoveTo(view, 40, 24);
    mouse.Down();
    mouse.MoveTo(view, 50, 10);
    mouse.Up();
    EXPECT_EQ(view->dragState, 2.0);
    EXPECT_NEAR(view->pointerU, 0.5, 1e-9);
    EXPECT_NEAR(view->markerU[0], 0.3, 1e-6);
}
