// The preview frame's pictures.
#include "browser/BrowserPreviews.h"

#include "imaging/FloatToBytes.h"
#include "imaging/ViewImage.h"
#include "widgets/DisplayBitmap.h"

#include <algorithm>
#include <cmath>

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
    const ImagePtr fitted = fitW == w && fitH == h ? CopyAsFloatRGB(image) : RescaleToFloatRGB(image, fitW, fitH);
    return ToWxImage(fitted.get());
}

wxImage LocationPicture(FIBITMAP* earthMap, float latitude, float longitude)
{
    const FloatRGBView map(earthMap);
    if (!map) return wxImage();
    const int w = static_cast<int>(FreeImage_GetWidth(map.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(map.get()));
    if (w < 1 || h < 1) return wxImage();
    // Floored, so the place falls on pixel (128, 64) on either side of zero.
    const int x0 = static_cast<int>(std::floor((double(longitude) + 180.0) / 360.0 * w - kPreviewWidth / 2));
    const int y0 = static_cast<int>(std::floor((90.0 - double(latitude)) / 180.0 * h - kPreviewHeight / 2));
    wxImage window(kPreviewWidth, kPreviewHeight, true);
    unsigned char* out = window.GetData();
    for (int j = 0; j < kPreviewHeight; ++j, out += 3 * kPreviewWidth) {
        const int y = y0 + j; // counted from the top row
        if (y < 0 || y >= h) continue;
        const FIRGBF* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(map.get(), h - 1 - y));
        for (int i = 0; i < kPreviewWidth; ++i) {
            const FIRGBF& p = row[((x0 + i) % w + w) % w];
            out[3 * i] = FloatToByte(p.red);
            out[3 * i + 1] = FloatToByte(p.green);
            out[3 * i + 2] = FloatToByte(p.blue);
        }
    }
    for (int j = kPreviewHeight / 2 - 1; j <= kPreviewHeight / 2 + 1; ++j)
        for (int i = kPreviewWidth / 2 - 1; i <= kPreviewWidth / 2 + 1; ++i) window.SetRGB(i, j, 255, 0, 0);
    return window;
}
