// Atomic replacement of a file through a synced temporary beside it.
#include "imaging/AtomicFile.h"

#include "imaging/RegularFiles.h"

#include <memory>
#include <vector>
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

// The complete, synced temporary for `path` written through `write`: its
// name, or empty (nothing left behind) when it could not be written.
std::string WriteTemporary(const std::string& path, const std::function<bool(std::FILE*)>& write)
{
    if (path.empty() || path.back() == '/') return {};
    std::string temp = TemporaryPattern(path);
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) return {};
    bool ok = ::fchmod(fd, TargetMode(path)) == 0;
    std::FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        ::close(fd);
        ::unlink(temp.c_str());
        return {};
    }
    ok = ok && write(fp);
    ok = std::fflush(fp) == 0 && ok;
    ok = ::fsync(fd) == 0 && ok;
    ok = std::fclose(fp) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return {};
    }
    return temp;
}

bool CopyInto(std::FILE* in, std::FILE* out)
{
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        if (std::fwrite(buffer, 1, got, out) != got) return false;
    return std::ferror(in) == 0;
}

} // namespace

std::function<bool(size_t)> g_copyFilesTogetherFault;

bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write)
{
    const std::string temp = WriteTemporary(path, write);
    if (temp.empty()) return false;
    if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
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
    return WriteFileAtomically(target, [&](std::FILE* out) { return CopyInto(in.get(), out); });
}

int CopyFilesTogether(const std::vector<std::string>& sources, const std::vector<std::string>& targets)
{
    struct Step
    {
        std::string temp, backup;
        bool moved = false; // the old target is at `backup`
        bool placed = false;
    };
    std::vector<Step> steps(targets.size());
    auto undo = [&] {
        for (size_t j = steps.size(); j-- > 0;) {
            Step& s = steps[j];
            if (s.placed && !s.moved) ::unlink(targets[j].c_str());
            if (s.moved) std::rename(s.backup.c_str(), targets[j].c_str());
            else if (!s.backup.empty()) ::unlink(s.backup.c_str());
            if (!s.temp.empty() && !s.placed) ::unlink(s.temp.c_str());
        }
    };
    auto fault = [](size_t i) { return g_copyFilesTogetherFault && g_copyFilesTogetherFault(i); };

    // Every copy complete beside its target before any target changes; only
    // a regular file (or a link) may be replaced.
    for (size_t i = 0; i < targets.size(); ++i) {
        struct stat st;
        const bool there = ::lstat(targets[i].c_str(), &st) == 0;
        FilePtr in = OpenRegularFile(sources[i]);
        if ((there && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) || !in) {
            undo();
            return int(i);
        }
        steps[i].temp = WriteTemporary(targets[i], [&](std::FILE* out) { return CopyInto(in.get(), out); });
        if (steps[i].temp.empty()) {
            undo();
            return int(i);
        }
        if (there) {
            // A free name for the old file, so it can come back if a later one fails.
            std::string backup = TemporaryPattern(targets[i]);
            const int fd = ::mkstemp(&backup[0]);
            if (fd < 0) {
                undo();
                return int(i);
            }
            ::close(fd);
            steps[i].backup = backup;
        }
    }
    // Then each put in place, the old one kept aside until all are.
    for (size_t i = 0; i < targets.size(); ++i) {
        Step& s = steps[i];
        if (!s.backup.empty()) s.moved = !fault(i) && std::rename(targets[i].c_str(), s.backup.c_str()) == 0;
        const bool ok = (s.backup.empty() || s.moved) && !fault(i) && std::rename(s.temp.c_str(), targets[i].c_str()) == 0;
        if (!ok) {
            undo();
            return int(i);
        }
        s.placed = true;
    }
    for (const Step& s : steps)
        if (!s.backup.empty()) ::unlink(s.backup.c_str());
    return -1;
}
