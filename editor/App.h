// The application object and the program's start-up: the fixed order in which
// the program comes up, the command-line scan and the log that reports errors.
#pragma once
#include <wx/app.h>
#include <wx/log.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class MyFrame;

class MyApp : public wxApp
{
public:
    bool OnInit() override;
    ~MyApp() override;
};

// One thing the command line asks for, in argument order.
struct CommandLineAction
{
    enum Kind { OPEN_SET, IMPORT_HDR };
    Kind kind;
    wxString path;   // the argument as written
    wxString folder; // OPEN_SET: the set's folder
};

struct CommandLinePlan
{
    std::vector<CommandLineAction> actions;
    bool browserSwitch = false; // an argument was the "-b" switch
    bool setGiven = false;      // a set came from the command line, so the browser stays closed
};

// Classifies the process arguments (args[0], the program's own path, is not
// examined). An argument that names an existing file is a file: a set when its
// extension contains "ibl" or "IBL", a panorama to import when it contains
// "exr", "hdr" or "pfm"; otherwise an argument containing "-b" is the browser
// switch and anything else is ignored. A set's folder is its path up to the
// last separator, or `currentFolder` for a bare file name.
CommandLinePlan ScanCommandLine(const std::vector<wxString>& args,
                                const std::function<bool(const wxString&)>& fileExists,
                                const wxString& currentFolder);

// The steps of start-up, in the order they run.
enum class StartupStep {
    IMAGE_FILE_CALLBACKS = 1,
    ENGLISH_LOCALE,
    COLLECTION_INDEX,
    DEFAULT_COLOURS,
    PNG_HANDLER,
    PROGRAM_FOLDER,
    SKIN_AND_LUT_PATHS,
    SKINS,
    MAIN_WINDOW,       // the first step that sees the (hidden) main window
    FREEIMAGE,
    CONFIGURATION_DEFAULTS,
    FILM_RESPONSE,
    QUIT_QUESTION_ON,  // closing the window asks from here on
    CONFIGURATION_FILE,
    COLOUR_SCHEME,
    WINDOW_COLOURS,
    EMPTY_SET,
    FIRST_REFRESH,
    COMMAND_LINE,
    BACKGROUND_STYLE,
    BROWSER_AT_START,
    SHOW_WINDOW,
};

// Sees start-up after each of its steps; `frame` is null before the main
// window exists.
class StartupObserver
{
public:
    virtual ~StartupObserver() = default;
    virtual void AfterStep(StartupStep step, MyFrame* frame) = 0;
};

// The whole start-up with the given program folder (where img/ and Lut.tga
// live) and process arguments. Returns the main window, shown.
MyFrame* RunStartup(const wxString& programFolder, const std::vector<wxString>& args,
                    StartupObserver* observer = nullptr);

// The program's log: collects messages like the toolkit's GUI log and tells
// each batch, with a copy on stderr, through the program's own message
// (ShowError, or ShowInformation for information alone) above the newest
// modal dialog or the active window, after the event that logged it. The
// identical lines of one burst (what is logged before the message comes up)
// are told once; a failure that happens again later is told again.
class ReportLog : public wxLogGui
{
protected:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
    void DoShowMultipleLogMessages(const wxArrayString& messages, const wxArrayInt& severities,
                                   const wxArrayLong& times, const wxString& title, int style) override;

private:
    void Report(const wxString& title, const wxArrayString& lines, int style);
};
