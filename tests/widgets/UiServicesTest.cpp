// The interface services: fakes installed and taken back, the real dialogs
// built from each request (answered before they show), and the desktop
// requests handed on as one argument.
#include "widgets/UiServices.h"

#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <functional>

namespace {

// Answers every modal dialog with `answer` before it shows, after `look` has
// seen it.
class DialogAnswer : public wxModalDialogHook
{
public:
    // The hook is active from construction on, so declare the object after the variables that look
    // captures: it is then destroyed, and unregistered, before they go.
    DialogAnswer(int answer, std::function<void(wxDialog*)> look) : m_answer(answer), m_look(std::move(look))
    {
        Register();
    }
    ~DialogAnswer() override { Unregister(); }
    // Counts the modal dialogs that were caught. Tests use it to prove that a real dialog was
    // reached and not a fake.
    int shown = 0;

protected:
    // wxWidgets shows the dialog only if this returns wxID_NONE. Any other value becomes the
    // result of ShowModal at once, so no user is needed.
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        m_look(dialog);
        return m_answer;
    }
    // The base class declares this as pure virtual, so it needs a body although there is nothing
    // to do.
    void Exit(wxDialog*) override {}

private:
    int m_answer;
    std::function<void(wxDialog*)> m_look;
};

} // namespace

TEST(UiServices, AFakeServesUntilItsGuardEndsAndEmptyMembersMeanTheDefaults)
{
    int asked = 0;
    UiServices outer;
    // The comma expression counts the call and then gives the answer. The inner fake raises the
    // same counter but answers No, so the answer tells which of the two was asked.
    outer.askYesNo = [&](wxWindow*, const wxString&) { return ++asked, true; };
    {
        ScopedUiServices guard(outer);
        EXPECT_TRUE(AskYesNo(nullptr, "Really Quit ?"));
        {
            UiServices inner;
            inner.askYesNo = [&](wxWindow*, const wxString&) { return ++asked, false; };
            ScopedUiServices nested(inner);
            EXPECT_FALSE(AskYesNo(nullptr, "Really Quit ?"));
        }
        EXPECT_TRUE(AskYesNo(nullptr, "Really Quit ?"));
        // Outer, inner and outer again make three. The end of the nested guard brought back the
        // outer fake, not the defaults.
        EXPECT_EQ(asked, 3);
        // The runners nobody plugged in count as cancelled.
        const SetBrowserOutcome browse = RunSetBrowser(nullptr);
        EXPECT_EQ(browse.modalCode, wxID_CANCEL);
        EXPECT_EQ(browse.result, BROWSE_CANCEL);
        const HdrImportOutcome import = RunHdrImport(nullptr, "/pano/sky.hdr");
        EXPECT_EQ(import.modalCode, wxID_CANCEL);
        EXPECT_EQ(import.done, 0);
    }
    // The guard is gone: the real question is asked again.
    DialogAnswer answer(wxID_NO, [](wxDialog*) {});
    EXPECT_FALSE(AskYesNo(nullptr, "Really Quit ?"));
    EXPECT_EQ(answer.shown, 1);
    // Still three: this question went to the real dialog, where the hook answered it.
    EXPECT_EQ(asked, 3);

    // One call installs, one call gives everything back.
    const UiServices previous = InstallUiServices(outer);
    // Installing returns the set that was active before. That was the default one, whose empty
    // std::function tests as false.
    EXPECT_FALSE(previous.askYesNo);
    EXPECT_TRUE(AskYesNo(nullptr, "?"));
    InstallUiServices(UiServices());
    EXPECT_FALSE(AskYesNo(nullptr, "?"));
    // The outer fake answered the question in between without a dialog, so only the first and the
    // last real question are counted.
    EXPECT_EQ(answer.shown, 2);
}

TEST(UiServices, AFakeMayReplaceTheServicesWhileItRuns)
{
    UiServices fakes;
    const wxColour answer(1, 2, 3);
    fakes.chooseColour = [answer](wxWindow*, const wxString&, wxColour& colour) {
        InstallUiServices(UiServices());  // destroys the installed copy of this fake
        // The capture is read after the installed fake has been replaced. That works only if the
        // service runs its own copy of the function, which keeps the captured colour alive until
        // the call returns.
        colour = answer;
        return true;
    };
    InstallUiServices(fakes);
    wxColour colour(*wxBLACK);
    EXPECT_TRUE(ChooseColour(nullptr, "Choose Color", colour));
    EXPECT_EQ(colour, wxColour(1, 2, 3));
}

TEST(UiServices, TheFileDialogIsBuiltFromTheRequest)
{
    // Starts from the default services, so that the real dialogs get built.
    InstallUiServices(UiServices());
    const struct
    {
        FileRequest::Mode mode;
        long style;
    } rows[] = {{FileRequest::OPEN, wxFD_OPEN},
                {FileRequest::SAVE, wxFD_SAVE},
                {FileRequest::SAVE_ASKING_TO_REPLACE, wxFD_SAVE | wxFD_OVERWRITE_PROMPT}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        FileRequest request;
        request.title = "Save Qavel as...";
        // The home folder serves as a start folder that can be expected on any machine.
        request.folder = wxGetHomeDir();
        request.defaultName = "index.html";
        request.wildcard = "Qavel files (*.ibl)|*.ibl";
        request.mode = row.mode;
        long style = 0;
        wxString title, folder, name, wildcard;
        // Everything is copied out here, because the dialog belongs to ChooseFile and is no longer
        // there once that call returns.
        DialogAnswer answer(wxID_CANCEL, [&](wxDialog* dialog) {
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            // A failed ASSERT in a lambda leaves only the lambda. The copies then stay empty, and
            // the checks after the call fail as well.
            ASSERT_NE(files, nullptr);
            // A dialog carries other style bits besides, so only the three flags that the mode
            // decides are compared.
            style = files->GetWindowStyleFlag() & (wxFD_OPEN | wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            title = files->GetMessage();
            folder = files->GetDirectory();
            name = files->GetFilename();
            wildcard = files->GetWildcard();
        });
        EXPECT_EQ(ChooseFile(nullptr, request), "");  // cancelled
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(style, row.style);
        EXPECT_EQ(title, "Save Qavel as...");
        EXPECT_EQ(folder, wxGetHomeDir());
        EXPECT_EQ(name, "index.html");
        EXPECT_EQ(wildcard, "Qavel files (*.ibl)|*.ibl");
    }

    // No wildcard asked for: the toolkit's own "all files".
    wxString wildcard;
    DialogAnswer answer(wxID_CANCEL, [&](wxDialog* dialog) {
        wildcard = static_cast<wxFileDialog*>(dialog)->GetWildcard();
    });
    ChooseFile(nullptr, FileRequest());
    EXPECT_EQ(wildcard, wxFileSelectorDefaultWildcardStr);
}

TEST(UiServices, TheFolderAndColourDialogsStartFromTheGivenValue)
{
    InstallUiServices(UiServices());
    wxString message;
    {
        // The block ends this hook before the colour dialogs are tried, so that each dialog meets
        // only its own hook.
        DialogAnswer answer(wxID_CANCEL, [&](wxDialog* dialog) {
            auto* folders = dynamic_cast<wxDirDialog*>(dialog);
            ASSERT_NE(folders, nullptr);
            message = folders->GetMessage();
        });
        wxString folder = wxGetHomeDir();
        EXPECT_FALSE(ChooseFolder(nullptr, "Select Destination Dir", folder));
        // A cancel must leave the caller's folder as it was, as well as return false.
        EXPECT_EQ(folder, wxGetHomeDir());
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(message, "Select Destination Dir");

    // The hook answers before anything can be picked, so OK hands back the starting colour. The
    // two codes therefore differ only in the return value, and the colour stays (10, 20, 30) in
    // both.
    for (const int code : {wxID_OK, wxID_CANCEL}) {
        wxString title;
        wxColour shown;
        DialogAnswer answer(code, [&](wxDialog* dialog) {
            auto* colours = dynamic_cast<wxColourDialog*>(dialog);
            ASSERT_NE(colours, nullptr);
            title = colours->GetTitle();
            shown = colours->GetColourData().GetColour();
        });
        wxColour colour(10, 20, 30);
        EXPECT_EQ(ChooseColour(nullptr, "Choose Sun Color", colour), code == wxID_OK);
        EXPECT_EQ(title, "Choose Sun Color");
        EXPECT_EQ(shown, wxColour(10, 20, 30));
        EXPECT_EQ(colour, wxColour(10, 20, 30));
        EXPECT_EQ(colour.Alpha(), wxALPHA_OPAQUE);
    }
}

TEST(UiServices, QuestionsAndMessagesSayTheirTextInTheProgramsBoxes)
{
    InstallUiServices(UiServices());
    struct Seen
    {
        wxString message, caption;
        long style = 0;
    };
    // Only these bits are compared, so that other style flags of the box do not matter.
    const long kinds = wxYES_NO | wxOK | wxNO_DEFAULT | wxICON_ERROR | wxICON_INFORMATION;
    // The rows also fix how the second question is put together: its own line follows the given
    // text after a line break, and with an empty text it stands alone. Closing that box counts as
    // No. Errors and information have no answer, so their calls yield false through the comma.
    const struct
    {
        const char* what;
        std::function<bool()> ask;  // the call; true when it reported Yes
        int answer;
        bool yes;
        const char* message;
        const char* caption;
        long style;
    } rows[] = {
        {"yes/no, Yes", [] { return AskYesNo(nullptr, "Really Quit ?"); }, wxID_YES, true, "Really Quit ?", "Lanterra",
         wxYES_NO},
        {"yes/no, No", [] { return AskYesNo(nullptr, "Really Quit ?"); }, wxID_NO, false, "Really Quit ?", "Lanterra",
         wxYES_NO},
        {"are you sure, Yes", [] { return AskAreYouSure(nullptr, "sky.jpg will be replaced."); }, wxID_YES, true,
         "sky.jpg will be replaced.\nAre you sure ?", "Lanterra", wxYES_NO | wxNO_DEFAULT},
        {"are you sure, closed", [] { return AskAreYouSure(nullptr, ""); }, wxID_CANCEL, false, "Are you sure ?",
         "Lanterra", wxYES_NO | wxNO_DEFAULT},
        {"error", [] { return ShowError(nullptr, "not saved", "Save Qavel"), false; }, wxID_OK, false, "not saved",
         "Save Qavel", wxOK | wxICON_ERROR},
        {"information", [] { return ShowInformation(nullptr, "written", "Sheet"), false; }, wxID_OK, false, "written",
         "Sheet", wxOK | wxICON_INFORMATION},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Seen seen;
        DialogAnswer answer(row.answer, [&](wxDialog* dialog) {
            // The cast goes to the base class that the toolkit's message dialogs share, so the
            // check does not depend on which of them is in use.
            auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
            ASSERT_NE(box, nullptr);
            seen.message = box->GetMessage();
            seen.caption = box->GetCaption();
            seen.style = box->GetMessageDialogStyle() & kinds;
        });
        EXPECT_EQ(row.ask(), row.yes);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(seen.message, row.message);
        EXPECT_EQ(seen.caption, row.caption);
        EXPECT_EQ(seen.style, row.style);
    }
}

TEST(UiServices, AFolderForTheFileManagerIsOneAbsoluteArgument)
{
    // The folder is handed on whole, spaces and quotes included, and always
    // absolute, so it can never read as an option.
    EXPECT_EQ(FolderLaunch("/sets/my lake's \"set\"").target, "/sets/my lake's \"set\"");
    // The slash at the end is dropped, while an empty folder means the home folder.
    EXPECT_EQ(FolderLaunch("/sets/lake/").target, "/sets/lake");
    EXPECT_EQ(FolderLaunch("").target, wxGetHomeDir());
    const DesktopLaunch relative = FolderLaunch("-rf");
    EXPECT_TRUE(wxFileName(relative.target).IsAbsolute()) << relative.target;
    // The relative name is made absolute by putting a path before it; the name itself stays as it
    // was.
    EXPECT_EQ(wxFileName(relative.target).GetFullName(), "-rf");
    EXPECT_EQ(FolderLaunch("x").kind, DesktopLaunch::FOLDER);
    const DesktopLaunch page = WebPageLaunch("https://forum.lanterra.example.org/index.html");
    // A page address is passed on unchanged and marked with its own kind, so the launcher can tell
    // it from a folder.
    EXPECT_EQ(page.kind, DesktopLaunch::WEB_PAGE);
    EXPECT_EQ(page.target, "https://forum.lanterra.example.org/index.html");

    std::vector<DesktopLaunch> launched;
    UiServices fakes;
    fakes.launch = [&](const DesktopLaunch& launch) {
        launched.push_back(launch);
        return true;
    };
    // Declared after launched and fakes, so the fake is taken back before the list it writes to is
    // destroyed.
    ScopedUiServices guard(fakes);
    EXPECT_TRUE(LaunchOnDesktop(FolderLaunch("/sets/two words")));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].target, "/sets/two words");
}

// The real questions by the keyboard: Tab goes between Yes and No alone
// (never to the question's text), so Tab then Return from Yes answers No.
TEST(UiServices, TabInAQuestionGoesBetweenYesAndNoAlone)
{
    InstallUiServices(UiServices());
    const struct
    {
        const char* what;
        std::function<bool()> ask;
    } rows[] = {{"yes/no", [] { return AskYesNo(nullptr, "Really Quit ?"); }},
                {"are you sure", [] { return AskAreYouSure(nullptr, "sky.jpg will be replaced."); }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<wxWindow*> seen;
        // The steps are set up before the question is asked, because ask() blocks until the box
        // closes and they must run in the meantime.
        testsupport::DuringModal keys([&] {
            wxDialog* dialog = testsupport::RunningModalDialog();
            if (!dialog) {
                // The toolkit's own box, which no step can close but its keys.
                ADD_FAILURE() << "not the program's question dialog";
                // Without this key the box would stay open and ask() would never return, so the
                // failure would hang the whole run.
                testsupport::Input().Char(WXK_ESCAPE);
                return;
            }
            wxWindow* yes = dialog->FindWindow(wxID_YES);
            wxWindow* no = dialog->FindWindow(wxID_NO);
            ASSERT_TRUE(yes && no);
            // Simulated keys go to whichever window has the keyboard, so the dialog must have it
            // before the first Tab.
            testsupport::GiveKeyboardTo(dialog->GetTitle());
            yes->SetFocus();
            testsupport::Pump(60);
            testsupport::Input input;
            // Two steps would already visit both buttons; the third shows that Tab wraps round
            // with no other stop. It leaves the focus on No, which the Return then presses.
            for (int step = 0; step < 3; ++step) {
                input.Char(WXK_TAB);
                seen.push_back(wxWindow::FindFocus());
            }
            EXPECT_EQ(seen, (std::vector<wxWindow*>{no, yes, no}));
            input.Char(WXK_RETURN);
            testsupport::Pump(60);
        });
        EXPECT_FALSE(row.ask());
        // False is also what a box closed in some other way gives, so the answer counts only
        // together with these two checks.
        EXPECT_TRUE(keys.Ran());
        EXPECT_FALSE(keys.Forced());
    }
}

// Both questions answered in the real box by the keys a user has, bare and
// under a window manager: Escape, Alt-F4 and the close button say No
// whatever has the focus; Return presses the focused button, the box's
// default at first; Tab goes to the other button.
TEST(UiServicesDesktop, EveryQuestionSaysNoToEscapeAndTheCloseAndReturnPressesTheFocusedButton)
{
    using testsupport::QuestionKey;
    InstallUiServices(UiServices());
    const struct
    {
        const char* what;
        std::function<bool()> ask;
        bool yesFirst;  // the button the box opens with
    } questions[] = {{"yes/no", [] { return AskYesNo(nullptr, "Really Quit ?"); }, true},
                     {"are you sure", [] { return AskAreYouSure(nullptr, "sky.jpg will be replaced."); }, false}};
    const struct
    {
        const char* what;
        QuestionKey key;
        // The button to put the focus on before the key is sent; 0 leaves the focus where the box
        // opened with it.
        int focus;
        int answer;  // wxID_YES, wxID_NO; 0: the box's first button
    } keys[] = {
        {"Escape", QuestionKey::Escape, 0, wxID_NO},
        {"Escape on Yes", QuestionKey::Escape, wxID_YES, wxID_NO},
        {"Alt-F4 on Yes", QuestionKey::AltF4, wxID_YES, wxID_NO},
        {"close button on Yes", QuestionKey::CloseBox, wxID_YES, wxID_NO},
        {"close button", QuestionKey::CloseBox, 0, wxID_NO},
        {"Return", QuestionKey::Return, 0, 0},
        {"Return on Yes", QuestionKey::Return, wxID_YES, wxID_YES},
        {"Return on No", QuestionKey::Return, wxID_NO, wxID_NO},
        {"Tab, Return on Yes", QuestionKey::TabThenReturn, wxID_YES, wxID_NO},
        {"Tab, Return on No", QuestionKey::TabThenReturn, wxID_NO, wxID_YES},
    };
    // Every key row is tried on both questions, so 2 * 10 boxes are opened and answered.
    for (const auto& question : questions)
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(question.what) + ", " + key.what);
            // A row with answer 0 depends on the question: a bare Return gives Yes in the first
            // box and No in the second, which opens on No. The other rows expect the same answer
            // in both.
            const bool yes = key.answer ? key.answer == wxID_YES : question.yesFirst;
            EXPECT_EQ(testsupport::AnswerQuestionByKey(question.ask, key.key, key.focus), yes);
        }
}
