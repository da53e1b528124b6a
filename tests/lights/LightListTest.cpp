// The light list: its text rules, the array model, and the list under real
// pointer input (add, edit, remove, double clicks, the position pick).
#include "lights/LightList.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "tests/support/FakeUi.h"
#include "tests/support/Widgets.h"
#include "tests/support/TestSupport.h"
#include "widgets/BigImageView.h"
#include "widgets/CommandIds.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace testsupport;

// ---------------------------------------------------------------- text rules

TEST(LightColourText, SeparatorsSplitTheTextIntoThreeLeadingNumbers)
{
    struct Case
    {
        const char* text;
        bool changed;
        int r, g, b;
    };
    const Case cases[] = {
        {"255,128,0", true, 255, 128, 0},
        {"300 -5 7.9", true, 300, -5, 7},     // truncated toward zero, not clamped
        {"10, 20, 30", true, 10, 20, 30},
        {"10 20 30", true, 10, 20, 30},
        {"10 20,30", true, 10, 20, 20},       // the blank pass runs last
        {"1,2", true, 1, 2, 2},
        {"abc", true, 1, 2, 3},               // no separator: nothing changes
        {"", false, 1, 2, 3},
        {"1e30,-1e30,x", true, INT_MAX, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        int r = 1, g = 2, b = 3;
        EXPECT_EQ(ParseLightColourText(c.text, r, g, b), c.changed) << c.text;
        EXPECT_EQ(r, c.r) << c.text;
        EXPECT_EQ(g, c.g) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }
}

TEST(LightWholeNumber, OnlyATextThatIsOneNumberCounts)
{
    struct Case
    {
        const char* text;
        bool whole;
        double value;
    };
    const Case cases[] = {
        {"0.5", true, 0.5}, {" 0.5", true, 0.5}, {"-2", true, -2.0}, {"+3.25", true, 3.25},
        {"1e3", true, 1000.0}, {".5", true, 0.5}, {"5.", true, 5.0},
        {"0.5x", false, 0}, {"", false, 0}, {" ", false, 0}, {"0.5 ", false, 0}, {"1e", false, 0},
        {"1e999", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"0x10", false, 0}, {"1,5", false, 0},
        {"-", false, 0}, {".", false, 0},
    };
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(ReadWholeDecimal(c.text, value), c.whole) << c.text;
        EXPECT_DOUBLE_EQ(value, c.whole ? c.value : -7.0) << c.text;
    }
}

TEST(LightSpots, PressesHitTheIconsOfTheirRow)
{
    struct Case
    {
        int x, dy;
        bool below;
        LightSpot spot;
    };
    const Case cases[] = {
        {11, 3, false, LightSpot::Remove}, {31, 31, false, LightSpot::Remove}, {10, 10, false, LightSpot::None},
        {20, 2, false, LightSpot::None}, {20, 32, false, LightSpot::None},
        {151, 3, false, LightSpot::Position}, {163, 31, false, LightSpot::Position},
        {150, 10, false, LightSpot::None}, {164, 10, false, LightSpot::None},
        {76, 45, false, LightSpot::Colour}, {84, 54, false, LightSpot::Colour}, {85, 50, false, LightSpot::None},
        {80, 44, false, LightSpot::None},
        {11, 0, true, LightSpot::Add}, {174, 25, true, LightSpot::Add}, {175, 10, true, LightSpot::None},
        {100, 26, true, LightSpot::None}, {20, 10, true, LightSpot::Add},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightSpotAt(c.x, c.dy, c.below, 80), c.spot) << c.x << "," << c.dy << " below " << c.below;
}

// ---------------------------------------------------------------- the list

namespace {
const wxColour kRemoveIcon(20, 40, 200);
const wxColour kPickIcon(20, 200, 40);
const wxColour kPickingIcon(220, 200, 20);

LightRecord Light(const char* name, int r, int g, int b, double m, double u, double v, const char* comment)
{
    return LightRecord{name, r, g, b, m, u, v, comment};
}

struct LightListTest : ::testing::Test
{
    TestFrame frame;
    Input mouse;
    MyLightCanvas* list = nullptr;

    void SetUp() override
    {
        SkinBitmaps::SetForTest("llbuttonoff", SolidBitmap(20, 20, kRemoveIcon));
        SkinBitmaps::SetForTest("llbuttonmouseon", SolidBitmap(20, 20, kPickIcon));
        SkinBitmaps::SetForTest("llbuttonmouseoff", SolidBitmap(20, 20, kPickingIcon));
        // Keep the pointer off the list until a test moves it there.
        wxUIActionSimulator().MouseMove(2, 2);
        Make(wxSize(180, 450));
    }

    void Make(const wxSize& size)
    {
        if (list) list->Destroy();
        list = new MyLightCanvas(frame.get(), wxID_ANY, wxPoint(10, 10), size, wxBORDER_NONE);
        list->SetForegroundColour(g_colourScheme.Cfg);
        list->SetBackgroundColour(g_colourScheme.Cbg);
        Pump(80);
    }

    void AddThree()
    {
        list->AddLight(Light("Light", 10, 20, 30, 1.0, 0.1, 0.2, "first"));
        list->AddLight(Light("Lamp", 40, 50, 60, 2.0, 0.3, 0.4, "second"));
        list->AddLight(Light("Spot", 70, 80, 90, 3.0, 0.5, 0.6, "third"));
        list->Refresh();
        Pump(80);
    }

    void ExpectLight(int i, const char* name, int r, int g, int b, double m, double u, double v, const char* comment)
    {
        ASSERT_LT(i, list->count);
        EXPECT_EQ(list->names[i], name) << "light " << i;
        EXPECT_EQ(list->red[i], r) << "light " << i;
        EXPECT_EQ(list->green[i], g) << "light " << i;
        EXPECT_EQ(list->blue[i], b) << "light " << i;
        EXPECT_DOUBLE_EQ(list->multiply[i], m) << "light " << i;
        EXPECT_DOUBLE_EQ(list->u[i], u) << "light " << i;
        EXPECT_DOUBLE_EQ(list->v[i], v) << "light " << i;
        EXPECT_EQ(list->comments[i], comment) << "light " << i;
    }

    void ExpectArraysHold(size_t n)
    {
        EXPECT_EQ(size_t(list->count), n);
        for (size_t size : {list->names.size(), list->red.size(), list->green.size(), list->blue.size(),
                            list->multiply.size(), list->u.size(), list->v.size(), list->comments.size()})
            EXPECT_EQ(size, n);
    }

    bool EditorsShown() const
    {
        for (wxTextCtrl* f : {list->nameEdit, list->colourEdit, list->multiplyEdit, list->uEdit, list->vEdit,
                              list->commentEdit})
            if (f->IsShown()) return true;
        return false;
    }
};
} // namespace

TEST_F(LightListTest, StartsEmptyWithHiddenFields)
{
    EXPECT_EQ(list->GetName(), "test canvas");
    EXPECT_STREQ(list->GetClassInfo()->GetClassName(), wxT("MyLightCanvas"));
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->selection, -1);
    EXPECT_EQ(list->pickLight, -1);
    EXPECT_EQ(list->pickMode, 0);
    EXPECT_FALSE(EditorsShown());
    EXPECT_EQ(list->colourEdit->GetValue(), "0 0 0");
    EXPECT_EQ(list->multiplyEdit->GetValue(), "0.0");
}

TEST_F(LightListTest, TheFirstLightOfAnEmptyListIsTheSun)
{
    list->AddLight(Light("Light", 1, 2, 3, 0.5, 0.25, 0.75, "c"));
    list->AddLight(Light("Key", 4, 5, 6, 1.5, 0.5, 0.5, ""));
    ExpectArraysHold(2);
    ExpectLight(0, "Sun", 1, 2, 3, 0.5, 0.25, 0.75, "c");
    ExpectLight(1, "Key", 4, 5, 6, 1.5, 0.5, 0.5, "");
    EXPECT_EQ(list->current, 1);

    // The set reader: add, then the setters of the section's keys.
    list->SetCurrentName("Fill");
    list->SetCurrentColour(300, -1, 7);
    list->SetCurrentMultiply(2.0);
    list->SetCurrentU(0.1);
    list->SetCurrentV(0.9);
    list->SetCurrentComment("note");
    ExpectLight(1, "Fill", 300, -1, 7, 2.0, 0.1, 0.9, "note");
    ExpectLight(0, "Sun", 1, 2, 3, 0.5, 0.25, 0.75, "c");

    double u = 0, v = 0;
    int r = 0, g = 0, b = 0;
    list->GetLight(1, u, v, r, g, b);
    EXPECT_DOUBLE_EQ(u, 0.1);
    EXPECT_DOUBLE_EQ(v, 0.9);
    EXPECT_EQ(r, 300);

    // After a reset the next light is the sun again and the setters write it.
    list->ClearLights();
    ExpectArraysHold(0);
    EXPECT_EQ(list->current, -1);
    list->AddLight(Light("Light", 0, 0, 0, 0, 0, 0, ""));
    list->SetCurrentU(0.3);
    ExpectArraysHold(1);
    ExpectLight(0, "Sun", 0, 0, 0, 0.0, 0.3, 0.0, "");
}

TEST_F(LightListTest, SettersAndGetLightWithoutALightAreHarmless)
{
    auto callAll = [&] {
        list->SetCurrentName("x");
        list->SetCurrentColour(1, 2, 3);
        list->SetCurrentMultiply(1.0);
        list->SetCurrentU(0.5);
        list->SetCurrentV(0.5);
        list->SetCurrentComment("y");
        double u = -1, v = -1;
        int r = -1, g = -1, b = -1;
        for (int i : {-1, 0, 1, 5}) list->GetLight(i, u, v, r, g, b);
        EXPECT_DOUBLE_EQ(u, -1);
        EXPECT_EQ(r, -1);
    };
    callAll();
    ExpectArraysHold(0);

    list->AddLight(Light("Light", 1, 1, 1, 1, 1, 1, ""));
    list->AddLight(Light("Light", 1, 1, 1, 1, 1, 1, ""));
    list->ClearLights();
    callAll();
    ExpectArraysHold(0);
    list->RemoveLight(0);
    list->RemoveLight(-3);
    ExpectArraysHold(0);
}

TEST_F(LightListTest, ClicksBelowTheRowsAddLightsAndNotifyTheFrame)
{
    int pressesAtFrame = 0;
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++pressesAtFrame; });
    mouse.ClickAt(list, 100, 10);
    mouse.ClickAt(list, 100, 130 + 10);
    mouse.ClickAt(list, 20, 260 + 5);
    ExpectArraysHold(3);
    ExpectLight(0, "Sun", 0, 0, 0, 0.0, 0.0, 0.0, "");
    ExpectLight(1, "Light", 0, 0, 0, 0.0, 0.0, 0.0, "");
    ExpectLight(2, "Light", 0, 0, 0, 0.0, 0.0, 0.0, "");
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 3);

    // Just outside the add area: nothing added, nothing posted.
    mouse.ClickAt(list, 175, 390 + 10);
    mouse.ClickAt(list, 100, 390 + 26);
    ExpectArraysHold(3);
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 3);
    // Presses below the rows go on to the owner, added or not; on a row they stay.
    EXPECT_EQ(pressesAtFrame, 5);
    mouse.ClickAt(list, 120, 60);
    EXPECT_EQ(pressesAtFrame, 5);
}

TEST_F(LightListTest, TheOpenRowsFieldsEditItsLight)
{
    AddThree();
    auto* view = new MyBigFrame(frame.get(), wxID_ANY, SolidBitmap(200, 100, *wxBLACK), wxPoint(300, 10),
                                wxSize(200, 100));
    for (int i = 0; i < 3; ++i) view->AddLightMarker(list->u[i], list->v[i], 0, 0, 0);
    list->bigView = view;

    mouse.MoveTo(list, 120, 130 + 60);
    ASSERT_EQ(list->selection, 1);
    EXPECT_TRUE(list->nameEdit->IsShown());
    EXPECT_EQ(list->nameEdit->GetPosition(), wxPoint(75, 130 + 25));
    EXPECT_EQ(list->colourEdit->GetPosition(), wxPoint(90, 130 + 42));
    EXPECT_EQ(list->commentEdit->GetPosition(), wxPoint(75, 130 + 110));
    EXPECT_EQ(list->colourEdit->GetSize(), wxSize(65, 15));
    EXPECT_EQ(list->nameEdit->GetValue(), "Lamp");
    EXPECT_EQ(list->colourEdit->GetValue(), "40 50 60");
    EXPECT_EQ(list->multiplyEdit->GetValue(), "2.000000");
    EXPECT_EQ(list->uEdit->GetValue(), "0.300000");
    EXPECT_EQ(list->vEdit->GetValue(), "0.400000");
    EXPECT_EQ(list->commentEdit->GetValue(), "second");

    list->uEdit->SetValue("0.75");
    list->vEdit->SetValue("0.125");
    EXPECT_DOUBLE_EQ(list->u[1], 0.75);
    EXPECT_DOUBLE_EQ(view->markerU[1], 0.75);
    EXPECT_DOUBLE_EQ(view->markerV[1], 0.125);
    list->uEdit->SetValue("0.5x");
    list->multiplyEdit->SetValue("2.5");
    list->colourEdit->SetValue("300 -5 7.9");
    list->commentEdit->SetValue("moved");

    // The name typed for real into the focused field.
    list->nameEdit->SetFocus();
    list->nameEdit->SelectAll();
    Pump(60);
    mouse.Type("Key");
    if (list->names[1] != "Key") {
        ADD_FAILURE() << "typed text did not arrive: " << list->names[1];
        list->nameEdit->SetValue("Key");
    }

    ExpectLight(1, "Key", 300, -5, 7, 2.5, 0.75, 0.125, "moved");
    ExpectLight(0, "Sun", 10, 20, 30, 1.0, 0.1, 0.2, "first");
    ExpectLight(2, "Spot", 70, 80, 90, 3.0, 0.5, 0.6, "third");
    EXPECT_DOUBLE_EQ(view->markerU[0], 0.1);
    EXPECT_DOUBLE_EQ(view->markerU[2], 0.5);

    // The u field moves only markers the view holds.
    view->ClearLightMarkers();
    list->uEdit->SetValue("0.25");
    EXPECT_DOUBLE_EQ(list->u[1], 0.25);
    EXPECT_TRUE(view->markerU.empty());
}

TEST_F(LightListTest, RemovingTheMiddleLightKeepsTheArraysAligned)
{
    AddThree();
    mouse.MoveTo(list, 120, 130 + 60);
    ASSERT_EQ(list->selection, 1);
    mouse.ClickAt(list, 20, 130 + 15);
    ExpectArraysHold(2);
    ExpectLight(0, "Sun", 10, 20, 30, 1.0, 0.1, 0.2, "first");
    ExpectLight(1, "Spot", 70, 80, 90, 3.0, 0.5, 0.6, "third");
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 1);
    // The release over the row that slid up opens it on its new light.
    EXPECT_EQ(list->selection, 1);
    EXPECT_EQ(list->nameEdit->GetValue(), "Spot");
    EXPECT_EQ(list->uEdit->GetValue(), "0.500000");

    // The removal itself closes the fields.
    SendMouse(list, wxEVT_LEFT_DOWN, 20, 130 + 15);
    ExpectArraysHold(1);
    EXPECT_EQ(list->selection, 0);
    EXPECT_FALSE(EditorsShown());
    list->AddLight(Light("Spot", 70, 80, 90, 3.0, 0.5, 0.6, "third"));

    // The last light goes too: only "Add Light" is left, at the top.
    list->RemoveLight(1);
    list->RemoveLight(0);
    ExpectArraysHold(0);
    EXPECT_FALSE(EditorsShown());
    mouse.ClickAt(list, 100, 10);
    ExpectArraysHold(1);
}

// A row removed while one of its fields holds a text it cannot read: the
// text goes with the row, and no message speaks of another row's value.
TEST_F(LightListTest, ARowRemovedWithAnUnreadableFieldDropsItWithoutAMessage)
{
    FakeUi ui;
    AddThree();
    mouse.MoveTo(list, 120, 130 + 60);
    ASSERT_EQ(list->selection, 1);
    list->multiplyEdit->SetFocus();
    list->multiplyEdit->SelectAll();
    Pump(40);
    mouse.Type("abc");
    Pump(40);
    ASSERT_EQ(list->multiplyEdit->GetValue(), "abc");
    mouse.ClickAt(list, 20, 130 + 15);
    Pump(60);
    ExpectArraysHold(2);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0) << ui.calls.back().text;
    ExpectLight(0, "Sun", 10, 20, 30, 1.0, 0.1, 0.2, "first");
    ExpectLight(1, "Spot", 70, 80, 90, 3.0, 0.5, 0.6, "third");
}

TEST_F(LightListTest, ADoubleClickActsOnce)
{
    AddThree();
    // A press and the double click that follows it, as the toolkit delivers
    // them, on the middle row's remove icon.
    SendMouse(list, wxEVT_LEFT_DOWN, 20, 130 + 15);
    SendMouse(list, wxEVT_LEFT_UP, 20, 130 + 15);
    SendMouse(list, wxEVT_LEFT_DCLICK, 20, 130 + 15);
    SendMouse(list, wxEVT_LEFT_UP, 20, 130 + 15);
    ExpectArraysHold(2);
    ExpectLight(1, "Spot", 70, 80, 90, 3.0, 0.5, 0.6, "third");

    // A real double click on the last row's remove icon: one light fewer and
    // none added in the add area that slides under the pointer.
    mouse.DoubleClickAt(list, 20, 130 + 15);
    ExpectArraysHold(1);
    ExpectLight(0, "Sun", 10, 20, 30, 1.0, 0.1, 0.2, "first");

    // A real double click on "Add Light" adds one light.
    mouse.DoubleClickAt(list, 100, 130 + 10);
    ExpectArraysHold(2);
    Pump(50);
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 3);

    // A double click of another button is one action of its own.
    SendMouse(list, wxEVT_RIGHT_DOWN, 20, 130 + 15);
    SendMouse(list, wxEVT_RIGHT_DCLICK, 20, 130 + 15);
    ExpectArraysHold(1);
}

TEST_F(LightListTest, TheColourSpotAsksForTheSelectedLightsColour)
{
    AddThree();
    list->SetCurrentColour(300, -5, 7);  // the chooser starts from the low 8 bits
    struct Case
    {
        const char* what;
        bool ok;
        bool removeDuringChoice;
        int notices;
    } cases[] = {
        {"OK", true, false, 1},
        {"Cancel", false, false, 0},
        {"the light went while the chooser was open", true, true, 0},
    };
    int asked = 0;
    wxColour startedAt;
    const Case* now = nullptr;
    UiServices fakes;
    fakes.chooseColour = [&](wxWindow* parent, const wxString& title, wxColour& colour) {
        ++asked;
        EXPECT_EQ(parent, list);
        EXPECT_EQ(title, "Choose Color");
        startedAt = colour;
        if (now->removeDuringChoice) list->RemoveLight(2);
        colour = wxColour(1, 2, 3);
        return now->ok;
    };
    ScopedUiServices guard(fakes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now = &c;
        Pump(30);
        frame.ClearLog();
        asked = 0;
        SendMouse(list, wxEVT_LEFT_DOWN, 80, 2 * 130 + 50);
        SendMouse(list, wxEVT_LEFT_UP, 80, 2 * 130 + 50);
        Pump(50);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(frame.Count(ID_LIST_CHANGED), c.notices);
        if (c.removeDuringChoice) {
            ExpectArraysHold(2);
        } else {
            EXPECT_EQ(startedAt, wxColour(300 & 255, -5 & 255, 7));
            EXPECT_EQ(list->red[2], c.ok ? 1 : 300);
            EXPECT_EQ(list->green[2], c.ok ? 2 : -5);
            EXPECT_EQ(list->blue[2], c.ok ? 3 : 7);
            // The open row's field shows the chosen colour at once.
            EXPECT_EQ(list->selection, 2);
            EXPECT_TRUE(list->colourEdit->IsShown());
            if (c.ok) {
                EXPECT_EQ(list->colourEdit->GetValue(), "1 2 3");
            }
            list->SetCurrentColour(300, -5, 7);
        }
    }
}

TEST_F(LightListTest, VirtualSizeAndScrolling)
{
    Make(wxSize(180, 200));
    AddThree();
    EXPECT_EQ(list->GetVirtualSize().y, 3 * 130 + 30);

    // The wheel scrolls 10 units (100 pixels); rows open at their scrolled place.
    SendWheel(list, 50, 50, -120);
    int x = 0, y = 0;
    list->GetViewStart(&x, &y);
    EXPECT_EQ(y, 10);
    mouse.MoveTo(list, 120, 130 + 60 - 100);
    ASSERT_EQ(list->selection, 1);
    EXPECT_EQ(list->nameEdit->GetPosition(), wxPoint(75, 130 + 25 - 100));
    // The wheel event opens the row under it too: keep it on row 1.
    SendWheel(list, 50, 130 + 50, 120);
    list->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(list->selection, 1);
    EXPECT_EQ(list->nameEdit->GetPosition(), wxPoint(75, 130 + 25));

    // A relayout puts the open row's fields back on their row after a move.
    mouse.MoveTo(list, 120, 130 + 60);
    list->nameEdit->Move(0, 0);
    list->relayout = 1;
    list->Refresh();
    Pump(80);
    EXPECT_EQ(list->nameEdit->GetPosition(), wxPoint(75, 130 + 25));
    EXPECT_EQ(list->relayout, 0);

    // Adding at the bottom grows the area at once and shows the new row.
    list->Scroll(0, 100);
    list->GetViewStart(&x, &y);
    ASSERT_GT(y, 0);
    mouse.ClickAt(list, 100, 390 - 10 * y + 10);
    ExpectArraysHold(4);
    EXPECT_EQ(list->GetVirtualSize().y, 4 * 130 + 30);
    list->GetViewStart(&x, &y);
    EXPECT_GE(390 - 10 * y, 0);
    EXPECT_LE(520 - 10 * y, list->GetClientSize().y);
}

TEST_F(LightListTest, ClearingTheSetClosesTheOpenRow)
{
    AddThree();
    mouse.MoveTo(list, 120, 260 + 60);
    ASSERT_EQ(list->selection, 2);
    list->ClearLights();
    EXPECT_EQ(list->selection, -1);
    EXPECT_EQ(list->current, -1);
    EXPECT_FALSE(EditorsShown());
    // A field written after the reset finds no light to change.
    for (wxTextCtrl* f : {list->nameEdit, list->colourEdit, list->multiplyEdit, list->uEdit, list->vEdit,
                          list->commentEdit})
        f->SetValue("1 2 3");
    ExpectArraysHold(0);
}

TEST_F(LightListTest, ThePositionIconStartsAndEndsThePick)
{
    AddThree();
    mouse.MoveTo(list, 120, 260 + 60);
    mouse.ClickAt(list, 157, 260 + 15);
    Pump(60);
    EXPECT_EQ(list->pickMode, 1);
    EXPECT_EQ(list->pickLight, 2);
    EXPECT_EQ(list->selection, -1);
    EXPECT_FALSE(EditorsShown());
    EXPECT_EQ(frame.Count(ID_PICK_POSITION), 1);
    const wxImage shown = Grab(list);
    EXPECT_EQ(PixelAt(shown, 150, 260 + 5), kPickingIcon);
    EXPECT_EQ(PixelAt(shown, 150, 5), kPickIcon);

    // While picking, rows stay closed and the add area adds nothing.
    mouse.MoveTo(list, 120, 60);
    EXPECT_EQ(list->selection, -1);
    mouse.ClickAt(list, 100, 390 + 10);
    ExpectArraysHold(3);

    // Any row's position icon ends it.
    mouse.ClickAt(list, 157, 15);
    Pump(60);
    EXPECT_EQ(list->pickMode, 0);
    EXPECT_EQ(list->pickLight, -1);
    EXPECT_EQ(frame.Count(ID_PICK_POSITION), 2);

    // A pick ended by the owner, or by a reset, forgets its target.
    mouse.MoveTo(list, 120, 130 + 60);
    mouse.ClickAt(list, 157, 130 + 15);
    Pump(60);
    ASSERT_EQ(list->pickLight, 1);
    list->EndPickMode();
    EXPECT_EQ(list->pickMode, 0);
    EXPECT_EQ(list->pickLight, -1);
    list->pickMode = 1;
    list->pickLight = 2;
    list->ClearLights();
    EXPECT_EQ(list->pickMode, 0);
    EXPECT_EQ(list->pickLight, -1);
}

TEST_F(LightListTest, RowsShowTheirValues)
{
    list->AddLight(Light("Light", 300, -5, 7, 1.0, 0.5, 0.5, ""));
    list->AddLight(Light("Light", 0, 0, 255, 1.0, 0.5, 0.5, ""));
    list->Refresh();
    Pump(100);
    const wxImage shown = Grab(list);
    const ColourScheme& cs = g_colourScheme;
    // The swatch takes each component modulo 256; the stored values stay.
    EXPECT_EQ(PixelAt(shown, 80, 49), wxColour(300 & 255, -5 & 255, 7));
    EXPECT_EQ(PixelAt(shown, 80, 130 + 49), wxColour(0, 0, 255));
    EXPECT_EQ(list->red[0], 300);
    EXPECT_EQ(PixelAt(shown, 15, 5), kRemoveIcon);
    EXPECT_EQ(PixelAt(shown, 150, 5), kPickIcon);
    // Row background, value box and the "Add Light" button below the rows.
    EXPECT_EQ(PixelAt(shown, 60, 20), cs.CE1bg);
    EXPECT_EQ(PixelAt(shown, 152, 130 + 62), cs.Cinputbg);
    EXPECT_EQ(PixelAt(shown, 15, 260 + 5), kRemoveIcon);
    EXPECT_EQ(PixelAt(shown, 60, 260 + 2), cs.CE1bg);
    EXPECT_EQ(PixelAt(shown, 60, 260 + 30), cs.Cbg);
}

// Columns of `image` in rows y0..y1 whose colour stands off `background`.
std::pair<int, int> InkColumns(const wxImage& image, const wxColour& background, int y0, int y1, int x0 = 0,
                               int x1 = -1)
{
    if (x1 < 0) x1 = image.GetWidth() - 1;
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const wxColour c = PixelAt(image, x, y);
            if (std::abs(c.Red() - background.Red()) + std::abs(c.Green() - background.Green()) +
                    std::abs(c.Blue() - background.Blue()) > 60) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    return {first, last};
}

// A value longer than its box ends at the box: nothing of it is painted in
// the row beside the field; and every field of the open row, the comment's
// too, lies inside the row's frame.
TEST_F(LightListTest, ValuesEndAtTheirBoxesAndTheFieldsInsideTheRow)
{
    list->AddLight(Light("Sun", 255, 242, 223, 1e9, 1e9, -1e9, ""));
    list->AddLight(Light("a long name of a light", 1, 2, 3, 1.0, 0.5, 0.5, "a comment longer than its box"));
    list->Refresh();
    Pump(100);
    const wxImage shown = Grab(list);
    const ColourScheme& cs = g_colourScheme;
    for (int top : {0, 130}) {
        SCOPED_TRACE(top);
        for (int dy : {25, 59, 76, 93, 110}) {
            // Right of the value boxes (75 + 80) to the row's edge (165).
            const std::pair<int, int> ink = InkColumns(shown, cs.CE1bg, top + dy + 1, top + dy + 13, 156, 163);
            EXPECT_EQ(ink.first, -1) << "ink right of the box at dy " << dy;
        }
    }

    mouse.MoveTo(list, 120, 130 + 60);
    ASSERT_EQ(list->selection, 1);
    const wxRect row(list->CalcScrolledPosition(wxPoint(0, 130)), wxSize(165, 127));
    for (wxTextCtrl* field : {list->nameEdit, list->colourEdit, list->multiplyEdit, list->uEdit, list->vEdit,
                              list->commentEdit}) {
        ASSERT_TRUE(field->IsShown());
        EXPECT_TRUE(row.Contains(field->GetRect()))
            << field->GetId() << ": " << field->GetRect().y << " + " << field->GetRect().height;
    }
}

TEST_F(LightListTest, TheWidestColourFitsItsFieldAndItsBox)
{
    list->AddLight(Light("Sun", 255, 242, 223, 1.0, 0.1, 0.2, ""));
    list->AddLight(Light("Lamp", 255, 242, 223, 1.0, 0.1, 0.2, ""));
    list->Refresh();
    mouse.MoveTo(list, 120, 60);
    ASSERT_EQ(list->selection, 0);
    Pump(100);

    wxTextCtrl* field = list->colourEdit;
    ASSERT_TRUE(field->IsShown());
    ASSERT_EQ(field->GetValue(), "255 242 223");
    int width = 0, height = 0;
    field->GetTextExtent(field->GetValue(), &width, &height);
    EXPECT_LE(width, field->GetClientSize().x - 2);
    EXPECT_LE(height, field->GetClientSize().y);
    // Shown whole, not scrolled: the ink ends before the field's last columns.
    const std::pair<int, int> ink = InkColumns(Grab(field), g_colourScheme.Cinputbg, 0, 14);
    EXPECT_LT(ink.second, field->GetClientSize().x - 2) << ink.first << ".." << ink.second;

    // The closed row paints the text inside its box (90..155) too.
    const wxImage row = Grab(list);
    const int top = 130 + 42;
    const std::pair<int, int> painted = InkColumns(row, g_colourScheme.Cinputbg, top + 2, top + 12, 90, 154);
    EXPECT_LT(painted.second, 90 + 65 - 1) << painted.first << ".." << painted.second;
    EXPECT_EQ(InkColumns(row, g_colourScheme.CE1bg, top + 2, top + 12, 155, 164).first, -1);
}

// The arrows in a row field open the fields on the light above or below and
// leave the focus in the same field, so a column is edited light by light.
TEST_F(LightListTest, ArrowsInARowFieldMoveTheFieldsToTheNextLight)
{
    AddThree();
    mouse.MoveTo(list, 120, 60);
    ASSERT_EQ(list->selection, 0);
    mouse.ClickOn(list->nameEdit);
    ASSERT_EQ(wxWindow::FindFocus(), list->nameEdit);
    // Off the list, so that no hover picks a row meanwhile; keys go to the frame.
    mouse.MoveTo(frame.get(), 590, 690);
    const struct
    {
        int key;
        int selection;
        const char* name;
    } steps[] = {{WXK_DOWN, 1, "Lamp"}, {WXK_DOWN, 2, "Spot"}, {WXK_DOWN, 2, "Spot"}, {WXK_PAGEUP, 0, "Sun"},
                 {WXK_END, 0, "Sun"}, {WXK_PAGEDOWN, 2, "Spot"}, {WXK_UP, 1, "Lamp"}};
    for (const auto& step : steps) {
        mouse.Char(step.key);
        EXPECT_EQ(list->selection, step.selection) << "key " << step.key;
        EXPECT_EQ(list->nameEdit->GetValue(), step.name) << "key " << step.key;
        EXPECT_EQ(wxWindow::FindFocus(), list->nameEdit) << "key " << step.key;
    }
    // Typing edits the light the fields are on now.
    list->nameEdit->SetValue("Bulb");
    EXPECT_EQ(list->names[1], "Bulb");
    EXPECT_EQ(list->names[2], "Spot");
}

// On the list itself Insert adds a light as the "Add Light" bar does and
// Delete removes the open row's light; the row of the light to edit opens and
// the list keeps the focus and shows its mark. In a field both keys are the
// field's.
TEST_F(LightListTest, InsertAndDeleteOnTheListAddAndRemoveLights)
{
    AddThree();
    list->AddLight(Light("Bulb", 1, 2, 3, 1.0, 0.7, 0.8, ""));
    // A removal by the pointer leaves no row open: Down starts at the first light.
    mouse.MoveTo(list, 100, 60);
    mouse.ClickAt(list, 20, 10);
    Pump(60);
    ASSERT_EQ(list->count, 3);
    ASSERT_FALSE(list->nameEdit->IsShown());
    list->SetFocusIgnoringChildren();
    Pump(60);
    ASSERT_TRUE(list->HasFocus());
    mouse.MoveTo(frame.get(), 590, 690);
    EXPECT_EQ(CountShownFrame(list, g_colourScheme.Cinputsel).ringMissing, 0) << "the focus mark";
    mouse.Char(WXK_DOWN);
    EXPECT_EQ(list->selection, 0);
    EXPECT_TRUE(list->nameEdit->IsShown());

    mouse.Char(WXK_DOWN);
    ASSERT_EQ(list->selection, 1);
    frame.ClearLog();
    mouse.Char(WXK_DELETE);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->names[0], "Lamp");
    EXPECT_EQ(list->names[1], "Bulb");
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 1);
    // The light that took its place is the one open now.
    EXPECT_EQ(list->selection, 1);
    EXPECT_TRUE(list->nameEdit->IsShown());
    EXPECT_EQ(list->nameEdit->GetValue(), "Bulb");
    EXPECT_TRUE(list->HasFocus());

    mouse.Char(WXK_INSERT);
    Pump(60);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->names[2], "Light");
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 2);
    EXPECT_EQ(list->selection, 2);
    EXPECT_EQ(list->nameEdit->GetValue(), "Light");
    EXPECT_TRUE(list->HasFocus());
    // Tab goes into the open row's fields and Shift-Tab back to the list.
    mouse.Char(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), list->nameEdit);
    mouse.Char(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), list->colourEdit);
    mouse.Char(WXK_TAB, wxMOD_SHIFT);
    mouse.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(list->HasFocus());
    // Deleting the last light opens the one before it; the keys go on from there.
    mouse.Char(WXK_DELETE);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->selection, 1);
    mouse.Char(WXK_UP);
    EXPECT_EQ(list->selection, 0);

    // In a field with its text selected the keys edit the text alone.
    mouse.ClickOn(list->commentEdit);
    mouse.MoveTo(frame.get(), 590, 690);
    ASSERT_EQ(wxWindow::FindFocus(), list->commentEdit);
    list->commentEdit->SelectAll();
    const wxString comment = list->commentEdit->GetValue();
    ASSERT_FALSE(comment.empty());
    mouse.Char(WXK_INSERT);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->commentEdit->GetValue(), comment);
    mouse.Char(WXK_DELETE);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(list->commentEdit->GetValue(), "");
    EXPECT_EQ(list->comments[0], "");
}

// The row the keys act on is the one marked, whatever row the resting
// pointer lies over: the fields moving away from under it (which the toolkit
// reports as the pointer entering the list) open no row, Delete removes the
// marked light. A real move hands the rows back to the pointer.
TEST_F(LightListTest, KeysActOnTheMarkedRowWhileThePointerRestsOnAnother)
{
    AddThree();
    list->AddLight(Light("Bulb", 1, 2, 3, 1.0, 0.7, 0.8, ""));
    const wxColour mark = g_colourScheme.Cinputsel;
    auto marked = [&](int row) {
        const wxImage seen = Grab(list);
        const int top = row * MyLightCanvas::kRowHeight - list->CalcUnscrolledPosition(wxPoint(0, 0)).y;
        return SameRgb(PixelAt(seen, 80, top), mark) && SameRgb(PixelAt(seen, 164, top + 60), mark);
    };
    // The pointer on row 1's name field, which the keys take away from under it.
    mouse.MoveTo(list, 30, 130 + 60);
    mouse.MoveTo(list, 110, 130 + 32);
    ASSERT_EQ(list->selection, 1);
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(0));
    list->SetFocusIgnoringChildren();
    Pump(60);
    mouse.Char(WXK_UP);
    Pump(100);
    ASSERT_EQ(list->selection, 0);
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    // Into row 0's fields and back: the fields hide and show under the pointer.
    mouse.Char(WXK_TAB);
    mouse.Char(WXK_TAB, wxMOD_SHIFT);
    Pump(100);
    EXPECT_EQ(list->selection, 0);
    frame.ClearLog();
    mouse.Char(WXK_DELETE);
    Pump(100);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->names[0], "Lamp");
    EXPECT_EQ(list->names[1], "Spot");

    mouse.MoveTo(list, 30, 2 * 130 + 60);
    EXPECT_EQ(list->selection, 2);
}

// Tab through the fields of a row that reaches below the list (opened by the
// pointer on its top) scrolls each field into view as it takes the focus.
TEST_F(LightListTest, TabScrollsEachFieldOfTheRowIntoView)
{
    Make(wxSize(180, 200));
    AddThree();
    list->AddLight(Light("Bulb", 1, 2, 3, 1.0, 0.7, 0.8, ""));
    mouse.MoveTo(list, 30, 140);
    mouse.MoveTo(list, 31, 141);
    ASSERT_EQ(list->selection, 1);
    list->SetFocusIgnoringChildren();
    Pump(60);
    for (wxTextCtrl* field : {list->nameEdit, list->colourEdit, list->multiplyEdit, list->uEdit, list->vEdit,
                              list->commentEdit}) {
        mouse.Char(WXK_TAB);
        Pump(40);
        ASSERT_EQ(wxWindow::FindFocus(), field);
        EXPECT_TRUE(wxRect(list->GetClientSize()).Contains(field->GetRect())) << field->GetRect().y;
    }
    for (int back = 0; back < 6; ++back) {
        mouse.Char(WXK_TAB, wxMOD_SHIFT);
        Pump(40);
        wxWindow* focused = wxWindow::FindFocus();
        ASSERT_TRUE(focused == list || focused->GetParent() == list);
        if (focused != list) {
            EXPECT_TRUE(wxRect(list->GetClientSize()).Contains(focused->GetRect()));
        }
    }
    EXPECT_TRUE(list->HasFocus());
}

// Each number field of an open row, typed for real and left by Tab: a text
// it cannot keep is told once and the field then shows what the light keeps;
// a double quote typed into the name is kept as a typographic one at once and
// told once the edit ends.
TEST_F(LightListTest, EveryFieldShowsWhatTheLightKeeps)
{
    FakeUi ui;
    AddThree();
    mouse.MoveTo(list, 120, 130 + 60);
    ASSERT_EQ(list->selection, 1);
    const struct
    {
        wxTextCtrl* MyLightCanvas::*field;
        std::vector<double> MyLightCanvas::*values;
        const char* typed;
        double kept;
        int told;  // messages so far
    } rows[] = {
        {&MyLightCanvas::multiplyEdit, &MyLightCanvas::multiply, "abc", 2.0, 1},
        {&MyLightCanvas::multiplyEdit, &MyLightCanvas::multiply, "12,5", 12.0, 2},
        {&MyLightCanvas::uEdit, &MyLightCanvas::u, "1e30", 1e9, 3},
        {&MyLightCanvas::vEdit, &MyLightCanvas::v, "-0", 0.0, 3},
        {&MyLightCanvas::vEdit, &MyLightCanvas::v, "0.5", 0.5, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        wxTextCtrl* field = list->*row.field;
        mouse.TypeOverAndTab(field, row.typed);
        const double kept = (list->*row.values)[1];
        EXPECT_EQ(kept, row.kept);
        EXPECT_FALSE(std::signbit(kept));
        EXPECT_EQ(field->GetValue(), DecimalText(row.kept));
        EXPECT_EQ(ui.Count(FakeUi::ShowError), row.told);
        EXPECT_EQ(FieldScrollOffset(field), 0);
    }
    ASSERT_GE(ui.Calls(FakeUi::ShowError).size(), 3u);
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[1].text, "\"12,5\" is not a number the field can hold.\nIt holds 12.000000.");
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[2].text,
              "\"1e30\" is beyond what the field can hold (-1000000000 to 1000000000).\nIt holds 1000000000.000000.");

    list->nameEdit->SetFocus();
    list->nameEdit->SelectAll();
    Pump(40);
    mouse.Type("Harbour \"North\" pier");
    Pump(60);
    const wxString kept = wxString::FromUTF8("Harbour \u201CNorth\u201D pier");
    EXPECT_EQ(list->nameEdit->GetValue(), kept);
    EXPECT_EQ(list->names[1], kept);
    EXPECT_EQ(ui.Count(FakeUi::ShowInformation), 0);  // nothing while the user types
    mouse.Char(WXK_TAB);
    Pump(60);
    const std::vector<FakeUi::Call> told = ui.Calls(FakeUi::ShowInformation);
    ASSERT_EQ(told.size(), 1u);  // once for the edit, whatever number of quotes
    EXPECT_EQ(told[0].text,
              wxString::FromUTF8("A set file cannot keep a double quote in a text: it is kept as \u201C or \u201D."));
}
