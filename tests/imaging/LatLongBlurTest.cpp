// Lat-long blurs and the anti-spot filter on small made-up maps.
#include "imaging/LatLongBlur.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace fixtures;

namespace {

ImagePtr NoiseImage(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    return MakeFloatImage(w, h, [&](int, int) { return Rgb(d(rng), d(rng), d(rng)); });
}

enum Kind { PLAIN, ADAPTIVE1, ADAPTIVE2 };

ImagePtr BlurOf(Kind kind, FIBITMAP* img, double radius, ProgressSink* sink = nullptr)
{
    switch (kind) {
    case PLAIN: return BlurLatLongWithProgress(img, radius, sink);
    case ADAPTIVE1: return BlurAdaptiveWithProgress(img, radius, 1, sink);
    default: return BlurAdaptiveWithProgress(img, radius, 2, sink);
    }
}

} // namespace

TEST(LatLongBlur, RadiusZeroGivesAnUntouchedFloatCopy)
{
    ImagePtr img = NoiseImage(20, 10, 1);
    for (Kind kind : {PLAIN, ADAPTIVE1, ADAPTIVE2}) {
        RecordingSink sink;
        ImagePtr out = BlurOf(kind, img.get(), 0.0, &sink);
        ASSERT_TRUE(out);
        EXPECT_NE(img.get(), out.get());
        EXPECT_TRUE(SameFloatPixels(img.get(), out.get()));
        EXPECT_TRUE(sink.calls.empty());
    }
    // A byte image comes back as float.
    ImagePtr bytes(FreeImage_Allocate(4, 4, 24));
    ImagePtr copy = BlurLatLongImage(bytes.get(), 0.0);
    ASSERT_TRUE(copy);
    EXPECT_EQ(FIT_RGBF, FreeImage_GetImageType(copy.get()));

    // Pixels that are not finite come back black, at radius 0 and below.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ImagePtr zeroed(FreeImage_Clone(img.get()));
    for (const auto& at : {std::make_pair(0, 0), std::make_pair(7, 3), std::make_pair(19, 9)})
        At(zeroed.get(), at.first, at.second) = Rgb(0.0f, 0.0f, 0.0f);
    ImagePtr spoilt(FreeImage_Clone(zeroed.get()));
    At(spoilt.get(), 0, 0) = Rgb(nan, 0.5f, 0.5f);
    At(spoilt.get(), 7, 3) = Rgb(0.5f, inf, 0.5f);
    At(spoilt.get(), 19, 9) = Rgb(0.5f, 0.5f, -inf);
    for (Kind kind : {PLAIN, ADAPTIVE1, ADAPTIVE2})
        for (double radius : {0.0, -2.0}) {
            ImagePtr out = BlurOf(kind, spoilt.get(), radius);
            EXPECT_TRUE(OnlyFinitePixels(out.get())) << kind << " radius " << radius;
            EXPECT_TRUE(SameFloatPixels(zeroed.get(), out.get())) << kind << " radius " << radius;
        }
}

TEST(LatLongBlur, UniformImagesStayUniform)
{
    // 1e4 is an HDR sun level: mode 2 asks for 1e5 taps per pixel, many
    // times the height and the width.
    for (float level : {0.3f, 1e4f})
        for (Kind kind : {PLAIN, ADAPTIVE1, ADAPTIVE2})
            for (double radius : {1.0, 3.5, 20.0}) {
                ImagePtr img = Uniform(48, 24, Rgb(level, level * 0.5f, level * 0.25f));
                ImagePtr out = BlurOf(kind, img.get(), radius);
                ASSERT_TRUE(out);
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 48; ++x) {
                        const FIRGBF& p = At(out.get(), x, y);
                        ASSERT_NEAR(level, p.red, level * 1e-5f) << kind << " r " << radius;
                        ASSERT_NEAR(level * 0.25f, p.blue, level * 1e-5f);
                    }
            }
}

TEST(LatLongBlur, RowTapsWrapAroundTheSeam)
{
    // An impulse at column 0 of the middle row, radius 4: the row radius
    // there is the plain radius, so columns 97..3 receive it with the
    // raised-cosine weights and columns 4 and 96 nothing.
    const int W = 100, H = 50, middleLine = H - 1 - H / 2;
    ImagePtr img = Uniform(W, H, Rgb(0, 0, 0));
    At(img.get(), 0, middleLine) = Rgb(1, 1, 1);
    ImagePtr out = BlurLatLongImage(img.get(), 4.0);
    ASSERT_TRUE(out);
    const float centre = At(out.get(), 0, middleLine).red;
    ASSERT_GT(centre, 0.0f);
    const double pi = 3.14159265358979;
    for (int d = 1; d <= 3; ++d) {
        const double want = (1 + std::cos(pi * d / 4)) / 2;
        EXPECT_NEAR(want, At(out.get(), d, middleLine).red / centre, 1e-5) << d;
        EXPECT_NEAR(want, At(out.get(), W - d, middleLine).red / centre, 1e-5) << -d;
    }
    EXPECT_EQ(0.0f, At(out.get(), 4, middleLine).red);
    EXPECT_EQ(0.0f, At(out.get(), W - 4, middleLine).red);
}

TEST(LatLongBlur, TopRowBecomesUniform)
{
    ImagePtr img = NoiseImage(100, 50, 2);
    for (double radius : {1.0, 4.0, 12.0}) {
        ImagePtr out = BlurLatLongImage(img.get(), radius);
        ASSERT_TRUE(out);
        const float first = At(out.get(), 0, 49).green;
        for (int x = 1; x < 100; ++x) ASSERT_NEAR(first, At(out.get(), x, 49).green, 1e-5f) << radius;
    }
}

TEST(LatLongBlur, VerticalTapsClampAtTheTopAndBottom)
{
    // One column: every row tap wraps onto the pixel itself, so only the
    // vertical pass acts. The bottom pixel's lower taps all read itself.
    ImagePtr img = MakeFloatImage(1, 5, [](int, int s) { return Rgb(s == 0 ? 1.0f : 0.0f, 0, 0); });
    ImagePtr out = BlurLatLongImage(img.get(), 2.0);
    ASSERT_TRUE(out);
    // n = 2: weights 2 (itself) and 1 on either side; total 4.
    EXPECT_NEAR(3.0f / 4, At(out.get(), 0, 0).red, 1e-6f);
    EXPECT_NEAR(1.0f / 4, At(out.get(), 0, 1).red, 1e-6f);
    EXPECT_NEAR(0.0f, At(out.get(), 0, 2).red, 1e-12f);
}

TEST(LatLongBlur, AdaptiveMode1LeavesBrightPixelsSharp)
{
    // One column again. A pixel whose channel mean is 1 uses one tap in mode
    // 1 and keeps its value; its dark neighbours blur and take some of it.
    ImagePtr img = MakeFloatImage(1, 9, [](int, int s) { return s == 4 ? Rgb(1, 1, 1) : Rgb(0, 0, 0); });
    ImagePtr sharp = BlurAdaptiveImage(img.get(), 3.0, 1);
    ImagePtr wide = BlurAdaptiveImage(img.get(), 3.0, 2);
    ImagePtr plain = BlurLatLongImage(img.get(), 3.0);
    ASSERT_TRUE(sharp && wide && plain);
    EXPECT_EQ(1.0f, At(sharp.get(), 0, 4).red);
    EXPECT_GT(At(sharp.get(), 0, 3).red, 0.0f);
    EXPECT_LT(At(plain.get(), 0, 4).red, 1.0f);
    EXPECT_LT(At(wide.get(), 0, 4).red, At(plain.get(), 0, 4).red);
}

TEST(LatLongBlur, ProgressRunsPerColumnThenPerRow)
{
    ImagePtr img = NoiseImage(30, 12, 3);
    for (Kind kind : {PLAIN, ADAPTIVE1}) {
        RecordingSink sink;
        ImagePtr withBar = BlurOf(kind, img.get(), 3.0, &sink);
        ImagePtr without = BlurOf(kind, img.get(), 3.0);
        EXPECT_TRUE(SameFloatPixels(withBar.get(), without.get()));
        ASSERT_EQ(30u + 12u, sink.steps.size());
        EXPECT_EQ("begin", sink.calls.front());
        EXPECT_EQ("end", sink.calls.back());
        for (int i = 0; i < 30; ++i) EXPECT_DOUBLE_EQ(50.0 * i / 30, sink.steps[i]);
        for (int r = 0; r < 12; ++r) EXPECT_DOUBLE_EQ(50.0 + 50.0 * r / 12, sink.steps[30 + r]);
    }
}

TEST(AntiSpot, UniformImageIsUnchanged)
{
    ImagePtr img = Uniform(64, 32, Rgb(0.7f, 0.2f, 0.4f));
    ImagePtr out = ApplyAntiSpot(img.get());
    EXPECT_TRUE(SameFloatPixels(img.get(), out.get()));
}

TEST(AntiSpot, HotPixelIsLoweredByAtMostHalfTheBlurDifference)
{
    const int W = 64, H = 32, hx = 20, hline = 13;
    ImagePtr img = Uniform(W, H, Rgb(0.1f, 0.1f, 0.1f));
    At(img.get(), hx, hline) = Rgb(50.0f, 40.0f, 30.0f);
    ImagePtr out = ApplyAntiSpot(img.get());
    ImagePtr A = BlurLatLongImage(img.get(), W / 32.0);
    ImagePtr B = BlurAdaptiveImage(img.get(), 10.0, 1);
    ASSERT_TRUE(out && A && B);

    const FIRGBF &s = At(img.get(), hx, hline), &t = At(out.get(), hx, hline);
    const FIRGBF &a = At(A.get(), hx, hline), &b = At(B.get(), hx, hline);
    EXPECT_LT(t.red + t.green + t.blue, s.red + s.green + s.blue);
    EXPECT_NEAR(s.red - 0.5f * (b.red - a.red), t.red, 1e-3f);
    EXPECT_NEAR(s.blue - 0.5f * (b.blue - a.blue), t.blue, 1e-3f);
    // Pixels darker than the mean are left alone.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (x == hx && y == hline) continue;
            ASSERT_EQ(0.1f, At(out.get(), x, y).red) << x << "," << y;
        }
}
