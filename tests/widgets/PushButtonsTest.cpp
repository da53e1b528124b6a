// Push and switch buttons on the skinned-control base: clicks, pointer-over
// pictures, Alt and Control at the release, latching, propagation.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

using namespace testsupport;

namespace {
// Each picture is one flat colour, so a single pixel tells which of the two is drawn.
const wxColour kNormal(200, 40, 40);
const wxColour kOver(40, 200, 40);

// alt and control start at -1, which no click reports, so a 0 in them proves that a handler ran
// and read 0.
struct ClickLog
{
    int clicks = 0;
    int lastId = 0;
    int alt = -1;
    int control = -1;
};

// A frame with one push button at (20, 20) whose clicks are logged with the
// button's Alt and Control as the owner's handler reads them.
struct PushFixture : ::testing::Test
{
    TestFrame frame;
    ApplyButton* button = nullptr;
    ClickLog log;

    // Builds the button and its logging handler. A test that needs another kind destroys the first
    // button and calls this again on the same frame.
    void Make(int kind)
    {
        button = new ApplyButton(frame.get(), 304, SolidBitmap(40, 30, kNormal), SolidBitmap(40, 30, kOver), kind,
                                 wxPoint(20, 20));
        // The handler reads the button through the member, so it follows a replaced button. After
        // a second Make the frame holds two such handlers, but wxWidgets tries the latest first
        // and it does not skip the event, so a click is still logged once.
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++log.clicks;
            log.lastId = e.GetId();
            log.alt = button->altDown;
            log.control = button->controlDown;
        });
        Pump(80);
    }
    void SetUp() override { Make(0); }
};
} // namespace

TEST_F(PushFixture, TakesItsSizeFromThePicture)
{
    EXPECT_EQ(button->GetSize(), wxSize(40, 30));
    // A size given explicitly wins over the 40 by 30 of the picture.
    ApplyButton sized(frame.get(), 1, SolidBitmap(40, 30, kNormal), wxNullBitmap, 0, wxPoint(100, 20),
                      wxSize(15, 15));
    EXPECT_EQ(sized.GetSize(), wxSize(15, 15));
}

TEST_F(PushFixture, PressAndReleaseInsideClicksOnceWithItsId)
{
    Input mouse;
    mouse.ClickAt(button, 10, 10);
    EXPECT_EQ(log.clicks, 1);
    EXPECT_EQ(log.lastId, 304);
    EXPECT_FALSE(button->HasCapture());
}

TEST_F(PushFixture, ReleaseOutsideDoesNotClick)
{
    Input mouse;
    mouse.MoveTo(button, 10, 10);
    mouse.Down();
    // (200, 150) lies far outside the 40 by 30 button. Only the mouse capture taken at the press
    // lets the button still see the release, and it must be given up there even though no click
    // follows.
    mouse.MoveTo(button, 200, 150);
    mouse.Up();
    EXPECT_EQ(log.clicks, 0);
    EXPECT_FALSE(button->HasCapture());
    // Leaving and coming back before the release still clicks.
    mouse.MoveTo(button, 10, 10);
    mouse.Down();
    mouse.MoveTo(button, 200, 150);
    mouse.MoveTo(button, 12, 12);
    mouse.Up();
    EXPECT_EQ(log.clicks, 1);
}

TEST_F(PushFixture, DoubleClickGivesTwoClicks)
{
    Input mouse;
    mouse.MoveTo(button, 10, 10);
    // The toolkit reports the second press of a double click as a double-click event, not as a
    // press. The button has to treat both alike, or quick clicking would lose every second click.
    wxUIActionSimulator().MouseDblClick();
    Pump(80);
    EXPECT_EQ(log.clicks, 2);
}

TEST_F(PushFixture, SpaceClicksBeforeAnyMouseEventWithNoModifiersAndReturnDoesNot)
{
    // No mouse event has touched the button yet, so altDown and controlDown must have defined
    // values from the start. The log moves from -1 to 0 for both.
    SendKey(button, WXK_SPACE);
    EXPECT_EQ(log.clicks, 1);
    EXPECT_EQ(log.alt, 0);
    EXPECT_EQ(log.control, 0);
    // Return is the dialog's OK, never a click of the focused button.
    for (int key : {int(WXK_RETURN), int(WXK_NUMPAD_ENTER), int('a')}) SendKey(button, key);
    EXPECT_EQ(log.clicks, 1);
}

TEST_F(PushFixture, AltAndControlAreThoseOfTheRelease)
{
    Input mouse;
    // Alt only at the release.
    mouse.MoveTo(button, 10, 10);
    mouse.Down();
    mouse.KeyDown(WXK_ALT);
    mouse.Up();
    // Alt is let go only after Up, so that it is still held while the release is handled.
    mouse.KeyUp(WXK_ALT);
    EXPECT_EQ(log.clicks, 1);
    EXPECT_EQ(log.alt, 1);
    EXPECT_EQ(log.control, 0);
    // Alt and Control only at the press.
    mouse.KeyDown(WXK_ALT);
    mouse.KeyDown(WXK_CONTROL);
    mouse.Down();
    mouse.KeyUp(WXK_CONTROL);
    mouse.KeyUp(WXK_ALT);
    mouse.Up();
    EXPECT_EQ(log.clicks, 2);
    // The previous click left alt at 1, so this 0 shows that each release sets the state anew, and
    // that keys held only at the press do not count.
    EXPECT_EQ(log.alt, 0);
    EXPECT_EQ(log.control, 0);
    // Control at the release.
    mouse.Down();
    mouse.KeyDown(WXK_CONTROL);
    mouse.Up();
    mouse.KeyUp(WXK_CONTROL);
    EXPECT_EQ(log.control, 1);
}

TEST_F(PushFixture, MouseOverPictureFollowsThePointer)
{
    Input mouse;
    // The simulator moves the real pointer, which may already rest on the button, so it is parked
    // elsewhere before the normal picture is checked.
    mouse.MoveTo(frame.get(), 300, 200);
    EXPECT_EQ(PixelAt(button, 20, 15), kNormal);
    mouse.MoveTo(button, 10, 10);
    EXPECT_EQ(button->hover, 1);
    // hover changes with the event itself, but the picture changes only when the button is
    // painted, so events must run before the pixel is read.
    Pump(60);
    EXPECT_EQ(PixelAt(button, 20, 15), kOver);
    // A press and a release do not change it.
    mouse.Down();
    mouse.Up();
    EXPECT_EQ(button->hover, 1);
    mouse.MoveTo(frame.get(), 300, 200);
    EXPECT_EQ(button->hover, 0);
    Pump(60);
    EXPECT_EQ(PixelAt(button, 20, 15), kNormal);
}

TEST_F(PushFixture, MotionWithAButtonHeldDoesNotLightButEnteringDoes)
{
    // Motion with the left button held leaves hover alone, while an enter event sets it whether or
    // not the button is held.
    SendMouse(button, wxEVT_MOTION, 5, 5, /*leftHeld*/ true);
    EXPECT_EQ(button->hover, 0);
    SendMouse(button, wxEVT_ENTER_WINDOW, 5, 5, /*leftHeld*/ true);
    EXPECT_EQ(button->hover, 1);
}

TEST_F(PushFixture, KindOnePassesMouseEventsToTheParentAndStillClicks)
{
    // Destroy deletes a child window at once, so the pointer is dangling until Make assigns the
    // new button.
    button->Destroy();
    Make(1);
    int parentMotions = 0, parentDowns = 0;
    frame->Bind(wxEVT_MOTION, [&](wxMouseEvent&) { ++parentMotions; });
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++parentDowns; });
    Input mouse;
    mouse.MoveTo(button, 10, 10);
    mouse.MoveTo(button, 12, 12);
    // Taken before the press, so that motion caused by the click steps cannot help the check. Only
    // a minimum is asked for, as the number of motion events that arrive can vary; the single
    // press must arrive exactly once.
    const int motionsOverFrame = parentMotions;
    mouse.Down();
    mouse.Up();
    EXPECT_GE(motionsOverFrame, 1);
    EXPECT_EQ(parentDowns, 1);
    EXPECT_EQ(log.clicks, 1);
}

TEST_F(PushFixture, KindZeroKeepsMouseEventsToItself)
{
    int parentDowns = 0;
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++parentDowns; });
    Input mouse;
    mouse.ClickAt(button, 10, 10);
    // The counterpart of kind 1: the click still works, but the press behind it is not passed to
    // the frame.
    EXPECT_EQ(parentDowns, 0);
    EXPECT_EQ(log.clicks, 1);
}

TEST(PushButtonDraw, KindThreeDrawsTheProjectionIconAtFourTwelve)
{
    TestFrame frame;
    // Puts a flat 8 by 8 picture under the name that icon number 1 draws, so its place can be
    // checked by colour.
    SetSolidSkin("map_cyl", wxColour(0, 0, 250), 8, 8);
    ApplyButton button(frame.get(), 1, SolidBitmap(40, 30, kNormal), SolidBitmap(40, 30, kOver), 3);
    // An icon needs both kind 3 and a known number. -1 and 4 lie just outside the range 0 to 3 and
    // draw nothing, and kind 0 ignores even a valid number.
    struct Case
    {
        int kind, mapIcon;
        bool icon;
    } cases[] = {{3, 1, true}, {3, -1, false}, {3, 4, false}, {0, 1, false}};
    for (const Case& c : cases) {
        button.kind = c.kind;
        button.mapIcon = c.mapIcon;
        wxBitmap target(40, 30, 24);
        {
            wxMemoryDC dc(target);
            button.Render(dc);
        }
        const wxImage image = target.ConvertToImage();
        EXPECT_EQ(PixelAt(image, 5, 13) == wxColour(0, 0, 250), c.icon) << c.kind << " " << c.mapIcon;
        // The icon covers x 4 to 11 and y 12 to 19. (3, 11) and (12, 20) touch its corners from
        // outside, so together with (5, 13) they pin both its place and its size.
        EXPECT_EQ(PixelAt(image, 3, 11), kNormal);
        EXPECT_EQ(PixelAt(image, 12, 20), kNormal);
    }
    EXPECT_STREQ(MapIconSkin(0), "map_sphere");
    EXPECT_STREQ(MapIconSkin(3), "map_rect");
    EXPECT_EQ(MapIconSkin(-1), nullptr);
}

TEST(SwitchButton, LatchedStaysLitOnLeaveUnlatchedGoesDark)
{
    TestFrame frame;
    const wxColour litColour(250, 250, 0);
    ApplySwitchButton* sw = new ApplySwitchButton(frame.get(), 240, SolidBitmap(15, 15, kNormal),
                                                  SolidBitmap(15, 15, litColour), 0, wxPoint(20, 20));
    int clicks = 0;
    // Only events with this button's id are counted, since the frame receives the button events of
    // all its children.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 240; });
    Pump(60);
    Input mouse;
    mouse.MoveTo(frame.get(), 200, 200);
    mouse.MoveTo(sw, 7, 7);
    EXPECT_EQ(sw->lit, 1);
    Pump(40);
    EXPECT_EQ(PixelAt(sw, 7, 7), litColour);
    mouse.MoveTo(frame.get(), 200, 200);
    EXPECT_EQ(sw->lit, 0);
    Pump(40);
    EXPECT_EQ(PixelAt(sw, 7, 7), kNormal);

    // Latching is just a field set by the owner. The click that follows brings the pointer in and
    // lights the button, and from then on leaving no longer darkens it.
    sw->latched = 1;
    mouse.ClickAt(sw, 7, 7);
    EXPECT_EQ(clicks, 1);
    mouse.MoveTo(frame.get(), 200, 200);
    EXPECT_EQ(sw->lit, 1);
    Pump(40);
    EXPECT_EQ(PixelAt(sw, 7, 7), litColour);
    EXPECT_EQ(sw->altDown, 0); // kind 0 records nothing
}

TEST(SwitchButton, KindOneRecordsAltAndPassesEventsOn)
{
    TestFrame frame;
    ApplySwitchButton* sw = new ApplySwitchButton(frame.get(), 1, SolidBitmap(15, 15, kNormal),
                                                  SolidBitmap(15, 15, kOver), 1, wxPoint(20, 20));
    int parentMotions = 0;
    frame->Bind(wxEVT_MOTION, [&](wxMouseEvent&) { ++parentMotions; });
    SendMouse(sw, wxEVT_MOTION, 3, 3, false, /*alt*/ true);
    EXPECT_EQ(sw->altDown, 1);
    EXPECT_EQ(parentMotions, 1);
    // The same motion without Alt must clear the flag: altDown follows the latest mouse event and
    // does not stay set.
    SendMouse(sw, wxEVT_MOTION, 4, 3, false, false);
    EXPECT_EQ(sw->altDown, 0);
}

// A page button shows its picture in the middle on its own colour, clicks by
// the mouse and by Space, and draws the focus mark while it has the focus:
// in the selection colour, in black or white where that colour is its own.
TEST(PageButtons, PictureClicksAndAFocusMarkSeenOnAnyScheme)
{
    // Called here and again at the end, because the loop below overwrites the selection colour in
    // the global scheme.
    ResetConfiguration();
    TestFrame frame;
    const wxColour picture(200, 40, 40);
    PageButton* page = NewPageButton(frame.get(), 407, SolidBitmap(30, 30, picture), wxPoint(20, 20));
    // This button is here only to take the focus away from the page button.
    auto* other = new ApplyButton(frame.get(), 408, SolidBitmap(20, 20, kNormal), SolidBitmap(20, 20, kOver), 0,
                                  wxPoint(100, 20));
    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 407; });
    Pump(80);
    // The 30 by 30 picture gets a margin of 10 on each side, which makes 50. (25, 25) is therefore
    // picture and (5, 5) the button's own colour.
    EXPECT_EQ(page->GetSize(), wxSize(50, 50));
    EXPECT_TRUE(SameRgb(PixelAt(page, 25, 25), picture));
    EXPECT_TRUE(SameRgb(PixelAt(page, 5, 5), g_colourScheme.Cbut));
    Input().ClickOn(page);
    EXPECT_EQ(clicks, 1);
    SendKey(page, WXK_SPACE);
    EXPECT_EQ(clicks, 2);

    // The colours are copied before the loop changes Cinputsel. The second turn makes the
    // selection colour equal to the button's own, the case where the mark has to fall back to
    // black or white.
    const wxColour schemes[] = {g_colourScheme.Cinputsel, g_colourScheme.Cbut};
    for (const wxColour& selection : schemes) {
        g_colourScheme.Cinputsel = selection;
        // Without the focus the corner must show the plain button colour, which gives the
        // comparison for the mark.
        other->SetFocus();
        Pump(40);
        EXPECT_TRUE(SameRgb(PixelAt(page, 0, 0), g_colourScheme.Cbut));
        page->SetFocus();
        Pump(40);
        const wxColour mark = PixelAt(page, 0, 0);
        EXPECT_FALSE(SameRgb(mark, g_colourScheme.Cbut)) << "the mark is seen";
        // Opposite corners must match, since the mark runs round the whole 50 by 50 button.
        EXPECT_TRUE(SameRgb(mark, PixelAt(page, 49, 49)));
        if (selection != g_colourScheme.Cbut) {
            EXPECT_TRUE(SameRgb(mark, selection));
        }
    }
    ResetConfiguration();
}
