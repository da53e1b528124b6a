// The main window's configuration commands under Xvfb: the first-run dialog,
// the file its OK writes, the start-up read, and the about box.
#include "config/AboutDialog.h"
#include "config/ConfigDialog.h"
#include "config/ConfigFile.h"
#include "config/FolderList.h"
#include "editor/App.h"
#include "editor/MainFrame.h"
#include "sets/TextFiles.h"
#include "settings/ConfigValues.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/Checkbox.h"
#include "widgets/ColourSwatch.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>

using namespace testsupport;

namespace {

// Each test gets its own temporary folder, a main frame that is never shown here, and
// configuration globals set back to their defaults. The settings are globals shared by the whole
// test program, so ResetConfiguration runs both before and after a test; otherwise one test's
// gamma or folder list would leak into the next.
class FrameConfiguration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetConfiguration();
        UseBuiltSkins();
        frame = new MyFrame("Lanterra");
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, so events have to run before the
        // frame is really gone.
        frame->Destroy();
        Pump(20);
        ResetConfiguration();
    }
    wxString ConfigPath() const { return dir.File("lT.ini"); }
    std::vector<wxString> FileLines() const
    {
        std::vector<wxString> lines;
        ReadTextFileLines(ConfigPath(), lines);
        return lines;
    }
    // Compares whole lines, so a test must give the exact spacing and number format of the file,
    // such as "SunMax = 0.250000".
    static bool Has(const std::vector<wxString>& lines, const wxString& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TempDir dir;
    MyFrame* frame = nullptr;
};

// Gives null both when no such dialog is open and when the open one has another class. The steps
// then return early, so each test needs a check outside its step to notice that nothing was done.
MyConfigDialog* OpenConfigDialog()
{
    return dynamic_cast<MyConfigDialog*>(OpenModalDialog("ConfigDialog"));
}

} // namespace

TEST_F(FrameConfiguration, FirstRunCancelledCreatesNoFileAndKeepsTheDefaults)
{
    bool sawDialog = false;
    // The step has to exist before the load below, because that call does not return until the
    // modal dialog is closed.
    DuringModal step([&] {
        MyConfigDialog* dialog = OpenConfigDialog();
        if (!dialog) return;
        sawDialog = true;
        EXPECT_EQ(dialog->GetTitle(), "Lanterra Config");
        EXPECT_FALSE(frame->IsShown()); // the dialog comes before the main window
        // A value unlike the default, so that the gamma of 2.2 checked afterwards shows that
        // Cancel dropped the edit.
        dialog->gammaField->SetValue("9");
        Press(dialog, ID_CFG_CANCEL);
    });
    frame->LoadConfigurationFrom(dir.Path());
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(step.Forced());
    EXPECT_FALSE(wxFileName::FileExists(ConfigPath()));
    EXPECT_DOUBLE_EQ(g_globalGamma, 2.2);
    EXPECT_EQ(frame->m_appFolder, dir.Path());
}

TEST_F(FrameConfiguration, FirstRunOkWritesTheFileAndTheCallerTakesItsShare)
{
    DuringModal step([&] {
        MyConfigDialog* dialog = OpenConfigDialog();
        if (!dialog) return;
        dialog->gammaField->SetValue("3");
        dialog->lightsMaxField->SetValue("0.25");
        dialog->swatches[1]->colour = wxColour(255, 0, 0); // Cbg
        dialog->pluginField->ChangeValue("/opt/plug");
        MyTxtCanvas* list = dialog->folderList;
        list->Press(10, 5, list->GetClientSize().x, false); // the plus icon of the empty list
        list->EditText("/sets/a");
        // The first folder now fills the top row and the plus icon sits one row lower, hence y 22
        // instead of 5.
        list->Press(10, 22, list->GetClientSize().x, false);
        list->EditText("/sets/b");
        Press(dialog, ID_CFG_OK);
    });
    frame->LoadConfigurationFrom(dir.Path());
    EXPECT_FALSE(step.Forced());
    ASSERT_TRUE(wxFileName::FileExists(ConfigPath()));
    const std::vector<wxString> lines = FileLines();
    EXPECT_TRUE(Has(lines, "Igamma = 3.000000"));
    EXPECT_TRUE(Has(lines, "Cbg = 255,0,0"));
    EXPECT_TRUE(Has(lines, "plugDir = /opt/plug"));
    EXPECT_TRUE(Has(lines, "SunMax = 0.250000"));
    // Stops the test here when the file is too short, since the next two checks index into it.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "QavelDir = /sets/a");
    EXPECT_EQ(lines[1], "QavelDir = /sets/b");
    EXPECT_EQ(g_currentCollectionFolder, "/sets/a");
    EXPECT_EQ(g_pluginFolder, "/opt/plug");
    EXPECT_FLOAT_EQ(frame->m_sunMax, 0.25f);

    // The next start reads the file and opens no dialog.
    ResetConfiguration();
    // This value lives in the frame, not in the globals. Moving it away from 0.25 means the last
    // check can only pass if the second load takes it from the file.
    frame->m_sunMax = 1.0f;
    bool sawDialog = false;
    DuringModal none([&] { sawDialog = OpenModalDialog("ConfigDialog") != nullptr; });
    frame->LoadConfigurationFrom(dir.Path());
    // Without this wait the step might never have run, and sawDialog would be false without
    // proving anything.
    Pump(150); // let the timer look for a dialog
    EXPECT_FALSE(sawDialog);
    EXPECT_DOUBLE_EQ(g_globalGamma, 3.0);
    EXPECT_EQ(g_collectionFolders.size(), 2u);
    EXPECT_FLOAT_EQ(frame->m_sunMax, 0.25f);
}

// Going through the dialog may round a value once, but a second OK must not change it again. Here
// 1.23456 becomes 1.2346 and is written as 1.234600, and the second run has to write the same
// text.
TEST_F(FrameConfiguration, ConfirmingTwiceWithoutChangesGivesTheSameFile)
{
    g_collectionFolders = {"/sets/a", ""};
    g_mapSettings[MAP_BACKGROUND].Tone1Val = 1.23456;
    std::vector<wxString> first;
    for (int run = 0; run < 2; ++run) {
        DuringModal step([&] {
            if (MyConfigDialog* dialog = OpenConfigDialog()) Press(dialog, ID_CFG_OK);
        });
        EXPECT_TRUE(frame->RunConfigurationDialog(ConfigPath()));
        if (run == 0) first = FileLines();
    }
    EXPECT_EQ(FileLines(), first);
    EXPECT_TRUE(Has(first, "QavelDir = ")); // an empty folder is kept as written
    EXPECT_TRUE(Has(first, "BGTone1Val = 1.234600"));
}

TEST_F(FrameConfiguration, AConfigurationThatCannotBeWrittenIsToldAtEachOk)
{
    // The program's log, as start-up installs it, with the event loop running.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    FakeUi ui;
    wxLog* previous = wxLog::SetActiveTarget(new ReportLog);
    // A folder with the configuration file's name makes writing that file fail.
    ASSERT_TRUE(wxFileName::Mkdir(ConfigPath()));
    for (int run = 1; run <= 2; ++run) {
        DuringModal step([&] {
            if (MyConfigDialog* dialog = OpenConfigDialog()) Press(dialog, ID_CFG_OK);
        });
        // The result tells that OK was pressed, not that the file was written: it is true here
        // although the write fails.
        EXPECT_TRUE(frame->RunConfigurationDialog(ConfigPath()));
        wxLog::FlushActive();
        Pump(100);
        // The count has to grow with each run, 1 and then 2, so a repeated failure must be
        // reported again and not swallowed as a duplicate.
        ASSERT_EQ(ui.Count(FakeUi::ShowError), run) << "OK number " << run;
        EXPECT_TRUE(ui.Calls(FakeUi::ShowError).back().text.StartsWith("The configuration could not be written"));
    }
    // SetActiveTarget hands back the log installed above, which the test owns and deletes, while
    // the earlier log becomes active again.
    delete wxLog::SetActiveTarget(previous);
}

TEST_F(FrameConfiguration, AboutBoxShowsWholeOnADesktopClosesOnAClickAndLeavesNoWindowBehind)
{
    MyAboutDialog::SetPictureFolder(wxString(LANTERRA_BUILD_DIR) + "/img");
    wxImage picture(wxString(LANTERRA_BUILD_DIR) + "/img/about.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), wxSize(350, 450));
    // Taken before the first box opens. Three rounds follow, so a box left behind each time would
    // show as a higher count at the end.
    const size_t windowsBefore = wxTopLevelWindows.GetCount();

    for (int i = 0; i < 3; ++i) {
        // The expectations sit inside the step, which returns early without a dialog; this flag
        // keeps such a run from passing unnoticed.
        bool checked = false;
        DuringModal step([&] {
            wxDialog* about = OpenModalDialog("About");
            if (!about) return;
            checked = true;
            EXPECT_TRUE(about->HasFlag(wxSTAY_ON_TOP));
            EXPECT_FALSE(about->HasFlag(wxCAPTION));
            EXPECT_EQ(about->GetClientSize(), wxSize(350, 450));
            about->Update();
            Pump(100);
            // Away from the text lines the picture shows as it is.
            const wxImage shot = Grab(about);
            for (const wxPoint& p : {wxPoint(340, 50), wxPoint(300, 350)})
                EXPECT_TRUE(SameRgb(PixelAt(shot, p.x, p.y),
                                    wxColour(picture.GetRed(p.x, p.y), picture.GetGreen(p.x, p.y),
                                             picture.GetBlue(p.x, p.y))))
                    << p.x << "," << p.y;
            // Dark text over the light part of the picture.
            bool text = false;
            // One dark pixel on either of the two rows is enough, and the scan stops at the first
            // it finds.
            for (int x = 10; x < 200 && !text; ++x)
                text = PixelAt(shot, x, 190).Red() < 100 || PixelAt(shot, x, 191).Red() < 100;
            EXPECT_TRUE(text);
            Input input;
            input.ClickAt(about, 20, 195); // on a text line
        });
        wxCommandEvent event(wxEVT_MENU, wxID_ABOUT);
        frame->OnAbout(event);
        EXPECT_TRUE(checked);
        EXPECT_FALSE(step.Forced()) << "the click did not close the box";
    }
    // Lets pending window deletions finish before the count is compared.
    Pump(50);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windowsBefore);
}

namespace {
// Presses Tab until `target` has the focus, as a user would; false when it
// never gets it.
bool TabTo(Input& input, wxWindow* target)
{
    std::string visited;
    // The focus is tested before each key, so a target that already has it costs no Tab. The limit
    // of 60 ends the search when the target is not in the tab order.
    for (int i = 0; i < 60 && wxWindow::FindFocus() != target; ++i) {
        input.Char(WXK_TAB);
        wxWindow* focus = wxWindow::FindFocus();
        // Collects the class and position of each stop, so a failure tells which way the focus
        // went.
        visited += focus ? std::string(wxString(focus->GetClassInfo()->GetClassName()).utf8_str()) + "@" +
                               std::to_string(focus->GetPosition().x) + "," + std::to_string(focus->GetPosition().y) + " "
                         : std::string("none ");
    }
    if (wxWindow::FindFocus() != target) ADD_FAILURE() << "Tab visited " << visited;
    return wxWindow::FindFocus() == target;
}
} // namespace

TEST_F(FrameConfiguration, FirstRunOnADesktopByTabSpaceAndReturnAloneAddsAFolderAndChangesASwitch)
{
    // Kept because OK overwrites the global; the test expects the opposite of this value,
    // whichever it was.
    const bool browserAtStart = g_browserAtStart;
    DuringModal step(
        [&] {
            MyConfigDialog* dialog = OpenConfigDialog();
            if (!dialog) return;
            Pump(200);
            Input input;
            input.MoveTo(dialog, 5, 5); // keys go under the pointer without a window manager
            dialog->Raise(); // over any window an earlier test left on screen
            // A failed ASSERT leaves only this step, not the test, so the checks after the load
            // still run.
            ASSERT_TRUE(GiveKeyboardTo(dialog->GetTitle()));
            ASSERT_TRUE(TabTo(input, dialog->folderList));
            EXPECT_EQ(CountShownFrame(dialog->folderList, g_colourScheme.Cinputsel).ringMissing, 0) << "focus mark";
            // The last row is the plus icon's: Space there adds a folder to type.
            input.Char(WXK_DOWN);
            input.Char(WXK_SPACE);
            // The new row must take the focus by itself, or the typed path would go elsewhere.
            ASSERT_EQ(wxWindow::FindFocus(), dialog->folderList->editField);
            input.Type("/sets/k");
            // Tab also leaves the folder's edit field, and the typed text must survive that to
            // reach the file.
            ASSERT_TRUE(TabTo(input, dialog->browserAtStartBox));
            input.Char(WXK_SPACE);
            // The focus is still on the check box here, so Return has to mean OK for the dialog
            // and not another switch of the box.
            input.Char(WXK_RETURN);
        },
        300, [] { return OpenConfigDialog() != nullptr; });
    frame->LoadConfigurationFrom(dir.Path());
    EXPECT_TRUE(step.Ran());
    EXPECT_FALSE(step.Forced()) << "Return did not give OK";
    ASSERT_TRUE(wxFileName::FileExists(ConfigPath()));
    const std::vector<wxString> lines = FileLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "QavelDir = /sets/k");
    EXPECT_TRUE(Has(lines, wxString::Format("Bstart = %d", browserAtStart ? 0 : 1)));
    EXPECT_EQ(g_browserAtStart, !browserAtStart);
}

TEST_F(FrameConfiguration, ReturnAfterAClickOnACheckBoxOnADesktopGivesOkWithTheBoxAsClicked)
{
    const bool browserAtStart = g_browserAtStart;
    // Neither 0 nor 1, so the comparison below fails if the step never reaches the click.
    int boxState = -1;
    DuringModal step(
        [&] {
            MyConfigDialog* dialog = OpenConfigDialog();
            if (!dialog) return;
            Pump(200);
            Input input;
            input.ClickAt(dialog->browserAtStartBox, 5, 7);
            // Read before Return, to tell a click that did not switch the box from a Return that
            // switched it back.
            boxState = dialog->browserAtStartBox->state;
            input.Char(WXK_RETURN);
        },
        300, [] { return OpenConfigDialog() != nullptr; });
    frame->LoadConfigurationFrom(dir.Path());
    EXPECT_TRUE(step.Ran());
    EXPECT_FALSE(step.Forced()) << "Return did not give OK";
    EXPECT_EQ(boxState, browserAtStart ? 0 : 1);
    EXPECT_EQ(g_browserAtStart, !browserAtStart);
    EXPECT_TRUE(Has(FileLines(), wxString::Format("Bstart = %d", browserAtStart ? 0 : 1)));
}
