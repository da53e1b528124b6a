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
