// Helpers shared by the GUI tests.
#include "tests/support/TestSupport.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <cstdlib>

namespace testsupport {

void Pump(int ms)
{
    wxStopWatch sw;
    do {
        if (wxTheApp) {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        wxYield();
        wxMilliSleep(5);
    } while (sw.Time() < ms);
}

TempDir::TempDir()
{
    char templ[] = "/tmp/lanterra-test-XXXXXX";
    const char* made = mkdtemp(templ);
    m_path = made ? wxString::FromUTF8(made) : wxString("/tmp");
}

TempDir::~TempDir()
{
    if (m_path.StartsWith("/tmp/lanterra-test-")) wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::File(const wxString& name) const { return m_path + "/" + name; }

} // namespace testsupport
