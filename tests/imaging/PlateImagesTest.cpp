// Back plates in the engine: the lens from EXIF tags of JPEG files the test
// writes, the preview's size and placement, the plate's mean brightness and
// the ratio the matching stores.
#include "imaging/ImageFiles.h"
#include "imaging/PlateImages.h"
#include "imaging/RowThreads.h"

#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/PlateExifFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace fixtures;

namespace {
// 2 atan(36 / 2f) in degrees.
double FovOf(double focal) { return 2.0 * std::atan(36.0 / (2.0 * focal)) * 180.0 / M_PI; }
} // namespace

TEST(PlateLens, FieldOfViewAndDistanceFromTheTagValues)
{
    testfiles::ScratchDir dir;
    const struct
    {
        // In this table -1 means no value. A 0 is treated differently by the two: as a focal
        // length it gives no field of view, but as a long focal length it still gives a distance,
        // of 0.
        int focal, longFocal;
        bool hasFov;
        double fov;
        bool hasDistance;
        double distance;
    } cases[] = {
        {50, -1, true, 39.60, false, 0},     // 2 atan(0.36)
        {24, -1, true, 73.74, false, 0},
        {50, 200, true, 39.60, true, 200},   // the maker note's long focal length
        {0, 35, false, 0, true, 35},         // a focal length of 0 is no focal length
        {-1, 0, false, 0, true, 0},
        {-1, -1, false, 0, false, 0},        // no EXIF at all
    };
    for (const auto& c : cases) {
        // The same name is used in each round, so every case replaces the previous file before it
        // is loaded.
        const std::string path = dir.File("plate.jpg");
        ASSERT_TRUE(platefiles::WritePlateJpeg(path, 16, 8, platefiles::Rgb(90, 90, 90), c.focal, c.longFocal));
        ImagePtr image = LoadImageFile(path);
        ASSERT_TRUE(image);
        const PlateLens lens = ReadPlateLens(image.get());
        EXPECT_EQ(lens.hasFov, c.hasFov) << c.focal;
        // The angle is compared only when its flag is set; for the other rows the test leaves open
        // what fov holds.
        if (c.hasFov) {
            // The table's angles are rounded to two decimals, hence the half-unit tolerance of
            // 0.005; the formula on the next line allows a tighter check. For 50 it gives 2
            // atan(36 / 100) = 39.60 degrees.
            EXPECT_NEAR(lens.fov, c.fov, 0.005) << c.focal;
            EXPECT_NEAR(lens.fov, FovOf(c.focal), 1e-4) << c.focal;
        }

        EXPECT_EQ(lens.hasDistance, c.hasDistance) << c.longFocal;
        if (c.hasDistance) {
            EXPECT_DOUBLE_EQ(lens.distance, c.distance) << c.longFocal;
        }
    }
    EXPECT_FALSE(ReadPlateLens(nullptr).hasFov);
}

TEST(PlateLens, TagNumbersFromEveryNumericType)
{
    struct Case
    {
        FREE_IMAGE_MDTYPE type;
        std::string bytes;
        bool read;
        double value;
    };
    // Copies a value's bytes as they lie in memory, in the machine's own byte order. The explicit
    // length matters because most of these values contain zero bytes, which would end a plain C
    // string.
    auto raw = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof(v)); };
    // A rational is two 32-bit numbers, numerator first: 105 / 2 = 52.5. A zero denominator must
    // be refused rather than divided by. The lengths 6 and 3 of the texts include the closing zero
    // byte.
    const Case cases[] = {
        {FIDT_SHORT, raw(uint16_t(50)), true, 50},
        {FIDT_SSHORT, raw(int16_t(-7)), true, -7},
        {FIDT_LONG, raw(uint32_t(70000)), true, 70000},
        {FIDT_RATIONAL, raw(uint32_t(105)) + raw(uint32_t(2)), true, 52.5},
        {FIDT_SRATIONAL, raw(int32_t(-3)) + raw(int32_t(4)), true, -0.75},
        {FIDT_RATIONAL, raw(uint32_t(5)) + raw(uint32_t(0)), false, 0},
        {FIDT_DOUBLE, raw(2.25), true, 2.25},
        {FIDT_FLOAT, raw(1.5f), true, 1.5},
        {FIDT_ASCII, std::string("28 mm", 6), true, 28},
        {FIDT_ASCII, std::string("mm", 3), false, 0},
    };
    for (const Case& c : cases) {
        FITAG* tag = FreeImage_CreateTag();
        FreeImage_SetTagType(tag, c.type);
        // An ASCII tag counts its characters.
        FreeImage_SetTagCount(tag, c.type == FIDT_ASCII ? DWORD(c.bytes.size()) : 1);
        // FreeImage copies the value according to type, count and length, so all three are set
        // before it and must agree: one rational is 8 bytes, while the text "28 mm" is six items
        // of one byte.
        FreeImage_SetTagLength(tag, DWORD(c.bytes.size()));
        FreeImage_SetTagValue(tag, c.bytes.data());
        double value = 0;
        EXPECT_EQ(TagNumber(tag, value), c.read) << c.type << " " << c.value;
        if (c.read) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.type;
        }
        // The tag belongs to the test. The checks above are EXPECT and not ASSERT, so a failing
        // case still reaches this release.
        FreeImage_DeleteTag(tag);
    }
    double value = 0;
    EXPECT_FALSE(TagNumber(nullptr, value));
}

TEST(PlatePreview, SizesForOrdinaryAndExtremeShapes)
{
    const struct
    {
        // The plate is scaled to fit 600 x 300 with its shape kept: 4000 x 3000 is limited by its
        // height, giving 400 x 300. A side never drops below 1, so 10 x 10000, whose width would
        // be 0.3, gives 1 x 300.
        int w, h, pw, ph;
    } cases[] = {
        {3000, 1000, 600, 200}, {1000, 1000, 300, 300}, {4000, 3000, 400, 300}, {2000, 1000, 600, 300},
        {6000, 10, 600, 1},     {6001, 10, 600, 1},     {10, 10000, 1, 300},    {0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        int pw = 0, ph = 0;
        PlatePreviewSize(c.w, c.h, pw, ph);
        EXPECT_EQ(pw, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(ph, c.ph) << c.w << "x" << c.h;
    }
}

TEST(PlatePreview, DialogViewSizes)
{
    const struct
    {
        // The limit here is 500 x 250, and smaller plates keep their size: 300 x 200 is not
        // enlarged. 531 x 100 is limited by its width, and its height of 94.2 becomes 94.
        int w, h, dw, dh;
    } cases[] = {
        {4000, 3000, 333, 250}, {300, 200, 300, 200}, {6000, 4000, 375, 250}, {531, 100, 500, 94},
        {10000, 10, 500, 1},    {10, 10000, 1, 250},  {500, 250, 500, 250},   {0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        int dw = 0, dh = 0;
        PlateDisplaySize(c.w, c.h, dw, dh);
        EXPECT_EQ(dw, c.dw) << c.w << "x" << c.h;
        EXPECT_EQ(dh, c.dh) << c.w << "x" << c.h;
    }
}

TEST(PlatePreview, PlateCentredUprightOnBlack)
{
    const struct
    {
        int w, h;
        // A 30 x 10 plate grows twentyfold to 600 x 200, leaving (300 - 200) / 2 = 50 black rows
        // above, so it covers rows 50 to 249. A 10 x 10 plate becomes 300 x 300 and starts at
        // column 150.
        int x0, x1, top, bottom;  // the plate's columns and rows (from the top), inclusive
    } cases[] = {
        {30, 10, 0, 599, 50, 249},
        {10, 10, 150, 449, 0, 299},
        {40, 30, 100, 499, 0, 299},
    };
    for (const auto& c : cases) {
        // Upper half red, lower half blue, as seen.
        ImagePtr plate = MakeFloatImage(c.w, c.h, [&](int, int y) {
            // Here y counts scan lines from the bottom, so the red half is the upper one. A
            // preview turned upside down would swap the colours.
            return y >= c.h / 2 ? Rgb(0.8f, 0, 0) : Rgb(0, 0, 0.6f);
        });
        ImagePtr preview = MakePlatePreview(plate.get());
        ASSERT_TRUE(preview);
        // Type and size are asserted before any pixel is read, because the reads below assume
        // float RGB pixels within 600 x 300.
        ASSERT_EQ(FreeImage_GetImageType(preview.get()), FIT_RGBF);
        ASSERT_EQ(FreeImage_GetWidth(preview.get()), 600u);
        ASSERT_EQ(FreeImage_GetHeight(preview.get()), 300u);
        auto seen = [&](int x, int row) { return At(preview.get(), x, 299 - row); };
        const int mid = (c.x0 + c.x1) / 2;
        EXPECT_NEAR(seen(mid, c.top + 2).red, 0.8f, 0.01f) << c.w;
        EXPECT_NEAR(seen(mid, c.bottom - 2).blue, 0.6f, 0.01f) << c.w;
        EXPECT_NEAR(seen(c.x0, c.top).red, 0.8f, 0.01f) << c.w;
        EXPECT_NEAR(seen(c.x1, c.top).red, 0.8f, 0.01f) << c.w;
        if (c.top > 0) {
            EXPECT_EQ(seen(mid, c.top - 1).red, 0.0f) << c.w;
            EXPECT_EQ(seen(mid, c.bottom + 1).blue, 0.0f) << c.w;
        }
        if (c.x0 > 0) {
            EXPECT_EQ(seen(c.x0 - 1, c.top).red, 0.0f) << c.w;
            EXPECT_EQ(seen(c.x1 + 1, c.top).red, 0.0f) << c.w;
        }
    }
    EXPECT_FALSE(MakePlatePreview(nullptr));
}

TEST(PlateBrightness, MeanOfTheValueWithMultiplierAndGamma)
{
    const struct
    {
        FIRGBF pixel;
        // k multiplies the value and gamma is applied as the power 1 / gamma. Since each plate is
        // uniform, its mean is the result for one pixel: the largest channel 0.4 with k = 2 gives
        // 0.8.
        float k, gamma;
        double mean;
    } cases[] = {
        {{0.25f, 0.25f, 0.25f}, 1, 1, 0.25},
        {{0.1f, 0.4f, 0.2f}, 1, 1, 0.4},           // the HSV value: the largest channel
        {{0.1f, 0.4f, 0.2f}, 2, 1, 0.8},
        {{0.25f, 0.1f, 0.0f}, 1, 2, 0.5},          // 0.25^(1/2)
        {{0.5f, 0.5f, 0.5f}, 1, 2.2f, std::pow(0.5, 1 / 2.2)},
        {{0.5f, 0.5f, 0.5f}, 1, 0, 0.5},           // gamma 0 or below counts as 1
        {{0.5f, 0.5f, 0.5f}, 1, -3, 0.5},
        {{0, 0, 0}, 1, 2.2f, 0},
    };
    for (const auto& c : cases) {
        ImagePtr plate = Uniform(7, 5, c.pixel);
        EXPECT_NEAR(PlateMeanValue(plate.get(), c.k, c.gamma), c.mean, 1e-6) << c.pixel.green << " " << c.gamma;
    }
    // Byte images are read as float RGB.
    ImagePtr bytes(FreeImage_Allocate(4, 4, 24));
    // Four pixels of three bytes fill the 12 bytes of a row, and 51 / 255 = 0.2 is the expected
    // mean.
    for (int y = 0; y < 4; ++y) memset(FreeImage_GetScanLine(bytes.get(), y), 51, 12);
    EXPECT_NEAR(PlateMeanValue(bytes.get(), 1, 1), 0.2, 1e-6);
    EXPECT_EQ(PlateMeanValue(nullptr, 1, 1), 0.0);
}

TEST(PlateBrightness, FlatPlateOfMillionsOfSamplesKeepsItsMean)
{
    // A single-precision sum of 4 million samples of 0.3 is off by several %.
    ImagePtr plate = Uniform(2048, 2048, Rgb(0.3f, 0.3f, 0.3f));
    // The total is about 1.26 million. Above 1048576 neighbouring floats are 0.125 apart, so each
    // 0.3 added to a float sum there would count as 0.25.
    const double mean = PlateMeanValue(plate.get(), 1, 1);
    EXPECT_NEAR(mean, 0.3, 1e-6);
    // Rows may be summed on any threads: the result stays the same.
    SetFinestSplits(true);
    // The setting isn't tied to this plate or call, so it is switched back right after the
    // measurement, before any check, and later tests run with it off.
    const double split = PlateMeanValue(plate.get(), 1, 1);
    SetFinestSplits(false);
    // Exact equality is intended: the way rows are divided must not change even the last bit, so
    // partial sums can't be combined in an order that depends on the split.
    EXPECT_EQ(split, mean);
}

TEST(PlateBrightness, RatioKeptOnlyWhenBothMeasuresAreUsable)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double numerator, denominator;
        // Both measures must be finite and above zero, and so must the quotient be finite: 1e300 /
        // 1e-300 overflows a double and is refused although each operand is usable.
        bool stored;
        float ratio;
    } cases[] = {
        {0.6, 0.3, true, 2.0f}, {0.3, 0.6, true, 0.5f}, {1, 0, false, 0}, {0, 1, false, 0},
        {inf, 1, false, 0},     {1, nan, false, 0},     {1e300, 1e-300, false, 0},
    };
    for (const auto& c : cases) {
        // 7 is not the ratio of any case, so finding it afterwards shows that a refused pair left
        // the caller's value untouched.
        float ratio = 7.0f;
        EXPECT_EQ(BrightnessRatio(c.numerator, c.denominator, ratio), c.stored) << c.numerator << "/" << c.denominator;
        EXPECT_FLOAT_EQ(ratio, c.stored ? c.ratio : 7.0f);
    }
}
