// The main window's layout under Xvfb: the window construction builds, the
// slider ranges, the pages each page button shows with every control inside
// the window and none over another, the size handler and the minimum size,
// the field filters, the page strip and the window icon.
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

using namespace testsupport;

namespace {

using Control = std::function<wxWindow*(MyFrame*)>;
#define W(member) [](MyFrame* f) -> wxWindow* { return f->member; }
#define CONTROL(member) #member, W(member)

using MainFrameLayout = SkinnedTest;
// The tests that also run under a window manager.
using MainFrameDesktop = SkinnedTest;

// Every fault of the shown controls' layout on the current page. The date
// label's text, in the default GTK font, ends a pixel or two under the year
// field that stands 60 pixels to its right.
void ExpectSoundLayout(MyFrame* frame, const wxString& where)
{
    const auto dateLabel = [frame](wxWindow* a, wxWindow* b) {
        return a == frame->m_dateLabel && b == frame->m_yearText;
    };
    for (const wxString& fault : LayoutFaults(frame, dateLabel)) ADD_FAILURE() << where << ": " << fault;
}

} // namespace

TEST_F(MainFrameLayout, ConstructionBuildsAHiddenWindowWithItsStartingTextsAndLook)
{
    SetDefaultColours();
    MyFrame* frame = new MyFrame("Lanterra");
    EXPECT_EQ(frame->GetTitle(), "Lanterra");
    EXPECT_EQ(frame->GetPosition(), wxPoint(20, 20));
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_FALSE(frame->IsShown());
    // The date label keeps to its room before the year field.
    EXPECT_LE(frame->m_dateLabel->GetTextExtent("Date (YMD)").x, 60);
    EXPECT_LE(frame->m_dateLabel->GetRect().GetRight(), frame->m_yearText->GetPosition().x);

    // The texts a few controls start with.
    EXPECT_EQ(frame->m_yearText->GetValue(), "0000");
    EXPECT_EQ(frame->m_hourText->GetValue(), "00");
    EXPECT_EQ(frame->m_sunMaxText->GetValue(), "1.0");
    EXPECT_EQ(frame->m_sunColourText->GetValue(), "0 0 0");
    EXPECT_EQ(frame->m_projectionPopup->label->GetLabel(), "spherical");
    EXPECT_EQ(frame->m_sizeXValue->GetLabel(), "0");
    EXPECT_EQ(frame->m_highValue->GetLabel(), "0.0");
    EXPECT_EQ(frame->m_setTitle->GetLabel(), "Qavel");

    // Colours and fonts by kind of control.
    const ColourScheme& c = g_colourScheme;
    const struct
    {
        const char* name;
        Control control;
        wxColour fg, bg;
        int points;  // 0: not a text control
        bool bold;
    } looks[] = {
        {CONTROL(m_fileText), c.Cinputfg, c.Cinputbg, 8, false},
        {CONTROL(m_nameText), c.Cinputfg, c.Cinputbg, 12, true},
        {CONTROL(m_fileLabel), c.Cfg, c.Cbg, 8, false},
        {CONTROL(m_midValue), c.Cfg, c.Cbg, 8, false},
        {CONTROL(m_pageTitle), c.Cfg, c.Cbg, 12, true},
        {CONTROL(m_imageTitle), c.CE1fg, c.CE1bg, 12, true},
        {CONTROL(m_worldMapButton), c.Cinputfg, c.Cbg, 0, false},
        {CONTROL(m_loadMapImageButton), c.Cinputfg, c.Cinputbg, 0, false},
        {CONTROL(m_makePreviewButton), c.Cfg, c.Cbg, 0, false},
        {CONTROL(m_pickSwitch), c.Cfg, c.Cbg, 0, false},
        {CONTROL(m_lightCanvas), c.Cfg, c.Cbg, 0, false},
        {CONTROL(m_projectionPopup), c.Cinputfg, c.Cinputbg, 0, false},
        {CONTROL(m_applyToLightCheck), c.Cinputfg, c.Cinputbg, 0, false},
    };
    for (const auto& look : looks) {
        wxWindow* w = look.control(frame);
        EXPECT_EQ(w->GetForegroundColour(), look.fg) << look.name;
        EXPECT_EQ(w->GetBackgroundColour(), look.bg) << look.name;
        if (look.points) {
            EXPECT_EQ(w->GetFont().GetPointSize(), look.points) << look.name;
            EXPECT_EQ(w->GetFont().GetWeight() == wxFONTWEIGHT_BOLD, look.bold) << look.name;
            EXPECT_EQ(w->GetFont().GetFamily(), wxFONTFAMILY_SWISS) << look.name;
        }
    }
    EXPECT_EQ(frame->m_iconTab->GetBackgroundColour(), c.Cbut);
    EXPECT_EQ(frame->m_shiftUSlider->GetBackgroundColour(), c.Cinputbg);
    EXPECT_TRUE(frame->m_worldMapButton->normalPicture.IsSameAs(SkinBitmaps::Get("bearth")));
    EXPECT_TRUE(frame->m_worldMapButton->mouseOverPicture.IsSameAs(SkinBitmaps::Get("bearth_mo")));
    EXPECT_TRUE(frame->m_pickSwitch->normalPicture.IsSameAs(SkinBitmaps::Get("llbuttonmouseon")));
    EXPECT_TRUE(frame->m_pickSwitch->litPicture.IsSameAs(SkinBitmaps::Get("llbuttonmouseoff")));
    EXPECT_TRUE(frame->m_detectLightsButton->mouseOverPicture.IsSameAs(SkinBitmaps::Get("llbuttonauto")));
    EXPECT_TRUE(frame->m_histogramSwitch->litPicture.IsSameAs(SkinBitmaps::Get("histoon")));
    frame->Destroy();
    Pump(20);
}

// Each slider reaches the ends of its range at the ends of its track, shows
// the value in its field, and draws a bar from the left (multiply, gamma) or
// a marker (the others).
TEST_F(MainFrameLayout, SlidersSpanTheirRangesIntoTheirFields)
{
    ShownFrame frame;
    frame->Raise();
    const struct
    {
        int page;
        MySlider* MyFrame::*slider;
        wxTextCtrl* MyFrame::*field;
        double low, high;
        bool bar;
    } rows[] = {
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftUSlider, &MyFrame::m_shiftUText, -1.0, 1.0, false},
        {ID_TAB_BACKGROUND, &MyFrame::m_shiftVSlider, &MyFrame::m_shiftVText, -1.0, 1.0, false},
        {ID_TAB_BACKGROUND, &MyFrame::m_northSlider, &MyFrame::m_northText, -360.0, 360.0, false},
        {ID_TAB_ENVIRONMENT, &MyFrame::m_multiplySlider, &MyFrame::m_multiplyText, 0.0, 4.0, true},
        {ID_TAB_REFLECTION, &MyFrame::m_gammaSlider, &MyFrame::m_gammaText, 0.0, 4.0, true},
        {ID_TAB_ICON, &MyFrame::m_latSlider, &MyFrame::m_latText, -90.0, 90.0, false},
        {ID_TAB_ICON, &MyFrame::m_lonSlider, &MyFrame::m_lonText, -180.0, 180.0, false},
        {ID_TAB_ICON, &MyFrame::m_heightSlider, &MyFrame::m_heightText, 0.0, 100.0, false},
    };
    Input input;
    for (const auto& row : rows) {
        PressPage(frame.get(), row.page);
        MySlider* slider = frame.get()->*row.slider;
        wxTextCtrl* field = frame.get()->*row.field;
        SCOPED_TRACE(field->GetName() + " " + std::to_string(row.high));
        ASSERT_TRUE(slider->IsShownOnScreen());
        const int w = slider->GetClientSize().x;
        input.ClickAt(slider, 2, 7);
        EXPECT_DOUBLE_EQ(slider->value, row.low);
        EXPECT_DOUBLE_EQ(LeadingDecimal(field->GetValue()), row.low);
        input.ClickAt(slider, w - 2, 7);
        EXPECT_DOUBLE_EQ(slider->value, row.high);
        EXPECT_DOUBLE_EQ(LeadingDecimal(field->GetValue()), row.high);

        // Half way: a bar fills the first quarter of the track, a marker does not.
        slider->value = (row.low + row.high) / 2;
        slider->Refresh();
        Pump(40);
        const wxColour quarter = PixelAt(slider, 12 + (w - 24) / 4, 7);
        EXPECT_EQ(SameRgb(quarter, g_colourScheme.Cinputbg), !row.bar) << quarter.GetAsString();
    }
}

TEST_F(MainFrameLayout, CheckBoxesShareTheWidthOfTheLongerLabel)
{
    SetDefaultColours();
    MyFrame* frame = new MyFrame("Lanterra");
    const wxSize all = frame->m_applyToAllMapsCheck->GetSize();
    EXPECT_EQ(frame->m_applyToLightCheck->GetSize(), all);
    // "Apply to All Maps" is the longer label: its box is wider than the
    // "Apply to Light" text needs.
    EXPECT_GT(all.x, frame->m_applyToLightCheck->label->GetSize().x + 15);
    frame->Destroy();
    Pump(20);
}

TEST_F(MainFrameLayout, CollectionPopupListsTheFoldersKnownAtConstruction)
{
    SetDefaultColours();
    g_collectionFolders = {"/sets/alps", "/sets/coast"};
    g_collectionIndex = 1;
    MyFrame* frame = new MyFrame("Lanterra");
    EXPECT_EQ(frame->m_collectionPopup->count, 2);
    EXPECT_EQ(frame->m_collectionPopup->list->items.GetCount(), 2u);
    EXPECT_EQ(frame->m_collectionPopup->label->GetLabel(), "/sets/coast");
    frame->Destroy();

    g_collectionFolders.clear();
    g_collectionIndex = 0;
    frame = new MyFrame("Lanterra");
    EXPECT_EQ(frame->m_collectionPopup->count, 0);
    EXPECT_EQ(frame->m_collectionPopup->label->GetLabel(), "");
    frame->Destroy();
    Pump(20);
}

TEST_F(MainFrameDesktop, PageButtonsShowTheControlsOfTheirPage)
{
    ShownFrame frame;
    struct Page
    {
        int button;
        const char* title;
        std::vector<std::pair<Control, bool>> controls;
    };
    const Page pages[] = {
        {ID_TAB_BACKGROUND,
         "Background",
         {{W(m_projectionPopup), true},
          {W(m_shiftUSlider), true},
          {W(m_histogramSwitch), true},
          {W(m_fileText), true},
          {W(m_multiplySlider), false},
          {W(m_authorText), false},
          {W(m_latSlider), false},
          {W(m_plateView), false}}},
        {ID_TAB_ENVIRONMENT,
         "Enviroment",
         {{W(m_multiplySlider), true},
          {W(m_gammaText), true},
          {W(m_northSlider), true},
          {W(m_previewText), false},
          {W(m_plateCanvas), false}}},
        {ID_TAB_PLATES,
         "Plates",
         {{W(m_plateCanvas), true},
          {W(m_plateView), true},
          {W(m_fileText), false},
          {W(m_loadMapImageButton), false},
          {W(m_projectionPopup), false},
          {W(m_bigView), false}}},
        {ID_TAB_REFLECTION,
         "Reflection",
         {{W(m_gammaSlider), true},
          {W(m_fileText), true},
          {W(m_plateView), false}}},
        {ID_TAB_ICON,
         "Icon",
         {{W(m_authorText), true},
          {W(m_latSlider), true},
          {W(m_dateTimeNowButton), true},
          {W(m_previewText), true},
          {W(m_projectionPopup), false},
          {W(m_gammaSlider), false},
          {W(m_plateCanvas), false},
          {W(m_applyToLightCheck), false}}},
    };
    Input input;
    for (const Page& page : pages) {
        input.ClickOn(frame->FindWindow(page.button));
        EXPECT_EQ(frame->m_pageTitle->GetLabel(), page.title);
        ExpectSoundLayout(frame.get(), page.title);
        for (size_t k = 0; k < page.controls.size(); ++k)
            EXPECT_EQ(page.controls[k].first(frame.get())->IsShown(), page.controls[k].second)
                << page.title << " control " << k;
    }

    // The North controls stand below the shifts on the background page and
    // below gamma on the lighting maps.
    input.ClickOn(frame->m_backgroundTab);
    EXPECT_EQ(frame->m_northSlider->GetPosition(), wxPoint(242, 452));
    input.ClickOn(frame->m_reflectionTab);
    EXPECT_EQ(frame->m_northSlider->GetPosition(), wxPoint(242, 486));
    EXPECT_EQ(frame->m_northText->GetPosition(), wxPoint(180, 486));
    EXPECT_EQ(frame->m_northLabel->GetPosition(), wxPoint(130, 486));
}

TEST_F(MainFrameLayout, SizeHandlerKeepsTheMinimumAndTheRightColumnAtTheEdge)
{
    ShownFrame frame;
    // At the first size event (800 x 600) the column is where construction put it.
    EXPECT_EQ(frame->m_lightCanvas->GetPosition(), wxPoint(610, 200));
    EXPECT_EQ(frame->m_lightCanvas->GetSize(), wxSize(180, 350));
    EXPECT_EQ(frame->m_detectLightsButton->GetPosition(), wxPoint(660, 170));

    const struct
    {
        wxSize asked, got;
        int column, values, lightHeight, plateHeight;
    } rows[] = {
        {{700, 500}, {790, 580}, 600, 680, 330, 180},
        {{1000, 500}, {1000, 580}, 810, 890, 330, 180},
        {{1200, 900}, {1200, 900}, 1010, 1090, 650, 500},
        {{800, 600}, {800, 600}, 610, 690, 350, 200},
    };
    for (const auto& row : rows) {
        frame->SetSize(row.asked);
        Pump(120);
        const wxString where = wxString::Format("%dx%d", row.asked.x, row.asked.y);
        EXPECT_EQ(frame->GetSize(), row.got) << where;
        EXPECT_EQ(frame->m_infoTitle->GetPosition(), wxPoint(row.column, 10)) << where;
        EXPECT_EQ(frame->m_lightTitle->GetPosition(), wxPoint(row.column, 170)) << where;
        EXPECT_EQ(frame->m_colourLabel->GetPosition(), wxPoint(row.column, 125)) << where;
        EXPECT_EQ(frame->m_colourBar->GetPosition(), wxPoint(row.column, 145)) << where;
        EXPECT_EQ(frame->m_sizeYValue->GetPosition(), wxPoint(row.values, 57)) << where;
        EXPECT_EQ(frame->m_sunMaxText->GetPosition(), wxPoint(row.values, 172)) << where;
        EXPECT_EQ(frame->m_detectLightsButton->GetPosition(), wxPoint(row.got.x - 140, 170)) << where;
        EXPECT_EQ(frame->m_lightCanvas->GetPosition(), wxPoint(row.column, 200)) << where;
        EXPECT_EQ(frame->m_lightCanvas->GetSize(), wxSize(180, row.lightHeight)) << where;
        EXPECT_EQ(frame->m_plateCanvas->GetPosition(), wxPoint(120, 350)) << where;
        EXPECT_EQ(frame->m_plateCanvas->GetSize(), wxSize(450, row.plateHeight)) << where;
        // Controls outside the column keep their place.
        EXPECT_EQ(frame->m_pickSwitch->GetPosition(), wxPoint(738, 326)) << where;
        ExpectSoundLayout(frame.get(), where);
    }
}

TEST_F(MainFrameLayout, NumberFieldsRefuseLettersAndDayAndSecondStopAtTwoCharacters)
{
    ShownFrame frame;
    frame->Raise();
    Input input;

    // Icon page: the date and time fields.
    frame->m_dayText->ChangeValue("1");
    input.TypeInto(frame->m_dayText, "2");
    EXPECT_EQ(frame->m_dayText->GetValue(), "12");
    input.TypeInto(frame->m_dayText, "3");
    EXPECT_EQ(frame->m_dayText->GetValue(), "12");
    frame->m_secondText->ChangeValue("59");
    input.TypeInto(frame->m_secondText, "9");
    EXPECT_EQ(frame->m_secondText->GetValue(), "59");

    // The month takes a third character; what it means is its handler's.
    wxString typed;
    frame->m_monthText->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        if (typed.empty()) typed = e.GetString();  // before the handler's carry rewrites it
        e.Skip();
    });
    frame->m_monthText->ChangeValue("12");
    input.TypeInto(frame->m_monthText, "3");
    EXPECT_EQ(typed, "123");

    frame->m_heightText->ChangeValue("");
    input.TypeInto(frame->m_heightText, "a5");
    EXPECT_EQ(frame->m_heightText->GetValue(), "5");

    // North shows on the map pages.
    PressPage(frame.get(), ID_TAB_BACKGROUND);
    ASSERT_TRUE(frame->m_northText->IsShown());
    frame->m_northText->ChangeValue("");
    input.TypeInto(frame->m_northText, "x-1.5");
    EXPECT_EQ(frame->m_northText->GetValue(), "-1.5");
}

TEST_F(MainFrameLayout, PaintDrawsThePageStripAndPutsTheNameIntoItsField)
{
    ShownFrame frame;
    const ColourScheme& c = g_colourScheme;
    frame->m_header.Name = "Bergsee";
    frame->Refresh();
    Pump(150);
    EXPECT_EQ(frame->m_nameText->GetValue(), "Bergsee");

    const wxImage shot = Grab(frame.get());
    const int w = shot.GetWidth();
    const int h = shot.GetHeight();
    auto pixel = [&](int x, int y) { return wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)); };
    const wxColour grey = wxMEDIUM_GREY_PEN->GetColour();
    // The strip: CE1bg down to the bottom, its right outline grey.
    EXPECT_EQ(pixel(40, h - 5), c.CE1bg);
    EXPECT_EQ(pixel(78, h - 5), grey);
    EXPECT_EQ(pixel(85, h - 5), c.Cbg);
    // The separator ends 200 pixels before the right edge.
    EXPECT_EQ(pixel(300, 300), grey);
    EXPECT_EQ(pixel(w - 201, 300), grey);
    EXPECT_EQ(pixel(w - 195, 300), c.Cbg);
    // A page label above each page button.
    for (int y : {55, 135, 215, 295, 375}) {
        int ink = 0;
        for (int yy = y; yy < y + 12; ++yy)
            for (int x = 10; x < 40; ++x) ink += pixel(x, yy) != c.CE1bg;
        EXPECT_GT(ink, 10) << "label at y " << y;
    }
}

TEST_F(MainFrameLayout, TheNameFieldHoldsItsTextWhateverTheScript)
{
    ShownFrame frame;
    wxTextCtrl* field = frame->m_nameText;
    for (const wxString& name : {wxString("Bergsee_"), wxString::FromUTF8("港口_夜景_")}) {
        field->SetValue(name);
        Pump(50);
        int width = 0, height = 0;
        field->GetTextExtent(name, &width, &height);
        EXPECT_LE(height, field->GetClientSize().y) << name;
        // Above the big view, at the name's place.
        EXPECT_EQ(field->GetPosition(), wxPoint(250, 10)) << name;
        EXPECT_LE(field->GetRect().GetBottom(), 39) << name;
    }
    // A Latin name keeps the field's first height.
    field->SetValue("Bergsee");
    EXPECT_EQ(field->GetSize(), wxSize(300, 19));
}

TEST_F(MainFrameLayout, WindowIconComesFromTheFourPictureSizes)
{
    const wxIconBundle icons = LoadWindowIcons(BuiltSkinFolder());
    ASSERT_EQ(icons.GetIconCount(), 4u);
    for (int side : {16, 32, 48, 64}) EXPECT_EQ(icons.GetIcon(side, wxIconBundle::FALLBACK_NONE).GetWidth(), side);

    ShownFrame frame;
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 4u);

    // No pictures: the toolkit's icon stays, and nothing is reported.
    TempDir empty;
    EXPECT_TRUE(LoadWindowIcons(empty.Path()).IsEmpty());
}

// With lights the light pages show "Apply to Light" too; on the plates page it
// stands clear of the plate list, whose open row would lie under it.
TEST_F(MainFrameDesktop, ApplyToLightCoversNothingOnThePagesThatShowIt)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    f->m_hasSun = 1;
    f->m_lightCanvas->AddLight(LightRecord());
    f->m_plateCanvas->AddPlate(PlateRecord());
    f->m_plateView->AddPlate();
    Input input;
    for (wxWindow* page : {static_cast<wxWindow*>(f->m_environmentTab), static_cast<wxWindow*>(f->m_reflectionTab),
                           static_cast<wxWindow*>(f->m_platesTab)}) {
        input.ClickOn(page);
        const wxString title = f->m_pageTitle->GetLabel();
        ASSERT_TRUE(f->m_applyToLightCheck->IsShown()) << title << " lights " << f->m_lightCanvas->count;
        ExpectSoundLayout(f, title);
    }
    // The open plate row's fields lie clear of it.
    input.MoveTo(f->m_plateCanvas, 160, 100);
    input.MoveTo(f->m_plateCanvas, 161, 101);
    ASSERT_EQ(f->m_plateCanvas->selection, 0);
    const wxRect box = f->m_applyToLightCheck->GetScreenRect();
    for (int which = 0; which < PE_COUNT; ++which)
        EXPECT_FALSE(f->m_plateCanvas->Editor(which)->GetScreenRect().Intersects(box)) << which;
    // Scrolled by the wheel, row by row: the open row's controls never lie
    // over it or outside the list.
    f->m_plateCanvas->AddPlate(PlateRecord());
    f->m_plateView->AddPlate();
    f->m_plateCanvas->Refresh();
    Pump(60);
    for (int step = 0; step < 12; ++step) {
        f->m_plateCanvas->Scroll(-1, step * 5);
        Pump(60);
        const wxString where = wxString::Format("plates scrolled to %d", step * 50);
        ExpectSoundLayout(f, where);
        for (const wxString& fault : LayoutFaults(f->m_plateCanvas, [](wxWindow*, wxWindow*) { return true; }))
            ADD_FAILURE() << where << ": " << fault;
        for (int which = 0; which < PE_COUNT; ++which) {
            wxWindow* editor = f->m_plateCanvas->Editor(which);
            if (editor->IsShown()) {
                EXPECT_FALSE(editor->GetScreenRect().Intersects(box)) << where << " " << which;
            }
        }
    }
    // Back on a map page it stands where it did.
    input.ClickOn(f->m_environmentTab);
    EXPECT_EQ(f->m_applyToLightCheck->GetPosition(), wxPoint(385, 401));
}
