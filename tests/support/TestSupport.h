// Helpers shared by the GUI tests: pumping the event loop and temporary folders.
#pragma once
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

#include <wx/timer.h>

#include <functional>
#include <string>

class wxDialog;
class wxWindow;

namespace testsupport {

// Runs pending events, paints and idle handlers for about `ms` milliseconds.
void Pump(int ms = 50);

// A fresh folder under the system temporary folder, removed with its contents
// when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return m_path; }
    wxString File(const wxString& name) const;

private:
    wxString m_path;
};

// What the window shows now (client area, children included), read through
// its own DC from the X server.
wxImage Grab(wxWindow* window);
// Pixel (x, y) of an image; an invalid colour outside it.
wxColour PixelAt(const wxImage& image, int x, int y);

// Whole files as bytes.
void PutFile(const wxString& path, const std::string& bytes);
std::string FileBytes(const wxString& path);

// Number of toolkit assertions that failed since the start of the test binary.
int AssertCount();

// Runs `step` once from inside the next modal loop (a timer fires there), so
// a test that opens a modal dialog never blocks: whatever the step did, any
// modal dialog still open afterwards is ended (Forced() tells).
class DuringModal : public wxTimer
{
public:
    explicit DuringModal(std::function<void()> step, int delayMs = 100);
    void Notify() override;
    bool Ran() const { return m_ran; }
    bool Forced() const { return m_forced; }

private:
    std::function<void()> m_step;
    bool m_ran = false;
    bool m_forced = false;
};

// The modal dialog running now, or null.
wxDialog* RunningModalDialog();

} // namespace testsupport
