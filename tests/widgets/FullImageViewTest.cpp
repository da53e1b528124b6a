// Full-size image view: the display conversion of float images, and the
// dialog scrolling over a large image by drag, with pixels read back.
#include "settings/ConfigValues.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/FullImageView.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cmath>
#include <limits>

using namespace testsupport;

namespace {
// Pixel (x, row from the top) names its own place: red x % 250, green row % 250.
ImagePtr CoordinateImage(int w, int h)
{
    return fixtures::MakeFloatImage(w, h, [h](int x, int scanLine) {
        const int row = h - 1 - scanLine;
        return fixtures::Rgb((x % 250 + 0.5f) / 255.0f, (row % 250 + 0.5f) / 255.0f, 0.5f);
    });
}

wxColour CodeAt(int x, int row) { return wxColour(x % 250, row % 250, 127); }
} // namespace

TEST(FullViewImage, ChannelsTruncatedClampedAndRowsUpright)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Scan line 0 is the bottom row.
    ImagePtr image = fixtures::MakeFloatImage(2, 2, [&](int x, int scanLine) {
        if (scanLine == 1) return x == 0 ? fixtures::Rgb(1.5f, 0.5f, -0.2f) : fixtures::Rgb(0.0f, nan, inf);
        return x == 0 ? fixtures::Rgb(0.999f, 1.0f, 0.25f) : fixtures::Rgb(-inf, 0.1f, 2.0f);
    });
    const wxImage shown = FullViewImage(image.get());
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetSize(), wxSize(2, 2));
    EXPECT_EQ(PixelAt(shown, 0, 0), wxColour(255, 127, 0));
    EXPECT_EQ(PixelAt(shown, 1, 0), wxColour(0, 0, 255));
    EXPECT_EQ(PixelAt(shown, 0, 1), wxColour(254, 255, 63));
    EXPECT_EQ(PixelAt(shown, 1, 1), wxColour(0, 25, 255));
}

TEST(FullViewImage, OtherTypesAreConvertedAndNoImageGivesNothing)
{
    EXPECT_FALSE(FullViewImage(nullptr).IsOk());
    ImagePtr bytes(FreeImage_Allocate(3, 2, 24));
    BYTE* bottom = FreeImage_GetScanLine(bytes.get(), 0);
    bottom[FI_RGBA_RED] = 255;
    bottom[FI_RGBA_GREEN] = 0;
    bottom[FI_RGBA_BLUE] = 255;
    const wxImage shown = FullViewImage(bytes.get());
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(shown.GetSize(), wxSize(3, 2));
    EXPECT_EQ(PixelAt(shown, 0, 1), wxColour(255, 0, 255));
    EXPECT_EQ(PixelAt(shown, 0, 0), wxColour(0, 0, 0));
}

TEST(FullView, DragScrollsALargeImageWithinItsRange)
{
    TestFrame frame;
    MyFullDiag* dialog =
        new MyFullDiag(frame.get(), wxID_ANY, CoordinateImage(2000, 1000), "View Flat", wxDefaultPosition,
                       wxSize(500, 500));
    dialog->Move(60, 60);
    dialog->Show();
    Pump(200);
    MyFullCan* canvas = dialog->canvas;
    ASSERT_TRUE(canvas->imageButton);
    EXPECT_EQ(canvas->GetVirtualSize(), wxSize(2000, 1000));
    EXPECT_EQ(canvas->GetSize(), dialog->GetClientSize() - wxSize(15, 15));
    EXPECT_EQ(PixelAt(canvas, 30, 40), CodeAt(30, 40));

    Input mouse;
    mouse.MoveTo(canvas, 200, 200);
    mouse.Down();
    mouse.MoveTo(canvas, 205, 200);
    mouse.MoveTo(canvas, 210, 203);
    int x = -1, y = -1;
    canvas->GetViewStart(&x, &y);
    EXPECT_EQ(x, 10) << "a drag to the right moves the origin right";
    EXPECT_EQ(y, 3);
    // Far to the left and up: the origin stops at 0.
    mouse.MoveTo(canvas, 100, 100);
    canvas->GetViewStart(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The steps are relative: moving back right scrolls again from 0.
    mouse.MoveTo(canvas, 400, 300);
    canvas->GetViewStart(&x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    mouse.Up();
    Pump(100);
    EXPECT_EQ(PixelAt(canvas, 30, 40), CodeAt(330, 240));

    // Motion without a button does nothing; a right drag scrolls from where it began.
    mouse.MoveTo(canvas, 100, 100);
    canvas->GetViewStart(&x, &y);
    EXPECT_EQ(x, 300);
    wxUIActionSimulator sim;
    sim.MouseDown(wxMOUSE_BTN_RIGHT);
    Pump(40);
    mouse.MoveTo(canvas, 101, 100);
    mouse.MoveTo(canvas, 121, 90);
    sim.MouseUp(wxMOUSE_BTN_RIGHT);
    Pump(40);
    canvas->GetViewStart(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 190);
    dialog->Destroy();
    Pump(50);
}

TEST(FullView, SmallImageDoesNotScroll)
{
    TestFrame frame;
    MyFullDiag* dialog = new MyFullDiag(frame.get(), wxID_ANY, CoordinateImage(300, 200));
    dialog->Move(60, 60);
    dialog->Show();
    Pump(200);
    MyFullCan* canvas = dialog->canvas;
    Input mouse;
    mouse.MoveTo(canvas, 100, 100);
    mouse.Down();
    mouse.MoveTo(canvas, 150, 120);
    mouse.Up();
    int x = -1, y = -1;
    canvas->GetViewStart(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(PixelAt(canvas, 299, 199), CodeAt(299, 199));
    EXPECT_EQ(PixelAt(canvas, 320, 100), g_colourScheme.Cbg) << "beside the image";
    dialog->Destroy();
    Pump(50);
}

TEST(FullView, ExitCommandEndsTheModalLoopAndNoImageOpensAnEmptyView)
{
    TestFrame frame;
    {
        MyFullDiag dialog(frame.get(), wxID_ANY, CoordinateImage(64, 32));
        EXPECT_TRUE(dialog.canvas->imageButton);
        dialog.CallAfter([&dialog] {
            wxCommandEvent exit(wxEVT_BUTTON, wxID_EXIT);
            exit.SetEventObject(dialog.canvas);
            dialog.canvas->GetEventHandler()->ProcessEvent(exit);
        });
        dialog.ShowModal();
        EXPECT_FALSE(dialog.IsShown());
    }
    // Without an image the canvas has nothing to show, and nothing breaks.
    MyFullDiag* empty = new MyFullDiag(frame.get(), wxID_ANY, nullptr);
    EXPECT_EQ(empty->canvas->imageButton, nullptr);
    empty->Show();
    Pump(60);
    empty->Destroy();
    Pump(30);
    // The canvas can be created by class name.
    wxObject* made = wxCreateDynamicObject("MyFullCan");
    ASSERT_TRUE(made);
    EXPECT_TRUE(wxDynamicCast(made, MyFullCan));
    delete made;
}

// On a desktop (also under a window manager) the scrolled view lies inside the
// client area, after a resize too.
TEST(FullViewDesktop, TheViewStaysInsideTheClientArea)
{
    TestFrame frame;
    MyFullDiag* dialog = new MyFullDiag(frame.get(), wxID_ANY, CoordinateImage(2000, 1000), "View Flat",
                                        wxDefaultPosition, wxSize(500, 500));
    dialog->Move(60, 60);
    dialog->Show();
    Pump(300);
    for (const wxString& fault : LayoutFaults(dialog)) ADD_FAILURE() << fault;
    dialog->SetSize(420, 380);
    Pump(300);
    for (const wxString& fault : LayoutFaults(dialog)) ADD_FAILURE() << "resized: " << fault;
    EXPECT_EQ(dialog->canvas->GetSize(), dialog->GetClientSize() - wxSize(15, 15));
    dialog->Destroy();
    Pump(30);
}
