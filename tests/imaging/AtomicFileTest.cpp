// The atomic writer behind image saves, text files and copies into a set
// folder: what a failure leaves behind and what a copy keeps.
#include "imaging/AtomicFile.h"

#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

    // The n-th step of putting the files in place fails: moving an old file
    // aside (1, 4) or putting a copy in its place (2, 3, 5), the first file's
    // or one after others were placed.
    for (int failing : {1, 2, 3, 4, 5}) {
        int attempts = 0;
        g_copyFilesTogetherFault = [&](size_t) { return ++attempts == failing; };
        EXPECT_GE(CopyFilesTogether(sources, targets), 0) << failing;
        g_copyFilesTogetherFault = nullptr;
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
