// Display pixels, square and corner thumbnails and icon crops.
#include "imaging/Thumbnails.h"

#include "imaging/FloatToBytes.h"
#include "imaging/Resample.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const int kPreviewWidth = 500;
const int kPreviewHeight = 250;
const int kThumbnailSide = 50;
const int kIconSide = 128;

// A new float RGB image of image at w x h (box filter, on the threads).
ImagePtr RescaleFloat(FIBITMAP* image, int w, int h)
{
    if (!image || w < 1 || h < 1) return nullptr;
    // At the image's own size nothing is resampled. TargetDisplayImages relies on this to turn its
    // already reduced pictures into float RGB.
    if (static_cast<int>(FreeImage_GetWidth(image)) == w && static_cast<int>(FreeImage_GetHeight(image)) == h)
        return CopyAsFloatRGB(image);
    const FloatRGBView source(image);
    if (!source) return nullptr;
    return RescaleFloatRGB(source.get(), w, h, FILTER_BOX);
}

} // namespace

// Fits by width first and by height only if that leaves the picture too tall. 1000 x 400 scales by
// 0.5 to 500 x 200; 1000 x 800 would be 400 high, so it scales by 0.3125 to 312 x 250. An image
// already within the limits keeps its size.
void DisplayFitSize(int w, int h, int& outW, int& outH)
{
    outW = w;
    outH = h;
    if (w > kPreviewWidth || h > kPreviewHeight) {
        const double wide = static_cast<double>(kPreviewWidth) / w;
        const int fitH = static_cast<int>(wide * h);
        // Compares the truncated height, so 1000 x 501 (250.5, cut to 250) still counts as fitting
        // by width.
        if (fitH <= kPreviewHeight) {
            outW = static_cast<int>(wide * w);
            outH = fitH;
        } else {
            const double tall = static_cast<double>(kPreviewHeight) / h;
            outW = static_cast<int>(tall * w);
            outH = static_cast<int>(tall * h);
        }
    }
    // A very flat or narrow image can truncate to 0: 5000 x 3 has a scaled height of 0.3, which
    // becomes 1 here.
    outW = std::max(1, outW);
    outH = std::max(1, outH);
}

ImagePtr PrepareDisplayImage(FIBITMAP* image, int width, int height)
{
    if (!image) return nullptr;
    // Must come before the test for negative sizes, which would otherwise reject this mode. The
    // image is turned into bytes before it is reduced, so a float image's thumbnail is made from
    // its bytes, not from its float values.
    if (width == -1 && height == -1) {
        ImagePtr bytes;
        if (FreeImage_GetImageType(image) == FIT_BITMAP) bytes.reset(FreeImage_ConvertTo24Bits(image));
        else bytes = FloatImageToBytes(image, 24);
        if (!bytes) return nullptr;
        ImagePtr thumb(FreeImage_MakeThumbnail(bytes.get(), kThumbnailSide, TRUE));
        if (thumb && FreeImage_GetBPP(thumb.get()) != 24) thumb.reset(FreeImage_ConvertTo24Bits(thumb.get()));
        return thumb;
    }
    if (width < 0 || height < 0) return nullptr;
    // One zero is enough to select the fitted size, and the other value is then ignored: (300, 0)
    // gives the same as (0, 0). Negative sizes are already out, so (0, -1) gives null.
    if (width == 0 || height == 0)
        DisplayFitSize(static_cast<int>(FreeImage_GetWidth(image)), static_cast<int>(FreeImage_GetHeight(image)),
                       width, height);
    return RescaleFloat(image, width, height);
}

bool CopyTopDownRGB(FIBITMAP* image, unsigned char* rgb)
{
    if (!image || !rgb) return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const bool isFloat = type == FIT_RGBF;
    if (!isFloat && !(type == FIT_BITMAP && FreeImage_GetBPP(image) == 24)) return false;
    const int w = static_cast<int>(FreeImage_GetWidth(image));
    const int h = static_cast<int>(FreeImage_GetHeight(image));
    // Each row writes only its own 3 * w bytes of rgb, so the ranges need no lock.
    ParallelRanges(0, h, 64, [=](int lo, int hi) {
        for (int r = lo; r < hi; ++r) {
            // The output is packed while FreeImage pads its scan lines to 4 bytes, so the two are
            // addressed separately: at width 5 a row takes 15 bytes here but 16 in the image. The
            // cast comes first so that the product is formed in size_t and cannot overflow an int.
            unsigned char* o = rgb + static_cast<size_t>(r) * w * 3;
            const BYTE* line = FreeImage_GetScanLine(image, h - 1 - r);
            if (isFloat) {
                const FIRGBF* in = reinterpret_cast<const FIRGBF*>(line);
                for (int x = 0; x < w; ++x, o += 3) {
                    o[0] = FloatToByte(in[x].red);
                    o[1] = FloatToByte(in[x].green);
                    o[2] = FloatToByte(in[x].blue);
                }
            } else {
                for (int x = 0; x < w; ++x, o += 3, line += 3) {
                    o[0] = line[FI_RGBA_RED];
                    o[1] = line[FI_RGBA_GREEN];
                    o[2] = line[FI_RGBA_BLUE];
                }
            }
        }
    });
    return true;
}

ImagePtr MakeSquareThumbnail(FIBITMAP* image, int side)
{
    if (!image || side < 1) return nullptr;
    // FALSE keeps the thumbnail in the image's own kind of samples, so float values reach
    // FloatToByte below only after the reduction.
    ImagePtr thumb(FreeImage_MakeThumbnail(image, side, FALSE));
    const FloatRGBView small(thumb.get());
    if (!small) return nullptr;
    ImagePtr square(FreeImage_Allocate(side, side, 32));
    if (!square) return nullptr;
    // Makes the whole square opaque, borders included. The copy below writes only the three
    // colours and leaves this alpha in place.
    for (int y = 0; y < side; ++y) {
        BYTE* o = FreeImage_GetScanLine(square.get(), y);
        for (int x = 0; x < side; ++x, o += 4) o[FI_RGBA_ALPHA] = 255;
    }
    const int w = std::min(side, static_cast<int>(FreeImage_GetWidth(small.get())));
    const int h = std::min(side, static_cast<int>(FreeImage_GetHeight(small.get())));
    const int ox = static_cast<int>((side - w) * 0.5);
    // Counted from the bottom scan line, so an odd remainder puts the extra row on top: for side
    // 50 and a height of 33 the offset is trunc(8.5) = 8, with 8 black rows below and 9 above.
    const int oy = static_cast<int>((side - h) * 0.5);
    for (int y = 0; y < h; ++y) {
        const FIRGBF* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(small.get(), y));
        BYTE* o = FreeImage_GetScanLine(square.get(), y + oy) + 4 * ox;
        for (int x = 0; x < w; ++x, o += 4) {
            o[FI_RGBA_RED] = FloatToByte(in[x].red);
            o[FI_RGBA_GREEN] = FloatToByte(in[x].green);
            o[FI_RGBA_BLUE] = FloatToByte(in[x].blue);
        }
    }
    return square;
}

ImagePtr PutInTopLeftCorner(FIBITMAP* picture, int side)
{
    if (!picture || side < 1) return nullptr;
    if (FreeImage_GetImageType(picture) != FIT_BITMAP || FreeImage_GetBPP(picture) != 24) return nullptr;
    ImagePtr square(FreeImage_Allocate(side, side, 24));
    if (!square) return nullptr;
    for (int y = 0; y < side; ++y) std::fill_n(FreeImage_GetScanLine(square.get(), y), 3 * side, BYTE(0));
    const int w = std::min(static_cast<int>(FreeImage_GetWidth(picture)), side);
    const int h = std::min(static_cast<int>(FreeImage_GetHeight(picture)), side);
    const int fullHeight = static_cast<int>(FreeImage_GetHeight(picture));
    // Scan line 0 is the bottom row: row y from the top of each lines up.
    for (int y = 0; y < h; ++y) {
        const BYTE* in = FreeImage_GetScanLine(picture, fullHeight - 1 - y);
        std::copy_n(in, 3 * w, FreeImage_GetScanLine(square.get(), side - 1 - y));
    }
    return square;
}

ImagePtr MakeCornerThumbnail(FIBITMAP* image, int side)
{
    if (!image || side < 1) return nullptr;
    ImagePtr thumb(FreeImage_MakeThumbnail(image, side, TRUE));
    if (!thumb) return nullptr;
    // 8-bit (grey or palette), 16- and 32-bit thumbnails all become plain BGR rows.
    if (FreeImage_GetImageType(thumb.get()) != FIT_BITMAP || FreeImage_GetBPP(thumb.get()) != 24)
        thumb.reset(FreeImage_ConvertTo24Bits(thumb.get()));
    // A failed conversion leaves thumb null, which PutInTopLeftCorner answers with null.
    return PutInTopLeftCorner(thumb.get(), side);
}

ImagePtr CropIconImage(FIBITMAP* image, int x, int y, int side)
{
    if (!image || side < 1) return nullptr;
    const int w = static_cast<int>(FreeImage_GetWidth(image));
    const int h = static_cast<int>(FreeImage_GetHeight(image));
    // Here x and y play no part. Returning early also guarantees that w - side and h - side are
    // not negative, as std::clamp below needs its lower bound not to exceed the upper.
    if (w < side || h < side) return RescaleFloat(image, kIconSide, kIconSide);

    // Rows counted from the top, as FreeImage_Copy counts them.
    const int x0 = std::clamp(x - side / 2, 0, w - side);
    // Moves the square inside the image instead of cutting it. With a height of 400 and side 100,
    // y = 380 gives 330, held to 300, and y = 20 gives -30, held to 0.
    const int y0 = std::clamp(y - side / 2, 0, h - side);
    // FreeImage_Copy leaves out the right and bottom coordinates, so this is exactly side x side
    // pixels. If it fails, RescaleFloat returns null for the null crop.
    ImagePtr crop(FreeImage_Copy(image, x0, y0, x0 + side, y0 + side));
    return RescaleFloat(crop.get(), kIconSide, kIconSide);
}

ImagePtr TargetDisplayImage(FIBITMAP* image, int width, int height)
{
    // The result has one entry per size, so front() exists. It is an lvalue, hence the move to
    // take the image out before the temporary vector is destroyed.
    return std::move(TargetDisplayImages(image, {{width, height}}).front());
}

namespace {

std::vector<ImagePtr> SeparateDisplayImages(FIBITMAP* image, const std::vector<ImageSize>& sizes)
{
    std::vector<ImagePtr> out;
    for (const ImageSize& s : sizes) out.push_back(PrepareDisplayImage(image, s.width, s.height));
    return out;
}

} // namespace

// Fills the slots of `out` that a shared reading of the image can serve and leaves the others
// null. The last loop then makes each null slot on its own, so a picture that failed on the shared
// path gets a second try from the full image.
std::vector<ImagePtr> TargetDisplayImages(FIBITMAP* image, const std::vector<ImageSize>& sizes)
{
    std::vector<ImagePtr> out(sizes.size());
    const unsigned bpp = image ? FreeImage_GetBPP(image) : 0;
    if (image && FreeImage_GetImageType(image) == FIT_BITMAP && (bpp == 24 || bpp == 32)) {
        // FreeImage's pixels, on the engine's threads, the large image read
        // once for every picture reduced from it.
        const int W = static_cast<int>(FreeImage_GetWidth(image));
        const int H = static_cast<int>(FreeImage_GetHeight(image));
        std::vector<ImageSize> reduced;
        // The index in `sizes` of each entry of `reduced`. For a 2000 x 1000 image and sizes (0,
        // 0), (-1, -1), (200, 100), `reduced` holds 500 x 250 and 200 x 100 and `of` holds 0 and
        // 2; slot 1, the small thumbnail, is left to the last loop.
        std::vector<size_t> of;
        for (size_t i = 0; i < sizes.size(); ++i) {
            ImageSize s = sizes[i];
            if (s.width == 0 || s.height == 0) DisplayFitSize(W, H, s.width, s.height);
            // One side larger than the target is enough, even if the other grows. Images at their
            // own size or only enlarged gain nothing from this step and are left to the last loop.
            if (s.width > 0 && s.height > 0 && (W > s.width || H > s.height)) {
                reduced.push_back(s);
                of.push_back(i);
            }
        }
        std::vector<ImagePtr> small = BoxRescaleImages(image, reduced);
        // The reduced picture already has its final size, so PrepareDisplayImage only converts it
        // to float RGB.
        for (size_t j = 0; j < of.size(); ++j)
            if (small[j]) out[of[j]] = PrepareDisplayImage(small[j].get(), reduced[j].width, reduced[j].height);
    } else if (image && FreeImage_GetImageType(image) == FIT_RGBF && sizes.size() > 1) {
        // A float RGB image reduced in both directions to every size is the
        // box rescale of each, read once for all.
        const int W = static_cast<int>(FreeImage_GetWidth(image));
        const int H = static_cast<int>(FreeImage_GetHeight(image));
        std::vector<ImageSize> reduced;
        for (ImageSize s : sizes) {
            if (s.width == 0 || s.height == 0) DisplayFitSize(W, H, s.width, s.height);
            // One size that is not smaller both ways, or is a (-1, -1) thumbnail, sends the whole
            // list down the separate path.
            if (s.width < 1 || s.height < 1 || s.width >= W || s.height >= H) return SeparateDisplayImages(image, sizes);
            reduced.push_back(s);
        }
        out = BoxRescaleImages(image, reduced);
    }
    // Also serves other pixel types and a single float size; a null image ends with every entry
    // null. It passes the size as asked for, so PrepareDisplayImage works out zeros and (-1, -1)
    // itself.
    for (size_t i = 0; i < sizes.size(); ++i)
        if (!out[i]) out[i] = PrepareDisplayImage(image, sizes[i].width, sizes[i].height);
    return out;
}

ImagePtr MakeSetPreview(FIBITMAP* background)
{
    if (!background) return nullptr;
    // There is no step to float RGB here, so a 24-bit background gives a 24-bit preview.
    return RescaleImage(background, kSetPreviewWidth, kSetPreviewHeight, FILTER_LANCZOS3);
}

ImagePtr LocationWindow(FIBITMAP* earthMap, float latitude, float longitude, int w, int h)
{
    if (w < 1 || h < 1) return nullptr;
    const FloatRGBView map(earthMap);
    if (!map) return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(map.get()));
    const int H = static_cast<int>(FreeImage_GetHeight(map.get()));
    if (W < 1 || H < 1) return nullptr;
    ImagePtr window(FreeImage_Allocate(w, h, 24));
    if (!window) return nullptr;
    // Floored, so the place falls on the centre pixel on either side of zero.
    const int x0 = static_cast<int>(std::floor((double(longitude) + 180.0) / 360.0 * W - w / 2));
    // May lie outside the map: latitude 90 with h = 100 gives y0 = -50, so the window's first 50
    // rows are black and its centre row, 50, shows the map's top row.
    const int y0 = static_cast<int>(std::floor((90.0 - double(latitude)) / 180.0 * H - h / 2));
    for (int j = 0; j < h; ++j) {
        BYTE* out = FreeImage_GetScanLine(window.get(), h - 1 - j);
        const int y = y0 + j; // counted from the top row
        // Rows do not wrap as columns do, since nothing lies beyond a pole.
        if (y < 0 || y >= H) {
            std::memset(out, 0, 3 * static_cast<size_t>(w));
            continue;
        }
        const FIRGBF* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(map.get(), H - 1 - y));
        for (int i = 0; i < w; ++i, out += 3) {
            // In C++ % keeps the sign of a negative column, so W is added and the remainder taken
            // again. With W = 360, column -50 gives -50, then 310; column 370 gives 10, then 370,
            // then 10.
            const FIRGBF& p = row[((x0 + i) % W + W) % W];
            out[FI_RGBA_RED] = FloatToByte(p.red);
            out[FI_RGBA_GREEN] = FloatToByte(p.green);
            out[FI_RGBA_BLUE] = FloatToByte(p.blue);
        }
    }
    // Drawn last so that it covers the map pixels around (w / 2, h / 2). The range checks clip the
    // mark in windows under 3 pixels: at h = 1 only j = 0 of -1 to 1 is drawn.
    for (int j = h / 2 - 1; j <= h / 2 + 1; ++j) {
        if (j < 0 || j >= h) continue;
        BYTE* line = FreeImage_GetScanLine(window.get(), h - 1 - j);
        for (int i = w / 2 - 1; i <= w / 2 + 1; ++i) {
            if (i < 0 || i >= w) continue;
            BYTE* p = line + 3 * i;
            p[FI_RGBA_RED] = 255;
            p[FI_RGBA_GREEN] = 0;
            p[FI_RGBA_BLUE] = 0;
        }
    }
    return window;
}
