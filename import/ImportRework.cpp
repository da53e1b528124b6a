// Reading the import's choices and fields, and the image steps of reworking a target.
#include "import/ImportRework.h"

#include "imaging/Resample.h"
#include "imaging/ColourMeasures.h"
#include "imaging/FloatToBytes.h"
#include "imaging/RowThreads.h"
#include "imaging/Thumbnails.h"
#include "import/ImportTargets.h"
#include "sets/ValueParsers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

int Width(FIBITMAP* image) { return static_cast<int>(FreeImage_GetWidth(image)); }
int Height(FIBITMAP* image) { return static_cast<int>(FreeImage_GetHeight(image)); }

template <typename Name>
int LastOf(const wxString& text, const Name* names, int count)
{
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const wxString name(names[i]);
        if (!name.empty() && text.find(name) != wxString::npos) found = i;
    }
    return found;
}

} // namespace

int LastNameIn(const wxString& text, const char* const* names, int count) { return LastOf(text, names, count); }
int LastNameIn(const wxString& text, const wxString* names, int count) { return LastOf(text, names, count); }

bool SizeOfChoice(int item, int refW, int refH, int& w, int& h)
{
    static const int fixed[6][2] = {{4096, 2048}, {2048, 1024}, {1024, 512}, {512, 256}, {360, 180}, {256, 128}};
    if (item < 1 || item > 11) return false;
    if (item <= 5) {
        // "full", "1/2", "1/4", "1/8", "1/16"
        w = refW >> (item - 1);
        h = refH >> (item - 1);
    } else {
        w = fixed[item - 6][0];
        h = fixed[item - 6][1];
    }
    w = std::max(1, w);
    h = std::max(1, h);
    return true;
}

int FieldInteger(const wxString& text) { return LeadingInt(text); }

double FieldNumber(const wxString& text) { return LeadingDecimal(text); }

wxString FixedDecimalPrefix(double value, size_t chars) { return DecimalText(value).Left(chars); }

bool PickedSourcePoint(int W, int H, int cw, int ch, double x, double y, int& px, int& py)
{
    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0) return false;
    const double fx = W * (x / cw);
    const double fy = H * (y / ch);
    if (!(fx >= 0.0 && fy >= 0.0 && fx < W && fy < H)) return false;
    px = static_cast<int>(fx);
    py = static_cast<int>(fy);
    return true;
}

bool UsablePixels(FIBITMAP* image)
{
    if (!image || !FreeImage_HasPixels(image) || Width(image) < 1 || Height(image) < 1) return false;
    switch (FreeImage_GetImageType(image)) {
    case FIT_BITMAP:
    case FIT_UINT16:
    case FIT_RGB16:
    case FIT_RGBA16:
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF: return true;
    default: return false;
    }
}

ImagePtr ScaleImage(FIBITMAP* image, int w, int h)
{
    if (!image || w < 1 || h < 1) return nullptr;
    if (FreeImage_GetImageType(image) == FIT_RGBF) return RescaleFloatRGB(image, w, h, FILTER_BOX);
    return ImagePtr(FreeImage_Rescale(image, w, h, FILTER_BOX));
}

ImagePtr RemakeFromSource(FIBITMAP* source, int w, int h)
{
    if (!source || w < 1 || h < 1) return nullptr;
    if (w == Width(source) && h == Height(source)) return CopyAsFloatRGB(source);
    return BoxRescaleToFloat(source, w, h);
}

ImagePtr TargetDisplayImage(FIBITMAP* image, int width, int height)
{
    const unsigned bpp = image ? FreeImage_GetBPP(image) : 0;
    if (image && FreeImage_GetImageType(image) == FIT_BITMAP && (bpp == 24 || bpp == 32)) {
        const int W = Width(image), H = Height(image);
        int w = width, h = height;
        if (w == 0 || h == 0) DisplayFitSize(W, H, w, h);
        if (w > 0 && h > 0 && (W > w || H > h)) {
            ImagePtr small(FreeImage_Rescale(image, w, h, FILTER_BOX));
            if (small) return PrepareDisplayImage(small.get(), w, h);
        }
    }
    return PrepareDisplayImage(image, width, height);
}

bool CanTransferColour(FIBITMAP* source, FIBITMAP* background)
{
    if (!source || !background) return false;
    return Width(source) == Width(background) || Height(source) == Height(background);
}

double TransferGamma(double gamma) { return gamma > 0.0 ? gamma : 1.0; }

bool TransferHueSaturation(FIBITMAP* source, FIBITMAP* background, double gamma, bool hue, bool saturation)
{
    if (!CanTransferColour(source, background) || FreeImage_GetImageType(source) != FIT_RGBF) return false;
    // The background's colours as bytes, whatever its pixel type.
    ImagePtr converted;
    FIBITMAP* bytes = background;
    if (FreeImage_GetImageType(background) != FIT_BITMAP) {
        converted = FloatImageToBytes(background, 24);
        bytes = converted.get();
    } else if (FreeImage_GetBPP(background) != 24 && FreeImage_GetBPP(background) != 32) {
        converted.reset(FreeImage_ConvertTo24Bits(background));
        bytes = converted.get();
    }
    if (!bytes) return false;
    const int step = static_cast<int>(FreeImage_GetBPP(bytes) / 8);
    const int W = Width(source), H = Height(source);
    const int bgW = Width(bytes), bgH = Height(bytes);
    gamma = TransferGamma(gamma);

    // Each byte value raised to the gamma once.
    float powered[256];
    for (int i = 0; i < 256; ++i) powered[i] = static_cast<float>(std::pow(static_cast<double>(i), gamma));

    ParallelRanges(0, H, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            FIRGBF* s = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(source, y));
            // Past the background's edge the colour read last stays: the end
            // of this row, or past its last row the end of that last row.
            const int by = std::min(y, bgH - 1);
            const int lastX = std::min(W, bgW) - 1;
            const BYTE* line = FreeImage_GetScanLine(bytes, by);
            for (int x = 0; x < W; ++x) {
                const int bx = y < bgH ? std::min(x, bgW - 1) : lastX;
                const BYTE* b = line + static_cast<size_t>(bx) * step;
                float bh, bs, bv, sh, ss, sv;
                RgbToHsv(powered[b[FI_RGBA_RED]], powered[b[FI_RGBA_GREEN]], powered[b[FI_RGBA_BLUE]], bh, bs, bv);
                RgbToHsv(s[x].red, s[x].green, s[x].blue, sh, ss, sv);
                HsvToRgb(hue ? bh : sh, saturation ? bs : ss, sv, s[x].red, s[x].green, s[x].blue);
            }
        }
    });
    return true;
}
