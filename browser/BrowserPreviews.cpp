// The preview frame's pictures.
#include "browser/BrowserPreviews.h"

#include "imaging/Thumbnails.h"
#include "imaging/ViewImage.h"
#include "widgets/DisplayBitmap.h"

#include <algorithm>

// Scales by the width first and turns to the height only when that result is too tall. A 1024 x
// 256 image gives 256 / 1024 * 256 = 64, so 256 x 64; a 256 x 512 one gives 512, above 128, so the
// height rules and it becomes 64 x 128. Both sides must be above zero, since they are divisors.
void PreviewFitSize(int w, int h, int& outW, int& outH)
{
    outW = w;
    outH = h;
    if (w <= kPreviewWidth && h <= kPreviewHeight) return;
    const int fittedHeight = static_cast<int>(double(kPreviewWidth) / w * h);
    if (fittedHeight <= kPreviewHeight) {
        outW = kPreviewWidth;
        outH = std::max(1, fittedHeight);
    } else {
        outW = std::max(1, static_cast<int>(double(kPreviewHeight) / h * w));
        outH = kPreviewHeight;
    }
}

wxImage PreviewPicture(FIBITMAP* image)
{
    if (!image) return wxImage();
    const int w = static_cast<int>(FreeImage_GetWidth(image));
    const int h = static_cast<int>(FreeImage_GetHeight(image));
    if (w < 1 || h < 1) return wxImage();
    int fitW = 0, fitH = 0;
    PreviewFitSize(w, h, fitW, fitH);
    // An image that already fits is only converted, which spares it a resampling.
    const ImagePtr fitted = fitW == w && fitH == h ? CopyAsFloatRGB(image) : RescaleToFloatRGB(image, fitW, fitH);
    return ToWxImage(fitted.get());
}

wxImage LocationPicture(FIBITMAP* earthMap, float latitude, float longitude)
{
    const ImagePtr window = LocationWindow(earthMap, latitude, longitude, kPreviewWidth, kPreviewHeight);
    return ToWxImage(window.get());
}
