// Damaged image files of every format the program reads: loading them and
// passing whatever loads to the display routines gives no image or a sound
// one, never a crash, and never an allocation of the size a header claims.
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"
#include "imaging/Thumbnails.h"

#include "tests/imaging/BadImageFiles.h"
#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

using namespace badfiles;
using namespace testfiles;

namespace {

long PeakMemoryMb()
{
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

TEST(BadImageFiles, GiveNoImageOrASoundOneAndKeepTheProgramRunning)
{
    // A decoder that reads on past the end of a file never returns: end the
    // binary rather than let the suite hang.
    ::alarm(120);
    ScratchDir dir;
    const long memoryBefore = PeakMemoryMb();
    int tried = 0;
    for (const Format& format : Formats()) {
        const std::string valid = ValidFile(format, dir.File(std::string("valid.") + format.name));
        ASSERT_FALSE(valid.empty()) << format.name;
        {
            WriteBytes(dir.File("valid"), valid);
            ImagePtr loaded = LoadImageFile(dir.File("valid"));
            ASSERT_TRUE(loaded) << format.name << ": the undamaged file must load";
        }
        const std::vector<BadFile> files = DamagedFiles(format, valid);
        for (const BadFile& bad : files) {
            SCOPED_TRACE(bad.name);
            const std::string path = dir.File(bad.name);
            WriteBytes(path, bad.bytes);
            ++tried;
            ImagePtr image = LoadImageFile(path);
            if (bad.absurdSize || bad.bytes.empty()) {
                EXPECT_FALSE(image);
                // Nor is the claimed size taken as memory the read would need.
                EXPECT_EQ(MapFileReadBytes(path), -1);
                continue;
            }
            if (!image) continue;
            // A decoder may give what it could read of a damaged file; that
            // image must be one the program can work with.
            EXPECT_EQ(FreeImage_GetWidth(image.get()), unsigned(kValidWidth));
            EXPECT_EQ(FreeImage_GetHeight(image.get()), unsigned(kValidHeight));
            EXPECT_TRUE(PrepareDisplayImage(image.get(), -1, -1));
            EXPECT_TRUE(PrepareDisplayImage(image.get(), 0, 0));
            EXPECT_TRUE(MakeSquareThumbnail(image.get(), 50));
            EXPECT_TRUE(CropIconImage(image.get(), 0, 0, 8));
            ImagePtr preview = PrepareDisplayImage(image.get(), kValidWidth, kValidHeight);
            ASSERT_TRUE(preview);
            std::vector<unsigned char> rgb(kValidWidth * kValidHeight * 3);
            EXPECT_TRUE(CopyTopDownRGB(preview.get(), rgb.data()));
        }
    }
    EXPECT_GE(tried, 7 * 8);
    EXPECT_LT(PeakMemoryMb() - memoryBefore, 512) << "a claimed size was allocated";
    std::printf("bad image files tried: %d\n", tried);
    ::alarm(0);
}
