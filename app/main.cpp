// Program entry: silences the toolkit's assertions and debug log, installs the
// dialogs the main window runs through the interface services, then hands
// control to the toolkit, which creates MyApp and runs its event loop.
#include "browser/BrowserDialog.h"
#include "editor/App.h"
#include "import/ImportRunner.h"
#include "widgets/UiServices.h"

#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    UiServices services;
    services.runSetBrowser = RunSetBrowserDialog;
    services.runHdrImport = RunImportDialog;
    InstallUiServices(std::move(services));
    return wxEntry(argc, argv);
}
