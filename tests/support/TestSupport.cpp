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
#include <fstream>
#include <iterator>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/window.h>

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

wxImage Grab(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    wxClientDC source(window);
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return wxColour();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

void PutFile(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.fn_str(), std::ios::binary);
    out << bytes;
}

std::string FileBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DuringModal::DuringModal(std::function<void()> step, int delayMs) : m_step(std::move(step)) { StartOnce(delayMs); }

void DuringModal::Notify()
{
    m_ran = true;
    m_step();
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal()) {
            m_forced = true;
            dialog->EndModal(wxID_CANCEL);
        }
    }
}

wxDialog* RunningModalDialog()
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

} // namespace testsupport
