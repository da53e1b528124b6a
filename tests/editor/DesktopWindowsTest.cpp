// The editor's windows on a desktop (these run also under a window manager):
// the import dialog opened from the command line and after a refused
// panorama fits its client area and answers real clicks, and a close asked
// for while a set is read is asked once the read is done, and the question
// answers real clicks.
#include "browser/BrowserDialog.h"
#include "config/ConfigDialog.h"
#include "editor/App.h"
#include "editor/FrameIds.h"
#include "editor/MainFrame.h"
#include "imaging/ImageFiles.h"
#include "import/ImportDialog.h"
#include "import/ImportRunner.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/CollectionFiles.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/LongWork.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <unistd.h>

using namespace testsupport;

namespace {

using EditorDesktop = SkinnedTest;

// A float panorama of w x h saved as OpenEXR.
wxString PutPanorama(const TempDir& dir, const wxString& name, int w, int h)
{
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < w; ++x) p[x] = FIRGBF{0.2f + (x % 7) * 0.05f, 0.3f, 0.25f + y / float(2 * h)};
    }
    const wxString path = dir.File(name);
    EXPECT_TRUE(SaveImage(image.get(), std::string(path.fn_str()), FIF_EXR));
    return path;
}

// While the import dialog runs modally: what lies outside its client area
// and where its first focus is, then a real click on its close button,
// which must end the run.
class ImportDialogCheck
{
public:
    ImportDialogCheck()
        : m_step(
              [this] {
                  auto* dialog = dynamic_cast<ImportDialog*>(RunningModalDialog());
                  Pump(300);
                  faults = LayoutFaults(dialog, [](wxWindow*, wxWindow*) { return true; });
                  // The keyboard starts on the first tab button.
                  if (wxWindow::FindFocus() != dialog->m_tabButtonSource)
                      faults.push_back("the first focus is " +
                                       (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetName() : "nothing"));
                  Input().ClickOn(dialog->m_closeButton);
              },
              300, [] { return dynamic_cast<ImportDialog*>(RunningModalDialog()) != nullptr; })
    {
    }
    void Expect(const char* where) const
    {
        EXPECT_TRUE(m_step.Ran()) << where;
        EXPECT_FALSE(m_step.Forced()) << where << ": the close button did not answer";
        for (const wxString& fault : faults) ADD_FAILURE() << where << ": " << fault;
    }
    std::vector<wxString> faults;

private:
    DuringModal m_step;
};

} // namespace

TEST_F(EditorDesktop, TheImportDialogFitsFromTheCommandLineAndAfterARefusedPanorama)
{
    InitImageFileIO();
    TempDir dir;
    const wxString panorama = PutPanorama(dir, "dawn.exr", 256, 128);
    PutFile(dir.File("lT.ini"), "");
    // The program folder's skins are the built ones.
    ASSERT_EQ(symlink(BuiltSkinFolder().fn_str(), dir.File("img").fn_str()), 0);
    FakeUi ui;
    ui.services.runHdrImport = RunImportDialog;
    ui.Install();

    MyFrame* frame = nullptr;
    {
        ImportDialogCheck check;
        frame = RunStartup(dir.Path(), {dir.File("lanterra"), panorama});
        check.Expect("from the command line");
    }
    ASSERT_TRUE(frame);
    frame->Destroy();
    Pump(50);

    ShownFrame shown;
    PutFile(dir.File("refused.exr"), "no image");
    ui.file = dir.File("refused.exr");
    SendCommand(shown.get(), wxEVT_MENU, ID_NEW_SET_FROM_HDR);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 1);
    ui.file = panorama;
    ImportDialogCheck check;
    SendCommand(shown.get(), wxEVT_MENU, ID_NEW_SET_FROM_HDR);
    check.Expect("after a refused panorama");
}

TEST_F(EditorDesktop, AQuitAskedWhileASetIsReadAnswersRealClicks)
{
    InitImageFileIO();
    TempDir dir;
    PutPanorama(dir, "sky.exr", 2048, 1024);
    PutFile(dir.File("set.ibl"), "[Header]\r\nICOfile = \"sky.exr\"\r\nName = \"Sky\"\r\n\r\n[Background]\r\n"
                                 "BGfile = \"sky.exr\"\r\nBGmap = 1\r\n");
    for (const bool quit : {false, true}) {
        const char* answer = quit ? "Yes" : "No";
        ShownFrame shown;
        wxWeakRef<MyFrame> frame(shown.get());
        frame->SetTitle("Lanterra");

        // "Really Quit ?" as a window of the toolkit with Yes and No buttons.
        FakeUi ui;
        int asked = 0, ended = 0;
        bool askedDuringRead = false;
        frame->endProgram = [&ended] { ++ended; };
        ui.services.askYesNo = [&](wxWindow* parent, const wxString& question) {
            ++asked;
            // Asked at the read's next step, inside its turns of the event
            // loop, the question must still take real clicks.
            askedDuringRead = frame && !frame->m_readLabel->GetLabel().empty();
            wxDialog dialog(parent, wxID_ANY, question, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                            "ReallyQuit");
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            for (int id : {wxID_YES, wxID_NO}) {
                auto* button = new wxButton(&dialog, id, id == wxID_YES ? "Yes" : "No");
                button->Bind(wxEVT_BUTTON, [&dialog, id](wxCommandEvent&) { dialog.EndModal(id); });
                row->Add(button, 0, wxALL, 10);
            }
            dialog.SetSizerAndFit(row);
            return dialog.ShowModal() == wxID_YES;
        };
        ui.Install();

        // The close box is clicked while the set's images are read.
        bool clicked = false;
        frame->readProgressObserver = [&clicked](const wxString&, double) {
            if (!clicked) clicked = ClickCloseBox("Lanterra");
        };
        DuringModal answerByClick(
            [answer] {
                wxDialog* question = OpenModalDialog("ReallyQuit");
                Pump(200);
                for (wxWindow* child : question->GetChildren())
                    if (child->GetLabel() == answer) Input().ClickOn(child);
            },
            200, [] { return OpenModalDialog("ReallyQuit") != nullptr; });
        frame->ReadSetFile(dir.File("set.ibl"), dir.Path());
        frame->readProgressObserver = nullptr;
        ASSERT_TRUE(clicked);
        Pump(500);
        EXPECT_TRUE(answerByClick.Ran()) << answer;
        EXPECT_FALSE(answerByClick.Forced()) << answer << ": the question did not answer the click";
        EXPECT_EQ(asked, 1) << answer;
        EXPECT_TRUE(askedDuringRead) << answer;
        Pump(100);
        EXPECT_EQ(ended, quit ? 1 : 0) << answer << ": Yes ends the program at once";
        EXPECT_TRUE(frame) << answer << ": the window stays until the program ends";
    }
}

TEST_F(EditorDesktop, AQuitAskedDuringAnImportsGenerationIsAskedOnceTheImportDialogHasEnded)
{
    InitImageFileIO();
    TempDir dir;
    const wxString panorama = PutPanorama(dir, "dawn.exr", 1024, 512);
    ShownFrame shown;
    wxWeakRef<MyFrame> frame(shown.get());
    frame->SetTitle("Lanterra");
    FakeUi ui;
    ui.services.runHdrImport = RunImportDialog;
    int asked = 0;
    bool askedInside = false;
    ui.services.askYesNo = [&](wxWindow*, const wxString& question) {
        ++asked;
        askedInside = CloseMustWait() || RunningModalDialog() != nullptr;
        return question == "Really Quit ?";
    };
    ui.Install();
    Pump(100);

    // Clicked before the import starts, the close box reaches the window at
    // the generation's first repaint.
    ASSERT_TRUE(ClickCloseBox("Lanterra"));
    bool askedBeforeTheDialogEnded = true;
    DuringModal closeImport(
        [&] {
            auto* dialog = dynamic_cast<ImportDialog*>(RunningModalDialog());
            Pump(300);
            askedBeforeTheDialogEnded = asked > 0;
            Input().ClickOn(dialog->m_closeButton);
        },
        300, [] { return dynamic_cast<ImportDialog*>(RunningModalDialog()) != nullptr; });
    frame->ImportHdr(panorama);
    EXPECT_TRUE(closeImport.Ran());
    EXPECT_FALSE(closeImport.Forced());
    EXPECT_FALSE(askedBeforeTheDialogEnded);
    Pump(300);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(askedInside);
    // The click on Cancel is no OK: no export question, no export error.
    EXPECT_EQ(ui.Count(FakeUi::AskAreYouSure), 0);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0);
    EXPECT_FALSE(frame) << "Yes ends the program";
}

TEST_F(EditorDesktop, ACloseBoxPressedWhileADialogRunsIsAskedOnceTheDialogHasEnded)
{
    SetConfigurationDefaults();
    Collection collection;
    collection.AddSet("Beach", "beach.ibl", "[Header]\r\nName = \"Beach\"\r\n");
    g_collectionFolders = {collection.Folder()};
    g_currentCollectionFolder = collection.Folder();
    struct Case
    {
        const char* what;
        int command;
        std::function<wxWindow*()> cancel;  // the running dialog's Cancel
    };
    const Case cases[] = {
        {"browser", ID_BROWSE_SETS, [] { return OpenModal<MyBD>() ? OpenModal<MyBD>()->cancelButton : nullptr; }},
        {"configuration", ID_CONFIG,
         [] { return OpenModal<MyConfigDialog>() ? OpenModal<MyConfigDialog>()->cancelButton : nullptr; }},
    };
    for (const Case& c : cases) {
        ShownFrame shown;
        wxWeakRef<MyFrame> frame(shown.get());
        FakeUi ui;
        ui.services.runSetBrowser = RunSetBrowserDialog;
        std::vector<wxString> questions;
        bool askedInside = false;
        ui.services.askYesNo = [&](wxWindow*, const wxString& question) {
            questions.push_back(question);
            askedInside = askedInside || CloseMustWait();
            return false;
        };
        ui.Install();

        bool pressed = false;
        size_t askedWhileOpen = 0;
        DuringModal step(
            [&] {
                wxWindow* cancel = c.cancel();
                Pump(200);
                pressed = ClickCloseBox("Lanterra");
                Pump(300);
                askedWhileOpen = questions.size();
                Input().ClickOn(cancel);
            },
            300, [&] { return c.cancel() != nullptr; });
        SendCommand(frame.get(), wxEVT_MENU, c.command);
        Pump(300);
        EXPECT_TRUE(step.Ran()) << c.what;
        EXPECT_FALSE(step.Forced()) << c.what << ": Cancel did not end the dialog";
        EXPECT_TRUE(pressed) << c.what;
        EXPECT_EQ(askedWhileOpen, 0u) << c.what;
        EXPECT_EQ(questions.size(), 1u) << c.what << ": the close was lost or asked twice";
        if (!questions.empty()) {
            EXPECT_EQ(questions[0], "Really Quit ?") << c.what;
        }
        EXPECT_FALSE(askedInside) << c.what;
        EXPECT_TRUE(frame) << c.what << ": No keeps the program";
    }
    SetConfigurationDefaults();
}

// Keys typed while the import dialog is still being built on the generated
// images: the toolkit would hand them to the dialog once it runs modally,
// Return as OK (the export's question or error instead of the dialog).
TEST_F(EditorDesktop, AReturnTypedBeforeTheImportDialogShowsDoesNotExport)
{
    InitImageFileIO();
    TempDir dir;
    const wxString panorama = PutPanorama(dir, "dawn.exr", 512, 256);
    ShownFrame shown;
    FakeUi ui;
    ui.services.runHdrImport = RunImportDialog;
    ui.Install();
    Input().MoveTo(shown.get(), 200, 200);

    // The first control the dialog shows or hides after the generation marks
    // its building: Return is typed then.
    ServerInput server;
    ASSERT_TRUE(server.Ok());
    struct TypeReturnWhileBuilt : wxEventFilter
    {
        ServerInput* server;
        bool typed = false;
        int FilterEvent(wxEvent& event) override
        {
            auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
            if (!typed && event.GetEventType() == wxEVT_SHOW && control &&
                dynamic_cast<ImportDialog*>(control->GetParent())) {
                typed = true;
                server->Key(0xff0d, true);
                server->Key(0xff0d, false);
            }
            return Event_Skip;
        }
    } typeReturn;
    typeReturn.server = &server;
    wxEvtHandler::AddFilter(&typeReturn);
    DuringModal cancel(
        [] {
            auto* dialog = dynamic_cast<ImportDialog*>(RunningModalDialog());
            Pump(300);
            if (dialog && dialog->IsModal()) Input().ClickOn(dialog->m_closeButton);
        },
        300, [] { return dynamic_cast<ImportDialog*>(RunningModalDialog()) != nullptr; });
    shown.get()->ImportHdr(panorama);
    wxEvtHandler::RemoveFilter(&typeReturn);
    Pump(100);
    EXPECT_TRUE(typeReturn.typed);
    EXPECT_TRUE(cancel.Ran());
    EXPECT_FALSE(cancel.Forced());
    EXPECT_EQ(ui.Count(FakeUi::AskAreYouSure), 0);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0) << "Return did OK";
}

// A click made 5 ms after a set's read has ended, while the end still
// repaints where the progress bar was, is the user's next step: it arrives.
TEST_F(EditorDesktop, AClickJustAfterASetsReadArrives)
{
    InitImageFileIO();
    TempDir dir;
    PutPanorama(dir, "sky.exr", 512, 256);
    PutFile(dir.File("set.ibl"), "[Header]\r\nICOfile = \"sky.exr\"\r\nName = \"Sky\"\r\n\r\n[Background]\r\n"
                                 "BGfile = \"sky.exr\"\r\nBGmap = 1\r\n");
    ShownFrame shown;
    MyFrame* frame = shown.get();
    wxWindow* backgroundTab = frame->FindWindow(ID_TAB_BACKGROUND);
    ASSERT_TRUE(backgroundTab);
    ASSERT_NE(frame->m_currentTab, TAB_BACKGROUND);
    Input().MoveTo(backgroundTab, backgroundTab->GetSize().x / 2, backgroundTab->GetSize().y / 2);

    ServerInput server;
    ASSERT_TRUE(server.Ok());
    // The first repaint once the bar and its label have gone, still inside
    // the read's end.
    struct ClickAfterTheRead : wxEventFilter
    {
        ServerInput* server;
        MyFrame* frame;
        bool reading = false, clicked = false;
        int FilterEvent(wxEvent& event) override
        {
            if (event.GetEventType() != wxEVT_PAINT || clicked || !LongWork::Runs()) return Event_Skip;
            if (!frame->m_readLabel->GetLabel().empty()) reading = true;
            else if (reading) {
                clicked = true;
                server->LeftButton(true, 5);
                server->LeftButton(false);
            }
            return Event_Skip;
        }
    } click;
    click.server = &server;
    click.frame = frame;
    // The read's last step takes a frame's time, so that the toolkit paints
    // at once when the read ends, as it does after a long read.
    frame->readProgressObserver = [](const wxString&, double percent) {
        if (percent >= 100) wxMilliSleep(20);
    };
    wxEvtHandler::AddFilter(&click);
    frame->ReadSetFile(dir.File("set.ibl"), dir.Path());
    wxEvtHandler::RemoveFilter(&click);
    frame->readProgressObserver = nullptr;
    Pump(200);
    ASSERT_TRUE(click.clicked) << "no repaint at the read's end";
    EXPECT_EQ(frame->m_currentTab, TAB_BACKGROUND) << "the click was dropped";
}

// "Really Quit ?" in its real box, answered by a user's keys: Escape, the
// window manager's close and the close button keep the program with its
// edits; Return on Yes, the box's first button, quits.
TEST_F(EditorDesktop, ReallyQuitKeepsTheProgramOnEscapeAndTheCloseAndQuitsOnReturn)
{
    const struct
    {
        const char* what;
        QuestionKey key;
        bool quits;
    } rows[] = {{"Escape", QuestionKey::Escape, false},
                {"Alt-F4", QuestionKey::AltF4, false},
                {"close button", QuestionKey::CloseBox, false},
                {"Return", QuestionKey::Return, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ShownFrame shown;
        wxWeakRef<MyFrame> frame(shown.get());
        frame->m_envImage.reset(FreeImage_AllocateT(FIT_RGBF, 4, 2));
        frame->m_envImageLoaded = 1;
        FakeUi ui;
        ui.answerBy = row.key;
        SendCommand(frame, wxEVT_MENU, wxID_EXIT);
        Pump(100);
        ASSERT_EQ(ui.Count(FakeUi::AskYesNo), 1);
        EXPECT_EQ(ui.calls[0].text, "Really Quit ?");
        EXPECT_EQ(ui.calls[0].yes, row.quits);
        EXPECT_EQ(!frame, row.quits);
        if (!frame) continue;
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->m_envImageLoaded, 1);
        EXPECT_NE(frame->m_envImage, nullptr);
    }
}
