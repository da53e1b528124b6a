// Display conversion of FreeImage images into toolkit images and bitmaps.
#include "widgets/DisplayBitmap.h"

#include "imaging/Thumbnails.h"

wxImage MakeDisplayImage(FIBITMAP* image, int width, int height)
{
    ImagePtr shown = PrepareDisplayImage(image, width, height);
    if (!shown) return wxImage();
    wxImage result(static_cast<int>(FreeImage_GetWidth(shown.get())),
                   static_cast<int>(FreeImage_GetHeight(shown.get())), false);
    if (!result.IsOk() || !CopyTopDownRGB(shown.get(), result.GetData())) return wxImage();
    return result;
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
