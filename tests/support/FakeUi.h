// The interface services answered by the test: no chooser, message box,
// desktop launch or modal runner ever opens while a FakeUi lives, and a
// question only where the test has a user's key answer its real box.
#pragma once
#include "widgets/UiServices.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

// A key a user answers a question's box with. AltF4 is the window
// manager's close: under one the keys go through it, on a bare display the
// box gets the close request a window manager would send. CloseBox is the
// click on the box's close button, that same request.
enum class QuestionKey { Escape, Return, TabThenReturn, AltF4, CloseBox };

// Runs `ask`, which shows one question in the program's real box, and
// answers the box by `key`, the button `focus` (wxID_YES, wxID_NO; 0: the
// one the box opens with) focused first. Fails the test when no box opens
// with Yes and No, or when the key leaves it open. What `ask` returned.
bool AnswerQuestionByKey(const std::function<bool()>& ask, QuestionKey key, int focus = 0);

// The keys a replace question is tried with, and whether each replaces.
struct QuestionAnswer
{
    const char* what;
    QuestionKey key;
    bool replaces;
};
inline constexpr QuestionAnswer kReplaceAnswers[] = {{"Escape", QuestionKey::Escape, false},
                                                     {"Alt-F4", QuestionKey::AltF4, false},
                                                     {"Tab, Return", QuestionKey::TabThenReturn, true}};

// Installs itself in place of the real services and puts them back when it
// goes. Each service answers with the member below, read at the time of the
// call (Cancel or No unless the test sets it), and every call is kept in order:
//
//     FakeUi ui;
//     ui.file = dir.File("set.ibl");       // the next file dialogs choose it
//     ui.yes = true;                       // questions are answered Yes
//     ui.answerBy = QuestionKey::Escape;   // or shown, and answered by a key
//     ...
//     ASSERT_EQ(ui.Count(FakeUi::AskAreYouSure), 1);
//     EXPECT_EQ(ui.Calls(FakeUi::AskAreYouSure)[0].text, "x.jpg already exists ...");
//
// A test that must act during a call (say, change a window while its chooser
// is open) sets a member of `services` and calls Install().
class FakeUi
{
public:
    FakeUi();
    ~FakeUi();
    FakeUi(const FakeUi&) = delete;
    FakeUi& operator=(const FakeUi&) = delete;

    // ---- the answers
    wxString file;            // ChooseFile: the chosen path; empty is Cancel
    wxString folder;          // ChooseFolder: the choice; empty is Cancel
    wxColour colour;          // ChooseColour: the choice; an invalid colour is Cancel
    bool yes = false;         // AskYesNo and AskAreYouSure
    // Set: the questions show their real box, answered by this key
    // (AnswerQuestionByKey), and `yes` is not read.
    std::optional<QuestionKey> answerBy;
    bool launched = true;     // LaunchOnDesktop
    SetBrowserOutcome browse; // RunSetBrowser (cancelled)
    HdrImportOutcome import;  // RunHdrImport (cancelled)

    // ---- what was asked
    enum Service
    {
        ChooseFile,
        ChooseFolder,
        ChooseColour,
        AskYesNo,
        AskAreYouSure,
        ShowInformation,
        ShowError,
        Launch,
        RunSetBrowser,
        RunHdrImport
    };
    struct Call
    {
        Service service = ChooseFile;
        wxWindow* parent = nullptr;
        // The title (choosers), message (folder chooser), question, statement,
        // message text or panorama path.
        wxString text;
        FileRequest request;   // ChooseFile
        wxString startFolder;  // ChooseFolder
        wxColour startColour;  // ChooseColour
        DesktopLaunch launch;  // Launch
        bool yes = false;      // AskYesNo, AskAreYouSure: the answer given
    };
    std::vector<Call> calls;
    std::vector<Call> Calls(Service service) const;
    int Count(Service service) const;

    // The services installed; filled with the answers above.
    UiServices services;
    void Install();

private:
    void Keep(Call call) { calls.push_back(std::move(call)); }
    bool Answer(const std::function<bool()>& realQuestion);
};

} // namespace testsupport
