// The modal dialogs behind the main window's set commands, each reached
// through a replaceable runner: the set browser and the HDR import plug
// theirs in, tests put in fakes, and the commands only read the outcomes.
#pragma once
#include "editor/MainFrame.h"

#include <functional>

class wxWindow;

// What the set browser leaves after its modal loop: the loop's code and the
// browser's result, chosen set file and folder.
struct SetBrowserOutcome
{
    int modalCode = wxID_CANCEL;
    BrowseResult result = BROWSE_CANCEL;
    wxString chosenPath;
    wxString chosenFolder;
};

// What the HDR import leaves: the loop's code, its done flag (1 once its
// export wrote a set) and the set file and folder it wrote.
struct HdrImportOutcome
{
    int modalCode = wxID_CANCEL;
    int done = 0;
    wxString resultPath;
    wxString resultFolder;
};

// A browser runner creates the browser (parent `parent`, title "Browse",
// 640 x 600, the default dialog style, name "dialogBox", colours Cbg on
// Cfg), runs it modally, copies its result members and destroys it.
using SetBrowserRunner = std::function<SetBrowserOutcome(wxWindow* parent)>;
// An import runner does the same with the import dialog ("HDR to Qavel",
// 540 x 600, name "MAKE Qavel") on the panorama `panoramaPath` (empty: the
// dialog asks for one).
using HdrImportRunner = std::function<HdrImportOutcome(wxWindow* parent, const wxString& panoramaPath)>;
// Asks "Really Quit ?"; returns wxID_YES or another answer.
using QuitQuestion = std::function<int(wxWindow* parent)>;

// Installs a runner; an empty one restores the default. Without a browser
// or import runner the dialog counts as cancelled; the default question is
// the toolkit's Yes / No message box.
void SetSetBrowserRunner(SetBrowserRunner runner);
void SetHdrImportRunner(HdrImportRunner runner);
void SetQuitQuestion(QuitQuestion question);

SetBrowserOutcome RunSetBrowser(wxWindow* parent);
HdrImportOutcome RunHdrImport(wxWindow* parent, const wxString& panoramaPath);
int AskReallyQuit(wxWindow* parent);
