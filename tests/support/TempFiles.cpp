// Temporary folders and whole files, without the toolkit's windows.
#include "tests/support/TempFiles.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace testsupport {

// Gives tests folders, whole-file reads and writes, a comparable picture of a folder tree, and a
// small tmpfs that can be filled up. Cleanup hangs on object lifetime: TempDir removes its folder
// when it goes, and SmallFileSystem mounts on a TempDir of its own, which outlives the unmounting.
// A path left empty marks a refused mount.
TempDir::TempDir()
{
    char templ[] = "/tmp/lanterra-test-XXXXXX";
    const char* made = mkdtemp(templ);
    m_path = made ? wxString::FromUTF8(made) : wxString("/tmp");
}

TempDir::~TempDir()
{
    // The prefix test keeps the fallback path "/tmp" from being deleted with all it holds when no
    // folder could be made.
    if (m_path.StartsWith("/tmp/lanterra-test-")) wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::File(const wxString& name) const { return m_path + "/" + name; }

// Replaces what an existing file held.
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

FolderContents FolderSnapshot(const wxString& folder)
{
    namespace fs = std::filesystem;
    FolderContents contents;
    std::map<std::string, std::string>& files = contents.files;
    const fs::path root(std::string(folder.fn_str()));
    std::error_code ec;
    // The error_code forms end the walk instead of throwing, so a folder that cannot be read gives
    // an empty snapshot.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().lexically_relative(root).string();
        // Asked before is_directory, which follows links and would record a link to a folder as a
        // folder.
        if (it->is_symlink(ec))
            files[name] = "-> " + fs::read_symlink(it->path(), ec).string();
        else if (it->is_directory(ec))
            files[name] = "<folder>";
        else
            files[name] = FileBytes(wxString(it->path().c_str(), *wxConvFileName));
    }
    return contents;
}

void PrintTo(const FolderContents& contents, std::ostream* out)
{
    *out << "{";
    for (const auto& f : contents.files) *out << " " << f.first << " (" << f.second.size() << " bytes)";
    *out << " }";
}

SmallFileSystem::SmallFileSystem(size_t bytes)
{
    const std::string point(m_mountPoint.Path().fn_str());
    const std::string options = "size=" + std::to_string(bytes);
    // The path is set only when the mount succeeds; the destructor and FillLeaving rely on that.
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, options.c_str()) != 0)
        m_reason = "no tmpfs could be mounted here (" + std::string(std::strerror(errno)) + ")";
    else
        m_path = m_mountPoint.Path();
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH lets the unmount go through even while a file there is still open. It comes
    // before the member TempDir removes the folder.
    if (!m_path.empty()) ::umount2(std::string(m_path.fn_str()).c_str(), MNT_DETACH);
}

bool SmallFileSystem::FillLeaving(size_t leftBytes)
{
    if (m_path.empty()) return false;
    const std::string filler = std::string(m_path.fn_str()) + "/.filler";
    std::FILE* fp = std::fopen(filler.c_str(), "ab");
    if (!fp) return false;
    const std::string block(4096, 'f');
    struct statvfs fs;
    // Free space is measured again after each flushed write because it shrinks by whole blocks:
    // with 4096 bytes free and 1000 to leave, 3096 are written but a 4096-byte block is used,
    // leaving 0.
    while (::statvfs(m_path.fn_str(), &fs) == 0 && size_t(fs.f_bavail) * fs.f_frsize > leftBytes) {
        const size_t free = size_t(fs.f_bavail) * fs.f_frsize;
        const size_t chunk = std::min(block.size(), free - leftBytes);
        if (std::fwrite(block.data(), 1, chunk, fp) != chunk || std::fflush(fp) != 0) break;
    }
    std::fclose(fp);
    return true;
}

} // namespace testsupport
