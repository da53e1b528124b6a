// The interface services: the installed fakes, else the toolkit's dialogs and
// the desktop's launchers.
#include "widgets/UiServices.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
// After the message dialog base it derives from.
#include <wx/generic/msgdlgg.h>
#include <wx/utils.h>

namespace {

UiServices& Current()
{
    static UiServices services;
    return services;
}

// A copy of the installed function, so that a fake may install other
// services while it runs.
template <class Member>
auto Installed(Member member)
{
    return Current().*member;
}

long FileDialogStyle(FileRequest::Mode mode)
{
    switch (mode) {
    case FileRequest::SAVE: return wxFD_SAVE;
    case FileRequest::SAVE_ASKING_TO_REPLACE: return wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    case FileRequest::OPEN: break;
    }
    return wxFD_OPEN;
}

void ShowMessage(wxWindow* parent, MessageKind kind, const wxString& text, const wxString& caption)
{
    if (const auto fake = Installed(&UiServices::showMessage)) return fake(parent, kind, text, caption);
    const long icon = kind == MessageKind::Error ? wxICON_ERROR : wxICON_INFORMATION;
    wxMessageDialog dialog(parent, text, caption, wxOK | icon);
    dialog.ShowModal();
}

// Every question of the program: Yes and No alone, `defaultButton` focused.
// The toolkit's own question box makes its text selectable, a Tab stop
// between Yes and No; the generic one has two stops, the buttons. With no
// Cancel button a box turns Escape and the window manager's close into its
// affirmative button, Yes, unless its escape id says No.
bool AskInQuestionBox(wxWindow* parent, const wxString& text, long defaultButton)
{
    wxGenericMessageDialog dialog(parent, text, "Lanterra", wxYES_NO | defaultButton);
    dialog.SetEscapeId(wxID_NO);
    return dialog.ShowModal() == wxID_YES;
}

} // namespace

DesktopLaunch FolderLaunch(const wxString& folder)
{
    DesktopLaunch launch;
    launch.kind = DesktopLaunch::FOLDER;
    if (folder.empty()) {
        launch.target = wxGetHomeDir();
    } else {
        wxFileName name = wxFileName::DirName(folder);
        name.MakeAbsolute();
        launch.target = name.GetPath();
    }
    return launch;
}

DesktopLaunch WebPageLaunch(const wxString& address)
{
    DesktopLaunch launch;
    launch.kind = DesktopLaunch::WEB_PAGE;
    launch.target = address;
    return launch;
}

UiServices InstallUiServices(UiServices services)
{
    std::swap(Current(), services);
    return services;
}

wxString ChooseFile(wxWindow* parent, const FileRequest& request)
{
    if (const auto fake = Installed(&UiServices::chooseFile)) return fake(parent, request);
    const wxString wildcard =
        request.wildcard.empty() ? wxString(wxASCII_STR(wxFileSelectorDefaultWildcardStr)) : request.wildcard;
    wxFileDialog dialog(parent, request.title, request.folder, request.defaultName, wildcard,
                        FileDialogStyle(request.mode));
    if (dialog.ShowModal() != wxID_OK) return wxString();
    return dialog.GetPath();
}

bool ChooseFolder(wxWindow* parent, const wxString& message, wxString& folder)
{
    if (const auto fake = Installed(&UiServices::chooseFolder)) return fake(parent, message, folder);
    wxDirDialog dialog(parent, message, folder, 0, wxPoint(0, 0), wxSize(300, 300));
    if (dialog.ShowModal() != wxID_OK) return false;
    folder = dialog.GetPath();
    return true;
}

bool ChooseColour(wxWindow* parent, const wxString& title, wxColour& colour)
{
    if (const auto fake = Installed(&UiServices::chooseColour)) return fake(parent, title, colour);
    wxColourData data;
    data.SetChooseAlpha(false);
    data.SetColour(colour);
    wxColourDialog dialog(parent, &data);
    dialog.SetTitle(title);
    if (dialog.ShowModal() != wxID_OK) return false;
    const wxColour chosen = dialog.GetColourData().GetColour();
    colour = wxColour(chosen.Red(), chosen.Green(), chosen.Blue());
    return true;
}

bool AskYesNo(wxWindow* parent, const wxString& question)
{
    if (const auto fake = Installed(&UiServices::askYesNo)) return fake(parent, question);
    return AskInQuestionBox(parent, question, wxYES_DEFAULT);
}

bool AskAreYouSure(wxWindow* parent, const wxString& statement)
{
    if (const auto fake = Installed(&UiServices::askAreYouSure)) return fake(parent, statement);
    const wxString text = statement.empty() ? wxString("Are you sure ?") : statement + "\nAre you sure ?";
    return AskInQuestionBox(parent, text, wxNO_DEFAULT);
}

bool MayReplaceInSetFolder(wxWindow* parent, const wxString& path)
{
    // A folder is never replaced by a file: refused before anything is written.
    if (wxFileName::DirExists(path)) {
        ShowError(parent, wxString::Format("%s in the set's folder is a folder, where a file would go.\n"
                                           "Nothing was written.",
                                           wxFileName(path).GetFullName()),
                  "Lanterra");
        return false;
    }
    if (!wxFileName::FileExists(path)) return true;
    return AskAreYouSure(parent, wxString::Format("%s already exists in the set's folder and will be replaced.",
                                                  wxFileName(path).GetFullName()));
}

void ShowInformation(wxWindow* parent, const wxString& text, const wxString& caption)
{
    ShowMessage(parent, MessageKind::Information, text, caption);
}

void ShowError(wxWindow* parent, const wxString& text, const wxString& caption)
{
    ShowMessage(parent, MessageKind::Error, text, caption);
}

bool LaunchOnDesktop(const DesktopLaunch& launch)
{
    if (const auto fake = Installed(&UiServices::launch)) return fake(launch);
    if (launch.kind == DesktopLaunch::FOLDER) return wxLaunchDefaultApplication(launch.target);
    return wxLaunchDefaultBrowser(launch.target);
}

SetBrowserOutcome RunSetBrowser(wxWindow* parent)
{
    if (const auto runner = Installed(&UiServices::runSetBrowser)) return runner(parent);
    return SetBrowserOutcome();
}

HdrImportOutcome RunHdrImport(wxWindow* parent, const wxString& panoramaPath)
{
    if (const auto runner = Installed(&UiServices::runHdrImport)) return runner(parent, panoramaPath);
    return HdrImportOutcome();
}
