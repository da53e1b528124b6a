// Median-cut light detection on small maps whose cells and brightest pixels
// are known: the cells, the brightest pixel, colours with gamma, the three
// normalisations, black and empty cells, and the planes and textures of area
// lights.
#include "imaging/LightDetection.h"
#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fixtures::MakeFloatImage;
using fixtures::Rgb;

namespace {

ImagePtr Black(int w, int h) { return fixtures::Uniform(w, h, Rgb(0, 0, 0)); }

// Pixel at column x of picture row `row` (0 at the top).
void Put(FIBITMAP* img, int x, int row, FIRGBF c)
{
    fixtures::At(img, x, int(FreeImage_GetHeight(img)) - 1 - row) = c;
}

bool SameCell(const LightCell& c, int x, int y, int w, int h)
{
    return c.x == x && c.y == y && c.w == w && c.h == h;
}

} // namespace

TEST(LightDetection, OneLightTakesTheBrightestPixelOfTheWholeMap)
{
    ImagePtr map = Black(8, 4);
    Put(map.get(), 5, 0, Rgb(2.0f, 1.0f, 0.5f));  // top row: catches a flipped scan-line order
    Put(map.get(), 1, 3, Rgb(0.5f, 0.5f, 0.5f));
    const auto lights = DetectLightsOnMap(map.get(), 1, LIGHTS_SCALE_TO_TOTAL, 1.0);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_TRUE(SameCell(lights[0].cell, 0, 0, 8, 4));
    EXPECT_EQ(lights[0].column, 5);
    EXPECT_EQ(lights[0].row, 0);
    EXPECT_DOUBLE_EQ(lights[0].u, 5.0 / 8);  // the pixel's corner, not its centre
    EXPECT_DOUBLE_EQ(lights[0].v, 0.0);
    EXPECT_EQ(lights[0].red, 255);
    EXPECT_EQ(lights[0].green, 127);
    EXPECT_EQ(lights[0].blue, 63);
    EXPECT_DOUBLE_EQ(lights[0].multiplier, 2.0);  // the largest channel
}

TEST(LightDetection, CellsSplitByShapeAndLargestAreaFirst)
{
    // 2:1: a column cut, light 0 on the left.
    ImagePtr wide = Black(8, 4);
    Put(wide.get(), 1, 1, Rgb(1, 1, 1));
    Put(wide.get(), 6, 2, Rgb(1, 1, 1));
    auto lights = DetectLightsOnMap(wide.get(), 2, LIGHTS_SCALE_TO_TOTAL, 1.0);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_TRUE(SameCell(lights[0].cell, 0, 0, 2, 4));
    EXPECT_TRUE(SameCell(lights[1].cell, 2, 0, 6, 4));
    EXPECT_EQ(lights[0].column, 1);
    EXPECT_EQ(lights[1].column, 6);
    EXPECT_EQ(lights[1].row, 2);

    // A square cell is cut between rows.
    ImagePtr square = Black(4, 4);
    Put(square.get(), 2, 0, Rgb(1, 1, 1));
    Put(square.get(), 1, 3, Rgb(1, 1, 1));
    lights = DetectLightsOnMap(square.get(), 2, LIGHTS_SCALE_TO_TOTAL, 1.0);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_TRUE(SameCell(lights[0].cell, 0, 0, 4, 1));
    EXPECT_TRUE(SameCell(lights[1].cell, 0, 1, 4, 3));
    EXPECT_EQ(lights[1].row, 3);

    // Uniform 8 x 4 into three: the two halves tie in area and the first,
    // the lower index, is split again (between rows, being square).
    ImagePtr flat = fixtures::Uniform(8, 4, Rgb(1, 1, 1));
    const auto cells = MedianCutCells(flat.get(), 3);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_TRUE(SameCell(cells[0], 0, 0, 4, 2));
    EXPECT_TRUE(SameCell(cells[1], 4, 0, 4, 4));
    EXPECT_TRUE(SameCell(cells[2], 0, 2, 4, 2));
    EXPECT_TRUE(MedianCutCells(flat.get(), 0).empty());
}

TEST(LightDetection, TiesGoToThePixelMetFirst)
{
    ImagePtr map = Black(6, 4);
    Put(map.get(), 4, 1, Rgb(1, 1, 1));
    Put(map.get(), 2, 1, Rgb(1, 1, 1));  // same row, further left: wins
    Put(map.get(), 0, 2, Rgb(1, 1, 1));  // lower row: loses
    const LightRegion region = MeasureLightRegion(map.get(), LIGHTS_SCALE_TO_TOTAL, LightCell{0, 0, 6, 4});
    EXPECT_TRUE(region.found);
    EXPECT_EQ(region.column, 2);
    EXPECT_EQ(region.row, 1);
}

TEST(LightDetection, RelativeLuminanceIntensity)
{
    // Grey (0.6) beside black: S / L = 3, mean luminance 0.3.
    ImagePtr map = Black(2, 1);
    Put(map.get(), 0, 0, Rgb(0.6f, 0.6f, 0.6f));
    const LightRegion region = MeasureLightRegion(map.get(), LIGHTS_RELATIVE_LUMINANCE, LightCell{0, 0, 2, 1});
    const double l = (0.2125 + 0.7154 + 0.0721) * double(0.6f);
    const double s = 3.0 * double(0.6f);
    EXPECT_NEAR(region.intensity, (s / l - l / 2.0) / 3.0, 1e-9);
    EXPECT_DOUBLE_EQ(region.red, 1.0);
}

TEST(LightDetection, BlackEmptyAndNonFiniteCellsGiveBlackLightsAtTheOrigin)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // A black map: every cell black, the later ones empty.
        ImagePtr black = Black(8, 4);
        for (const DetectedLight& light : DetectLightsOnMap(black.get(), 4, mode, 2.2)) {
            EXPECT_EQ(light.column, 0);
            EXPECT_EQ(light.row, 0);
            EXPECT_EQ(light.red + light.green + light.blue, 0);
            EXPECT_EQ(light.multiplier, 0.0);
        }

        // A sun in the last column: the first split takes every column and
        // leaves the second cell with width 0.
        ImagePtr sun = Black(8, 4);
        Put(sun.get(), 7, 1, Rgb(4, 2, 1));
        auto lights = DetectLightsOnMap(sun.get(), 2, mode, 1.0);
        ASSERT_EQ(lights.size(), 2u);
        EXPECT_EQ(lights[0].column, 7);
        EXPECT_EQ(lights[0].row, 1);
        EXPECT_TRUE(SameCell(lights[1].cell, 8, 0, 0, 4));
        EXPECT_EQ(lights[1].column, 0);
        EXPECT_EQ(lights[1].multiplier, 0.0);
        std::vector<double> m{lights[0].multiplier, lights[1].multiplier};
        NormaliseLightMultipliers(m, mode, 1.4);
        for (double value : m) EXPECT_TRUE(std::isfinite(value));

        // NaN and infinite pixels count as black.
        ImagePtr bad = Black(4, 2);
        Put(bad.get(), 0, 0, Rgb(inf, 1, 1));
        Put(bad.get(), 1, 0, Rgb(nan, nan, nan));
        Put(bad.get(), 3, 1, Rgb(0.5f, 0.25f, 0.5f));
        lights = DetectLightsOnMap(bad.get(), 1, mode, 1.0);
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(lights[0].column, 3);
        EXPECT_EQ(lights[0].row, 1);
        EXPECT_EQ(lights[0].green, 127);
        EXPECT_TRUE(std::isfinite(lights[0].multiplier));
    }
    // A negative channel (possible in HDR files): a colour byte, not a NaN.
    ImagePtr negative = Black(1, 1);
    Put(negative.get(), 0, 0, Rgb(1.0f, -0.5f, 0.0f));
    const auto lights = DetectLightsOnMap(negative.get(), 1, LIGHTS_RELATIVE_LUMINANCE, 2.2);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].red, 255);
    EXPECT_EQ(lights[0].green, 0);
    EXPECT_TRUE(std::isfinite(lights[0].multiplier));
}

TEST(LightDetection, ColourBytesWithTheMapGamma)
{
    struct Case
    {
        double ratio, gamma;
        int byte;
    };
    const Case cases[] = {
        {0.5, 1.0, 127},
        {0.5, 0.0, 127},  // gamma 0 counts as 1
        {0.5, 2.2, int(std::pow(0.5, 1 / 2.2) * 255)},
        {1.0, 2.2, 255},
        {0.0, 2.2, 0},
        {-0.5, 2.2, 0},
        {std::nan(""), 1.0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GammaColourByte(c.ratio, c.gamma), c.byte) << c.ratio << " " << c.gamma;
    EXPECT_GT(GammaColourByte(0.5, 2.2), GammaColourByte(0.5, 1.0));  // gamma brightens
}

TEST(LightDetection, Normalisations)
{
    struct Case
    {
        int mode;
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {0, {-0.3, 0.2, 0.5}, {0.1, 0.6, 0.9}},  // smallest exactly 0.1, differences kept
        {0, {0.0, 0.2, 0.5}, {0.0, 0.2, 0.5}},   // none negative: unchanged
        {1, {1.0, 2.0, 4.0}, {0.2, 0.4, 0.8}},   // sum 1.4
        {2, {1.0, 2.0, 4.0}, {0.35, 0.7, 1.4}},  // largest 1.4
        {1, {0.0, 0.0}, {0.0, 0.0}},             // sum not above 0: unchanged
        {2, {-1.0, 0.5}, {-1.0, 0.5}},
    };
    for (const Case& c : cases) {
        std::vector<double> m = c.in;
        NormaliseLightMultipliers(m, c.mode, 1.4);
        ASSERT_EQ(m.size(), c.out.size());
        for (size_t i = 0; i < m.size(); ++i) EXPECT_NEAR(m[i], c.out[i], 1e-12) << "mode " << c.mode << " #" << i;
    }
    std::vector<double> m{-0.3, 0.2};
    NormaliseLightMultipliers(m, 0, 1.4);
    EXPECT_EQ(m[0], 0.1);
}

TEST(LightDetection, AreaLightPlanesStayInsideTheMap)
{
    struct Case
    {
        LightCell cell;
        int column, row, width, height;
        AreaLightPlane plane;
    };
    const Case cases[] = {
        {{0, 0, 16, 8}, 8, 4, 16, 8, {4, 2, 8, 4}},  // half way to the nearer edge on each axis
        {{4, 0, 4, 4}, 5, 2, 8, 4, {4, 1, 2, 2}},    // one pixel from the cell's left edge: dx raised to 2
        {{0, 0, 8, 4}, 0, 0, 8, 4, {0, 0, 2, 2}},    // first column and row: moved inside
        {{0, 0, 8, 4}, 7, 3, 8, 4, {6, 2, 2, 2}},    // last column and row
        {{8, 0, 0, 4}, 0, 0, 8, 4, {0, 0, 2, 2}},    // an empty cell's light at the origin
    };
    for (const Case& c : cases) {
        const AreaLightPlane p = PlaneAroundLight(c.cell, c.column, c.row, c.width, c.height);
        EXPECT_EQ(p.x0, c.plane.x0) << c.column << "," << c.row;
        EXPECT_EQ(p.y0, c.plane.y0) << c.column << "," << c.row;
        EXPECT_EQ(p.dx, c.plane.dx) << c.column << "," << c.row;
        EXPECT_EQ(p.dy, c.plane.dy) << c.column << "," << c.row;
    }
    // A map narrower than two pixels.
    const AreaLightPlane thin = PlaneAroundLight(LightCell{0, 0, 1, 1}, 0, 0, 1, 1);
    EXPECT_EQ(thin.dx, 1);
    EXPECT_EQ(thin.dy, 1);
}

TEST(LightDetection, PlaneTextureIsTheMapUnderThePlaneTopRowFirst)
{
    ImagePtr map = MakeFloatImage(8, 4, [](int x, int scanLine) { return Rgb(float(x), float(3 - scanLine), 0.5f); });
    const AreaLightPlane plane{5, 1, 3, 2};
    ImagePtr texture = CutPlaneTexture(map.get(), plane);
    ASSERT_TRUE(texture);
    ASSERT_EQ(FreeImage_GetWidth(texture.get()), 3u);
    ASSERT_EQ(FreeImage_GetHeight(texture.get()), 2u);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            const FIRGBF& p = fixtures::At(texture.get(), i, 1 - k);
            EXPECT_EQ(p.red, float(5 + i));
            EXPECT_EQ(p.green, float(1 + k));  // texture row k is map row y0 + k
        }
    // Outside the map: black, nothing read beyond it.
    ImagePtr outside = CutPlaneTexture(map.get(), AreaLightPlane{-1, 3, 2, 2});
    ASSERT_TRUE(outside);
    EXPECT_EQ(fixtures::At(outside.get(), 0, 1).green, 0.0f);  // column -1
    EXPECT_EQ(fixtures::At(outside.get(), 1, 1).green, 3.0f);  // column 0, row 3
    EXPECT_EQ(fixtures::At(outside.get(), 1, 0).green, 0.0f);
}
