// Float images to 24- or 32-bit images by the program's truncating conversion.
#include "imaging/FloatToBytes.h"

#include "imaging/FinitePixels.h"
#include "imaging/RowThreads.h"

// Turns a picture into bytes in one pass: FloatRGBView supplies it as float RGB, and ranges of
// rows are then converted into a new image. Each range writes only its own rows, so the ranges
// share nothing they change.
ImagePtr FloatImageToBytes(FIBITMAP* image, unsigned bpp, bool nonFiniteBlack)
{
    if (!image || (bpp != 24 && bpp != 32)) return nullptr;
    const FloatRGBView source(image);
    if (!source) return nullptr;
    const int w = static_cast<int>(FreeImage_GetWidth(source.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(source.get()));
    ImagePtr out = NewImage(FIT_BITMAP, w, h, static_cast<int>(bpp));
    if (!out) return nullptr;
    const int step = static_cast<int>(bpp / 8);
    FIBITMAP* src = source.get();
    FIBITMAP* dst = out.get();
    ParallelRanges(0, h, 64, [=](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            const FIRGBF* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(src, y));
            BYTE* o = FreeImage_GetScanLine(dst, y);
            for (int x = 0; x < w; ++x, o += step) {
                // One bad channel blackens the whole pixel. Without the flag each channel stands
                // alone: (NaN, 0.5, 1.0) becomes 0, 127, 255.
                const bool black = nonFiniteBlack && !FinitePixel(&in[x].red);
                o[FI_RGBA_RED] = black ? 0 : FloatToByte(in[x].red);
                o[FI_RGBA_GREEN] = black ? 0 : FloatToByte(in[x].green);
                o[FI_RGBA_BLUE] = black ? 0 : FloatToByte(in[x].blue);
                if (step == 4) o[FI_RGBA_ALPHA] = 255;
            }
        }
    });
    return out;
}
