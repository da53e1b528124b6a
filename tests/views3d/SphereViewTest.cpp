// The sphere view under Xvfb on a banded panorama: the horizon ahead, the
// bottom after a drag downwards, the picture read from inside as it reads
// flat, and a wheel step that shows at once.
#include "tests/support/GLWindowGrab.h"
#include "tests/support/TestSupport.h"
#include "views3d/SphereView.h"

#include "imaging/ViewImage.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using testsupport::ExpectRgbNear;
using testsupport::GLWindowGrab;
using testsupport::Pump;
using testsupport::PumpUntil;
using testsupport::Rgb;

namespace {

const Rgb kRed{255, 0, 0}, kHorizon{0, 127, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kMagenta{255, 0, 255};

// 128 x 128: top rows red, a green horizon band (0.5) across the middle, bottom
// rows blue; in the band a yellow marker near the right edge (u 0.93..0.99)
// and a magenta one near the left edge (u 0.01..0.07).
ImagePtr BandedPanorama()
{
    const int side = 128;
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, side, side));
    for (int line = 0; line < side; ++line) {
        const int top = side - 1 - line;
        FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), line));
        for (int x = 0; x < side; ++x) {
            const double u = (x + 0.5) / side;
            FIRGBF p{0, 0.5f, 0};
            if (top < 40) p = FIRGBF{1, 0, 0};
            else if (top >= 88) p = FIRGBF{0, 0, 1};
            else if (top >= 56 && top < 72 && u > 0.93 && u < 0.99) p = FIRGBF{1, 1, 0};
            else if (top >= 56 && top < 72 && u > 0.01 && u < 0.07) p = FIRGBF{1, 0, 1};
            row[x] = p;
        }
    }
    return img;
}

struct SphereFixture
{
    MyGLDiag* dialog = nullptr;
    GLCanvas* view = nullptr;

    testsupport::TempDir dir;

    // The browser's way in: the map file opened as a square view image.
    SphereFixture()
    {
        const wxString map = dir.File("banded.hdr");
        EXPECT_TRUE(FreeImage_Save(FIF_HDR, BandedPanorama().get(), map.fn_str(), 0));
        ImagePtr image = LoadSquareViewImage(std::string(map.fn_str()), kBrowserSphereViewCap);
        EXPECT_TRUE(image);
        dialog = new MyGLDiag(nullptr, wxID_ANY, std::move(image), "View 3D", wxPoint(0, 0));
        view = dialog->canvas;
        dialog->Show();
        EXPECT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
        Pump(50);
    }
    ~SphereFixture()
    {
        dialog->Destroy();
        Pump(20);
    }
    Rgb At(int x, int y) { return GLWindowGrab(view).At(x, y); }
};

} // namespace

TEST(SphereView, LooksAtTheHorizonAndReadsThePictureFromInside)
{
    SphereFixture f;
    EXPECT_TRUE(f.view->Image()) << "the view keeps the image itself";
    EXPECT_EQ(f.view->GetClientSize(), wxSize(500, 500));
    EXPECT_EQ(f.dialog->GetClientSize(), wxSize(500, 500));
    ASSERT_TRUE(f.view->IsGLReady());
    ExpectRgbNear(f.At(250, 250), kHorizon, 3, "ahead, yaw 0 pitch 0");
    // The left edge of the picture lies just right of the view's centre and
    // its right edge just left: read left to right across the seam.
    ExpectRgbNear(f.At(122, 250), kYellow, 3, "marker from near the right edge");
    ExpectRgbNear(f.At(378, 250), kMagenta, 3, "marker from near the left edge");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(SphereView, DragTurnsTheViewAndTheWheelShowsAtOnce)
{
    SphereFixture f;
    wxUIActionSimulator sim;
    sim.MouseMove(f.view->ClientToScreen(wxPoint(250, 200)));
    Pump(30);
    sim.MouseDown();
    Pump(30);
    for (int step = 1; step <= 3; ++step) {
        sim.MouseMove(f.view->ClientToScreen(wxPoint(250, 200 + 30 * step)));
        Pump(30);
    }
    sim.MouseUp();
    Pump(100);
    EXPECT_FLOAT_EQ(f.view->pitch, 90.0f);
    EXPECT_FLOAT_EQ(f.view->yaw, 0.0f);
    ExpectRgbNear(f.At(250, 250), kBlue, 3, "straight down after a 90-pixel drag");

    // Up again past the horizon to the top.
    f.view->pitch = -90.0f;
    f.view->Refresh(false);
    Pump(100);
    ExpectRgbNear(f.At(250, 250), kRed, 3, "straight up");

    f.view->pitch = 0.0f;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_x = 250;
    wheel.m_y = 250;
    wheel.SetEventObject(f.view);
    f.view->GetEventHandler()->ProcessEvent(wheel);
    Pump(150);
    EXPECT_FLOAT_EQ(f.view->gain, 1.2f);
    ExpectRgbNear(f.At(250, 250), Rgb{0, 153, 0}, 3, "one step brighter without a further event");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(SphereView, WithoutAnImageTheSphereIsPlain)
{
    MyGLDiag dialog(nullptr, wxID_ANY, nullptr);
    dialog.Show();
    EXPECT_TRUE(PumpUntil([&] { return dialog.canvas->IsGLReady(); }));
    Pump(50);
    ExpectRgbNear(GLWindowGrab(dialog.canvas).At(250, 250), Rgb{255, 255, 255}, 2, "untextured");
    dialog.Hide();
}

// On a desktop (also under a window manager) the view fills the client area.
TEST(SphereViewDesktop, TheViewFillsTheClientArea)
{
    SphereFixture f;
    Pump(200);
    EXPECT_EQ(f.view->GetRect(), wxRect(wxPoint(0, 0), f.dialog->GetClientSize()));
}
