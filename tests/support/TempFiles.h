// The window-free part of the test kit: temporary folders and whole files.
// Tests that start no toolkit (PLAIN binaries) use it alone; TestSupport.h
// includes it for the GUI tests.
#pragma once
#include <wx/string.h>

#include <string>

namespace testsupport {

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

// Whole files as bytes.
void PutFile(const wxString& path, const std::string& bytes);
std::string FileBytes(const wxString& path);

} // namespace testsupport
