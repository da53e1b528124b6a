// The float images and texels behind the OpenGL views: texel bytes and the
// square view image an opener hands to its view.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/ImageProblem.h"

#include <cstdint>
#include <string>
#include <vector>

// One colour channel as a texel byte: x * gain * 255, limited to 0..255 and
// truncated toward zero. NaN gives 0 and +inf 255.
inline std::uint8_t TexelByte(float x, float gain = 1.0f)
{
    double v = double(x) * 255.0 * double(gain);
    if (v > 255.0) v = 255.0;
    if (!(v >= 0.0)) v = 0.0; // also catches NaN
    return static_cast<std::uint8_t>(v);
}

// Texels of a float RGB image, three bytes per texel in red, green, blue order,
// rows tightly packed and row 0 the image's scan line 0 (its bottom row).
// `mirror` puts image column w-1-c in texture column c. Returns false and
// leaves `out` empty unless the image is float RGB.
bool FillTexels(FIBITMAP* rgbf, bool mirror, float gain, std::vector<std::uint8_t>& out);

// Side of the square an opener rescales its image to: the largest power of two
// strictly below `maxSide`, at least 128 and at most `cap`.
int ViewSquareSide(int maxSide, int cap);

// The square float RGB view image of `image` (box filter, aspect not kept), for
// an opener whose views take at most `cap` pixels a side. Null for an empty image.
ImagePtr MakeSquareViewImage(FIBITMAP* image, int cap);

// A rescaled float RGB copy of any image, w x h with the box filter; null when
// FreeImage cannot rescale or convert it.
ImagePtr RescaleToFloatRGB(FIBITMAP* image, int w, int h);

// Largest square sides of the openers' view images.
constexpr int kWorldMapViewCap = 2048;
constexpr int kBrowserSphereViewCap = 1024;
constexpr int kObjectMapViewCap = 4096;

// The image file at `path` (file-system encoding) loaded by its content and
// made the square view image of an opener with that cap; null when the file
// cannot be read or recognised (`problem`, when not null, tells the loader's
// reason then).
ImagePtr LoadSquareViewImage(const std::string& path, int cap, ImageProblem* problem = nullptr);

// A view's brightness gain after one wheel step: a fifth more for a positive
// rotation, a fifth less for a negative one; a gain that is not above 0
// becomes 0.001.
float StepViewGain(float gain, int wheelRotation);
