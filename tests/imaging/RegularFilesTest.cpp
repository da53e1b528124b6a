// Readers take only regular files (or links to them): a FIFO, a folder or a
// dangling link is refused at once, never waited on.
#include "imaging/AtomicFile.h"
#include "imaging/GpsPosition.h"
#include "imaging/ImageFiles.h"
#include "imaging/RegularFiles.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/Fifos.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace testfiles;

// Sets up a scratch folder with a real PNG, a FIFO, a subfolder and links to the PNG, to the FIFO
// and to nothing, then tries each path on the readers. IsRegularFile is asked first; opening,
// loading, copying and reading GPS then run together in one call that reports whether they ended
// without waiting on the FIFO. Their outcomes must agree with the table, and an empty path is
// refused at the end.
TEST(RegularFiles, OnlyFilesAndLinksToThemAreOpenedAndAFifoIsNeverWaitedOn)
{
    ScratchDir dir;
    ImagePtr image = MakeByteImage(4, 2, 24, [](int x, int, BYTE& r, BYTE& g, BYTE& b) { r = g = b = BYTE(60 * x); });
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, image.get(), dir.File("file.png").c_str(), 0));
    ASSERT_TRUE(testsupport::MakeFifo(dir.File("pipe.png")));
    // Relative targets resolve against the link's own folder, so they name the files beside it in
    // the scratch folder.
    ASSERT_EQ(::symlink("file.png", dir.File("link.png").c_str()), 0);
    ASSERT_EQ(::symlink("pipe.png", dir.File("pipelink.png").c_str()), 0);
    ASSERT_EQ(::symlink("gone.png", dir.File("dangling.png").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.png").c_str(), 0755), 0);

    const struct
    {
        const char* name;
        bool regular;
    } cases[] = {{"file.png", true},      {"link.png", true},  {"pipe.png", false}, {"pipelink.png", false},
                 {"dangling.png", false}, {"folder.png", false}, {"missing.png", false}};
    const std::vector<std::string> fifos = {dir.File("pipe.png")};
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        EXPECT_EQ(IsRegularFile(path), c.regular) << c.name;
        bool opened = false, loaded = false, copied = false;
        GpsReadStatus gps = GpsReadStatus::NoGps;
        const bool prompt = testsupport::EndsWithoutWaitingOnFifos(
            [&] {
                opened = OpenRegularFile(path) != nullptr;
                loaded = bool(LoadImageFile(path));
                // The target is the same in each case, so the copy made through link.png must
                // replace the one left by file.png.
                copied = CopyFileAtomically(path, dir.File("copy"));
                GpsPosition position;
                gps = ReadGpsPosition(path, position);
            },
            fifos);
        EXPECT_TRUE(prompt) << c.name << ": a reader waited on the FIFO";
        EXPECT_EQ(opened, c.regular) << c.name;
        EXPECT_EQ(loaded, c.regular) << c.name;
        EXPECT_EQ(copied, c.regular) << c.name;
        // A readable PNG may well hold no GPS data, so only Unreadable counts as a refusal here.
        EXPECT_EQ(gps == GpsReadStatus::Unreadable, !c.regular) << c.name;
    }
    EXPECT_FALSE(IsRegularFile(""));
    EXPECT_EQ(OpenRegularFile(""), nullptr);
}
