// Opening for reading only regular files, without blocking on anything else.
#include "imaging/RegularFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FilePtr OpenRegularFile(const std::string& path)
{
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // Without O_NONBLOCK, opening a FIFO waits for a writer; the kind is
    // checked on what was opened, so a name swapped meanwhile changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FilePtr fp(::fdopen(fd, "rb"));
    if (!fp) ::close(fd);
    return fp;
}
