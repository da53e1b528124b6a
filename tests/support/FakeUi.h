// The interface services answered by the test: no chooser, question, message
// box, desktop launch or modal runner ever opens while a FakeUi lives.
#pragma once
#include "widgets/UiServices.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <vector>

namespace testsupport {

// Installs itself in place of the real services and puts them back when it
// goes. Each service answers with the member below, read at the time of the
// call (Cancel or No unless the test sets it), and every call is kept in order:
//
//     FakeUi ui;
//     ui.file = dir.File("set.ibl");       // the next file dialogs choose it
//     ui.yes = true;                       // questions are answered Yes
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
    };
    std::vector<Call> calls;
    std::vector<Call> Calls(Service service) const;
    int Count(Service service) const;

    // The services installed; filled with the answers above.
    UiServices services;
    void Install();

private:
    void Keep(Call call) { calls.push_back(std::move(call)); }
};

} // namespace testsupport
