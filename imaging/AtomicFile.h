// The one way the program replaces a file: everything goes to a temporary
// file in the target's folder, which is synced and renamed over the target
// only once complete, so a failed or interrupted write leaves the old file as
// it was.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Writes `path` through `write`, which fills the open temporary file and
// returns false to give up. The result keeps an existing file's permissions;
// a new file gets 0666 less the umask. On any failure the temporary file is
// removed, the target is untouched and false is returned. Paths are in the
// file-system encoding.
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write);

// `path` replaced by `bytes`.
bool WriteBytesAtomically(const std::string& path, const std::string& bytes);

// `target` replaced by a copy of the file `source`, read in blocks.
bool CopyFileAtomically(const std::string& source, const std::string& target);

// Each `sources[i]` copied over `targets[i]`, all or nothing: every copy is
// written beside its target first, and the targets are replaced only once
// all were written; a failure at any step puts every target back as it was.
// The index of the first file that failed, or -1 when all were copied.
int CopyFilesTogether(const std::vector<std::string>& sources, const std::vector<std::string>& targets);

// Tests only: true for file i makes putting it in place fail.
extern std::function<bool(size_t)> g_copyFilesTogetherFault;
