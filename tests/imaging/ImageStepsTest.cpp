// The engine's image steps of the import's reworking: box rescales that give
// nothing rather than a broken image, the display of a target, and the hue
// and saturation transfer against HSV worked out here.
#include "imaging/HueSaturationTransfer.h"
#include "imaging/Resample.h"
#include "imaging/Thumbnails.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using fixtures::SunPanorama;

namespace {

struct Rgb8
{
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Pixel (x, y), y counted from the top row.
FIRGBF FloatPixel(FIBITMAP* image, int x, int y)
{
    const int H = int(FreeImage_GetHeight(image));
    return reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, H - 1 - y))[x];
}

Rgb8 BytePixel(FIBITMAP* image, int x, int y)
{
    const int H = int(FreeImage_GetHeight(image));
    const int step = int(FreeImage_GetBPP(image) / 8);
    const BYTE* p = FreeImage_GetScanLine(image, H - 1 - y) + x * step;
    return Rgb8{p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]};
}

} // namespace

TEST(ImageSteps, GiveNothingRatherThanABrokenImage)
{
    ImagePtr source = SunPanorama(64, 32, 10, 10);
    ImagePtr bytes(FreeImage_Allocate(64, 32, 32));
    // FreeImage cannot make 0 x 0 or 100000 x 50000 images.
    EXPECT_FALSE(ScaleImage(source.get(), 0, 10));
    EXPECT_FALSE(ScaleImage(source.get(), 100000, 50000));
    EXPECT_FALSE(RemakeFromSource(source.get(), 10, 0));
    EXPECT_FALSE(ScaleImage(nullptr, 10, 10));

    ImagePtr scaled = ScaleImage(source.get(), 10, 7);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(FreeImage_GetWidth(scaled.get()), 10u);
    EXPECT_EQ(FreeImage_GetHeight(scaled.get()), 7u);
    // Scaling keeps the pixel type; remaking from the source gives floats.
    ImagePtr scaledBytes = ScaleImage(bytes.get(), 10, 7);
    ASSERT_TRUE(scaledBytes);
    EXPECT_EQ(FreeImage_GetBPP(scaledBytes.get()), 32u);
    ImagePtr remade = RemakeFromSource(source.get(), 64, 32);
    ASSERT_TRUE(remade);
    EXPECT_EQ(FreeImage_GetImageType(remade.get()), FIT_RGBF);
    EXPECT_NE(remade.get(), source.get());
    EXPECT_FLOAT_EQ(FloatPixel(remade.get(), 10, 10).red, 1000.0f);
}

namespace {

// Fills a float RGB image with one colour.
ImagePtr FloatImage(int W, int H, FIRGBF colour)
{
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, W, H));
    for (int line = 0; line < H; ++line) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), line));
        for (int x = 0; x < W; ++x) p[x] = colour;
    }
    return image;
}

// A 24-bit image of one colour, with its `topRows` top rows in `other`.
ImagePtr ByteImage(int W, int H, Rgb8 colour, int topRows = 0, Rgb8 other = Rgb8{})
{
    ImagePtr image(FreeImage_Allocate(W, H, 24));
    for (int line = 0; line < H; ++line) {
        BYTE* p = FreeImage_GetScanLine(image.get(), line);
        const Rgb8& c = line >= H - topRows ? other : colour;
        for (int x = 0; x < W; ++x, p += 3) {
            p[FI_RGBA_RED] = c.r;
            p[FI_RGBA_GREEN] = c.g;
            p[FI_RGBA_BLUE] = c.b;
        }
    }
    return image;
}

void ExpectColour(const FIRGBF& got, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(got.red, r, 1e-4) << what;
    EXPECT_NEAR(got.green, g, 1e-4) << what;
    EXPECT_NEAR(got.blue, b, 1e-4) << what;
}

} // namespace

TEST(HueSaturationTransfer, CarriesTheChosenPartsAndKeepsTheValue)
{
    // Source (0.2, 0.4, 0.8): hue 2/3 - 1/18, saturation 0.75, value 0.8.
    const FIRGBF blueish{0.2f, 0.4f, 0.8f};
    // The mid-tone (200, 100, 50) with each byte raised to 2.2 first: red
    // highest, blue lowest, so saturation 1 - b / r and a hue of f / 6.
    const double r = std::pow(200.0, 2.2), g = std::pow(100.0, 2.2), b = std::pow(50.0, 2.2);
    const float s = float(1 - b / r), f = float((g - b) / (r - b));
    const struct
    {
        const char* what;
        Rgb8 background;
        bool hue, saturation;
        float r, g, b;
    } cases[] = {
        // Red: hue 0, saturation 1.
        {"red, both", Rgb8{255, 0, 0}, true, true, 0.8f, 0.0f, 0.0f},
        // Grey gives hue 0; the source keeps saturation 0.75 and value 0.8.
        {"grey, hue only", Rgb8{128, 128, 128}, true, false, 0.8f, 0.2f, 0.2f},
        // Grey's saturation 0 with the source's hue: the value alone.
        {"grey, saturation only", Rgb8{128, 128, 128}, false, true, 0.8f, 0.8f, 0.8f},
        {"neither", Rgb8{255, 0, 0}, false, false, 0.2f, 0.4f, 0.8f},
        {"mid-tone, both", Rgb8{200, 100, 50}, true, true, 0.8f, 0.8f * (1 - s * (1 - f)), 0.8f * (1 - s)},
        // The source's hue, two thirds of the way from cyan to blue, with the mid-tone's saturation.
        {"mid-tone, saturation only", Rgb8{200, 100, 50}, false, true, 0.8f * (1 - s), 0.8f * (1 - s * 2 / 3),
         0.8f},
    };
    for (const auto& c : cases) {
        ImagePtr source = FloatImage(8, 4, blueish);
        ImagePtr background = ByteImage(8, 4, c.background);
        ASSERT_TRUE(TransferHueSaturation(source.get(), background.get(), 2.2, c.hue, c.saturation)) << c.what;
        ExpectColour(FloatPixel(source.get(), 3, 2), c.r, c.g, c.b, c.what);
    }
}

TEST(HueSaturationTransfer, ReadsOnlyInsideTheBackgroundAndOnlyWritesFloats)
{
    // Same width, half the height. Pixels pair by scan line from the bottom;
    // the source's top rows lie past the background and keep the colour
    // read last, the end of the background's top row (green here).
    ImagePtr source = FloatImage(6, 8, {0.2f, 0.4f, 0.8f});
    ImagePtr background = ByteImage(6, 4, Rgb8{255, 0, 0}, 1, Rgb8{0, 255, 0});
    ASSERT_TRUE(TransferHueSaturation(source.get(), background.get(), 1.0, true, true));
    ExpectColour(FloatPixel(source.get(), 2, 7), 0.8f, 0.0f, 0.0f, "bottom row, red");
    ExpectColour(FloatPixel(source.get(), 2, 4), 0.0f, 0.8f, 0.0f, "the background's top row, green");
    ExpectColour(FloatPixel(source.get(), 0, 1), 0.0f, 0.8f, 0.0f, "past the background");

    // A float background is read through its bytes.
    ImagePtr floats = FloatImage(6, 8, {0.2f, 0.4f, 0.8f});
    ImagePtr floatBackground = FloatImage(6, 8, {2.0f, 0.0f, 0.0f});
    ASSERT_TRUE(TransferHueSaturation(floats.get(), floatBackground.get(), 1.0, true, true));
    ExpectColour(FloatPixel(floats.get(), 1, 1), 0.8f, 0.0f, 0.0f, "float background");

    // Nothing is written into a source of another pixel type, nor from a
    // background that shares neither width nor height.
    ImagePtr bytes = ByteImage(6, 8, Rgb8{10, 20, 30});
    EXPECT_FALSE(TransferHueSaturation(bytes.get(), background.get(), 1.0, true, true));
    EXPECT_TRUE(BytePixel(bytes.get(), 0, 0) == (Rgb8{10, 20, 30}));
    ImagePtr apart = ByteImage(5, 5, Rgb8{255, 0, 0});
    EXPECT_FALSE(CanTransferColour(source.get(), apart.get()));
    EXPECT_FALSE(TransferHueSaturation(source.get(), apart.get(), 1.0, true, true));

    // A gamma of 0 or below counts as 1.
    for (double gamma : {0.0, -2.0}) EXPECT_DOUBLE_EQ(TransferGamma(gamma), 1.0);
    EXPECT_DOUBLE_EQ(TransferGamma(1.8), 1.8);
    ImagePtr dark = FloatImage(2, 2, {0.2f, 0.4f, 0.8f});
    ImagePtr black = ByteImage(2, 2, Rgb8{0, 0, 0});
    ASSERT_TRUE(TransferHueSaturation(dark.get(), black.get(), -1.0, true, true));
    const FIRGBF kept = FloatPixel(dark.get(), 0, 0);
    EXPECT_TRUE(std::isfinite(kept.red) && std::isfinite(kept.green) && std::isfinite(kept.blue));
    ExpectColour(kept, 0.8f, 0.8f, 0.8f, "black background with a negative gamma");
}

// A pixel with NaN or an infinity in a channel, of the source or of a float
// background, counts as black: the result is that of the same images with 0
// there, and finite.
TEST(HueSaturationTransfer, PixelsThatAreNotFiniteCountAsBlack)
{
    const float inf = std::numeric_limits<float>::infinity();
    auto images = [&](bool bad) {
        auto spoil = [=](int x, int y, FIRGBF p) {
            if (x == 1 && y == 0) return bad ? fixtures::Rgb(NAN, 0.5f, 0.2f) : fixtures::Rgb(0, 0, 0);
            if (x == 3 && y == 2) return bad ? fixtures::Rgb(0.1f, inf, 0.3f) : fixtures::Rgb(0, 0, 0);
            if (x == 4 && y == 1) return bad ? fixtures::Rgb(0.7f, 0.2f, -inf) : fixtures::Rgb(0, 0, 0);
            return p;
        };
        ImagePtr source = fixtures::MakeFloatImage(6, 4, [=](int x, int y) {
            return spoil(x, y, fixtures::Rgb(0.1f + 0.1f * x, 0.8f - 0.2f * y, 0.3f));
        });
        // The background's bad pixels lie under finite source pixels.
        ImagePtr background = fixtures::MakeFloatImage(6, 4, [=](int x, int y) {
            return spoil(5 - x, 3 - y, fixtures::Rgb(0.9f - 0.1f * y, 0.15f * x, 0.5f));
        });
        return std::make_pair(std::move(source), std::move(background));
    };
    for (int parts = 1; parts <= 3; ++parts) {
        auto bad = images(true), zero = images(false);
        ASSERT_TRUE(TransferHueSaturation(bad.first.get(), bad.second.get(), 2.2, parts & 1, parts & 2));
        ASSERT_TRUE(TransferHueSaturation(zero.first.get(), zero.second.get(), 2.2, parts & 1, parts & 2));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const FIRGBF got = FloatPixel(bad.first.get(), x, y), want = FloatPixel(zero.first.get(), x, y);
                EXPECT_TRUE(std::isfinite(got.red) && std::isfinite(got.green) && std::isfinite(got.blue))
                    << x << "," << y << " parts " << parts;
                EXPECT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
                    << x << "," << y << " parts " << parts << ": " << got.red << " " << got.green << " " << got.blue
                    << " against " << want.red << " " << want.green << " " << want.blue;
            }
    }
}

TEST(ImageSteps, DisplaysOfByteImagesAreReducedAsBytes)
{
    const struct
    {
        int W, H, bpp, width, height, w, h;
    } cases[] = {
        {1000, 500, 32, 0, 0, 500, 250}, {1000, 500, 24, 50, 50, 50, 50}, {40, 20, 24, 0, 0, 40, 20},
        {1000, 500, 96, 0, 0, 500, 250}, {300, 300, 32, 128, 128, 128, 128},
    };
    for (const auto& c : cases) {
        ImagePtr image(c.bpp == 96 ? FreeImage_AllocateT(FIT_RGBF, c.W, c.H) : FreeImage_Allocate(c.W, c.H, c.bpp));
        for (int line = 0; line < c.H; ++line) {
            BYTE* p = FreeImage_GetScanLine(image.get(), line);
            if (c.bpp == 96) {
                for (int x = 0; x < c.W; ++x) reinterpret_cast<FIRGBF*>(p)[x] = {0.4f, 0.2f, 0.8f};
                continue;
            }
            for (int x = 0; x < c.W; ++x, p += c.bpp / 8) {
                p[FI_RGBA_RED] = 102;
                p[FI_RGBA_GREEN] = 51;
                p[FI_RGBA_BLUE] = 204;
            }
        }
        ImagePtr shown = TargetDisplayImage(image.get(), c.width, c.height);
        ASSERT_TRUE(shown) << c.W << "x" << c.H << " " << c.bpp;
        EXPECT_EQ(int(FreeImage_GetWidth(shown.get())), c.w);
        EXPECT_EQ(int(FreeImage_GetHeight(shown.get())), c.h);
        ImagePtr floats(FreeImage_ConvertToRGBF(shown.get()));
        const FIRGBF p = FloatPixel(floats.get(), c.w / 2, c.h / 2);
        EXPECT_NEAR(p.red, 0.4f, 0.005f);
        EXPECT_NEAR(p.green, 0.2f, 0.005f);
        EXPECT_NEAR(p.blue, 0.8f, 0.005f);
    }
    EXPECT_FALSE(TargetDisplayImage(nullptr, 0, 0));
}
