// The position-pick switch: starting the pick puts the big view into move mode
// for the light the list chose; ending it takes the picked point and clears
// the list's pick.
#include "lights/LightList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/BigImageView.h"
#include "widgets/CommandIds.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>

using namespace testsupport;

using PickSwitch = SkinnedTest;

TEST_F(PickSwitch, StartsAndEndsThePositionPick)
{
    ShownFrame f;
    // The background page is made to look loaded by hand, with a name, the flag and a preview
    // bitmap, so no image file is read.
    MapRecord& map = f->m_maps[size_t(MapIndexOfTab(TAB_BACKGROUND))];
    map.file = "bg.jpg";
    map.loaded = 1;
    f->m_previewBitmaps[TAB_BACKGROUND + 1] = wxBitmap(wxImage(500, 250));
    f->m_hasSun = 1;
    // Two lights, at u 0.1 and 0.2, so that a pick of index 1 can be told from the first light.
    for (int i = 0; i < 2; ++i) {
        LightRecord light;
        light.u = 0.1 * (i + 1);
        light.v = 0.2;
        f->m_lightCanvas->AddLight(light);
    }
    PressPage(f.get(), ID_TAB_BACKGROUND);
    // The list's pick has to be set before the button command, which hands this index to the big
    // view.
    f->m_lightCanvas->pickLight = 1;
    f->m_lightCanvas->pickMode = 1;

    SendCommand(f.get(), wxEVT_BUTTON, ID_PICK_POSITION);
    EXPECT_EQ(f->m_pickMode, 1);
    EXPECT_EQ(f->m_bigView->moveMode, 1);
    EXPECT_EQ(f->m_bigView->lightIndex, 1);
    EXPECT_EQ(f->m_bigView->dragState, 0.0);
    EXPECT_EQ(f->m_pickSwitch->lit, 1);
    EXPECT_EQ(f->m_pickSwitch->latched, 1);
    ASSERT_EQ(f->m_bigView->markerU.size(), 2u) << "the markers follow the lights";

    // The pointer where the user left it on the view.
    const wxSize size = f->m_bigView->GetClientSize();
    // pointerU is a fraction of the width but pointerY is in pixels: half the client height must
    // come out as v 0.5.
    f->m_bigView->pointerU = 0.25;
    f->m_bigView->pointerY = size.y * 0.5;
    // The same command as before; with the pick running it ends it.
    SendCommand(f.get(), wxEVT_BUTTON, ID_PICK_POSITION);
    EXPECT_EQ(f->m_pickMode, 0);
    EXPECT_FLOAT_EQ(f->m_pickU, 0.25f);
    EXPECT_FLOAT_EQ(f->m_pickV, 0.5f);
    EXPECT_EQ(f->m_pickUText->GetValue(), "0.250000");
    EXPECT_EQ(f->m_pickSwitch->lit, 0);
    EXPECT_EQ(f->m_pickSwitch->latched, 0);
    EXPECT_EQ(f->m_lightCanvas->pickMode, 0);
    // -1 stands for no light, since 0 is the first one.
    EXPECT_EQ(f->m_lightCanvas->pickLight, -1);
}

TEST_F(PickSwitch, SunSwitchTogglesTheSun)
{
    ShownFrame f;
    // No sun is set beforehand: the first press must give 1 and the second 0, the button's latch
    // following both.
    SendCommand(f.get(), wxEVT_BUTTON, ID_SUN_SWITCH);
    EXPECT_EQ(f->m_hasSun, 1);
    EXPECT_EQ(f->m_sunSwitch->latched, 1);
    SendCommand(f.get(), wxEVT_BUTTON, ID_SUN_SWITCH);
    EXPECT_EQ(f->m_hasSun, 0);
    EXPECT_EQ(f->m_sunSwitch->latched, 0);
}
