// The editor refresh under Xvfb: the show state of every page, what the
// fields of a page show and store, the date parts, the colour bar, the light
// markers, the page buttons and the panorama hand-over to the plate view.
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>


using namespace testsupport;

namespace {

// The whole pixel buffer gets one byte value, so red, green and blue are equal and the picture is
// plain grey. The product starts from size_t, so the byte count is not worked out in int.
wxBitmap Picture(int w, int h, unsigned char grey = 90)
{
    wxImage image(w, h);
    memset(image.GetData(), grey, size_t(w) * h * 3);
    return wxBitmap(image, 24);
}

// Replaces the whole light list, so calls do not add up and n = 0 just empties it. The values
// follow the index so that a test can tell lights apart: the third light (i = 2) has red 20 and u
// 0.3.
void AddLights(MyFrame* frame, int n)
{
    frame->m_lightCanvas->ClearLights();
    for (int i = 0; i < n; ++i) {
        LightRecord light;
        light.name = "Light";
        light.red = 10 * i;
        light.green = 20;
        light.blue = 30;
        light.u = 0.1 * (i + 1);
        light.v = 0.2;
        frame->m_lightCanvas->AddLight(light);
    }
}

// The order matters: ByPage uses these values as indexes into its cells.
enum Page { ICON, BACKGROUND, LIGHTING, PLATES };

// One combination of the state a refresh depends on. The test fills it by position, so the order
// of the fields must stay in step with that initialiser.
struct Case
{
    EditorTab tab;
    bool loaded;
    int lights;
    bool sun;
    bool prior;  // show state of every control before the refresh

    // Environment and reflection share one column because the table expects the same show states
    // of both. A tab not named here would also count as LIGHTING.
    Page page() const
    {
        if (tab == TAB_ICON) return ICON;
        if (tab == TAB_BACKGROUND) return BACKGROUND;
        return tab == TAB_PLATES ? PLATES : LIGHTING;
    }
};

// Table value for a control the refresh must not touch: the expected state is then the one set
// before the refresh. It has to differ from 0, 1 and L.
constexpr int KEPT = -1;

// Expected show state by page: icon, background, environment and
// reflection, plates. "L" is "when loaded".
struct Row
{
    // Used only in the failure message, together with the control's index in the row.
    const char* name;
    // Functions instead of pointers, so the table can be built without a frame and each control is
    // looked up in the frame passed in.
    std::vector<std::function<wxWindow*(MyFrame*)>> controls;
    // Gives 0 for hidden, 1 for shown or KEPT. L never gets this far, as ByPage has already turned
    // it into 0 or 1.
    std::function<int(const Case&)> expected;
};

// The declared return type turns each member's own widget type into wxWindow*, so that sliders,
// labels and buttons fit into one vector.
#define W(member) [](MyFrame* f) -> wxWindow* { return f->member; }

// Picks the cell of the case's page and settles L on the spot. The make preview row, for example,
// passes (L, 0, 0, 0): on the icon page that gives 1 when loaded and 0 when not, and on the other
// pages 0.
int ByPage(const Case& c, int icon, int background, int lighting, int plates)
{
    const int cells[] = {icon, background, lighting, plates};
    const int cell = cells[c.page()];
    if (cell == 2) return c.loaded ? 1 : 0;  // when loaded
    return cell;
}

// Must stay equal to the 2 that ByPage compares with, and different from 0, 1 and KEPT.
const int L = 2;

std::vector<Row> ShowStateTable()
{
    // On the lighting and plates pages these controls follow the light list. On the icon and
    // background pages lights hide them, but an empty list leaves them alone: two lights on the
    // background page give 0, no lights give KEPT.
    auto lightControls = [](const Case& c) {
        const bool lightPage = c.page() == LIGHTING || c.page() == PLATES;
        if (lightPage) return c.lights > 0 ? 1 : 0;
        return c.lights > 0 ? 0 : KEPT;
    };
    return {
        {"big view", {W(m_bigView)}, [](const Case& c) { return ByPage(c, L, L, L, 0); }},
        {"sizes",
         {W(m_sizeXLabel), W(m_sizeYLabel), W(m_sizeXValue), W(m_sizeYValue)},
         [](const Case& c) { return ByPage(c, L, L, L, 0); }},
        {"statistics",
         {W(m_highLabel), W(m_lowLabel), W(m_midLabel), W(m_colourLabel), W(m_highValue), W(m_lowValue),
          W(m_midValue), W(m_colourBar)},
         [](const Case& c) { return ByPage(c, 0, L, L, 0); }},
        {"map controls",
         {W(m_shiftUSlider), W(m_shiftVSlider), W(m_shiftULabel), W(m_shiftVLabel), W(m_shiftUText),
          W(m_shiftVText), W(m_heightLabel), W(m_mapHeightText), W(m_projectionLabel), W(m_projectionPopup),
          W(m_northLabel), W(m_northText), W(m_northSlider), W(m_histogramSwitch)},
         [](const Case& c) { return ByPage(c, 0, 1, 1, 0); }},
        {"lighting controls",
         {W(m_multiplySlider), W(m_gammaSlider), W(m_multiplyLabel), W(m_multiplyText), W(m_gammaLabel),
          W(m_gammaText)},
         [](const Case& c) { return ByPage(c, 0, 0, 1, 0); }},
        {"object controls (spherical map)",
         {W(m_objectLabel), W(m_objectText), W(m_loadObjectButton), W(m_objectMapButton)},
         [](const Case&) { return 0; }},
        {"histogram (switched off)", {W(m_histogram)}, [](const Case& c) { return ByPage(c, 0, KEPT, KEPT, 0); }},
        {"file controls",
         {W(m_fileLabel), W(m_fileText), W(m_commentLabel), W(m_commentText), W(m_loadMapImageButton)},
         [](const Case& c) { return ByPage(c, 1, 1, 1, 0); }},
        {"header controls",
         {W(m_authorLabel),  W(m_authorText),  W(m_locationLabel), W(m_locationText), W(m_latLabel),
          W(m_latText),      W(m_latSlider),   W(m_lonLabel),      W(m_lonText),      W(m_lonSlider),
          W(m_groundLabel),  W(m_heightText),  W(m_heightSlider),  W(m_linkLabel),    W(m_linkText),
          W(m_dateLabel),    W(m_timeLabel),   W(m_yearText),      W(m_monthText),    W(m_dayText),
          W(m_hourText),     W(m_minuteText),  W(m_secondText),    W(m_dateTimeNowButton),
          W(m_worldMapButton), W(m_coordinatesButton), W(m_previewLabel), W(m_previewText),
          W(m_loadPreviewButton)},
         [](const Case& c) { return ByPage(c, 1, 0, 0, 0); }},
        {"make preview", {W(m_makePreviewButton)}, [](const Case& c) { return ByPage(c, L, 0, 0, 0); }},
        {"plates", {W(m_plateCanvas), W(m_plateView)}, [](const Case& c) { return ByPage(c, 0, 0, 0, 1); }},
        {"apply to all maps", {W(m_applyToAllMapsCheck)}, [](const Case& c) { return ByPage(c, 0, KEPT, KEPT, KEPT); }},
        {"sun maximum, detection", {W(m_sunMaxText), W(m_detectLightsButton)}, lightControls},
        {"apply to light",
         {W(m_applyToLightCheck)},
         [lightControls](const Case& c) {
             // The icon page and a missing sun win over the light rule. With a sun and no lights
             // the background page still gives KEPT.
             if (c.page() == ICON || !c.sun) return 0;
             return lightControls(c);
         }},
        {"pick switch", {W(m_pickSwitch)}, [](const Case& c) { return c.sun ? KEPT : 0; }},
    };
}

using MainFrameRefresh = SkinnedTest;

} // namespace

// Runs 5 tabs with both values of loaded, lights, sun and prior, which makes 80 refreshes of one
// frame. The histogram switch stays off and the projections stay as the frame made them, which the
// histogram and object rows rely on.
TEST_F(MainFrameRefresh, ShowStateOfEveryPageWithAndWithoutMapsLightsAndSun)
{
    ShownFrame frame;
    const std::vector<Row> table = ShowStateTable();
    frame->m_header.ICOfile = "icon.png";
    const char* files[] = {"bg.jpg", "env.hdr", "refl.hdr"};
    for (int m = 0; m < 3; ++m) frame->m_maps[m].file = files[m];
    frame->m_previewBitmaps[0] = Picture(250, 250);
    // Slot 0 holds the icon's picture and slots 2 to 4 those of the three maps, so map m uses slot
    // m + 2.
    for (int k = 2; k < 5; ++k) frame->m_previewBitmaps[k] = Picture(500, 250);

    const EditorTab tabs[] = {TAB_ICON, TAB_BACKGROUND, TAB_ENVIRONMENT, TAB_REFLECTION, TAB_PLATES};
    for (EditorTab tab : tabs)
        for (bool loaded : {false, true})
            for (int lights : {0, 2})
                for (bool sun : {false, true})
                    for (bool prior : {false, true}) {
                        const Case c{tab, loaded, lights, sun, prior};
                        frame->m_currentTab = tab;
                        frame->m_header.iconLoaded = loaded ? 1 : 0;
                        for (int m = 0; m < 3; ++m) frame->m_maps[m].loaded = loaded ? 1 : 0;
                        AddLights(frame.get(), lights);
                        frame->m_hasSun = sun ? 1 : 0;
                        // Every control is forced to the prior state first. Without this a KEPT
                        // cell would be compared with whatever the previous combination left
                        // behind. Trying both states also shows that a 0 or 1 cell is really set
                        // by the refresh.
                        for (const Row& row : table)
                            for (const auto& pick : row.controls) pick(frame.get())->Show(prior);
                        frame->RefreshEditor();
                        for (const Row& row : table) {
                            const int cell = row.expected(c);
                            const bool expected = cell == KEPT ? prior : cell == 1;
                            for (size_t k = 0; k < row.controls.size(); ++k)
                                EXPECT_EQ(row.controls[k](frame.get())->IsShown(), expected)
                                    << row.name << " #" << k << " tab " << tab << " loaded " << loaded
                                    << " lights " << lights << " sun " << sun << " before " << prior;
                        }
                    }

    // The histogram shows on the map pages while its switch is on, and the
    // object controls with the object projection.
    frame->m_histogramOn = 1;
    frame->m_maps[1].map = PROJ_CUBIC_STRIP;
    // The last round of the loop left the maps marked as loaded, so only the tab has to change
    // here.
    frame->m_currentTab = TAB_ENVIRONMENT;
    // Hidden first, so that only the refresh can have made it visible.
    frame->m_histogram->Hide();
    frame->RefreshEditor();
    EXPECT_TRUE(frame->m_histogram->IsShown());
    EXPECT_TRUE(frame->m_objectText->IsShown());
    EXPECT_TRUE(frame->m_objectMapButton->IsShown());
    // The switch and the projection stay as they are; the icon page alone must hide both groups.
    frame->m_currentTab = TAB_ICON;
    frame->RefreshEditor();
    EXPECT_FALSE(frame->m_histogram->IsShown());
    EXPECT_FALSE(frame->m_objectText->IsShown());
}

// Checks both directions of one refresh: the record fills the fields, and the fields' handlers
// write their text back into the record. Checks on env after the refresh therefore see the
// stored-back values.
TEST_F(MainFrameRefresh, MapPageShowsAndStoresItsValues)
{
    ShownFrame frame;
    MapRecord& env = frame->m_maps[1];
    env.file = "env.hdr";
    env.comment = "dusk";
    env.loaded = 1;
    env.imageWidth = 2048;
    env.imageHeight = 1024;
    // Differs from imageHeight on purpose, so the height field shows which of the two it was
    // filled from.
    env.height = 77;  // the set file's height key
    // A third has no exact six-decimal text, so the trip through the field changes it: the text is
    // 0.333333 and the record ends up as 0.333333f.
    env.u = 1.0f / 3.0f;
    env.v = -0.25f;
    env.multi = 1.5f;
    env.gamma = 2.2f;
    env.stats.redShare = 0.5f;
    env.stats.blueShare = 0.2f;
    env.stats.greenShare = 0.3f;
    env.stats.maximum = 812.5f;
    env.stats.minimum = 0.25f;
    // Both means get the same value, so the check of the label holds whichever of them it shows.
    env.stats.mean = env.stats.mean2 = 0.125f;
    frame->m_previewBitmaps[3] = Picture(500, 250);
    frame->m_sunColour = {250, 200, 100};
    frame->m_currentTab = TAB_ENVIRONMENT;
    frame->RefreshEditor();

    EXPECT_EQ(frame->m_pageTitle->GetLabel(), "Enviroment");
    EXPECT_EQ(frame->m_fileText->GetValue(), "env.hdr");
    EXPECT_EQ(frame->m_commentText->GetValue(), "dusk");
    EXPECT_EQ(frame->m_shiftUText->GetValue(), "0.333333");
    EXPECT_EQ(frame->m_shiftVText->GetValue(), "-0.250000");
    EXPECT_EQ(frame->m_mapHeightText->GetValue(), "1024");
    EXPECT_EQ(frame->m_multiplyText->GetValue(), "1.500000");
    EXPECT_EQ(frame->m_gammaText->GetValue(), "2.200000");
    EXPECT_EQ(frame->m_sizeXValue->GetLabel(), "2048");
    EXPECT_EQ(frame->m_sizeYValue->GetLabel(), "1024");
    EXPECT_EQ(frame->m_highValue->GetLabel(), "812.500000");
    EXPECT_EQ(frame->m_lowValue->GetLabel(), "0.250000");
    EXPECT_EQ(frame->m_midValue->GetLabel(), "0.125000");
    EXPECT_DOUBLE_EQ(frame->m_multiplySlider->value, 1.5);
    // 2.2f widened to double is about 2.20000005, so an exact comparison with 2.2 would fail. The
    // 1.5 above is exact in binary and needs no tolerance.
    EXPECT_NEAR(frame->m_gammaSlider->value, 2.2, 1e-6);
    EXPECT_NEAR(frame->m_shiftUSlider->value, 1.0 / 3.0, 1e-6);
    // The size is that of the preview bitmap, not the 2048 x 1024 of the image.
    EXPECT_EQ(frame->m_bigView->GetRect(), wxRect(90, 40, 500, 250));
    // env.u is already the cut value here. It lies about 3.3e-7 from a third, more than the
    // roughly 1.2e-7 this check allows, so a view still holding the uncut shift would fail.
    EXPECT_FLOAT_EQ(frame->m_bigView->shiftU, env.u);
    EXPECT_FLOAT_EQ(frame->m_bigView->shiftV, -0.25f);

    // What the fields' handlers stored back: the image's pixel height as the
    // map's height, the shift cut to six decimals.
    EXPECT_EQ(env.height, 1024);
    EXPECT_EQ(env.u, 0.333333f);
    EXPECT_EQ(env.multi, 1.5f);

    // The cross-hairs take the sun colour on the reflection page only.
    EXPECT_NE(frame->m_bigView->crossColour.red, 250);
    frame->m_maps[2].loaded = 1;
    frame->m_maps[2].file = "refl.hdr";
    frame->m_previewBitmaps[4] = Picture(500, 250);
    frame->m_currentTab = TAB_REFLECTION;
    frame->RefreshEditor();
    EXPECT_EQ(frame->m_bigView->crossColour.red, 250);
    EXPECT_EQ(frame->m_bigView->crossColour.blue, 100);

    // The projection popup by code: 5 is "object"; 6, 7 and above have no item.
    struct
    {
        // The order of the rows counts, because one frame runs through them all. A code above 5
        // leaves the selection alone: 9 gives 4 while item 4 is selected, and 0 after -3 has moved
        // the popup to the first item.
        int code, selection;
    } codes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {7, 4}, {9, 4}, {-3, 0}, {9, 0}};
    frame->m_currentTab = TAB_BACKGROUND;
    frame->m_maps[0].file = "bg.jpg";
    for (const auto& c : codes) {
        frame->m_maps[0].map = c.code;
        frame->RefreshEditor();
        EXPECT_EQ(frame->m_projectionPopup->selection, c.selection) << c.code;
        // Codes 6, 7 and 9 can leave the popup on the object item, yet the object field must be
        // hidden: it follows the code, not the selection.
        EXPECT_EQ(frame->m_objectText->IsShown(), c.code == 5) << c.code;
    }
}

// Uses parts that are out of range, too long for two characters, or both. Too long a text must be
// shown whole and leave the record unchanged; 13 fits as a month, so its handler runs and stores
// 12 while the field still shows 13.
TEST_F(MainFrameRefresh, DatePartsNeverComeBackEmptyOrCut)
{
    ShownFrame frame;
    SetHeader& h = frame->m_header;
    h.year = 12345;
    h.month = 13;
    h.day = -5;
    h.hour = 24;
    h.minute = 123;
    h.second = 100;
    h.GEOlat = 47.5;
    h.North = 90.0;
    // Taken before the refresh, to show afterwards that filling the fields did not move the
    // keyboard focus.
    wxWindow* focusBefore = wxWindow::FindFocus();
    frame->m_currentTab = TAB_ICON;
    frame->RefreshEditor();

    EXPECT_EQ(frame->m_yearText->GetValue(), "12345");
    EXPECT_EQ(h.year, 12345);
    EXPECT_EQ(frame->m_dayText->GetValue(), "-05");
    EXPECT_EQ(h.day, -5);
    EXPECT_EQ(frame->m_minuteText->GetValue(), "123");
    EXPECT_EQ(h.minute, 123);
    EXPECT_EQ(frame->m_secondText->GetValue(), "100");
    EXPECT_EQ(h.second, 100);
    EXPECT_EQ(wxWindow::FindFocus(), focusBefore);
    // Texts that fit go through the handlers, with their upper limits.
    EXPECT_EQ(frame->m_monthText->GetValue(), "13");
    EXPECT_EQ(h.month, 12);
    EXPECT_EQ(frame->m_hourText->GetValue(), "24");
    EXPECT_EQ(h.hour, 24);
    EXPECT_EQ(frame->m_latText->GetValue(), "47.5000000000000000");
    EXPECT_EQ(frame->m_northText->GetValue(), "90.000000");
    // 90 degrees of a full turn of 360 is a shift of 0.25.
    EXPECT_DOUBLE_EQ(frame->m_bigView->uShift, 0.25);

    // A day that fits again brings the two-character limit back.
    h.day = 7;
    frame->RefreshEditor();
    EXPECT_EQ(frame->m_dayText->GetValue(), "07");
    frame->Raise();
    // The field already holds two characters, so the key must be refused. If the longer limit
    // needed for -05 were still in force, the text would grow to three.
    Input().TypeInto(frame->m_dayText, "3");
    EXPECT_EQ(frame->m_dayText->GetValue(), "07");
    EXPECT_EQ(h.day, 7);
}

TEST_F(MainFrameRefresh, ColourBarShowsTheSharesOfThePageMapOnly)
{
    ShownFrame frame;
    // All three maps are loaded, so the bar has to choose by page and not by which map is there.
    for (int m = 0; m < 3; ++m) {
        frame->m_maps[m].loaded = 1;
        frame->m_maps[m].file = "map.hdr";
        frame->m_previewBitmaps[m + 2] = Picture(500, 250);
    }
    frame->m_maps[1].stats.redShare = 0.5f;
    frame->m_maps[1].stats.greenShare = 0.3f;
    frame->m_maps[1].stats.blueShare = 0.2f;
    frame->m_maps[2].stats.redShare = 0.1f;  // shares that sum to far less than 1
    frame->m_currentTab = TAB_ENVIRONMENT;
    frame->RefreshEditor();
    wxImage bar = frame->m_colourBarBitmap.ConvertToImage();
    // Stops the test before pixels are read from a bar of another size.
    ASSERT_EQ(bar.GetSize(), wxSize(150, 10));
    // Holds bar by reference, so after the second refresh the same lambda reads the new picture.
    const auto at = [&](int x) { return wxColour(bar.GetRed(x, 5), bar.GetGreen(x, 5), bar.GetBlue(x, 5)); };
    // Over 150 pixels the shares 0.5, 0.3 and 0.2 give red up to 75, green up to 120 and blue to
    // the end. The probes at 10, 80 and 130 lie well inside their parts.
    EXPECT_EQ(at(10), wxColour(180, 30, 30));
    EXPECT_EQ(at(80), wxColour(30, 180, 30));
    EXPECT_EQ(at(130), wxColour(30, 30, 180));
    EXPECT_TRUE(frame->m_colourBar->IsShown());

    frame->m_currentTab = TAB_REFLECTION;
    frame->RefreshEditor();
    bar = frame->m_colourBarBitmap.ConvertToImage();
    EXPECT_EQ(at(5), wxColour(180, 30, 30));
    // A red share of 0.1 fills 15 pixels, so 5 is red and 20 is already past it. The rest must be
    // black, with nothing left of the environment map's bar.
    EXPECT_EQ(at(20), wxColour(0, 0, 0));
    EXPECT_EQ(at(130), wxColour(0, 0, 0));
}

TEST_F(MainFrameRefresh, MarkersFollowTheLightList)
{
    ShownFrame frame;
    AddLights(frame.get(), 3);
    frame->UpdateLightMarkers();
    ASSERT_EQ(frame->m_bigView->markerU.size(), 3u);
    // 0.1 * 3 is not exactly 0.3 in double; this check allows the difference in the last place.
    EXPECT_DOUBLE_EQ(frame->m_bigView->markerU[2], 0.3);
    EXPECT_EQ(frame->m_bigView->markerRed[1], 10);

    // Same count: values overwritten in place.
    frame->m_lightCanvas->u[1] = 0.75;
    frame->m_lightCanvas->blue[1] = 200;
    frame->UpdateLightMarkers();
    EXPECT_DOUBLE_EQ(frame->m_bigView->markerU[1], 0.75);
    EXPECT_EQ(frame->m_bigView->markerBlue[1], 200);

    // Going from three lights to one means the marker lists must shrink; overwriting in place
    // would leave two old markers.
    AddLights(frame.get(), 1);
    frame->UpdateLightMarkers();
    EXPECT_EQ(frame->m_bigView->markerU.size(), 1u);

    // With the map loaded and lights listed, the map page shows the markers.
    frame->m_maps[0].loaded = 1;
    frame->m_maps[0].file = "bg.jpg";
    frame->m_previewBitmaps[2] = Picture(400, 200);
    frame->m_currentTab = TAB_BACKGROUND;
    frame->RefreshEditor();
    EXPECT_EQ(frame->m_bigView->markersHidden, 0);
    EXPECT_EQ(frame->m_bigView->GetRect(), wxRect(90, 40, 400, 200));
    // The map stays loaded, so the empty list alone must hide the markers.
    AddLights(frame.get(), 0);
    frame->RefreshEditor();
    EXPECT_EQ(frame->m_bigView->markersHidden, 1);
}

TEST_F(MainFrameRefresh, IconButtonSwitchesToThePreviewOnlyOnTheIconPage)
{
    ShownFrame frame;
    frame->m_header.ICOfile = "icon.png";
    frame->m_header.iconLoaded = 1;
    // The two pictures differ in size, so the size of the view tells which one is shown.
    frame->m_previewBitmaps[0] = Picture(128, 128, 40);
    frame->m_previewBitmaps[1] = Picture(500, 250, 200);
    frame->m_header.previewLoaded = 1;

    PressPage(frame.get(), ID_TAB_BACKGROUND);
    PressPage(frame.get(), ID_TAB_ICON);  // from another page: just the page
    EXPECT_EQ(frame->m_showSetPreview, 0);
    EXPECT_EQ(frame->m_bigView->GetSize(), wxSize(128, 128));
    PressPage(frame.get(), ID_TAB_ICON);
    EXPECT_EQ(frame->m_showSetPreview, 1);
    EXPECT_EQ(frame->m_bigView->GetSize(), wxSize(500, 250));
    PressPage(frame.get(), ID_TAB_ICON);
    EXPECT_EQ(frame->m_showSetPreview, 0);
    EXPECT_EQ(frame->m_bigView->GetSize(), wxSize(128, 128));

    // Without a preview the button keeps the icon, and a refresh clears the flag.
    frame->m_header.previewLoaded = 0;
    PressPage(frame.get(), ID_TAB_ICON);
    EXPECT_EQ(frame->m_showSetPreview, 0);
    // Set by hand to a state the button does not reach without a preview, so that the refresh has
    // something to clear.
    frame->m_showSetPreview = 1;
    frame->RefreshEditor();
    EXPECT_EQ(frame->m_showSetPreview, 0);
}

TEST_F(MainFrameRefresh, PlatesPageSizesTheListAndHandsThePanoramaOver)
{
    ShownFrame frame;
    for (int i = 0; i < 3; ++i) {
        PlateRecord plate;
        plate.file = "plate.jpg";
        // The list and the 3D view each keep their own plates, so a plate is added to both to keep
        // their counts equal.
        frame->m_plateCanvas->AddPlate(plate);
        frame->m_plateView->AddPlate();
    }
    Pump(50);
    ImagePtr panorama(FreeImage_AllocateT(FIT_RGBF, 64, 32));
    frame->m_bgImage = std::move(panorama);
    // The flag is separate from the image pointer and has to be set along with it.
    frame->m_bgImageLoaded = 1;

    PressPage(frame.get(), ID_TAB_PLATES);
    EXPECT_EQ(frame->m_plateCanvas->GetVirtualSize(), wxSize(450, 909));
    EXPECT_EQ(frame->m_plateView->panoramaLoaded, 1);
    // Must come before the width is read, as an image handed over by moving would leave a null
    // pointer here.
    ASSERT_TRUE(frame->m_bgImage);  // the frame keeps its own copy
    EXPECT_EQ(FreeImage_GetWidth(frame->m_bgImage.get()), 64u);
    EXPECT_TRUE(frame->m_plateView->IsShown());
    EXPECT_EQ(frame->m_pageTitle->GetLabel(), "Plates");
}
