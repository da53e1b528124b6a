// Reading only what is a file: a FIFO, a device or a folder given where a set
// file, an image or a KML file is expected is refused without blocking.
#pragma once
#include <cstdio>
#include <string>

// True when `path` names a regular file or a link to one. Never blocks.
bool IsRegularFile(const std::string& path);

// The file at `path` opened for reading in binary mode when it is a regular
// file or a link to one; null otherwise (errno tells why). Opening never
// waits: a FIFO without a writer is refused at once. The caller closes it.
std::FILE* OpenRegularFile(const std::string& path);
