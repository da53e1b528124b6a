// The main window's edit fields and sliders under real input: typed text is
// stored re-parsed as the user types, the number filters, the date carry,
// slider drags with and without Alt and the slider releases.
#include "editor/EditFieldRules.h"
#include "sets/OpenSet.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "sets/ValueParsers.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

using namespace testsupport;

namespace {

// What a field tells at the end of an edit is answered by the fake services.
class FieldsEditing : public SkinnedTest
{
protected:
    FakeUi ui;
};

MapRecord& Map(MyFrame* f, int index) { return f->m_maps[size_t(index)]; }

} // namespace

TEST_F(FieldsEditing, TypedTextIsStoredReParsedAsTheFieldShowsIt)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    Map(f, MAP_INDEX_ENVIRONMENT).u = 0.5f;
    Map(f, MAP_INDEX_REFLECTION).multi = 3.0f;

    using Check = std::function<void(MyFrame*)>;
    const struct
    {
        int page;
        wxTextCtrl* MyFrame::*field;
        const char* typed;
        const char* shown;
        Check stored;
    } rows[] = {
        {ID_TAB_ICON, &MyFrame::m_nameText, "Bergsee", "Bergsee", [](MyFrame* f) { EXPECT_EQ(f->m_header.Name, "Bergsee"); }},
        {ID_TAB_ICON, &MyFrame::m_authorText, "Ann Ho", "Ann Ho", [](MyFrame* f) { EXPECT_EQ(f->m_header.Author, "Ann Ho"); }},
        {ID_TAB_ICON, &MyFrame::m_locationText, "Alps", "Alps", [](MyFrame* f) { EXPECT_EQ(f->m_header.Location, "Alps"); }},
        {ID_TAB_ICON, &MyFrame::m_commentText, "snow", "snow", [](MyFrame* f) { EXPECT_EQ(f->m_header.Comment, "snow"); }},
        {ID_TAB_ICON, &MyFrame::m_linkText, "x.org", "x.org", [](MyFrame* f) { EXPECT_EQ(f->m_header.Link, "x.org"); }},
        {ID_TAB_ICON, &MyFrame::m_latText, "45.25", "45.25",
         [](MyFrame* f) {
             EXPECT_DOUBLE_EQ(f->m_header.GEOlat, 45.25);
             EXPECT_DOUBLE_EQ(f->m_latSlider->value, 45.25);
         }},
        {ID_TAB_ICON, &MyFrame::m_lonText, "-7.125", "-7.125", [](MyFrame* f) { EXPECT_DOUBLE_EQ(f->m_header.GEOlong, -7.125); }},
        // The filtered fields refuse what their reader would not read.
        {ID_TAB_ICON, &MyFrame::m_heightText, "12.5a", "12.5",
         [](MyFrame* f) {
             EXPECT_DOUBLE_EQ(f->m_header.Height, 12.5);
             EXPECT_DOUBLE_EQ(f->m_heightSlider->value, 12.5);
         }},
        {ID_TAB_ICON, &MyFrame::m_heightText, "1,5", "15", [](MyFrame* f) { EXPECT_DOUBLE_EQ(f->m_header.Height, 15.0); }},
        {ID_TAB_ICON, &MyFrame::m_yearText, "19.99", "1999", [](MyFrame* f) { EXPECT_EQ(f->m_header.year, 1999); }},
        {ID_TAB_ICON, &MyFrame::m_monthText, "15", "15", [](MyFrame* f) { EXPECT_EQ(f->m_header.month, 12); }},
        {ID_TAB_ICON, &MyFrame::m_monthText, "-3", "-3", [](MyFrame* f) { EXPECT_EQ(f->m_header.month, 0); }},
        {ID_TAB_ICON, &MyFrame::m_dayText, "45", "45", [](MyFrame* f) { EXPECT_EQ(f->m_header.day, 31); }},
        {ID_TAB_ICON, &MyFrame::m_hourText, "25", "25", [](MyFrame* f) { EXPECT_EQ(f->m_header.hour, 24); }},
        {ID_TAB_ICON, &MyFrame::m_hourText, "24", "24", [](MyFrame* f) { EXPECT_EQ(f->m_header.hour, 24); }},
        {ID_TAB_ICON, &MyFrame::m_secondText, "75", "75", [](MyFrame* f) { EXPECT_EQ(f->m_header.second, 59); }},
        {ID_TAB_BACKGROUND, &MyFrame::m_northText, "9x0", "90",
         [](MyFrame* f) {
             EXPECT_DOUBLE_EQ(f->m_header.North, 90.0);
             EXPECT_DOUBLE_EQ(f->m_bigView->uShift, 0.25);
             EXPECT_DOUBLE_EQ(f->m_northSlider->value, 90.0);
         }},
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftUText, "0.25", "0.25",
         [](MyFrame* f) {
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_BACKGROUND).u, 0.25f);
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).u, 0.5f);
             EXPECT_FLOAT_EQ(f->m_bigView->shiftU, 0.25f);
             EXPECT_DOUBLE_EQ(f->m_shiftUSlider->value, 0.25);
         }},
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftVText, "-0.5q", "-0.5q",
         [](MyFrame* f) {
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_BACKGROUND).v, -0.5f);
             EXPECT_FLOAT_EQ(f->m_bigView->shiftV, -0.5f);
         }},
        {ID_TAB_BACKGROUND, &MyFrame::m_mapHeightText, "17.9", "17.9",
         [](MyFrame* f) { EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).height, 17); }},
        {ID_TAB_BACKGROUND, &MyFrame::m_commentText, "sky", "sky", [](MyFrame* f) {
             EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).comment, "sky");
             EXPECT_EQ(f->m_header.Comment, "snow");
         }},
        {ID_TAB_ENVIRONMENT, &MyFrame::m_multiplyText, "2.5", "2.5",
         [](MyFrame* f) {
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).multi, 2.5f);
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_REFLECTION).multi, 3.0f);
             EXPECT_DOUBLE_EQ(f->m_multiplySlider->value, 2.5);
         }},
        {ID_TAB_REFLECTION, &MyFrame::m_gammaText, "1.8", "1.8",
         [](MyFrame* f) {
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_REFLECTION).gamma, 1.8f);
             EXPECT_DOUBLE_EQ(f->m_gammaSlider->value, 1.8);
         }},
        {ID_TAB_REFLECTION, &MyFrame::m_fileText, "refl.hdr", "refl.hdr",
         [](MyFrame* f) { EXPECT_EQ(Map(f, MAP_INDEX_REFLECTION).file, "refl.hdr"); }},
    };
    Input input;
    int page = -1;
    for (const auto& row : rows) {
        if (row.page != page) PressPage(f, page = row.page);
        wxTextCtrl* field = f->*row.field;
        ASSERT_TRUE(field->IsShownOnScreen()) << row.typed;
        input.Retype(field, row.typed);
        EXPECT_EQ(field->GetValue(), row.shown) << row.typed;
        SCOPED_TRACE(row.typed);
        row.stored(f);
    }
}

TEST_F(FieldsEditing, PastedTextPassesTheNumberFilterOnlyWhenTheReaderReadsItWhole)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    const struct
    {
        const char* pasted;
        const char* shown;
    } rows[] = {{"1,5", ""}, {"12.5", "12.5"}, {"7 m", ""}, {"-2e1", "-2e1"}};
    Input input;
    for (const auto& row : rows) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(row.pasted));
        wxTheClipboard->Close();
        f->m_heightText->SetValue(wxEmptyString);
        input.ClickOn(f->m_heightText);
        input.Char('v', wxMOD_CONTROL);
        EXPECT_EQ(f->m_heightText->GetValue(), row.shown) << row.pasted;
        EXPECT_DOUBLE_EQ(f->m_header.Height, LeadingDecimal(row.shown)) << row.pasted;
    }
}

TEST_F(FieldsEditing, AnOverflowingDatePartCarriesItsLastCharacterIntoTheNextFieldAndStoresIt)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->m_monthText->SetValue("07");
    ASSERT_EQ(f->m_header.month, 7);

    Input input;
    input.Retype(f->m_yearText, "20120");
    EXPECT_EQ(f->m_yearText->GetValue(), "2012");
    EXPECT_EQ(f->m_header.year, 2012);
    EXPECT_EQ(f->m_monthText->GetValue(), "0");
    EXPECT_EQ(f->m_header.month, 0);  // stored as it is shown
    EXPECT_EQ(wxWindow::FindFocus(), f->m_monthText);
    // Typing goes on in the month field after the carried digit.
    input.Type("3");
    EXPECT_EQ(f->m_monthText->GetValue(), "03");
    EXPECT_EQ(f->m_header.month, 3);

    f->m_secondText->SetValue("00");
    input.Retype(f->m_minuteText, "123");
    EXPECT_EQ(f->m_minuteText->GetValue(), "12");
    EXPECT_EQ(f->m_header.minute, 12);
    EXPECT_EQ(f->m_secondText->GetValue(), "3");
    EXPECT_EQ(f->m_header.second, 3);

    // A negative part written by code keeps its sign in its field and is
    // stored as 0: a date is never written negative.
    f->m_monthText->SetValue("-05");
    EXPECT_EQ(f->m_monthText->GetValue(), "-05");
    EXPECT_EQ(f->m_header.month, 0);
}

TEST_F(FieldsEditing, FieldsWrittenByCodeStoreTheirValuesOnEveryPage)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    const struct
    {
        const char* text;
        ColourTriple colour;
    } colours[] = {
        {"255 128 64", {255, 128, 64}},
        {"255,128,64", {255, 128, 64}},
        {"255, 128, 64", {255, 128, 64}},
        {"255", {255, 128, 64}},  // no separator: unchanged
        {"1000,0,0", {1000, 0, 0}},
    };
    for (const auto& row : colours) {
        f->m_sunColourText->SetValue(row.text);
        EXPECT_EQ(f->m_sunColour.red, row.colour.red) << row.text;
        EXPECT_EQ(f->m_sunColour.green, row.colour.green) << row.text;
        EXPECT_EQ(f->m_sunColour.blue, row.colour.blue) << row.text;
    }
    f->m_pickUText->SetValue("0.75");
    f->m_pickVText->SetValue("0.125");
    f->m_sunMaxText->SetValue("2.5");
    EXPECT_FLOAT_EQ(f->m_pickU, 0.75f);
    EXPECT_FLOAT_EQ(f->m_pickV, 0.125f);
    EXPECT_FLOAT_EQ(f->m_sunMax, 2.5f);

    // North acts on every page; the map fields act on map pages only.
    f->m_northText->SetValue("90");
    EXPECT_DOUBLE_EQ(f->m_bigView->uShift, 0.25);
    f->m_shiftUText->SetValue("0.5");
    f->m_objectText->SetValue("dome.obj");
    for (const MapRecord& m : f->m_maps) {
        EXPECT_EQ(m.u, 0.0f);
        EXPECT_EQ(m.object, "");
    }
    PressPage(f, ID_TAB_PLATES);
    f->m_authorText->SetValue("nobody");
    f->m_latText->SetValue("12");
    EXPECT_EQ(f->m_header.Author, "");
    EXPECT_EQ(f->m_header.GEOlat, 0.0);
}

TEST_F(FieldsEditing, EmptyingTheFileFieldClearsTheLoadedFlagOfEveryMapWithoutFile)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    f->m_header.ICOfile = "";
    f->m_header.iconLoaded = 1;
    for (MapRecord& m : f->m_maps) {
        m.file = "map.hdr";
        m.loaded = 1;
    }
    PressPage(f, ID_TAB_REFLECTION);
    f->m_fileText->SetValue("");
    EXPECT_EQ(Map(f, MAP_INDEX_REFLECTION).loaded, 0);
    EXPECT_EQ(f->m_header.iconLoaded, 0);
    EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).loaded, 1);
    EXPECT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).loaded, 1);
}

TEST_F(FieldsEditing, EachSliderReleaseStoresItsValueThroughItsField)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    using Check = std::function<void(MyFrame*)>;
    const struct
    {
        int page;
        MySlider* MyFrame::*slider;
        double value;
        wxTextCtrl* MyFrame::*field;
        const char* text;
        Check stored;
    } rows[] = {
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftUSlider, 0.25, &MyFrame::m_shiftUText, "0.250000",
         [](MyFrame* f) { EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_BACKGROUND).u, 0.25f); }},
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftVSlider, -0.5, &MyFrame::m_shiftVText, "-0.500000",
         [](MyFrame* f) {
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_BACKGROUND).v, -0.5f);
             EXPECT_FLOAT_EQ(f->m_bigView->shiftV, -0.5f);
         }},
        {ID_TAB_REFLECTION, &MyFrame::m_multiplySlider, 1.75, &MyFrame::m_multiplyText, "1.750000",
         [](MyFrame* f) {
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_REFLECTION).multi, 1.75f);
             EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).multi, 1.0f);
         }},
        {ID_TAB_ENVIRONMENT, &MyFrame::m_gammaSlider, 2.2, &MyFrame::m_gammaText, "2.200000",
         [](MyFrame* f) { EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).gamma, 2.2f); }},
        {ID_TAB_ICON, &MyFrame::m_latSlider, 47.5, &MyFrame::m_latText, "47.5000000000000000",
         [](MyFrame* f) { EXPECT_DOUBLE_EQ(f->m_header.GEOlat, 47.5); }},
        {ID_TAB_ICON, &MyFrame::m_lonSlider, -120.25, &MyFrame::m_lonText, "-120.2500000000000000",
         [](MyFrame* f) { EXPECT_DOUBLE_EQ(f->m_header.GEOlong, -120.25); }},
        {ID_TAB_ENVIRONMENT, &MyFrame::m_northSlider, -90.0, &MyFrame::m_northText, "-90.000000",
         [](MyFrame* f) {
             EXPECT_DOUBLE_EQ(f->m_header.North, -90.0);
             EXPECT_DOUBLE_EQ(f->m_bigView->uShift, -0.25);
         }},
        {ID_TAB_ICON, &MyFrame::m_heightSlider, 33.0, &MyFrame::m_heightText, "33.000000",
         [](MyFrame* f) { EXPECT_DOUBLE_EQ(f->m_header.Height, 33.0); }},
    };
    for (const auto& row : rows) {
        PressPage(f, row.page);
        MySlider* slider = f->*row.slider;
        slider->value = row.value;
        slider->Click();
        Pump(10);
        EXPECT_EQ((f->*row.field)->GetValue(), row.text);
        SCOPED_TRACE(row.text);
        row.stored(f);
    }
}

// A real drag of the multiply slider on the environment page: each step
// stores through the field; with Alt held both lighting maps follow, never
// the background; the release stores the final value.
TEST_F(FieldsEditing, SliderDragWithAndWithoutAlt)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    PressPage(f, ID_TAB_ENVIRONMENT);
    MySlider* slider = f->m_multiplySlider;
    ASSERT_TRUE(slider->IsShownOnScreen());

    const struct
    {
        bool alt;
        int toX;  // the track runs from x 12 over 114 pixels: value = 4 (x - 12) / 114
        double value;
    } rows[] = {{false, 12 + 57, 2.0}, {true, 12 + 114, 4.0}};
    for (const auto& row : rows) {
        Map(f, MAP_INDEX_BACKGROUND).multi = 7.0f;
        Map(f, MAP_INDEX_REFLECTION).multi = 3.0f;
        int releases = 0;
        auto counter = [&](wxCommandEvent& e) {
            ++releases;
            e.Skip();
        };
        slider->Bind(wxEVT_BUTTON, counter);

        Input input;
        input.MoveTo(slider, 30, 7);
        if (row.alt) input.KeyDown(WXK_ALT);
        input.Down();
        input.MoveTo(slider, 50, 7);
        input.MoveTo(slider, row.toX, 7);
        Pump(20);
        // Mid-drag: the environment has the value, and with Alt the reflection.
        EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).multi, float(row.value)) << row.alt;
        EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_REFLECTION).multi, row.alt ? float(row.value) : 3.0f) << row.alt;
        EXPECT_EQ(slider->altDown, row.alt ? 1 : 0);
        input.Up();
        if (row.alt) input.KeyUp(WXK_ALT);
        Pump(30);
        slider->Unbind(wxEVT_BUTTON, counter);

        EXPECT_EQ(releases, 1) << row.alt;
        EXPECT_EQ(slider->altDown, 0);
        EXPECT_DOUBLE_EQ(slider->value, row.value) << row.alt;
        EXPECT_EQ(f->m_multiplyText->GetValue(), wxString::FromCDouble(row.value, 6)) << row.alt;
        EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_ENVIRONMENT).multi, float(row.value)) << row.alt;
        EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_REFLECTION).multi, row.alt ? float(row.value) : 3.0f) << row.alt;
        EXPECT_FLOAT_EQ(Map(f, MAP_INDEX_BACKGROUND).multi, 7.0f) << row.alt;
    }
}

TEST_F(FieldsEditing, ProjectionDateButtonAndApplyToAllMaps)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    PressPage(f, ID_TAB_BACKGROUND);
    Pick(f->m_projectionPopup, 4);
    EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).map, 5);
    for (wxWindow* w : {(wxWindow*)f->m_objectText, (wxWindow*)f->m_loadObjectButton, (wxWindow*)f->m_objectLabel,
                        (wxWindow*)f->m_objectMapButton})
        EXPECT_TRUE(w->IsShown());
    Pick(f->m_projectionPopup, 1);
    EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).map, 2);
    EXPECT_FALSE(f->m_objectText->IsShown());

    PressPage(f, ID_TAB_ICON);
    const wxDateTime before = wxDateTime::Now();
    f->m_dateTimeNowButton->Click();
    const SetHeader& h = f->m_header;
    EXPECT_EQ(h.year, before.GetYear());
    EXPECT_EQ(h.month, int(before.GetMonth()) + 1);
    EXPECT_GE(h.month, 1);
    EXPECT_LE(h.month, 12);
    EXPECT_EQ(f->m_yearText->GetValue(), wxString::Format("%.4i", h.year));
    EXPECT_EQ(f->m_monthText->GetValue(), wxString::Format("%.2i", h.month));
    EXPECT_EQ(f->m_secondText->GetValue(), wxString::Format("%.2i", h.second));

    EXPECT_EQ(f->m_applyToAllMapsCheck->state, 0);
    f->m_applyToAllMapsCheck->Click();
    EXPECT_EQ(f->m_applyToAllMapsCheck->state, 1);
    f->m_applyToAllMapsCheck->state = 2;
    f->m_applyToAllMapsCheck->Click();
    EXPECT_EQ(f->m_applyToAllMapsCheck->state, 0);
}

// Under a window manager Alt with a button moves the window: Shift held
// through a real drag of a map slider applies it to the other maps (the
// shift to all three, the multiplier to both lighting maps), a plain drag
// to the page's map only.
TEST_F(FieldsEditing, DesktopAShiftDragOfAMapSliderReachesTheOtherMaps)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    PressPage(f, ID_TAB_ENVIRONMENT);
    const struct
    {
        MySlider* MyFrame::*slider;
        float MapRecord::*field;
        std::vector<int> others;  // maps that follow a Shift drag
        int untouched;            // -1: none
    } rows[] = {
        {&MyFrame::m_shiftUSlider, &MapRecord::u, {MAP_INDEX_BACKGROUND, MAP_INDEX_REFLECTION}, -1},
        {&MyFrame::m_shiftVSlider, &MapRecord::v, {MAP_INDEX_BACKGROUND, MAP_INDEX_REFLECTION}, -1},
        {&MyFrame::m_multiplySlider, &MapRecord::multi, {MAP_INDEX_REFLECTION}, MAP_INDEX_BACKGROUND},
        {&MyFrame::m_gammaSlider, &MapRecord::gamma, {MAP_INDEX_REFLECTION}, MAP_INDEX_BACKGROUND},
    };
    for (const auto& row : rows) {
        MySlider* slider = f->*row.slider;
        ASSERT_TRUE(slider->IsShownOnScreen());
        const int x1 = slider->GetClientSize().x - 12;
        for (bool shift : {false, true}) {
            for (MapRecord& map : f->m_maps) map.*row.field = 0.125f;
            Input input;
            input.MoveTo(slider, 30, 7);
            if (shift) input.KeyDown(WXK_SHIFT);
            input.Down();
            input.MoveTo(slider, 50, 7);
            input.MoveTo(slider, x1, 7);
            const float value = Map(f, MAP_INDEX_ENVIRONMENT).*row.field;
            EXPECT_NE(value, 0.125f) << shift;
            EXPECT_EQ(slider->altDown, shift ? 1 : 0);
            for (int index : row.others)
                EXPECT_FLOAT_EQ(Map(f, index).*row.field, shift ? value : 0.125f) << shift << " map " << index;
            if (row.untouched >= 0) {
                EXPECT_FLOAT_EQ(Map(f, row.untouched).*row.field, 0.125f) << shift;
            }
            input.Up();
            if (shift) input.KeyUp(WXK_SHIFT);
            Pump(30);
        }
    }
}

// At the end of an edit (Tab, Return) a field shows what its rule stored, so
// what the user sees is what Save writes and a re-open shows; what the rule
// could not read is told once.
TEST_F(FieldsEditing, AnEditEndShowsTheStoredValueAsSaveWritesIt)
{
    SetFolder dir;
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->ReadSetFile(dir.SetFile(), dir.Path());
    ASSERT_EQ(f->m_hasSetPath, 1);

    const struct
    {
        wxTextCtrl* MyFrame::*field;
        const char* typed;
        int endKey;          // the key that ends the edit
        const char* shown;   // after it
        int told;            // messages so far
    } rows[] = {
        // A date or time part beyond its calendar, or negative, is told and
        // brought to its end.
        {&MyFrame::m_minuteText, "61", WXK_TAB, "59", 1},
        {&MyFrame::m_secondText, "-1", WXK_TAB, "00", 2},
        {&MyFrame::m_secondText, "3.9", WXK_TAB, "39", 3},  // the "." refused, and told
        {&MyFrame::m_lonText, "1e400", WXK_RETURN, "0.0000000000000000", 4},
        {&MyFrame::m_monthText, "13", WXK_TAB, "12", 5},
        {&MyFrame::m_dayText, "32", WXK_TAB, "31", 6},
        {&MyFrame::m_hourText, "25", WXK_TAB, "24", 7},
        {&MyFrame::m_heightText, "12.3456789", WXK_TAB, "12.345679", 7},
        {&MyFrame::m_latText, "45.25", WXK_TAB, "45.25", 7},
        {&MyFrame::m_monthText, "-3", WXK_TAB, "00", 8},
        {&MyFrame::m_monthText, "11", WXK_TAB, "11", 8},
        {&MyFrame::m_hourText, " 5 ", WXK_TAB, "05", 9},  // the blanks refused: shown as told
    };
    Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        wxTextCtrl* field = f->*row.field;
        input.Retype(field, row.typed);
        input.Char(row.endKey);
        Pump(50);
        EXPECT_EQ(field->GetValue(), row.shown);
        EXPECT_EQ(ui.Count(FakeUi::ShowError), row.told);
    }
    // The same edit ended twice (Return, then the focus leaving) tells once.
    input.ClickOn(f->m_lonText);
    input.Char(WXK_TAB);
    Pump(50);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 9);
    // Letters typed over a selected year are refused and leave it whole.
    f->m_yearText->SetValue("2017");
    f->m_yearText->SetFocus();
    Pump(40);
    f->m_yearText->SelectAll();
    Pump(40);
    input.Type("abc");
    Pump(40);
    EXPECT_EQ(f->m_yearText->GetValue(), "2017");
    input.Char(WXK_TAB);
    Pump(50);
    EXPECT_EQ(f->m_yearText->GetValue(), "2017");
    EXPECT_EQ(f->m_header.year, 2017);
    ASSERT_EQ(ui.Count(FakeUi::ShowError), 10);
    const std::vector<FakeUi::Call> told = ui.Calls(FakeUi::ShowError);
    const char* const texts[] = {
        "\"61\" is beyond what the field can hold (0 to 59).\nIt holds 59.",
        "\"-1\" is beyond what the field can hold (0 to 59).\nIt holds 00.",
        "\".\" cannot be typed here: the field takes whole numbers only.\nIt holds 39.",
        "\"1e400\" is not a number the field can hold.\nIt holds 0.000000.",
        "\"13\" is beyond what the field can hold (0 to 12).\nIt holds 12.",
        "\"32\" is beyond what the field can hold (0 to 31).\nIt holds 31.",
        "\"25\" is beyond what the field can hold (0 to 24).\nIt holds 24.",
        "\"-3\" is beyond what the field can hold (0 to 12).\nIt holds 00.",
        "\" \" cannot be typed here: the field takes whole numbers only.\nIt holds 05.",
        "\"abc\" cannot be typed here: the field takes whole numbers only.\nIt holds 2017.",
    };
    for (size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i].text, texts[i]) << i;

    std::vector<wxString> shown;
    for (const auto& row : rows) shown.push_back((f->*row.field)->GetValue());
    input.MoveTo(f, 300, 200);
    input.Char('s', wxMOD_ALT);
    const std::string saved = FileBytes(dir.SetFile());
    EXPECT_NE(saved.find("Date = \"2017:11:31\"\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Time = \"05:59:39\"\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("GEOlong"), std::string::npos) << saved;  // 0 is not written
    EXPECT_NE(saved.find("Height = 12.345679\r\n"), std::string::npos) << saved;

    f->ReadSetFile(dir.SetFile(), dir.Path());
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(rows[i].typed);
        bool editedAgain = false;
        for (size_t j = i + 1; j < shown.size(); ++j) editedAgain = editedAgain || rows[j].field == rows[i].field;
        if (editedAgain) continue;
        const wxString reopened = (f->*rows[i].field)->GetValue();
        EXPECT_DOUBLE_EQ(LeadingDecimal(reopened), LeadingDecimal(shown[i])) << reopened;
    }
}

// Texts a field's rule cannot read whole, or reads as a value Save keeps
// otherwise: once the edit ends the field shows what Save writes.
TEST_F(FieldsEditing, EveryFieldShowsWhatSaveWritesOnceItsEditEnds)
{
    SetFolder dir;
    dir.MakeImages();
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->ReadSetFile(dir.SetFile(), dir.Path());
    ASSERT_EQ(f->m_hasSetPath, 1);

    const struct
    {
        int page;
        wxTextCtrl* MyFrame::*field;
        const char* typed;
        const char* shown;
        int told;  // messages so far
    } rows[] = {
        {ID_TAB_ICON, &MyFrame::m_lonText, "-0", "0.0000000000000000", 1},
        // Beyond the range a set file holds: told and brought to its end.
        {ID_TAB_ICON, &MyFrame::m_latText, "1e30", "90.0000000000000000", 2},
        {ID_TAB_ICON, &MyFrame::m_lonText, "-200", "-180.0000000000000000", 3},
        {ID_TAB_ICON, &MyFrame::m_lonText, "0", "0", 3},
        {ID_TAB_BACKGROUND, &MyFrame::m_northText, "1e30", "280.000000", 4},  // 1e9 within a turn
        {ID_TAB_BACKGROUND, &MyFrame::m_northText, "370", "10.000000", 4},
        {ID_TAB_BACKGROUND, &MyFrame::m_mapHeightText, "abc", "0", 5},
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftVText, "-0", "0.000000", 5},
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftUText, "12,5", "12.000000", 6},
        {ID_TAB_BACKGROUND, &MyFrame::m_mapHeightText, "12.7", "12", 6},
    };
    Input input;
    // A plate's field, its row open and in view.
    PressPage(f, ID_TAB_PLATES);
    MyPlateCanvas* plates = f->m_plateCanvas;
    input.MoveTo(plates, 160, 100);
    input.MoveTo(plates, 161, 101);
    ASSERT_EQ(plates->selection, 0);
    for (int y = 0; !plates->uEdit->IsShown() && y < 40; ++y) {
        plates->Scroll(-1, y);
        Pump(40);
    }
    ASSERT_TRUE(plates->uEdit->IsShown());
    input.Retype(plates->vEdit, "1e30");
    input.Char(WXK_TAB);
    Pump(50);
    EXPECT_EQ(plates->vEdit->GetValue(), "1000000000.000000");
    EXPECT_EQ(FieldScrollOffset(plates->vEdit), 0);
    input.Retype(plates->vEdit, "-0");
    input.Char(WXK_TAB);
    Pump(50);
    EXPECT_EQ(plates->vEdit->GetValue(), "0.000000");
    // A quote typed into the plate's comment is kept as a typographic one at
    // once and told when the edit ends.
    const wxString quoteNotice =
        wxString::FromUTF8("A set file cannot keep a double quote in a text: it is kept as \u201C or \u201D.");
    input.Retype(plates->commentEdit, "the \"quay\"");
    Pump(50);
    EXPECT_EQ(plates->comments[0], wxString::FromUTF8("the \u201Cquay\u201D"));
    EXPECT_EQ(ui.Count(FakeUi::ShowInformation), 0);
    ui.calls.clear();
    input.Retype(plates->uEdit, "0.33abc");
    input.Char(WXK_TAB);
    Pump(50);
    EXPECT_EQ(plates->uEdit->GetValue(), "0.330000");
    ASSERT_EQ(ui.Count(FakeUi::ShowError), 1);
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[0].text, "\"0.33abc\" is not a number the field can hold.\nIt holds 0.330000.");
    // The set's name, a double quote typed in it by the keys.
    PressPage(f, ID_TAB_ICON);
    input.Retype(f->m_nameText, "Harbour \"North\" pier");
    Pump(50);
    EXPECT_EQ(f->m_nameText->GetValue(), wxString::FromUTF8("Harbour \u201CNorth\u201D pier"));
    EXPECT_EQ(f->m_header.Name, f->m_nameText->GetValue());
    EXPECT_EQ(ui.Count(FakeUi::ShowInformation), 1);

    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        PressPage(f, row.page);
        wxTextCtrl* field = f->*row.field;
        input.Retype(field, row.typed);
        input.Char(WXK_TAB);
        Pump(50);
        EXPECT_EQ(field->GetValue(), row.shown);
        EXPECT_EQ(ui.Count(FakeUi::ShowError), row.told);
    }
    // One notice for each edit that replaced a quote: the comment's, the name's.
    const std::vector<FakeUi::Call> notices = ui.Calls(FakeUi::ShowInformation);
    ASSERT_EQ(notices.size(), 2u);
    for (const FakeUi::Call& told : notices) EXPECT_EQ(told.text, quoteNotice);
    EXPECT_EQ(ui.Calls(FakeUi::ShowError).at(1).text,
              "\"1e30\" is beyond what the field can hold (-90 to 90).\nIt holds 90.000000.");
    EXPECT_EQ(ui.Calls(FakeUi::ShowError).at(4).text, "\"abc\" is not a number the field can hold.\nIt holds 0.");

    // Saved from the page the last edit was on.
    input.MoveTo(f, 300, 200);
    input.Char('s', wxMOD_ALT);
    const std::string saved = FileBytes(dir.SetFile());
    EXPECT_NE(saved.find("North = 0.027778\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("GEOlong"), std::string::npos) << saved;
    EXPECT_NE(saved.find("GEOlat = 90.0000000000000000\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name = \"Harbour \u201CNorth\u201D pier\"\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("; the \u201Cquay\u201D\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PLATEv = 0.000000\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("BGu = 12.000000\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("BGheight = 12\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("BGv = 0.000000\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PLATEu = 0.330000\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("-0.0"), std::string::npos) << saved;
}

// A narrow field shows the beginning of its value (the sign and the leading
// digits) once an edit ends, by Tab or by Return, and once the editor writes
// it.
TEST_F(FieldsEditing, NarrowFieldsShowTheBeginningOfTheirValue)
{
    SetFolder dir;
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->ReadSetFile(dir.SetFile(), dir.Path());
    PressPage(f, ID_TAB_ICON);
    Pump(50);
    EXPECT_EQ(FieldScrollOffset(f->m_latText), 0) << f->m_latText->GetValue();

    const struct
    {
        int page;
        wxTextCtrl* MyFrame::*field;
        const char* typed;
        int key;
    } rows[] = {
        {ID_TAB_ICON, &MyFrame::m_heightText, "125.123456789", WXK_TAB},
        {ID_TAB_ICON, &MyFrame::m_latText, "1e30", WXK_TAB},
        {ID_TAB_ICON, &MyFrame::m_lonText, "-12.123456789012345678", WXK_RETURN},
        {ID_TAB_BACKGROUND, &MyFrame::m_northText, "355.123456789", WXK_TAB},
    };
    Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        PressPage(f, row.page);
        wxTextCtrl* field = f->*row.field;
        input.Retype(field, row.typed);
        input.Char(row.key);
        Pump(50);
        EXPECT_EQ(FieldScrollOffset(field), 0) << field->GetValue();
    }
}

// The Object field takes a name as Object Map does: a blank becomes an
// underscore at the end of the edit, told once, and the map keeps that name.
TEST_F(FieldsEditing, TheObjectFieldKeepsANameObjectMapTakes)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    PressPage(f, ID_TAB_BACKGROUND);
    f->m_objectText->Show();
    Input input;
    input.Retype(f->m_objectText, "my obj.obj");
    input.Char(WXK_TAB);
    Pump(60);
    EXPECT_EQ(f->m_objectText->GetValue(), "my_obj.obj");
    EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).object, "my_obj.obj");
    const std::vector<FakeUi::Call> told = ui.Calls(FakeUi::ShowError);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "\"my obj.obj\" holds a blank or a double quote, which the object's files cannot name it "
                            "by: choose a name without them (an underscore for a blank).\nIt holds my_obj.obj.");
    // A name Object Map takes is kept as typed, untold.
    input.Retype(f->m_objectText, "quay.obj");
    input.Char(WXK_TAB);
    Pump(60);
    EXPECT_EQ(Map(f, MAP_INDEX_BACKGROUND).object, "quay.obj");
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 1);
}

// Alt-O with a text in a field it cannot read: the file chooser takes the
// focus inside its own modal loop, which ends the field's edit there; the
// message waits until the chooser has ended, and speaks of the field.
TEST_F(FieldsEditing, AnEditEndedByTheFileChooserIsToldOnceTheChooserEnds)
{
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    PressPage(f, ID_TAB_BACKGROUND);
    int toldInside = -1;
    bool ran = false;
    ui.services.chooseFile = [&](wxWindow* parent, const FileRequest&) {
        wxDialog chooser(parent, wxID_ANY, "Open");
        auto* name = new wxTextCtrl(&chooser, wxID_ANY);
        DuringModal step([&] {
            name->SetFocus();
            Pump(80);
            toldInside = ui.Count(FakeUi::ShowError);
            ran = true;
            chooser.EndModal(wxID_CANCEL);
        });
        chooser.ShowModal();
        return wxString();
    };
    ui.Install();
    Input input;
    input.Retype(f->m_mapHeightText, "abc");
    ASSERT_EQ(wxWindow::FindFocus(), f->m_mapHeightText);
    input.MoveTo(f, 300, 200);
    input.Char('o', wxMOD_ALT);
    Pump(80);
    ASSERT_TRUE(ran);
    EXPECT_EQ(toldInside, 0);
    const std::vector<FakeUi::Call> told = ui.Calls(FakeUi::ShowError);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "\"abc\" is not a number the field can hold.\nIt holds 0.");
    EXPECT_EQ(told[0].parent, f);
}

namespace {

// Real message boxes, met on screen: no fake can hide a box that takes keys.
class QuotesTyped : public SkinnedTest
{
};

} // namespace

// Keys typed one by one into the set's texts in the main window and the
// light list: a double quote is replaced where it stands, the caret stays
// after it and nothing typed after it is lost; no box opens while the user
// types, one tells it once the edit ends; Save writes what the field shows.
TEST_F(QuotesTyped, AQuoteTypedIsKeptWhereItStandsAndToldOnceTheEditEnds)
{
    SetFolder dir;
    dir.MakeImages();
    MessageBoxes boxes;
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->ReadSetFile(dir.SetFile(), dir.Path());
    ASSERT_EQ(f->m_hasSetPath, 1);
    boxes.texts.clear();
    const wxString kept = wxString::FromUTF8("a\u201Cb\u201Dc");
    const wxString notice =
        wxString::FromUTF8("A set file cannot keep a double quote in a text: it is kept as \u201C or \u201D.");

    Input input;
    MyLightCanvas* lights = f->m_lightCanvas;
    const struct
    {
        const char* what;
        std::function<wxTextCtrl*()> field;
        std::function<wxString()> stored;
    } rows[] = {
        {"comment", [&] { return f->m_commentText; }, [&] { return f->m_header.Comment; }},
        {"light name",
         [&] {
             input.MoveTo(lights, 120, 130 + 60);  // the Sun's name is not written
             input.MoveTo(lights, 121, 130 + 61);
             return lights->nameEdit;
         },
         [&] { return lights->names[1]; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        wxTextCtrl* field = row.field();
        ASSERT_TRUE(field->IsShownOnScreen());
        input.Retype(field, "a\"b\"c");
        Pump(60);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_EQ(field->GetValue(), kept);
        EXPECT_EQ(field->GetInsertionPoint(), 5);
        EXPECT_EQ(wxWindow::FindFocus(), field);
        EXPECT_EQ(row.stored(), kept);
        input.Char(WXK_TAB);
        Pump(100);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], notice);
        boxes.texts.clear();
    }

    input.MoveTo(f, 300, 200);
    input.Char('s', wxMOD_ALT);
    Pump(60);
    EXPECT_TRUE(boxes.texts.empty());
    const std::string saved = FileBytes(dir.SetFile());
    const std::string text = std::string(kept.utf8_str());
    EXPECT_NE(saved.find("Comment = \"" + text + "\"\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("LIGHTname = \"" + text + "\"\r\n"), std::string::npos) << saved;
}
