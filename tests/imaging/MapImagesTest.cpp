// The editor's map image work: statistics, tab thumbnails, retoning,
// histogram bins and colour-bar widths.
#include "imaging/MapImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Rgb
{
    float r, g, b;
};

// A float RGB image from rows given top row first.
ImagePtr FloatImage(const std::vector<std::vector<Rgb>>& rows)
{
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int row = 0; row < h; ++row) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), h - 1 - row));
        for (int x = 0; x < w; ++x) p[x] = {rows[size_t(row)][size_t(x)].r, rows[size_t(row)][size_t(x)].g,
                                            rows[size_t(row)][size_t(x)].b};
    }
    return image;
}

// Stats holding values no computation gives, to see what gets overwritten.
MapStats Garbage()
{
    MapStats s;
    s.redShare = s.blueShare = s.greenShare = s.mean = s.maximum = s.minimum = s.mean2 = -7.0f;
    s.peakU = s.peakV = s.peakRed = s.peakGreen = s.peakBlue = -7.0;
    return s;
}

} // namespace

TEST(MapStats, SharesMeanExtremesAndTheFirstBrightestPixel)
{
    // The brightest value (E = 255) occurs twice; the first in reading order
    // (top row first) is on the top row at column 2.
    const std::vector<std::vector<Rgb>> rows = {
        {{0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.25f}, {2.0f, 0.5f, 0.5f}},
        {{0.1f, 0.2f, 0.3f}, {1.0f, 1.0f, 1.0f}, {0.5f, 1.5f, 1.0f}},
    };
    ImagePtr image = FloatImage(rows);
    MapStats s = Garbage();
    ASSERT_TRUE(ComputeMapStats(image.get(), s));

    double red = 0, green = 0, blue = 0, mean = 0;
    float high = 0, low = 1e30f;
    for (const auto& row : rows)
        for (const Rgb& p : row) {
            const double sum = double(p.r) + p.g + p.b;
            if (sum > 0) {
                red += p.r / sum;
                green += p.g / sum;
                blue += p.b / sum;
            }
            mean += sum / 18.0;
            high = std::max(high, float(255.0 * sum / 3.0));
            low = std::min(low, float(255.0 * sum / 3.0));
        }
    EXPECT_NEAR(s.redShare, red / 6, 1e-6);
    EXPECT_NEAR(s.greenShare, green / 6, 1e-6);
    EXPECT_NEAR(s.blueShare, blue / 6, 1e-6);
    EXPECT_NEAR(s.mean, mean, 1e-6);
    EXPECT_EQ(s.mean2, s.mean);
    EXPECT_FLOAT_EQ(s.maximum, high);
    EXPECT_FLOAT_EQ(s.minimum, low);
    EXPECT_DOUBLE_EQ(s.peakU, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(s.peakV, 0.0);
    EXPECT_NEAR(s.peakRed, 2.0 / 3.0, 1e-7);
    EXPECT_NEAR(s.peakGreen, 1.0 / 6.0, 1e-7);
    EXPECT_NEAR(s.peakBlue, 1.0 / 6.0, 1e-7);
}

TEST(MapStats, BlackBrightAndBrokenImages)
{
    // All black: every value 0, the brightest pixel's record reset too.
    ImagePtr black = FloatImage({{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}});
    MapStats s = Garbage();
    ASSERT_TRUE(ComputeMapStats(black.get(), s));
    EXPECT_EQ(s.redShare, 0.0f);
    EXPECT_EQ(s.blueShare, 0.0f);
    EXPECT_EQ(s.greenShare, 0.0f);
    EXPECT_EQ(s.mean, 0.0f);
    EXPECT_EQ(s.maximum, 0.0f);
    EXPECT_EQ(s.minimum, 0.0f);
    EXPECT_EQ(s.peakU, 0.0);
    EXPECT_EQ(s.peakV, 0.0);
    EXPECT_EQ(s.peakRed + s.peakGreen + s.peakBlue, 0.0);

    // Every pixel brighter than 1000: the minimum is the dimmest pixel's.
    ImagePtr bright = FloatImage({{{20, 20, 20}, {30, 30, 30}}});
    ASSERT_TRUE(ComputeMapStats(bright.get(), s));
    EXPECT_FLOAT_EQ(s.minimum, 255.0f * 20.0f);
    EXPECT_FLOAT_EQ(s.maximum, 255.0f * 30.0f);
    EXPECT_DOUBLE_EQ(s.peakU, 0.5);

    // NaN and infinite pixels count as black.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ImagePtr broken = FloatImage({{{nan, 0, 0}, {1, 1, 1}}, {{inf, 1, 1}, {1, 1, 1}}});
    ASSERT_TRUE(ComputeMapStats(broken.get(), s));
    EXPECT_TRUE(std::isfinite(s.mean));
    EXPECT_NEAR(s.mean, 0.5, 1e-6);
    EXPECT_FLOAT_EQ(s.maximum, 255.0f);
    EXPECT_EQ(s.minimum, 0.0f);
    EXPECT_NEAR(s.redShare, 2.0 / 3.0 / 4.0, 1e-6);

    // Not a float RGB image: refused, the stats untouched.
    ImagePtr bytes(FreeImage_Allocate(2, 2, 24));
    s = Garbage();
    EXPECT_FALSE(ComputeMapStats(bytes.get(), s));
    EXPECT_EQ(s.mean, -7.0f);
}

// A pixel with NaN or an infinity in a channel counts as black: every value
// is that of the same map with 0 there, and finite. The bad pixels' other
// channels would be the brightest of the map.
TEST(MapStats, PixelsThatAreNotFiniteCountAsBlack)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<Rgb>> bad = {
        {{0.5f, 0.2f, 0.1f}, {nan, 40, 40}, {0.3f, 0.3f, 0.9f}},
        {{30, inf, 30}, {0.1f, 0.7f, 0.2f}, {50, 50, -inf}},
    };
    std::vector<std::vector<Rgb>> zero = bad;
    zero[0][1] = zero[1][0] = zero[1][2] = {0, 0, 0};
    MapStats got = Garbage(), want = Garbage();
    ASSERT_TRUE(ComputeMapStats(FloatImage(bad).get(), got));
    ASSERT_TRUE(ComputeMapStats(FloatImage(zero).get(), want));
    const double gotValues[] = {got.redShare, got.greenShare, got.blueShare, got.mean,      got.maximum,   got.minimum,
                                got.mean2,    got.peakU,      got.peakV,     got.peakRed,   got.peakGreen, got.peakBlue};
    const double wantValues[] = {want.redShare, want.greenShare, want.blueShare, want.mean,
                                 want.maximum,  want.minimum,    want.mean2,     want.peakU,
                                 want.peakV,    want.peakRed,    want.peakGreen, want.peakBlue};
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(std::isfinite(gotValues[i])) << i;
        EXPECT_EQ(wantValues[i], gotValues[i]) << i;
    }
}

TEST(TabThumbnail, EveryPixelTypeGivesTwentyFourBitPicturesThatShowTheImage)
{
    // 8-bit greyscale: FreeImage's own thumbnail stays 8 bits, which reads as black.
    ImagePtr grey(FreeImage_Allocate(200, 100, 8));
    RGBQUAD* palette = FreeImage_GetPalette(grey.get());
    for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    for (int y = 0; y < 100; ++y) std::fill_n(FreeImage_GetScanLine(grey.get(), y), 200, BYTE(180));
    ImagePtr thumb = MakeTabThumbnail(grey.get(), 50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(FreeImage_GetBPP(thumb.get()), 24u);
    EXPECT_EQ(FreeImage_GetWidth(thumb.get()), 50u);
    EXPECT_EQ(FreeImage_GetHeight(thumb.get()), 25u);
    EXPECT_NEAR(FreeImage_GetScanLine(thumb.get(), 10)[30 + FI_RGBA_GREEN], 180, 1);

    // Float RGB is tone mapped, with NaN and infinite pixels black.
    std::vector<std::vector<Rgb>> rows(60, std::vector<Rgb>(120, Rgb{2.0f, 1.0f, 0.5f}));
    rows[0][0] = {std::numeric_limits<float>::quiet_NaN(), 1, 1};
    rows[0][1] = {std::numeric_limits<float>::infinity(), 1, 1};
    ImagePtr hdr = FloatImage(rows);
    thumb = MakeTabThumbnail(hdr.get(), 50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(FreeImage_GetBPP(thumb.get()), 24u);
    const BYTE* mid = FreeImage_GetScanLine(thumb.get(), 10) + 3 * 25;
    EXPECT_GT(mid[FI_RGBA_RED], mid[FI_RGBA_GREEN]);
    EXPECT_GT(mid[FI_RGBA_GREEN], mid[FI_RGBA_BLUE]);
    EXPECT_GT(mid[FI_RGBA_BLUE], 0);

    // An all-black float map stays black.
    ImagePtr dark = FloatImage(std::vector<std::vector<Rgb>>(60, std::vector<Rgb>(120, Rgb{0, 0, 0})));
    thumb = MakeTabThumbnail(dark.get(), 50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(FreeImage_GetScanLine(thumb.get(), 5)[0], 0);

    // 48-bit RGB and 16-bit grey.
    ImagePtr rgb16(FreeImage_AllocateT(FIT_RGB16, 80, 80));
    for (int y = 0; y < 80; ++y) {
        FIRGB16* p = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(rgb16.get(), y));
        for (int x = 0; x < 80; ++x) p[x] = {65535, 32768, 0};
    }
    thumb = MakeTabThumbnail(rgb16.get(), 50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(FreeImage_GetBPP(thumb.get()), 24u);
    EXPECT_EQ(FreeImage_GetScanLine(thumb.get(), 5)[FI_RGBA_RED], 255);
    ImagePtr grey16(FreeImage_AllocateT(FIT_UINT16, 80, 80));
    for (int y = 0; y < 80; ++y) {
        unsigned short* p = reinterpret_cast<unsigned short*>(FreeImage_GetScanLine(grey16.get(), y));
        for (int x = 0; x < 80; ++x) p[x] = static_cast<unsigned short>(x * 800);
    }
    thumb = MakeTabThumbnail(grey16.get(), 50);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(FreeImage_GetBPP(thumb.get()), 24u);
    EXPECT_GT(FreeImage_GetScanLine(thumb.get(), 5)[3 * 45 + FI_RGBA_GREEN], 100);

    EXPECT_FALSE(MakeTabThumbnail(nullptr, 50));
}

TEST(Retone, GammaGainAndValuesNoByteCanHold)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x, gamma, gain;
        int byte;
    } cases[] = {
        {0.5f, 1.0f, 1.0f, 127},   {0.25f, 0.5f, 2.0f, 31},  {1.0f, 2.2f, 0.5f, 127},
        {2.0f, 1.0f, 1.0f, 255},   {-0.5f, 2.2f, 1.0f, 0},   {-0.5f, 1.0f, 1.0f, 0},
        {nan, 1.0f, 1.0f, 0},      {0.5f, 1.0f, nan, 0},     {std::numeric_limits<float>::infinity(), 1.0f, 1.0f, 255},
        // A gamma of 0 counts as 0.00001: below 1 goes to 0, 1 stays, above 1 is full.
        {0.999f, 0.0f, 1.0f, 0},   {1.0f, 0.0f, 0.5f, 127},  {1.001f, 0.0f, 0.01f, 255},
    };
    for (const Case& c : cases) {
        ImagePtr image = FloatImage({{{c.x, c.x, c.x}}});
        unsigned char rgb[3] = {9, 9, 9};
        ASSERT_TRUE(RetoneToRGB(image.get(), c.gamma, c.gain, rgb));
        EXPECT_EQ(int(rgb[0]), c.byte) << c.x << " gamma " << c.gamma << " gain " << c.gain;
    }

    // Top row first.
    ImagePtr twoRows = FloatImage({{{1, 1, 1}}, {{0, 0, 0}}});
    unsigned char rgb[6];
    ASSERT_TRUE(RetoneToRGB(twoRows.get(), 1.0f, 1.0f, rgb));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[3], 0);
}

TEST(Retone, EveryValueGetsTheByteOfItsFormula)
{
    // A sweep from 1e-9 to above 65536, -0.0 and the floats around every byte
    // boundary of gamma 2.2, gain 1.5: the byte trunc(float(x ^ (1 / 2.2)) *
    // 255 * 1.5), clamped, for each.
    const double e = static_cast<float>(1.0 / static_cast<double>(2.2f)), gain = 1.5;
    std::vector<float> values;
    for (int i = 0; i < 20000; ++i) values.push_back(static_cast<float>(1e-9 * std::pow(1e14, i / 19999.0)));
    values.push_back(-0.0f);  // 0, not the run past the table its sign bit would name
    for (int b = 1; b < 256; ++b) {
        const float x = static_cast<float>(std::pow(b / (255.0 * gain), 1.0 / e));
        for (float v : {std::nextafter(x, 0.0f), x, std::nextafter(x, 2.0f)}) values.push_back(v);
    }
    std::vector<std::vector<Rgb>> rows(1);
    for (float v : values) rows[0].push_back(Rgb{v, v, v});
    ImagePtr image = FloatImage(rows);
    std::vector<unsigned char> rgb(3 * values.size());
    ASSERT_TRUE(RetoneToRGB(image.get(), 2.2f, 1.5f, rgb.data()));
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = static_cast<float>(std::pow(static_cast<double>(values[i]), e)) * 255.0 * gain;
        const int want = !(v > 0.0) ? 0 : v >= 255.0 ? 255 : static_cast<int>(v);
        ASSERT_EQ(want, rgb[3 * i]) << values[i];
    }
}

TEST(Histogram, BinsRowsAndMaximum)
{
    // Float maps: every tenth scan line from the bottom one; a mean in
    // 350..351 counts in bin 350, above it nothing, NaN nothing.
    const float justAbove350 = 350.5f / 255.0f;
    std::vector<std::vector<Rgb>> rows(21, std::vector<Rgb>(4, Rgb{0, 0, 0}));
    rows[20] = {{justAbove350, justAbove350, justAbove350}, {1.4f, 1.4f, 1.4f},
                {std::numeric_limits<float>::quiet_NaN(), 0, 0}, {0.25f, 0.5f, 0.75f}};  // scan line 0
    rows[10][0] = {1.0f, 1.0f, 1.0f};  // scan line 10
    rows[5][0] = {1.0f, 1.0f, 1.0f};   // scan line 15: not sampled
    ImagePtr map = FloatImage(rows);
    HistogramCounts counts{};
    CountFloatHistogram(map.get(), 1.0f, 1.0f, counts);
    EXPECT_EQ(counts[350], 1);
    EXPECT_EQ(counts[127], 1);
    EXPECT_EQ(counts[255], 1);
    EXPECT_EQ(counts[0], 3 + 4);  // the rest of scan lines 10 and 20
    int total = 0;
    for (int c : counts) total += c;
    EXPECT_EQ(total, 10);

    // Multiply and gamma apply before the bins.
    counts.fill(0);
    ImagePtr half = FloatImage({{{0.25f, 0.25f, 0.25f}}});
    CountFloatHistogram(half.get(), 0.5f, 2.0f, counts);
    EXPECT_EQ(counts[31], 1);

    // Bytes: every tenth row from the top, bin of the mean.
    std::vector<unsigned char> bytes(3 * 2 * 12, 0);
    bytes[0] = 30, bytes[1] = 60, bytes[2] = 91;             // row 0: 60
    bytes[3 * 2 * 10] = 255, bytes[3 * 2 * 10 + 1] = 255;    // row 10: 170
    bytes[3 * 2 * 5] = 200;                                  // row 5: not sampled
    counts.fill(0);
    CountByteHistogram(bytes.data(), 2, 12, counts);
    EXPECT_EQ(counts[60], 1);
    EXPECT_EQ(counts[170], 1);
    EXPECT_EQ(counts[0], 2);

    counts.fill(0);
    counts[350] = 9;
    counts[12] = 4;
    EXPECT_EQ(HistogramMaximum(counts, 350), 9);
    EXPECT_EQ(HistogramMaximum(counts, 349), 4);
}

TEST(ColourBar, SegmentsFollowTheSharesTruncated)
{
    const ColourBarSegments s = ColourBarLayout(0.5f, 0.3f, 0.2f);
    EXPECT_EQ(s.redX, 0);
    EXPECT_EQ(s.redWidth, 75);
    EXPECT_EQ(s.greenX, 75);
    EXPECT_EQ(s.greenWidth, int(150.0 * 0.3f));
    EXPECT_EQ(s.blueX, int(150.0 * 0.3f + 75.0));
    EXPECT_EQ(s.blueWidth, int(150.0 * 0.2f));
    const ColourBarSegments none = ColourBarLayout(0, 0, 0);
    EXPECT_EQ(none.redWidth + none.greenWidth + none.blueWidth, 0);
}
