// The configuration dialog's map-defaults page under Xvfb: what the popups
// and fields show for the stored defaults, and what picks and typing store.
#include "tests/config/ConfigDialogFixture.h"

#include "config/ConfigDialogRules.h"
#include "config/ConfigFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

// Each test sets up stored defaults, builds the dialog and checks it from two sides: what the
// popups and fields show, and what picks and typing put into dialog->mapSettings. That array is
// the dialog's working copy; pressing OK carries it to the global g_mapSettings. Values must
// therefore be set before MakeDialog and read from the globals only after OK. Because the globals
// outlive a test, the fixture resets the configuration before and after each one.
class ConfigDialogMapPage : public ::testing::Test
{
protected:
    void SetUp() override { ResetConfiguration(); }
    void TearDown() override { ResetConfiguration(); }
};

// The whole line must match, blanks included, so "EVSizX = 800" is not found in a line that says
// 8000.
bool HasLine(const std::vector<wxString>& lines, const wxString& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST_F(ConfigDialogMapPage, StoredDefaultsAreShownByTheSizeRule)
{
    // SizX has two uses: a positive value is a width in pixels, while 0 and below are codes for
    // the named sizes. The entry is 1 minus the code, so 0 shows entry 1, "full", and -9 shows
    // entry 10, "360x180". -11 lies past the last entry and falls back to the blank one.
    g_mapSettings[MAP_BACKGROUND].SizX = 0;
    g_mapSettings[MAP_ENVIRONMENT].SizX = -9;
    g_mapSettings[MAP_REFLECTION].SizX = -11;
    // The icon popup offers two formats, so 3 has no entry and the popup shows entry 0 instead.
    g_mapSettings[MAP_ICON].Format = 3;
    // Layout popups are shifted by one, because entry 0 is "none" and stands for -1. The value 2
    // shows entry 3, "MirrorBall", and 1 shows entry 2, "Angular".
    g_mapSettings[MAP_BACKGROUND].ProjFrom = 2;
    g_mapSettings[MAP_BACKGROUND].ProjTo = 1;
    g_mapSettings[MAP_ENVIRONMENT].ProjFrom = 5; // no entry among the five offered
    g_mapSettings[MAP_BACKGROUND].Tone1Val = 1.23456;
    g_mapSettings[MAP_BACKGROUND].ToneTMO = 7;
    auto dialog = MakeDialog();

    EXPECT_EQ(dialog->sizePopup[MAP_BACKGROUND]->GetString(-1), "full");
    EXPECT_EQ(dialog->widthField[MAP_BACKGROUND]->GetValue(), "");
    EXPECT_EQ(dialog->heightField[MAP_BACKGROUND]->GetValue(), "");
    EXPECT_EQ(dialog->sizePopup[MAP_ENVIRONMENT]->GetString(-1), "360x180");
    EXPECT_EQ(dialog->sizePopup[MAP_REFLECTION]->selection, 0);
    EXPECT_EQ(dialog->widthField[MAP_REFLECTION]->GetValue(), "");
    EXPECT_EQ(dialog->widthField[MAP_ICON]->GetValue(), "128");
    EXPECT_EQ(dialog->heightField[MAP_ICON]->GetValue(), "128");
    EXPECT_EQ(dialog->formatPopup[MAP_ICON]->selection, 0);
    EXPECT_EQ(dialog->projFromPopup[MAP_BACKGROUND]->GetString(-1), "MirrorBall");
    EXPECT_EQ(dialog->projToPopup[MAP_BACKGROUND]->GetString(-1), "Angular");
    EXPECT_EQ(dialog->projFromPopup[MAP_ENVIRONMENT]->GetString(-1), "none");
    EXPECT_EQ(dialog->projFromPopup[MAP_REFLECTION]->count, kLayoutPopupCount);
    EXPECT_EQ(dialog->tonePopup->GetString(-1), "Duiker");
    EXPECT_EQ(dialog->tone1Field->GetValue(), "1.2346");
    // The field shows four decimals, and the working copy takes the rounded number as soon as the
    // dialog is built. This is why OK later stores 1.2346 although nobody touched the field.
    EXPECT_DOUBLE_EQ(dialog->mapSettings[MAP_BACKGROUND].Tone1Val, 1.2346);
    EXPECT_EQ(dialog->toneGammaField->GetValue(), "2.2000");
    EXPECT_EQ(dialog->blurField->GetValue(), "30.000000");
    // The format lists come from the image library: 2, 4 and 3 entries.
    EXPECT_EQ(dialog->formatPopup[MAP_ICON]->count, 2);
    EXPECT_EQ(dialog->formatPopup[MAP_BACKGROUND]->count, 4);
    EXPECT_EQ(dialog->formatPopup[MAP_ENVIRONMENT]->count, 3);
    EXPECT_TRUE(dialog->formatPopup[MAP_BACKGROUND]->GetString(2).Contains("(")) << dialog->formatPopup[MAP_BACKGROUND]->GetString(2);

    // Untouched, OK keeps the values that have no entry.
    Press(dialog.get(), ID_CFG_OK);
    // Showing a fallback entry must not store it. Otherwise, opening the dialog and pressing OK
    // would turn format 3 into 0 and layout 5 into -1.
    EXPECT_EQ(g_mapSettings[MAP_ICON].Format, 3);
    EXPECT_EQ(g_mapSettings[MAP_ENVIRONMENT].ProjFrom, 5);
    EXPECT_EQ(g_mapSettings[MAP_REFLECTION].SizX, -11);
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_BACKGROUND].Tone1Val, 1.2346);
}

TEST_F(ConfigDialogMapPage, ExplicitSizesFillTheFields)
{
    g_mapSettings[MAP_BACKGROUND].SizX = 512;
    g_mapSettings[MAP_BACKGROUND].SizY = 256;
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->widthField[MAP_BACKGROUND]->GetValue(), "512");
    EXPECT_EQ(dialog->heightField[MAP_BACKGROUND]->GetValue(), "256");
    // With a size in pixels the popup rests on its blank entry, so the popup and the fields never
    // state two different sizes.
    EXPECT_EQ(dialog->sizePopup[MAP_BACKGROUND]->selection, 0);
    // Filling them stored nothing, the sizes are as they were.
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizX, 512);
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizY, 256);
}

TEST_F(ConfigDialogMapPage, PicksStoreTheirValuesAndOkWritesThemBack)
{
    g_mapSettings[MAP_BACKGROUND].SizX = 512;
    g_mapSettings[MAP_BACKGROUND].SizY = 256;
    auto dialog = MakeDialog();
    // The stored code is 1 minus the entry, here 1 - 3 = -2. The same sum would give 1 for the
    // blank entry, a real width, which is why that entry has to be left out.
    Pick(dialog->sizePopup[MAP_BACKGROUND], 3); // "1/4"
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizX, -2);
    // The code lives in SizX alone. The old height stays in SizY although both fields are now
    // empty.
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizY, 256);
    EXPECT_EQ(dialog->widthField[MAP_BACKGROUND]->GetValue(), "");
    EXPECT_EQ(dialog->heightField[MAP_BACKGROUND]->GetValue(), "");
    // The blank entry stands for a typed size: it stores no 1-pixel width.
    Pick(dialog->sizePopup[MAP_BACKGROUND], 0);
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizX, -2);
    Pick(dialog->sizePopup[MAP_REFLECTION], 1); // "full"
    Pick(dialog->formatPopup[MAP_BACKGROUND], 2);
    Pick(dialog->formatPopup[MAP_ENVIRONMENT], 1);
    Pick(dialog->formatPopup[MAP_ICON], 1);
    Pick(dialog->tonePopup, 2);
    // Layouts and blur are stored too.
    Pick(dialog->projFromPopup[MAP_BACKGROUND], 3);
    Pick(dialog->projToPopup[MAP_ENVIRONMENT], 1);
    Pick(dialog->projFromPopup[MAP_REFLECTION], 4);
    dialog->blurField->SetValue("12.5");
    // A field stores the number its text begins with, so the trailing x is ignored and 0.3 is
    // kept.
    dialog->tone2Field->SetValue("0.3x");

    Press(dialog.get(), ID_CFG_OK);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].SizX, -2);
    EXPECT_EQ(g_mapSettings[MAP_REFLECTION].SizX, 0);
    // Formats and tone entries are stored as picked, but layouts one lower: entry 3 of the layout
    // popup arrives as 2 and entry 1 as 0.
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].Format, 2);
    EXPECT_EQ(g_mapSettings[MAP_ENVIRONMENT].Format, 1);
    EXPECT_EQ(g_mapSettings[MAP_ICON].Format, 1);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].ToneTMO, 2);
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].ProjFrom, 2);
    // Nothing was picked in this popup, so -1, shown as "none", comes through OK unchanged.
    EXPECT_EQ(g_mapSettings[MAP_BACKGROUND].ProjTo, -1);
    EXPECT_EQ(g_mapSettings[MAP_ENVIRONMENT].ProjTo, 0);
    EXPECT_EQ(g_mapSettings[MAP_REFLECTION].ProjFrom, 3);
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_ENVIRONMENT].Blur, 12.5);
    EXPECT_DOUBLE_EQ(g_mapSettings[MAP_BACKGROUND].Tone2Val, 0.3);

    // Everything the page stored survives the file: written, the defaults of
    // a new start, read.
    dialog->tone1Field->SetValue("1.75");
    dialog->toneGammaField->SetValue("1.8");
    Press(dialog.get(), ID_CFG_OK);
    MapSettings stored[4];
    std::copy(g_mapSettings, g_mapSettings + 4, stored);
    const std::vector<wxString> file = ConfigurationLines();
    // The copy and the lines have to be taken before this reset. Without the reset, the comparison
    // below would pass even if no line were read, since the globals would still hold the stored
    // values.
    ResetConfiguration();
    ApplyConfigurationLines(file);
    for (int r = MAP_ICON; r <= MAP_REFLECTION; ++r) {
        SCOPED_TRACE(kMapSettingsPrefix[r]);
        const MapSettings& a = stored[r];
        const MapSettings& b = g_mapSettings[r];
        EXPECT_EQ(b.Format, a.Format);
        EXPECT_EQ(b.SizX, a.SizX);
        // The height is compared only when SizX is a width in pixels. The background record holds
        // the code -2 beside an old height of 256, and the test does not ask for that height to
        // survive the file.
        if (a.SizX > 0) {
            EXPECT_EQ(b.SizY, a.SizY);
        }
        EXPECT_EQ(b.ToneTMO, a.ToneTMO);
        EXPECT_DOUBLE_EQ(b.Tone1Val, a.Tone1Val);
        EXPECT_DOUBLE_EQ(b.Tone2Val, a.Tone2Val);
        EXPECT_DOUBLE_EQ(b.ToneGVal, a.ToneGVal);
        EXPECT_EQ(b.ProjFrom, a.ProjFrom);
        EXPECT_EQ(b.ProjTo, a.ProjTo);
        EXPECT_DOUBLE_EQ(b.Blur, a.Blur);
        if (r == MAP_ICON) {
            EXPECT_DOUBLE_EQ(b.SunMax, a.SunMax);
        }
    }
}

TEST_F(ConfigDialogMapPage, TypedWidthKeepsTheHeightTheFileWillStore)
{
    // The environment's default height is 0; the file stores the width for it.
    auto dialog = MakeDialog(true);
    // The real click below needs the field on screen, so the dialog is shown and this page opened
    // first.
    Press(dialog.get(), ID_CFG_MAP_PAGE);
    Pump(50);
    Input input;
    input.ClickAt(dialog->widthField[MAP_ENVIRONMENT], 10, 7);
    // The digits arrive one at a time, so the width runs through 1, 10, 102 and 1024. After the
    // first digit the height is already 1 and no longer 0; if following depended on a height of 0
    // at each keystroke, SizY would stop at 1.
    input.Type("1024");
    // This is a reference into the dialog's working copy, so the checks further down see later
    // changes without fetching the record again.
    const MapSettings& env = dialog->mapSettings[MAP_ENVIRONMENT];
    EXPECT_EQ(env.SizX, 1024);
    EXPECT_EQ(env.SizY, 1024); // followed the width keystroke by keystroke
    EXPECT_EQ(dialog->heightField[MAP_ENVIRONMENT]->GetValue(), "1024");
    EXPECT_EQ(dialog->sizePopup[MAP_ENVIRONMENT]->selection, 0);

    // A typed height ends the following.
    dialog->heightField[MAP_ENVIRONMENT]->SetValue("300");
    dialog->widthField[MAP_ENVIRONMENT]->SetValue("800");
    EXPECT_EQ(env.SizX, 800);
    EXPECT_EQ(env.SizY, 300);

    // A record whose height is set keeps it while the width is typed.
    dialog->widthField[MAP_BACKGROUND]->SetValue("4000");
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizY, 4000); // background height was 0 too
    dialog->heightField[MAP_BACKGROUND]->SetValue("2000");
    dialog->widthField[MAP_BACKGROUND]->SetValue("4096");
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizY, 2000);
    // Emptying a field stores nothing.
    dialog->widthField[MAP_BACKGROUND]->SetValue("");
    EXPECT_EQ(dialog->mapSettings[MAP_BACKGROUND].SizX, 4096);

    // ConfigurationLines works from the global settings, so OK has to bring the typed sizes there
    // first.
    Press(dialog.get(), ID_CFG_OK);
    const std::vector<wxString> lines = ConfigurationLines();
    EXPECT_TRUE(HasLine(lines, "EVSizX = 800"));
    EXPECT_TRUE(HasLine(lines, "EVSizY = 300"));
    EXPECT_EQ(g_mapSettings[MAP_ENVIRONMENT].SizY, 300);
}

TEST_F(ConfigDialogMapPage, IconHeightFollowsTheWidthField)
{
    auto dialog = MakeDialog(true);
    Press(dialog.get(), ID_CFG_MAP_PAGE);
    Pump(50);
    // The icon record has one size for both directions. In the other records a typed height ends
    // the following; here the height field has no say and takes over whatever the width field
    // holds.
    wxTextCtrl* width = dialog->widthField[MAP_ICON];
    wxTextCtrl* height = dialog->heightField[MAP_ICON];
    width->SetValue("256");
    EXPECT_EQ(dialog->mapSettings[MAP_ICON].SizX, 256);
    EXPECT_EQ(dialog->mapSettings[MAP_ICON].SizY, 256);
    EXPECT_EQ(height->GetValue(), "256");

    // Typing into the height field is replaced by the width at once.
    Input input;
    input.ClickAt(height, 30, 7);
    input.Type("100");
    EXPECT_EQ(height->GetValue(), "256");
    EXPECT_EQ(dialog->mapSettings[MAP_ICON].SizX, 256);
    EXPECT_EQ(dialog->mapSettings[MAP_ICON].SizY, 256);

    // A 12.7 width is 12; a word keeps the size but still shows in both.
    width->SetValue("12.7");
    // 12.7 is cut to 12, not rounded to 13, and the height gets the same whole number.
    EXPECT_EQ(dialog->mapSettings[MAP_ICON].SizY, 12);
    width->SetValue("x");
    EXPECT_EQ(dialog->mapSettings[MAP_ICON].SizX, 12);
    EXPECT_EQ(height->GetValue(), "x");
}

TEST_F(ConfigDialogMapPage, RealPickInALayoutPopup)
{
    auto dialog = MakeDialog(true);
    Press(dialog.get(), ID_CFG_MAP_PAGE);
    Pump(50);
    MyPopup* popup = dialog->projToPopup[MAP_REFLECTION];
    Input input;
    input.MoveTo(popup, 20, 7);
    // The pick is one long press: the button goes down on the popup, which opens the list, is held
    // while the pointer moves to a row, and picks that row on release.
    input.Down();
    Pump(40);
    ASSERT_TRUE(popup->list->IsShown());
    // Entry 2 ("Angular") is the third row below the list's header.
    const int rowY = PopupRowTop(2, popup->fontSize) + 4;
    input.MoveTo(popup->list, 20, rowY);
    Pump(20);
    input.Up();
    Pump(20);
    EXPECT_EQ(popup->selection, 2);
    // The popup keeps the entry number 2, while the record gets the layout value, one lower.
    EXPECT_EQ(dialog->mapSettings[MAP_REFLECTION].ProjTo, 1);
}
