// Escape in each dialog the main window's keys open: the configuration, the
// about box, the set browser and the import dialog left empty by a cancelled
// file choice close as their Cancel (or, without one, their close box) does,
// and nothing changes.
#include "browser/BrowserDialog.h"
#include "config/ConfigDialog.h"
#include "editor/FrameIds.h"
#include "import/ImportRunner.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

using namespace testsupport;

using DialogKeys = SkinnedTest;

TEST_F(DialogKeys, EscapeClosesEveryDialogOfTheMainWindowAndChangesNothing)
{
    SetFolder dir;
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->ReadSetFile(dir.SetFile(), dir.Path());
    const wxString name = f->m_header.Name;
    FakeUi ui;
    ui.services.runSetBrowser = RunSetBrowserDialog;
    ui.services.runHdrImport = RunImportDialog;  // its file choice is cancelled
    ui.Install();
    const bool browserAtStart = g_browserAtStart;

    const struct
    {
        const char* what;
        int key;
        int modifiers;
    } rows[] = {
        {"configuration", 'c', wxMOD_ALT},
        {"about box", WXK_F1, wxMOD_NONE},
        {"browser", 'b', wxMOD_ALT},
        {"import dialog", 'n', wxMOD_ALT},
    };
    Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        wxString opened;
        DuringModal step(
            [&] {
                wxDialog* dialog = RunningModalDialog();
                opened = dialog->GetName();
                Pump(200);
                // A change in the dialog that Cancel must drop.
                if (auto* config = dynamic_cast<MyConfigDialog*>(dialog)) Press(config, ID_CFG_BROWSER_AT_START);
                if (auto* browser = dynamic_cast<MyBD*>(dialog)) input.ClickOn(browser->filterField);
                input.MoveTo(dialog, 100, 100);
                input.Char(WXK_ESCAPE);
            },
            300, [] { return RunningModalDialog() != nullptr; });
        input.MoveTo(f, 300, 200);
        input.Char(row.key, row.modifiers);
        EXPECT_TRUE(step.Ran());
        EXPECT_FALSE(step.Forced()) << "Escape left the " << row.what << " (" << opened << ") open";
        EXPECT_EQ(RunningModalDialog(), nullptr);
        EXPECT_EQ(g_browserAtStart, browserAtStart);
        EXPECT_EQ(f->m_header.Name, name);
        EXPECT_EQ(f->m_hasSetPath, 1);
        EXPECT_EQ(f->m_setPath, dir.SetFile());
    }
}

// Return in the same dialogs does OK where there is one and nothing where
// there is none or it has nothing to act on (the about box, the import dialog
// left empty, the browser with no set selected).
TEST_F(DialogKeys, ReturnIsOkOrNothingInEveryDialogOfTheMainWindow)
{
    SetFolder dir;
    ShownFrame frame;
    frame->Raise();
    MyFrame* f = frame.get();
    f->ReadSetFile(dir.SetFile(), dir.Path());
    FakeUi ui;
    ui.services.runSetBrowser = RunSetBrowserDialog;
    ui.services.runHdrImport = RunImportDialog; // its file choice is cancelled
    ui.Install();

    const struct
    {
        const char* what;
        int key;
        int modifiers;
        bool closesOnReturn; // the dialog has an OK
    } rows[] = {
        {"configuration", 'c', wxMOD_ALT, true},
        {"about box", WXK_F1, wxMOD_NONE, false},
        {"browser", 'b', wxMOD_ALT, false},
        {"import dialog", 'n', wxMOD_ALT, false},
    };
    Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DuringModal step(
            [&] {
                wxDialog* dialog = RunningModalDialog();
                Pump(200);
                input.MoveTo(dialog, 3, 3);
                input.Char(WXK_RETURN);
            },
            300, [] { return RunningModalDialog() != nullptr; });
        input.MoveTo(f, 300, 200);
        input.Char(row.key, row.modifiers);
        EXPECT_TRUE(step.Ran());
        EXPECT_EQ(step.Forced(), !row.closesOnReturn);
        EXPECT_EQ(RunningModalDialog(), nullptr);
    }
}
