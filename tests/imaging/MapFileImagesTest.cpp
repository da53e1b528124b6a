// One decode of a map file: what it gives equals the separate loads it
// replaces (FreeImage's own thumbnail and box rescale, statistics over the
// whole image), the file is read once, and a watch follows the read.
#include "imaging/MapFileImages.h"
#include "imaging/RowThreads.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/ImageReadCounter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace {

using fixtures::MakeFloatImage;

long long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// A 701 x 350 sky of noisy values with its brightest pixel twice, the first
// (top row first) at column 600 of row 20.
ImagePtr Sky()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(0.0f, 0.4f);
    ImagePtr sky = MakeFloatImage(701, 350, [&](int, int y) {
        return FIRGBF{0.1f + noise(rng), 0.2f + y * 0.002f, 0.3f + noise(rng)};
    });
    fixtures::At(sky.get(), 600, 349 - 20) = FIRGBF{90.0f, 60.0f, 30.0f};
    fixtures::At(sky.get(), 10, 349 - 300) = FIRGBF{90.0f, 60.0f, 30.0f};
    return sky;
}

// The 50 x 50 page picture as the separate thumbnail load made it: FreeImage's
// converting thumbnail in the top-left corner of a black square, top row first.
std::vector<unsigned char> ThumbnailAsBefore(FIBITMAP* image)
{
    ImagePtr thumb(FreeImage_MakeThumbnail(image, 50, TRUE));
    if (thumb && FreeImage_GetBPP(thumb.get()) != 24) thumb.reset(FreeImage_ConvertTo24Bits(thumb.get()));
    std::vector<unsigned char> rgb(50 * 50 * 3, 0);
    const int w = int(FreeImage_GetWidth(thumb.get())), h = int(FreeImage_GetHeight(thumb.get()));
    for (int row = 0; row < h; ++row) {
        const BYTE* p = FreeImage_GetScanLine(thumb.get(), h - 1 - row);
        for (int x = 0; x < w; ++x, p += 3) {
            unsigned char* o = &rgb[size_t(row * 50 + x) * 3];
            o[0] = p[FI_RGBA_RED];
            o[1] = p[FI_RGBA_GREEN];
            o[2] = p[FI_RGBA_BLUE];
        }
    }
    return rgb;
}

std::vector<unsigned char> PictureOf(FIBITMAP* thumbnail)
{
    std::vector<unsigned char> rgb;
    if (!thumbnail || FreeImage_GetBPP(thumbnail) != 24) return rgb;
    const int h = int(FreeImage_GetHeight(thumbnail)), w = int(FreeImage_GetWidth(thumbnail));
    for (int row = 0; row < h; ++row) {
        const BYTE* p = FreeImage_GetScanLine(thumbnail, h - 1 - row);
        for (int x = 0; x < w; ++x, p += 3) rgb.insert(rgb.end(), {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]});
    }
    return rgb;
}

TEST(MapFileImages, OneDecodeGivesWhatTheSeparateLoadsGave)
{
    testfiles::ScratchDir dir;
    ImagePtr sky = Sky();
    const std::string exr = dir.File("sky.exr"), png = dir.File("sky.png");
    ASSERT_TRUE(SaveImage(sky.get(), exr, FIF_EXR));
    ASSERT_TRUE(SaveImage(sky.get(), png, FIF_PNG));

    for (const std::string& path : {exr, png}) {
        SCOPED_TRACE(path);
        const MapFileImages got = ReadMapFile(path);
        ImagePtr loaded = LoadImageFile(path);
        ASSERT_TRUE(got.decoded && loaded);
        EXPECT_EQ(got.width, 701);
        EXPECT_EQ(got.height, 350);

        EXPECT_EQ(PictureOf(got.thumbnail.get()), ThumbnailAsBefore(loaded.get()));

        // 701 x 350 fits into 500 x 249 (trunc(500 / 701 * 350)), box filter.
        ImagePtr floats(FreeImage_ConvertToRGBF(loaded.get()));
        ImagePtr expected(FreeImage_Rescale(floats.get(), 500, 249, FILTER_BOX));
        EXPECT_TRUE(fixtures::SameFloatPixels(got.preview.get(), expected.get()));

        // Statistics of the whole image, not of the preview: the peak keeps
        // its full-size place, the first of the two in reading order.
        ASSERT_TRUE(got.hasStats);
        double mean = 0.0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 701; ++x) {
                const FIRGBF& p = fixtures::At(floats.get(), x, y);
                mean += (double(p.red) + p.green + p.blue) / (3.0 * 701 * 350);
            }
        EXPECT_NEAR(got.stats.mean, mean, 1e-4 * mean);
        if (path == exr) {
            EXPECT_FLOAT_EQ(got.stats.maximum, 255.0f * 180.0f / 3.0f);
            EXPECT_DOUBLE_EQ(got.stats.peakU, 600.0 / 701.0);
            EXPECT_DOUBLE_EQ(got.stats.peakV, 20.0 / 350.0);
            EXPECT_NEAR(got.stats.peakRed, 0.5, 1e-6);
        }
    }
}

TEST(MapFileImages, ReadsTheFileOnceForEveryPart)
{
    testfiles::ScratchDir dir;
    const std::string exr = dir.File("sky.exr");
    ASSERT_TRUE(SaveImage(Sky().get(), exr, FIF_EXR));
    testsupport::ImageReadCounter counter;
    const MapFileImages got = ReadMapFile(exr, MAP_ALL);
    EXPECT_TRUE(got.thumbnail && got.preview && got.hasStats);
    EXPECT_EQ(counter.decodesOf(FileSize(exr)), 1);
}

TEST(MapFileImages, MakesOnlyTheAskedPartsAndNothingOfAFileThatIsNoImage)
{
    testfiles::ScratchDir dir;
    const std::string exr = dir.File("sky.exr");
    ASSERT_TRUE(SaveImage(Sky().get(), exr, FIF_EXR));
    const MapFileImages thumbOnly = ReadMapFile(exr, MAP_THUMBNAIL);
    EXPECT_TRUE(thumbOnly.thumbnail && !thumbOnly.preview && !thumbOnly.hasStats);
    const MapFileImages previewOnly = ReadMapFile(exr, MAP_PREVIEW);
    EXPECT_TRUE(!previewOnly.thumbnail && previewOnly.preview && previewOnly.hasStats);

    testfiles::WriteBytes(dir.File("notes.exr"), "not an image at all");
    for (const std::string& path : {dir.File("notes.exr"), dir.File("missing.exr")}) {
        MapReadWatch watch;
        const MapFileImages none = ReadMapFile(path, MAP_ALL, &watch);
        EXPECT_FALSE(none.decoded || none.thumbnail || none.preview || none.hasStats) << path;
        EXPECT_EQ(none.width, 0);
        // A watcher waiting for the end sees it on every path.
        EXPECT_DOUBLE_EQ(watch.Fraction(), 1.0) << path;
    }
}

TEST(MapFileImages, WatchFollowsAReadFromAnotherThreadToItsEnd)
{
    testfiles::ScratchDir dir;
    const std::string exr = dir.File("sky.exr");
    ASSERT_TRUE(SaveImage(Sky().get(), exr, FIF_EXR));
    MapReadWatch watch;
    EXPECT_DOUBLE_EQ(watch.Fraction(), 0.0);
    std::vector<double> seen;
    MapFileImages got;
    std::thread reader([&] { got = ReadMapFile(exr, MAP_ALL, &watch); });
    std::atomic<bool> running{true};
    while (running) {
        const double f = watch.Fraction();
        seen.push_back(f);
        if (f >= 1.0) running = false;
    }
    reader.join();
    EXPECT_TRUE(got.decoded);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

} // namespace
