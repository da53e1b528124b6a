// Helpers shared by the GUI tests: pumping the event loop and temporary folders.
#pragma once
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/string.h>

#include <string>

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

} // namespace testsupport
