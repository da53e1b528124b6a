// The atomic writer behind image saves, text files and copies into a set
// folder: what a failure leaves behind and what a copy keeps.
#include "imaging/AtomicFile.h"

#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testfiles::ReadBytes;
using testfiles::ScratchDir;
using testfiles::WriteBytes;

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFile, AWriterThatGivesUpLeavesTheOldFileAndNoTemporary)
{
    ScratchDir dir;
    const std::string target = dir.File("set.ibl");
    WriteBytes(target, "old");
    EXPECT_FALSE(WriteFileAtomically(target, [](std::FILE* fp) {
        std::fputs("half", fp);
        return false;
    }));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(dir.Count(), 1u);

    EXPECT_TRUE(WriteBytesAtomically(target, "new"));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(dir.Count(), 1u);
}

TEST(AtomicFile, CopyReplacesKeepingTheTargetsPermissionsOrFailsLeavingItAsItWas)
{
    ScratchDir dir;
    const std::string source = dir.File("picked.hdr");
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    WriteBytes(source, big);
    ::chmod(source.c_str(), 0600);

    const std::string target = dir.File("sky.hdr");
    WriteBytes(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(CopyFileAtomically(source, target));
    EXPECT_EQ(ReadBytes(target), big);
    EXPECT_EQ(ModeOf(target), 0640u);

    const struct
    {
        std::string source, target;
    } failures[] = {
        {dir.File("missing.hdr"), target},   // nothing to copy
        {dir.Path(), target},                // a folder is no file
        {source, dir.File("no/such.hdr")},   // no folder to write in
        {source, dir.Path() + "/"},          // no name to write
    };
    WriteBytes(target, "kept");
    for (const auto& f : failures) {
        EXPECT_FALSE(CopyFileAtomically(f.source, f.target)) << f.source << " -> " << f.target;
        EXPECT_EQ(ReadBytes(target), "kept") << f.source;
    }
    EXPECT_EQ(dir.Count(), 2u);
}

} // namespace

// Copies that go together: a failure at any step, before or while the files
// are put in place, leaves every target as it was and no temporary behind.
TEST(AtomicFile, FilesCopiedTogetherComeAllOrNone)
{
    ScratchDir from, to;
    const std::vector<std::string> sources = {from.File("a"), from.File("b"), from.File("c")};
    const std::vector<std::string> targets = {to.File("a"), to.File("b"), to.File("c")};
    for (size_t i = 0; i < 3; ++i) WriteBytes(sources[i], "new " + std::to_string(i));
    WriteBytes(targets[0], "old a");
    WriteBytes(targets[2], "old c");

    // The n-th step fails: writing a copy (1 to 3), moving an old file aside
    // (4, 7) or putting a copy in its place (5, 6, 8), the first file's or
    // one after others were placed.
    for (int failing : {1, 2, 3, 4, 5, 6, 7, 8}) {
        int attempts = 0;
        g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
        EXPECT_GE(CopyFilesTogether(sources, targets), 0) << failing;
        g_fileBatchFault = nullptr;
        EXPECT_EQ(ReadBytes(targets[0]), "old a") << failing;
        EXPECT_EQ(ReadBytes(targets[2]), "old c") << failing;
        EXPECT_EQ(to.Count(), 2u) << failing;
    }
    // A missing source: the index of the file.
    const std::vector<std::string> missing = {sources[0], from.File("none"), sources[2]};
    EXPECT_EQ(CopyFilesTogether(missing, targets), 1);
    EXPECT_EQ(ReadBytes(targets[0]), "old a");
    EXPECT_EQ(to.Count(), 2u);

    EXPECT_EQ(CopyFilesTogether(sources, targets), -1);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(targets[i]), "new " + std::to_string(i));
    EXPECT_EQ(to.Count(), 3u);
}

// A crash at any step of a commit (a child stopped dead at the n-th step,
// nothing undone): each target is its old file or its new one, whole.
TEST(AtomicFile, ACommitCutShortAtAnyStepLeavesEachTargetOldOrNew)
{
    for (int stop = 1;; ++stop) {
        ScratchDir from, to;
        const std::vector<std::string> sources = {from.File("a"), from.File("b"), from.File("c")};
        const std::vector<std::string> targets = {to.File("a"), to.File("b"), to.File("c")};
        for (size_t i = 0; i < 3; ++i) {
            WriteBytes(sources[i], "new " + std::to_string(i));
            WriteBytes(targets[i], "old " + std::to_string(i));
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int steps = 0;
            g_fileBatchFault = [&](FileBatchStep, size_t) {
                if (++steps == stop) ::_exit(1);
                return false;
            };
            ::_exit(CopyFilesTogether(sources, targets) == -1 ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        for (size_t i = 0; i < 3; ++i) {
            const std::string bytes = ReadBytes(targets[i]);
            EXPECT_TRUE(bytes == "old " + std::to_string(i) || bytes == "new " + std::to_string(i))
                << "stopped at step " << stop << ", " << targets[i] << " holds \"" << bytes << "\"";
        }
        if (WEXITSTATUS(status) != 1) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(stop, 10) << "three writes, three old files kept aside, three placements, then the end";
            break;
        }
    }
}

// A batch of written files: made folders go again on failure, a folder
// where a file would go fails before anything is written, and a batch
// dropped without Commit leaves nothing.
TEST(AtomicFile, ABatchWritesAllItsFilesAndFoldersOrNone)
{
    ScratchDir dir;
    const std::string kept = dir.File("kept");
    WriteBytes(kept, "old");
    const std::string made = dir.File("new/deeper");
    auto fill = [&](FileBatch& batch) {
        return batch.MakeFolders(made) && batch.WriteBytes(made + "/a", "a") && batch.WriteBytes(kept, "new") &&
               batch.Write(made + "/b", [](std::FILE* fp) { return std::fputs("b", fp) >= 0; });
    };
    int steps = 0;
    for (int failing = 1;; ++failing) {
        int attempts = 0;
        g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
        FileBatch batch;
        const bool done = fill(batch) && batch.Commit();
        g_fileBatchFault = nullptr;
        if (done) {
            steps = failing;
            break;
        }
        EXPECT_FALSE(batch.Failed().empty()) << failing;
        EXPECT_EQ(ReadBytes(kept), "old") << failing;
        EXPECT_EQ(dir.Count(), 1u) << failing << ": the folders made are gone, no temporary stays";
    }
    EXPECT_EQ(steps, 8) << "three writes, one move aside, three placements, then none fails";
    EXPECT_EQ(ReadBytes(kept), "new");
    EXPECT_EQ(ReadBytes(made + "/a"), "a");
    EXPECT_EQ(ReadBytes(made + "/b"), "b");

    {
        FileBatch dropped;
        ASSERT_TRUE(dropped.MakeFolders(dir.File("other")));
        ASSERT_TRUE(dropped.WriteBytes(dir.File("other/x"), "x"));
        ASSERT_TRUE(dropped.WriteBytes(kept, "dropped"));
    }
    EXPECT_EQ(ReadBytes(kept), "new");
    EXPECT_EQ(dir.Count(), 2u);

    // A folder at a target's name, or a file at a folder's: refused at once,
    // the writer never runs, and nothing later is taken.
    FileBatch blocked;
    bool wrote = false;
    EXPECT_FALSE(blocked.Write(dir.File("new"), [&](std::FILE*) { return wrote = true; }));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(blocked.Failed(), dir.File("new"));
    EXPECT_FALSE(blocked.WriteBytes(kept, "late"));
    EXPECT_FALSE(blocked.Commit());
    FileBatch underFile;
    EXPECT_FALSE(underFile.MakeFolders(kept + "/sub"));
    EXPECT_EQ(underFile.Failed(), kept);
    EXPECT_EQ(ReadBytes(kept), "new");
    EXPECT_EQ(dir.Count(), 2u);
}
