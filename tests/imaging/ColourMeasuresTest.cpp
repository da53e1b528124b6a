// RGB/HSV conversion, median-cut splits and window brightness.
#include "imaging/ColourMeasures.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace fixtures;

TEST(Hsv, KnownColoursBothWays)
{
    const struct { float r, g, b, h, s, v; } cases[] = {
        {1, 0, 0, 0, 1, 1},           {0, 1, 0, 1.0f / 3, 1, 1}, {0, 0, 1, 2.0f / 3, 1, 1},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, {1, 0, 1, 5.0f / 6, 1, 1}, {2, 1, 0, 1.0f / 12, 1, 2},
        {0, 0, 0, 0, 0, 0},           {0, 1, 1, 0.5f, 1, 1},     {1, 1, 0, 1.0f / 6, 1, 1},
    };
    for (const auto& c : cases) {
        float h, s, v;
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(c.h, h, 1e-6f) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(c.s, s, 1e-6f);
        EXPECT_NEAR(c.v, v, 1e-6f);
        float r = -1, g = -1, b = -1;
        HsvToRgb(c.h, c.s, c.v, r, g, b);
        EXPECT_NEAR(c.r, r, 1e-5f) << "h " << c.h;
        EXPECT_NEAR(c.g, g, 1e-5f);
        EXPECT_NEAR(c.b, b, 1e-5f);
    }
    float r, g, b;
    HsvToRgb(1.0f, 1, 1, r, g, b); // a full turn is hue 0
    EXPECT_EQ(1.0f, r);
    EXPECT_EQ(0.0f, g);
    EXPECT_EQ(0.0f, b);
}

TEST(Hsv, RoundTripOfRandomColoursAndOutOfRangeHue)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(0.0f, 4.0f);
    for (int i = 0; i < 500; ++i) {
        const float r = d(rng), g = d(rng), b = d(rng);
        float h, s, v, r2, g2, b2;
        RgbToHsv(r, g, b, h, s, v);
        ASSERT_GE(h, 0.0f);
        ASSERT_LT(h, 1.0f);
        HsvToRgb(h, s, v, r2, g2, b2);
        ASSERT_NEAR(r, r2, 1e-4f);
        ASSERT_NEAR(g, g2, 1e-4f);
        ASSERT_NEAR(b, b2, 1e-4f);
    }
    float r = 7, g = 8, b = 9;
    HsvToRgb(1.5f, 1, 1, r, g, b);
    HsvToRgb(-0.2f, 1, 1, r, g, b);
    EXPECT_EQ(7.0f, r);
    EXPECT_EQ(8.0f, g);
    EXPECT_EQ(9.0f, b);
}

namespace {

struct Split
{
    int kind, x2, y2, w2, h2;
    double mean;
};

Split Cut(FIBITMAP* img, int x, int y, int w, int h)
{
    Split s{};
    s.kind = MedianCutSplit(img, x, y, w, h, s.x2, s.y2, s.w2, s.h2, s.mean);
    return s;
}

// 8 x 8 map, black but for its top-left quadrant (rows 0..3 from the top).
ImagePtr BrightQuadrant()
{
    return MakeFloatImage(8, 8, [](int x, int s) { return (x < 4 && s >= 4) ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
}

} // namespace

TEST(MedianCut, CutsAtTheMedianRowAndColumnFromTheTopLeft)
{
    ImagePtr img = BrightQuadrant();
    Split s = Cut(img.get(), 0, 0, 8, 8);
    EXPECT_EQ(1, s.kind);
    EXPECT_DOUBLE_EQ(0.75, s.mean); // 16 lit pixels of weight 3 over 64
    EXPECT_EQ(0, s.x2);
    EXPECT_EQ(2, s.y2);
    EXPECT_EQ(8, s.w2);
    EXPECT_EQ(6, s.h2);

    s = Cut(img.get(), 0, 0, 8, 2);
    EXPECT_EQ(0, s.kind);
    EXPECT_EQ(2, s.x2);
    EXPECT_EQ(0, s.y2);
    EXPECT_EQ(6, s.w2);
    EXPECT_EQ(2, s.h2);

    // The whole energy in the first of four columns.
    ImagePtr firstColumn = MakeFloatImage(4, 2, [](int x, int) { return x == 0 ? Rgb(1, 0, 0) : Rgb(0, 0, 0); });
    s = Cut(firstColumn.get(), 0, 0, 4, 2);
    EXPECT_EQ(0, s.kind);
    EXPECT_EQ(1, s.x2);
    EXPECT_EQ(3, s.w2);
    EXPECT_EQ(2, s.h2);
}

TEST(MedianCut, CutsAtTheEdgeWhereTheHalfFallsThereAndMayLeaveAnEmptyPart)
{
    ImagePtr lastColumn = MakeFloatImage(4, 2, [](int x, int) { return x == 3 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    ImagePtr lastRow = MakeFloatImage(2, 4, [](int, int s) { return s == 0 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    ImagePtr black = Uniform(4, 6, Rgb(0, 0, 0));
    const struct {
        FIBITMAP* img;
        int x, y, w, h;
        Split want;
        const char* what;
    } cases[] = {
        {lastColumn.get(), 0, 0, 4, 2, {0, 4, 0, 0, 2, 0.75}, "energy in the last column: all columns taken"},
        {lastRow.get(), 0, 0, 2, 4, {1, 0, 4, 2, 0, 0.75}, "energy in the bottom row: all rows taken"},
        {black.get(), 1, 1, 2, 4, {1, 1, 1, 2, 4, 0.0}, "black 2 x 4: cut at the top edge"},
        {black.get(), 0, 2, 4, 1, {0, 0, 2, 4, 1, 0.0}, "black row: cut at the left edge"},
        {lastColumn.get(), 0, 0, 1, 1, {1, 0, 0, 1, 1, 0.0}, "a black pixel"},
        {lastColumn.get(), 3, 0, 1, 1, {1, 3, 1, 1, 0, 3.0}, "a lit pixel takes its one row"},
        {nullptr, 0, 0, 2, 2, {1, 0, 0, 2, 2, 0.0}, "no image"},
    };
    for (const auto& c : cases) {
        const Split s = Cut(c.img, c.x, c.y, c.w, c.h);
        EXPECT_EQ(c.want.kind, s.kind) << c.what;
        EXPECT_EQ(c.want.x2, s.x2) << c.what;
        EXPECT_EQ(c.want.y2, s.y2) << c.what;
        EXPECT_EQ(c.want.w2, s.w2) << c.what;
        EXPECT_EQ(c.want.h2, s.h2) << c.what;
        EXPECT_DOUBLE_EQ(c.want.mean, s.mean) << c.what;
    }
    // An empty part splits to a zero mean, not NaN.
    const Split empty = Cut(lastColumn.get(), 0, 1, 1, 0);
    EXPECT_EQ(0.0, empty.mean);
}

TEST(MedianCut, SixtyFourCellsCoverTheMapWithoutEmptyCells)
{
    // The light detection's loop: split the largest cell, append the rest.
    std::mt19937 rng(5);
    std::exponential_distribution<float> d(1.0f);
    ImagePtr img = MakeFloatImage(64, 32, [&](int, int) { return Rgb(d(rng), d(rng), d(rng)); });
    struct C { int x, y, w, h; };
    std::vector<C> cells{{0, 0, 64, 32}};
    while (cells.size() < 64) {
        size_t best = 0;
        for (size_t i = 1; i < cells.size(); ++i)
            if (cells[i].w * cells[i].h > cells[best].w * cells[best].h) best = i;
        C& c = cells[best];
        Split s = Cut(img.get(), c.x, c.y, c.w, c.h);
        ASSERT_TRUE(std::isfinite(s.mean));
        C rest{s.x2, s.y2, s.w2, s.h2};
        if (s.kind == 0) c.w = s.x2 - c.x; else c.h = s.y2 - c.y;
        cells.push_back(rest);
    }
    long area = 0;
    for (const C& c : cells) {
        EXPECT_GT(c.w, 0);
        EXPECT_GT(c.h, 0);
        area += static_cast<long>(c.w) * c.h;
    }
    EXPECT_EQ(64 * 32, area);
}

TEST(WindowBrightness, UniformMapGivesItsValueThroughTheGamma)
{
    ImagePtr img = Uniform(90, 45, Rgb(0.5f, 0.25f, 0.1f));
    EXPECT_NEAR(0.5f, MeasureWindowBrightness(img.get(), 1, 1, 0, 0.5, 0.5, 40, 0.66), 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), MeasureWindowBrightness(img.get(), 2, 1, 0, 0.5, 0.5, 40, 0.66), 1e-6f);
    EXPECT_NEAR(1.0f, MeasureWindowBrightness(img.get(), 1, 2, 30, 0.5, 0.5, 40, 0.66), 1e-6f);
    EXPECT_NEAR(0.5f, MeasureWindowBrightness(img.get(), 0, 1, 0, 0.5, 0.5, 40, 0.66), 1e-6f);
    EXPECT_EQ(1.0f, MeasureWindowBrightness(nullptr, 1, 1, 0, 0.5, 0.5, 40, 0.66));
}

TEST(WindowBrightness, WindowsAtThePolesAndAcrossTheSeamStayInside)
{
    // Finite results from windows whose samples fall off the map; a
    // sanitizer build checks that no read leaves it.
    ImagePtr img = MakeFloatImage(90, 45, [](int x, int s) { return Rgb(x / 90.0f, s / 45.0f, 0.3f); });
    const struct { double u, v, hfov, aspect; float roll; } windows[] = {
        {0.5, 0.02, 60, 0.66, 0}, {0.5, 0.98, 60, 0.66, 0}, {0.99, 0.5, 50, 1.0, 0},
        {0.0, 0.5, 50, 1.0, 0},   {0.5, 0.0, 90, 2.0, 45},  {0.01, 1.0, 170, 3.0, -120},
    };
    for (const auto& w : windows) {
        const float b = MeasureWindowBrightness(img.get(), 2.2f, 1, w.roll, w.u, w.v, w.hfov, w.aspect);
        EXPECT_TRUE(std::isfinite(b));
        EXPECT_GE(b, 0.0f);
        EXPECT_LE(b, 1.0f);
    }

    // A window on the seam: left half of the map lit, right half dark. Half
    // its columns wrap onto the dark right edge; clamping would light them.
    ImagePtr halves = MakeFloatImage(200, 100, [](int x, int) { return x < 100 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    EXPECT_NEAR(0.5f, MeasureWindowBrightness(halves.get(), 1, 1, 0, 0.001, 0.5, 36, 0.5), 1e-6f);
}
