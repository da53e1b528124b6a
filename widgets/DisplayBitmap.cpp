// Display conversion of FreeImage images into toolkit images and bitmaps.
#include "widgets/DisplayBitmap.h"

#include "imaging/Thumbnails.h"

wxImage ToWxImage(FIBITMAP* image)
{
    if (!image) return wxImage();
    // The false leaves the pixels uninitialised, since the copy below fills them; if that copy
    // fails, the half-made image is dropped for an invalid one.
    wxImage result(static_cast<int>(FreeImage_GetWidth(image)), static_cast<int>(FreeImage_GetHeight(image)), false);
    if (!result.IsOk() || !CopyTopDownRGB(image, result.GetData())) return wxImage();
    return result;
}

wxImage MakeDisplayImage(FIBITMAP* image, int width, int height)
{
    // The prepared image is held here until its pixels are copied; a null one comes out as an
    // invalid wxImage.
    ImagePtr shown = PrepareDisplayImage(image, width, height);
    return ToWxImage(shown.get());
}

bool MakeDisplayBitmap(FIBITMAP* image, wxBitmap* out, int width, int height)
{
    if (!out) return false;
    const wxImage shown = MakeDisplayImage(image, width, height);
    if (!shown.IsOk()) return false;
    wxBitmap bitmap(shown);
    if (!bitmap.IsOk()) return false;
    *out = bitmap;
    return true;
}
