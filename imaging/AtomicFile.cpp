// Atomic replacement of a file through a synced temporary beside it.
#include "imaging/AtomicFile.h"

#include "imaging/RegularFiles.h"

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permissions a newly created file would get (mkstemp makes 0600).
mode_t TargetMode(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A hidden name beside the target: "folder/.name.XXXXXX" (the current folder
// for a bare name).
std::string TemporaryPattern(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write)
{
    if (path.empty() || path.back() == '/') return false;
    std::string temp = TemporaryPattern(path);
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, TargetMode(path)) == 0;
    std::FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    ok = ok && write(fp);
    ok = std::fflush(fp) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = std::fclose(fp) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool WriteBytesAtomically(const std::string& path, const std::string& bytes)
{
    return WriteFileAtomically(path, [&](std::FILE* fp) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    });
}

bool CopyFileAtomically(const std::string& source, const std::string& target)
{
    FilePtr in = OpenRegularFile(source);
    if (!in) return false;
    return WriteFileAtomically(target, [&](std::FILE* out) {
        char buffer[1 << 16];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
            if (std::fwrite(buffer, 1, got, out) != got) return false;
        return std::ferror(in.get()) == 0;
    });
}
