// The main window: start-up builds it hidden, prepares it through the members
// below and shows it at the end; it owns the open set and the editor.
#pragma once
#include "editor/OpenSet.h"

#include <wx/frame.h>

// Outcome of the set browser.
enum BrowseResult { BROWSE_CANCEL = 0, BROWSE_OPEN = 1, BROWSE_NEW = 2, BROWSE_REOPEN = 3 };

class MyFrame : public wxFrame
{
public:
    // The title is the only argument; the frame is created hidden.
    explicit MyFrame(const wxString& title);

    // Reads the configuration file; a missing file opens the configuration dialog.
    void LoadConfiguration();
    // The same for the configuration file that belongs to `programFolder`.
    void LoadConfigurationFrom(const wxString& programFolder);
    // Runs the configuration dialog; on OK takes its values, writes them to
    // `configPath` and recolours the window. True when confirmed.
    bool RunConfigurationDialog(const wxString& configPath);
    // "&Config" and "&About..." menu items.
    void OnConfig(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Recolours the window's controls from g_colourScheme.
    void ApplyColourScheme();
    // Copies the open set into the controls of the current page.
    void RefreshEditor();
    // Replaces the open set with the set file at `path` inside `folder`.
    void ReadSetFile(const wxString& path, const wxString& folder);
    // Runs the HDR import on the panorama at `path`; opens the set it writes.
    void ImportHdr(const wxString& path);
    // Runs the set browser modally and acts on its outcome.
    BrowseResult RunBrowser();
    // The empty set of start-up: what a reset gives, except that the sun
    // maximum is the configured one and the icon page is selected.
    void StartEmptySet();

    int m_startupDone = 0;   // 1 once start-up has set the configuration defaults
    float m_sunMax = kResetSunMax;
    EditorTab m_currentTab = TAB_ICON;
    wxString m_setPath;      // file the open set was read from; empty for a new set
    wxString m_setFolder;    // folder of that file
    wxString m_appFolder;    // program folder, fetched afresh by the configuration routines

private:
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
