// Owning handle of a FreeImage bitmap.
#pragma once
#include "imaging/FreeImageInclude.h"

#include <memory>

// Unloads a bitmap together with the pixel memory NewImage gave it.
void ReleaseImage(FIBITMAP* dib);

struct FreeImageDeleter
{
    void operator()(FIBITMAP* dib) const { ReleaseImage(dib); }
};

// Every bitmap the program keeps lives in one of these; routines with fixed
// signatures return a raw FIBITMAP* that the caller wraps at once.
using ImagePtr = std::unique_ptr<FIBITMAP, FreeImageDeleter>;

inline ImagePtr WrapImage(FIBITMAP* dib) { return ImagePtr(dib); }

// A new bitmap of `type` (a 16-bit or float type, or FIT_BITMAP with `bpp`
// 24 or 32) with every pixel 0, laid out as FreeImage lays out its own, for an engine
// routine that fills it. FreeImage clears a new image on the calling thread,
// which for a panorama costs more than the routine: a large image here gets
// fresh zero pages, on huge pages where the system has them, that are first
// touched by the threads writing the pixels. Null when memory runs out.
ImagePtr NewImage(FREE_IMAGE_TYPE type, int width, int height, int bpp = 0);

// Maps every page of `dib`'s pixels now, two megabytes to each of the
// program's threads at a time, pixels unchanged. For a routine that writes a
// new image in columns: its threads would otherwise all wait on the same
// fresh page while one thread clears it, every few lines.
void MapImagePages(FIBITMAP* dib);

// A new float RGB copy of any image FreeImage can convert (every per-pixel
// float routine works on one), by FreeImage's rules (bytes / 255, 16-bit
// values / 65535, alpha dropped, grey into all three); float, 16-bit, 24- and
// 32-bit sources are copied on the program's threads into a NewImage. Metadata and
// resolution come along. Null when the image cannot be converted.
ImagePtr CopyAsFloatRGB(FIBITMAP* dib);

// Scan lines [first, first + height of band) of `dib` converted into `band`,
// a float RGB image as wide as `dib`, exactly as CopyAsFloatRGB converts
// them: a float copy of a large image made a band of rows at a time. False,
// band untouched, for an image without pixels, a type CopyAsFloatRGB leaves
// to FreeImage (see CopiesLinesAsFloatRGB) or a band that does not fit.
bool CopyLinesAsFloatRGB(FIBITMAP* dib, int first, FIBITMAP* band);
// The pixel types CopyAsFloatRGB converts itself, a row at a time: float
// RGB, RGBA and grey, 16-bit RGB, RGBA and grey, 24- and 32-bit.
bool CopiesLinesAsFloatRGB(FREE_IMAGE_TYPE type, unsigned bpp);

// Float RGB pixels of an image for reading only: the image itself when it
// already is float RGB (no copy of a large panorama), otherwise a converted
// copy held here. Null when the image cannot be converted.
class FloatRGBView
{
public:
    explicit FloatRGBView(FIBITMAP* dib)
    {
        if (dib && FreeImage_GetImageType(dib) == FIT_RGBF) {
            m_dib = dib;
        } else {
            m_copy = CopyAsFloatRGB(dib);
            m_dib = m_copy.get();
        }
    }
    FIBITMAP* get() const { return m_dib; }
    explicit operator bool() const { return m_dib != nullptr; }

private:
    ImagePtr m_copy;
    FIBITMAP* m_dib = nullptr;
};
