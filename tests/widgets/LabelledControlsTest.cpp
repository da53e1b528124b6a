// Check box and labelled icon button: sizes from the label, pictures per kind
// and state, the label's highlight, and clicks on the label itself.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/Checkbox.h"
#include "widgets/IconButton.h"
#include "widgets/SkinnedControl.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

using namespace testsupport;

namespace {
// Differs from every skin colour below, so a pixel of this colour shows that no picture was drawn
// there.
const wxColour kBack(10, 20, 30);

struct SkinColour
{
    const char* name;
    wxColour colour;
};
// The colours differ from each other, so one sampled pixel names the skin that was drawn. The same
// table installs the skins and supplies the expected colours.
const SkinColour kBoxSkins[] = {{"cboxon", wxColour(0, 200, 0)},
                                {"cboxoff", wxColour(200, 0, 0)},
                                {"cboxpos", wxColour(0, 0, 200)},
                                {"cboxneg", wxColour(200, 200, 0)},
                                {"setbutton", wxColour(0, 200, 200)}};

void SetBoxSkins()
{
    for (const SkinColour& s : kBoxSkins) SetSolidSkin(s.name, s.colour, 14, 14);
}

// Draws the control into a bitmap by calling Render directly, so the result reflects the fields as
// they are now, without waiting for a paint event. The point is in client coordinates and has to
// lie inside the client area.
wxColour RenderedAt(SkinnedControl& control, int x, int y)
{
    const wxSize size = control.GetClientSize();
    wxBitmap target(size.x, size.y, 24);
    {
        // The DC lives in its own block because the bitmap has to be released from it before
        // ConvertToImage reads the pixels.
        wxMemoryDC dc(target);
        control.Render(dc);
    }
    return PixelAt(target.ConvertToImage(), x, y);
}
} // namespace

// Text widths depend on the installed fonts, so the loop checks properties of the answer instead
// of fixed sizes. A result of 7, for instance, requires that 7 points fit and 8 do not.
TEST(FontFitting, TakesTheLargestSizeThatFitsDownToSix)
{
    TestFrame frame;
    const wxString text = "Lanterra bright";
    // The candidate font is passed to the measurement, which leaves the frame's own font alone.
    auto width = [&](const wxFont& font) {
        int w = 0, h = 0;
        frame->GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
        return w;
    };
    for (int room : {1000, 80, 72, 60, 40, 0}) {
        SCOPED_TRACE(room);
        const wxFont font = FontFitting(frame.get(), SkinFont(8), text, room);
        const int points = font.GetPointSize();
        ASSERT_GE(points, 6);
        ASSERT_LE(points, 8);
        // Six points is the floor and is returned even when the text is still too wide, as with a
        // room of 0, so a fit is demanded only above it.
        if (points > 6) {
            EXPECT_LE(width(font), room);
        }
        if (points < 8) {
            wxFont larger = font;
            larger.SetPointSize(points + 1);
            EXPECT_GT(width(larger), room);
        }
        EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_SWISS);
    }
    // The loop would accept any size its measurements justify; these two lines pin the ends of the
    // range.
    EXPECT_EQ(FontFitting(frame.get(), SkinFont(8), text, 1000).GetPointSize(), 8);
    EXPECT_EQ(FontFitting(frame.get(), SkinFont(8), text, 0).GetPointSize(), 6);
}

TEST(Checkbox, WidthIsBitmapPlusLabelPlusTwentyHeightKept)
{
    TestFrame frame;
    MyCheckbox* box = new MyCheckbox(frame.get(), 1, wxNullBitmap, "Apply to All Maps", wxPoint(20, 20),
                                     wxSize(100, 15));
    // The requested width of 100 gives way to the label's width plus 20, while the requested
    // height of 15 stays.
    EXPECT_EQ(box->GetSize(), wxSize(box->label->GetSize().x + 20, 15));
    EXPECT_EQ(box->label->GetPosition(), wxPoint(16, 1));
    EXPECT_EQ(box->label->GetFont().GetPointSize(), 8);
    EXPECT_EQ(box->label->GetFont().GetFamily(), wxFONTFAMILY_SWISS);
    // A 10 pixel bitmap adds its width to the sum, and an empty label still contributes whatever
    // width its window has.
    MyCheckbox* wide = new MyCheckbox(frame.get(), 2, SolidBitmap(10, 15, kBack), "", wxPoint(20, 50),
                                      wxSize(48, 15));
    EXPECT_EQ(wide->GetSize(), wxSize(10 + wide->label->GetSize().x + 20, 15));
    EXPECT_EQ(box->textColour, g_colourScheme.Cinputfg);
    EXPECT_EQ(box->highlightColour, g_colourScheme.Cinputsel);
    EXPECT_EQ(box->backColour, g_colourScheme.Cinputbg);
}

// Kind 0 shows "on" for state 1 and "off" for the other states tried. Kind 1 has three pictures
// and none for state 3, kind 2 shows the same one for both states tried, and kind 3 shows nothing.
TEST(Checkbox, PicturePerKindAndState)
{
    SetBoxSkins();
    TestFrame frame;
    MyCheckbox* box = new MyCheckbox(frame.get(), 1, wxNullBitmap, "x", wxPoint(20, 20), wxSize(48, 15));
    box->SetBackgroundColour(kBack);
    struct Case
    {
        int kind, state;
        const char* skin; // null: background only
    } cases[] = {{0, 0, "cboxoff"}, {0, 1, "cboxon"},  {0, 2, "cboxoff"}, {1, -1, "cboxoff"},
                 {1, 0, "cboxoff"}, {1, 1, "cboxpos"}, {1, 2, "cboxneg"}, {1, 3, nullptr},
                 {2, 0, "setbutton"}, {2, 1, "setbutton"}, {3, 0, nullptr}};
    for (const Case& c : cases) {
        box->kind = c.kind;
        box->state = c.state;
        // Stays the background when the case has no skin, because no table entry can then match.
        wxColour expected = kBack;
        for (const SkinColour& s : kBoxSkins)
            if (c.skin && wxString(c.skin) == s.name) expected = s.colour;
        EXPECT_EQ(RenderedAt(*box, 7, 7), expected) << c.kind << "/" << c.state;
        // CheckboxSkin may return null, so both sides become strings first; this also compares the
        // text rather than the pointers.
        EXPECT_EQ(CheckboxSkin(c.kind, c.state) ? wxString(CheckboxSkin(c.kind, c.state)) : wxString(),
                  c.skin ? wxString(c.skin) : wxString());
    }
    // On screen too, after the owner flips the state and refreshes.
    box->kind = 0;
    // Writing the field does not repaint the window. Refresh marks it for painting, and the pump
    // gives that paint time to run.
    box->state = 1;
    box->Refresh();
    Pump(60);
    EXPECT_EQ(PixelAt(box, 7, 7), wxColour(0, 200, 0));
}

// The box reports clicks and leaves its state to the owner. Three clicks take it 0, 1, 2 and back
// to 0, the second one landing on the label.
TEST(Checkbox, OwnerCyclesTheStateOnClicksIncludingOnTheLabel)
{
    SetBoxSkins();
    TestFrame frame;
    MyCheckbox* box = new MyCheckbox(frame.get(), 265, wxNullBitmap, "Bloom", wxPoint(20, 20), wxSize(48, 15));
    box->kind = 1;
    // Button events are command events and travel up to the parent, so the frame can handle them;
    // the id picks out this box.
    frame->Bind(wxEVT_BUTTON, [box](wxCommandEvent& e) {
        if (e.GetId() != 265) return;
        box->state = (box->state + 1) % 3;
        box->Refresh();
    });
    Pump(60);
    Input mouse;
    mouse.ClickAt(box, 7, 7);
    EXPECT_EQ(box->state, 1);
    // The label is a child of the box, so its position is already in the box's coordinates and can
    // be passed to ClickAt.
    const wxPoint onLabel = box->label->GetPosition() + wxPoint(3, 5);
    mouse.ClickAt(box, onLabel.x, onLabel.y);
    EXPECT_EQ(box->state, 2);
    Pump(40);
    EXPECT_EQ(PixelAt(box, 7, 7), wxColour(200, 200, 0));
    mouse.ClickAt(box, 7, 7);
    EXPECT_EQ(box->state, 0);
}

TEST(Checkbox, LabelLightsWhileThePointerIsOver)
{
    TestFrame frame;
    MyCheckbox* box = new MyCheckbox(frame.get(), 1, wxNullBitmap, "Hue", wxPoint(20, 20), wxSize(48, 15));
    box->highlightColour = wxColour(240, 150, 20);
    box->textColour = wxColour(1, 2, 3);
    Pump(40);
    Input mouse;
    // Starting away from the box makes the next move a real entry.
    mouse.MoveTo(frame.get(), 300, 200);
    mouse.MoveTo(box, 4, 4);
    EXPECT_EQ(box->hover, 1);
    EXPECT_EQ(box->label->GetForegroundColour(), wxColour(240, 150, 20));
    // The label is a window of its own, so moving onto it takes the pointer out of the box's own
    // window. The highlight must survive that.
    mouse.MoveTo(box, box->label->GetPosition().x + 2, 6); // over the label: still over the box
    EXPECT_EQ(box->hover, 1);
    mouse.MoveTo(frame.get(), 300, 200);
    EXPECT_EQ(box->hover, 0);
    EXPECT_EQ(box->label->GetForegroundColour(), wxColour(1, 2, 3));
}

TEST(IconButton, LabelBesideTheIconAndWidthFromBoth)
{
    TestFrame frame;
    const wxColour iconColour(220, 30, 160);
    MyIcns* b = new MyIcns(frame.get(), 500, SolidBitmap(12, 12, iconColour), "New", wxPoint(20, 20),
                           wxSize(100, 17));
    EXPECT_EQ(b->GetSize(), wxSize(12 + b->label->GetSize().x + 15, 17));
    // The label starts 10 pixels after the icon's width: 10 + 12 = 22, and 10 for the button
    // without an icon below.
    EXPECT_EQ(b->label->GetPosition(), wxPoint(22, 1));
    EXPECT_EQ(b->label->GetForegroundColour(), g_colourScheme.Cinputfg);
    EXPECT_EQ(b->label->GetBackgroundColour(), g_colourScheme.Cinputbg);
    Pump(60);
    // The pixel is checked in a direct drawing and then on screen, so both paths have to show the
    // icon.
    EXPECT_EQ(RenderedAt(*b, 10, 8), iconColour);
    EXPECT_EQ(PixelAt(b, 10, 8), iconColour);

    MyIcns* plain = new MyIcns(frame.get(), 501, wxNullBitmap, "Edit", wxPoint(20, 60), wxSize(100, 17));
    EXPECT_EQ(plain->label->GetPosition(), wxPoint(10, 1));
    EXPECT_EQ(plain->GetSize(), wxSize(plain->label->GetSize().x + 15, 17));
}

TEST(IconButton, HighlightOffWhileAButtonIsHeldBackOnAfterwards)
{
    TestFrame frame;
    MyIcns* b = new MyIcns(frame.get(), 500, SolidBitmap(12, 12, kBack), "Delete", wxPoint(20, 20),
                           wxSize(100, 17));
    int clicks = 0;
    // The comparison adds 1 for this button's id and 0 for another.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 500; });
    Pump(40);
    Input mouse;
    mouse.MoveTo(frame.get(), 300, 200);
    mouse.MoveTo(b, 8, 8);
    EXPECT_EQ(b->hover, 1);
    EXPECT_EQ(b->label->GetForegroundColour(), b->highlightColour);
    mouse.Down();
    // The motion with the button held is what the next two checks follow; the highlight is off
    // although the pointer is still inside.
    mouse.MoveTo(b, 10, 8);
    EXPECT_EQ(b->hover, 0);
    EXPECT_EQ(b->label->GetForegroundColour(), b->textColour);
    mouse.Up();
    EXPECT_EQ(clicks, 1);
    // Hover is checked after a further motion, once the release has delivered the click.
    mouse.MoveTo(b, 11, 8);
    EXPECT_EQ(b->hover, 1);
    // A click on the label text is a click of the button.
    mouse.ClickAt(b, b->label->GetPosition().x + 3, 7);
    EXPECT_EQ(clicks, 2);
}
