// Launch requests of the set folder and the web pages, and their launcher.
#include "editor/DesktopLaunch.h"

#include <wx/filename.h>
#include <wx/utils.h>

// Builds a request from a set folder or a web address, then hands it to the launcher in force: the
// function given to SetDesktopLauncher, or else the wxWidgets call that fits the request's kind.
// The two builders start nothing themselves; only LaunchOnDesktop does.
const char* const kUpdatesPageAddress = "https://lanterra.example.org/";
const char* const kForumIndexAddress = "https://forum.lanterra.example.org/index.html";
const char* const kForumSiteAddress = "https://forum.lanterra.example.org/";

namespace {

std::function<bool(const DesktopLaunch&)>& Launcher()
{
    static std::function<bool(const DesktopLaunch&)> launcher;
    return launcher;
}

} // namespace

DesktopLaunch SetFolderLaunch(const wxString& setFolder)
{
    DesktopLaunch launch;
    launch.kind = DesktopLaunch::FOLDER;
    if (setFolder.empty()) {
        launch.target = wxGetHomeDir();
    } else {
        // DirName takes the whole string as a folder. Built as a file name, "/sets/Beach" would be
        // file "Beach" in "/sets", and GetPath would return only "/sets".
        wxFileName folder = wxFileName::DirName(setFolder);
        folder.MakeAbsolute();
        launch.target = folder.GetPath();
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

bool LaunchOnDesktop(const DesktopLaunch& launch)
{
    if (Launcher()) return Launcher()(launch);
    if (launch.kind == DesktopLaunch::FOLDER) return wxLaunchDefaultApplication(launch.target);
    return wxLaunchDefaultBrowser(launch.target);
}

void SetDesktopLauncher(std::function<bool(const DesktopLaunch&)> launcher) { Launcher() = std::move(launcher); }
