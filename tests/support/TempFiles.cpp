// Temporary folders and whole files, without the toolkit's windows.
#include "tests/support/TempFiles.h"

#include <wx/filename.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testsupport {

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

} // namespace testsupport
