// Median-cut splits of small maps whose energy is known, and the cells of
// whole maps: every cell holds pixels and the cells tile the map.
#include "imaging/MedianCut.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

using namespace fixtures;

namespace {

// The outputs of one MedianCutSplit call. The cell passed in is cut in two; x2, y2, w2 and h2
// describe the second part, and the first part is what remains at the cell's own corner.
struct Split
{
    // A kind of 0 is a cut between columns, so the second part lies to the right; a kind of 1 is a
    // cut between rows, so it lies below. Rows count from the top, unlike FreeImage's scan lines.
    int kind, x2, y2, w2, h2;
    // Energy of the whole cell before the cut, divided by its pixel count; a pixel's energy is the
    // sum of its three channels.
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
    // The lambda's s is a scan line counted from the bottom, so s >= 4 selects the upper four rows
    // of the eight.
    return MakeFloatImage(8, 8, [](int x, int s) { return (x < 4 && s >= 4) ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
}

} // namespace

TEST(MedianCut, CutsAtTheMedianRowAndColumnFromTheTopLeft)
{
    ImagePtr img = BrightQuadrant();
    Split s = Cut(img.get(), 0, 0, 8, 8);
    // A square cell is cut between rows. Each lit row holds 4 * 3 = 12 of the total 48, so the
    // half, 24, is reached at row 1 and the second part starts at row 2.
    EXPECT_EQ(1, s.kind);
    EXPECT_DOUBLE_EQ(0.75, s.mean); // 16 lit pixels of weight 3 over 64
    EXPECT_EQ(0, s.x2);
    EXPECT_EQ(2, s.y2);
    EXPECT_EQ(8, s.w2);
    EXPECT_EQ(6, s.h2);

    // Wider than high, so this cell is cut between columns. Each lit column holds 2 * 3 = 6 of 24,
    // the half is reached at column 1, and six columns remain from column 2 on.
    s = Cut(img.get(), 0, 0, 8, 2);
    EXPECT_EQ(0, s.kind);
    EXPECT_EQ(2, s.x2);
    EXPECT_EQ(0, s.y2);
    EXPECT_EQ(6, s.w2);
    EXPECT_EQ(2, s.h2);

    // The whole energy in the first of four columns.
    ImagePtr firstColumn = MakeFloatImage(4, 2, [](int x, int) { return x == 0 ? Rgb(1, 0, 0) : Rgb(0, 0, 0); });
    // Column 0 alone reaches the half, so it stays in the first part and the other three columns
    // form the second.
    s = Cut(firstColumn.get(), 0, 0, 4, 2);
    EXPECT_EQ(0, s.kind);
    EXPECT_EQ(1, s.x2);
    EXPECT_EQ(3, s.w2);
    EXPECT_EQ(2, s.h2);
}

TEST(MedianCut, BothPartsKeepPixelsAndNonFinitePixelsWeighNothing)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The half is reached only at the last column, or the last row in the next map. A cut after it
    // would leave the second part empty, so the expected cut is one step earlier, at 3.
    ImagePtr lastColumn = MakeFloatImage(4, 2, [](int x, int) { return x == 3 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    ImagePtr lastRow = MakeFloatImage(2, 4, [](int, int s) { return s == 0 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    ImagePtr black = Uniform(4, 6, Rgb(0, 0, 0));
    // Energy 6 in column 1 and 3 in column 2: the half (4.5) is reached at column 1.
    auto middle = [](int x, int s) { return (x == 1 || (x == 2 && s == 0)) ? Rgb(1, 1, 1) : Rgb(0, 0, 0); };
    ImagePtr withInf = MakeFloatImage(4, 2, middle);
    // The pixel replaced here, like the one at column 3 in the next map, was black in the original
    // pattern. Both maps must therefore split exactly as the untouched pattern does: total 9 over
    // 8 pixels, second part from column 2.
    At(withInf.get(), 0, 1) = Rgb(inf, 0, 0);
    ImagePtr withNan = MakeFloatImage(4, 2, middle);
    At(withNan.get(), 3, 0) = Rgb(0, nan, 0);
    const struct {
        FIBITMAP* img;
        int x, y, w, h;
        Split want;
        const char* what;
    } cases[] = {
        {lastColumn.get(), 0, 0, 4, 2, {0, 3, 0, 1, 2, 0.75}, "energy in the last column: one column left over"},
        {lastRow.get(), 0, 0, 2, 4, {1, 0, 3, 2, 1, 0.75}, "energy in the bottom row: one row left over"},
        {lastColumn.get(), 3, 0, 1, 2, {1, 3, 1, 1, 1, 3.0}, "a lit column of two: one row each"},
        {black.get(), 1, 1, 2, 4, {1, 1, 3, 2, 2, 0.0}, "black 2 x 4: cut at the middle row"},
        {black.get(), 0, 2, 5, 1, {0, 2, 2, 3, 1, 0.0}, "black row of 5: cut at the middle column"},
        {lastColumn.get(), 0, 0, 1, 1, {1, 0, 0, 1, 1, 0.0}, "a black pixel"},
        {lastColumn.get(), 3, 0, 1, 1, {1, 3, 1, 1, 0, 3.0}, "a lit pixel takes its one row"},
        {nullptr, 0, 0, 2, 2, {1, 0, 1, 2, 1, 0.0}, "no image: black"},
        {withInf.get(), 0, 0, 4, 2, {0, 2, 0, 2, 2, 9.0 / 8}, "an infinite pixel counts as black"},
        {withNan.get(), 0, 0, 4, 2, {0, 2, 0, 2, 2, 9.0 / 8}, "a NaN pixel counts as black"},
    };
    // The 1 x 1 rows of the table show that a single pixel can't give two filled parts: a black
    // one goes wholly to the second part, a lit one to the first with h2 = 0. Callers must stop
    // cutting at an area of 1.
    for (const auto& c : cases) {
        const Split s = Cut(c.img, c.x, c.y, c.w, c.h);
        EXPECT_EQ(c.want.kind, s.kind) << c.what;
        EXPECT_EQ(c.want.x2, s.x2) << c.what;
        EXPECT_EQ(c.want.y2, s.y2) << c.what;
        EXPECT_EQ(c.want.w2, s.w2) << c.what;
        EXPECT_EQ(c.want.h2, s.h2) << c.what;
        EXPECT_DOUBLE_EQ(c.want.mean, s.mean) << c.what;
    }
    // An empty cell has a zero mean, not NaN.
    const Split empty = Cut(lastColumn.get(), 0, 1, 1, 0);
    // The cell has height 0 and so no area; dividing its energy by its pixel count would be 0 / 0.
    EXPECT_EQ(0.0, empty.mean);
}

TEST(MedianCut, CellsTileTheMapWithPixelsInEveryCell)
{
    std::mt19937 rng(5);
    std::exponential_distribution<float> d(1.0f);
    ImagePtr random = MakeFloatImage(64, 32, [&](int, int) { return Rgb(d(rng), d(rng), d(rng)); });
    // One bright pixel that ends up on a cell's right edge, then its bottom
    // edge, split after split.
    ImagePtr sun = Uniform(64, 32, Rgb(0.1f, 0.1f, 0.1f));
    // Column 31, row 15 from the top. Its energy of 3000 outweighs the other 2047 * 0.3, about
    // 614, so the first cut falls right after column 31 and the cut of the left 32 x 32 cell right
    // after row 15.
    At(sun.get(), 31, 31 - 15) = Rgb(1000, 1000, 1000);
    ImagePtr black = Uniform(8, 4, Rgb(0, 0, 0));
    ImagePtr tiny = Uniform(3, 2, Rgb(1, 1, 1));
    const struct {
        FIBITMAP* img;
        // count is the number asked for, cells the number expected. They differ only for the 3 x 2
        // map, whose six pixels can't fill ten cells.
        int count, cells;
        const char* what;
    } cases[] = {
        {random.get(), 64, 64, "random"},    {sun.get(), 8, 8, "sun"},     {sun.get(), 275, 275, "sun"},
        {black.get(), 32, 32, "black"},      {tiny.get(), 10, 6, "fewer pixels than cells"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.what) + " " + std::to_string(c.count);
        const int W = int(FreeImage_GetWidth(c.img)), H = int(FreeImage_GetHeight(c.img));
        const std::vector<LightCell> cells = MedianCutCells(c.img, c.count);
        ASSERT_EQ(int(cells.size()), c.cells) << what;
        // One counter per pixel. Exactly 1 everywhere at the end means the cells neither overlap
        // nor leave a gap; the bounds asserted first keep the index inside this vector.
        std::vector<int> covered(size_t(W * H), 0);
        for (const LightCell& cell : cells) {
            ASSERT_GT(cell.w, 0) << what;
            ASSERT_GT(cell.h, 0) << what;
            ASSERT_GE(cell.x, 0) << what;
            ASSERT_GE(cell.y, 0) << what;
            ASSERT_LE(cell.x + cell.w, W) << what;
            ASSERT_LE(cell.y + cell.h, H) << what;
            for (int y = cell.y; y < cell.y + cell.h; ++y)
                for (int x = cell.x; x < cell.x + cell.w; ++x) ++covered[size_t(y * W + x)];
        }
        for (int n : covered) ASSERT_EQ(n, 1) << what;
    }
    EXPECT_TRUE(MedianCutCells(random.get(), 0).empty());
}

// The cells as cut one by one by MedianCutSplit, each split taking the cell of
// largest area: what MedianCutCells gives, whatever table it reads its sums from.
std::vector<LightCell> CellsSplitBySplit(FIBITMAP* img, int count)
{
    std::vector<LightCell> cells{{0, 0, int(FreeImage_GetWidth(img)), int(FreeImage_GetHeight(img))}};
    while (int(cells.size()) < count) {
        size_t chosen = 0;
        long long largest = -1;
        // The strict comparison gives a tie to the earliest cell. That choice decides the order of
        // the list, which is compared index by index.
        for (size_t i = 0; i < cells.size(); ++i)
            if (static_cast<long long>(cells[i].w) * cells[i].h > largest) {
                largest = static_cast<long long>(cells[i].w) * cells[i].h;
                chosen = i;
            }
        // Once the largest cell is a single pixel, no cell can be split into two filled parts, so
        // the list may end shorter than count.
        if (largest <= 1) break;
        LightCell& c = cells[chosen];
        const Split s = Cut(img, c.x, c.y, c.w, c.h);
        // The second part is copied and c is shrunk before push_back, because growing the vector
        // may move its elements and leave the reference c dangling.
        const LightCell rest{s.x2, s.y2, s.w2, s.h2};
        if (s.kind == 0) c.w = s.x2 - c.x;
        else c.h = s.y2 - c.y;
        cells.push_back(rest);
    }
    return cells;
}

TEST(MedianCut, CellsEqualThoseOfSplitAfterSplit)
{
    std::mt19937 rng(11);
    std::lognormal_distribution<float> bright(0.0f, 3.0f);
    // Energies over many magnitudes on odd sizes; a uniform map, whose
    // running sums meet half the total exactly; black bands, negative
    // pixels and values that are not finite; a sun on a dim sky.
    ImagePtr spread = MakeFloatImage(257, 131, [&](int, int) { return Rgb(bright(rng), bright(rng), bright(rng)); });
    ImagePtr uniform = Uniform(96, 48, Rgb(0.1f, 0.3f, 0.7f));
    ImagePtr banded = MakeFloatImage(129, 65, [&](int x, int y) {
        if (y < 20 || x % 40 < 9) return Rgb(0, 0, 0);
        if ((x * 7 + y) % 23 == 0) return Rgb(-0.5f, 0.1f, 0.1f);
        if ((x + y) % 97 == 0) return Rgb(std::numeric_limits<float>::infinity(), 1, 1);
        return Rgb(1.0f + (x % 3), 1.0f, 2.0f);
    });
    ImagePtr sun = Uniform(200, 100, Rgb(0.1f, 0.2f, 0.3f));
    // Twenty pixels of energy 140000 make 2.8 million, against about 12000 for all the rest of the
    // sky, so the median keeps falling inside this small block.
    for (int y = 30; y < 34; ++y)
        for (int x = 150; x < 155; ++x) At(sun.get(), x, y) = Rgb(5e4f, 5e4f, 4e4f);
    for (FIBITMAP* img : {spread.get(), uniform.get(), banded.get(), sun.get()})
        for (int count : {2, 17, 64, 300}) {
            const std::vector<LightCell> want = CellsSplitBySplit(img, count), got = MedianCutCells(img, count);
            // This has to stop the test on a mismatch, since the loop indexes got by the size of
            // want.
            ASSERT_EQ(got.size(), want.size()) << FreeImage_GetWidth(img) << " " << count;
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i].x, want[i].x) << FreeImage_GetWidth(img) << " " << count << " cell " << i;
                EXPECT_EQ(got[i].y, want[i].y) << FreeImage_GetWidth(img) << " " << count << " cell " << i;
                EXPECT_EQ(got[i].w, want[i].w) << FreeImage_GetWidth(img) << " " << count << " cell " << i;
                EXPECT_EQ(got[i].h, want[i].h) << FreeImage_GetWidth(img) << " " << count << " cell " << i;
            }
        }
}
