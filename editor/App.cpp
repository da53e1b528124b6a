// Start-up of the program: the application object, the start-up sequence, the
// command-line scan and the non-blocking error report.
#include "editor/App.h"

#include "editor/MainFrame.h"
#include "imaging/ImageFiles.h"
#include "imaging/ToneMapping.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "widgets/SkinBitmaps.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <cstdio>

namespace {

// The folder part of a command-line path as written; a bare file name lies in
// the current folder (not at the file-system root, where joining an empty
// folder with the separator would put it).
wxString FolderPart(const wxString& path, const wxString& currentFolder)
{
    const size_t pos = path.find_last_of(g_pathSeparator);
    if (pos == wxString::npos) return currentFolder;
    if (pos == 0) return path.substr(0, 1);
    return path.substr(0, pos);
}

// The text after the last "." of the file name (not of the folders above it).
wxString ExtensionOf(const wxString& path)
{
    const size_t slash = path.find_last_of(g_pathSeparator);
    const wxString name = slash == wxString::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == wxString::npos ? wxString() : name.substr(dot + 1);
}

wxString WithoutTrailingSeparator(wxString folder)
{
    while (folder.length() > 1 && folder.EndsWith(g_pathSeparator)) folder.RemoveLast();
    return folder;
}

// ---- the error report ---------------------------------------------------------

class LogReportWindow : public wxDialog
{
public:
    explicit LogReportWindow(const wxString& title);
    ~LogReportWindow() override;
    // The program still ends when its main window closes.
    bool ShouldPreventAppExit() const override { return false; }
    void Append(const wxString& text, bool showFromTop)
    {
        m_text->AppendText(text);
        if (showFromTop) m_text->ShowPosition(0);
    }

    static LogReportWindow* s_current;

private:
    void OnOk(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* m_text;
    wxDECLARE_EVENT_TABLE();
};

LogReportWindow* LogReportWindow::s_current = nullptr;

wxBEGIN_EVENT_TABLE(LogReportWindow, wxDialog)
    EVT_BUTTON(wxID_OK, LogReportWindow::OnOk)
    EVT_CLOSE(LogReportWindow::OnClose)
wxEND_EVENT_TABLE()

LogReportWindow::LogReportWindow(const wxString& title)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(480, 220),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxDIALOG_NO_PARENT)
{
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
}

LogReportWindow::~LogReportWindow()
{
    if (s_current == this) s_current = nullptr;
}

void LogReportWindow::OnOk(wxCommandEvent&)
{
    s_current = nullptr;
    Destroy();
}

void LogReportWindow::OnClose(wxCloseEvent&)
{
    s_current = nullptr;
    Destroy();
}

void ShowReport(const wxString& title, const wxArrayString& lines)
{
    wxString text;
    for (const wxString& line : lines) {
        std::fprintf(stderr, "%s\n", line.utf8_str().data());
        text += line + "\n";
    }
    // Without a running event loop (at exit) nobody would see the window.
    if (!wxTheApp || !wxEventLoopBase::GetActive()) return;
    const bool fresh = !LogReportWindow::s_current;
    if (fresh) LogReportWindow::s_current = new LogReportWindow(title);
    LogReportWindow::s_current->Append(text, fresh);
    LogReportWindow::s_current->Show();
}

// ---- steps that belong to the image engine --------------------------------------

void InstallImageFileCallbacks() { InitImageFileIO(); }

// The built-in curve stands in when "Lut.tga" is missing or unreadable.
void BuildFilmResponseTable(const wxString& lutPath) { InitFilmResponseTable(lutPath.fn_str()); }

} // namespace

// ---- the application -----------------------------------------------------------

MyApp::~MyApp() {}

bool MyApp::OnInit()
{
    delete wxLog::SetActiveTarget(new ReportLog);
    std::vector<wxString> args;
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    RunStartup(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(), args);
    return true;
}

CommandLinePlan ScanCommandLine(const std::vector<wxString>& args,
                                const std::function<bool(const wxString&)>& fileExists,
                                const wxString& currentFolder)
{
    CommandLinePlan plan;
    for (size_t i = 1; i < args.size(); ++i) {
        const wxString& arg = args[i];
        if (!fileExists(arg)) {
            if (arg.Contains("-b")) {
                plan.browserSwitch = true;
                plan.setGiven = false;
            }
            continue;
        }
        const wxString ext = ExtensionOf(arg);
        if (ext.Contains("ibl") || ext.Contains("IBL")) {
            plan.actions.push_back({CommandLineAction::OPEN_SET, arg, FolderPart(arg, currentFolder)});
            plan.setGiven = true;
        }
        if (ext.Contains("exr") || ext.Contains("hdr") || ext.Contains("pfm")) {
            plan.actions.push_back({CommandLineAction::IMPORT_HDR, arg, wxString()});
            plan.setGiven = true;
        }
    }
    return plan;
}

namespace {

// Opens the sets and imports the panoramas the command line names, in order;
// the returned plan says whether a set came from it.
CommandLinePlan FollowCommandLine(MyFrame& frame, const std::vector<wxString>& args)
{
    const CommandLinePlan plan =
        ScanCommandLine(args, [](const wxString& p) { return wxFileName::FileExists(p); }, wxGetCwd());
    if (plan.browserSwitch) g_browserAtStart = true;
    for (const CommandLineAction& action : plan.actions) {
        // The window is up before a set or panorama is read: a set of large
        // maps takes a while, and shows its progress in the window.
        frame.Show();
        if (action.kind == CommandLineAction::OPEN_SET) {
            frame.ReadSetFile(action.path, action.folder);
        } else {
            frame.ImportHdr(action.path);
        }
    }
    return plan;
}

} // namespace

MyFrame* RunStartup(const wxString& programFolder, const std::vector<wxString>& args, StartupObserver* observer)
{
    MyFrame* frame = nullptr;
    auto after = [&](StartupStep step) {
        if (observer) observer->AfterStep(step, frame);
    };

    InstallImageFileCallbacks();
    after(StartupStep::IMAGE_FILE_CALLBACKS);

    // English (U.S.) while start-up reads the configuration and any set; the
    // result does not matter, as every locale that can come up uses ".".
    wxLocale locale;
    {
        wxLogNull quiet;
        locale.Init(wxLANGUAGE_ENGLISH_US);
    }
    after(StartupStep::ENGLISH_LOCALE);

    SetDefaultColours();  // the collection index and the colours together
    after(StartupStep::COLLECTION_INDEX);
    after(StartupStep::DEFAULT_COLOURS);

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    after(StartupStep::PNG_HANDLER);

    const wxString folder = WithoutTrailingSeparator(programFolder);
    after(StartupStep::PROGRAM_FOLDER);

    const wxString skinFolder = JoinPath(folder, "img") + g_pathSeparator;
    const wxString lutPath = JoinPath(folder, "Lut.tga");
    after(StartupStep::SKIN_AND_LUT_PATHS);

    SkinBitmaps::Load(skinFolder);
    after(StartupStep::SKINS);

    frame = new MyFrame("Lanterra");
    after(StartupStep::MAIN_WINDOW);

    FreeImage_Initialise(FALSE);
    after(StartupStep::FREEIMAGE);

    SetConfigurationDefaults();
    after(StartupStep::CONFIGURATION_DEFAULTS);

    BuildFilmResponseTable(lutPath);
    after(StartupStep::FILM_RESPONSE);

    frame->m_startupDone = 1;
    after(StartupStep::QUIT_QUESTION_ON);

    frame->LoadConfigurationFrom(folder);
    after(StartupStep::CONFIGURATION_FILE);

    frame->ApplyColourScheme();
    after(StartupStep::COLOUR_SCHEME);

    frame->SetBackgroundColour(g_colourScheme.Cbg);
    frame->SetForegroundColour(g_colourScheme.Cfg);
    after(StartupStep::WINDOW_COLOURS);

    frame->StartEmptySet();
    after(StartupStep::EMPTY_SET);

    frame->RefreshEditor();
    after(StartupStep::FIRST_REFRESH);

    const CommandLinePlan plan = FollowCommandLine(*frame, args);
    after(StartupStep::COMMAND_LINE);

    frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    frame->SetBackgroundColour(g_colourScheme.Cbg);
    after(StartupStep::BACKGROUND_STYLE);

    if (g_browserAtStart && !plan.setGiven)
        while (frame->RunBrowser() == BROWSE_REOPEN) {
        }
    after(StartupStep::BROWSER_AT_START);

    frame->Refresh();
    frame->Show();
    after(StartupStep::SHOW_WINDOW);
    return frame;
}

// ---- the log -------------------------------------------------------------------------

void ReportLog::DoShowSingleLogMessage(const wxString& message, const wxString& title, int)
{
    wxArrayString lines;
    lines.Add(message);
    ShowReport(title, lines);
}

void ReportLog::DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&, const wxArrayLong&,
                                          const wxString& title, int)
{
    ShowReport(title, messages);
}

wxWindow* CurrentLogReportWindow() { return LogReportWindow::s_current; }
