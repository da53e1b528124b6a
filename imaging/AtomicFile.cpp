// Atomic replacement of a file through a synced temporary beside it.
#include "imaging/AtomicFile.h"

#include "imaging/RegularFiles.h"

#include <cerrno>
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
// name, or empty (nothing left behind) when it could not be written, with
// `error` the system's error of the step that failed (0 for none: the
// writer gave up).
std::string WriteTemporary(const std::string& path, const std::function<bool(std::FILE*)>& write, int& error)
{
    error = 0;
    if (path.empty() || path.back() == '/') return {};
    std::string temp = TemporaryPattern(path);
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        error = errno;
        return {};
    }
    const auto failed = [&](bool ok) {
        if (!ok && error == 0) error = errno;
        return ok;
    };
    bool ok = failed(::fchmod(fd, TargetMode(path)) == 0);
    std::FILE* fp = ::fdopen(fd, "wb");
    if (!fp) {
        error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return {};
    }
    if (ok && !write(fp)) {
        ok = false;
        // A writer stopped by a failed write leaves the stream's error.
        if (std::ferror(fp)) error = errno;
    }
    ok = failed(std::fflush(fp) == 0) && ok;
    ok = failed(::fsync(fd) == 0) && ok;
    ok = failed(std::fclose(fp) == 0) && ok;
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

std::function<bool(FileBatchStep, size_t)> g_fileBatchFault;

bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write, int* error)
{
    int why = 0;
    const std::string temp = WriteTemporary(path, write, why);
    if (!temp.empty()) {
        if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
        why = errno;
        ::unlink(temp.c_str());
    }
    if (error) *error = why;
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

namespace {

bool Fault(FileBatchStep step, size_t index) { return g_fileBatchFault && g_fileBatchFault(step, index); }

// The old file at `backup` (the free name Write reserved) as well, so that its
// own name never goes empty: the rename that places the new file replaces it
// in one step. A file system without hard links has the old file renamed
// there instead (`linked` false): its name is empty until the new one is in.
bool KeepAside(const std::string& target, const std::string& backup, bool& linked)
{
    linked = false;
    if (::unlink(backup.c_str()) != 0) return false;
    if (::link(target.c_str(), backup.c_str()) == 0) return linked = true;
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return false;
    return std::rename(target.c_str(), backup.c_str()) == 0;
}

} // namespace

FileBatch::~FileBatch()
{
    if (!m_done) Undo();
}

bool FileBatch::Fail(const std::string& path, int error)
{
    if (m_failed.empty()) {
        m_failed = path.empty() ? std::string("?") : path;
        m_error = error;
    }
    if (!m_done) Undo();
    return false;
}

void FileBatch::Undo()
{
    m_done = true;
    for (size_t j = m_files.size(); j-- > 0;) {
        File& f = m_files[j];
        if (f.placed && !f.moved) ::unlink(f.target.c_str());
        // The old file back under its name in one step; one never replaced
        // is still there, and its second name goes.
        if (f.moved && (f.placed || !f.linked)) std::rename(f.backup.c_str(), f.target.c_str());
        else if (!f.backup.empty()) ::unlink(f.backup.c_str());
        if (!f.temp.empty() && !f.placed) ::unlink(f.temp.c_str());
    }
    // Deepest first; a folder something else put a file in meanwhile stays.
    for (size_t j = m_madeFolders.size(); j-- > 0;) ::rmdir(m_madeFolders[j].c_str());
    m_files.clear();
    m_madeFolders.clear();
}

bool FileBatch::MakeFolders(const std::string& folder)
{
    if (m_done) return false;
    if (folder.empty()) return true;
    std::vector<std::string> missing;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    for (;;) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return Fail(path, ENOTDIR);
            break;
        }
        missing.push_back(path);
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        path.erase(slash);
    }
    for (size_t j = missing.size(); j-- > 0;) {
        if (::mkdir(missing[j].c_str(), 0777) != 0) return Fail(missing[j], errno);
        m_madeFolders.push_back(missing[j]);
    }
    return true;
}

bool FileBatch::Write(const std::string& target, const std::function<bool(std::FILE*)>& write)
{
    if (m_done) return false;
    const size_t index = m_files.size();
    File f;
    f.target = target;
    struct stat st;
    const bool there = ::lstat(target.c_str(), &st) == 0;
    if (there && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Fail(target, S_ISDIR(st.st_mode) ? EISDIR : 0);
    if (Fault(FileBatchStep::Write, index)) return Fail(target, 0);
    int error = 0;
    f.temp = WriteTemporary(target, write, error);
    if (f.temp.empty()) return Fail(target, error);
    if (there) {
        // A free name for the old file, so it can come back if a later one fails.
        std::string backup = TemporaryPattern(target);
        const int fd = ::mkstemp(&backup[0]);
        if (fd < 0) {
            error = errno;
            ::unlink(f.temp.c_str());
            return Fail(target, error);
        }
        ::close(fd);
        f.backup = backup;
    }
    m_files.push_back(std::move(f));
    return true;
}

bool FileBatch::WriteBytes(const std::string& target, const std::string& bytes)
{
    return Write(target, [&](std::FILE* fp) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    });
}

bool FileBatch::Copy(const std::string& source, const std::string& target)
{
    if (m_done) return false;
    FilePtr in = OpenRegularFile(source);
    if (!in) return Fail(source, errno);
    return Write(target, [&](std::FILE* out) { return CopyInto(in.get(), out); });
}

bool FileBatch::Commit()
{
    if (m_done) return false;
    for (size_t i = 0; i < m_files.size(); ++i) {
        File& f = m_files[i];
        if (!f.backup.empty()) {
            if (Fault(FileBatchStep::MoveAside, i)) return Fail(f.target, 0);
            f.moved = KeepAside(f.target, f.backup, f.linked);
            if (!f.moved) return Fail(f.target, errno);
        }
        if (Fault(FileBatchStep::Place, i)) return Fail(f.target, 0);
        if (std::rename(f.temp.c_str(), f.target.c_str()) != 0) return Fail(f.target, errno);
        f.placed = true;
    }
    for (const File& f : m_files)
        if (!f.backup.empty()) ::unlink(f.backup.c_str());
    m_done = true;
    return true;
}

int CopyFilesTogether(const std::vector<std::string>& sources, const std::vector<std::string>& targets)
{
    FileBatch batch;
    for (size_t i = 0; i < targets.size(); ++i)
        if (!batch.Copy(i < sources.size() ? sources[i] : std::string(), targets[i])) return int(i);
    if (batch.Commit()) return -1;
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == batch.Failed() || sources[i] == batch.Failed()) return int(i);
    return 0;
}
