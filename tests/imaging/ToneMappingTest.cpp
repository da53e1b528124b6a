// Tone operators at the edge values of their curves, the operator table, and
// the film-response table with its built-in curve and "Lut.tga".
#include "imaging/ToneMapping.h"
#include "imaging/ToneOperators.h"

#include "imaging/ImageFiles.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace fixtures;
using namespace testfiles;

namespace {

// Restores the built-in film table after tests that replace it.
class FilmTable : public ::testing::Test
{
protected:
    void TearDown() override { InitFilmResponseTable(); }
};

// Bytes of one float pixel through an operator, as the 1 x 1 result holds them.
Rgba MapOne(float r, float g, float b, const std::function<ImagePtr(FIBITMAP*)>& op)
{
    ImagePtr src = Uniform(1, 1, Rgb(r, g, b));
    ImagePtr out = op(src.get());
    if (!out) return {-1, -1, -1, -1};
    return BytePixel(out.get(), 0, 0);
}

// The Duiker byte of one channel computed by hand from a table.
int DuikerByte(double x, const int* table, int lastInterpolated)
{
    const double code = (std::log10(x * 0.4 / 0.18) / 0.002 * 0.45 + 444) / 1023;
    const double v = (code * 0.99609375 + 0.001953125) * 255;
    const int i = std::max(0, static_cast<int>(v));
    const double f = v - static_cast<int>(v);
    const double value = i <= lastInterpolated ? table[i] * (1 - f) + table[i + 1] * f : table[255];
    return static_cast<int>(std::min(255.0, std::max(0.0, value)) / 256 * 255);
}

// Channel value whose film code (p1 0, p2 0) lands at table position v.
double InputForFilmPosition(double v)
{
    const double code = (v / 255 - 0.001953125) / 0.99609375;
    return std::pow(10.0, (code * 1023 - 444) * 0.002 / 0.45) * 0.18 / 0.4;
}

const int kPublishedTable[256] = {
    3,   3,   4,   4,   5,   5,   5,   6,   6,   7,   7,   7,   8,   9,   9,   10,  10,  11,  12,  12,  13,  14,
    15,  15,  16,  17,  18,  19,  19,  21,  23,  24,  24,  25,  26,  28,  29,  31,  31,  34,  34,  35,  37,  38,
    40,  41,  43,  45,  46,  48,  50,  52,  54,  55,  57,  59,  61,  63,  65,  67,  69,  71,  73,  75,  75,  77,
    79,  81,  83,  85,  87,  90,  92,  94,  96,  98,  100, 103, 105, 107, 109, 111, 114, 116, 118, 120, 122, 125,
    129, 131, 131, 134, 138, 140, 142, 145, 147, 147, 149, 151, 153, 156, 158, 160, 164, 166, 168, 170, 172, 175,
    177, 179, 181, 183, 185, 187, 189, 190, 192, 194, 196, 198, 200, 201, 203, 205, 207, 208, 210, 212, 213, 215,
    216, 218, 219, 221, 222, 224, 225, 226, 227, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 240,
    241, 242, 242, 242, 243, 244, 244, 245, 245, 246, 246, 247, 247, 247, 247, 248, 248, 249, 249, 249, 250, 250,
    250, 251, 251, 251, 251, 251, 252, 252, 252, 252, 253, 253, 253, 253, 253, 253, 253, 253, 254, 254, 254, 254,
    254, 254, 254, 254, 254, 255, 255, 255, 255, 255,
};

int PublishedTable(int i) { return i < 208 ? kPublishedTable[i] : 255; }

} // namespace

TEST(ToneMapping, StraightCases)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float p1, p2;
        int mode;
        float gamma, in;
        int out;
    } cases[] = {
        {1, 0, 0, 1, 0.5f, 127},  {1, 0, 0, 1, 1.0f, 255},   {1, 0, 0, 1, 3.0f, 255},  {1, 0, 0, 1, -0.2f, 0},
        {2, 0, 0, 2, 0.25f, 127}, {0, 0, 0, 2, 0.25f, 63},   {1, 0, 0, 2, 0.25f, 63},  {1, 0.25f, 0, 1, 0.25f, 127},
        {2, 0, 0, 2, -0.5f, 0},   {2, 0, 0, 2.2f, NAN, 0},   {1, 0, 0, 1, inf, 0},     {1, 0, 0, 1, -inf, 0},
        {1, 0, 1, 1, 0.5f, 127},  {1, 0.5f, 1, 1, 0.0f, 0},  {2, 0, 1, 2, 0.25f, 127},
    };
    for (const auto& c : cases) {
        const Rgba p = MapOne(c.in, c.in, c.in, [&](FIBITMAP* img) {
            return ToneMapStraight(img, c.p1, c.p2, c.mode, c.gamma);
        });
        const int tolerance = c.mode == 1 ? 1 : 0; // the matrices round trip to four decimals
        EXPECT_NEAR(c.out, p.r, tolerance) << c.p1 << " " << c.p2 << " " << c.mode << " " << c.gamma << " " << c.in;
        EXPECT_NEAR(c.out, p.g, tolerance) << c.in;
        EXPECT_NEAR(c.out, p.b, tolerance) << c.in;
        EXPECT_EQ(255, p.a);
    }

    // Luminance mode keeps the hue: pure red stays red.
    const Rgba red = MapOne(0.8f, 0, 0, [](FIBITMAP* img) { return ToneMapStraight(img, 1, 0, 1, 1); });
    EXPECT_NEAR(204, red.r, 1);
    EXPECT_NEAR(0, red.g, 1);
    EXPECT_NEAR(0, red.b, 1);
}

TEST(ToneMapping, ResultsAre32BitsOfTheSourceSizeAndLeaveTheSourceAlone)
{
    ImagePtr src = MakeFloatImage(5, 3, [](int x, int y) { return Rgb(0.1f * x, 0.2f * y, 2.0f); });
    ImagePtr bytes = MakeByteImage(5, 3, 24, [](int x, int, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(50 * x);
        g = b = 255;
    });
    for (int mode = 0; mode < 5; ++mode) {
        ImagePtr out = ToneMapFilmic(src.get(), mode, 1, 0, 2.2f);
        ASSERT_TRUE(out) << mode;
        EXPECT_EQ(32u, FreeImage_GetBPP(out.get()));
        EXPECT_EQ(5u, FreeImage_GetWidth(out.get()));
        EXPECT_EQ(3u, FreeImage_GetHeight(out.get()));
        EXPECT_TRUE(ToneMapFilmic(bytes.get(), mode, 1, 0, 2.2f)) << "byte sources are converted";
    }
    EXPECT_EQ(0.4f, At(src.get(), 4, 0).red);
    // A 24-bit source maps through its float copy: 200 / 255 gives back 200.
    const Rgba p = BytePixel(ToneMapStraight(bytes.get(), 1, 0, 0, 1).get(), 4, 2);
    EXPECT_EQ(200, p.r);
    EXPECT_FALSE(ToneMapStraight(src.get(), 1, 0, 2, 1));
    EXPECT_FALSE(ToneMapFilmic(src.get(), 5, 1, 0, 1));
    EXPECT_FALSE(ToneMapFilmic(nullptr, 0, 1, 0, 1));
}

TEST(ToneMapping, FilmicCurvesAtTheirEdges)
{
    // Hable, gamma 1, p2 0: the largest channel maps to p1.
    ImagePtr img = MakeFloatImage(3, 1, [](int x, int) { return x == 2 ? Rgb(4.0f, 1.0f, 0.0f) : Rgb(0.5f, 0.5f, 0.5f); });
    ImagePtr hable = ToneMapFilmic(img.get(), 0, 1, 0, 1);
    EXPECT_EQ(255, BytePixel(hable.get(), 2, 0).r);
    EXPECT_LT(BytePixel(hable.get(), 2, 0).g, 255);
    const double h05 = HableCurve(0.5f) / HableCurve(4.0f);
    EXPECT_NEAR(static_cast<int>(h05 * 255), BytePixel(hable.get(), 0, 0).r, 1);
    ImagePtr half = ToneMapFilmic(img.get(), 0, 0.5f, 0, 1);
    EXPECT_EQ(127, BytePixel(half.get(), 2, 0).r);

    // Acc Hable and Acc ch5 (per-channel maxima): each channel's maximum gives 255.
    for (int mode : {3, 4}) {
        ImagePtr acc = ToneMapFilmic(img.get(), mode, 1, 0, 1);
        const Rgba p = BytePixel(acc.get(), 2, 0);
        EXPECT_EQ(255, p.r) << mode;
        EXPECT_EQ(255, p.g) << mode;
        EXPECT_EQ(0, p.b) << mode; // blue's maximum 0 became 1e-10; its pixels are 0
    }

    // Heil/Burgess-Dawson against its formula, and its toe below 0.004.
    for (float x : {0.0f, 0.003f, 0.25f, 1.0f, 8.0f}) {
        const double v = std::max(0.0, x - 0.004);
        const double expected = v * (6.2 * v + 0.5) / (v * (6.2 * v + 1.7) + 0.06);
        const Rgba p = MapOne(x, x, x, [](FIBITMAP* i) { return ToneMapFilmic(i, 1, 1, 0, 2.2f); });
        EXPECT_NEAR(static_cast<int>(std::min(1.0, expected) * 255), p.r, 1) << x;
    }
    // p2 is the exposure: p2 1 doubles the input.
    const Rgba twice = MapOne(0.25f, 0.25f, 0.25f, [](FIBITMAP* i) { return ToneMapFilmic(i, 1, 1, 1, 1); });
    const Rgba plain = MapOne(0.5f, 0.5f, 0.5f, [](FIBITMAP* i) { return ToneMapFilmic(i, 1, 1, 0, 1); });
    EXPECT_EQ(plain.r, twice.r);

    float out[3];
    ToneHable(1, 1, 1, HableCurve(1), 1, 0, 1, out);
    EXPECT_FLOAT_EQ(1.0f, out[0]);
    EXPECT_FLOAT_EQ(2.0f * HableCurve(3), HableCurveScaled(3, 2));
}

TEST_F(FilmTable, DuikerReadsTheFilmTable)
{
    auto duiker = [](float x) {
        return MapOne(x, x, x, [](FIBITMAP* i) { return ToneMapFilmic(i, 2, 0, 0, 2.2f); });
    };
    // Above the table: 255 / 256 gives byte 254.
    EXPECT_EQ(254, duiker(1e6f).r);
    EXPECT_EQ(254, duiker(1e6f).b);
    // 0.45 has the code 444 / 1023.
    EXPECT_NEAR(DuikerByte(0.45, kPublishedTable, 254), duiker(0.45f).r, 1);
    // Zero, negative and values that are not finite take the table's first
    // entry: 3 / 256.
    for (float x : {0.0f, -1.0f, NAN, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(2, duiker(x).g) << x;

    // Entries 254 and 255 apart: red interpolates between them, green and blue
    // take entry 255 from 254 on.
    for (int i = 0; i < 256; ++i) g_filmResponse.red[i] = g_filmResponse.green[i] = g_filmResponse.blue[i] = 100;
    g_filmResponse.red[254] = 0;
    g_filmResponse.red[255] = 255;
    g_filmResponse.green[254] = g_filmResponse.blue[254] = 0;
    g_filmResponse.green[255] = g_filmResponse.blue[255] = 200;
    const Rgba p = duiker(static_cast<float>(InputForFilmPosition(254.5)));
    EXPECT_NEAR(127, p.r, 2);
    EXPECT_EQ(199, p.g);
    EXPECT_EQ(199, p.b);
}

// Test images for the global operators: a gradient, a sky with a small sun
// of 5e4, colours of every hue and strength, a dark and a flat image; one of
// them large enough for the byte tables.
std::vector<std::pair<std::string, ImagePtr>> GlobalOperatorImages()
{
    std::vector<std::pair<std::string, ImagePtr>> images;
    images.emplace_back("gradient", MakeFloatImage(37, 11, [](int x, int y) {
        return Rgb(0.1f * x, 0.05f * x + 0.2f * y, 4.0f - 0.1f * x);
    }));
    images.emplace_back("sun", MakeFloatImage(160, 120, [](int x, int y) {
        if (x >= 100 && x < 103 && y >= 80 && y < 83) return Rgb(5e4f, 4.8e4f, 4e4f);
        const float sky = 0.05f + 1.2f * y / 120;
        return Rgb(0.6f * sky, 0.8f * sky, sky * (1.0f + 0.2f * std::sin(0.2f * x)));
    }));
    images.emplace_back("colours", MakeFloatImage(48, 20, [](int x, int y) {
        // Hue around the row, saturation and brightness down the columns.
        const float h = x / 8.0f, s = 0.2f + 0.04f * y, v = 0.02f + 0.3f * y;
        const float f = h - std::floor(h);
        const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (static_cast<int>(h) % 6) {
        case 0: return Rgb(v, t, p);
        case 1: return Rgb(q, v, p);
        case 2: return Rgb(p, v, t);
        case 3: return Rgb(p, q, v);
        case 4: return Rgb(t, p, v);
        default: return Rgb(v, p, q);
        }
    }));
    images.emplace_back("dark", MakeFloatImage(9, 7, [](int x, int y) {
        return x == 4 && y == 3 ? Rgb(0, 0, 0) : Rgb(1e-4f * x, 2e-4f * y, 1e-4f);
    }));
    images.emplace_back("flat", Uniform(5, 4, Rgb(0.7f, 0.7f, 0.7f)));
    return images;
}

// Drago (gamma, exposure) and Reinhard (intensity, contrast) give FreeImage's
// bytes within one level, at the values the settings use and at the edges
// (a Drago gamma below kDragoLeastGamma is taken as that; contrast 0 takes
// the image's key; intensity and contrast are clamped).
TEST(ToneMapping, DragoAndReinhardGiveTheLibrarysBytes)
{
    const struct {
        int op;
        double p1, p2;
    } cases[] = {{1, 2.2, 0.0},  {1, 1.0, 0.0},  {1, 1.8, 1.5}, {1, 2.0, -1.0}, {1, 3.0, 0.5},
                 {1, 0.0, 0.0},  {1, 0.5, 0.0},  {1, 0.5, 1.0}, {1, 1.2, 0.0},  {1, 1.5, 0.5},
                 {2, 0.0, 0.0},  {2, 0.0, 1.0},  {2, -2.0, 0.5}, {2, 3.0, 0.3}, {2, 1.5, 0.25},
                 {2, 12.0, 2.0}, {2, -12.0, -1.0}};
    for (const auto& [name, img] : GlobalOperatorImages()) {
        for (const auto& c : cases) {
            ImagePtr ours =
                ApplyToneOperator(img.get(), c.op, static_cast<float>(c.p1), static_cast<float>(c.p2), 1.0f);
            ImagePtr theirs(c.op == 1 ? FreeImage_TmoDrago03(img.get(), std::max(c.p1, kDragoLeastGamma), c.p2)
                                      : FreeImage_TmoReinhard05(img.get(), c.p1, c.p2));
            ASSERT_TRUE(ours && theirs);
            ASSERT_EQ(24u, FreeImage_GetBPP(ours.get()));
            int worst = 0, wx = 0, wy = 0;
            for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(img.get())); ++y)
                for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(img.get())); ++x) {
                    const Rgba a = BytePixel(ours.get(), x, y), b = BytePixel(theirs.get(), x, y);
                    const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                    if (d > worst) worst = d, wx = x, wy = y;
                }
            EXPECT_LE(worst, 1) << name << " op " << c.op << " (" << c.p1 << ", " << c.p2 << ") at " << wx << ","
                                << wy;
        }
    }
}

// A map large enough for the luminance tables: still the library's bytes
// within one level.
TEST(ToneMapping, DragoAndReinhardOnALargeMapGiveTheLibrarysBytes)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> spread(0.0, 1.0);
    ImagePtr img = MakeFloatImage(1024, 600, [&](int x, int y) {
        if (x % 61 == 0) return Rgb(0, 0, 0);
        auto value = [&] { return static_cast<float>(5e4 * std::pow(1e-9, spread(rng))); };
        return y < 300 ? Rgb(value(), value(), value()) : Rgb(0.3f + 1e-3f * x, 0.2f + 1e-3f * (y - 300), 0.5f);
    });
    const struct {
        int op;
        double p1, p2;
    } cases[] = {{1, 2.2, 0.0}, {1, 1.0, 1.5}, {1, 0.5, 0.0}, {1, 0.0, 0.0}, {1, 1.2, 0.0}, {1, 1.9, 0.0},
                 {2, 0.0, 0.0}, {2, 1.5, 0.25}};
    for (const auto& c : cases) {
        ImagePtr ours = ApplyToneOperator(img.get(), c.op, static_cast<float>(c.p1), static_cast<float>(c.p2), 1.0f);
        ImagePtr theirs(c.op == 1 ? FreeImage_TmoDrago03(img.get(), std::max(c.p1, kDragoLeastGamma), c.p2)
                                  : FreeImage_TmoReinhard05(img.get(), c.p1, c.p2));
        ASSERT_TRUE(ours && theirs);
        int worst = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1024; ++x) {
                const Rgba a = BytePixel(ours.get(), x, y), b = BytePixel(theirs.get(), x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 1) << "op " << c.op << " (" << c.p1 << ", " << c.p2 << ")";
    }
}

TEST(ToneMapping, OperatorTableCallsItsOperator)
{
    ImagePtr img = MakeFloatImage(6, 4, [](int x, int y) { return Rgb(0.3f * x, 0.5f * y, 5.0f - x); });
    const float p1 = 1.5f, p2 = 0.25f, gamma = 2.2f;
    const std::function<ImagePtr()> direct[] = {
        [&] { return ToneMapStraight(img.get(), p1, p2, 0, gamma); },
        [&] { return ImagePtr(FreeImage_TmoDrago03(img.get(), p1, p2)); },
        [&] { return ImagePtr(FreeImage_TmoReinhard05(img.get(), p1, p2)); },
        [&] { return ToneMapStraight(img.get(), p1, p2, 1, gamma); },
        [&] { return ToneMapFilmic(img.get(), 0, p1, p2, gamma); },
        [&] { return ToneMapFilmic(img.get(), 1, p1, p2, gamma); },
        [&] { return ToneMapFilmic(img.get(), 4, p1, p2, gamma); },
        [&] { return ToneMapFilmic(img.get(), 2, p1, p2, gamma); },
        [&] { return ToneMapFilmic(img.get(), 3, p1, p2, gamma); },
    };
    static_assert(std::size(direct) == kToneOperatorCount, "one direct call per operator");
    for (int op = 0; op < kToneOperatorCount; ++op) {
        ImagePtr a = ApplyToneOperator(img.get(), op, p1, p2, gamma);
        ImagePtr b = direct[op]();
        ASSERT_TRUE(a) << op;
        ASSERT_EQ(FreeImage_GetBPP(b.get()), FreeImage_GetBPP(a.get())) << op;
        EXPECT_EQ(op == 1 || op == 2 ? 24u : 32u, FreeImage_GetBPP(a.get())) << op;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // Drago and Reinhard: the library's bytes within one level.
                const int slack = op == 1 || op == 2 ? 1 : 0;
                const Rgba pa = BytePixel(a.get(), x, y), pb = BytePixel(b.get(), x, y);
                ASSERT_NEAR(pb.r, pa.r, slack) << op;
                ASSERT_NEAR(pb.g, pa.g, slack) << op;
                ASSERT_NEAR(pb.b, pa.b, slack) << op;
            }
    }
    ImagePtr before = MakeFloatImage(6, 4, [](int x, int y) { return Rgb(0.3f * x, 0.5f * y, 5.0f - x); });
    EXPECT_TRUE(SameFloatPixels(before.get(), img.get())) << "no operator changes its source";
    EXPECT_FALSE(ApplyToneOperator(img.get(), kToneOperatorCount, p1, p2, gamma));
    EXPECT_FALSE(ApplyToneOperator(img.get(), -1, p1, p2, gamma));
}

TEST(ToneMapping, TwentyFourBitsAreTheColoursOfTheOperatorsOwnDepth)
{
    // Large enough for the byte tables, with values beyond them (negative,
    // NaN), so that both roads of every operator write 24 bits.
    const int W = 200, H = 100;
    ImagePtr img = MakeFloatImage(W, H, [](int x, int y) {
        if (x == 7 && y == 3) return Rgb(std::nanf(""), -1.0f, 2.0f);
        return Rgb(0.013f * x - 0.2f, 0.02f * y, 4.0f - 0.019f * x);
    });
    for (int op = 0; op < kToneOperatorCount; ++op) {
        for (float p1 : {1.0f, 2.0f}) {
            ImagePtr own = ApplyToneOperator(img.get(), op, p1, 0.1f, 2.2f);
            ImagePtr narrow = ApplyToneOperator(img.get(), op, p1, 0.1f, 2.2f, 24);
            ASSERT_TRUE(own && narrow) << op;
            EXPECT_EQ(unsigned(ToneOperatorBits(op)), FreeImage_GetBPP(own.get())) << op;
            ASSERT_EQ(24u, FreeImage_GetBPP(narrow.get())) << op;
            ImagePtr ownAt24(FreeImage_ConvertTo24Bits(own.get()));
            for (int y = 0; y < H; ++y)
                ASSERT_EQ(0, std::memcmp(FreeImage_GetScanLine(ownAt24.get(), y),
                                         FreeImage_GetScanLine(narrow.get(), y), 3 * W))
                    << "operator " << op << " p1 " << p1 << " row " << y;
        }
    }
}

// Negative, zero, huge and non-finite values through every operator stay
// defined (the sanitizer build checks the conversions) and keep alpha 255.
TEST(ToneMapping, HostileValuesThroughEveryOperator)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -1.0f, -1e-3f, -0.1247f, 1e-30f, 0.5f, 1e30f, NAN, inf, -inf};
    ImagePtr img = MakeFloatImage(10, 10, [&](int x, int y) { return Rgb(values[x], values[y], values[(x + y) % 10]); });
    ImagePtr dark = Uniform(3, 3, Rgb(0, 0, 0));
    ImagePtr negative = Uniform(3, 3, Rgb(-2, -1, -0.5f));
    for (FIBITMAP* source : {img.get(), dark.get(), negative.get()}) {
        for (int op = 0; op < kToneOperatorCount; ++op) {
            for (float gamma : {2.2f, 0.0f, 1.0f}) {
                ImagePtr out = ApplyToneOperator(source, op, op == 7 ? 0.0f : 1.5f, -0.5f, gamma);
                ASSERT_TRUE(out) << op;
                if (FreeImage_GetBPP(out.get()) == 32) {
                    EXPECT_EQ(255, BytePixel(out.get(), 1, 1).a) << op;
                }
            }
        }
    }
    EXPECT_EQ(0, BytePixel(ToneMapFilmic(dark.get(), 4, 1, 0, 2.2f).get(), 0, 0).r);
    // A channel Drago maps below 0 is black, not a byte wrapped around.
    ImagePtr belowZero =
        MakeFloatImage(2, 1, [](int x, int) { return x == 0 ? Rgb(0.5f, 0.5f, -0.1f) : Rgb(1, 1, 1); });
    EXPECT_EQ(0, BytePixel(ApplyToneOperator(belowZero.get(), 1, 2.2f, 0, 1).get(), 0, 0).b);
}

// Every operator with settings that take its byte tables where it has them
// (the large test image) and its direct curves (the small one); a negative
// gamma, whose power tells -0.0 from 0.
struct OperatorCase
{
    int op;
    float p1, p2, gamma;
};
constexpr OperatorCase kEveryOperator[] = {
    {0, 2, 0, 2.2f}, {0, 1, 0, 1},    {0, 2, 0, -1},    {1, 1.8f, -3, 1}, {1, 2.2f, 0, 1}, {2, 0, 0, 1},    {2, 1.5f, 0.25f, 1},
    {3, 2, 0, 2.2f}, {4, 1, 0, 2.2f}, {5, 1, 0, 1},     {6, 1, 0, 2.2f}, {7, 0, 0, 1},    {8, 1, 0, 2.2f},
};
constexpr bool EveryOperatorHasACase()
{
    for (int op = 0; op < kToneOperatorCount; ++op) {
        bool found = false;
        for (const OperatorCase& c : kEveryOperator) found = found || c.op == op;
        if (!found) return false;
    }
    return true;
}
static_assert(EveryOperatorHasACase(), "kEveryOperator holds a case of each operator");

// A sky with a sun, large enough for the byte tables, and a small gradient;
// `at(x, y, pixel)` may replace pixels.
std::vector<ImagePtr> TestMaps(const std::function<void(int, int, FIRGBF&)>& at)
{
    std::vector<ImagePtr> maps;
    maps.push_back(MakeFloatImage(160, 120, [&](int x, int y) {
        FIRGBF p = x >= 100 && x < 103 && y >= 80 && y < 83 ? Rgb(60, 50, 40)
                                                            : Rgb(0.03f * (1 + y % 9), 0.004f * x, 0.5f + 0.01f * y);
        at(x, y, p);
        return p;
    }));
    maps.push_back(MakeFloatImage(7, 5, [&](int x, int y) {
        FIRGBF p = Rgb(0.3f * x, 0.2f * y + 0.1f, 2.0f - 0.25f * x);
        at(x, y, p);
        return p;
    }));
    return maps;
}

// The first pixel whose bytes differ, as text; "" when all are the same.
std::string FirstDifference(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b) return "no result";
    for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(a)); ++y)
        for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(a)); ++x) {
            const Rgba p = BytePixel(a, x, y), q = BytePixel(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p.r) + " " +
                       std::to_string(p.g) + " " + std::to_string(p.b) + " against " + std::to_string(q.r) + " " +
                       std::to_string(q.g) + " " + std::to_string(q.b);
        }
    return "";
}

// Every operator gives the same bytes for each map of `maps` as for the
// map at the same place in `references`.
void ExpectSameBytesFromEveryOperator(const std::vector<ImagePtr>& maps, const std::vector<ImagePtr>& references)
{
    ASSERT_EQ(references.size(), maps.size());
    for (size_t i = 0; i < maps.size(); ++i)
        for (const OperatorCase& c : kEveryOperator) {
            ImagePtr got = ApplyToneOperator(maps[i].get(), c.op, c.p1, c.p2, c.gamma);
            ImagePtr want = ApplyToneOperator(references[i].get(), c.op, c.p1, c.p2, c.gamma);
            EXPECT_EQ("", FirstDifference(got.get(), want.get())) << "map " << i << " op " << c.op << " (" << c.p1
                                                                  << ", " << c.p2 << ", " << c.gamma << ")";
        }
}

// A pixel with NaN, +inf or -inf in a channel counts as black: every
// operator, its maxima and its averages give the bytes of the same map with
// 0 there. The non-finite pixels' other channels are the largest of their
// channels, so maxima that took them would show.
TEST(ToneMapping, PixelsThatAreNotFiniteCountAsBlack)
{
    const float inf = std::numeric_limits<float>::infinity();
    auto spoil = [&](bool bad) {
        return TestMaps([=](int x, int y, FIRGBF& p) {
            if (x == 2 && y == 1) p = bad ? Rgb(NAN, 90, 3) : Rgb(0, 0, 0);
            if (x == 4 && y == 3) p = bad ? Rgb(inf, 1, 80) : Rgb(0, 0, 0);
            if (x == 5 && y == 0) p = bad ? Rgb(70, -inf, 1) : Rgb(0, 0, 0);
        });
    };
    ExpectSameBytesFromEveryOperator(spoil(true), spoil(false));
}

// -0.0 is 0 in every operator, its tables included: the bytes of +0.0.
TEST(ToneMapping, MinusZeroGivesTheBytesOfZero)
{
    auto signedZeros = [](float zero) {
        return TestMaps([=](int x, int y, FIRGBF& p) {
            if ((x + y) % 3 == 0) p.red = zero;
            if ((x + 2 * y) % 5 == 0) p.green = zero;
            if (x % 4 == 1) p.blue = zero;
            if (y == 2) p = Rgb(zero, zero, zero);
        });
    };
    ExpectSameBytesFromEveryOperator(signedZeros(-0.0f), signedZeros(0.0f));
}

TEST_F(FilmTable, BuiltInCurveIsThePublishedTable)
{
    for (int i = 0; i < 256; ++i) g_filmResponse.red[i] = g_filmResponse.green[i] = g_filmResponse.blue[i] = -1;
    InitFilmResponseTable();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(PublishedTable(i), g_filmResponse.red[i]) << i;
        ASSERT_EQ(PublishedTable(i), g_filmResponse.green[i]) << i;
        ASSERT_EQ(PublishedTable(i), g_filmResponse.blue[i]) << i;
    }
}

TEST_F(FilmTable, LutFileReplacesTheCurve)
{
    ScratchDir dir;
    const std::string lut = dir.File("Lut.tga");

    // A 256 x 2 ramp gives its bottom row's entries exactly.
    ImagePtr ramp = MakeByteImage(256, 2, 24, [](int x, int y, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(x);
        g = static_cast<BYTE>(255 - x);
        b = static_cast<BYTE>(y == 0 ? x / 2 : 9);
    });
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, ramp.get(), lut.c_str(), 0));
    EXPECT_TRUE(InitFilmResponseTable(lut.c_str()));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(i, g_filmResponse.red[i]) << i;
        ASSERT_EQ(255 - i, g_filmResponse.green[i]) << i;
        ASSERT_EQ(i / 2, g_filmResponse.blue[i]) << i;
    }

    // Distinct entries 254 and 255 drive Duiker's red interpolation.
    ImagePtr steps = MakeByteImage(256, 2, 24, [](int x, int, BYTE& r, BYTE& g, BYTE& b) {
        r = x == 255 ? 255 : x == 254 ? 0 : 100;
        g = b = x == 255 ? 200 : x == 254 ? 0 : 100;
    });
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, steps.get(), lut.c_str(), 0));
    ASSERT_TRUE(InitFilmResponseTable(lut.c_str()));
    ASSERT_EQ(0, g_filmResponse.red[254]);
    ASSERT_EQ(255, g_filmResponse.red[255]);
    const float x = static_cast<float>(InputForFilmPosition(254.5));
    const Rgba p = MapOne(x, x, x, [](FIBITMAP* i) { return ToneMapFilmic(i, 2, 0, 0, 1); });
    EXPECT_NEAR(127, p.r, 2);
    EXPECT_EQ(199, p.g);

    // A greyscale file gives its grey levels, never stale memory.
    FIBITMAP* grey = FreeImage_Allocate(256, 1, 8);
    RGBQUAD* palette = FreeImage_GetPalette(grey);
    for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    for (int x = 0; x < 256; ++x) FreeImage_GetScanLine(grey, 0)[x] = static_cast<BYTE>(255 - x);
    ImagePtr greyOwner(grey);
    ASSERT_TRUE(FreeImage_Save(FIF_TARGA, grey, lut.c_str(), 0));
    EXPECT_TRUE(InitFilmResponseTable(lut.c_str()));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(255 - i, g_filmResponse.red[i]) << i;
        ASSERT_EQ(255 - i, g_filmResponse.blue[i]) << i;
    }

    // Missing, garbage and float files leave the built-in curve.
    WriteBytes(dir.File("garbage.tga"), "not a picture at all");
    ImagePtr floats = Uniform(256, 2, Rgb(0.5f, 0.5f, 0.5f));
    ASSERT_TRUE(SaveImage(floats.get(), dir.File("float.pfm"), FIF_PFM));
    for (const std::string& path : {dir.File("missing.tga"), dir.File("garbage.tga"), dir.File("float.pfm")}) {
        g_filmResponse.red[7] = -5;
        EXPECT_FALSE(InitFilmResponseTable(path.c_str())) << path;
        EXPECT_EQ(PublishedTable(7), g_filmResponse.red[7]) << path;
        EXPECT_EQ(PublishedTable(100), g_filmResponse.green[100]) << path;
    }
    EXPECT_FALSE(InitFilmResponseTable(nullptr));
}
