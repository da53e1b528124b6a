// The slider: position mapping, press and captured drag, the label text, Alt
// during a drag versus at the click, and the bar's colours.
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <vector>

using namespace testsupport;

TEST(SliderMapping, FractionsValuesAndColours)
{
    // The track leaves 12 pixels free at each end: (112 - 12) / (224 - 24) = 0.5. Positions left
    // or right of it are clamped to 0 and 1.
    EXPECT_DOUBLE_EQ(slider::FractionFromX(112, 224), 0.5);
    EXPECT_DOUBLE_EQ(slider::FractionFromX(5, 224), 0.0);
    EXPECT_DOUBLE_EQ(slider::FractionFromX(300, 224), 1.0);
    // At width 25 the track is one pixel long, so neighbouring positions already give the two
    // ends.
    EXPECT_DOUBLE_EQ(slider::FractionFromX(12, 25), 0.0);
    EXPECT_DOUBLE_EQ(slider::FractionFromX(13, 25), 1.0);
    // The arguments are value, offset and scale, and the result is (value - offset) / scale,
    // clamped: (0 + 1) / 2 = 0.5, while (5 + 1) / 2 = 3 becomes 1.
    EXPECT_DOUBLE_EQ(slider::FractionFromValue(5.0, -1, 2), 1.0);
    EXPECT_DOUBLE_EQ(slider::FractionFromValue(-7.0, -1, 2), 0.0);
    EXPECT_DOUBLE_EQ(slider::FractionFromValue(0.0, -1, 2), 0.5);
    // Adds 20 and keeps the low 8 bits, so bright components wrap round and turn dark: 250 + 20 =
    // 270 gives 14. An input above 255 is cut the same way: 266 gives 30.
    EXPECT_EQ(slider::Lighter(250), 14);
    EXPECT_EQ(slider::Lighter(100), 120);
    EXPECT_EQ(slider::Lighter(256 + 10), 30);
    EXPECT_EQ(slider::ValueText(0.25), "0.250000");
    EXPECT_EQ(slider::ValueText(-1.0), "-1.000000");
    // The text has six decimals and is rounded, so it can differ slightly from the value itself.
    EXPECT_EQ(slider::ValueText(0.1234567891), "0.123457");
}

namespace {
// A 224 x 15 slider with offset -1, scale 2 and a text field as its label; the
// owner's text, click and mouse handlers are logged.
struct SliderFixture : ::testing::Test
{
    TestFrame frame;
    MySlider* s = nullptr;
    wxTextCtrl* field = nullptr;
    struct TextSeen
    {
        wxString text;
        double value;
        int alt;
    };
    std::vector<TextSeen> texts;
    std::vector<std::pair<double, int>> clicks; // value and altDown at each click
    int ownerMouseDrags = 0;

    void SetUp() override
    {
        s = new MySlider(frame.get(), 230, wxNullBitmap, wxPoint(20, 20), wxSize(224, 15));
        s->SetBackgroundColour(wxColour(255, 255, 255));
        field = new wxTextCtrl(frame.get(), 231, "", wxPoint(20, 60), wxSize(100, 20));
        s->label = field;
        // The value is scale * fraction + offset, so these settings let it run from -1 to 1.
        s->offset = -1;
        s->scale = 2;
        s->barColour = {60, 110, 60};
        s->value = 0;
        // Value and Alt state are copied at the moment the text changes, because they may be
        // different again by the time a test looks.
        field->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { texts.push_back({e.GetString(), s->value, s->altDown}); });
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            if (e.GetId() == 230) clicks.push_back({s->value, s->altDown});
        });
        // Counts motion with a button held that reaches the frame, which shows that the slider
        // passes its drag events on to its owner.
        frame->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { ownerMouseDrags += e.Dragging(); });
        Pump(80);
    }
};
} // namespace

TEST_F(SliderFixture, PressPositionsGiveTheValues)
{
    Input mouse;
    mouse.ClickAt(s, 112, 7);
    EXPECT_DOUBLE_EQ(s->value, 0.0);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "0.000000");
    EXPECT_EQ(field->GetValue(), "0.000000");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_DOUBLE_EQ(clicks[0].first, 0.0);

    // x = 5 is left of the track, so the fraction is clamped to 0 and the value is 2 * 0 - 1 = -1.
    mouse.ClickAt(s, 5, 7);
    EXPECT_DOUBLE_EQ(s->value, -1.0);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(SliderFixture, CapturedDragPastTheEndClampsAndTheOwnerSeesTheSteps)
{
    Input mouse;
    mouse.MoveTo(s, 112, 7);
    mouse.Down();
    EXPECT_TRUE(s->HasCapture());
    EXPECT_EQ(s->dragging, 1);
    mouse.MoveTo(s, 200, 7);
    mouse.MoveTo(s, 300, 40); // outside the control, still captured
    EXPECT_DOUBLE_EQ(s->value, 1.0);
    EXPECT_EQ(field->GetValue(), "1.000000");
    // Each of the two moves must reach the owner at least once. More events may arrive on the way,
    // so no exact number is asked for.
    EXPECT_GE(ownerMouseDrags, 2);
    mouse.Up();
    EXPECT_EQ(s->dragging, 0);
    EXPECT_FALSE(s->HasCapture());
    EXPECT_TRUE(clicks.empty()); // released outside: no click
    EXPECT_DOUBLE_EQ(s->value, 1.0);
}

TEST_F(SliderFixture, AltAppliesDuringTheDragButNeverAtTheClick)
{
    Input mouse;
    mouse.MoveTo(s, 60, 7);
    mouse.KeyDown(WXK_ALT);
    mouse.Down();
    mouse.MoveTo(s, 90, 7);
    // The press alone already sets the text, and the move sets it again.
    ASSERT_GE(texts.size(), 2u);
    for (const TextSeen& t : texts) EXPECT_EQ(t.alt, 1);
    // The handler sees the new value with the text.
    EXPECT_DOUBLE_EQ(texts.back().value, 2 * (90 - 12) / 200.0 - 1);
    // For x = 90 the fraction is 78 / 200 = 0.39 and the value -0.22, so the text is -0.220000.
    EXPECT_EQ(texts.back().text, slider::ValueText(texts.back().value));
    mouse.Up();
    mouse.KeyUp(WXK_ALT);
    ASSERT_EQ(clicks.size(), 1u);
    // Alt is still held when the button comes up, yet the click reports 0: the slider clears the
    // flag before it sends the click.
    EXPECT_EQ(clicks[0].second, 0);
    EXPECT_EQ(s->altDown, 0);
}

TEST_F(SliderFixture, BarDrawnFromTheValueWithAltLighterOnlyInThePaint)
{
    s->value = 0.0; // t = 0.5: bar from x 12, 100 pixels wide
    s->barColour = {250, 100, 100};
    Pump(20);
    s->Refresh();
    Pump(60);
    const wxImage shown = Grab(s);
    // The bar covers x 12 to 111. The probes at 130, 5 and row 0 lie to its right, to its left and
    // above it.
    EXPECT_EQ(PixelAt(shown, 60, 7), wxColour(250, 100, 100));
    EXPECT_EQ(PixelAt(shown, 130, 7), wxColour(255, 255, 255));
    EXPECT_EQ(PixelAt(shown, 5, 7), wxColour(255, 255, 255));
    EXPECT_EQ(PixelAt(shown, 60, 0), wxColour(255, 255, 255));

    s->altDown = 1;
    wxBitmap target(224, 15, 24);
    {
        wxMemoryDC dc(target);
        s->Render(dc);
    }
    // With Alt, each component goes through the wrapping rule: 250 becomes 14 and 100 becomes 120.
    // barColour itself is unchanged, as the marker drawn next shows.
    EXPECT_EQ(PixelAt(target.ConvertToImage(), 60, 7), wxColour(14, 120, 120));

    s->style = 1; // marker at trunc(200 * 0.5 + 10) = 110, 4 wide
    s->altDown = 0;
    {
        // The same bitmap is drawn on again, so the white at x = 60 also proves that the
        // background is painted over the old bar.
        wxMemoryDC dc(target);
        s->Render(dc);
    }
    const wxImage marker = target.ConvertToImage();
    EXPECT_EQ(PixelAt(marker, 111, 7), wxColour(250, 100, 100));
    EXPECT_EQ(PixelAt(marker, 60, 7), wxColour(255, 255, 255));
    EXPECT_EQ(PixelAt(marker, 116, 7), wxColour(255, 255, 255));
}

TEST_F(SliderFixture, PaintKeepsTheValueClearsDraggingAndRepairsAZeroScale)
{
    s->value = 7.0; // beyond the range: a full bar
    s->scale = 0;
    s->dragging = 1;
    wxBitmap target(224, 15, 24);
    {
        wxMemoryDC dc(target);
        s->Render(dc);
    }
    // A zero scale would be divided by when the fraction is worked out, so the paint replaces it
    // with 1. The fraction is then (7 + 1) / 1 = 8, drawn as 1, and the bar reaches past x = 210.
    // Only the drawing is clamped; the value stays 7.
    EXPECT_DOUBLE_EQ(s->scale, 1.0);
    EXPECT_DOUBLE_EQ(s->value, 7.0);
    EXPECT_EQ(s->dragging, 0);
    EXPECT_EQ(PixelAt(target.ConvertToImage(), 210, 7), wxColour(60, 110, 60));
}

TEST(SliderEdges, TwentyFourPixelsWideAndNoLabel)
{
    TestFrame frame;
    // Pressed before any paint and before the owner set a label.
    MySlider* s = new MySlider(frame.get(), 1, wxNullBitmap, wxPoint(20, 20), wxSize(24, 15));
    // A control 24 pixels wide would have a track of length 0, and a press at x = 12 would compute
    // 0 / 0. Measuring at least 25 keeps one pixel of track, even before the first paint.
    EXPECT_EQ(s->measuredWidth, 25);
    SendMouse(s, wxEVT_LEFT_DOWN, 12, 5, true);
    EXPECT_TRUE(std::isfinite(s->value));
    EXPECT_EQ(s->dragging, 1);
    SendMouse(s, wxEVT_LEFT_UP, 12, 5);
    Pump(60);
    EXPECT_EQ(s->measuredWidth, 25);
}

TEST(SliderEdges, StaticTextLabelGetsTheText)
{
    TestFrame frame;
    MySlider* s = new MySlider(frame.get(), 1, wxNullBitmap, wxPoint(20, 20), wxSize(224, 15));
    wxStaticText* text = new wxStaticText(frame.get(), wxID_ANY, "", wxPoint(20, 60));
    s->label = text;
    // x = 212 is the right end of the track, (212 - 12) / 200 = 1. Offset and scale keep their
    // initial values here, and a full slider then gives 1.
    SendMouse(s, wxEVT_LEFT_DOWN, 212, 5, true);
    SendMouse(s, wxEVT_LEFT_UP, 212, 5);
    EXPECT_EQ(text->GetLabel(), "1.000000");
}
