// Helpers shared by the GUI tests: pumping the event loop and temporary folders.
#pragma once
#include <wx/string.h>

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

// Number of toolkit assertions that failed since the start of the test binary.
int AssertCount();

} // namespace testsupport
