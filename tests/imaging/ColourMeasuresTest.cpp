// RGB/HSV conversion and window brightness.
#include "imaging/ColourMeasures.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace fixtures;

// Checks the conversion between RGB and HSV against colours worked by hand and against random
// round trips, then the brightness read through a window onto a map. The maps are drawn so that
// the answer can be reasoned out: one uniform, one a gradient, one lit on its left half. The last
// test joins the two parts: a channel that is not finite must convert to black, and must leave the
// window's brightness as if the pixel had been black.
TEST(Hsv, KnownColoursBothWays)
{
    // Hue is a fraction of a turn and value may pass 1: (2, 1, 0) has value 2, saturation (2 - 0)
    // / 2 = 1 and hue (1 - 0) / 2 / 6 = 1/12.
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
        // No case expects a negative channel, so an output left unwritten shows.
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
    // A hue outside 0 to 1 leaves the outputs alone, so 7, 8 and 9 must outlive both calls.
    float r = 7, g = 8, b = 9;
    HsvToRgb(1.5f, 1, 1, r, g, b);
    HsvToRgb(-0.2f, 1, 1, r, g, b);
    EXPECT_EQ(7.0f, r);
    EXPECT_EQ(8.0f, g);
    EXPECT_EQ(9.0f, b);
}

TEST(WindowBrightness, UniformMapGivesItsValueThroughTheGamma)
{
    ImagePtr img = Uniform(90, 45, Rgb(0.5f, 0.25f, 0.1f));
    EXPECT_NEAR(0.5f, MeasureWindowBrightness(img.get(), 1, 1, 0, 0.5, 0.5, 40, 0.66), 1e-6f);
    // Gamma 2 takes 0.5 to the power 1/2, about 0.707. Below, a third argument of 2 doubles 0.5 to
    // 1, and gamma 0 reads as gamma 1.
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
    // At u = 0.001 the centre lies at column 0.2 of 200, and 36 of 360 degrees span about 20
    // columns, so some 10 fall on each side of the seam.
    EXPECT_NEAR(0.5f, MeasureWindowBrightness(halves.get(), 1, 1, 0, 0.001, 0.5, 36, 0.5), 1e-6f);
}

// A pixel with NaN or an infinity in a channel is black, in the conversion
// and in the window brightness plate matching compares.
TEST(WindowBrightness, PixelsThatAreNotFiniteCountAsBlack)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {NAN, inf, -inf}) {
        // Starting from 7 proves that the zeros are written, not left over.
        float h = 7, s = 7, v = 7;
        RgbToHsv(0.5f, bad, 0.25f, h, s, v);
        EXPECT_TRUE(h == 0 && s == 0 && v == 0) << bad << ": " << h << " " << s << " " << v;
    }
    // The two maps differ just where k is below 3, in 3 of 11 neighbouring pixels of a row: not
    // finite in one, black in the other. Pixel (0, 0) has k = 0, a NaN in red.
    auto map = [&](bool bad) {
        return MakeFloatImage(90, 45, [=](int x, int y) {
            const int k = (x * 7 + y * 3) % 11;
            if (k < 3) {
                if (!bad) return Rgb(0, 0, 0);
                return k == 0 ? Rgb(NAN, 0.5f, 0.5f) : k == 1 ? Rgb(0.5f, inf, 0.5f) : Rgb(0.2f, 0.3f, -inf);
            }
            return Rgb(x / 90.0f, y / 45.0f, 0.3f);
        });
    };
    ImagePtr spoilt = map(true), black = map(false);
    for (float gamma : {1.0f, 2.2f}) {
        const float got = MeasureWindowBrightness(spoilt.get(), gamma, 1.5f, 10, 0.4, 0.5, 60, 0.66);
        EXPECT_TRUE(std::isfinite(got)) << gamma;
        // Equal pixels go through equal arithmetic, so the match can be exact.
        EXPECT_EQ(MeasureWindowBrightness(black.get(), gamma, 1.5f, 10, 0.4, 0.5, 60, 0.66), got) << gamma;
    }
}
