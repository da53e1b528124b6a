// The real browser run from the main window: the Browse menu item and the
// start-up loop go through the set-browser runner, and the main window acts
// on what the browser leaves.
#include "browser/BrowserDialog.h"
#include "browser/BrowserModal.h"
#include "editor/App.h"
#include "editor/MainFrame.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/CollectionFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/IconButton.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// Runs the real browser dialog from the main window, with the modal loop replaced by a function
// that shows the dialog and lets the test act on it. Each opening of the browser takes the next
// entry of steps, and the test then checks what the main window made of the result. A test must
// therefore fill steps before it calls Browse or RunStartup, and must call Frame before Browse.
class FromMainWindow : public SkinnedTest
{
protected:
    void SetUp() override
    {
        SkinnedTest::SetUp();
        SetConfigurationDefaults();
        UiServices services;
        services.runSetBrowser = RunSetBrowserDialog;
        InstallUiServices(services);
        // Each run of the browser: shown (real input needs it on screen),
        // then the test's step for that run acts on it through its controls.
        SetBrowserModalRunner([this](wxDialog& dialog) {
            auto* browser = dynamic_cast<MyBD*>(&dialog);
            EXPECT_NE(browser, nullptr);
            // Counts every opening, even one without a step, so a check of runs also catches a
            // browser nobody expected. Such an opening is cancelled below and reported as a
            // failure.
            const size_t run = runs++;
            dialog.Move(20, 20);
            dialog.Show();
            Pump(150);
            if (browser && run < steps.size()) steps[run](*browser);
            // A step that left the browser open is a test fault; Cancel it.
            EXPECT_FALSE(dialog.IsShown()) << "run " << run;
            if (dialog.IsShown()) Press(&dialog, ID_BROWSER_CANCEL);
            // The same value is returned whichever button closed the dialog, so the main window
            // has to learn the outcome from what the browser leaves behind.
            return int(wxID_OK);
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it must be gone before the fixture is.
        SetBrowserModalRunner(nullptr);
        InstallUiServices(UiServices());
        // A frame made by Frame belongs to m_shown, and m_frame only points at it. Only a frame
        // that came from RunStartup, with m_shown empty, is destroyed directly; doing both would
        // destroy one frame twice.
        if (m_shown) m_shown.reset();
        else if (m_frame) m_frame->Destroy();
        // Destroying a top-level window is finished later by the event loop, so it is given time
        // to run.
        Pump(30);
        SetConfigurationDefaults();
    }

    MyFrame* Frame()
    {
        m_shown = std::make_unique<ShownFrame>();
        m_frame = m_shown->get();
        return m_frame;
    }

    void Browse()
    {
        SendCommand(m_frame, wxEVT_MENU, ID_BROWSE_SETS);
        Pump(20);
    }

    std::vector<std::function<void(MyBD&)>> steps;
    size_t runs = 0;
    Input input;
    std::unique_ptr<ShownFrame> m_shown;
    MyFrame* m_frame = nullptr;
};

std::string NamedSet(const char* name) { return std::string("[Header]\r\nName = \"") + name + "\"\r\n"; }

} // namespace

TEST_F(FromMainWindow, MenuBrowserListsTheCollectionAndADoubleClickOpensTheSet)
{
    Collection c;
    c.AddSet("Beach", "beach.ibl", NamedSet("Beach"));
    const wxString dunes = c.AddSet("Dunes", "dunes.ibl", NamedSet("Dunes"));
    g_collectionFolders = {c.Folder()};
    g_currentCollectionFolder = c.Folder();
    MyFrame* f = Frame();
    // A failed ASSERT only leaves this lambda, not the test. The browser then stays open and the
    // runner cancels it.
    steps = {[&](MyBD& b) {
        EXPECT_EQ(b.GetParent(), f);
        EXPECT_EQ(b.GetTitle(), "Browse");
        ASSERT_EQ(b.list->setCount, 2);
        EXPECT_EQ(b.list->records[1].setName, "Dunes");
        // One row height plus 30 lands in the second row, which holds Dunes.
        input.DoubleClickAt(b.list, 150, kBrowseRowHeight + 30);
    }};
    Browse();
    EXPECT_EQ(runs, 1u);
    EXPECT_EQ(f->m_setPath, dunes);
    EXPECT_EQ(f->m_setFolder, c.SetFolder("Dunes"));
    EXPECT_EQ(f->m_hasSetPath, 1);
    EXPECT_EQ(f->m_header.Name, "Dunes");
}

TEST_F(FromMainWindow, NewResetsTheEditorAndCancelKeepsTheSet)
{
    Collection c;
    const wxString beach = c.AddSet("Beach", "beach.ibl", NamedSet("Beach"));
    g_collectionFolders = {c.Folder()};
    g_currentCollectionFolder = c.Folder();
    MyFrame* f = Frame();
    f->ReadSetFile(beach, c.SetFolder("Beach"));
    f->m_setPath = beach;
    ASSERT_EQ(f->m_header.Name, "Beach");

    steps = {[&](MyBD& b) { input.ClickAt(b.cancelButton, 10, 10); }};
    Browse();
    EXPECT_EQ(f->m_header.Name, "Beach");
    EXPECT_EQ(f->m_hasSetPath, 1);

    // The counter picks the step, so without this reset the second browser would look for steps[1]
    // in a list of one and get no step.
    runs = 0;
    steps = {[&](MyBD& b) { input.ClickAt(b.newButton, 8, 8); }};
    Browse();
    EXPECT_EQ(runs, 1u);
    EXPECT_TRUE(f->m_header.Name.empty());
    EXPECT_EQ(f->m_hasSetPath, 0);
}

TEST_F(FromMainWindow, CollectionSwitchOpensABrowserOnTheNewCollection)
{
    Collection first, second;
    first.AddSet("a", "a.ibl", NamedSet("A"));
    second.AddSet("x", "x.ibl", NamedSet("X"));
    second.AddSet("y", "y.ibl", NamedSet("Y"));
    g_collectionFolders = {first.Folder(), second.Folder()};
    g_currentCollectionFolder = first.Folder();
    Frame();
    // The first step picks the other collection and then presses Cancel, yet a second browser must
    // follow, already on the new collection with its two sets.
    steps = {
        [&](MyBD& b) {
            EXPECT_EQ(b.list->setCount, 1);
            Pick(b.collectionPopup, 1);
            Press(&b, ID_BROWSER_CANCEL);
        },
        [&](MyBD& b) {
            EXPECT_EQ(b.collectionPopup->selection, 1);
            EXPECT_EQ(b.list->setCount, 2);
            // Checked before any button is pressed: the new browser starts from the cancel result
            // and carries nothing over from the first.
            EXPECT_EQ(b.m_result, BROWSE_CANCEL);
            Press(&b, ID_BROWSER_CANCEL);
        },
    };
    Browse();
    EXPECT_EQ(runs, 2u);
    EXPECT_EQ(g_collectionIndex, 1);
}

TEST_F(FromMainWindow, StartupWithTheBrowserSwitchShowsTheBrowserFirst)
{
    Collection c;
    const wxString set = c.AddSet("Beach", "beach.ibl", NamedSet("Beach"));
    // A program folder of its own: the skins and a configuration file.
    testsupport::TempDir program;
    ASSERT_TRUE(wxFileName::Mkdir(program.File("img")));
    wxArrayString skins;
    wxDir::GetAllFiles(wxString(LANTERRA_BUILD_DIR) + "/img", &skins, "*.png", wxDIR_FILES);
    // GetAllFiles returns full paths, so only the file name is kept for the copy.
    for (const wxString& file : skins) wxCopyFile(file, program.File("img/" + wxFileName(file).GetFullName()));
    // Bstart = 1 asks for the browser at start-up, and the folder line gives it the collection to
    // list.
    testsupport::PutFile(program.File("lT.ini"), "QavelDir = " + std::string(c.Folder().utf8_str()) +
                                                     "\r\nBstart = 1\r\n");
    steps = {[&](MyBD& b) {
        ASSERT_NE(b.GetParent(), nullptr);
        EXPECT_FALSE(b.GetParent()->IsShown()) << "the main window comes after the browser";
        ASSERT_EQ(b.list->setCount, 1);
        input.DoubleClickAt(b.list, 150, 30);
    }};
    // The browser opens inside this call, so its step had to be set first. The frame is created
    // there too and is left for TearDown to destroy.
    m_frame = RunStartup(program.Path(), {program.File("lanterra")});
    ASSERT_NE(m_frame, nullptr);
    EXPECT_EQ(runs, 1u);
    EXPECT_TRUE(m_frame->IsShown());
    EXPECT_EQ(m_frame->m_setPath, set);
    EXPECT_EQ(m_frame->m_header.Name, "Beach");
}
