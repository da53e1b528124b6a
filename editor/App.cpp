// Start-up of the program: the application object, the start-up sequence, the
// command-line scan and the error report.
#include "editor/App.h"

#include "editor/MainFrame.h"
#include "imaging/ImageFiles.h"
#include "imaging/ToneMapping.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/UiServices.h"

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <set>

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

// What the log has to tell and not yet told: the batches flushed before the
// message comes up go into it together, each line once.
struct PendingReport
{
    wxString title;
    wxString text;
    std::set<wxString> lines;
    bool error = false;
    bool posted = false;
};

PendingReport g_pendingReport;

// The window a report stands above: the newest modal dialog (a window beside
// it could not be reached until it closes), else the active window, else the
// main window.
wxWindow* ReportParent()
{
    wxWindow* modal = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal() && dialog->IsShown() && !dialog->IsBeingDeleted()) modal = dialog;
    }
    if (modal) return modal;
    if (wxWindow* active = wxGetActiveWindow()) return wxGetTopLevelParent(active);
    wxWindow* top = wxTheApp->GetTopWindow();
    return top && top->IsShown() ? top : nullptr;
}

void TellPendingReport()
{
    const PendingReport report = g_pendingReport;
    g_pendingReport = PendingReport();
    if (report.error)
        ShowError(ReportParent(), report.text, report.title);
    else
        ShowInformation(ReportParent(), report.text, report.title);
}

} // namespace

// Each line goes to stderr and is told through the interface services once
// the event that logged it is done (so the message never opens inside a
// half-run handler or the log's own flush). Identical lines of that burst
// are told once; a failure that comes again later is told again.
void ReportLog::Report(const wxString& title, const wxArrayString& lines, int style)
{
    for (const wxString& line : lines) std::fprintf(stderr, "%s\n", line.utf8_str().data());
    // Without a running event loop (at exit) nobody would see the message.
    if (!wxTheApp || !wxEventLoopBase::GetActive()) return;
    PendingReport& pending = g_pendingReport;
    wxString text;
    for (const wxString& line : lines) {
        if (!pending.lines.insert(line).second) continue;
        if (!text.empty()) text += "\n";
        text += line;
    }
    if (text.empty()) return;
    const bool error = !(style & wxICON_INFORMATION);
    if (pending.title.empty() || (error && !pending.error)) pending.title = title;
    pending.error = pending.error || error;
    pending.text += (pending.text.empty() ? "" : "\n") + text;
    if (pending.posted) return;
    pending.posted = true;
    wxTheApp->CallAfter(&TellPendingReport);
}

namespace {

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
    // Typing goes somewhere visible and replaces the set's name: a set read
    // from the command line leaves the focus nowhere, on the first button,
    // or (a slow read, whose refresh ran meanwhile) in the name with the
    // caret before it, where typed keys would go in front of the name.
    frame->m_nameText->SetFocus();
    frame->m_nameText->SelectAll();
    after(StartupStep::SHOW_WINDOW);
    return frame;
}

// ---- the log -------------------------------------------------------------------------

void ReportLog::DoShowSingleLogMessage(const wxString& message, const wxString& title, int style)
{
    wxArrayString lines;
    lines.Add(message);
    Report(title, lines, style);
}

void ReportLog::DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt&, const wxArrayLong&,
                                          const wxString& title, int style)
{
    Report(title, messages, style);
}
