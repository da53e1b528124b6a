// The progress bar (fill rule and drawing inside a busy handler), the colour
// swatch (low 8 bits, chooser, busy guard) and the small dialogs' paint.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/ColourSwatch.h"
#include "widgets/DialogPaint.h"
#include "widgets/ProgressBar.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace testsupport;

namespace {
// kBarBack is set as the bar's own background, so a pixel shows whether the fill was drawn. kWhite
// is what the frame shows wherever no bar covers it.
const wxColour kBar(120, 160, 200);
const wxColour kBarBack(74, 103, 121);
const wxColour kWhite(255, 255, 255);
} // namespace

TEST(ProgressBar, FillsTheWholeControlOnlyForPositiveProgress)
{
    TestFrame frame;
    // The bar lives on the stack after the frame, so it is destroyed first and detaches itself
    // from its parent. The later tests use new and leave the deletion to the frame.
    WaitButton bar(frame.get(), -1, wxNullBitmap, wxPoint(120, 6), wxSize(30, 8));
    bar.SetBackgroundColour(kBarBack);
    // Even 0.001 must fill all 30 pixels. Rendering only asks whether there is progress, and the
    // share done is expressed by the width of the control, which ProgressBarWidth computes.
    const double cases[] = {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), 0.001, 50.0, 100.0};
    for (double p : cases) {
        bar.progress = p;
        wxBitmap target(30, 8, 24);
        {
            // The inner block ends the memory DC before the bitmap is read, because a bitmap
            // should not be converted while it is still selected into a DC.
            wxMemoryDC dc(target);
            bar.Render(dc);
        }
        const wxImage image = target.ConvertToImage();
        // NaN compares false with everything, so p > 0 puts it with zero and the negatives:
        // background only.
        const wxColour expected = p > 0 ? kBar : kBarBack;
        EXPECT_EQ(PixelAt(image, 0, 0), expected) << p;
        EXPECT_EQ(PixelAt(image, 29, 7), expected) << p;
        EXPECT_EQ(PixelAt(image, 15, 4), expected) << p;
    }
    EXPECT_EQ(ProgressBarWidth(0), 0);
    EXPECT_EQ(ProgressBarWidth(-1), 0);
    EXPECT_EQ(ProgressBarWidth(std::numeric_limits<double>::quiet_NaN()), 0);
    // The scale is two pixels per percent, cut down and not rounded: 12.75 * 2 = 25.5 gives 25,
    // and 100 gives the full 200.
    EXPECT_EQ(ProgressBarWidth(12.75), 25);
    EXPECT_EQ(ProgressBarWidth(100), 200);
}

TEST(ProgressBar, ShowsEachStepDuringABusyHandlerWithoutTheEventLoop)
{
    TestFrame frame;
    WaitButton* bar = new WaitButton(frame.get(), -1, wxNullBitmap, wxPoint(120, 6), wxSize(200, 8));
    bar->SetBackgroundColour(kBarBack);
    bar->Hide();
    ApplyButton* start = new ApplyButton(frame.get(), 7, SolidBitmap(20, 20, wxColour(0, 0, 0)), wxNullBitmap, 0,
                                         wxPoint(20, 100));
    struct Seen
    {
        int width;
        wxColour inside, beyond;
    };
    std::vector<Seen> seen;
    wxColour afterEnd;
    int idleDuringLoop = 0;
    bool inLoop = false;
    // An idle event while inLoop is set would mean that the event loop ran inside the handler. The
    // bool adds 0 or 1, and Skip leaves the event to the other idle handlers.
    frame->Bind(wxEVT_IDLE, [&](wxIdleEvent& e) {
        idleDuringLoop += inLoop;
        e.Skip();
    });
    // The owner's long command: a routine reporting through the progress
    // interface, never returning to the event loop until it is done.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        inLoop = true;
        {
            ProgressScope scope(bar);
            // The steps are 20, 40, 60 and 80 percent, so the widths are 40, 80, 120 and 160.
            for (int step = 1; step <= 4; ++step) {
                scope.Step(step * 20.0);
                const int width = ProgressBarWidth(step * 20.0);
                const wxImage shown = Grab(frame.get());
                // The probes sit just inside and just beyond the right edge, on a row within the
                // bar's 6 to 13. For width 40 they are x = 158 and x = 163. The second must be the
                // frame's white, since the control itself is only as wide as the progress.
                seen.push_back({width, PixelAt(shown, 120 + width - 2, 10), PixelAt(shown, 120 + width + 3, 10)});
                wxMilliSleep(20);
            }
        }
        // Read after the scope has ended but still inside the handler: the bar must leave the
        // screen at once, without waiting for the event loop. x = 150 was covered from the first
        // step on, when the bar reached from 120 to 159.
        afterEnd = PixelAt(frame.get(), 150, 10);
        inLoop = false;
    });
    Pump(60);
    Input mouse;
    mouse.ClickAt(start, 5, 5);
    // Exactly four entries also prove that one press ran the command once; a second run would have
    // left eight.
    ASSERT_EQ(seen.size(), 4u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.inside, kBar) << s.width;
        EXPECT_EQ(s.beyond, kWhite) << s.width;
    }
    EXPECT_EQ(idleDuringLoop, 0);
    EXPECT_EQ(afterEnd, kWhite);
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(bar->progress, 0.0);
    // The end of the scope shrinks the bar to nothing but keeps its place, so the next scope can
    // grow it again from the same left edge.
    EXPECT_EQ(bar->GetSize(), wxSize(0, 0));
    EXPECT_EQ(bar->GetPosition(), wxPoint(120, 6));
    Pump(60);
    // Checked again after events have run, because a late paint could bring the bar back.
    EXPECT_EQ(PixelAt(frame.get(), 150, 10), kWhite);
}

// Counts every drawing of the bar: its paints and the drawing of each shown step.
class CountingBar : public WaitButton
{
public:
    using WaitButton::WaitButton;
    int draws = 0;

protected:
    // Counting happens before the call to the base, which still does the real drawing, so the bar
    // behaves as it does elsewhere.
    void Draw(wxDC& dc) override
    {
        ++draws;
        WaitButton::Draw(dc);
    }
};

TEST(ProgressBar, DrawsOnlyWhenAStepChangesItsWidth)
{
    TestFrame frame;
    CountingBar* bar = new CountingBar(frame.get(), -1, wxNullBitmap, wxPoint(120, 6), wxSize(200, 8));
    bar->SetBackgroundColour(kBarBack);
    bar->Hide();
    Pump(60);
    // One step per row of a 2048-row pass: most rows keep the width.
    const int rows = 2048;
    // Starting at -1 makes the first step count as a change although its width is 0, so that step
    // is expected to draw too.
    int lastWidth = -1, stepsThatDrew = 0;
    {
        ProgressScope scope(bar);
        for (int row = 0; row < rows; ++row) {
            const int before = bar->draws;
            scope.Step(100.0 * row / rows);
            const int width = bar->GetSize().x;
            ASSERT_EQ(ProgressBarWidth(100.0 * row / rows), width) << row;
            // This holds in both directions: a step that keeps the width must not draw, and one
            // that changes it must. Being an ASSERT, it stops at the first bad row and does not
            // report up to 2048 of them.
            ASSERT_EQ(width != lastWidth, bar->draws != before) << row;
            stepsThatDrew += bar->draws != before;
            lastWidth = width;
        }
    }
    // The last row is 100 * 2047 / 2048, about 99.95 percent, which gives width 199. The widths
    // therefore run from 0 to 199, which is 200 values and 200 drawings. Width 200 is never
    // reached.
    EXPECT_EQ(200, stepsThatDrew);
    EXPECT_FALSE(bar->IsShown());
}

TEST(ColourSwatch, KeepsTheLowEightBitsAndPaintsAFramedRectangle)
{
    TestFrame frame;
    // Only the low 8 bits of each component count: 300 - 256 = 44, -1 has all its bits set and
    // gives 255, and 255 stays as it is.
    MyColorButton* swatch = new MyColorButton(frame.get(), 337, 300, -1, 255, wxNullBitmap, wxPoint(20, 20),
                                              wxSize(15, 15));
    EXPECT_EQ(swatch->colour, wxColour(44, 255, 255));
    EXPECT_EQ(swatch->colour.Alpha(), 255);
    Pump(60);
    const wxImage shown = Grab(swatch);
    EXPECT_EQ(PixelAt(shown, 7, 7), wxColour(44, 255, 255));
    // In a 15 by 15 control, column 0 and the corner (14, 14) belong to the black frame, while the
    // centre (7, 7) shows the colour.
    EXPECT_EQ(PixelAt(shown, 0, 7), wxColour(0, 0, 0));
    EXPECT_EQ(PixelAt(shown, 14, 14), wxColour(0, 0, 0));
}

namespace {
struct SwatchFixture : ::testing::Test
{
    TestFrame frame;
    MyColorButton* swatch = nullptr;
    // Each test's own chooser raises this count, not Use, so a chooser that forgets to do so makes
    // the swatch look as if it never asked.
    int chooserRuns = 0;
    int buttonEvents = 0;

    void SetUp() override
    {
        swatch = new MyColorButton(frame.get(), 347, 10, 20, 30, wxNullBitmap, wxPoint(20, 20), wxSize(15, 15));
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++buttonEvents; });
        Pump(60);
    }
    // The colour chooser answers through `chooser`, which also sees that the
    // swatch asks without a parent and with the chooser's title.
    void Use(std::function<bool(wxColour&)> chooser)
    {
        UiServices fakes;
        // The chooser is captured by copy, because the installed fake is called long after Use has
        // returned.
        fakes.chooseColour = [chooser](wxWindow* parent, const wxString& title, wxColour& colour) {
            EXPECT_EQ(parent, nullptr);
            EXPECT_EQ(title, "Choose Color");
            return chooser(colour);
        };
        InstallUiServices(fakes);
    }
    // The choosers capture the fixture, so the default services must be back before it is
    // destroyed.
    void TearDown() override { InstallUiServices(UiServices()); }
};
} // namespace

TEST_F(SwatchFixture, PressChoosesAColourAndCancelKeepsIt)
{
    Use([this](wxColour& c) {
        ++chooserRuns;
        EXPECT_EQ(c, wxColour(10, 20, 30));
        // busy is nonzero exactly while the chooser is open; it is this value that makes a nested
        // press be ignored. It must be 0 again once the press is finished.
        EXPECT_EQ(swatch->busy, 3);
        c = wxColour(200, 100, 50);
        return true;
    });
    Input mouse;
    mouse.ClickAt(swatch, 7, 7);
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(swatch->busy, 0);
    EXPECT_EQ(swatch->colour, wxColour(200, 100, 50));
    Pump(40);
    EXPECT_EQ(PixelAt(swatch, 7, 7), wxColour(200, 100, 50));

    Use([this](wxColour& c) {
        ++chooserRuns;
        // This chooser writes a colour and then reports a cancel. The swatch must go by the return
        // value and drop what was written.
        c = wxColour(1, 1, 1);
        return false;
    });
    mouse.ClickAt(swatch, 13, 13); // far enough not to make a double click
    EXPECT_EQ(chooserRuns, 2);
    EXPECT_EQ(swatch->colour, wxColour(200, 100, 50));
    EXPECT_EQ(buttonEvents, 0); // the swatch never clicks
}

TEST_F(SwatchFixture, PressWhileTheChooserIsOpenIsSwallowed)
{
    int parentDowns = 0;
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++parentDowns; });
    Use([this](wxColour&) {
        ++chooserRuns;
        // The chooser presses the swatch again from inside its own call. If the busy guard let
        // that through, the chooser would open itself without end.
        SendMouse(swatch, wxEVT_LEFT_DOWN, 5, 5, true); // a second press during the modal chooser
        return false;
    });
    SendMouse(swatch, wxEVT_LEFT_DOWN, 5, 5, true);
    EXPECT_EQ(chooserRuns, 1);
    // Neither the press that opens the chooser nor the swallowed one may reach the frame.
    EXPECT_EQ(parentDowns, 0);
    EXPECT_EQ(swatch->busy, 0);
}

TEST_F(SwatchFixture, DoubleClickOpensNothingAndTravelsToTheParent)
{
    int parentDClicks = 0, parentMotions = 0;
    frame->Bind(wxEVT_LEFT_DCLICK, [&](wxMouseEvent&) { ++parentDClicks; });
    frame->Bind(wxEVT_MOTION, [&](wxMouseEvent&) { ++parentMotions; });
    Use([this](wxColour&) {
        ++chooserRuns;
        return false;
    });
    // The double click is sent without the plain press that a real one begins with, since that
    // press would open the chooser and hide what the double click itself does.
    SendMouse(swatch, wxEVT_LEFT_DCLICK, 5, 5, true);
    SendMouse(swatch, wxEVT_LEFT_UP, 5, 5);
    SendMouse(swatch, wxEVT_MOTION, 6, 5);
    EXPECT_EQ(chooserRuns, 0);
    EXPECT_EQ(parentDClicks, 1);
    EXPECT_EQ(parentMotions, 1);
    EXPECT_EQ(buttonEvents, 0);
    SendMouse(swatch, wxEVT_ENTER_WINDOW, 5, 5);
    EXPECT_EQ(swatch->hover, 1);
    SendMouse(swatch, wxEVT_LEAVE_WINDOW, 50, 5);
    EXPECT_EQ(swatch->hover, 0);
}

TEST(DialogPaint, PanelBehindOkAndCancelInTheLiveColours)
{
    // The scheme is a global that other tests read as well, so its value is copied here and put
    // back on the last line.
    const ColourScheme saved = g_colourScheme;
    g_colourScheme.Cbg = wxColour(30, 40, 50);
    g_colourScheme.COk = wxColour(90, 20, 20);
    wxDialog* dialog = new wxDialog(nullptr, wxID_ANY, "dialog", wxPoint(60, 60), wxSize(320, 580));
    // Bound before Show, so that the first paint already goes through this handler.
    dialog->Bind(wxEVT_PAINT, &PaintSkinnedDialog);
    dialog->Show();
    Pump(150);
    // The probes are in client coordinates and mean nothing if the window came out at another
    // size.
    ASSERT_EQ(dialog->GetClientSize(), wxSize(320, 580));
    // The probes stand close to the panel's edges. (221, 579) and (319, 551) are panel but (221,
    // 551) is not, so the upper left corner is cut away and the panel is no plain rectangle.
    struct Probe
    {
        int x, y;
        bool panel;
    } probes[] = {{219, 570, false}, {225, 560, true}, {221, 579, true}, {319, 579, true},
                  {319, 551, true},  {300, 549, false}, {221, 551, false}, {10, 10, false}};
    const wxImage shown = Grab(dialog);
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(shown, p.x, p.y), p.panel ? g_colourScheme.COk : g_colourScheme.Cbg) << p.x << "," << p.y;

    // Changing the global and refreshing must be enough, which shows that the painter reads the
    // scheme at each paint and keeps no copy.
    g_colourScheme.COk = wxColour(20, 120, 20);
    dialog->Refresh();
    Pump(100);
    EXPECT_EQ(PixelAt(dialog, 300, 570), wxColour(20, 120, 20));
    dialog->Destroy();
    // A top-level window is deleted later, from the event loop, so events run once more before the
    // old colours return.
    Pump(30);
    g_colourScheme = saved;
}
