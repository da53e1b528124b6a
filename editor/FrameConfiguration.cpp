// The main window's configuration commands: reading the configuration at
// start-up (or the first-run dialog), the "&Config" item and the about box.
#include "editor/MainFrame.h"

#include "config/AboutDialog.h"
#include "config/ConfigDialog.h"
#include "config/ConfigFile.h"
#include "settings/ConfigValues.h"

#include <wx/log.h>

namespace {
constexpr long kConfigDialogStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxBORDER_NONE;
}

void MyFrame::LoadConfiguration() { LoadConfigurationFrom(ProgramFolder()); }

void MyFrame::LoadConfigurationFrom(const wxString& programFolder)
{
    m_appFolder = programFolder;
    const wxString path = ConfigurationFilePath(m_appFolder);
    ConfigReadResult read;
    if (ReadConfigurationFile(path, read)) {
        if (read.sunMaxRead) m_sunMax = read.sunMax;
        return;
    }
    // First run: the dialog comes before the main window is shown; a cancel
    // keeps the defaults and writes nothing, so the next start asks again.
    RunConfigurationDialog(path);
}

bool MyFrame::RunConfigurationDialog(const wxString& configPath)
{
    MyConfigDialog dialog(this, wxID_ANY, "Lanterra Config", wxDefaultPosition, wxSize(320, 580),
                          kConfigDialogStyle, "ConfigDialog");
    dialog.SetBackgroundColour(g_colourScheme.Cbg);
    dialog.SetForegroundColour(g_colourScheme.Cfg);
    // OK and Cancel both end with a forced close, so only `confirmed` tells them apart.
    const int result = dialog.ShowModal();
    if (result == 0 || dialog.confirmed != 1) return false;

    TakeConfirmedConfiguration(dialog.pluginFolder);
    if (!WriteConfigurationFile(configPath))
        wxLogError("The configuration could not be written to %s.", configPath);
    m_sunMax = static_cast<float>(g_mapSettings[MAP_ICON].SunMax);
    ApplyColourScheme();
    return true;
}

void MyFrame::OnConfig(wxCommandEvent&)
{
    m_appFolder = ProgramFolder();
    if (RunConfigurationDialog(ConfigurationFilePath(m_appFolder))) Refresh(true);
}

void MyFrame::OnAbout(wxCommandEvent&)
{
    MyAboutDialog about(this, wxID_ANY, "About Lanterra", wxDefaultPosition, wxSize(350, 450), wxSTAY_ON_TOP,
                        "About");
    about.ShowModal();
}
