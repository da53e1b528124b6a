// Texel conversion and the opener squares of the OpenGL views.
#include "imaging/ViewImage.h"

#include "imaging/Resample.h"

#include "imaging/ImageFiles.h"

// Turns images into what the OpenGL views take: a square float RGB image, and texel bytes made
// from float RGB pixels at a given gain. Loading a file leads into squaring, which picks one side
// from the longer edge and rescales both edges to it. The functions share no state and report
// failure as a null image or false.
bool FillTexels(FIBITMAP* rgbf, bool mirror, float gain, std::vector<std::uint8_t>& out)
{
    // Cleared before the check, so a refused image cannot leave texels of an earlier call behind.
    out.clear();
    if (!rgbf || FreeImage_GetImageType(rgbf) != FIT_RGBF) return false;
    const unsigned w = FreeImage_GetWidth(rgbf);
    const unsigned h = FreeImage_GetHeight(rgbf);
    // Widened before multiplying, so the product is not cut to 32 bits where size_t is wider.
    out.resize(size_t(w) * h * 3);
    std::uint8_t* dst = out.data();
    for (unsigned y = 0; y < h; ++y) {
        const FIRGBF* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(rgbf, int(y)));
        if (mirror) {
            for (unsigned c = 0; c < w; ++c, dst += 3) {
                const FIRGBF& p = row[w - 1 - c];
                dst[0] = TexelByte(p.red, gain);
                dst[1] = TexelByte(p.green, gain);
                dst[2] = TexelByte(p.blue, gain);
            }
        } else {
            for (unsigned c = 0; c < w; ++c, dst += 3) {
                dst[0] = TexelByte(row[c].red, gain);
                dst[1] = TexelByte(row[c].green, gain);
                dst[2] = TexelByte(row[c].blue, gain);
            }
        }
    }
    return true;
}

int ViewSquareSide(int maxSide, int cap)
{
    // With a cap of 2048, maxSide 1025 gives 1024, but 1024 gives 512 because the comparison is
    // strict.
    int side = 128;
    while (side * 2 < maxSide && side * 2 <= cap) side *= 2;
    // Takes effect only for a cap below 128, since the loop never doubles past the cap.
    return side > cap ? cap : side;
}

ImagePtr RescaleToFloatRGB(FIBITMAP* image, int w, int h)
{
    if (!image || w < 1 || h < 1) return nullptr;
    if (FreeImage_GetWidth(image) < 1 || FreeImage_GetHeight(image) < 1) return nullptr;
    // Other types are rescaled in their own type first, so only w x h pixels need converting to
    // float.
    if (FreeImage_GetImageType(image) == FIT_RGBF) return RescaleFloatRGB(image, w, h, FILTER_BOX);
    ImagePtr scaled(FreeImage_Rescale(image, w, h, FILTER_BOX));
    if (!scaled) return nullptr;
    // Converting a float RGB image clones it, so the result is always a new bitmap.
    return ImagePtr(FreeImage_ConvertToRGBF(scaled.get()));
}

ImagePtr MakeSquareViewImage(FIBITMAP* image, int cap)
{
    if (!image) return nullptr;
    const int w = int(FreeImage_GetWidth(image));
    const int h = int(FreeImage_GetHeight(image));
    if (w < 1 || h < 1) return nullptr;
    const int side = ViewSquareSide(w > h ? w : h, cap);
    return RescaleToFloatRGB(image, side, side);
}

ImagePtr LoadSquareViewImage(const std::string& path, int cap, ImageProblem* problem)
{
    ImagePtr loaded = LoadImageFile(path, nullptr, problem);
    if (!loaded) return nullptr;
    return MakeSquareViewImage(loaded.get(), cap);
}

float StepViewGain(float gain, int wheelRotation)
{
    // A step up and one down do not cancel: 1 becomes 1.2, then 0.96.
    if (wheelRotation > 0) gain = float(gain + gain * 0.2);
    else if (wheelRotation < 0) gain = float(gain - gain * 0.2);
    // Written negated to catch NaN too; a gain of 0 could never grow again by multiplying.
    if (!(gain > 0.0f)) gain = 0.001f;
    return gain;
}
