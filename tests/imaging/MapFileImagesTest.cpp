// One decode of a map file: what it gives equals the separate loads it
// replaces (FreeImage's own thumbnail and box rescale, statistics over the
// whole image), a byte image's equal those of its float copy, the file is
// read once, and a watch follows the read.
#include "imaging/MapFileImages.h"
#include "imaging/MapImages.h"
#include "imaging/RowThreads.h"
#include "imaging/Thumbnails.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/ImageReadCounter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>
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

// A w x h byte image of random colours with black pixels and its brightest
// colour twice; `bpp` 24 or 32.
ImagePtr ByteSky(int w, int h, unsigned bpp)
{
    std::mt19937 rng(w * 31 + h);
    std::uniform_int_distribution<int> byte(0, 254);
    ImagePtr img(FreeImage_Allocate(w, h, int(bpp)));
    const int step = int(bpp / 8);
    for (int y = 0; y < h; ++y) {
        BYTE* p = FreeImage_GetScanLine(img.get(), y);
        for (int x = 0; x < w; ++x, p += step) {
            const bool black = (x * 7 + y * 3) % 23 == 0;
            for (int c = 0; c < step; ++c) p[c] = black ? 0 : static_cast<BYTE>(byte(rng));
        }
    }
    for (const int at : {h / 3, h / 2}) {
        BYTE* p = FreeImage_GetScanLine(img.get(), at) + step * (w / 2 + at % 5);
        p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = 255;
        p[FI_RGBA_BLUE] = 254;
    }
    return img;
}

// The byte sky in 16-bit RGB, its low bits noisy too.
ImagePtr WordSky(int w, int h)
{
    ImagePtr img(FreeImage_ConvertToRGB16(ByteSky(w, h, 24).get()));
    std::mt19937 rng(w + h);
    for (int y = 0; y < h; ++y) {
        WORD* p = reinterpret_cast<WORD*>(FreeImage_GetScanLine(img.get(), y));
        for (int i = 0; i < 3 * w; ++i) p[i] = static_cast<WORD>(p[i] ^ (rng() & 0xff));
    }
    return img;
}

void ExpectSameStats(const MapStats& got, const MapStats& want)
{
    EXPECT_EQ(got.redShare, want.redShare);
    EXPECT_EQ(got.greenShare, want.greenShare);
    EXPECT_EQ(got.blueShare, want.blueShare);
    EXPECT_EQ(got.mean, want.mean);
    EXPECT_EQ(got.mean2, want.mean2);
    EXPECT_EQ(got.maximum, want.maximum);
    EXPECT_EQ(got.minimum, want.minimum);
    EXPECT_EQ(got.peakU, want.peakU);
    EXPECT_EQ(got.peakV, want.peakV);
    EXPECT_EQ(got.peakRed, want.peakRed);
    EXPECT_EQ(got.peakGreen, want.peakGreen);
    EXPECT_EQ(got.peakBlue, want.peakBlue);
}

// A byte or 16-bit image keeps its type through the preview and the
// statistics; they equal, bit for bit, those of FreeImage's float RGB copy of
// the whole image, on one thread and split into single rows, in memory and
// read from a file.
TEST(MapFileImages, ByteImagePreviewAndStatsEqualThoseOfItsFloatCopy)
{
    struct Case
    {
        int w, h;
        unsigned bpp;
    };
    testfiles::ScratchDir dir;
    for (const Case c : {Case{701, 350, 24}, Case{640, 480, 32}, Case{1203, 97, 24}, Case{300, 600, 24},
                         Case{901, 451, 48}})
        for (const bool finest : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.bpp << (finest ? ", finest" : ""));
            SetFinestSplits(finest);
            ImagePtr bytes = c.bpp == 48 ? WordSky(c.w, c.h) : ByteSky(c.w, c.h, c.bpp);
            ImagePtr floats(FreeImage_ConvertToRGBF(bytes.get()));
            ImagePtr want = PrepareDisplayImage(floats.get(), 0, 0);
            MapStats wantStats;
            ASSERT_TRUE(want && ComputeMapStats(floats.get(), wantStats));
            EXPECT_GT(wantStats.maximum, 0.0f);

            ImagePtr got;
            MapStats stats;
            ASSERT_TRUE(MakePreviewAndStats(bytes.get(), got, stats));
            EXPECT_TRUE(fixtures::SameFloatPixels(got.get(), want.get()));
            ExpectSameStats(stats, wantStats);

            const std::string png = dir.File("bytes.png");
            ASSERT_TRUE(SaveImage(bytes.get(), png, FIF_PNG));
            const MapFileImages read = ReadMapFile(png, MAP_PREVIEW);
            ImagePtr loaded = LoadImageFile(png);
            ASSERT_TRUE(read.hasStats && loaded);
            ImagePtr loadedFloats = CopyAsFloatRGB(loaded.get());
            ComputeMapStats(loadedFloats.get(), wantStats);
            EXPECT_TRUE(fixtures::SameFloatPixels(read.preview.get(),
                                                  PrepareDisplayImage(loadedFloats.get(), 0, 0).get()));
            ExpectSameStats(read.stats, wantStats);
        }
    SetFinestSplits(false);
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

TEST(MapFileImages, WatchMovesWithinTheStepsAfterTheDecodeOfA16BitImage)
{
    // A 16-bit TIFF background: its thumbnail and its preview pass tell the
    // watch their rows, so the fraction takes many values between the end
    // of the decode and the end of the read, not one per step. Each value
    // the watch takes after a pass's step is recorded there.
    testfiles::ScratchDir dir;
    const std::string tif = dir.File("sky16.tif");
    {
        ImagePtr rgb16(FreeImage_AllocateT(FIT_RGB16, 2048, 1024));
        for (int y = 0; y < 1024; ++y) {
            FIRGB16* p = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(rgb16.get(), y));
            for (int x = 0; x < 2048; ++x) p[x] = {WORD(x * 32), WORD(y * 64), WORD((x ^ y) * 16)};
        }
        ASSERT_TRUE(FreeImage_Save(FIF_TIFF, rgb16.get(), tif.c_str(), TIFF_NONE));
    }
    SetFinestSplits(true);
    MapReadWatch watch;
    std::mutex lock;
    std::vector<double> taken;  // in the order the steps were done
    const auto record = [&] {
        const std::lock_guard<std::mutex> hold(lock);
        taken.push_back(watch.Fraction());
    };
    watch.thumbnail.added = record;
    watch.preview.added = record;
    const MapFileImages got = ReadMapFile(tif, MAP_ALL, &watch);
    SetFinestSplits(false);
    EXPECT_TRUE(got.thumbnail && got.preview && got.hasStats);
    EXPECT_DOUBLE_EQ(watch.Fraction(), 1.0);
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    // Past the decode's share. The thumbnail runs first, in the first half
    // of what is left, then the preview pass.
    std::set<double> thumbnail, preview;
    for (double f : taken) {
        EXPECT_GE(f, 0.8);
        if (f > 0.8 && f < 0.9) thumbnail.insert(f);
        if (f > 0.9 && f < 1.0) preview.insert(f);
    }
    EXPECT_GE(thumbnail.size(), 10u);
    EXPECT_GE(preview.size(), 10u);
}

} // namespace

TEST(MapFileImages, SetReadStartsReadFilesTogetherWithinHalfTheFreeMemory)
{
    struct Case
    {
        std::vector<long long> bytes;
        long long freeBytes;
        std::vector<size_t> starts;
    };
    const Case cases[] = {
        {{}, 1000, {}},
        {{100, 100, 100}, 1000, {0, 0, 0}},           // all fit in 500
        {{300, 300, 300}, 1000, {0, 1, 2}},           // no two fit
        {{200, 200, 200, 200}, 1000, {0, 0, 1, 2}},   // two at a time
        {{250, 250}, 1000, {0, 0}},                   // exactly the budget
        {{400, 50, 400}, 1000, {0, 0, 1}},            // the window slides
        {{900, 100, 100}, 1000, {0, 1, 1}},           // too large: alone
        {{100, -1, 100, 100}, 1000, {0, 1, 2, 2}},    // unknown: alone
        {{-1, -1}, 1000, {0, 1}},
        {{100, 100}, 0, {0, 1}},                      // free memory unknown
        {{1LL << 40, 1LL << 40}, 1LL << 42, {0, 0}},  // no overflow of large sizes
    };
    for (const Case& c : cases) {
        std::string what;
        for (long long b : c.bytes) what += std::to_string(b) + " ";
        EXPECT_EQ(SetReadStarts(c.bytes, c.freeBytes), c.starts) << what << "free " << c.freeBytes;
    }
}
