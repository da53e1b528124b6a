// Owning handle of a FreeImage bitmap.
#pragma once
#include "imaging/FreeImageInclude.h"

#include <memory>

struct FreeImageDeleter
{
    void operator()(FIBITMAP* dib) const
    {
        if (dib) FreeImage_Unload(dib);
    }
};

// Every bitmap the program keeps lives in one of these; routines with fixed
// signatures return a raw FIBITMAP* that the caller wraps at once.
using ImagePtr = std::unique_ptr<FIBITMAP, FreeImageDeleter>;

inline ImagePtr WrapImage(FIBITMAP* dib) { return ImagePtr(dib); }

// A new float RGB copy of any image FreeImage can convert (every per-pixel
// float routine works on one); null when it cannot.
inline ImagePtr CopyAsFloatRGB(FIBITMAP* dib)
{
    if (!dib) return nullptr;
    return ImagePtr(FreeImage_ConvertToRGBF(dib));
}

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
