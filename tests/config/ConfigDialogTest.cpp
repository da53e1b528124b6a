// The configuration dialog's general page under Xvfb: what OK writes back,
// what Cancel leaves alone, and the controls driven by their events.
#include "tests/config/ConfigDialogFixture.h"

#include "config/FolderList.h"
#include "widgets/Checkbox.h"
#include "widgets/ColourSwatch.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"
#include "tests/support/FakeUi.h"

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include <cmath>
#include <functional>

using namespace testsupport;

namespace {

class ConfigDialogGeneral : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetConfiguration();
        g_collectionFolders = {"/sets/one", "/sets/two", "/sets/three"};
        g_pluginFolder = "/opt/plugins";
        g_globalGamma = 2.123456;
        g_mapSettings[MAP_ICON].SunMax = 0.777777;
        g_mapSettings[MAP_BACKGROUND].Tone1Val = 1.23456;
    }
    void TearDown() override
    {
        ResetConfiguration();
        InstallUiServices(UiServices());
    }
    // The folder dialog answers through `chooser` from now on.
    static void AnswerFolderDialog(std::function<bool(const wxString& message, wxString& folder)> chooser)
    {
        UiServices fakes;
        fakes.chooseFolder = [chooser](wxWindow*, const wxString& message, wxString& folder) {
            return chooser(message, folder);
        };
        InstallUiServices(fakes);
    }
};

bool SameSettings(const MapSettings& a, const MapSettings& b)
{
    return a.Format == b.Format && a.SizX == b.SizX && a.SizY == b.SizY && a.ToneTMO == b.ToneTMO &&
           a.Tone1Val == b.Tone1Val && a.Tone2Val == b.Tone2Val && a.ToneGVal == b.ToneGVal && a.Filter == b.Filter &&
           a.ProjFrom == b.ProjFrom && a.ProjTo == b.ProjTo && a.Blur == b.Blur && a.SunMax == b.SunMax;
}

bool SameScheme(const ColourScheme& a, const ColourScheme& b)
{
    for (const ColourSlot& slot : kColourSlots)
        if (!SameRgb(a.*slot.member, b.*slot.member)) return false;
    return true;
}

} // namespace

TEST_F(ConfigDialogGeneral, OkAtOnceKeepsEverythingButTheNotedRoundings)
{
    MapSettings before[4];
    for (int r = 0; r < 4; ++r) before[r] = g_mapSettings[r];
    const ColourScheme scheme = g_colourScheme;
    const std::vector<wxString> folders = g_collectionFolders;
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->gammaField->GetValue(), "2.1235");
    EXPECT_EQ(dialog->lightsMaxField->GetValue(), "0.7778");
    EXPECT_EQ(dialog->confirmed, 0);

    Press(dialog.get(), ID_CFG_OK);

    EXPECT_EQ(dialog->confirmed, 1);
    EXPECT_EQ(dialog->pluginFolder, "/opt/plugins");
    EXPECT_DOUBLE_EQ(g_globalGamma, 2.123456); // the shown four decimals do not round it
    EXPECT_EQ(g_collectionFolders, folders);
    EXPECT_TRUE(SameScheme(g_colourScheme, scheme));
    EXPECT_TRUE(g_browserAtStart);
    EXPECT_EQ(g_firstLightIsSun, 1);
    // The background tones come back as their fields show them, SunMax of every record is the icon's.
    before[MAP_BACKGROUND].Tone1Val = 1.2346;
    for (int r = 1; r < 4; ++r) before[r].SunMax = 0.777777;
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(SameSettings(g_mapSettings[r], before[r])) << "record " << r;
}

TEST_F(ConfigDialogGeneral, SchemeChoicesLoadTheSwatchesAndOnlyOkStoresThem)
{
    const ColourScheme live = g_colourScheme;
    {
        auto dialog = MakeDialog();
        EXPECT_EQ(dialog->schemePopup->count, 4);
        const char* const schemes[] = {"Current", "Lanterra new", "Lanterra old", "Lanterra bright"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog->schemePopup->GetString(i), schemes[i]) << i;
        Pick(dialog->schemePopup, 2); // "Lanterra old"
        EXPECT_TRUE(SameRgb(dialog->swatches[1]->colour, *wxBLACK)); // swatch 338 is Cbg
        Press(dialog.get(), ID_CFG_CANCEL);
        EXPECT_EQ(dialog->confirmed, 0);
        EXPECT_TRUE(SameScheme(g_colourScheme, live));
    }
    {
        // "Current" after "Lanterra bright" restores the live colours.
        auto dialog = MakeDialog();
        Pick(dialog->schemePopup, 3);
        EXPECT_TRUE(SameRgb(dialog->swatches[1]->colour, wxColour(168, 168, 168)));
        Pick(dialog->schemePopup, 0);
        for (int i = 0; i < 11; ++i) EXPECT_TRUE(SameRgb(dialog->swatches[i]->colour, live.*kSwatchColours[i])) << i;
    }
    {
        auto dialog = MakeDialog();
        Pick(dialog->schemePopup, 2);
        Press(dialog.get(), ID_CFG_OK);
        EXPECT_TRUE(SameScheme(g_colourScheme, BuiltInScheme(SCHEME_OLD)));
        EXPECT_EQ(g_colourScheme.Cbg.Alpha(), 255);
    }
}

TEST_F(ConfigDialogGeneral, EveryColourLabelFitsUpToItsSwatches)
{
    auto dialog = MakeDialog(true);
    Pump(50);
    const struct
    {
        const char* text;
        int room;  // from the label to the first swatch after it
    } labels[] = {{"Window", 50},   {"Input", 50},     {"Select", 40}, {"Element1", 50},
                  {"Element2", 50}, {"Title Bar", 40}, {"Image BG", 50}};
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text);
        wxStaticText* label = nullptr;
        for (wxWindow* child : dialog->GetChildren()) {
            auto* text = dynamic_cast<wxStaticText*>(child);
            if (text && text->GetLabel() == l.text) label = text;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->GetTextExtent(l.text).x, l.room);
        EXPECT_LE(label->GetSize().x, l.room);
    }
    // The scheme popup's longest entry fits its label too.
    dialog->schemePopup->SetSelection(3);
    EXPECT_EQ(dialog->schemePopup->label->GetLabel(), "Lanterra bright");
    EXPECT_LE(dialog->schemePopup->label->GetTextExtent("Lanterra bright").x, dialog->schemePopup->label->GetSize().x);
}

TEST_F(ConfigDialogGeneral, FieldsSwitchesAndFolderChooser)
{
    auto dialog = MakeDialog();
    // The lights maximum lands in all four records.
    dialog->lightsMaxField->SetValue("0.5");
    // An emptied gamma keeps the previous value, a word too; "3" is 3.0.
    dialog->gammaField->SetValue("");
    dialog->gammaField->SetValue("abc");
    EXPECT_DOUBLE_EQ(dialog->gamma, 2.123456);
    dialog->gammaField->SetValue("3");
    // Two toggles of the browser switch leave it as it was; one of the sun switch flips it.
    Press(dialog.get(), ID_CFG_BROWSER_AT_START);
    EXPECT_EQ(dialog->browserAtStartBox->state, 0);
    Press(dialog.get(), ID_CFG_BROWSER_AT_START);
    Press(dialog.get(), ID_CFG_FIRST_LIGHT_SUN);
    EXPECT_EQ(dialog->firstLightIsSunBox->state, 0);

    // Typed text, then a cancelled chooser: the field shows the folder the dialog opened with.
    wxString startedAt;
    AnswerFolderDialog([&](const wxString& message, wxString& folder) {
        EXPECT_EQ(message, "Plugin path");
        startedAt = folder;
        return false;
    });
    dialog->pluginField->ChangeValue("/typed");
    Press(dialog.get(), ID_CFG_CHOOSE_PLUGIN_FOLDER);
    EXPECT_EQ(startedAt, "/opt/plugins");
    EXPECT_EQ(dialog->pluginField->GetValue(), "/opt/plugins");
    // An empty choice changes nothing either; a real one is taken as returned.
    AnswerFolderDialog([](const wxString&, wxString& folder) {
        folder.clear();
        return true;
    });
    Press(dialog.get(), ID_CFG_CHOOSE_PLUGIN_FOLDER);
    EXPECT_EQ(dialog->pluginField->GetValue(), "/opt/plugins");
    AnswerFolderDialog([](const wxString&, wxString& folder) {
        folder = "/home/me/plug ins";
        return true;
    });
    Press(dialog.get(), ID_CFG_CHOOSE_PLUGIN_FOLDER);
    EXPECT_EQ(dialog->pluginField->GetValue(), "/home/me/plug ins");

    Press(dialog.get(), ID_CFG_OK);
    for (int r = 0; r < 4; ++r) EXPECT_DOUBLE_EQ(g_mapSettings[r].SunMax, 0.5) << r;
    EXPECT_DOUBLE_EQ(g_globalGamma, 3.0);
    EXPECT_TRUE(g_browserAtStart);
    EXPECT_EQ(g_firstLightIsSun, 0);
    EXPECT_EQ(dialog->pluginFolder, "/home/me/plug ins");
    EXPECT_EQ(g_pluginFolder, "/opt/plugins"); // the caller takes it over
}

TEST_F(ConfigDialogGeneral, RemovingEveryFolderThenOkLeavesTheListEmpty)
{
    auto dialog = MakeDialog(true);
    MyTxtCanvas* list = dialog->folderList;
    for (int i = 0; i < 3; ++i) {
        SendMouse(list, wxEVT_LEFT_DOWN, 10, 5);
        SendMouse(list, wxEVT_LEFT_DOWN, 10, 5);
    }
    EXPECT_TRUE(list->folders.empty());
    EXPECT_FALSE(list->editField->IsShown());
    Press(dialog.get(), ID_CFG_OK);
    EXPECT_TRUE(g_collectionFolders.empty());
}

TEST_F(ConfigDialogGeneral, CloseBoxAndCancelEndTheModalLoopUnconfirmed)
{
    auto dialog = MakeDialog();
    const struct
    {
        const char* what;
        std::function<void()> end;
        int confirmed;
    } rows[] = {
        {"close box", [&] { dialog->Close(); }, 0},
        {"Cancel", [&] { Input().ClickAt(dialog->cancelButton, 5, 5); }, 0},
        // OK's forced close keeps the flag; a real click on the button.
        {"OK", [&] { Input().ClickAt(dialog->okButton, 5, 5); }, 1},
    };
    for (const auto& row : rows) {
        DuringModal step(row.end);
        EXPECT_NE(dialog->ShowModal(), 0) << row.what;
        EXPECT_FALSE(step.Forced()) << row.what;
        EXPECT_EQ(dialog->confirmed, row.confirmed) << row.what;
    }
}

TEST_F(ConfigDialogGeneral, PagesAndButtonRow)
{
    auto dialog = MakeDialog(true);
    // OK and Cancel side by side at the bottom right, on both pages.
    const wxSize client = dialog->GetClientSize();
    EXPECT_EQ(dialog->okButton->GetPosition().y, client.y - 28);
    EXPECT_EQ(dialog->cancelButton->GetPosition().y, client.y - 28);
    EXPECT_LT(dialog->cancelButton->GetRect().GetRight(), dialog->okButton->GetPosition().x);
    EXPECT_GT(dialog->okButton->GetRect().GetRight(), client.x - 40);
    // Four colour labels are wider in the default GTK font than the 50 pixels
    // (40 for "Title Bar") before their swatches, which cover their ends.
    const auto clippedLabel = [](wxWindow* a, wxWindow* b) {
        const wxString label = a->GetLabel();
        return dynamic_cast<MyColorButton*>(b) &&
               (label == "Element1" || label == "Element2" || label == "Title Bar" || label == "Image BG");
    };
    for (const wxString& fault : LayoutFaults(dialog.get(), clippedLabel)) ADD_FAILURE() << "general page: " << fault;

    EXPECT_TRUE(dialog->folderList->IsShown());
    EXPECT_FALSE(dialog->tonePopup->IsShown());
    Press(dialog.get(), ID_CFG_MAP_PAGE);
    EXPECT_FALSE(dialog->folderList->IsShown());
    EXPECT_FALSE(dialog->swatches[0]->IsShown());
    EXPECT_TRUE(dialog->tonePopup->IsShown());
    EXPECT_TRUE(dialog->okButton->IsShown());
    EXPECT_TRUE(dialog->mapPageButton->IsShown());
    Pump(30);
    for (const wxString& fault : LayoutFaults(dialog.get())) ADD_FAILURE() << "map page: " << fault;
    Press(dialog.get(), ID_CFG_GENERAL_PAGE);
    EXPECT_TRUE(dialog->folderList->IsShown());
    EXPECT_FALSE(dialog->blurField->IsShown());
}

TEST_F(ConfigDialogGeneral, RealClicksToggleTheCheckBoxAndTypeIntoTheGammaField)
{
    auto dialog = MakeDialog(true);
    Input input;
    input.ClickAt(dialog->browserAtStartBox, 5, 7);
    EXPECT_FALSE(dialog->browserAtStart);
    EXPECT_EQ(dialog->browserAtStartBox->state, 0);

    dialog->gammaField->SetFocus();
    dialog->gammaField->SelectAll();
    Pump(50);
    input.Type("1.8");
    EXPECT_EQ(dialog->gammaField->GetValue(), "1.8");
    EXPECT_DOUBLE_EQ(dialog->gamma, 1.8);
}

// Each number field typed for real and left by Tab: a text it cannot keep is
// told once and the field then shows what OK stores.
TEST_F(ConfigDialogGeneral, NumberFieldsShowWhatTheyKeepOnceTheirEditEnds)
{
    FakeUi ui;
    auto dialog = MakeDialog(true);
    Input input;
    const struct
    {
        wxTextCtrl* MyConfigDialog::*field;
        const char* typed;
        const char* shown;
        int told;  // messages so far
    } rows[] = {
        {&MyConfigDialog::gammaField, "abc", "2.1235", 1},
        {&MyConfigDialog::gammaField, "12,5", "12.0000", 2},
        {&MyConfigDialog::gammaField, "2.2x", "2.2000", 3},
        {&MyConfigDialog::lightsMaxField, "1e30", "1000000000.0000", 4},  // not 1e3, typed on the way
        {&MyConfigDialog::lightsMaxField, "-0", "-0", 4},
        {&MyConfigDialog::gammaField, "1.5", "1.5", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        wxTextCtrl* field = (*dialog).*row.field;
        input.TypeOverAndTab(field, row.typed);
        EXPECT_EQ(field->GetValue(), row.shown);
        EXPECT_EQ(ui.Count(FakeUi::ShowError), row.told);
        EXPECT_EQ(FieldScrollOffset(field), 0);
    }
    ASSERT_EQ(ui.Count(FakeUi::ShowError), 4);
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[1].text, "\"12,5\" is not a number the field can hold.\nIt holds 12.0000.");
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[3].text,
              "\"1e30\" is beyond what the field can hold (-1000000000 to 1000000000).\nIt holds 1000000000.0000.");
    Press(dialog.get(), ID_CFG_OK);
    EXPECT_EQ(g_globalGamma, 1.5);
    EXPECT_EQ(g_mapSettings[MAP_ICON].SunMax, 0.0);
    EXPECT_FALSE(std::signbit(g_mapSettings[MAP_ICON].SunMax));
}
