// What windows ask of the user and the desktop through one facade: file,
// folder and colour choosers, questions, messages, the desktop launcher and
// the modal runs of the HDR import and the set browser. The real dialogs
// serve by default; tests install fakes in their place.
#pragma once
#include "sets/BrowseResult.h"

#include <wx/colour.h>
#include <wx/defs.h>
#include <wx/string.h>

#include <functional>

class wxWindow;

// ---- requests and outcomes ---------------------------------------------------

// A file dialog: its title, start folder, default file name and wildcard
// (empty: the toolkit's "all files"), and whether it opens or saves.
struct FileRequest
{
    enum Mode { OPEN, SAVE, SAVE_ASKING_TO_REPLACE };

    wxString title;
    wxString folder;
    wxString defaultName;
    wxString wildcard;
    Mode mode = OPEN;
};

enum class MessageKind { Information, Error };

// One request to the desktop: a folder for the file manager, or a web address
// or local page for the default browser. The target is handed on as one
// argument, never as part of a command line.
struct DesktopLaunch
{
    enum Kind { FOLDER, WEB_PAGE };
    Kind kind = FOLDER;
    wxString target;
};

// The folder for the file manager, made absolute (so it can never read as an
// option); an empty folder gives the home folder, where a file manager opens
// by default.
DesktopLaunch FolderLaunch(const wxString& folder);
DesktopLaunch WebPageLaunch(const wxString& address);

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

// ---- the services --------------------------------------------------------------

// One function per service. An empty member means the real thing: the
// toolkit's dialog, message box or launcher. The runners have no real thing
// in this library: the import and browser libraries provide them and the
// program installs them at start-up; without one the run counts as cancelled.
struct UiServices
{
    // The chosen file's full path; empty when cancelled.
    std::function<wxString(wxWindow* parent, const FileRequest& request)> chooseFile;
    // Starts at `folder`; true with `folder` set to the choice on OK.
    std::function<bool(wxWindow* parent, const wxString& message, wxString& folder)> chooseFolder;
    // Starts at `colour`; true with `colour` set to the (opaque) choice on OK.
    std::function<bool(wxWindow* parent, const wxString& title, wxColour& colour)> chooseColour;
    // True for Yes.
    std::function<bool(wxWindow* parent, const wxString& question)> askYesNo;
    // `statement` is what the action will do; true for Yes.
    std::function<bool(wxWindow* parent, const wxString& statement)> askAreYouSure;
    std::function<void(wxWindow* parent, MessageKind kind, const wxString& text, const wxString& caption)> showMessage;
    // True when the desktop's program started.
    std::function<bool(const DesktopLaunch& launch)> launch;
    // Build the dialog (the main window as parent), run it modally, copy its
    // result members and destroy it.
    std::function<SetBrowserOutcome(wxWindow* parent)> runSetBrowser;
    // `panoramaPath` empty: the import asks for one.
    std::function<HdrImportOutcome(wxWindow* parent, const wxString& panoramaPath)> runHdrImport;
};

// Puts `services` in place of the current ones and returns those.
// InstallUiServices(UiServices()) brings every real dialog back.
UiServices InstallUiServices(UiServices services);

// Installs services for the guard's lifetime and puts back the ones before.
class ScopedUiServices
{
public:
    explicit ScopedUiServices(UiServices services) : m_previous(InstallUiServices(std::move(services))) {}
    ~ScopedUiServices() { InstallUiServices(std::move(m_previous)); }
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    UiServices m_previous;
};

// ---- the calls windows make -------------------------------------------------------

// The file dialog, at the default position and size.
wxString ChooseFile(wxWindow* parent, const FileRequest& request);
// The folder dialog: no new-folder button, at (0, 0), 300 x 300.
bool ChooseFolder(wxWindow* parent, const wxString& message, wxString& folder);
// The colour dialog, without alpha.
bool ChooseColour(wxWindow* parent, const wxString& title, wxColour& colour);
// A Yes / No message box "Lanterra", Yes the default.
bool AskYesNo(wxWindow* parent, const wxString& question);
// The program's "Are you sure ?" box: the statement, then "Are you sure ?",
// Yes / No with No the default.
bool AskAreYouSure(wxWindow* parent, const wxString& statement);
// True when nothing lies at `path` in the set's folder, or the user lets the
// command replace the file there (AskAreYouSure naming it). A folder at
// `path` is refused, told once: false without a question.
bool MayReplaceInSetFolder(wxWindow* parent, const wxString& path);
void ShowInformation(wxWindow* parent, const wxString& text, const wxString& caption);
void ShowError(wxWindow* parent, const wxString& text, const wxString& caption);
// Starts the desktop's program for the request without waiting for it
// (wxLaunchDefaultApplication, wxLaunchDefaultBrowser).
bool LaunchOnDesktop(const DesktopLaunch& launch);
SetBrowserOutcome RunSetBrowser(wxWindow* parent);
HdrImportOutcome RunHdrImport(wxWindow* parent, const wxString& panoramaPath);
