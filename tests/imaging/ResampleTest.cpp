// Threaded box and bilinear rescaling against FreeImage's own rescale and
// thumbnail, bit for bit.
#include "imaging/Resample.h"
#include "imaging/MapImages.h"
#include "imaging/RowThreads.h"
#include "imaging/WorkProgress.h"
#include "tests/imaging/FloatImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <mutex>
#include <vector>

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

// An image of any type whose samples are often at the ends of their range,
// so that the filters' overshoot meets the clamps, and otherwise anywhere
// in it (floats over many magnitudes). Palettes: the grey ramp, a reversed
// one, or colours.
enum class Palette { kGrey, kReversedGrey, kColours };

struct ImageKind
{
    const char* name;
    FREE_IMAGE_TYPE type;
    int bpp;
    Palette palette;
};

const ImageKind kKinds[] = {
    {"8-bit grey", FIT_BITMAP, 8, Palette::kGrey},
    {"8-bit reversed grey", FIT_BITMAP, 8, Palette::kReversedGrey},
    {"8-bit colours", FIT_BITMAP, 8, Palette::kColours},
    {"24-bit", FIT_BITMAP, 24, Palette::kGrey},
    {"32-bit", FIT_BITMAP, 32, Palette::kGrey},
    {"16-bit grey", FIT_UINT16, 16, Palette::kGrey},
    {"48-bit RGB", FIT_RGB16, 48, Palette::kGrey},
    {"64-bit RGBA", FIT_RGBA16, 64, Palette::kGrey},
    {"float grey", FIT_FLOAT, 32, Palette::kGrey},
    {"float RGB", FIT_RGBF, 96, Palette::kGrey},
    {"float RGBA", FIT_RGBAF, 128, Palette::kGrey},
};

ImagePtr NoisySamples(const ImageKind& kind, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    ImagePtr image(kind.type == FIT_BITMAP ? FreeImage_Allocate(w, h, kind.bpp) : FreeImage_AllocateT(kind.type, w, h));
    if (kind.bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image.get());
        for (int i = 0; i < 256; ++i) {
            const BYTE v = BYTE(kind.palette == Palette::kReversedGrey ? 255 - i : i);
            palette[i] = kind.palette == Palette::kColours ? RGBQUAD{BYTE(i), BYTE(rng()), BYTE(255 - i), 0}
                                                           : RGBQUAD{v, v, v, 0};
        }
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        if (kind.type == FIT_FLOAT || kind.type == FIT_RGBF || kind.type == FIT_RGBAF) {
            float* p = reinterpret_cast<float*>(line);
            for (int i = 0; i < w * kind.bpp / 32; ++i) p[i] = unit(rng) * std::pow(10.0f, 4.0f * unit(rng) - 2.0f);
        } else if (kind.type != FIT_BITMAP) {
            WORD* p = reinterpret_cast<WORD*>(line);
            for (int i = 0; i < w * kind.bpp / 16; ++i) p[i] = (rng() % 3) ? WORD(rng() & 1 ? 65535 : 0) : WORD(rng());
        } else {
            for (int i = 0; i < w * kind.bpp / 8; ++i) line[i] = (rng() % 3) ? BYTE(rng() & 1 ? 255 : 0) : BYTE(rng());
        }
    }
    return image;
}

// Whether two images have the same type, depth, size, samples and palette.
bool SameImage(FIBITMAP* a, FIBITMAP* b)
{
    if (!fixtures::SameLines(a, b)) return false;
    const unsigned colours = FreeImage_GetColorsUsed(a);
    return colours == FreeImage_GetColorsUsed(b) &&
           (colours == 0 ||
            std::memcmp(FreeImage_GetPalette(a), FreeImage_GetPalette(b), colours * sizeof(RGBQUAD)) == 0);
}

TEST(RescaleImage, GivesFreeImagesResultForEveryTypeBitForBit)
{
    // Odd reductions (a thumbnail of a panorama), one axis alone, to one
    // pixel, enlargements in either order of the passes, and the same size.
    const Case cases[] = {{1001, 333, 50, 17}, {257, 999, 13, 50}, {513, 257, 513, 128}, {513, 257, 100, 257},
                          {97, 61, 1, 1},      {40, 20, 123, 77},  {31, 17, 50, 9},      {23, 19, 23, 19}};
    SetFinestSplits(true);
    for (const ImageKind& kind : kKinds)
        for (const Case& c : cases) {
            ImagePtr source = NoisySamples(kind, c.srcW, c.srcH, unsigned(c.srcW * 5 + c.dstH));
            for (const FREE_IMAGE_FILTER filter : {FILTER_BOX, FILTER_BILINEAR, FILTER_LANCZOS3}) {
                ImagePtr want(FreeImage_Rescale(source.get(), c.dstW, c.dstH, filter));
                ImagePtr got = RescaleImage(source.get(), c.dstW, c.dstH, filter);
                EXPECT_TRUE(SameImage(got.get(), want.get())) << kind.name << " " << c.srcW << "x" << c.srcH << " to "
                                                              << c.dstW << "x" << c.dstH << " filter " << int(filter);
            }
        }
    SetFinestSplits(false);
}

// A byte image whose box sums of every `taps` pixels in a row end on a half
// (sum = taps * k + taps / 2 for an even `taps`): the double sums in order
// round either way there, by their last bits.
ImagePtr HalfwaySums(int w, int h, int bpp, int taps, unsigned seed)
{
    std::mt19937 rng(seed);
    ImagePtr image(FreeImage_Allocate(w, h, bpp));
    const int channels = bpp / 8;
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (int x0 = 0; x0 + taps <= w; x0 += taps)
            for (int k = 0; k < channels; ++k) {
                int sum = 0;
                for (int x = x0; x < x0 + taps; ++x) sum += line[channels * x + k] = BYTE(rng() % 200);
                // What is missing to the next half, spread from the last pixel back.
                int missing = ((taps / 2 - sum) % taps + taps) % taps;
                for (int x = x0 + taps - 1; missing > 0; --x) {
                    BYTE& v = line[channels * x + k];
                    const int add = std::min(missing, 255 - v);
                    v = BYTE(v + add);
                    missing -= add;
                }
            }
    }
    return image;
}

TEST(BoxRescaleImages, GiveEachSizesRescaleBitForBit)
{
    // The view and tab picture of a wide image, byte sums that end on halves
    // (in the row pass alone, then with the column pass), a size as wide as
    // the source, an enlargement and one size alone; float RGB images whose
    // other sizes come from the bands of the widest, or (too wide, or as
    // high as the source) each by itself.
    struct
    {
        int bpp, w, h;
        bool halfway;
        std::vector<ImageSize> sizes;
    } cases[] = {
        {24, 1001, 333, false, {{500, 166}, {50, 50}}},
        {32, 1001, 333, false, {{500, 166}, {50, 50}}},
        {24, 600, 12, true, {{100, 12}, {100, 2}, {50, 6}}},
        {32, 600, 12, true, {{100, 12}, {300, 4}}},
        {24, 3000, 8, true, {{10, 8}, {30, 1}}},
        {24, 120, 60, false, {{120, 30}, {60, 30}}},
        {24, 40, 20, false, {{123, 77}, {20, 10}}},
        {24, 600, 12, true, {{100, 3}}},
        {96, 1001, 333, false, {{500, 166}, {50, 50}}},
        {96, 3000, 140, false, {{400, 20}, {30, 7}, {20, 3}}},
        {96, 300, 140, false, {{200, 20}, {150, 70}}},
        {96, 300, 140, false, {{200, 140}, {20, 7}}},
    };
    SetFinestSplits(true);
    for (const auto& c : cases) {
        const int taps = c.w / c.sizes.front().width;
        const ImageKind& kind = kKinds[c.bpp == 24 ? 3 : c.bpp == 32 ? 4 : 9];
        ImagePtr source = c.halfway ? HalfwaySums(c.w, c.h, c.bpp, taps, unsigned(c.w))
                                    : NoisySamples(kind, c.w, c.h, unsigned(c.w + c.bpp));
        const std::vector<ImagePtr> got = BoxRescaleImages(source.get(), c.sizes);
        ASSERT_EQ(got.size(), c.sizes.size());
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const ImageSize s = c.sizes[i];
            ImagePtr want(FreeImage_Rescale(source.get(), s.width, s.height, FILTER_BOX));
            EXPECT_TRUE(SameImage(got[i].get(), want.get()))
                << c.bpp << "-bit " << c.w << "x" << c.h << " to " << s.width << "x" << s.height;
        }
    }
    SetFinestSplits(false);
    ImagePtr small(FreeImage_Allocate(10, 10, 24));
    const std::vector<ImagePtr> none = BoxRescaleImages(small.get(), {{5, 5}, {0, 5}});
    EXPECT_TRUE(none[0]);
    EXPECT_FALSE(none[1]);
}

TEST(BoxRescaleImages, TakeTheFloatMaximaOfFinitePixelsOnTheWay)
{
    // The largest values in the first and last rows and in a row that holds
    // an infinity, and larger ones in pixels that are not finite, which
    // count for nothing; sizes read together, then ones that are not (the
    // maxima are not taken).
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const int h : {140, 37}) {
        ImagePtr source = NoisySamples(kKinds[9], 3000, h, unsigned(h));
        fixtures::At(source.get(), 5, 0) = FIRGBF{0.0f, 700.0f, -5.0f};
        fixtures::At(source.get(), 2999, h - 1) = FIRGBF{800.0f, 0.0f, 0.0f};
        fixtures::At(source.get(), 17, h / 2) = FIRGBF{1e30f, inf, 1.0f};
        fixtures::At(source.get(), 18, h / 2 + 1) = FIRGBF{nan, 0.0f, 9e9f};
        fixtures::At(source.get(), 1000, h / 2) = FIRGBF{0.0f, 0.0f, 650.0f};
        float want[3] = {0.0f, 0.0f, 0.0f};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 3000; ++x) {
                const FIRGBF p = fixtures::At(source.get(), x, y);
                if (!std::isfinite(p.red) || !std::isfinite(p.green) || !std::isfinite(p.blue)) continue;
                want[0] = std::max(want[0], p.red);
                want[1] = std::max(want[1], p.green);
                want[2] = std::max(want[2], p.blue);
            }
        const std::vector<ImageSize> sizes = {{500, h / 2}, {50, 9}, {30, 3}};
        PixelMaxima maxima;
        SetFinestSplits(h == 37);
        const std::vector<ImagePtr> got = BoxRescaleImages(source.get(), sizes, &maxima);
        SetFinestSplits(false);
        ASSERT_TRUE(maxima.made) << h;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(maxima.max[k], want[k]) << h << " channel " << k;
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_TRUE(SameFloatPixels(
                got[i].get(), RescaleFloatRGB(source.get(), sizes[i].width, sizes[i].height, FILTER_BOX).get()))
                << h << " size " << i;
        BoxRescaleImages(source.get(), {{2000, 10}, {1000, 5}}, &maxima);
        EXPECT_FALSE(maxima.made);
    }
}

// FreeImage's own thumbnail in 24 bits, by the tab's conversions: floats
// made float RGB by the engine and tone mapped, single-channel 16-bit scaled
// to 8 bits first.
ImagePtr FreeImagesTabThumbnail(FIBITMAP* image, int side)
{
    ImagePtr thumb(FreeImage_MakeThumbnail(image, side, FALSE));
    if (!thumb) return nullptr;
    switch (FreeImage_GetImageType(image)) {
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF: {
        ImagePtr rgbf = CopyAsFloatRGB(thumb.get());
        return ImagePtr(FreeImage_ToneMapping(rgbf.get(), FITMO_DRAGO03));
    }
    case FIT_UINT16: {
        ImagePtr bytes(FreeImage_ConvertToStandardType(thumb.get(), TRUE));
        return ImagePtr(FreeImage_ConvertTo24Bits(bytes.get()));
    }
    default:
        return FreeImage_GetBPP(thumb.get()) == 24 ? std::move(thumb) : ImagePtr(FreeImage_ConvertTo24Bits(thumb.get()));
    }
}

TEST(TabThumbnail, IsFreeImagesThumbnailForEveryTypeBitForBit)
{
    // Wide, tall, exactly the side, one side below it, both below it (a
    // copy), and a height that rounds to nothing.
    const Case sizes[] = {{1001, 333, 0, 0}, {257, 999, 0, 0}, {50, 50, 0, 0},
                          {73, 49, 0, 0},    {49, 20, 0, 0},   {5000, 3, 0, 0}};
    SetFinestSplits(true);
    for (const ImageKind& kind : kKinds)
        for (const Case& c : sizes) {
            ImagePtr source = NoisySamples(kind, c.srcW, c.srcH, unsigned(c.srcH * 3 + kind.bpp));
            ImagePtr want = FreeImagesTabThumbnail(source.get(), kTabThumbnailSide);
            ImagePtr got = MakeTabThumbnail(source.get(), kTabThumbnailSide);
            EXPECT_TRUE(SameImage(got.get(), want.get())) << kind.name << " " << c.srcW << "x" << c.srcH;
        }
    SetFinestSplits(false);
}

// Every fraction a pass reports, in the order the reports came.
struct ReportedProgress : WorkProgress
{
    ReportedProgress()
    {
        added = [this] {
            const std::lock_guard<std::mutex> hold(lock);
            seen.push_back(Fraction());
        };
    }
    std::mutex lock;
    std::vector<double> seen;
};

TEST(RescaleImage, TellsItsProgressAsItsRowsAreDone)
{
    // Both orders of the passes, a single pass, and the float RGB and 16-bit
    // passes: the whole is reached in many steps, each further on.
    const Case cases[] = {{1001, 333, 50, 17}, {40, 20, 123, 77}, {513, 257, 100, 257}};
    SetFinestSplits(true);
    for (const int kind : {6, 9})
        for (const Case& c : cases) {
            ImagePtr source = NoisySamples(kKinds[kind], c.srcW, c.srcH, 9);
            ReportedProgress progress;
            ASSERT_TRUE(RescaleImage(source.get(), c.dstW, c.dstH, FILTER_BILINEAR, &progress));
            const std::vector<double>& seen = progress.seen;
            EXPECT_GE(seen.size(), size_t(std::min(c.srcH, c.dstH))) << kKinds[kind].name << " " << c.srcW;
            EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
            EXPECT_GT(seen.front(), 0.0);
            EXPECT_DOUBLE_EQ(seen.back(), 1.0) << kKinds[kind].name << " " << c.srcW;
        }
    SetFinestSplits(false);
}

// Rows of `groups` runs of `taps` pixels (a box of that many taps, each
// weighted by an inexact 1 / taps) that sum to `taps` times a point halfway
// between two floats, where the double sums in order round either way by
// their last bits; zeros, a negative group, and power-of-two results too.
// With `pairs` the rows come in equal pairs.
ImagePtr HalfwayFloatSums(int taps, int groups, int h, bool pairs, unsigned seed)
{
    std::mt19937 rng(seed);
    ImagePtr source = MakeFloatImage(taps * groups, h, [](int, int) { return FIRGBF{0.0f, 0.0f, 0.0f}; });
    for (int y = 0; y < h; ++y) {
        float* line = reinterpret_cast<float*>(FreeImage_GetScanLine(source.get(), y));
        if (pairs && y % 2 == 1) {
            std::memcpy(line, FreeImage_GetScanLine(source.get(), y - 1), 12 * static_cast<size_t>(taps * groups));
            continue;
        }
        for (int g = 0; g < groups; ++g)
            for (int k = 0; k < 3; ++k) {
                float* p = line + 3 * taps * g + k;
                if ((g + k) % 17 == 0) continue; // all zero
                const double u = std::ldexp(1.0, -23);
                const double x = (g % 13 == 0) ? 1.0 : 1.25 + double(rng() % (1 << 20)) * u;
                std::vector<double> t(static_cast<size_t>(taps));
                for (;;) {
                    // Half steps of u, an odd count of them for an odd number of
                    // taps, so that the last tap can come out a float.
                    t[0] = 0.75 + double(2 * (rng() % (1 << 18)) + taps % 2) * u / 2;
                    double rest = taps * x + taps * u / 2 - t[0];
                    for (int i = 1; i + 1 < taps; ++i) rest -= t[i] = x + double(int(rng() % 4096) - 2048) * u;
                    t[taps - 1] = rest;
                    if (double(float(rest)) == rest) break;
                }
                const double sign = g % 7 == 3 ? -1.0 : 1.0;
                for (int i = 0; i < taps; ++i) p[3 * i] = float(sign * t[i]);
            }
    }
    return source;
}

TEST(RescaleFloatRGB, BoxSumsOnFloatRoundingEdgesGiveFreeImagesResult)
{
    const int h = 6;
    ImagePtr source = HalfwayFloatSums(5, 100, h, false, 11);
    for (const Case& c : {Case{500, h, 100, h}, Case{500, h, 100, 2}}) {
        ImagePtr expected(FreeImage_Rescale(source.get(), c.dstW, c.dstH, FILTER_BOX));
        EXPECT_TRUE(SameFloatPixels(RescaleFloatRGB(source.get(), c.dstW, c.dstH, FILTER_BOX).get(), expected.get()))
            << c.dstW << "x" << c.dstH;
    }
}

TEST(BoxRescaleImages, SideSumsOnFloatRoundingEdgesGiveFreeImagesResult)
{
    // The narrow size read beside the wide one, its boxes of ten taps on
    // rounding edges; the rows in equal pairs, so that halving the height
    // keeps the row pass's bits.
    ImagePtr source = HalfwayFloatSums(10, 100, 8, true, 12);
    const std::vector<ImageSize> sizes = {{500, 4}, {100, 4}};
    PixelMaxima maxima;
    const std::vector<ImagePtr> got = BoxRescaleImages(source.get(), sizes, &maxima);
    ASSERT_TRUE(maxima.made);
    for (size_t i = 0; i < sizes.size(); ++i) {
        ImagePtr want(FreeImage_Rescale(source.get(), sizes[i].width, sizes[i].height, FILTER_BOX));
        EXPECT_TRUE(SameFloatPixels(got[i].get(), want.get())) << sizes[i].width;
    }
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
    // 150 x 140 goes by bands of two rows, which share source rows.
    const Case cases[] = {{300, 150, 71, 33}, {300, 150, 500, 100}, {300, 150, 300, 40}, {300, 150, 120, 150},
                          {300, 150, 300, 150}, {300, 150, 150, 140}};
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

TEST(RescaleFloatRGB, FewTapsARowOrColumnGiveTheSumsInOrder)
{
    // Reductions by two and by three (two and three taps a pixel, in the
    // rows and in the columns), ratios between (runs of two and three taps
    // beside each other), one axis alone, box and bilinear enlargements (one
    // and two taps), at sizes that end a run at each place, down to one
    // pixel. Blocks of -0.0 (a sum in order starts from 0.0, so they give
    // +0.0) and negative values; an infinity, a NaN and a -inf, in rows that
    // also hold pixels of few taps, count as black.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{34, 22, 17, 11}, {16, 8, 8, 4}, {2, 2, 1, 1},  {27, 12, 9, 4},  {29, 13, 17, 7},
                          {11, 10, 11, 4},  {10, 6, 5, 6}, {5, 3, 13, 7}, {1, 1, 3, 2},   {3, 9, 1, 3},
                          {41, 7, 20, 7},   {6, 41, 6, 20}};
    for (const Case& c : cases) {
        std::mt19937 rng(unsigned(c.srcW * 31 + c.srcH));
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        ImagePtr black = MakeFloatImage(c.srcW, c.srcH, [&](int x, int y) {
            if ((x / 2 + y / 2) % 3 == 0) return FIRGBF{-0.0f, -0.0f, -0.0f};
            auto value = [&] { return (unit(rng) < 0.3f ? -1.0f : 1.0f) * std::pow(10.0f, 4.0f * unit(rng) - 2.0f); };
            return FIRGBF{value(), value(), value()};
        });
        ImagePtr spoilt(FreeImage_Clone(black.get()));
        const int spots[][2] = {{c.srcW / 2, 0}, {c.srcW - 1, c.srcH / 2}, {0, c.srcH - 1}};
        const FIRGBF bad[] = {{1.0f, inf, 2.0f}, {nan, 0.5f, 0.5f}, {-inf, -inf, 3.0f}};
        for (int i = 0; i < 3; ++i) {
            fixtures::At(spoilt.get(), spots[i][0], spots[i][1]) = bad[i];
            fixtures::At(black.get(), spots[i][0], spots[i][1]) = FIRGBF{0.0f, 0.0f, 0.0f};
        }
        for (const FREE_IMAGE_FILTER filter : {FILTER_BOX, FILTER_BILINEAR}) {
            SCOPED_TRACE(std::to_string(c.srcW) + "x" + std::to_string(c.srcH) + " to " + std::to_string(c.dstW) + "x" +
                         std::to_string(c.dstH) + " filter " + std::to_string(filter));
            ImagePtr expected(FreeImage_Rescale(black.get(), c.dstW, c.dstH, filter));
            EXPECT_TRUE(SameFloatPixels(RescaleFloatRGB(spoilt.get(), c.dstW, c.dstH, filter).get(), expected.get()));
            if (c.dstW >= c.srcW) continue;
            // The band read's passes: with non-finite values kept, they
            // run into the sums as in FreeImage's own rescale.
            const FloatRowRescale rows(c.srcW, c.dstW, filter);
            ImagePtr across = NewImage(FIT_RGBF, c.dstW, c.srcH);
            std::vector<float> spare;
            for (int y = 0; y < c.srcH; ++y)
                rows.Row(reinterpret_cast<const float*>(FreeImage_GetScanLine(spoilt.get(), y)),
                         reinterpret_cast<float*>(FreeImage_GetScanLine(across.get(), y)), false, spare);
            ImagePtr kept(FreeImage_Rescale(spoilt.get(), c.dstW, c.dstH, filter));
            if (c.dstH != c.srcH) across = RescaleColumnsFloatRGB(across.get(), c.dstH, filter, false);
            EXPECT_TRUE(SameFloatPixels(across.get(), kept.get()));
        }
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
