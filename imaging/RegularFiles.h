// Reading only what is a file: a FIFO, a device or a folder given where a set
// file, an image or a KML file is expected is refused without blocking.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

struct FileCloser
{
    void operator()(std::FILE* fp) const
    {
        if (fp) std::fclose(fp);
    }
};
// A stream closed when it goes.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// True when `path` names a regular file or a link to one. Never blocks.
bool IsRegularFile(const std::string& path);

// The file at `path` opened for reading in binary mode when it is a regular
// file or a link to one; null otherwise (errno tells why). Opening never
// waits: a FIFO without a writer is refused at once.
FilePtr OpenRegularFile(const std::string& path);
