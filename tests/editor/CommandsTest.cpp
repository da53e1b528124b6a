// The set commands and closing: Open through the "Load Qavel" dialog, the
// browser loop and the HDR import through fake dialogs, the quit question on
// Exit and the close box, and what the folder and web commands launch.
#include "editor/HelpPages.h"
#include "sets/SetFileFormat.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/PopupList.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <vector>

using namespace testsupport;

namespace {

// Saves the global collection settings before each test and puts them back afterwards, so tests
// may overwrite them freely without changing what a later test starts from.
class Commands : public SkinnedTest
{
protected:
    void SetUp() override
    {
        SkinnedTest::SetUp();
        m_folders = g_collectionFolders;
        m_current = g_currentCollectionFolder;
        m_index = g_collectionIndex;
    }
    void TearDown() override
    {
        g_collectionFolders = m_folders;
        g_currentCollectionFolder = m_current;
        g_collectionIndex = m_index;
    }

    std::vector<wxString> m_folders;
    wxString m_current;
    int m_index = 0;
};

// A shown main window that the test itself may close; it tells when it is gone.
struct ClosableFrame
{
    // Builds the window in the state the program has after start-up. The m_startupDone flag has to
    // be set, because with 0 the window refuses to close.
    ClosableFrame()
    {
        SetDefaultColours();
        frame = new MyFrame("Lanterra");
        frame->m_startupDone = 1;
        frame->StartEmptySet();
        frame->RefreshEditor();
        frame->Show();
        // Destroy events of child windows travel up to the frame as well, so only the frame's own
        // event counts. The handler captures this, so a ClosableFrame must stay where it was
        // built.
        frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame) destroyed = true;
            e.Skip();
        });
        Pump(100);
    }
    // Tests destroyed first, because the frame pointer may no longer be used once the window is
    // gone. Destroying a top-level window is deferred, so the events are pumped to let it finish
    // before the next test.
    ~ClosableFrame()
    {
        if (!destroyed && !frame->IsBeingDeleted()) frame->Destroy();
        Pump(20);
    }
    // The order of the two checks matters: once destroyed is true the frame is not touched. A
    // window whose deletion is only pending already counts as gone.
    bool Gone() const { return destroyed || frame->IsBeingDeleted(); }

    MyFrame* frame;
    bool destroyed = false;
};

} // namespace

TEST_F(Commands, OpenReadsTheChosenSetAndTiesItToItsFileOnlyWhenRead)
{
    SetFolder dir;
    g_currentCollectionFolder = dir.Path();
    const wxString sdr = dir.Write("old style.sdr", HarbourSetText());
    const wxString missing = dir.File("gone.ibl");

    ShownFrame frame;
    MyFrame* f = frame.get();
    // A made-up current set, so that a cancelled dialog, which must keep these values, can be told
    // from a failed read, which must drop the tie to the file.
    f->m_setPath = "/elsewhere/current.ibl";
    f->m_setFolder = "/elsewhere";
    f->m_hasSetPath = 1;

    FakeUi ui;
    // Cancel changes nothing.
    SendCommand(f, wxEVT_MENU, ID_OPEN_SET);
    ASSERT_EQ(ui.Count(FakeUi::ChooseFile), 1);
    const FakeUi::Call asked = ui.calls[0];
    EXPECT_EQ(asked.parent, f);
    EXPECT_EQ(asked.request.title, "Load Qavel");
    // The label names only *.ibl, but the pattern behind it admits *.sdr too, which the last part
    // of this test relies on.
    EXPECT_EQ(asked.request.wildcard, "Qavel files (*.ibl)|*.ibl;*.sdr");
    EXPECT_EQ(asked.request.folder, dir.Path());
    EXPECT_EQ(asked.request.mode, FileRequest::OPEN);
    EXPECT_EQ(f->m_setPath, "/elsewhere/current.ibl");
    EXPECT_EQ(f->m_hasSetPath, 1);

    // A file that cannot be read is not the set's file: Save asks.
    ui.file = missing;
    SendCommand(f, wxEVT_MENU, ID_OPEN_SET);
    EXPECT_EQ(f->m_hasSetPath, 0);
    EXPECT_NE(f->m_setPath, missing);
    ASSERT_EQ(ui.Count(FakeUi::ShowError), 1);
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[0].text, "The Qavel\n" + missing + "\ncannot be read.");

    // A ".sdr" set reads like any other and is saved back to its own path.
    ui.file = sdr;
    SendCommand(f, wxEVT_MENU, ID_OPEN_SET);
    EXPECT_EQ(f->m_header.Name, "Harbour");
    EXPECT_EQ(f->m_setPath, sdr);
    EXPECT_EQ(f->m_setFolder, dir.Path());
    EXPECT_EQ(f->m_hasSetPath, 1);
    // SetValue sends the text event just as typing does, which is how the new name gets from the
    // field into the header that Save writes.
    f->m_nameText->SetValue("Harbour 2");
    // With no file to answer, a Save that wrongly asked would be cancelled and would raise the
    // ChooseFile count from 3 (cancelled, missing, old style) to 4.
    ui.file.clear();
    SendCommand(f, wxEVT_MENU, ID_SAVE_SET);
    SetFileData saved;
    ASSERT_TRUE(LoadSetFile(sdr, saved));
    EXPECT_EQ(saved.header.Name, "Harbour 2");
    EXPECT_FALSE(wxFileName::FileExists(missing));
    EXPECT_EQ(ui.Count(FakeUi::ChooseFile), 3);  // Save wrote without asking
}

TEST_F(Commands, AFileThatIsNoSetIsToldOnceAndSaveLeavesItAsItWas)
{
    TempDir dir;
    g_currentCollectionFolder = dir.Path();
    std::string noise(4096, '\0');
    unsigned state = 12345;
    // A fixed seed gives the same bytes on every run. Unsigned arithmetic wraps by definition, and
    // the shift by 23 keeps the generator's upper bits, of which the cast takes the low eight.
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 23);
    const wxString path = dir.File("noise.ibl");
    testsupport::PutFile(path, noise);

    ShownFrame frame;
    MyFrame* f = frame.get();
    FakeUi ui;
    ui.file = path;
    SendCommand(f, wxEVT_MENU, ID_OPEN_SET);
    ASSERT_EQ(ui.Count(FakeUi::ShowError), 1);
    EXPECT_EQ(ui.Calls(FakeUi::ShowError)[0].text, "The file\n" + path + "\nis not a Qavel set file.");
    EXPECT_EQ(f->m_hasSetPath, 0);

    // Save asks for a name; cancelled, it writes nothing anywhere.
    ui.file.clear();
    SendCommand(f, wxEVT_MENU, ID_SAVE_SET);
    // One call for the Open and one for this Save: the failed read left m_hasSetPath at 0, so Save
    // has no file to write to and must ask.
    ASSERT_EQ(ui.Count(FakeUi::ChooseFile), 2);
    EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[1].request.mode, FileRequest::SAVE_ASKING_TO_REPLACE);
    EXPECT_EQ(testsupport::FileBytes(path), noise);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 1);
}

TEST_F(Commands, TheBrowserRunsAgainWhileItAsksToAndActsOnItsResult)
{
    SetFolder dir;
    const wxString set = dir.SetFile();
    ShownFrame frame;
    MyFrame* f = frame.get();

    std::vector<SetBrowserOutcome> script;
    size_t shown = 0;
    FakeUi ui;
    // Each call plays the next entry of the script. Script and counter are captured by reference,
    // so the steps below can refill them, and a call past the end gets a default outcome instead
    // of reading beyond the vector.
    ui.services.runSetBrowser = [&](wxWindow* parent) {
        EXPECT_EQ(parent, f);
        return shown < script.size() ? script[shown++] : SetBrowserOutcome();
    };
    // Needed because a service function was replaced; tests that only change answers such as
    // ui.file or ui.yes do without it.
    ui.Install();
    auto outcome = [](int code, BrowseResult result, const wxString& path = {}, const wxString& folder = {}) {
        SetBrowserOutcome o;
        o.modalCode = code;
        o.result = result;
        o.chosenPath = path;
        o.chosenFolder = folder;
        return o;
    };

    // Three reopen results and then a cancel make four showings, and no set gets tied to the
    // window.
    script = {outcome(wxID_OK, BROWSE_REOPEN), outcome(wxID_OK, BROWSE_REOPEN), outcome(wxID_OK, BROWSE_REOPEN),
              outcome(wxID_CANCEL, BROWSE_CANCEL)};
    SendCommand(f, wxEVT_MENU, ID_BROWSE_SETS);
    EXPECT_EQ(shown, 4u);
    EXPECT_EQ(f->m_hasSetPath, 0);

    shown = 0;
    script = {outcome(wxID_OK, BROWSE_OPEN, set, dir.Path())};
    EXPECT_EQ(f->RunBrowser(), BROWSE_OPEN);
    EXPECT_EQ(f->m_header.Name, "Harbour");
    EXPECT_EQ(f->m_setPath, set);
    EXPECT_EQ(f->m_setFolder, dir.Path());
    EXPECT_EQ(f->m_hasSetPath, 1);

    // A loop that ended without a code is no choice, whatever the result says.
    shown = 0;
    // The result says "new" but the modal code is 0, so the set opened in the step before must
    // still be there.
    script = {outcome(0, BROWSE_NEW)};
    EXPECT_EQ(f->RunBrowser(), BROWSE_CANCEL);
    EXPECT_EQ(f->m_header.Name, "Harbour");
    EXPECT_EQ(f->m_hasSetPath, 1);

    // "New": an empty set whose next Save asks for a file.
    shown = 0;
    script = {outcome(wxID_OK, BROWSE_NEW)};
    EXPECT_EQ(f->RunBrowser(), BROWSE_NEW);
    EXPECT_EQ(f->m_header.Name, "");
    f->Refresh();
    Pump(100);
    EXPECT_EQ(f->m_nameText->GetValue(), "");
    EXPECT_EQ(f->m_hasSetPath, 0);

    // Without a browser plugged in, browsing counts as cancelled.
    InstallUiServices(UiServices());
    EXPECT_EQ(f->RunBrowser(), BROWSE_CANCEL);
}

TEST_F(Commands, AnImportOpensTheSetItWroteAndOnlyThat)
{
    SetFolder dir;
    const wxString set = dir.SetFile();
    ShownFrame frame;
    MyFrame* f = frame.get();

    FakeUi ui;
    HdrImportOutcome& next = ui.import;

    // The done flag decides, not the button: OK without done opens nothing, while Cancel with done
    // set opens the written set. A modal code of 0 opens nothing even when done is set.
    const struct
    {
        int code;
        int done;
        bool opened;
    } rows[] = {{wxID_OK, 0, false}, {0, 1, false}, {wxID_CANCEL, 1, true}};
    for (const auto& row : rows) {
        f->m_header.Name = "before";
        f->m_hasSetPath = 0;
        next = HdrImportOutcome();
        next.modalCode = row.code;
        next.done = row.done;
        next.resultPath = set;
        next.resultFolder = dir.Path();
        // Any value other than 0 would do: it shows that ImportHdr leaves the index alone, whereas
        // the menu command below resets it to 0.
        g_collectionIndex = 2;
        f->ImportHdr("/pano/sky.hdr");
        ASSERT_FALSE(ui.calls.empty());
        EXPECT_EQ(ui.calls.back().service, FakeUi::RunHdrImport);
        EXPECT_EQ(ui.calls.back().parent, f);
        EXPECT_EQ(ui.calls.back().text, "/pano/sky.hdr");
        EXPECT_EQ(g_collectionIndex, 2);  // the command line's import keeps the collection
        EXPECT_EQ(f->m_header.Name, row.opened ? "Harbour" : "before") << row.code << row.done;
        EXPECT_EQ(f->m_hasSetPath, row.opened ? 1 : 0);
        if (row.opened) {
            EXPECT_EQ(f->m_setPath, set);
        }
    }

    // The menu command writes into the first collection and lets the dialog ask.
    g_collectionIndex = 2;
    // Nothing is to be opened this time; only the empty path handed to the dialog and the index
    // reset are of interest.
    next.done = 0;
    SendCommand(f, wxEVT_MENU, ID_NEW_SET_FROM_HDR);
    EXPECT_EQ(ui.calls.back().text, "");
    EXPECT_EQ(g_collectionIndex, 0);
}

TEST_F(Commands, ExitAndTheCloseBoxAskAndNoKeepsTheProgramRunning)
{
    // A forced close still asks the question, but it cannot be refused, so the window goes even
    // when the answer is No.
    const struct
    {
        const char* what;
        int answer;
        int how;  // 0 Exit, 1 close box, 2 forced close
        bool platesPage;
        bool gone;
    } rows[] = {
        {"Exit, No", wxID_NO, 0, false, false},
        {"Exit, Yes", wxID_YES, 0, false, true},
        {"close box on the plates page, No", wxID_NO, 1, true, false},
        {"close box, Yes", wxID_YES, 1, false, true},
        {"forced close, No", wxID_NO, 2, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClosableFrame window;
        MyFrame* f = window.frame;
        f->m_envImage.reset(FreeImage_AllocateT(FIT_RGBF, 4, 2));
        f->m_envImageLoaded = 1;
        if (row.platesPage) PressPage(f, ID_TAB_PLATES);
        ASSERT_EQ(f->m_plateView->IsShown(), row.platesPage);

        // Starts as true so that the check on the plates page fails unless the question really ran
        // and found the view hidden.
        bool viewShownDuringQuestion = true;
        FakeUi ui;
        ui.yes = row.answer == wxID_YES;
        // The capture copies the fake's own handler before it is replaced, so the call is still
        // recorded and answered by ui.yes, and the new handler does not end up calling itself.
        ui.services.askYesNo = [&, ask = ui.services.askYesNo](wxWindow* parent, const wxString& question) {
            viewShownDuringQuestion = f->m_plateView->IsShown();
            return ask(parent, question);
        };
        ui.Install();
        if (row.how == 0)
            SendCommand(f, wxEVT_MENU, wxID_EXIT);
        else
            f->Close(row.how == 2);
        Pump(50);

        ASSERT_EQ(ui.Count(FakeUi::AskYesNo), 1);
        EXPECT_EQ(ui.calls[0].parent, f);
        EXPECT_EQ(ui.calls[0].text, "Really Quit ?");
        EXPECT_EQ(window.Gone(), row.gone);
        // The frame may already be deleted here, so nothing below may touch it.
        if (window.Gone()) continue;
        EXPECT_TRUE(f->IsShown());
        EXPECT_EQ(f->m_envImageLoaded, 1);  // still usable after "No"
        EXPECT_NE(f->m_envImage, nullptr);
        // The plate view is hidden while the question is open and has to come back after a No.
        if (row.platesPage) {
            EXPECT_FALSE(viewShownDuringQuestion);
            EXPECT_TRUE(f->m_plateView->IsShown());
        }
    }
}

TEST_F(Commands, ACloseWhileTheQuestionIsOpenAsksNothingMore)
{
    // Exit while the close box's question is open, then the close box again:
    // the one question stands, and its No keeps the program.
    ClosableFrame window;
    MyFrame* f = window.frame;
    FakeUi ui;
    int asked = 0;
    ui.services.askYesNo = [&](wxWindow*, const wxString&) {
        // Only the first question triggers the further closes. Were one of them to ask again, the
        // count would reach 2 and fail the test instead of nesting without end.
        if (++asked == 1) {
            SendCommand(f, wxEVT_MENU, wxID_EXIT);
            f->Close();
            Pump(50);
        }
        return false;
    };
    ui.Install();
    f->Close();
    Pump(50);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(window.Gone());
}

TEST_F(Commands, BeforeStartUpIsThroughTheWindowCannotBeClosed)
{
    ClosableFrame window;
    // Undoes what ClosableFrame set, putting the window back into its state during start-up.
    window.frame->m_startupDone = 0;
    FakeUi ui;
    // With Yes as the answer, a question asked by mistake would close the window and be noticed.
    // Close returns false when the close was refused.
    ui.yes = true;
    EXPECT_FALSE(window.frame->Close(false));
    Pump(30);
    EXPECT_EQ(ui.Count(FakeUi::AskYesNo), 0);
    EXPECT_FALSE(window.Gone());
}

TEST_F(Commands, TheFolderAndWebCommandsLaunchOneArgumentEach)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    FakeUi ui;
    ui.launched = false;  // a failed launch shows nothing
    // The space is the point: the folder must arrive as one target, not split into two words.
    f->m_setFolder = "/sets/two words";
    SendCommand(f, wxEVT_BUTTON, ID_OPEN_SET_FOLDER);
    SendCommand(f, wxEVT_MENU, ID_VISIT_UPDATES);
    SendCommand(f, wxEVT_MENU, ID_VISIT_FORUM);
    SendCommand(f, wxEVT_MENU, ID_VISIT_MAIN_SITE);
    ASSERT_EQ(ui.calls.size(), 4u);
    EXPECT_EQ(ui.Count(FakeUi::Launch), 4);
    EXPECT_EQ(ui.calls[0].launch.kind, DesktopLaunch::FOLDER);
    EXPECT_EQ(ui.calls[0].launch.target, "/sets/two words");
    const wxString pages[] = {kUpdatesPageAddress, kForumIndexAddress, kForumSiteAddress};
    // The folder launch is calls[0], so page i is found at calls[i + 1], in the order the commands
    // were sent.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.calls[size_t(i) + 1].launch.kind, DesktopLaunch::WEB_PAGE);
        EXPECT_EQ(ui.calls[size_t(i) + 1].launch.target, pages[i]);
        EXPECT_TRUE(pages[i].StartsWith("https://")) << pages[i];
    }
}

TEST_F(Commands, ACollectionChoiceMakesThatCollectionCurrent)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    g_collectionFolders = {"/c/one", "/c/two"};
    g_currentCollectionFolder = "/c/one";
    // The rows build on each other. Choosing the folder that is already current keeps index 3;
    // choosing "/c/two" makes it current and resets the index to 0; selection 5 lies outside the
    // two folders, so "/c/two" and index 3 both stay.
    const struct
    {
        int selection;
        int indexBefore;
        const char* current;
        int indexAfter;
    } rows[] = {{0, 3, "/c/one", 3}, {1, 3, "/c/two", 0}, {5, 3, "/c/two", 3}};
    for (const auto& row : rows) {
        g_collectionIndex = row.indexBefore;
        // Sets the popup's selection directly and then sends the event by hand, so the list itself
        // is never opened.
        f->m_collectionPopup->selection = row.selection;
        SendCommand(f, wxEVT_COMBOBOX, ID_COLLECTION_POPUP);
        EXPECT_EQ(g_currentCollectionFolder, row.current) << row.selection;
        EXPECT_EQ(g_collectionIndex, row.indexAfter) << row.selection;
    }
}
