// Median-cut light detection on small maps whose cells and brightest pixels
// are known: the cells, the brightest pixel, the Sun, colours with gamma, the
// three normalisations, black, uniform and non-finite pixels, and the planes
// and textures of area lights.
#include "imaging/LightDetection.h"
#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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

namespace {

double Luminance(FIRGBF p) { return 0.2125 * p.red + 0.7154 * p.green + 0.0721 * p.blue; }

// 64 x 32 sky with two suns: the brighter on the right, in a later cell than
// the fainter, so that the brighter is made the Sun only by moving it first.
const FIRGBF kBigSun = Rgb(80, 70, 50), kSmallSun = Rgb(24, 30, 36);
const int kBigSunColumn = 50, kBigSunRow = 20, kSmallSunColumn = 10, kSmallSunRow = 8;

ImagePtr TwoSuns()
{
    ImagePtr map = MakeFloatImage(64, 32, [](int x, int s) { return Rgb(0.3f, 0.4f + 0.002f * x, 0.5f + 0.01f * s); });
    Put(map.get(), kBigSunColumn, kBigSunRow, kBigSun);
    Put(map.get(), kSmallSunColumn, kSmallSunRow, kSmallSun);
    return map;
}

std::vector<double> Normalised(const std::vector<DetectedLight>& lights, int mode)
{
    std::vector<double> m;
    for (const DetectedLight& light : lights) m.push_back(light.multiplier);
    NormaliseLightMultipliers(m, mode, 1.4);
    return m;
}

} // namespace

TEST(LightDetection, TheBrightestLightIsTheSunAndModeZeroGivesLuminanceRatios)
{
    ImagePtr map = TwoSuns();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const auto lights = DetectLightsOnMap(map.get(), 8, mode, 1.0);
        ASSERT_EQ(lights.size(), 8u);
        EXPECT_EQ(lights[0].column, kBigSunColumn);
        EXPECT_EQ(lights[0].row, kBigSunRow);
        EXPECT_EQ(lights[0].red, 255);
        EXPECT_EQ(lights[0].green, int(70.0f / 80.0f * 255));
        int small = -1;
        for (size_t i = 1; i < lights.size(); ++i)
            if (lights[i].column == kSmallSunColumn && lights[i].row == kSmallSunRow) small = int(i);
        ASSERT_GT(small, 0);
        if (mode != 0) continue;
        const std::vector<double> m = Normalised(lights, mode);
        EXPECT_DOUBLE_EQ(m[0], 1.0);
        EXPECT_NEAR(m[size_t(small)], Luminance(kSmallSun) / Luminance(kBigSun), 1e-6);
        for (size_t i = 1; i < m.size(); ++i) {
            if (int(i) == small) continue;
            EXPECT_LT(m[i], 0.02) << "sky light " << i;
        }
    }
    // The swap moves whole lights: the one displaced takes the first cell.
    const auto plain = DetectLightsOnMap(map.get(), 8, 1, 1.0);
    const std::vector<LightCell> cells = MedianCutCells(map.get(), 8);
    int sunCell = -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (SameCell(plain[0].cell, cells[i].x, cells[i].y, cells[i].w, cells[i].h)) sunCell = int(i);
    ASSERT_GT(sunCell, 0);
    EXPECT_TRUE(SameCell(plain[size_t(sunCell)].cell, cells[0].x, cells[0].y, cells[0].w, cells[0].h));
}

TEST(LightDetection, ASunOnACellsRightOrBottomEdgeWastesNoLight)
{
    // A sky brightening towards the bottom right: a sky cell's brightest
    // pixel is its bottom-right one, so no light belongs at (0, 0).
    const struct {
        int column, row;
    } suns[] = {{31, 15}, {15, 31}};
    for (const auto& sun : suns)
        for (int count : {8, 64, 275}) {
            SCOPED_TRACE(std::to_string(sun.column) + "," + std::to_string(sun.row) + " " + std::to_string(count));
            ImagePtr map = MakeFloatImage(64, 32, [](int x, int s) {
                const float v = 0.1f + 0.01f * float(x + 31 - s);
                return Rgb(v, v, 1.5f * v);
            });
            Put(map.get(), sun.column, sun.row, Rgb(1000, 900, 800));
            const auto lights = DetectLightsOnMap(map.get(), count, LIGHTS_RELATIVE_LUMINANCE, 1.0);
            ASSERT_EQ(int(lights.size()), count);
            EXPECT_EQ(lights[0].column, sun.column);
            EXPECT_EQ(lights[0].row, sun.row);
            for (size_t i = 0; i < lights.size(); ++i) {
                const DetectedLight& light = lights[i];
                const LightCell& c = light.cell;
                ASSERT_GT(c.w, 0) << i;
                ASSERT_GT(c.h, 0) << i;
                EXPECT_FALSE(light.column == 0 && light.row == 0) << i;
                EXPECT_GT(light.red + light.green + light.blue, 0) << i;
                if (i == 0) continue;
                EXPECT_EQ(light.column, c.x + c.w - 1) << i;
                EXPECT_EQ(light.row, c.y + c.h - 1) << i;
            }
        }
}

TEST(LightDetection, NonFinitePixelsCountAsBlack)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ImagePtr clean = TwoSuns();
    ImagePtr spoilt = TwoSuns();
    Put(spoilt.get(), kBigSunColumn + 1, kBigSunRow, Rgb(nan, 1, 1));
    Put(spoilt.get(), kSmallSunColumn - 1, kSmallSunRow, Rgb(inf, inf, inf));
    for (int mode : {0, 1, 2})
        for (int count : {4, 8}) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(count));
            const auto want = DetectLightsOnMap(clean.get(), count, mode, 1.0);
            const auto got = DetectLightsOnMap(spoilt.get(), count, mode, 1.0);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_TRUE(SameCell(got[i].cell, want[i].cell.x, want[i].cell.y, want[i].cell.w, want[i].cell.h)) << i;
                EXPECT_EQ(got[i].column, want[i].column) << i;
                EXPECT_EQ(got[i].row, want[i].row) << i;
                EXPECT_EQ(got[i].green, want[i].green) << i;
                EXPECT_EQ(got[i].multiplier, want[i].multiplier) << i;
            }
        }

    ImagePtr bad = Black(4, 2);
    Put(bad.get(), 0, 0, Rgb(inf, 1, 1));
    Put(bad.get(), 1, 0, Rgb(nan, nan, nan));
    Put(bad.get(), 3, 1, Rgb(0.5f, 0.25f, 0.5f));
    const auto lights = DetectLightsOnMap(bad.get(), 1, LIGHTS_SCALE_TO_TOTAL, 1.0);
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].column, 3);
    EXPECT_EQ(lights[0].row, 1);
    EXPECT_EQ(lights[0].green, 127);
}

TEST(LightDetection, BlackAndUniformMapsSpreadTheLightsOverTheirCells)
{
    // Both cut into the four 4 x 2 quarters; a uniform cell's brightest pixel
    // is its first, a black cell's light sits at the origin.
    const int quarters[4][2] = {{0, 0}, {4, 0}, {0, 2}, {4, 2}};
    ImagePtr black = Black(8, 4);
    ImagePtr uniform = fixtures::Uniform(8, 4, Rgb(0.5f, 0.5f, 0.5f));
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const auto dark = DetectLightsOnMap(black.get(), 4, mode, 2.2);
        const auto flat = DetectLightsOnMap(uniform.get(), 4, mode, 1.0);
        ASSERT_EQ(dark.size(), 4u);
        ASSERT_EQ(flat.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(SameCell(dark[i].cell, quarters[i][0], quarters[i][1], 4, 2)) << i;
            EXPECT_EQ(dark[i].column, 0);
            EXPECT_EQ(dark[i].row, 0);
            EXPECT_EQ(dark[i].red + dark[i].green + dark[i].blue, 0);
            EXPECT_EQ(dark[i].multiplier, 0.0);
            EXPECT_TRUE(SameCell(flat[i].cell, quarters[i][0], quarters[i][1], 4, 2)) << i;
            EXPECT_EQ(flat[i].column, quarters[i][0]) << i;
            EXPECT_EQ(flat[i].row, quarters[i][1]) << i;
        }
        for (double m : Normalised(dark, mode)) EXPECT_EQ(m, 0.0);
        for (double m : Normalised(flat, mode)) EXPECT_NEAR(m, mode == 1 ? 1.4 / 4 : mode == 2 ? 1.4 : 1.0, 1e-12);
    }
    // More lights than pixels: one light per pixel, none stacked.
    ImagePtr tiny = fixtures::Uniform(3, 2, Rgb(1, 1, 1));
    const auto lights = DetectLightsOnMap(tiny.get(), 10, LIGHTS_RELATIVE_LUMINANCE, 1.0);
    ASSERT_EQ(lights.size(), 6u);
    std::vector<int> seen(6, 0);
    for (const DetectedLight& light : lights) ++seen[size_t(light.row * 3 + light.column)];
    for (int n : seen) EXPECT_EQ(n, 1);

    // A negative channel (possible in HDR files): a colour byte, not a NaN.
    ImagePtr negative = Black(1, 1);
    Put(negative.get(), 0, 0, Rgb(1.0f, -0.5f, 0.0f));
    const auto one = DetectLightsOnMap(negative.get(), 1, LIGHTS_RELATIVE_LUMINANCE, 2.2);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].red, 255);
    EXPECT_EQ(one[0].green, 0);
    EXPECT_TRUE(std::isfinite(one[0].multiplier));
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
        {0, {0.0, 0.2, 0.5}, {0.0, 0.4, 1.0}},   // shares of the brightest
        {0, {0.0, 0.0}, {0.0, 0.0}},             // all black: unchanged
        {0, {-0.3, 0.2, 0.5}, {0.1, 1.1, 1.7}},  // still negative: smallest lifted to 0.1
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
    EXPECT_NEAR(m[1], 2.6, 1e-12);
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
        {{4, 0, 4, 4}, 0, 0, 8, 4, {0, 0, 2, 2}},    // a black cell's light at the origin, outside its cell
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
    // A pixel that is not finite: black in the texture.
    fixtures::At(map.get(), 6, 3 - 2) = Rgb(std::numeric_limits<float>::infinity(), 1, 1);
    fixtures::At(map.get(), 7, 3 - 2) = Rgb(0, std::nanf(""), 1);
    texture = CutPlaneTexture(map.get(), plane);
    ASSERT_TRUE(texture);
    for (int i : {1, 2}) {
        const FIRGBF& p = fixtures::At(texture.get(), i, 0);
        EXPECT_EQ(p.red + p.green + p.blue, 0.0f) << i;
    }
    EXPECT_EQ(fixtures::At(texture.get(), 0, 0).red, 5.0f);

    // Outside the map: black, nothing read beyond it.
    ImagePtr outside = CutPlaneTexture(map.get(), AreaLightPlane{-1, 3, 2, 2});
    ASSERT_TRUE(outside);
    EXPECT_EQ(fixtures::At(outside.get(), 0, 1).green, 0.0f);  // column -1
    EXPECT_EQ(fixtures::At(outside.get(), 1, 1).green, 3.0f);  // column 0, row 3
    EXPECT_EQ(fixtures::At(outside.get(), 1, 0).green, 0.0f);
}
