// Display pixels (sizes, orientation, channel order), square thumbnails and
// icon crops.
#include "imaging/Thumbnails.h"

#include "imaging/FloatToBytes.h"
#include "imaging/RowThreads.h"

#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace fixtures;
using namespace testfiles;

namespace {

struct Size
{
    int w, h;
};

// FreeImage reports sizes as unsigned; the casts let the tests compare them with plain int
// expectations.
Size SizeOf(FIBITMAP* img) { return {static_cast<int>(FreeImage_GetWidth(img)), static_cast<int>(FreeImage_GetHeight(img))}; }

// 2 x 2 fixture: red at scan line 1 column 0 (the top-left pixel on screen),
// green top right, blue bottom left, grey 0.5 bottom right.
FIRGBF Corner(int x, int y)
{
    // FreeImage stores the bottom scan line first, so in a picture two lines high y 1 is the upper
    // row on screen.
    if (y == 1) return x == 0 ? Rgb(1, 0, 0) : Rgb(0, 1, 0);
    return x == 0 ? Rgb(0, 0, 1) : Rgb(0.5f, 0.5f, 0.5f);
}

} // namespace

// The expected sizes are those of a 500 x 250 box with the proportions kept and nothing enlarged:
// 1000 x 400 meets the width limit, 400 x 400 the height limit. Fractions are dropped, so 531 x
// 100 gives 100 * 500 / 531 = 94.16, hence 94, and a scaled side may end one below its limit (499,
// 249). No side falls below 1: 5000 x 1 stays one pixel high.
TEST(DisplayPixels, FitIntoPreviewSize)
{
    const struct
    {
        int w, h, outW, outH;
    } cases[] = {
        {400, 200, 400, 200}, {1000, 400, 500, 200}, {400, 400, 250, 250}, {2000, 1000, 500, 250},
        {500, 250, 500, 250}, {531, 100, 499, 94},   {100, 277, 90, 249},  {5000, 1, 500, 1},
        {1, 5000, 1, 250},    {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        DisplayFitSize(c.w, c.h, w, h);
        EXPECT_EQ(c.outW, w) << c.w << "x" << c.h;
        EXPECT_EQ(c.outH, h) << c.w << "x" << c.h;
    }
}

TEST(DisplayPixels, ModesGiveTheirSizes)
{
    ImagePtr wide = Uniform(1000, 400, Rgb(0.5f, 0.5f, 0.5f));
    ImagePtr small = Uniform(20, 10, Rgb(0.5f, 0.5f, 0.5f));
    ImagePtr bytes = MakeByteImage(200, 100, 32, [](int, int, BYTE& r, BYTE&, BYTE&) { r = 9; });
    // Width 0 asks for the preview fit whatever the height is (0 or 7). A positive pair is taken
    // literally, even when it distorts: 1000 x 400 becomes 50 x 50. The pair -1, -1 fits into 50 x
    // 50 without enlarging, so 1000 x 400 gives 50 x 20 and 20 x 10 stays. Only that last mode
    // gives 24-bit bytes; the others give 96 bits, three floats a pixel, for byte sources too.
    const struct
    {
        FIBITMAP* image;
        int w, h, outW, outH, bpp;
    } cases[] = {
        {wide.get(), 0, 0, 500, 200, 96},   {wide.get(), 0, 7, 500, 200, 96},  {wide.get(), 50, 50, 50, 50, 96},
        {wide.get(), 128, 64, 128, 64, 96}, {wide.get(), -1, -1, 50, 20, 24},  {small.get(), -1, -1, 20, 10, 24},
        {bytes.get(), -1, -1, 50, 25, 24},  {bytes.get(), 0, 0, 200, 100, 96}, {small.get(), 0, 0, 20, 10, 96},
    };
    for (const auto& c : cases) {
        ImagePtr out = PrepareDisplayImage(c.image, c.w, c.h);
        ASSERT_TRUE(out) << c.w << "," << c.h;
        EXPECT_EQ(c.outW, SizeOf(out.get()).w) << c.w << "," << c.h;
        EXPECT_EQ(c.outH, SizeOf(out.get()).h) << c.w << "," << c.h;
        EXPECT_EQ(static_cast<unsigned>(c.bpp), FreeImage_GetBPP(out.get()));
    }
    EXPECT_FALSE(PrepareDisplayImage(nullptr, 0, 0));
    // -1 has its meaning only when both sides are -1; mixed with a positive side it gives no
    // image.
    EXPECT_FALSE(PrepareDisplayImage(wide.get(), -1, 50));
    EXPECT_FALSE(PrepareDisplayImage(wide.get(), 50, -2));
}

TEST(DisplayPixels, TopRowFirstInRgbOrder)
{
    ImagePtr floats = MakeFloatImage(2, 2, Corner);
    ImagePtr bytes24(FreeImage_Allocate(2, 2, 24));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Three bytes a pixel; the FI_RGBA_ indices below hide the channel order in memory,
            // which depends on the platform.
            BYTE* p = FreeImage_GetScanLine(bytes24.get(), y) + 3 * x;
            const FIRGBF c = Corner(x, y);
            p[FI_RGBA_RED] = FloatToByte(c.red);
            p[FI_RGBA_GREEN] = FloatToByte(c.green);
            p[FI_RGBA_BLUE] = FloatToByte(c.blue);
        }
    // Two rows of two pixels, upper row first and without the padding that scan lines carry. Grey
    // 0.5 is 127.5 as a byte and is truncated to 127.
    const unsigned char expected[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 127, 127, 127};

    // Straight copies, the exact-size rescale and the thumbnail mode alike.
    std::vector<ImagePtr> shown;
    shown.push_back(PrepareDisplayImage(floats.get(), 2, 2));
    shown.push_back(PrepareDisplayImage(floats.get(), 0, 0));
    shown.push_back(PrepareDisplayImage(floats.get(), -1, -1));
    shown.push_back(PrepareDisplayImage(bytes24.get(), -1, -1));
    shown.push_back(PrepareDisplayImage(bytes24.get(), 0, 0));
    for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_TRUE(shown[i]) << i;
        unsigned char rgb[12] = {};
        ASSERT_TRUE(CopyTopDownRGB(shown[i].get(), rgb)) << i;
        for (int k = 0; k < 12; ++k) EXPECT_EQ(expected[k], rgb[k]) << "case " << i << " byte " << k;
    }
    // CopyTopDownRGB takes the 24-bit and float images above, but refuses 32 bits.
    ImagePtr bytes32(FreeImage_Allocate(2, 2, 32));
    unsigned char rgb[12];
    EXPECT_FALSE(CopyTopDownRGB(bytes32.get(), rgb));
}

TEST(DisplayPixels, PicturesMadeTogetherAreThoseMadeOneByOne)
{
    // Byte and float images reduced both ways, one narrower than 500 but
    // higher than 250, and one smaller than both pictures.
    struct
    {
        int bpp, w, h;
    } cases[] = {{24, 1200, 600}, {32, 1200, 601}, {96, 1200, 600}, {96, 300, 700}, {24, 40, 30}, {96, 40, 30}};
    // Stays on for the whole loop, so the joint call and the single calls it is compared with run
    // under the same setting.
    SetFinestSplits(true);
    for (const auto& c : cases) {
        // Width plus depth differs for each case, so each has its own noise, and a failure repeats
        // with the same pixels on the next run.
        std::mt19937 rng(unsigned(c.w + c.bpp));
        ImagePtr image(c.bpp == 96 ? FreeImage_AllocateT(FIT_RGBF, c.w, c.h) : FreeImage_Allocate(c.w, c.h, c.bpp));
        for (int y = 0; y < c.h; ++y) {
            BYTE* line = FreeImage_GetScanLine(image.get(), y);
            // Float channels run from 0 to 999 / 97, about 10.3, so the reductions also meet
            // values far above 1. Byte images get noise in every channel, the fourth one of 32-bit
            // pixels included.
            if (c.bpp == 96)
                for (int i = 0; i < 3 * c.w; ++i) reinterpret_cast<float*>(line)[i] = float(rng() % 1000) / 97.0f;
            else
                for (int i = 0; i < c.w * c.bpp / 8; ++i) line[i] = BYTE(rng());
        }
        // The results come in the order of the requested sizes, so index 0 is compared with the 0,
        // 0 picture and index 1 with the 50 x 50 one.
        const std::vector<ImagePtr> together = TargetDisplayImages(image.get(), {{0, 0}, {50, 50}});
        ASSERT_EQ(together.size(), 2u);
        EXPECT_TRUE(fixtures::SameLines(together[0].get(), TargetDisplayImage(image.get(), 0, 0).get()))
            << c.bpp << " " << c.w << "x" << c.h;
        EXPECT_TRUE(fixtures::SameLines(together[1].get(), TargetDisplayImage(image.get(), 50, 50).get()))
            << c.bpp << " " << c.w << "x" << c.h;
    }
    SetFinestSplits(false);
}

TEST(SquareThumbnail, CentredOnBlack)
{
    // 200 x 100 into 128: 128 x 64 at scan lines 32..95.
    ImagePtr wide = Uniform(200, 100, Rgb(1.5f, 0.999f, -0.3f));
    ImagePtr square = MakeSquareThumbnail(wide.get(), 128);
    ASSERT_TRUE(square);
    EXPECT_EQ(128, SizeOf(square.get()).w);
    EXPECT_EQ(128, SizeOf(square.get()).h);
    EXPECT_EQ(32u, FreeImage_GetBPP(square.get()));
    // Scan lines on both sides of each border: (128 - 64) / 2 = 32 black lines below the picture
    // and as many above it.
    for (int y : {0, 31, 32, 95, 96, 127}) {
        const Rgba p = BytePixel(square.get(), 64, y);
        const bool inside = y >= 32 && y <= 95;
        EXPECT_EQ(inside ? 255 : 0, p.r) << y;
        // 0.999 * 255 = 254.7 is truncated to 254, where rounding would give 255. Red 1.5 is
        // capped at 255 and blue -0.3 at 0.
        EXPECT_EQ(inside ? 254 : 0, p.g) << y;
        EXPECT_EQ(0, p.b) << y;
    }
    for (int x : {0, 127}) EXPECT_EQ(255, BytePixel(square.get(), x, 50).r) << x;

    // A smaller image is not enlarged: 100 x 50 at offsets (14, 39).
    ImagePtr small = Uniform(100, 50, Rgb(1, 1, 1));
    square = MakeSquareThumbnail(small.get(), 128);
    ASSERT_TRUE(square);
    EXPECT_EQ(0, BytePixel(square.get(), 13, 60).r);
    EXPECT_EQ(255, BytePixel(square.get(), 14, 39).r);
    EXPECT_EQ(255, BytePixel(square.get(), 113, 88).r);
    EXPECT_EQ(0, BytePixel(square.get(), 114, 88).r);
    EXPECT_EQ(0, BytePixel(square.get(), 50, 38).r);
    EXPECT_EQ(0, BytePixel(square.get(), 50, 89).r);

    EXPECT_FALSE(MakeSquareThumbnail(small.get(), 0));
    EXPECT_FALSE(MakeSquareThumbnail(nullptr, 64));
}

TEST(IconCrop, CornersScalesAndSmallImages)
{
    // 300 x 200 with the picture's top-left pixel red and its bottom-right blue.
    const int W = 300, H = 200;
    ImagePtr img = MakeFloatImage(W, H, [&](int x, int y) {
        // Scan line H - 1 is the top row on screen, while the points given to CropIconImage count
        // rows from the top.
        if (x == 0 && y == H - 1) return Rgb(1, 0, 0);
        if (x == W - 1 && y == 0) return Rgb(0, 0, 1);
        return Rgb(0.25f, 0.25f, 0.25f);
    });
    // Reads an icon pixel by its row from the top; the 127 holds only for icons 128 pixels high.
    auto top = [](FIBITMAP* icon, int x, int row) { return At(icon, x, 127 - row); };

    // Centred on 0, 0 the crop would start at -64; it is moved inside the image instead of being
    // padded.
    ImagePtr icon = CropIconImage(img.get(), 0, 0, 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(FIT_RGBF, FreeImage_GetImageType(icon.get()));
    EXPECT_EQ(128, SizeOf(icon.get()).w);
    EXPECT_EQ(1.0f, top(icon.get(), 0, 0).red) << "starts at the image's top-left";

    // Here the crop is pushed back to start at column 300 - 128 = 172 and row 200 - 128 = 72, so
    // icon pixel 127, 127 is image pixel 299, 199.
    icon = CropIconImage(img.get(), W - 1, H - 1, 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(1.0f, top(icon.get(), 127, 127).blue) << "ends at the last row and column";

    // A point in the middle: the crop starts at x - 64, y - 64 (from the top).
    ImagePtr mark = MakeFloatImage(W, H, [&](int x, int y) { return x == 86 && H - 1 - y == 36 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    // 150 - 64 = 86 and 100 - 64 = 36, the place of the white pixel, which must therefore land in
    // the icon's top-left corner.
    icon = CropIconImage(mark.get(), 150, 100, 128);
    EXPECT_EQ(1.0f, top(icon.get(), 0, 0).green);

    // Side 256 on a 300 x 300 image halves the crop with the box filter.
    ImagePtr big = MakeFloatImage(300, 300, [](int x, int y) { return x < 2 && y >= 298 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    // Each icon pixel averages 2 x 2 image pixels. The white block is exactly the top-left 2 x 2,
    // so it fills one icon pixel and leaves 1, 1 black; a crop shifted by one pixel would blend
    // the two.
    icon = CropIconImage(big.get(), 0, 0, 256);
    ASSERT_TRUE(icon);
    EXPECT_EQ(128, SizeOf(icon.get()).w);
    EXPECT_NEAR(1.0f, top(icon.get(), 0, 0).red, 1e-5f);
    EXPECT_NEAR(0.0f, top(icon.get(), 1, 1).red, 1e-5f);

    // Smaller than the side: the whole image squeezed to 128 x 128.
    ImagePtr tiny = MakeFloatImage(4, 2, [](int x, int) { return x < 2 ? Rgb(1, 0, 0) : Rgb(0, 1, 0); });
    icon = CropIconImage(tiny.get(), 1, 1, 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(128, SizeOf(icon.get()).w);
    EXPECT_EQ(128, SizeOf(icon.get()).h);
    // Each source column covers 32 icon columns, so the colours meet at column 64; 10 and 120 lie
    // far enough away to be free of blending.
    EXPECT_NEAR(1.0f, top(icon.get(), 10, 5).red, 1e-5f);
    EXPECT_NEAR(1.0f, top(icon.get(), 120, 120).green, 1e-5f);

    // A byte image gives a float icon too.
    ImagePtr bytes = MakeByteImage(200, 200, 24, [](int, int, BYTE& r, BYTE&, BYTE&) { r = 255; });
    icon = CropIconImage(bytes.get(), 100, 100, 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(FIT_RGBF, FreeImage_GetImageType(icon.get()));
    EXPECT_EQ(1.0f, top(icon.get(), 5, 5).red);

    EXPECT_FALSE(CropIconImage(img.get(), 10, 10, 0));
    EXPECT_FALSE(CropIconImage(nullptr, 10, 10, 128));
}

TEST(LocationWindow, WindowAroundThePlaceRowsFromTheTopColumnsWrapped)
{
    // The map's colours encode the position, so a window pixel tells which map pixel it came from:
    // red is the row modulo 256, green the column modulo 256 and blue the column divided by 256.
    const ImagePtr map = PlaceMap();
    // A byte from a float channel: x 255, capped, truncated.
    const auto byte = [](float v) { return int(std::min(255.0, std::max(0.0, double(v) * 255.0))); };
    struct Rgb8
    {
        int r, g, b;
        bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
    };
    const auto expected = [&](int x, int y) {
        // The remainder of a negative number is negative in C++, hence the second step: -123
        // becomes 1925.
        x = (x % 2048 + 2048) % 2048;
        // The added half keeps truncation from slipping to the byte below: row 7 gives 7.5 and so
        // 7, even after float rounding.
        return Rgb8{byte((y % 256 + 0.5f) / 255.0f), byte((x % 256 + 0.5f) / 255.0f), byte((x / 256 + 0.5f) / 255.0f)};
    };
    // Window pixel (i, j), j from the top.
    const auto at = [](FIBITMAP* w, int i, int j) {
        const BYTE* p = FreeImage_GetScanLine(w, int(FreeImage_GetHeight(w)) - 1 - j) + 3 * i;
        return Rgb8{p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
    };
    // x0, y0 is the map pixel at the window's top-left: the place's pixel minus half the window
    // (128, 64). Longitude 179.5 gives 359.5 / 360 * 2048 = 2045.2, truncated to 2045, so x0 is
    // 1917; latitude 45 gives 45 / 180 * 1024 = 256, so y0 is 192.
    const struct { float lat, lon; int x0, y0; } cases[] = {
        {0.0f, 0.0f, 896, 448},     // columns 896-1151, rows 448-575
        {0.0f, -179.0f, -123, 448}, // left part from the right edge of the map
        {0.0f, 179.5f, 1917, 448},  // right part from the left edge
        {45.0f, 90.0f, 1408, 192},
        {89.0f, 0.0f, 896, -59},    // above the pole: black
    };
    const Rgb8 red{255, 0, 0};
    for (const auto& c : cases) {
        const ImagePtr window = LocationWindow(map.get(), c.lat, c.lon, 256, 128);
        ASSERT_TRUE(window);
        ASSERT_EQ(FreeImage_GetBPP(window.get()), 24u);
        ASSERT_EQ(SizeOf(window.get()).w, 256);
        ASSERT_EQ(SizeOf(window.get()).h, 128);
        // Rows 62 and 66 adjoin the red square, and no sampled row crosses it, so map colours are
        // expected throughout. Columns 122 to 124 straddle the map's seam for x0 -123, where
        // column 123 is map column 0.
        for (int j : {0, 1, 40, 62, 66, 100, 127})
            for (int i : {0, 5, 122, 123, 124, 126, 130, 200, 255}) {
                const int y = c.y0 + j;
                // Columns wrap round the globe but rows do not, so rows outside the map are sorted
                // out before `expected`, which wraps only x.
                const Rgb8 want = y < 0 || y >= 1024 ? Rgb8{0, 0, 0} : expected(c.x0 + i, y);
                EXPECT_TRUE(at(window.get(), i, j) == want) << c.lat << "," << c.lon << " at " << i << "," << j;
            }
        // The place's pixel is the centre of the red square.
        for (int j = 63; j <= 65; ++j)
            for (int i = 127; i <= 129; ++i) EXPECT_TRUE(at(window.get(), i, j) == red);
        // The square is 3 x 3 around window pixel 128, 64; its neighbours to the left, to the
        // right and below must still show the map.
        EXPECT_FALSE(at(window.get(), 126, 64) == red);
        EXPECT_FALSE(at(window.get(), 130, 64) == red);
        EXPECT_FALSE(at(window.get(), 128, 66) == red);
    }
    EXPECT_FALSE(LocationWindow(nullptr, 0.0f, 0.0f, 256, 128));
    EXPECT_FALSE(LocationWindow(map.get(), 0.0f, 0.0f, 0, 128));
}

TEST(SetPreview, IsExactly600By300WhateverTheBackground)
{
    // A background of the preview's own 2 : 1 shape, a square one that is smaller, and a wide
    // strip lower than 300; only the size of the result is checked.
    for (const Size s : {Size{1024, 512}, Size{100, 100}, Size{3000, 200}}) {
        ImagePtr background(FreeImage_Allocate(s.w, s.h, 24));
        const ImagePtr preview = MakeSetPreview(background.get());
        ASSERT_TRUE(preview);
        EXPECT_EQ(SizeOf(preview.get()).w, 600);
        EXPECT_EQ(SizeOf(preview.get()).h, 300);
    }
    EXPECT_FALSE(MakeSetPreview(nullptr));
}
