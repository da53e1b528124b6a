// A whole editing session as a person does it: open a set through the Open
// dialog, type into its header and map fields, click a slider, pick the sun's
// place on the environment map with the mouse, save, and read the file back.
#include "sets/TextFiles.h"
#include "sets/SetFileFormat.h"
#include "lights/LightList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/BigImageView.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

using namespace testsupport;

using CommandsScenario = SkinnedTest;

TEST_F(CommandsScenario, OpenEditPickAndSaveASet)
{
    TempDir dir;
    // A 500 x 250 environment map, dark on the left half and bright on the right.
    ASSERT_TRUE(WriteFloatImage(dir.File("env.hdr"), 500, 250, [](int x, int) {
        return x < 250 ? FloatRgb{0.5f, 0.25f, 0.1f} : FloatRgb{2.0f, 1.0f, 0.5f};
    }));
    SetFileData start;
    start.header.Name = "Lake";
    start.maps[MAP_INDEX_ENVIRONMENT].file = "env.hdr";
    start.maps[MAP_INDEX_ENVIRONMENT].gamma = 1.0f;
    start.hasSun = true;
    LightRecord sun;
    sun.name = "Sun";
    sun.red = sun.green = sun.blue = 100;
    sun.multiplier = 1.0;
    sun.u = 0.1;
    sun.v = 0.1;
    start.lights.push_back(sun);
    const wxString setPath = dir.File("lake.ibl");
    ASSERT_TRUE(WriteTextFileLines(setPath, BuildSetFileLines(start, 1)));

    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();

    // Open, answering the "Load Qavel" dialog with the set file.
    FakeUi ui;
    ui.file = setPath;
    SendCommand(f, wxEVT_MENU, ID_OPEN_SET);
    ASSERT_EQ(f->m_setPath, setPath);
    ASSERT_EQ(f->m_hasSetPath, 1);
    ASSERT_EQ(f->m_header.Name, "Lake");
    ASSERT_EQ(f->m_lightCanvas->count, 1);
    ASSERT_EQ(f->m_envImageLoaded, 1);

    // The header, typed on the icon page.
    Input input;
    input.Retype(f->m_nameText, "Lake at dawn");
    input.Retype(f->m_authorText, "Ann");
    input.Retype(f->m_yearText, "2021");
    input.Retype(f->m_latText, "46.5");

    // The environment map: typed multiplier and gamma, a dragged shift.
    PressPage(f, ID_TAB_ENVIRONMENT);
    ASSERT_TRUE(f->m_bigView->IsShownOnScreen());
    input.Retype(f->m_multiplyText, "1.5");
    input.Retype(f->m_gammaText, "1");
    input.Retype(f->m_commentText, "blurred");
    // Shift v runs from -1 to 1 over the track (x 12 to 126); a click is a
    // one-step drag and its release.
    const double shiftV = -1.0 + 2.0 * (98 - 12) / 114.0;
    input.ClickAt(f->m_shiftVSlider, 98, 7);
    EXPECT_NEAR(f->m_maps[MAP_INDEX_ENVIRONMENT].v, shiftV, 1e-6);

    // The sun's place picked on the map: the pick switch's state, then a real drag.
    f->m_lightCanvas->pickLight = 0;
    f->m_lightCanvas->pickMode = 1;
    f->m_bigView->lightIndex = 0;
    f->m_bigView->dragState = 0.0;
    f->m_bigView->moveMode = 1;
    f->m_pickMode = 1;
    input.Drag(f->m_bigView, {50, 25}, {{200, 100}, {375, 125}});
    Pump(100);
    EXPECT_EQ(f->m_pickMode, 0);

    SendCommand(f, wxEVT_MENU, ID_SAVE_SET);

    SetFileData saved;
    ASSERT_TRUE(LoadSetFile(setPath, saved));
    EXPECT_EQ(saved.header.Name, "Lake at dawn");
    EXPECT_EQ(saved.header.Author, "Ann");
    EXPECT_EQ(saved.header.year, 2021);
    EXPECT_NEAR(saved.header.GEOlat, 46.5, 1e-9);
    const MapRecord& env = saved.maps[MAP_INDEX_ENVIRONMENT];
    EXPECT_EQ(env.file, "env.hdr");
    EXPECT_FLOAT_EQ(env.multi, 1.5f);
    EXPECT_FLOAT_EQ(env.gamma, 1.0f);
    EXPECT_EQ(env.comment, "blurred");
    EXPECT_NEAR(env.v, shiftV, 1e-5);
    ASSERT_EQ(saved.lights.size(), 1u);
    const LightRecord& light = saved.lights[0];
    EXPECT_NEAR(light.u, 0.75, 1e-6);
    EXPECT_NEAR(light.v, 0.5, 1e-6);
    // The bright half, scaled to its largest channel; 1.5 x 2^(1/1).
    EXPECT_EQ(light.red, 255);
    EXPECT_EQ(light.green, 127);
    EXPECT_EQ(light.blue, 63);
    EXPECT_NEAR(light.multiplier, 3.0, 1e-5);
}
