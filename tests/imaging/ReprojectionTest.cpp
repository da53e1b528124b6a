// Panorama reprojection: layout geometry, round trips, progress and WrapUV.
#include "imaging/Reprojection.h"

#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace fixtures;

namespace {

// Checks ReprojectImage and its direction helpers with panoramas whose colours encode the viewing
// direction, so that a pixel of a result tells where it was taken from. DirectionPanorama makes
// the source, a test reprojects it to another layout, and PixelAtUV or MeanAbsDifference compares
// the result with the expected colours. Other tests call the cross, strip, wrap and vector helpers
// directly. The rest cover refused input, progress reports and pixels that are not finite.
const double kPi = 3.14159265358979323846;

// These values, 0 to 6, are passed to ReprojectImage as layouts, and the loops below count from
// one name to another, so their order matters.
enum { LONGLAT, ANGULAR, MIRRORBALL, VCROSS, HCROSS, SLICED1, SLICED2 };

// Colour that encodes the viewing direction: each channel 0.5 + 0.5 * axis.
FIRGBF DirectionColour(double x, double y, double z)
{
    // An axis runs from -1 to 1 and a channel from 0 to 1: straight ahead, (0, 0, 1), becomes
    // (0.5, 0.5, 1).
    return Rgb(static_cast<float>(0.5 + 0.5 * x), static_cast<float>(0.5 + 0.5 * y),
               static_cast<float>(0.5 + 0.5 * z));
}

// Latitude-longitude panorama whose every pixel shows its own direction.
ImagePtr DirectionPanorama(int w, int h)
{
    return MakeFloatImage(w, h, [&](int x, int s) {
        // Pixel centres are used, hence the half. The first row looks almost straight up (y near
        // 1); on the middle row u = 0.25 looks along +z and u = 0.5 along +x.
        const double u = (x + 0.5) / w, v = (s + 0.5) / h;
        return DirectionColour(-std::cos(2 * kPi * u) * std::sin(kPi * v), std::cos(kPi * v),
                               std::sin(2 * kPi * u) * std::sin(kPi * v));
    });
}

// The output pixel computed for (u, v) of a square result of side n.
const FIRGBF& PixelAtUV(FIBITMAP* img, double u, double v)
{
    const int n = static_cast<int>(FreeImage_GetWidth(img));
    const int col = std::min(n - 1, static_cast<int>(u * n));
    // Columns round down, but rows round to the nearest and step back by one, with a clamp for v
    // near 0. With n = 128, (0.5, 0.5) is column 64, row 63.
    const int line = std::max(0, std::min(n - 1, static_cast<int>(std::lround(v * n)) - 1));
    return At(img, col, line);
}

// Both images must have the same size, since the width and height of the first bound the reads
// from the second. The sum runs over three channels a pixel, so the mean is on the scale of one
// channel.
double MeanAbsDifference(FIBITMAP* a, FIBITMAP* b)
{
    const int w = static_cast<int>(FreeImage_GetWidth(a)), h = static_cast<int>(FreeImage_GetHeight(a));
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const FIRGBF &p = At(a, x, y), &q = At(b, x, y);
            sum += std::fabs(p.red - q.red) + std::fabs(p.green - q.green) + std::fabs(p.blue - q.blue);
        }
    return sum / (3.0 * w * h);
}

// A spot in a layout and what must be seen there; u and v are fractions of the output's width and
// height, with v growing with the row number.
struct Landmark
{
    int layout;
    double u, v;
    double x, y, z; // direction shown there; all 0 for a black pixel
    const char* what;
};

} // namespace

TEST(Reprojection, LayoutPixelsShowTheirGeometricDirections)
{
    const Landmark marks[] = {
        {ANGULAR, 0.5, 0.5, 0, 0, 1, "angular centre looks forward"},
        {ANGULAR, 0.5, 0.25, 0, 1, 0, "angular half radius, low scan lines: up"},
        {ANGULAR, 0.03, 0.03, 0, 0, -1, "angular corner outside the disc looks straight back"},
        {MIRRORBALL, 0.5, 0.5, 0, 0, 1, "mirror-ball centre"},
        {HCROSS, 0.125, 0.5, 0, 0, 1, "horizontal cross +z face"},
        {HCROSS, 0.375, 0.5, 1, 0, 0, "horizontal cross +x face"},
        {HCROSS, 0.625, 0.5, 0, 0, -1, "horizontal cross -z face"},
        {HCROSS, 0.875, 0.5, -1, 0, 0, "horizontal cross -x face"},
        {HCROSS, 0.375, 1.0 / 6, 0, 1, 0, "horizontal cross +y face"},
        {HCROSS, 0.375, 5.0 / 6, 0, -1, 0, "horizontal cross -y face"},
        {HCROSS, 0.125, 1.0 / 6, 0, 0, 0, "off the horizontal cross"},
        {HCROSS, 0.875, 5.0 / 6, 0, 0, 0, "off the horizontal cross"},
        {VCROSS, 1.0 / 6, 0.625, 0, 0, 1, "vertical cross +z face"},
        {VCROSS, 0.5, 0.625, 1, 0, 0, "vertical cross +x face"},
        {VCROSS, 5.0 / 6, 0.625, 0, 0, -1, "vertical cross -z face"},
        {VCROSS, 0.5, 0.375, 0, 1, 0, "vertical cross +y face"},
        {VCROSS, 0.5, 0.875, 0, -1, 0, "vertical cross -y face"},
        {VCROSS, 0.5, 0.125, -1, 0, 0, "vertical cross -x face"},
        {VCROSS, 1.0 / 6, 0.125, 0, 0, 0, "off the vertical cross"},
        {VCROSS, 5.0 / 6, 0.875, 0, 0, 0, "off the vertical cross"},
        {SLICED1, 1.0 / 12, 0.5, 0, 0, -1, "strip face 1"},
        {SLICED1, 0.25, 0.5, 1, 0, 0, "strip face 2"},
        {SLICED1, 5.0 / 12, 0.5, 0, 0, 1, "strip face 3"},
        {SLICED1, 7.0 / 12, 0.5, -1, 0, 0, "strip face 4"},
        {SLICED1, 0.75, 0.5, 0, -1, 0, "strip face 5"},
        {SLICED1, 11.0 / 12, 0.5, 0, 1, 0, "strip face 6"},
        {SLICED2, 7.0 / 12, 0.5, -1, 0, 0, "transposed strip face 4"},
        {SLICED2, 0.75, 0.5, 0, -1, 0, "transposed strip face 5"},
        {SLICED2, 11.0 / 12, 0.5, 0, 1, 0, "transposed strip face 6"},
    };
    // A square source gives a square result, which PixelAtUV needs because it takes the side from
    // the width alone.
    ImagePtr pano = DirectionPanorama(128, 128);
    for (int layout = ANGULAR; layout <= SLICED2; ++layout) {
        ImagePtr out = ReprojectImage(pano.get(), LONGLAT, layout);
        ASSERT_TRUE(out);
        ASSERT_EQ(128u, FreeImage_GetWidth(out.get()));
        for (const Landmark& m : marks) {
            if (m.layout != layout) continue;
            const FIRGBF& p = PixelAtUV(out.get(), m.u, m.v);
            // No real direction has length zero, so three zeros can stand for black; passed
            // through DirectionColour they would come out mid-grey instead.
            const FIRGBF want = (m.x == 0 && m.y == 0 && m.z == 0) ? Rgb(0, 0, 0) : DirectionColour(m.x, m.y, m.z);
            // The colour changes half as fast as the direction, so 0.08 here allows 0.16 on an
            // axis.
            EXPECT_NEAR(want.red, p.red, 0.08) << m.what;
            EXPECT_NEAR(want.green, p.green, 0.08) << m.what;
            EXPECT_NEAR(want.blue, p.blue, 0.08) << m.what;
        }
    }
    // The corners outside the mirror ball show the source's first pixel,
    // whatever layout the source has (a cross's first pixel lies off the cross).
    for (int from = LONGLAT; from <= SLICED2; ++from) {
        if (from == MIRRORBALL) continue;
        // The first pixel is overwritten below, so the long-lat case works on a clone; the
        // panorama itself must stay intact for the sources made from it in later rounds.
        ImagePtr source = from == LONGLAT ? ImagePtr(FreeImage_Clone(pano.get()))
                                          : ReprojectImage(pano.get(), LONGLAT, from);
        ASSERT_TRUE(source);
        // Painted after the source has its own layout, so that it really is that layout's first
        // pixel. The three values are exact in binary, which lets the checks below ask for
        // equality.
        At(source.get(), 0, 0) = Rgb(0.25f, 0.5f, 0.75f);
        ImagePtr ball = ReprojectImage(source.get(), from, MIRRORBALL);
        ASSERT_TRUE(ball);
        // Both spots lie 0.48 from the centre on each axis, about 0.68 away in all, and so outside
        // a disc of radius 0.5.
        for (double c : {0.02, 0.98}) {
            const FIRGBF& p = PixelAtUV(ball.get(), c, c);
            EXPECT_EQ(0.25f, p.red) << "from " << from << " corner " << c;
            EXPECT_EQ(0.5f, p.green) << "from " << from;
            EXPECT_EQ(0.75f, p.blue) << "from " << from;
        }
    }
}

// Sends a 2:1 panorama to a layout and back, and allows a mean error of 0.03 a channel for the two
// resamplings. The size must survive even where the layout is square by nature. The strips are
// left out: their sixth face does not map back onto itself, as the test of the directions shows.
TEST(Reprojection, RoundTripsThroughInvertibleLayoutsKeepThePanorama)
{
    ImagePtr pano = DirectionPanorama(256, 128);
    for (int layout : {LONGLAT, ANGULAR, MIRRORBALL, VCROSS, HCROSS}) {
        ImagePtr there = ReprojectImage(pano.get(), LONGLAT, layout);
        ASSERT_TRUE(there);
        EXPECT_EQ(256u, FreeImage_GetWidth(there.get()));
        EXPECT_EQ(128u, FreeImage_GetHeight(there.get()));
        ImagePtr back = ReprojectImage(there.get(), layout, LONGLAT);
        ASSERT_TRUE(back);
        EXPECT_LT(MeanAbsDifference(pano.get(), back.get()), 0.03) << "layout " << layout;
    }
}

TEST(Reprojection, EveryLongLatPixelFindsACubeFace)
{
    // Faces lit, the six areas off the cross black: nothing black may come back.
    ImagePtr cross = MakeFloatImage(96, 96, [](int x, int s) {
        const double u = (x + 0.5) / 96, v = (s + 0.5) / 96;
        // The cross is four faces wide and three high. The band is its middle row of four faces,
        // and the column from 0.25 to 0.5 adds the two above and below. With 96 pixels a side, the
        // face borders fall between pixels, at multiples of 24 and 32.
        const bool band = v >= 1.0 / 3 && v <= 2.0 / 3;
        return (band || (u >= 0.25 && u <= 0.5)) ? Rgb(1, 1, 1) : Rgb(0, 0, 0);
    });
    ImagePtr out = ReprojectImage(cross.get(), HCROSS, LONGLAT);
    ASSERT_TRUE(out);
    // Anything above zero passes, since a pixel near a seam may be blended with the black beside
    // it; only a direction that found no face at all comes out fully black.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) ASSERT_GT(At(out.get(), x, y).red, 0.0f) << x << "," << y;
}

TEST(Reprojection, CrossDirectionsAreExactInversesAndTheStripIsNot)
{
    // The fixed seed repeats the same run. Normalising three normally distributed values spreads
    // the directions evenly over the sphere, so that no face is favoured.
    std::mt19937 rng(7);
    std::normal_distribution<float> n01;
    int sixthFaceMisses = 0, sixthFace = 0;
    for (int i = 0; i < 200; ++i) {
        float x = n01(rng), y = n01(rng), z = n01(rng);
        NormalizeVector(x, y, z);
        float u, v, bx, by, bz;
        DirectionToHCross(x, y, z, u, v);
        // The result must be true as well: a direction always has to land on the cross, never on
        // one of its empty areas.
        ASSERT_TRUE(HCrossToDirection(u, v, bx, by, bz));
        EXPECT_NEAR(x, bx, 1e-5f);
        EXPECT_NEAR(y, by, 1e-5f);
        EXPECT_NEAR(z, bz, 1e-5f);
        DirectionToVCross(x, y, z, u, v);
        ASSERT_TRUE(VCrossToDirection(u, v, bx, by, bz));
        EXPECT_NEAR(x, bx, 1e-5f);
        EXPECT_NEAR(y, by, 1e-5f);
        EXPECT_NEAR(z, bz, 1e-5f);
        // The strip orients its sixth face (y > 0) differently in each direction.
        DirectionToSlicedMap1(x, y, z, u, v);
        SlicedMapToDirection(u, v, bx, by, bz);
        const float err = std::fabs(x - bx) + std::fabs(y - by) + std::fabs(z - bz);
        // The strip has six faces side by side, so the sixth begins at u = 5/6.
        if (u > 5.0f / 6.0f) {
            ++sixthFace;
            if (err > 1e-3f) ++sixthFaceMisses;
        } else {
            EXPECT_LT(err, 1e-4f);
        }
    }
    // Tells a sample that never reached the sixth face apart from one in which that face came back
    // right.
    EXPECT_GT(sixthFace, 0);
    // More than half is enough, which leaves room for directions where the two orientations nearly
    // agree.
    EXPECT_GT(sixthFaceMisses, sixthFace / 2);
}

TEST(Reprojection, SameLayoutKeepsSizeAndMovesRowsByAtMostOne)
{
    // A vertical ramp on a 2:1 map: the working square is 200 rows, so values
    // may move by half a source row, never more.
    ImagePtr ramp = MakeFloatImage(200, 100, [](int, int s) { return Rgb(s / 100.0f, 0, 0); });
    ImagePtr out = ReprojectImage(ramp.get(), LONGLAT, LONGLAT);
    ASSERT_TRUE(out);
    ASSERT_EQ(200u, FreeImage_GetWidth(out.get()));
    ASSERT_EQ(100u, FreeImage_GetHeight(out.get()));
    // Neighbouring rows differ by 0.01, so 0.0101 is one row and a little rounding. The ramp is
    // constant along a row, so one column stands for the rest.
    for (int s = 0; s < 100; ++s) EXPECT_NEAR(s / 100.0f, At(out.get(), 37, s).red, 0.0101f) << s;
}

TEST(Reprojection, TinyAndMissingSources)
{
    ImagePtr one = Uniform(1, 1, Rgb(0.25f, 0.5f, 0.75f));
    for (int to = LONGLAT; to <= SLICED2; ++to) {
        ImagePtr out = ReprojectImage(one.get(), LONGLAT, to);
        ASSERT_TRUE(out);
        EXPECT_EQ(1u, FreeImage_GetWidth(out.get()));
        EXPECT_EQ(1u, FreeImage_GetHeight(out.get()));
    }
    RecordingSink sink;
    EXPECT_FALSE(ReprojectImage(nullptr, LONGLAT, ANGULAR, &sink));
    // 7 is one past SLICED2, and -1 below is one before LONGLAT.
    EXPECT_FALSE(ReprojectImage(one.get(), LONGLAT, 7, &sink));
    EXPECT_FALSE(ReprojectImage(one.get(), -1, LONGLAT, &sink));
    // A refusal has to come before progress begins, or the sink would have recorded a call.
    EXPECT_TRUE(sink.calls.empty());
}

TEST(Reprojection, ReportsOneStepPerRowAndComputesTheSameWithoutASink)
{
    ImagePtr pano = DirectionPanorama(64, 32);
    RecordingSink sink;
    ImagePtr withBar = ReprojectImage(pano.get(), LONGLAT, MIRRORBALL, &sink);
    ImagePtr without = ReprojectImage(pano.get(), LONGLAT, MIRRORBALL);
    EXPECT_TRUE(SameFloatPixels(withBar.get(), without.get()));
    // 64 steps plus begin and end. The 64 x 32 source is worked on as a square of its longer side,
    // so there are 64 rows to report, not 32.
    ASSERT_EQ(66u, sink.calls.size());
    EXPECT_EQ("begin", sink.calls.front());
    EXPECT_EQ("end", sink.calls.back());
    ASSERT_EQ(64u, sink.steps.size());
    // A step gives the share done before its row: the first is 0 and the last 98.4375, so 100 is
    // not reported as a step.
    for (int i = 0; i < 64; ++i) EXPECT_DOUBLE_EQ(100.0 * i / 64, sink.steps[i]);
}

TEST(Reprojection, WrapUVBringsEveryValueIntoTheUnitInterval)
{
    // For -1e-17, subtracting the floor gives 1 - 1e-17, which rounds to exactly 1.0 and falls
    // outside the half-open interval; it has to become 0. NaN and infinity have no fraction and
    // count as 0 too.
    const struct { double in, out; } cases[] = {
        {-0.25, 0.75}, {1.25, 0.25}, {2.0, 0.0}, {-1.5, 0.5}, {3.25, 0.25}, {0.0, 0.0}, {-1e-17, 0.0},
        {-1.0, 0.0}, {0.999, 0.999}, {NAN, 0.0}, {INFINITY, 0.0},
    };
    for (const auto& c : cases) {
        double u, v;
        // The second argument gets the opposite sign, so v meets the mirrored values; for v only
        // the range is checked.
        WrapUV(c.in, -c.in, u, v);
        EXPECT_NEAR(c.out, u, 1e-12) << c.in;
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST(Reprojection, SmallVectorHelpers)
{
    double x = 3, y = 0, z = 4;
    NormalizeVector(x, y, z);
    EXPECT_DOUBLE_EQ(0.6, x);
    EXPECT_DOUBLE_EQ(0.8, z);
    double zx = 0, zy = 0, zz = 0;
    // A vector of length zero must stay zero; dividing by its length would give NaN, which fails
    // the comparison below.
    NormalizeVector(zx, zy, zz);
    EXPECT_EQ(0.0, zx + zy + zz);
    // These calls give the upper bound before the lower one.
    EXPECT_DOUBLE_EQ(2.0, ClampToRange(5.0, 2.0, -1.0));
    EXPECT_DOUBLE_EQ(-1.0, ClampToRange(-3.0, 2.0, -1.0));
    EXPECT_DOUBLE_EQ(0.5, ClampToRange(0.5, 2.0, -1.0));
}

TEST(Reprojection, PixelsThatAreNotFiniteCountAsBlack)
{
    // A NaN in the first pixel (what the mirror ball's corners show), +inf
    // and -inf inside: every pair of layouts, on a 2:1 map either way round,
    // a square and a shape stretched by the box filter, gives the result of
    // the map with those pixels black. The same pixels in a bright colour
    // change the result of every pair at some size, so each pair reads them.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const int sizes[][2] = {{24, 12}, {12, 24}, {16, 16}, {19, 11}};
    // One flag for each pair of layouts, gathered over the four sizes.
    bool read[7][7] = {};
    for (const auto& size : sizes) {
        const int W = size[0], H = size[1];
        ImagePtr clean = DirectionPanorama(W, H);
        // Clones the clean map and replaces its first pixel, its middle one and one in the upper
        // left part: on the 24 x 12 map (0, 0), (12, 6) and (8, 3).
        auto with = [&](FIRGBF a, FIRGBF b, FIRGBF c) {
            ImagePtr img(FreeImage_Clone(clean.get()));
            At(img.get(), 0, 0) = a;
            At(img.get(), W / 2, H / 2) = b;
            At(img.get(), W / 3, H / 4) = c;
            return img;
        };
        // Each pixel has one bad channel and two good ones at 0.5, so the match with the black map
        // holds only if the whole pixel is dropped, not just the bad channel.
        ImagePtr spoilt = with(Rgb(0.5f, nan, 0.5f), Rgb(inf, 0.5f, 0.5f), Rgb(0.5f, 0.5f, -inf));
        ImagePtr black = with(Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(0, 0, 0));
        ImagePtr bright = with(Rgb(7, 7, 7), Rgb(7, 7, 7), Rgb(7, 7, 7));
        for (int from = LONGLAT; from <= SLICED2; ++from)
            for (int to = LONGLAT; to <= SLICED2; ++to) {
                SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " from " + std::to_string(from) + " to " +
                             std::to_string(to));
                ImagePtr got = ReprojectImage(spoilt.get(), from, to);
                ImagePtr want = ReprojectImage(black.get(), from, to);
                ImagePtr shown = ReprojectImage(bright.get(), from, to);
                ASSERT_TRUE(got && want && shown);
                EXPECT_TRUE(OnlyFinitePixels(got.get()));
                EXPECT_TRUE(SameFloatPixels(got.get(), want.get()));
                // A small map may skip these pixels for some pair, so a difference at one size is
                // enough.
                read[from][to] |= !SameFloatPixels(shown.get(), want.get());
            }
    }
    // Without this the comparisons above could pass simply because a pair never looked at the
    // spoilt pixels.
    for (int from = LONGLAT; from <= SLICED2; ++from)
        for (int to = LONGLAT; to <= SLICED2; ++to) EXPECT_TRUE(read[from][to]) << from << " to " << to;
}
