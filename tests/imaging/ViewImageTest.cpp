// Texel conversion and the opener squares of the views.
#include "imaging/ViewImage.h"

#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

// Checks how float pixels become 8-bit RGB texels and how an image becomes the square float
// picture a view opens with. The gain that wheel rotation steps up or down multiplies each channel
// before TexelByte turns it into a byte, and FillTexels applies the same conversion to whole
// images. The square's side comes from ViewSquareSide, which MakeSquareViewImage applies to an
// image in memory and LoadSquareViewImage to a file. Failure shows as false or an empty ImagePtr.
TEST(TexelByte, ScalesClampsAndTruncates)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float x, gain;
        int want;
    } cases[] = {
        {1.0f, 1.0f, 255}, {2.5f, 1.0f, 255}, {-0.3f, 1.0f, 0},  {0.5f, 1.0f, 127},
        {1.0f, 0.8f, 204}, {0.0f, 1.0f, 0},   {inf, 1.0f, 255},  {-inf, 1.0f, 0},
        {std::nanf(""), 1.0f, 0}, {0.5f, StepViewGain(StepViewGain(1.0f, 120), 120), 183},
    };
    for (const Case& c : cases) EXPECT_EQ(TexelByte(c.x, c.gain), c.want) << c.x << " gain " << c.gain;
}

TEST(FillTexels, RowsFromTheBottomScanLineAndOptionalMirror)
{
    // 3 x 2: the value of pixel (x, y) is x / 10 + y / 2 in red, tagging its place.
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, 3, 2));
    for (int y = 0; y < 2; ++y) {
        FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
        // Red differs at all six pixels, so a swapped row or column shows up; constant green and
        // blue reveal a wrong channel order.
        for (int x = 0; x < 3; ++x) row[x] = FIRGBF{x / 10.0f + y / 2.0f, 1.0f, 0.0f};
    }
    std::vector<std::uint8_t> t;
    ASSERT_TRUE(FillTexels(img.get(), false, 1.0f, t));
    // Three bytes for each of the 6 pixels, with no padding: FreeImage's own 24-bit rows of 3
    // pixels would take 12 bytes, not 9.
    ASSERT_EQ(t.size(), 18u);
    const int straight[6] = {0, 25, 51, 127, 153, 178};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t[i * 3], straight[i]) << i;
        EXPECT_EQ(t[i * 3 + 1], 255);
        EXPECT_EQ(t[i * 3 + 2], 0);
    }
    ASSERT_TRUE(FillTexels(img.get(), true, 0.5f, t));
    // Mirroring reverses each row but keeps the row order. The first texel is now pixel (2, 0):
    // 0.2 * 0.5 * 255 = 25.5, giving 25.
    const int mirrored[6] = {25, 12, 0, 89, 76, 63};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i * 3], mirrored[i]) << i;
    EXPECT_EQ(t[1], 127);

    ImagePtr bytes(FreeImage_Allocate(3, 2, 24));
    EXPECT_FALSE(FillTexels(bytes.get(), false, 1.0f, t));
    // The vector still held the mirrored texels, so a refused image must clear it.
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(FillTexels(nullptr, false, 1.0f, t));
}

TEST(ViewSquare, SideIsPowerOfTwoBelowTheLargerSideWithinLimits)
{
    struct Case
    {
        // The side is the largest power of two strictly below maxSide, held between 128 and cap:
        // 4096 gives 2048, 4097 gives 4096, and 1 is raised to 128.
        int maxSide, cap, want;
    } cases[] = {
        {4096, 4096, 2048}, {4097, 4096, 4096}, {9000, 4096, 4096}, {2048, 2048, 1024}, {2049, 2048, 2048},
        {5000, 2048, 2048}, {5000, 1024, 1024}, {1024, 1024, 512},  {513, 1024, 512},   {512, 1024, 256},
        {257, 2048, 256},   {256, 2048, 128},   {100, 4096, 128},   {1, 1024, 128},
    };
    for (const Case& c : cases) EXPECT_EQ(ViewSquareSide(c.maxSide, c.cap), c.want) << c.maxSide << " cap " << c.cap;
}

TEST(ViewSquare, OpenerImageIsFloatSquare)
{
    ImagePtr small(FreeImage_Allocate(100, 50, 24));
    ImagePtr sq = MakeSquareViewImage(small.get(), 2048);
    ASSERT_TRUE(sq);
    EXPECT_EQ(FreeImage_GetImageType(sq.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(sq.get()), 128u);
    EXPECT_EQ(FreeImage_GetHeight(sq.get()), 128u);

    // One pixel over 2048 is enough for a side of 2048; the height of 1024 is stretched to match,
    // so proportions are not kept.
    ImagePtr pano(FreeImage_AllocateT(FIT_RGBF, 2049, 1024));
    sq = MakeSquareViewImage(pano.get(), 2048);
    ASSERT_TRUE(sq);
    EXPECT_EQ(FreeImage_GetWidth(sq.get()), 2048u);
    EXPECT_EQ(FreeImage_GetHeight(sq.get()), 2048u);

    EXPECT_FALSE(MakeSquareViewImage(nullptr, 1024));
    EXPECT_FALSE(RescaleToFloatRGB(small.get(), 0, 10));
}

TEST(ViewGain, WheelStepsOfAFifth)
{
    struct Case
    {
        std::vector<int> steps;
        // Each step multiplies the gain by 1.2 or 0.8, so up then down gives 1.2 * 0.8 = 0.96.
        float want;
    } cases[] = {
        {{120}, 1.2f},
        {{120, 120}, 1.44f},     // 1.44000006 in single precision
        {{120, -120}, 0.96f},    // not back at 1
        {{-1}, 0.8f},            // any rotation counts as one step
        {{0}, 1.0f},
        {{-120, -120, -120}, 0.512f},
    };
    for (const Case& c : cases) {
        float gain = 1.0f;
        for (int r : c.steps) gain = StepViewGain(gain, r);
        EXPECT_FLOAT_EQ(gain, c.want) << c.steps.size() << " steps";
    }
    // The gain has a floor of 0.001, applied even without rotation; negative and NaN gains land
    // there too.
    EXPECT_FLOAT_EQ(StepViewGain(0.0f, 0), 0.001f);
    EXPECT_FLOAT_EQ(StepViewGain(-2.0f, 120), 0.001f);
    EXPECT_FLOAT_EQ(StepViewGain(std::nanf(""), -120), 0.001f);
}

TEST(ViewSquare, OpenerLoadsTheFileBySquareAndCap)
{
    testfiles::ScratchDir dir;
    ImagePtr wide(FreeImage_Allocate(600, 300, 24));
    const std::string png = dir.File("wide.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, wide.get(), png.c_str(), 0));
    struct Case
    {
        // The larger side of 600 gives 512 unless the cap is lower, as with 256.
        int cap, want;
    } cases[] = {{kBrowserSphereViewCap, 512}, {kWorldMapViewCap, 512}, {256, 256}};
    for (const Case& c : cases) {
        ImagePtr sq = LoadSquareViewImage(png, c.cap);
        ASSERT_TRUE(sq) << c.cap;
        EXPECT_EQ(FreeImage_GetImageType(sq.get()), FIT_RGBF);
        EXPECT_EQ(FreeImage_GetWidth(sq.get()), unsigned(c.want)) << c.cap;
        EXPECT_EQ(FreeImage_GetHeight(sq.get()), unsigned(c.want)) << c.cap;
    }
    const std::string garbage = dir.File("garbage.hdr");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(garbage) << "not an image";
    EXPECT_FALSE(LoadSquareViewImage(garbage, kObjectMapViewCap));
    EXPECT_FALSE(LoadSquareViewImage(dir.File("missing.exr"), kObjectMapViewCap));
}
