// The light colour and multiplier measured from a float map: single pixel and
// 3 x 3 mean, the scaling of bright pixels, the gamma step, the map's edges
// and pixels that are no numbers.
#include "imaging/LightSampling.h"

#include "imaging/ImageHandle.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// A w x h float RGB map filled with one colour.
ImagePtr FlatMap(int w, int h, float r, float g, float b)
{
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < w; ++x) line[x] = {r, g, b};
    }
    return image;
}

void SetPixel(FIBITMAP* image, int x, int scanLine, float r, float g, float b)
{
    reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image, scanLine))[x] = {r, g, b};
}

struct Measured
{
    bool ok = false;
    int red = -1, green = -1, blue = -1;
    double multiplier = -1.0;
};

Measured Measure(FIBITMAP* image, LightSampleKind kind, double u, double v, SampledMap map = {},
                 bool keepColour = false)
{
    Measured m;
    m.ok = MeasureLightOnMap(image, kind, map, u, v, keepColour, m.red, m.green, m.blue, m.multiplier);
    return m;
}

SampledMap Map(float multi, float gamma)
{
    SampledMap map;
    map.multi = multi;
    map.gamma = gamma;
    return map;
}

} // namespace

TEST(MouseSampling, ColourAndMultiplierOfOnePixel)
{
    const struct
    {
        float r, g, b;
        SampledMap map;
        int red, green, blue;
        double multiplier;
    } rows[] = {
        {2.0f, 1.0f, 0.5f, Map(1.0f, 0.0f), 255, 127, 63, 2.0},
        {2.0f, 1.0f, 0.5f, Map(1.5f, 2.0f), 255, 127, 63, 1.5 * std::sqrt(2.0)},
        {0.5f, 0.25f, 0.1f, Map(1.0f, 0.0f), 127, 63, 25, 1.0},
        {0.5f, 0.25f, 0.1f, Map(3.0f, 2.0f), 127, 63, 25, 3.0},
        {-0.5f, 0.0f, 0.0f, Map(1.0f, 0.0f), -127, 0, 0, 1.0},  // not clamped
    };
    for (const auto& row : rows) {
        ImagePtr image = FlatMap(8, 4, 0.0f, 0.0f, 0.0f);
        // u 0.3, v 0.6 of an 8 x 4 map: column 2, picture row 2 = scan line 1.
        SetPixel(image.get(), 2, 1, row.r, row.g, row.b);
        const Measured m = Measure(image.get(), LightSampleKind::SinglePixel, 0.3, 0.6, row.map);
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.red, row.red) << row.r;
        EXPECT_EQ(m.green, row.green) << row.r;
        EXPECT_EQ(m.blue, row.blue) << row.r;
        EXPECT_NEAR(m.multiplier, row.multiplier, 1e-5) << row.r;
    }
}

TEST(MouseSampling, AltKeepsTheColourAndStillMeasuresTheMultiplier)
{
    ImagePtr image = FlatMap(8, 4, 2.0f, 1.0f, 0.5f);
    Measured m;
    m.red = 1;
    m.green = 2;
    m.blue = 3;
    ASSERT_TRUE(MeasureLightOnMap(image.get(), LightSampleKind::SinglePixel, Map(1.0f, 0.0f), 0.5, 0.5, true,
                                  m.red, m.green, m.blue, m.multiplier));
    EXPECT_EQ(m.red, 1);
    EXPECT_EQ(m.green, 2);
    EXPECT_EQ(m.blue, 3);
    EXPECT_DOUBLE_EQ(m.multiplier, 2.0);
}

TEST(MouseSampling, TheMapShiftIsTakenOffAndWrapped)
{
    ImagePtr image = FlatMap(10, 10, 0.0f, 0.0f, 0.0f);
    SetPixel(image.get(), 9, 9, 0.2f, 0.0f, 0.0f);  // top-right corner
    SampledMap map = Map(1.0f, 0.0f);
    map.u = 0.2f;
    map.v = 0.1f;
    // (0.15, 0.15) less the shift wraps to (0.95, 0.05), the top right;
    // (0.15, 0.05) to (0.95, 0.95), the bottom right.
    EXPECT_EQ(Measure(image.get(), LightSampleKind::SinglePixel, 0.15, 0.15, map).red, 51);
    EXPECT_EQ(Measure(image.get(), LightSampleKind::SinglePixel, 0.15, 0.05, map).red, 0);
}

TEST(MouseSampling, MeanOfTheNinePixelsInsideTheMap)
{
    // Picture rows top to bottom hold 1, 2, 3, 4 (x 0.1): scan line y holds 4 - y.
    ImagePtr image = FlatMap(6, 4, 0.0f, 0.0f, 0.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) SetPixel(image.get(), x, y, 0.1f * float(4 - y), 0.0f, 0.0f);
    const struct
    {
        double u, v;
        int red;
        const char* where;
    } rows[] = {
        // Top-left corner: scan lines 3 and 2, columns 0 and 1 (four pixels).
        {0.0, 0.0, int(255 * (0.1 + 0.2) / 2), "top-left corner"},
        // The centre line is trunc((h - 1) - h v) = trunc(3 - 1.6) = 1: lines 0..2.
        {0.5, 0.4, int(255 * (0.4 + 0.3 + 0.2) / 3), "middle"},
        // u and v of exactly 1 read the far corner: column 5, line 0 and the
        // neighbours inside.
        {1.0, 1.0, int(255 * (0.4 + 0.3) / 2), "far corner"},
        {-1e-17, 0.0, int(255 * (0.1 + 0.2) / 2), "tiny negative u"},
    };
    for (const auto& row : rows) {
        const Measured m = Measure(image.get(), LightSampleKind::Mean3x3, row.u, row.v, Map(1.0f, 0.0f));
        ASSERT_TRUE(m.ok) << row.where;
        EXPECT_NEAR(m.red, row.red, 1) << row.where;
        EXPECT_DOUBLE_EQ(m.multiplier, 1.0) << row.where;
    }
}

TEST(MouseSampling, TheMapsEdgesReadTheEdgePixels)
{
    // Every edge pixel holds its own colour: column 0 red, the last column
    // green, the bottom picture row (scan line 0) blue; the corners take the
    // last written.
    ImagePtr image = FlatMap(5, 4, 0.0f, 0.0f, 0.0f);
    for (int y = 0; y < 4; ++y) {
        SetPixel(image.get(), 0, y, 1.0f, 0.0f, 0.0f);
        SetPixel(image.get(), 4, y, 0.0f, 1.0f, 0.0f);
    }
    for (int x = 1; x < 4; ++x) SetPixel(image.get(), x, 0, 0.0f, 0.0f, 1.0f);
    const struct
    {
        double u, v;
        int red, green, blue;
    } rows[] = {
        {0.5, 1.0, 0, 0, 255},    // v of exactly 1: the bottom row, not scan line -1 or the top
        {1.0, 0.5, 0, 255, 0},    // u of exactly 1: the last column, not column w
        {1.0, 1.0, 0, 255, 0},
        {-1e-17, 0.5, 255, 0, 0}, // wraps round to the first column
        {0.0, 0.5, 255, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0.5, 255, 0, 0},
    };
    for (const auto& row : rows) {
        const Measured m = Measure(image.get(), LightSampleKind::SinglePixel, row.u, row.v, Map(1.0f, 0.0f));
        ASSERT_TRUE(m.ok) << row.u << ", " << row.v;
        EXPECT_EQ(m.red, row.red) << row.u << ", " << row.v;
        EXPECT_EQ(m.green, row.green) << row.u << ", " << row.v;
        EXPECT_EQ(m.blue, row.blue) << row.u << ", " << row.v;
    }
}

TEST(MouseSampling, PixelsThatAreNoNumbersGiveFiniteResults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (LightSampleKind kind : {LightSampleKind::SinglePixel, LightSampleKind::Mean3x3}) {
        ImagePtr image = FlatMap(3, 3, nan, inf, 0.5f);
        const Measured m = Measure(image.get(), kind, 0.5, 0.5, Map(1.0f, 0.5f));
        ASSERT_TRUE(m.ok);
        EXPECT_EQ(m.red, 0);
        EXPECT_EQ(m.green, 255);
        EXPECT_EQ(m.blue, 0);
        EXPECT_TRUE(std::isfinite(m.multiplier));
        EXPECT_EQ(m.multiplier, FLT_MAX);  // FLT_MAX squared, held at the float range
    }
}

TEST(MouseSampling, NoFloatMapMeasuresNothing)
{
    ImagePtr bytes(FreeImage_Allocate(4, 4, 24));
    ImagePtr empty;
    for (FIBITMAP* image : {bytes.get(), empty.get()}) {
        const Measured m = Measure(image, LightSampleKind::SinglePixel, 0.5, 0.5);
        EXPECT_FALSE(m.ok);
        EXPECT_EQ(m.red, -1);
        EXPECT_EQ(m.multiplier, -1.0);
    }
}
