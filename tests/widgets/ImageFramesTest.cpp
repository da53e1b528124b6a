// Histogram and thumbnail frames: bin lines and panels read back from pixels,
// the crop box geometry, and presses with the frame locked and unlocked.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/ImageFrames.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

using namespace testsupport;

namespace {
wxImage Rendered(SkinnedControl& control)
{
    const wxSize size = control.GetClientSize();
    wxBitmap target(size.x, size.y, 24);
    {
        wxMemoryDC dc(target);
        control.Render(dc);
    }
    return target.ConvertToImage();
}

// First and last row of column x that show `colour`, or (-1, -1).
std::pair<int, int> ColumnRun(const wxImage& image, int x, const wxColour& colour)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (PixelAt(image, x, y) == colour) {
            if (first < 0) first = y;
            last = y;
        }
    return {first, last};
}
} // namespace

TEST(HistogramGeometry, TallestBinIsAHundredPixels)
{
    EXPECT_EQ(HistogramLineTop(100, 100.0f, 110), 9);
    EXPECT_EQ(HistogramLineTop(50, 100.0f, 110), 59);
    EXPECT_EQ(HistogramLineTop(1, 3.0f, 110), 75); // 110 - 33.3 - 1, truncated
    EXPECT_EQ(HistogramLineTop(7, 7.0f, 200), 99);
}

TEST(Histogram, BinsPanelAndAxesFromKnownCounts)
{
    TestFrame frame;
    MyHistoFrame* histo = new MyHistoFrame(frame.get(), 1, wxNullBitmap, wxPoint(20, 20), wxSize(351, 110));
    EXPECT_EQ(histo->GetBackgroundColour(), g_colourScheme.Cinputbg);
    const ColourScheme& s = g_colourScheme;

    // No maximum: only the panel and the axes.
    histo->meanCounts[10] = 40;
    wxImage shown = Rendered(*histo);
    EXPECT_EQ(PixelAt(shown, 11, 100), s.Cinputbg);
    EXPECT_EQ(PixelAt(shown, 100, 50), s.Cinputbg);
    EXPECT_EQ(PixelAt(shown, 300, 50), s.CE1bg);
    EXPECT_EQ(PixelAt(shown, 0, 50), s.CE1fg) << "vertical axis";
    EXPECT_EQ(PixelAt(shown, 200, 109), s.CE1fg) << "horizontal axis";

    histo->maxCount = 80.0f;
    // The line from y 109 towards y 9 (tallest) or 59 (half) stops short of
    // its end point, as toolkit lines do: the tallest bin is 100 pixels.
    histo->meanCounts[10] = 80;
    histo->meanCounts[20] = 40;
    histo->meanCounts[300] = 80; // over the panel
    histo->meanCounts[30] = 0;
    shown = Rendered(*histo);
    EXPECT_EQ(ColumnRun(shown, 11, s.CE1fg), std::make_pair(10, 109));
    EXPECT_EQ(ColumnRun(shown, 21, s.CE1fg), std::make_pair(60, 109));
    EXPECT_EQ(ColumnRun(shown, 301, s.CE1fg), std::make_pair(10, 109));
    EXPECT_EQ(ColumnRun(shown, 31, s.CE1fg), std::make_pair(109, 109)) << "an empty bin draws nothing; row 109 is the axis";

    // The colours are the live scheme's.
    g_colourScheme.CE1fg = wxColour(1, 200, 3);
    histo->Refresh();
    Pump(80);
    EXPECT_EQ(ColumnRun(Grab(histo), 21, wxColour(1, 200, 3)), std::make_pair(60, 109));
    SetDefaultColours();

    // Bin 350 is never drawn, even in a frame wide enough to show it.
    histo->SetSize(wxSize(360, 110));
    histo->meanCounts[349] = 80;
    histo->meanCounts[350] = 80;
    shown = Rendered(*histo);
    EXPECT_EQ(ColumnRun(shown, 350, s.CE1fg), std::make_pair(10, 109));
    EXPECT_EQ(ColumnRun(shown, 351, s.CE1fg), std::make_pair(109, 109));
}

TEST(Histogram, ConsumesTheMouse)
{
    TestFrame frame;
    MyHistoFrame* histo = new MyHistoFrame(frame.get(), 77, wxNullBitmap, wxPoint(20, 20), wxSize(351, 110));
    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    Pump(60);
    Input mouse;
    mouse.ClickAt(histo, 100, 50);
    mouse.ClickAt(histo, 100, 50);
    EXPECT_EQ(clicks, 0);
}

TEST(ThumbFrame, CropBoxScalesPerAxis)
{
    EXPECT_EQ(ThumbCropBox(128, 64, 128, 0.125, 0.125), wxRect(120, 56, 16, 16));
    EXPECT_EQ(ThumbCropBox(100, 50, 129, 0.5, 0.25), wxRect(68, 34, 64, 32)); // half = 64
    EXPECT_EQ(ThumbCropBox(3, 3, 128, 0.125, 0.125), wxRect(-5, -5, 16, 16));
}

TEST(ThumbFrame, PressesMoveTheBoxOnlyWhenUnlocked)
{
    TestFrame frame;
    const wxColour dark(10, 10, 10);
    MyThumbFrame* thumb = new MyThumbFrame(frame.get(), 280, SolidBitmap(256, 128, dark), wxPoint(20, 20));
    EXPECT_EQ(thumb->GetSize(), wxSize(256, 128));
    EXPECT_EQ(thumb->boxSide, 128);
    // The import dialog's set-up for a 2048 x 1024 image.
    thumb->locked = 1;
    thumb->scaleX = 256.0 / 2048;
    thumb->scaleY = 128.0 / 1024;
    thumb->centreX = 2048 * 0.5 * thumb->scaleX;
    thumb->centreY = 1024 * 0.5 * thumb->scaleY;
    int clicks = 0, presses = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 280; });
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK})
        frame->Bind(type, [&](wxMouseEvent&) { ++presses; });
    Pump(60);
    const wxColour grey(200, 200, 200);
    EXPECT_EQ(thumb->measuredWidth, 256);
    EXPECT_EQ(thumb->measuredHeight, 128);
    EXPECT_EQ(PixelAt(thumb, 120, 60), dark) << "locked: no box";

    Input mouse;
    mouse.ClickAt(thumb, 40, 30);
    EXPECT_EQ(thumb->centreX, 128.0);
    EXPECT_EQ(thumb->centreY, 64.0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(presses, 1);

    // Unlocked, the box shows at the last centre, then follows the presses.
    thumb->locked = 0;
    thumb->Refresh();
    Pump(60);
    wxImage shown = Grab(thumb);
    EXPECT_EQ(PixelAt(shown, 120, 64), grey) << "box edge at x 120";
    EXPECT_EQ(PixelAt(shown, 135, 64), grey) << "box edge at x 136";
    EXPECT_EQ(PixelAt(shown, 123, 64), grey) << "centre mark at x 123";
    EXPECT_EQ(PixelAt(shown, 128, 64), dark);
    mouse.ClickAt(thumb, 40, 30);
    EXPECT_EQ(thumb->centreX, 40.0);
    EXPECT_EQ(thumb->centreY, 30.0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(presses, 2);
    Pump(60);
    shown = Grab(thumb);
    EXPECT_EQ(PixelAt(shown, 32, 30), grey);
    EXPECT_EQ(PixelAt(shown, 120, 64), dark);
}
