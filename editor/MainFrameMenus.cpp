// The main window's menu bar. The shortcut after the tab of a label becomes
// an accelerator of the frame.
#include "editor/MainFrame.h"

#include <wx/menu.h>

void MyFrame::CreateMenus()
{
    auto* file = new wxMenu;
    file->Append(ID_NEW_SET_FROM_HDR, "&New Qavel from HDR\tAlt-N", "Imports HDR and generates the apropriate files");
    file->AppendSeparator();
    file->Append(ID_BROWSE_SETS, "&Browse Qavel\tAlt-B", "Opens Qavel Browser for editing");
    file->Append(ID_OPEN_SET, " &Open Qavel\tAlt-O", "Opens Qavel for editing");
    file->AppendSeparator();
    file->Append(ID_SAVE_SET, "&Save Qavel\tAlt-S", "Saves as Qavel");
    file->Append(ID_SAVE_SET_AS, "  &Save Qavel as\tCtrl-S", "Saves current Qavel");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit\tAlt-X", "Quit this program");

    auto* options = new wxMenu;
    options->Append(ID_CONFIG, "&Config\tAlt-C", "Config Qavel");

    auto* experimental = new wxMenu;
    experimental->Append(ID_EXPORT_AREA_LIGHTS, "&Export ObjectLights\tAlt-A", "Export AreaLights as Collada");
    experimental->Append(ID_ADD_MULTIPLE_LIGHTS, "&AddMultibleLights\tAlt-L", "Adds MultibleLights");

    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About...\tF1", "Show about dialog");
    help->Append(ID_VISIT_UPDATES, "&visit Tolvern (updates)\tF2", "check for updates");
    help->AppendSeparator();
    help->Append(ID_VISIT_FORUM, "&visit Qavel / hdri forum\tF3", "Qavel / Lumenbook forum");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    // On GTK a menu mnemonic takes its Alt key from the accelerators, so
    // "&Options" would swallow Alt-O (Open); its mnemonic is the P instead.
    bar->Append(options, "O&ptions");
    bar->Append(experimental, "&Experimental");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}
