// The main window's layout under Xvfb: every control at its place after
// construction, the pages each page button shows, the size handler and the
// minimum size, the field filters, the page strip and the window icon.
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "settings/ConfigValues.h"
#include "tests/editor/MainFrameTestKit.h"
#include "tests/support/TestSupport.h"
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
#include <wx/uiaction.h>

#include <functional>

using namespace frametest;
using testsupport::Pump;

namespace {

using Pick = std::function<wxWindow*(MyFrame*)>;
#define W(member) [](MyFrame* f) -> wxWindow* { return f->member; }
#define CONTROL(member) #member, W(member)

struct Placed
{
    const char* name;
    Pick control;
    wxPoint pos;
    wxSize size;  // -1 components are not checked
    bool shown;
};

void ExpectPlaced(MyFrame* frame, const Placed& row)
{
    wxWindow* w = row.control(frame);
    ASSERT_NE(w, nullptr) << row.name;
    EXPECT_EQ(w->GetPosition(), row.pos) << row.name;
    if (row.size.x >= 0) {
        EXPECT_EQ(w->GetSize().x, row.size.x) << row.name;
    }
    if (row.size.y >= 0) {
        EXPECT_EQ(w->GetSize().y, row.size.y) << row.name;
    }
    EXPECT_EQ(w->IsShown(), row.shown) << row.name;
}

class MainFrameLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LoadSkins()) GTEST_SKIP() << "skin pictures not built in " << SkinFolder();
    }
};

// A real click in the middle of a window.
void ClickOn(wxWindow* w)
{
    wxUIActionSimulator sim;
    sim.MouseMove(w->ClientToScreen(wxPoint(w->GetSize().x / 2, w->GetSize().y / 2)));
    Pump(40);
    sim.MouseClick();
    Pump(80);
}

void TypeInto(wxTextCtrl* field, const char* text)
{
    ClickOn(field);
    field->SetInsertionPointEnd();
    wxUIActionSimulator sim;
    sim.Text(text);
    Pump(80);
}

} // namespace

TEST_F(MainFrameLayout, ConstructionPlacesEveryControlWithItsStartingVisibility)
{
    SetDefaultColours();
    MyFrame* frame = new MyFrame("Lanterra");
    EXPECT_EQ(frame->GetTitle(), "Lanterra");
    EXPECT_EQ(frame->GetPosition(), wxPoint(20, 20));
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetName(), "frame");
    EXPECT_FALSE(frame->IsShown());

    const wxBitmap& openexp = SkinBitmaps::Get("openexp");
    const Placed rows[] = {
        {CONTROL(m_projectionPopup), {180, 418}, {200, 15}, true},
        {CONTROL(m_sizeXLabel), {610, 40}, {-1, -1}, true},
        {CONTROL(m_northLabel), {130, 520}, {-1, -1}, true},
        {CONTROL(m_objectLabel), {120, 503}, {-1, -1}, false},
        {CONTROL(m_nameText), {250, 10}, {300, 19}, true},
        {CONTROL(m_fileText), {180, 350}, {184, 15}, true},
        {CONTROL(m_commentText), {180, 367}, {200, 15}, true},
        {CONTROL(m_yearText), {180, 486}, {30, 15}, true},
        {CONTROL(m_dayText), {229, 486}, {15, 15}, true},
        {CONTROL(m_secondText), {365, 486}, {15, 15}, true},
        {CONTROL(m_objectText), {180, 503}, {184, 15}, false},
        {CONTROL(m_gammaText), {180, 469}, {60, 15}, true},
        {CONTROL(m_shiftUSlider), {242, 384}, {138, 15}, true},
        {CONTROL(m_northSlider), {242, 452}, {138, 15}, true},
        {CONTROL(m_heightSlider), {242, 469}, {138, 15}, true},
        {CONTROL(m_sunMaxText), {690, 172}, {60, 15}, false},
        {CONTROL(m_pickUText), {690, 384}, {60, 15}, false},
        {CONTROL(m_pickVText), {690, 401}, {60, 15}, false},
        {CONTROL(m_histogram), {401, 418}, {351, 110}, false},
        {CONTROL(m_histogramSwitch), {385, 418}, {15, 15}, true},
        {CONTROL(m_worldMapButton), {385, 435}, {15, 15}, true},
        {CONTROL(m_coordinatesButton), {385, 456}, {21, 8}, true},
        {CONTROL(m_dateTimeNowButton), {385, 486}, {15, 15}, true},
        {CONTROL(m_iconTab), {10, 70}, {50, 50}, true},
        {CONTROL(m_backgroundTab), {10, 150}, {50, 50}, true},
        {CONTROL(m_environmentTab), {10, 230}, {50, 50}, true},
        {CONTROL(m_reflectionTab), {10, 310}, {50, 50}, true},
        {CONTROL(m_platesTab), {10, 390}, {50, 50}, true},
        {CONTROL(m_bigView), {80, 40}, {500, 250}, false},
        {CONTROL(m_lightCanvas), {610, 200}, {180, 200}, true},
        {CONTROL(m_plateCanvas), {120, 350}, {450, 200}, false},
        {CONTROL(m_plateView), {90, 40}, {500, 250}, true},
        {CONTROL(m_collectionPopup), {570, 2}, {200, 15}, false},
        {CONTROL(m_loadMapImageButton), {365, 350}, {15, 15}, true},
        {CONTROL(m_makePreviewButton), {382, 401}, {15, 15}, true},
        {CONTROL(m_objectMapButton), {382, 503}, {15, 15}, false},
        {CONTROL(m_sunSwitch), {690, 326}, {22, 22}, false},
        {CONTROL(m_detectLightsButton), {720, 170}, {22, 22}, false},
        {CONTROL(m_pickSwitch), {738, 326}, {22, 22}, true},
        {CONTROL(m_pageTitle), {100, 10}, {-1, -1}, true},
        {CONTROL(m_imageTitle), {5, 10}, {-1, -1}, true},
        {CONTROL(m_openSetFolderButton), {450, 310}, openexp.GetSize(), true},
        {CONTROL(m_applyToAllMapsCheck), {385, 384}, {-1, 15}, false},
        {CONTROL(m_applyToLightCheck), {385, 401}, {-1, 15}, false},
        {CONTROL(m_midValue), {690, 108}, {-1, -1}, true},
        {CONTROL(m_colourBar), {610, 145}, {150, 10}, true},
        {CONTROL(m_sunColourText), {707, 350}, {83, 15}, false},
    };
    for (const Placed& row : rows) ExpectPlaced(frame, row);

    // Ids, and the texts a few controls start with.
    const struct
    {
        int id;
        Pick control;
    } ids[] = {{ID_TEXT_NAME, W(m_nameText)},
               {ID_TEXT_PREVIEW, W(m_previewText)},
               {ID_SLIDER_NORTH, W(m_northSlider)},
               {ID_BIG_VIEW, W(m_bigView)},
               {ID_PICK_POSITION, W(m_pickSwitch)},
               {ID_COLLECTION_POPUP, W(m_collectionPopup)},
               {ID_TAB_PLATES, W(m_platesTab)}};
    for (const auto& row : ids) EXPECT_EQ(row.control(frame)->GetId(), row.id);
    EXPECT_EQ(frame->m_yearText->GetValue(), "0000");
    EXPECT_EQ(frame->m_hourText->GetValue(), "00");
    EXPECT_EQ(frame->m_sunMaxText->GetValue(), "1.0");
    EXPECT_EQ(frame->m_sunColourText->GetValue(), "0 0 0");
    EXPECT_EQ(frame->m_projectionPopup->label->GetLabel(), "spherical");
    EXPECT_EQ(frame->m_projectionPopup->count, 5);
    EXPECT_EQ(frame->m_sizeXValue->GetLabel(), "0");
    EXPECT_EQ(frame->m_highValue->GetLabel(), "0.0");
    EXPECT_EQ(frame->m_setTitle->GetLabel(), "Qavel");

    // Slider ranges, the big view's start state and the wiring between windows.
    EXPECT_DOUBLE_EQ(frame->m_northSlider->offset, -360.0);
    EXPECT_DOUBLE_EQ(frame->m_northSlider->scale, 720.0);
    EXPECT_EQ(frame->m_northSlider->label, frame->m_northText);
    EXPECT_DOUBLE_EQ(frame->m_heightSlider->scale, 100.0);
    EXPECT_EQ(frame->m_multiplySlider->style, 0);
    EXPECT_EQ(frame->m_latSlider->style, 1);
    EXPECT_EQ(frame->m_gammaSlider->barColour.green, 110);
    EXPECT_DOUBLE_EQ(frame->m_bigView->pointerU, -1.0);
    EXPECT_EQ(frame->m_bigView->markersHidden, 1);
    EXPECT_EQ(frame->m_lightCanvas->bigView, frame->m_bigView);
    EXPECT_EQ(frame->m_plateCanvas->plateView, frame->m_plateView);
    EXPECT_EQ(frame->m_projectionPopup->highlightColour, wxColour(240, 150, 20));
    EXPECT_EQ(frame->m_applyToLightCheck->kind, 2);
    EXPECT_EQ(frame->m_colourBarBitmap.GetSize(), wxSize(150, 10));

    // Colours and fonts by kind of control.
    const ColourScheme& c = g_colourScheme;
    const struct
    {
        const char* name;
        Pick control;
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

TEST_F(MainFrameLayout, PageButtonsShowTheControlsOfTheirPage)
{
    ShownFrame frame;
    struct Page
    {
        int button;
        const char* title;
        std::vector<std::pair<Pick, bool>> controls;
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
    for (const Page& page : pages) {
        ClickOn(frame->FindWindow(page.button));
        EXPECT_EQ(frame->m_pageTitle->GetLabel(), page.title);
        for (size_t k = 0; k < page.controls.size(); ++k)
            EXPECT_EQ(page.controls[k].first(frame.get())->IsShown(), page.controls[k].second)
                << page.title << " control " << k;
    }

    // The North controls stand below the shifts on the background page and
    // below gamma on the lighting maps.
    ClickOn(frame->m_backgroundTab);
    EXPECT_EQ(frame->m_northSlider->GetPosition(), wxPoint(242, 452));
    ClickOn(frame->m_reflectionTab);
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
    }
}

TEST_F(MainFrameLayout, NumberFieldsRefuseLettersAndDayAndSecondStopAtTwoCharacters)
{
    ShownFrame frame;
    frame->Raise();

    // Icon page: the date and time fields.
    frame->m_dayText->ChangeValue("1");
    TypeInto(frame->m_dayText, "2");
    EXPECT_EQ(frame->m_dayText->GetValue(), "12");
    TypeInto(frame->m_dayText, "3");
    EXPECT_EQ(frame->m_dayText->GetValue(), "12");
    frame->m_secondText->ChangeValue("59");
    TypeInto(frame->m_secondText, "9");
    EXPECT_EQ(frame->m_secondText->GetValue(), "59");

    // The month takes a third character; what it means is its handler's.
    wxString typed;
    frame->m_monthText->Bind(wxEVT_TEXT, [&](wxCommandEvent& e) {
        if (typed.empty()) typed = e.GetString();  // before the handler's carry rewrites it
        e.Skip();
    });
    frame->m_monthText->ChangeValue("12");
    TypeInto(frame->m_monthText, "3");
    EXPECT_EQ(typed, "123");

    frame->m_heightText->ChangeValue("");
    TypeInto(frame->m_heightText, "a5");
    EXPECT_EQ(frame->m_heightText->GetValue(), "5");

    // North shows on the map pages.
    PressPage(frame.get(), ID_TAB_BACKGROUND);
    ASSERT_TRUE(frame->m_northText->IsShown());
    frame->m_northText->ChangeValue("");
    TypeInto(frame->m_northText, "x-1.5");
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

TEST_F(MainFrameLayout, WindowIconComesFromTheFourPictureSizes)
{
    const wxIconBundle icons = LoadWindowIcons(SkinFolder());
    ASSERT_EQ(icons.GetIconCount(), 4u);
    for (int side : {16, 32, 48, 64}) EXPECT_EQ(icons.GetIcon(side, wxIconBundle::FALLBACK_NONE).GetWidth(), side);

    ShownFrame frame;
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 4u);

    // No pictures: the toolkit's icon stays, and nothing is reported.
    testsupport::TempDir empty;
    EXPECT_TRUE(LoadWindowIcons(empty.Path()).IsEmpty());
}
