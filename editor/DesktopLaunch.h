// What the main window hands to the desktop: the set folder to its file
// manager and the project's web pages to the default browser.
#pragma once
#include <wx/string.h>

#include <functional>

// The project's web pages of the Help menu.
extern const char* const kUpdatesPageAddress;    // home page, where updates are offered
extern const char* const kForumIndexAddress;     // index page of the user forum
extern const char* const kForumSiteAddress;      // main page of the forum's site

// One request to the desktop. The target is handed on as one argument,
// never as part of a command line.
struct DesktopLaunch
{
    enum Kind { FOLDER, WEB_PAGE };
    Kind kind = FOLDER;
    wxString target;
};

// The set folder for the file manager, made absolute (so it can never read
// as an option); with no set open, the home folder, where a file manager
// opens by default.
DesktopLaunch SetFolderLaunch(const wxString& setFolder);
DesktopLaunch WebPageLaunch(const wxString& address);

// Starts the desktop's program for the request without waiting for it
// (wxLaunchDefaultApplication, wxLaunchDefaultBrowser); true when it started.
bool LaunchOnDesktop(const DesktopLaunch& launch);
// Replaces the launching (tests); an empty function restores it.
void SetDesktopLauncher(std::function<bool(const DesktopLaunch&)> launcher);
