// Runners of the set commands' modal dialogs and their defaults.
#include "editor/SetCommandDialogs.h"

#include <wx/msgdlg.h>

namespace {

// The static inside is built on the first call, so a runner installed during another file's static
// initialisation still finds it ready. SetSetBrowserRunner and RunSetBrowser share the one object
// through the reference.
SetBrowserRunner& BrowserRunner()
{
    static SetBrowserRunner runner;
    return runner;
}

HdrImportRunner& ImportRunner()
{
    static HdrImportRunner runner;
    return runner;
}

QuitQuestion& Question()
{
    static QuitQuestion question;
    return question;
}

} // namespace

void SetSetBrowserRunner(SetBrowserRunner runner) { BrowserRunner() = std::move(runner); }
void SetHdrImportRunner(HdrImportRunner runner) { ImportRunner() = std::move(runner); }
void SetQuitQuestion(QuitQuestion question) { Question() = std::move(question); }

SetBrowserOutcome RunSetBrowser(wxWindow* parent)
{
    // Calling an empty std::function throws, hence the test; the default outcome below carries
    // wxID_CANCEL and empty paths.
    if (BrowserRunner()) return BrowserRunner()(parent);
    return SetBrowserOutcome();
}

HdrImportOutcome RunHdrImport(wxWindow* parent, const wxString& panoramaPath)
{
    if (ImportRunner()) return ImportRunner()(parent, panoramaPath);
    return HdrImportOutcome();
}

int AskReallyQuit(wxWindow* parent)
{
    if (Question()) return Question()(parent);
    // Reached only while no question is installed.
    wxMessageDialog dialog(parent, "Really Quit ?", "Lanterra", wxYES_NO);
    return dialog.ShowModal();
}
