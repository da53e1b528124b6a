// The editor's work on map images: tab thumbnails, statistics, retoned
// previews, histogram bins and the colour bar's layout.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/MapStats.h"

#include <array>
#include <cmath>
#include <vector>

class WorkProgress;

// Side of a page button's thumbnail.
constexpr int kTabThumbnailSide = 50;

// A 24-bit thumbnail whose longer side is `side` (an image already smaller
// keeps its size): FreeImage's thumbnail, float images tone mapped, every
// other type (greyscale, palette, 16-bit) converted to 24 bits. Non-finite
// float pixels are black. The rescale runs on the engine's threads where
// RescaleImage can make it (TabThumbnailOnThreads), telling `progress` (when
// not null) as it goes. Null without an image or when a step fails.
ImagePtr MakeTabThumbnail(FIBITMAP* image, int side, WorkProgress* progress = nullptr);

// Whether MakeTabThumbnail rescales `image` on the engine's threads rather
// than on the calling thread.
bool TabThumbnailOnThreads(FIBITMAP* image);

// The last step of MakeTabThumbnail for a float image: the float thumbnail
// already at its size, tone mapped to 24 bits.
ImagePtr ToneMapTabThumbnail(FIBITMAP* floatThumb);

// Statistics of a float RGB image over every pixel, rows from the top:
// shares of red, green and blue (black pixels count as share 0), the mean of
// (R + G + B) / 3, the largest and smallest 255 * (R + G + B) / 3 and where
// the first largest one lies with its colour shares. A pixel holding NaN or
// infinity counts as black. False (stats untouched) for another image type.
bool ComputeMapStats(FIBITMAP* floatRgb, MapStats& stats);

// The same statistics gathered a row at a time, so that a pass over an image
// of another type can feed them from float rows it makes as it goes. Rows
// may come in any order and from several threads at once, each row once;
// Finish gives exactly what ComputeMapStats gives for the image.
class MapStatsRows
{
public:
    MapStatsRows(int width, int height);
    // Row `row` counted from the top: width float RGB triples.
    void AddRow(int row, const float* rgb);
    // False (stats untouched) for an image without pixels.
    bool Finish(MapStats& stats) const;

    struct Row
    {
        double red = 0.0, green = 0.0, blue = 0.0, mean = 0.0;
        float maximum = 0.0f;
        int maxColumn = -1;  // -1: no pixel of the row above 0
        double peakRed = 0.0, peakGreen = 0.0, peakBlue = 0.0;
        float minimum = 0.0f;
    };

private:
    int m_width, m_height;
    double m_meanScale;
    std::vector<Row> m_rows;
};

// One retoned channel: trunc(float(x ^ exponent) * 255 * gain) clamped to
// 0..255; NaN gives 0 and +inf 255.
inline unsigned char RetoneChannel(float x, float exponent, float gain)
{
    const float p = static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(exponent)));
    const double v = static_cast<double>(p) * 255.0 * static_cast<double>(gain);
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<unsigned char>(v);
}

// The float RGB image as packed R, G, B bytes, top row first, each channel
// retoned with the exponent 1 / gamma (a gamma of 0 counts as 0.00001).
// rgb holds width * height * 3 bytes. False for another image type.
bool RetoneToRGB(FIBITMAP* floatRgb, float gamma, float gain, unsigned char* rgb);

using HistogramCounts = std::array<int, 351>;

// Background histogram: every tenth row from the top of packed R, G, B bytes,
// bin trunc((R + G + B) / 3).
void CountByteHistogram(const unsigned char* rgb, int width, int height, HistogramCounts& counts);

// Map histogram: every tenth scan line from scan line 0 of a float RGB image,
// each channel float(c ^ (1 / gamma)) * 255 * multiply, bin trunc of their
// mean, counted when it lies in 0..350.
void CountFloatHistogram(FIBITMAP* floatRgb, float gamma, float multiply, HistogramCounts& counts);

// The largest count of bins 0..lastBin.
int HistogramMaximum(const HistogramCounts& counts, int lastBin);

// The three segments (red, green, blue) of the 150-pixel colour bar.
struct ColourBarSegments
{
    int redX, redWidth, greenX, greenWidth, blueX, blueWidth;
};
ColourBarSegments ColourBarLayout(float redShare, float greenShare, float blueShare);
