// The window-free part of the test kit: temporary folders and whole files.
// Tests that start no toolkit (PLAIN binaries) use it alone; TestSupport.h
// includes it for the GUI tests.
#pragma once
#include <wx/string.h>

#include <map>
#include <ostream>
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

// Everything below `folder`, hidden files included: each relative path with
// its bytes, folders as "<folder>" and links as "-> target", so that two
// snapshots compare equal only when nothing was added, removed or changed.
struct FolderContents
{
    std::map<std::string, std::string> files;
    bool operator==(const FolderContents& other) const { return files == other.files; }
    bool operator!=(const FolderContents& other) const { return files != other.files; }
};
FolderContents FolderSnapshot(const wxString& folder);
// A failed comparison shows names and sizes, not every byte.
void PrintTo(const FolderContents& contents, std::ostream* out);

// A tmpfs of `bytes` mounted on a fresh folder, unmounted and removed when
// the object goes. `Path()` is empty and `Reason()` says why when the mount
// was refused (tests then skip).
class SmallFileSystem
{
public:
    explicit SmallFileSystem(size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    const wxString& Path() const { return m_path; }
    const std::string& Reason() const { return m_reason; }
    // Fills the file system with one file until `leftBytes` or less are free.
    bool FillLeaving(size_t leftBytes);

private:
    TempDir m_mountPoint;
    wxString m_path;
    std::string m_reason;
};

} // namespace testsupport
