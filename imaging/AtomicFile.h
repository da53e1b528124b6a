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
// removed, the target is untouched and false is returned, with `error` (when
// not null) the system's error (errno) of the step that failed: ENOSPC,
// EACCES, EROFS, EISDIR...; 0 when the writer gave up without one. Paths
// are in the file-system encoding.
bool WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         int* error = nullptr);

// `path` replaced by `bytes`.
bool WriteBytesAtomically(const std::string& path, const std::string& bytes);

// `target` replaced by a copy of the file `source`, read in blocks.
bool CopyFileAtomically(const std::string& source, const std::string& target);

// Several files that make one result, written all or none. Each file is
// written complete to a temporary beside its target first (a failure there
// leaves nothing behind); Commit then keeps each old file under a second,
// hidden name, puts every new one in place and only then drops the old ones.
// A failure at any step, at once, or a batch destroyed without Commit, leaves
// every target as it was and removes the folders the batch made. A crash
// (the program killed, the power gone) during Commit leaves each target
// either its old or its new file whole, never missing, but the targets may be
// a mix of old and new ones, with hidden ".name.XXXXXX" files beside them
// (the new files not yet placed, the old ones kept aside). On a file system
// without hard links the old file is renamed aside instead, and a crash there
// can leave that one target missing, its old file under the hidden name.
// Paths are in the file-system encoding.
class FileBatch
{
public:
    FileBatch() = default;
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;
    ~FileBatch();

    // Makes `folder` and the folders above it that are missing; they are
    // removed again unless the batch is committed.
    bool MakeFolders(const std::string& folder);
    // `target` to be replaced by what `write` puts in the open temporary
    // (false from it gives up). Only a regular file, a link or nothing may
    // be at `target`.
    bool Write(const std::string& target, const std::function<bool(std::FILE*)>& write);
    bool WriteBytes(const std::string& target, const std::string& bytes);
    // `target` to be replaced by a copy of the regular file `source`.
    bool Copy(const std::string& source, const std::string& target);

    // Puts every file in place; false, with everything as before the batch,
    // when one could not be. A batch that failed, or was committed, takes
    // nothing more: every call then returns false.
    bool Commit();

    // The path of the first step that failed: a folder, a target, or a
    // source that could not be read. Empty while none has.
    const std::string& Failed() const { return m_failed; }
    bool HasFailed() const { return !m_failed.empty(); }
    // The system's error (errno) of that step; 0 when it had none (a writer
    // that gave up, a test's fault). A folder at a target's name is EISDIR,
    // a file at a folder's ENOTDIR.
    int FailedError() const { return m_error; }
    size_t Count() const { return m_files.size(); }

private:
    struct File
    {
        std::string target, temp, backup;
        bool moved = false;  // the old target is at `backup`
        bool linked = false; // and still at `target` until placed
        bool placed = false;
    };
    bool Fail(const std::string& path, int error);
    void Undo();

    std::vector<File> m_files;
    std::vector<std::string> m_madeFolders; // in the order made
    std::string m_failed;
    int m_error = 0;
    bool m_done = false; // committed or undone
};

// Each `sources[i]` copied over `targets[i]` in one batch. The index of the
// first file that failed, or -1 when all were copied.
int CopyFilesTogether(const std::vector<std::string>& sources, const std::vector<std::string>& targets);

// Tests only: the steps of a batch where a failure can be made. Each file is
// written (`Write`), then at Commit its old file kept aside (`MoveAside`,
// only when there is one) and the new one put in place (`Place`).
enum class FileBatchStep { Write, MoveAside, Place };
// Returning true makes that step of file `index` (in the order added) fail,
// as a full disk or a refused rename would.
extern std::function<bool(FileBatchStep step, size_t index)> g_fileBatchFault;
