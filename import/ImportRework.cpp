// Reading the import's choices and fields when a target is reworked.
#include "import/ImportRework.h"

#include "sets/ValueParsers.h"

#include <algorithm>

namespace {

int Width(FIBITMAP* image) { return static_cast<int>(FreeImage_GetWidth(image)); }
int Height(FIBITMAP* image) { return static_cast<int>(FreeImage_GetHeight(image)); }

// Runs through the whole list instead of stopping at the first hit, so that a longer name listed
// after one it contains wins: with "A" at 0 and "AB" at 1, the text "AB" gives 1.
template <typename Name>
int LastOf(const wxString& text, const Name* names, int count)
{
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const wxString name(names[i]);
        // An empty name would be found in any text, so it is ruled out first.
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

// The text is cut, not rounded: 12.999 with 4 characters gives "12.9".
wxString FixedDecimalPrefix(double value, size_t chars) { return DecimalText(value).Left(chars); }

bool PickedSourcePoint(int W, int H, int cw, int ch, double x, double y, int& px, int& py)
{
    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0) return false;
    const double fx = W * (x / cw);
    const double fy = H * (y / ch);
    // Tested before the cast, since -0.5 would truncate to a valid 0. The negated form also turns
    // away NaN, for which each comparison is false.
    if (!(fx >= 0.0 && fy >= 0.0 && fx < W && fy < H)) return false;
    px = static_cast<int>(fx);
    py = static_cast<int>(fy);
    return true;
}

bool UsablePixels(FIBITMAP* image)
{
    // FreeImage can hold an image loaded as a header only, which has a size but no pixels.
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
