// Threaded box and bilinear rescaling against FreeImage's own rescale and
// thumbnail, bit for bit.
#include "imaging/Resample.h"
#include "imaging/RowThreads.h"
#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using fixtures::MakeFloatImage;
using fixtures::SameFloatPixels;

// Values over many magnitudes, so that any change in the order of the sums
// shows in the last bits of the floats.
ImagePtr NoisyImage(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    return MakeFloatImage(w, h, [&](int, int) {
        const float scale = std::pow(10.0f, 4.0f * value(rng) - 2.0f);
        return FIRGBF{value(rng) * scale, value(rng) * scale, value(rng) * scale};
    });
}

struct Case
{
    int srcW, srcH, dstW, dstH;
};

TEST(RescaleFloatRGB, GivesFreeImagesBoxAndBilinearResultBitForBit)
{
    // Reductions by odd ratios (the preview fit of a panorama), by exact
    // ones, in one direction only, to a single pixel, and enlargements.
    const Case cases[] = {{1000, 500, 500, 250}, {1237, 611, 500, 247}, {701, 350, 50, 25}, {640, 320, 500, 250},
                          {300, 900, 83, 250},   {513, 257, 513, 128}, {513, 257, 100, 257}, {97, 61, 1, 1},
                          {40, 20, 123, 77},     {31, 17, 50, 9}};
    SetFinestSplits(true);
    for (const Case& c : cases) {
        ImagePtr source = NoisyImage(c.srcW, c.srcH, unsigned(c.srcW * 7 + c.dstW));
        for (const FREE_IMAGE_FILTER filter : {FILTER_BOX, FILTER_BILINEAR}) {
            ImagePtr expected(FreeImage_Rescale(source.get(), c.dstW, c.dstH, filter));
            ImagePtr got = RescaleFloatRGB(source.get(), c.dstW, c.dstH, filter);
            EXPECT_TRUE(SameFloatPixels(got.get(), expected.get()))
                << c.srcW << "x" << c.srcH << " to " << c.dstW << "x" << c.dstH << " filter " << int(filter);
        }
    }
    SetFinestSplits(false);
}

// Bytes of every value, with sharp edges where the lobes of the Lanczos
// filter overshoot past 0 and 255.
ImagePtr NoisyBytes(int w, int h, int bpp, unsigned seed)
{
    std::mt19937 rng(seed);
    ImagePtr image(FreeImage_Allocate(w, h, bpp));
    for (int y = 0; y < h; ++y) {
        BYTE* p = FreeImage_GetScanLine(image.get(), y);
        for (int i = 0; i < w * bpp / 8; ++i) p[i] = (rng() & 1) ? 255 : static_cast<BYTE>(rng() % 256);
    }
    return image;
}

// Largest difference of two images' samples (bytes or floats); -1 when their
// types or sizes differ.
double LargestDifference(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b || FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) ||
        FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return -1.0;
    const bool bytes = FreeImage_GetImageType(a) == FIT_BITMAP;
    const size_t n = bytes ? FreeImage_GetLine(a) : FreeImage_GetWidth(a) * 3;
    double largest = 0.0;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        for (size_t i = 0; i < n; ++i) {
            const double d = bytes ? std::abs(FreeImage_GetScanLine(a, y)[i] - FreeImage_GetScanLine(b, y)[i])
                                   : std::abs(reinterpret_cast<float*>(FreeImage_GetScanLine(a, y))[i] -
                                              reinterpret_cast<float*>(FreeImage_GetScanLine(b, y))[i]);
            largest = std::max(largest, d);
        }
    return largest;
}

TEST(RescaleImage, LanczosOnTheThreadsGivesFreeImagesResultBitForBit)
{
    // The set preview's 600 x 300 from panoramas of odd and exact ratios,
    // enlargements and one axis alone.
    const Case cases[] = {{1237, 611, 600, 300}, {1200, 600, 600, 300}, {300, 150, 600, 300},
                          {600, 97, 600, 300},   {97, 31, 40, 7},       {5, 3, 600, 300}};
    SetFinestSplits(true);
    for (const Case& c : cases) {
        const unsigned seed = unsigned(c.srcW * 3 + c.srcH);
        ImagePtr floats = NoisyImage(c.srcW, c.srcH, seed);
        ImagePtr expected(FreeImage_Rescale(floats.get(), c.dstW, c.dstH, FILTER_LANCZOS3));
        EXPECT_TRUE(SameFloatPixels(RescaleImage(floats.get(), c.dstW, c.dstH, FILTER_LANCZOS3).get(), expected.get()))
            << c.srcW << "x" << c.srcH;
        for (const int bpp : {24, 32}) {
            ImagePtr bytes = NoisyBytes(c.srcW, c.srcH, bpp, seed);
            ImagePtr want(FreeImage_Rescale(bytes.get(), c.dstW, c.dstH, FILTER_LANCZOS3));
            ImagePtr got = RescaleImage(bytes.get(), c.dstW, c.dstH, FILTER_LANCZOS3);
            const double d = LargestDifference(got.get(), want.get());
            EXPECT_EQ(d, 0.0) << c.srcW << "x" << c.srcH << " " << bpp;
        }
    }
    SetFinestSplits(false);
    EXPECT_EQ(RescaleImage(nullptr, 600, 300, FILTER_LANCZOS3), nullptr);
}

TEST(RescaleFloatRGB, PixelsThatAreNotFiniteCountAsBlack)
{
    // An infinity where a window's edge weight is zero (which still
    // multiplies its pixel), a NaN and a -inf: every rescale, and the box
    // rescales the import's scaled images come from, gives FreeImage's
    // result for the image with those pixels black, and only finite values.
    // Reductions, an enlargement (its columns first), one axis alone and the
    // same size.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    ImagePtr black = NoisyImage(300, 150, 5);
    const int spots[][2] = {{17, 40}, {200, 99}, {299, 0}};
    for (const auto& s : spots) fixtures::At(black.get(), s[0], s[1]) = FIRGBF{0.0f, 0.0f, 0.0f};
    ImagePtr spoilt(FreeImage_Clone(black.get()));
    fixtures::At(spoilt.get(), 17, 40) = FIRGBF{inf, -1.0f, 0.0f};
    fixtures::At(spoilt.get(), 200, 99) = FIRGBF{2.0f, nan, 3.0f};
    fixtures::At(spoilt.get(), 299, 0) = FIRGBF{1.0f, 1.0f, -inf};
    const Case cases[] = {{300, 150, 71, 33}, {300, 150, 500, 100}, {300, 150, 300, 40}, {300, 150, 120, 150},
                          {300, 150, 300, 150}};
    for (const Case& c : cases)
        for (const FREE_IMAGE_FILTER filter : {FILTER_BOX, FILTER_BILINEAR}) {
            SCOPED_TRACE(std::to_string(c.dstW) + "x" + std::to_string(c.dstH) + " filter " + std::to_string(filter));
            ImagePtr expected(FreeImage_Rescale(black.get(), c.dstW, c.dstH, filter));
            ImagePtr got = RescaleFloatRGB(spoilt.get(), c.dstW, c.dstH, filter);
            EXPECT_TRUE(fixtures::OnlyFinitePixels(got.get()));
            EXPECT_TRUE(SameFloatPixels(got.get(), expected.get()));
            if (filter != FILTER_BOX) continue;
            EXPECT_TRUE(SameFloatPixels(BoxRescaleToFloat(spoilt.get(), c.dstW, c.dstH).get(), expected.get()));
            EXPECT_TRUE(SameFloatPixels(RemakeFromSource(spoilt.get(), c.dstW, c.dstH).get(), expected.get()));
        }
}

TEST(RescaleFloatRGB, RefusesWhatItCannotMake)
{
    ImagePtr source = NoisyImage(10, 10, 1);
    EXPECT_EQ(RescaleFloatRGB(source.get(), 0, 5, FILTER_BOX), nullptr);
    EXPECT_EQ(RescaleFloatRGB(source.get(), 5, -1, FILTER_BILINEAR), nullptr);
    EXPECT_EQ(RescaleFloatRGB(nullptr, 5, 5, FILTER_BOX), nullptr);
    ImagePtr bytes(FreeImage_Allocate(10, 10, 24));
    EXPECT_EQ(RescaleFloatRGB(bytes.get(), 5, 5, FILTER_BOX), nullptr);
}

TEST(ThumbnailSize, MatchesFreeImagesThumbnail)
{
    const Case cases[] = {{1000, 500, 0, 0}, {333, 1000, 0, 0}, {49, 20, 0, 0}, {50, 10, 0, 0},
                          {51, 51, 0, 0},    {2000, 1, 0, 0},   {75, 74, 0, 0}};
    for (const Case& c : cases) {
        ImagePtr source = NoisyImage(c.srcW, c.srcH, 3);
        ImagePtr thumb(FreeImage_MakeThumbnail(source.get(), 50, FALSE));
        ASSERT_TRUE(thumb);
        int w = 0, h = 0;
        ThumbnailSize(c.srcW, c.srcH, 50, w, h);
        EXPECT_EQ(w, int(FreeImage_GetWidth(thumb.get()))) << c.srcW << "x" << c.srcH;
        EXPECT_EQ(h, int(FreeImage_GetHeight(thumb.get()))) << c.srcW << "x" << c.srcH;
        if (w != c.srcW || h != c.srcH) {
            ImagePtr ours = RescaleFloatRGB(source.get(), w, h, FILTER_BILINEAR);
            EXPECT_TRUE(SameFloatPixels(ours.get(), thumb.get())) << c.srcW << "x" << c.srcH;
        }
    }
}

} // namespace
