// Popup list: row geometry, selection rules, and real picks with the pointer:
// the list opens on the press, follows the pointer and picks on the release.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/CommandIds.h"
#include "widgets/PopupList.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

using namespace testsupport;

namespace {
// Popups in these tests take the first 4 entries or all 12, so index 3 is the last valid one for
// the short lists and index 5 is "f".
const wxString kItems[] = {"spherical", "cylindrical", "angular map", "rectangular", "object", "f", "g", "h",
                           "i",         "j",           "k",           "l"};

// What the owner saw of each pick.
struct Picks
{
    // The starting values cannot be mistaken for a pick: no events, and a selection of -1.
    int events = 0;
    int id = 0;
    int selection = -1;
    bool listShown = false;
    int buttonEvents = 0;
};

// The handlers read the popup at the moment the owner is told, which lets a test check the order
// of selection, notice and closing. They keep a reference to picks, so it has to outlive any event
// the owner still receives.
void Watch(wxWindow* owner, MyPopup* popup, Picks& picks)
{
    owner->Bind(wxEVT_COMBOBOX, [popup, &picks](wxCommandEvent& e) {
        ++picks.events;
        picks.id = e.GetId();
        picks.selection = popup->selection;
        picks.listShown = popup->list->IsShown();
    });
    // Counts button events that reach the owner, which a pick should not cause.
    owner->Bind(wxEVT_BUTTON, [&picks](wxCommandEvent&) { ++picks.buttonEvents; });
}

// Middle of row `row` in popup client coordinates (the list lies over the popup).
int RowY(int row, int fontSize) { return PopupRowTop(row, fontSize) + (fontSize + 8) / 2; }
} // namespace

// The list height is 16 * (count + 1), whatever the font size: 4 items give 80. Rows start at 16
// and are font size + 8 high, so at size 8 row 0 covers 16 to 31. At size 7, 12 rows of 15 end at
// 195, and the rest of the 208 pixels hit no row.
TEST(PopupGeometry, RowHitTestForBothFontSizes)
{
    EXPECT_EQ(PopupListHeight(4), 80);
    EXPECT_EQ(PopupListHeight(12), 208);
    EXPECT_EQ(PopupListHeight(0), 16);
    struct Case
    {
        int y, fontSize, count, row;
    } cases[] = {{16, 8, 4, 0},  {31, 8, 4, 0},  {32, 8, 4, 1},   {64, 8, 4, 3},  {79, 8, 4, 3},
                 {80, 8, 4, -1}, {10, 8, 4, -1}, {1, 8, 4, -1},   {15, 8, 4, -1}, {16, 7, 12, 0},
                 {195, 7, 12, 11}, {196, 7, 12, -1}, {200, 7, 12, -1}, {20, 8, 0, -1}, {-5, 8, 4, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PopupRowAt(c.y, c.fontSize, c.count), c.row) << "y " << c.y << " fs " << c.fontSize;
}

TEST(Popup, SelectionAndStringsStayInsideTheItems)
{
    TestFrame frame;
    MyPopup* popup = new MyPopup(frame.get(), 226, wxNullBitmap, 8, 4, kItems, wxPoint(20, 20), wxSize(200, 15));
    EXPECT_EQ(popup->label->GetLabel(), "spherical");
    popup->SetSelection(2);
    EXPECT_EQ(popup->selection, 2);
    EXPECT_EQ(popup->label->GetLabel(), "angular map");
    // An index outside the items leaves both the selection and the label as they were.
    for (int bad : {4, -1, 100}) {
        popup->SetSelection(bad);
        EXPECT_EQ(popup->selection, 2);
        EXPECT_EQ(popup->label->GetLabel(), "angular map");
    }
    EXPECT_EQ(popup->GetString(3), "rectangular");
    // A bad index falls back to the string of the current selection, here item 2.
    EXPECT_EQ(popup->GetString(4), "angular map");
    EXPECT_EQ(popup->GetString(-1), "angular map");

    // Without items the text is "none", also for index 0, and the label has 8 points although the
    // popup was given 7.
    MyPopup* empty = new MyPopup(frame.get(), 227, wxNullBitmap, 7, 0, nullptr, wxPoint(20, 50), wxSize(86, 15));
    EXPECT_EQ(empty->label->GetLabel(), "none");
    EXPECT_EQ(empty->label->GetFont().GetPointSize(), 8);
    EXPECT_EQ(empty->GetString(0), "none");
    empty->SetSelection(0);
    EXPECT_EQ(empty->selection, 0);
    EXPECT_EQ(empty->label->GetLabel(), "none");

    // A count without items (or a count larger than the list) never reads past it.
    MyPopup* hollow = new MyPopup(frame.get(), 228, wxNullBitmap, 8, 3, nullptr, wxPoint(20, 80), wxSize(86, 15));
    EXPECT_EQ(hollow->label->GetLabel(), "none");
    EXPECT_EQ(hollow->GetString(1), "none");
    EXPECT_EQ(hollow->list->RowCount(), 0);
    // The count field can be raised from outside, but the rows stay at the 4 items held, and index
    // 6 falls back to the selection.
    popup->count = 9;
    EXPECT_EQ(popup->list->RowCount(), 4);
    EXPECT_EQ(popup->GetString(6), "angular map");
    Pump(60);
}

TEST(Popup, DirectSelectionWritesShowAtTheNextPaint)
{
    TestFrame frame;
    MyPopup* popup = new MyPopup(frame.get(), 226, wxNullBitmap, 8, 4, kItems, wxPoint(20, 20), wxSize(200, 15));
    Pump(60);
    // Writing the field bypasses SetSelection, so neither the range check nor the label update
    // happens here; the label catches up in the paint that follows Refresh.
    popup->selection = 3;
    popup->Refresh();
    Pump(80);
    EXPECT_EQ(popup->label->GetLabel(), "rectangular");
    // Out of range: the label shows nothing, and opening the list draws no header.
    popup->selection = 7;
    popup->Refresh();
    Pump(80);
    EXPECT_EQ(popup->label->GetLabel(), "");
    // The fallback for a bad index is the current selection, which is itself out of range now, so
    // the string is empty.
    EXPECT_EQ(popup->GetString(-1), "");
    Input mouse;
    mouse.MoveTo(popup, 30, 7);
    mouse.Down();
    EXPECT_TRUE(popup->list->IsShown());
    // Opening copies the selection into the list's row unchanged, even when no such row exists.
    EXPECT_EQ(popup->list->row, 7);
    Pump(60);
    // y 9 is in the header, above the first row at 16, so the release keeps the selection at 7.
    mouse.MoveTo(popup, 30, 9);
    mouse.Up();
    EXPECT_EQ(popup->selection, 7);
    mouse.MoveTo(frame.get(), 400, 250);
    EXPECT_FALSE(popup->list->IsShown());
}

TEST(Popup, PressOpensMoveHighlightsReleasePicks)
{
    TestFrame frame;
    MyPopup* popup = new MyPopup(frame.get(), 226, wxNullBitmap, 8, 4, kItems, wxPoint(20, 20), wxSize(200, 15));
    Picks picks;
    Watch(frame.get(), popup, picks);
    Pump(60);

    Input mouse;
    mouse.MoveTo(frame.get(), 400, 250);
    mouse.MoveTo(popup, 30, 7);
    EXPECT_EQ(popup->hover, 1);
    mouse.Down();
    ASSERT_TRUE(popup->list->IsShown());
    // The list opens exactly over the popup, so popup coordinates serve as list coordinates in the
    // moves below. Its height of 80 is a 16 pixel header and four rows of 16.
    EXPECT_EQ(popup->list->GetScreenPosition(), popup->GetScreenPosition());
    EXPECT_EQ(popup->list->GetSize(), wxSize(200, 80));
    EXPECT_EQ(popup->list->row, 0);

    // RowY gives the middle of a row: row 1 starts at 32, so 32 + 8 = 40, and row 2 gives 56.
    mouse.MoveTo(popup, 40, RowY(1, 8));
    mouse.MoveTo(popup, 50, RowY(2, 8));
    Pump(60);
    // The row under the pointer is lit, the others are not.
    const wxImage shown = Grab(popup->list);
    // The samples at x 150 have to miss the item text, or they would not show the row's background
    // colour.
    EXPECT_EQ(PixelAt(shown, 150, RowY(2, 8)), g_colourScheme.Cinputsel);
    EXPECT_EQ(PixelAt(shown, 150, RowY(1, 8)), g_colourScheme.Cinputbg);
    EXPECT_EQ(PixelAt(shown, 150, RowY(3, 8)), g_colourScheme.Cinputbg);
    EXPECT_EQ(PixelAt(shown, 150, 15), g_colourScheme.Cbg) << "header separator";

    mouse.Up();
    EXPECT_EQ(picks.events, 1);
    // The event carries the popup's own id, so an owner can tell several popups apart.
    EXPECT_EQ(picks.id, 226);
    EXPECT_EQ(picks.selection, 2);
    EXPECT_TRUE(picks.listShown) << "the owner hears of the pick before the list goes";
    EXPECT_FALSE(popup->list->IsShown());
    EXPECT_EQ(popup->selection, 2);
    EXPECT_EQ(popup->list->row, 2);
    EXPECT_EQ(popup->label->GetLabel(), "angular map");
    EXPECT_EQ(picks.buttonEvents, 0) << "the hand-over stays inside the popup";
    // The pointer is below the popup now: its highlight is off, though the
    // list lay over it and it heard no leave.
    EXPECT_EQ(popup->hover, 0);
    EXPECT_EQ(popup->label->GetForegroundColour(), popup->textColour);

    // A second pick, after the first one closed the list.
    mouse.MoveTo(popup, 30, 7);
    mouse.Down();
    // The pointer goes straight from the header to row 3 at y 72, without crossing the rows
    // between in separate steps.
    mouse.MoveTo(popup, 30, RowY(3, 8));
    mouse.Up();
    EXPECT_EQ(picks.events, 2);
    EXPECT_EQ(popup->selection, 3);
}

TEST(Popup, AQuickClickOpensTheListAndLeavesItOpen)
{
    TestFrame frame;
    MyPopup* popup = new MyPopup(frame.get(), 226, wxNullBitmap, 8, 4, kItems, wxPoint(20, 20), wxSize(200, 15));
    Picks picks;
    Watch(frame.get(), popup, picks);
    Pump(60);
    Input mouse;
    mouse.MoveTo(popup, 30, 7);
    // Press and release with nothing in between, as a touchpad tap gives.
    wxUIActionSimulator tap;
    // The pointer is still at y 7, so the release falls on the header and picks nothing. Both
    // events are sent before the pump, so neither waits for the list to appear.
    tap.MouseDown();
    tap.MouseUp();
    Pump(150);
    EXPECT_TRUE(popup->list->IsShown());
    EXPECT_EQ(picks.events, 0);
    // The open list picks with the next click.
    mouse.MoveTo(popup, 40, RowY(1, 8));
    // With the list already open the press does not toggle it shut; the release on row 1 makes the
    // pick.
    mouse.Down();
    mouse.Up();
    EXPECT_EQ(picks.events, 1);
    EXPECT_EQ(popup->selection, 1);
    EXPECT_FALSE(popup->list->IsShown());
}

TEST(Popup, AnItemTooLongForTheLabelTakesASmallerFont)
{
    TestFrame frame;
    const wxString schemes[] = {"Current", "Lanterra new", "Lanterra old", "Lanterra bright"};
    MyPopup* popup = new MyPopup(frame.get(), 229, wxNullBitmap, 8, 4, schemes, wxPoint(20, 20), wxSize(95, 15));
    Pump(30);
    // Going from the longest name down to "Current" checks that the font also grows back: a size
    // shrunk for one item must not stick to the next.
    for (int i = 3; i >= 0; --i) {
        popup->SetSelection(i);
        SCOPED_TRACE(popup->label->GetLabel());
        // Measured in the label's current font, so it fails if the text changed but the font was
        // not refitted.
        EXPECT_LE(popup->label->GetTextExtent(popup->label->GetLabel()).x, popup->label->GetSize().x);
    }
    EXPECT_EQ(popup->label->GetFont().GetPointSize(), 8) << "a short item keeps the popup's size";
}

TEST(Popup, ReleaseOnTheHeaderOrBelowTheRowsPicksNothing)
{
    // The larger frame leaves space for the 208 pixel list and for a point outside it to move to.
    TestFrame frame(wxSize(500, 400));
    MyPopup* popup = new MyPopup(frame.get(), 252, wxNullBitmap, 7, 12, kItems, wxPoint(20, 20), wxSize(86, 15));
    popup->SetSelection(5);
    Picks picks;
    Watch(frame.get(), popup, picks);
    Pump(60);
    Input mouse;
    mouse.MoveTo(popup, 20, 7);
    mouse.Down();
    ASSERT_TRUE(popup->list->IsShown());
    EXPECT_EQ(popup->list->GetSize(), wxSize(86, 208));
    mouse.MoveTo(popup, 20, 9);
    mouse.Up();
    EXPECT_TRUE(popup->list->IsShown()) << "a release on the header leaves the list open";
    // At font size 7 the rows end at 195, so y 200 is inside the list but on no row. Neither the
    // press nor the release there closes it.
    mouse.MoveTo(popup, 20, 200);
    mouse.Down();
    mouse.Up();
    EXPECT_TRUE(popup->list->IsShown());
    EXPECT_EQ(picks.events, 0);
    EXPECT_EQ(popup->selection, 5);
    // Leaving the list closes it without a pick.
    mouse.MoveTo(frame.get(), 400, 300);
    EXPECT_FALSE(popup->list->IsShown());
    EXPECT_EQ(picks.events, 0);
    // Item 5, chosen before the list was opened, is still shown.
    EXPECT_EQ(popup->label->GetLabel(), "f");
}

TEST(Popup, DragOffTheListClosesItAndTheReleaseGoesWhereThePointerIs)
{
    TestFrame frame;
    MyPopup* popup = new MyPopup(frame.get(), 226, wxNullBitmap, 8, 4, kItems, wxPoint(20, 20), wxSize(200, 15));
    // A window beside the list whose own coordinates overlap the list's rows.
    wxWindow* beside = new wxWindow(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(18, 200));
    Picks picks;
    Watch(frame.get(), popup, picks);
    int besideUps = 0;
    beside->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent&) { ++besideUps; });
    Pump(60);
    Input mouse;
    mouse.MoveTo(popup, 30, 7);
    mouse.Down();
    mouse.MoveTo(popup, 30, RowY(1, 8));
    // In list coordinates (10, 56) would be row 2. A release wrongly handed to the list would
    // therefore show up as a pick.
    mouse.MoveTo(beside, 10, RowY(2, 8));
    EXPECT_FALSE(popup->list->IsShown());
    mouse.Up();
    // The window under the pointer gets the release, so closing the list must also end any hold it
    // had on the mouse.
    EXPECT_EQ(besideUps, 1);
    EXPECT_EQ(picks.events, 0);
    EXPECT_EQ(popup->selection, 0);
}

TEST(Popup, PicksInsideAModalDialog)
{
    // A modal dialog holds the toolkit's input grab; the list must still get
    // the motion and the release.
    TestFrame frame;
    wxDialog dialog(frame.get(), wxID_ANY, "Configuration", wxPoint(100, 100), wxSize(320, 300));
    (new wxWindow(&dialog, wxID_ANY, wxPoint(0, 0), wxSize(1, 1)))->Hide();
    // The hidden window before this gives the dialog a second child; wxWidgets stretches a sole
    // child over the whole client area, which would change the popup's size.
    MyPopup* popup = new MyPopup(&dialog, 348, wxNullBitmap, 8, 4, kItems, wxPoint(20, 20), wxSize(200, 15));
    Picks picks;
    // The dialog is watched rather than the frame, because command events do not propagate beyond
    // a dialog by default.
    Watch(&dialog, popup, picks);
    // Queued before ShowModal so that it runs inside the modal loop. The captures by reference
    // hold because ShowModal returns only after this code has called EndModal.
    dialog.CallAfter([&] {
        Pump(150);
        Input mouse;
        mouse.MoveTo(popup, 30, 7);
        mouse.Down();
        mouse.MoveTo(popup, 40, RowY(0, 8));
        mouse.MoveTo(popup, 50, RowY(3, 8));
        mouse.Up();
        dialog.EndModal(wxID_OK);
    });
    // Blocks until EndModal, so the checks after it see the finished pick.
    dialog.ShowModal();
    EXPECT_EQ(picks.events, 1);
    EXPECT_EQ(picks.id, 348);
    EXPECT_EQ(popup->selection, 3);
    EXPECT_FALSE(popup->list->IsShown());
}
