// The hue and saturation transfer of the import's reworking.
#include "imaging/HueSaturationTransfer.h"

#include "imaging/ColourMeasures.h"
#include "imaging/FloatToBytes.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>

namespace {

int Width(FIBITMAP* image) { return static_cast<int>(FreeImage_GetWidth(image)); }
int Height(FIBITMAP* image) { return static_cast<int>(FreeImage_GetHeight(image)); }

} // namespace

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
        converted = FloatImageToBytes(background, 24, true);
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
