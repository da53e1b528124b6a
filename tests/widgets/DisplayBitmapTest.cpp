// Display bitmaps: sizes of the three modes, upright rows, RGB channel order
// from float and byte images, and a failed conversion that keeps the old bitmap.
#include "imaging/ImageHandle.h"
#include "tests/support/TestSupport.h"
#include "widgets/DisplayBitmap.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

namespace {

// 2 x 2: red at scan line 1 column 0 (top-left on screen), green top right,
// blue bottom left, grey bottom right.
ImagePtr FloatCorners()
{
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, 2, 2));
    FIRGBF* top = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), 1));
    FIRGBF* bottom = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), 0));
    top[0] = {1, 0, 0};
    // Above 1.0 on purpose: the expected green is 255, so the conversion has to clamp the value
    // and not let it wrap.
    top[1] = {0, 1.5f, 0};
    bottom[0] = {0, 0, 1};
    // 0.5 * 255 is 127.5, which must come out as 127, the grey that ByteCorners stores directly.
    bottom[1] = {0.5f, 0.5f, 0.5f};
    return img;
}

// The same picture as FloatCorners in 24-bit form, so that one table in ExpectCorners serves both
// sources.
ImagePtr ByteCorners()
{
    ImagePtr img(FreeImage_Allocate(2, 2, 24));
    auto set = [&](int x, int y, BYTE r, BYTE g, BYTE b) {
        // Three bytes a pixel; the FI_RGBA_ offsets give each channel's place in FreeImage's byte
        // order, which differs between platforms.
        BYTE* p = FreeImage_GetScanLine(img.get(), y) + 3 * x;
        p[FI_RGBA_RED] = r;
        p[FI_RGBA_GREEN] = g;
        p[FI_RGBA_BLUE] = b;
    };
    set(0, 1, 255, 0, 0);
    set(1, 1, 0, 255, 0);
    set(0, 0, 0, 0, 255);
    set(1, 0, 127, 127, 127);
    return img;
}

// The bitmap's pixels as drawn into a memory DC.
wxImage Drawn(const wxBitmap& bitmap)
{
    wxBitmap target(bitmap.GetWidth(), bitmap.GetHeight(), 24);
    {
        // The inner block ends the DC's life, and so releases the bitmap, before its pixels are
        // read.
        wxMemoryDC dc(target);
        dc.DrawBitmap(bitmap, 0, 0);
    }
    return target.ConvertToImage();
}

// The ASSERT leaves just this helper, so a bad image fails the test but the caller goes on to its
// next case.
void ExpectCorners(const wxImage& img, const char* label)
{
    ASSERT_TRUE(img.IsOk()) << label;
    const struct
    {
        int x, y, r, g, b;
    } px[] = {{0, 0, 255, 0, 0}, {1, 0, 0, 255, 0}, {0, 1, 0, 0, 255}, {1, 1, 127, 127, 127}};
    for (const auto& p : px) {
        EXPECT_EQ(p.r, img.GetRed(p.x, p.y)) << label << " " << p.x << "," << p.y;
        EXPECT_EQ(p.g, img.GetGreen(p.x, p.y)) << label << " " << p.x << "," << p.y;
        EXPECT_EQ(p.b, img.GetBlue(p.x, p.y)) << label << " " << p.x << "," << p.y;
    }
}

} // namespace

TEST(DisplayBitmap, UprightAndInRgbOrderFromFloatAndBytes)
{
    ImagePtr floats = FloatCorners();
    ImagePtr bytes = ByteCorners();
    const struct
    {
        // Borrowed pointers: floats and bytes own the images and outlive the table.
        FIBITMAP* image;
        int w, h;
        const char* label;
    } cases[] = {
        {floats.get(), 2, 2, "float exact"}, {floats.get(), 0, 0, "float preview"}, {floats.get(), -1, -1, "float thumbnail"},
        {bytes.get(), 2, 2, "byte exact"},   {bytes.get(), 0, 0, "byte preview"},   {bytes.get(), -1, -1, "byte thumbnail"},
    };
    for (const auto& c : cases) {
        wxBitmap bitmap;
        ASSERT_TRUE(MakeDisplayBitmap(c.image, &bitmap, c.w, c.h)) << c.label;
        ASSERT_TRUE(bitmap.IsOk()) << c.label;
        EXPECT_EQ(2, bitmap.GetWidth()) << c.label;
        ExpectCorners(Drawn(bitmap), c.label);
        ExpectCorners(MakeDisplayImage(c.image, c.w, c.h), c.label);
    }
}

TEST(DisplayBitmap, ModeSizes)
{
    ImagePtr pano(FreeImage_AllocateT(FIT_RGBF, 1000, 400));
    const struct
    {
        // For the 1000 x 400 source, 0, 0 gives half size and -1, -1 a twentieth, both still 5:2,
        // while a positive size is taken as given even if it distorts.
        int w, h, outW, outH;
    } cases[] = {{0, 0, 500, 200}, {50, 50, 50, 50}, {128, 128, 128, 128}, {-1, -1, 50, 20}};
    for (const auto& c : cases) {
        wxBitmap bitmap;
        ASSERT_TRUE(MakeDisplayBitmap(pano.get(), &bitmap, c.w, c.h)) << c.w;
        EXPECT_EQ(c.outW, bitmap.GetWidth()) << c.w;
        EXPECT_EQ(c.outH, bitmap.GetHeight()) << c.w;
    }
}

TEST(DisplayBitmap, NoResultKeepsTheOldBitmap)
{
    ImagePtr pano(FreeImage_AllocateT(FIT_RGBF, 40, 20));
    // 7 x 5 matches neither the source nor a requested size, so a replaced bitmap would show in
    // the checks below.
    wxBitmap old(7, 5, 24);
    EXPECT_FALSE(MakeDisplayBitmap(nullptr, &old, 0, 0));
    EXPECT_FALSE(MakeDisplayBitmap(pano.get(), &old, -3, 10));
    EXPECT_FALSE(MakeDisplayBitmap(pano.get(), nullptr, 0, 0));
    EXPECT_EQ(7, old.GetWidth());
    EXPECT_EQ(5, old.GetHeight());
    EXPECT_FALSE(MakeDisplayImage(nullptr, 0, 0).IsOk());

    // A new bitmap replaces the old one without the caller freeing it.
    ASSERT_TRUE(MakeDisplayBitmap(pano.get(), &old, 0, 0));
    // The preview mode leaves a 40 pixel wide image at its own width; it does not enlarge it.
    EXPECT_EQ(40, old.GetWidth());
}
