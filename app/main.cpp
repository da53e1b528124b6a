// Program entry: silences the toolkit's assertions and debug log, then hands
// control to the toolkit, which creates MyApp and runs its event loop.
#include "editor/App.h"

#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
