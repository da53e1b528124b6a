// Back plates: EXIF lens, preview and mean brightness.
#include "imaging/PlateImages.h"

#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The preview canvas is fixed at 2:1. PlatePreviewSize fits a plate into these sides and
// MakePlatePreview centres it with them, so the offsets stay at zero or above only while both use
// the same pair.
const int kPreviewWidth = 600;
const int kPreviewHeight = 300;
const double kPi = 3.14159265358979323846;

// Copies the bytes out because the tag value is an untyped pointer with no promise of alignment
// for T. Only the first element is read, and the caller must already have checked that the tag
// holds sizeof(T) bytes.
template <class T>
double First(FITAG* tag)
{
    T value;
    std::memcpy(&value, FreeImage_GetTagValue(tag), sizeof(T));
    return double(value);
}

// Numerator first, then denominator, so the tag must hold two T. A zero denominator returns false
// and leaves value as it was.
template <class T>
bool FirstRatio(FITAG* tag, double& value)
{
    T pair[2];
    std::memcpy(pair, FreeImage_GetTagValue(tag), sizeof(pair));
    if (pair[1] == 0) return false;
    value = double(pair[0]) / double(pair[1]);
    return true;
}

// A case-sensitive substring match, so a key with a prefix or suffix around the part also counts.
bool KeyHas(FITAG* tag, const char* part)
{
    const char* key = FreeImage_GetTagKey(tag);
    return key && std::strstr(key, part) != nullptr;
}

// Calls visit for every tag of one metadata model, in FreeImage's order.
template <class Visit>
void ForEachTag(FIBITMAP* image, FREE_IMAGE_MDMODEL model, Visit visit)
{
    FITAG* tag = nullptr;
    FIMETADATA* walk = FreeImage_FindFirstMetadata(model, image, &tag);
    // No handle means the model has no tags, and then there is nothing to close either.
    if (!walk) return;
    do {
        if (tag) visit(tag);
    } while (FreeImage_FindNextMetadata(walk, &tag));
    FreeImage_FindCloseMetadata(walk);
}

} // namespace

// Horizontal angle in degrees across the 36 mm width of a 35 mm film frame. A focal length of 50
// gives a ratio of 0.36 and about 39.6 degrees.
float FovFromFocalLength(float focalLength)
{
    const float ratio = 36.0f / (2.0f * focalLength);
    return 2.0f * std::atan(ratio) * float(180.0 / kPi);
}

// Reads the first element of a tag as a double, whatever its numeric type. The stored length is
// checked against the type's size before any byte is copied, and value changes only when the
// result is true.
bool TagNumber(FITAG* tag, double& value)
{
    if (!tag || !FreeImage_GetTagValue(tag) || FreeImage_GetTagCount(tag) < 1) return false;
    const DWORD length = FreeImage_GetTagLength(tag);
    auto fits = [length](size_t bytes) { return length >= bytes; };
    switch (FreeImage_GetTagType(tag)) {
    case FIDT_BYTE:
    case FIDT_UNDEFINED:
        if (!fits(1)) return false;
        value = First<uint8_t>(tag);
        return true;
    case FIDT_SBYTE:
        if (!fits(1)) return false;
        value = First<int8_t>(tag);
        return true;
    case FIDT_SHORT:
        if (!fits(2)) return false;
        value = First<uint16_t>(tag);
        return true;
    case FIDT_SSHORT:
        if (!fits(2)) return false;
        value = First<int16_t>(tag);
        return true;
    case FIDT_LONG:
    case FIDT_IFD:
        if (!fits(4)) return false;
        value = First<uint32_t>(tag);
        return true;
    case FIDT_SLONG:
        if (!fits(4)) return false;
        value = First<int32_t>(tag);
        return true;
    case FIDT_RATIONAL:
        return fits(8) && FirstRatio<uint32_t>(tag, value);
    case FIDT_SRATIONAL:
        return fits(8) && FirstRatio<int32_t>(tag, value);
    case FIDT_FLOAT:
        if (!fits(4)) return false;
        value = First<float>(tag);
        return true;
    case FIDT_DOUBLE:
        if (!fits(8)) return false;
        value = First<double>(tag);
        return true;
    case FIDT_ASCII: {
        const char* text = static_cast<const char*>(FreeImage_GetTagValue(tag));
        // The text need not end in a zero within its length, so it is cut there before strtod,
        // which would otherwise read on.
        const std::string bounded(text, strnlen(text, length));
        char* end = nullptr;
        const double read = std::strtod(bounded.c_str(), &end);
        // strtod leaves end at the start when it finds no number; trailing text is accepted, so
        // "35 mm" reads as 35.
        if (end == bounded.c_str()) return false;
        value = read;
        return true;
    }
    default:
        return false;
    }
}

PlateLens ReadPlateLens(FIBITMAP* image)
{
    PlateLens lens;
    if (!image) return lens;
    auto visit = [&lens](FITAG* tag) {
        double number = 0.0;
        // The comparison turns away zero, which EXIF uses for an unknown focal length, as well as
        // negative numbers and NaN.
        if (KeyHas(tag, "FocalLengthIn35mmFilm") && TagNumber(tag, number) && number > 0.0) {
            lens.hasFov = true;
            lens.fov = FovFromFocalLength(float(number));
        }
        if (KeyHas(tag, "CameraSettings:LongFocal") && TagNumber(tag, number) && std::isfinite(number)) {
            lens.hasDistance = true;
            lens.distance = number;
        }
    };
    // Both models go through the same visitor and a later match overwrites an earlier one, so a
    // maker note wins over the main EXIF block.
    ForEachTag(image, FIMD_EXIF_EXIF, visit);
    ForEachTag(image, FIMD_EXIF_MAKERNOTE, visit);
    return lens;
}

// Fits the plate into the preview canvas, enlarging small ones too. 6000 x 4000 gives wide = 450
// and so 450 x 300; 4000 x 1000 gives 1200, too wide, and so 600 x 150.
void PlatePreviewSize(int w, int h, int& outW, int& outH)
{
    outW = outH = 1;
    if (w < 1 || h < 1) return;
    const double wide = double(w) / double(h) * kPreviewHeight;
    if (wide <= kPreviewWidth) {
        outW = int(wide);
        outH = kPreviewHeight;
    } else {
        outW = kPreviewWidth;
        outH = int(double(h) / double(w) * kPreviewWidth);
    }
    // Truncation can reach 0 for extreme shapes: a 1 x 1000 plate gives wide = 0.3.
    outW = std::max(1, outW);
    outH = std::max(1, outH);
}

// Only shrinks, unlike PlatePreviewSize: a plate within 500 x 250 keeps its size. The smaller
// scale decides, so 2000 x 500 (0.25 against 0.5) becomes 500 x 125.
void PlateDisplaySize(int w, int h, int& outW, int& outH)
{
    outW = w;
    outH = h;
    if (w > 500 || h > 250) {
        const float sx = 500.0f / float(w);
        const float sy = 250.0f / float(h);
        if (sy > sx) {
            outW = 500;
            outH = int(float(h) * sx);
        } else {
            outW = int(float(w) * sy);
            outH = 250;
        }
    }
    outW = std::max(1, outW);
    outH = std::max(1, outH);
}

ImagePtr RescalePlate(FIBITMAP* plate, int w, int h)
{
    FloatRGBView source(plate);
    if (!source) return nullptr;
    ImagePtr scaled(FreeImage_Rescale(source.get(), std::max(1, w), std::max(1, h), FILTER_BSPLINE));
    // Passes a failed rescale on as null; only a result of another type needs the conversion
    // below.
    if (!scaled || FreeImage_GetImageType(scaled.get()) == FIT_RGBF) return scaled;
    return CopyAsFloatRGB(scaled.get());
}

ImagePtr MakePlatePreview(FIBITMAP* plate)
{
    if (!plate) return nullptr;
    int sw = 1, sh = 1;
    PlatePreviewSize(int(FreeImage_GetWidth(plate)), int(FreeImage_GetHeight(plate)), sw, sh);
    ImagePtr scaled = RescalePlate(plate, sw, sh);
    if (!scaled) return nullptr;
    sw = int(FreeImage_GetWidth(scaled.get()));
    sh = int(FreeImage_GetHeight(scaled.get()));
    ImagePtr preview = NewImage(FIT_RGBF, kPreviewWidth, kPreviewHeight);
    if (!preview) return nullptr;
    // Half the spare space goes on each side, rounded down: a 450-wide plate starts at column 75.
    const int offX = int((kPreviewWidth - sw) * 0.5);
    const int offY = int((kPreviewHeight - sh) * 0.5);
    // Rows counted from the top: preview row r takes plate row r - offY.
    for (int row = 0; row < sh && offY + row < kPreviewHeight; ++row) {
        const auto* from = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(scaled.get(), sh - 1 - row));
        auto* to = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(preview.get(), kPreviewHeight - 1 - offY - row));
        std::copy(from, from + std::min(sw, kPreviewWidth - offX), to + offX);
    }
    return preview;
}

// Mean over all pixels of the largest channel after the gain k, raised to 1 / gamma. With k = 2
// and gamma = 2, a pixel whose largest channel is 0.125 adds sqrt(0.25) = 0.5. A gamma of 1, or
// one not above 0, leaves the values linear.
double PlateMeanValue(FIBITMAP* image, float k, float gamma)
{
    FloatRGBView plate(image);
    if (!plate) return 0.0;
    const int w = int(FreeImage_GetWidth(plate.get()));
    const int h = int(FreeImage_GetHeight(plate.get()));
    if (w < 1 || h < 1) return 0.0;
    const bool power = gamma != 1.0f && gamma > 0.0f;
    const double exponent = power ? 1.0 / double(gamma) : 1.0;
    // Each row has its own slot, so threads share no sum, and adding the slots in row order
    // afterwards gives the same rounding however the rows were divided.
    std::vector<double> rowSums(size_t(h), 0.0);
    ParallelRanges(0, h, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            const auto* px = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(plate.get(), y));
            double sum = 0.0;
            for (int x = 0; x < w; ++x) {
                const float value = std::max(std::max(px[x].red * k, px[x].green * k), px[x].blue * k);
                sum += power ? std::pow(double(value), exponent) : double(value);
            }
            rowSums[size_t(y)] = sum;
        }
    });
    double total = 0.0;
    for (double s : rowSums) total += s;
    return total / (double(w) * double(h));
}

// Leaves ratio untouched when it returns false, so a caller's earlier value survives.
bool BrightnessRatio(double numerator, double denominator, float& ratio)
{
    if (numerator == 0.0 || denominator == 0.0 || !std::isfinite(numerator) || !std::isfinite(denominator))
        return false;
    const float r = float(numerator / denominator);
    // Two finite doubles can still give a quotient beyond float range, such as 1e30 / 1e-30.
    if (!std::isfinite(r)) return false;
    ratio = r;
    return true;
}
