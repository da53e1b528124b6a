// Float-to-byte conversion of pixel values and of whole float images, the one
// rule used wherever float pixels become bytes: trunc(x * 255) clamped to 0..255.
#pragma once
#include "imaging/ImageHandle.h"

// NaN gives 0 and +inf 255, so no out-of-range value reaches an int conversion.
inline BYTE FloatToByte(double x)
{
    const double v = x * 255.0;
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<BYTE>(v);
}

// A new 24- or 32-bit image (alpha 255) of any image FreeImage can convert to
// float RGB, each channel through FloatToByte; null for another bpp or when the
// image cannot be converted. FreeImage's own 24/32-bit conversions return null
// for float images, so every float-to-byte image conversion goes through here.
// With nonFiniteBlack, a pixel with NaN or an infinity in a channel is black.
ImagePtr FloatImageToBytes(FIBITMAP* image, unsigned bpp, bool nonFiniteBlack = false);
