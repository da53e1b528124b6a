// Tab thumbnails, statistics, retoned previews, histogram bins and the colour bar.
#include "imaging/MapImages.h"

#include "imaging/ByteCurve.h"
#include "imaging/FinitePixels.h"
#include "imaging/FloatToBytes.h"
#include "imaging/Resample.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A float thumbnail tone mapped the way FreeImage's own converting thumbnail
// does, after NaN, infinite and negative values (which its tone mapper would
// carry into an int conversion) are made black.
ImagePtr ToneMapThumbnail(FIBITMAP* thumb)
{
    // The cleaning below writes into this copy, so the caller's thumbnail keeps its values.
    ImagePtr rgbf = CopyAsFloatRGB(thumb);
    if (!rgbf) return nullptr;
    const int w = static_cast<int>(FreeImage_GetWidth(rgbf.get()));
    const int h = static_cast<int>(FreeImage_GetHeight(rgbf.get()));
    float brightest = 0.0f;
    for (int y = 0; y < h; ++y) {
        float* p = reinterpret_cast<float*>(FreeImage_GetScanLine(rgbf.get(), y));
        // A row holds three floats per pixel, so the loop runs over channels and leaves any
        // padding at the row's end alone.
        for (int i = 0; i < 3 * w; ++i) {
            if (!std::isfinite(p[i]) || p[i] < 0.0f) p[i] = 0.0f;
            brightest = std::max(brightest, p[i]);
        }
    }
    // The tone mapper divides by the brightest value; a black picture stays black.
    if (brightest <= 0.0f) {
        ImagePtr black(FreeImage_Allocate(w, h, 24));
        if (!black) return nullptr;
        for (int y = 0; y < h; ++y) std::fill_n(FreeImage_GetScanLine(black.get(), y), 3 * w, BYTE(0));
        return black;
    }
    return ImagePtr(FreeImage_ToneMapping(rgbf.get(), FITMO_DRAGO03));
}

} // namespace

// MakeTabThumbnail picks its road by this answer, and ReadMapFile asks it too, to decide whether
// the thumbnail may run beside the preview pass.
bool TabThumbnailOnThreads(FIBITMAP* image)
{
    return RescalesOnThreads(image, FILTER_BILINEAR);
}

ImagePtr MakeTabThumbnail(FIBITMAP* image, int side, WorkProgress* progress)
{
    if (!image || side < 1) return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const int W = static_cast<int>(FreeImage_GetWidth(image));
    const int H = static_cast<int>(FreeImage_GetHeight(image));
    ImagePtr thumb;
    // One side reaching `side` is enough: with a side of 50, a 100 x 30 picture can go to the
    // threads, while 40 x 30 is left to FreeImage.
    if ((W >= side || H >= side) && TabThumbnailOnThreads(image)) {
        // FreeImage's bilinear thumbnail, on the threads (a float RGB one
        // with its pixels that are not finite black).
        int w = 0, h = 0;
        ThumbnailSize(W, H, side, w, h);
        thumb = RescaleImage(image, w, h, FILTER_BILINEAR, progress);
    } else {
        // FALSE keeps the source's pixel type, so float pictures still reach ToneMapThumbnail
        // unconverted. `progress` is not told on this road.
        thumb.reset(FreeImage_MakeThumbnail(image, side, FALSE));
    }
    if (!thumb) return nullptr;
    switch (type) {
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        return ToneMapThumbnail(thumb.get());
    case FIT_BITMAP:
        // The depth is asked of the thumbnail, not of the source, because a rescale can turn a
        // palette picture into 24 bits.
        if (FreeImage_GetBPP(thumb.get()) == 24) return thumb;
        return ImagePtr(FreeImage_ConvertTo24Bits(thumb.get()));
    case FIT_RGB16:
    case FIT_RGBA16:
        return ImagePtr(FreeImage_ConvertTo24Bits(thumb.get()));
    default: {
        // Single-channel integer and double images: scaled to 8 bits first.
        ImagePtr standard(FreeImage_ConvertToStandardType(thumb.get(), TRUE));
        if (!standard) return nullptr;
        return ImagePtr(FreeImage_ConvertTo24Bits(standard.get()));
    }
    }
}

// Entry for MakeMapImagesByBands, which builds the float thumbnail from its own row and column
// passes. A null from a failed column pass comes back as null.
ImagePtr ToneMapTabThumbnail(FIBITMAP* floatThumb)
{
    if (!floatThumb) return nullptr;
    return ToneMapThumbnail(floatThumb);
}

bool ComputeMapStats(FIBITMAP* floatRgb, MapStats& stats)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF) return false;
    const int w = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int h = static_cast<int>(FreeImage_GetHeight(floatRgb));
    if (w < 1 || h < 1) return false;
    MapStatsRows rows(w, h);
    // Each row fills a slot of its own in `rows`, so the threads need no lock. Row 0 is the top of
    // the picture, which is scan line h - 1.
    ParallelRanges(0, h, 16, [&](int lo, int hi) {
        for (int row = lo; row < hi; ++row)
            rows.AddRow(row, reinterpret_cast<const float*>(FreeImage_GetScanLine(floatRgb, h - 1 - row)));
    });
    return rows.Finish(stats);
}

// Each row's partial statistics are combined in row order by Finish, so that
// a threaded pass gives exactly the single-threaded result.
MapStatsRows::MapStatsRows(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_meanScale(1.0 / (3.0 * static_cast<double>(m_width) * static_cast<double>(m_height))),
      m_rows(m_width > 0 ? static_cast<size_t>(m_height) : 0)
{
}

// Touches only the slot of `row`, so different rows may be added at once and in any order; adding
// a row again replaces it. `rgb` must hold three floats for each column.
void MapStatsRows::AddRow(int row, const float* rgb)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    Row& r = m_rows[static_cast<size_t>(row)];
    r = Row();
    for (int x = 0; x < m_width; ++x, rgb += 3) {
        float px[3];
        ReadFinitePixel(rgb, px);
        const double red = px[0], green = px[1], blue = px[2];
        const double sum = red + green + blue;
        const float s = static_cast<float>(sum);
        // The pixel's brightness on a 0 to 255 scale: (1, 0.5, 0) has the sum 1.5 and gives 127.5.
        const float e = static_cast<float>(255.0 * static_cast<double>(s) / 3.0);
        // A black pixel has no colour shares, and the test avoids dividing by zero. Finish still
        // counts it among the pixels, so a half black picture has shares adding up to about 0.5.
        if (s > 0.0f) {
            r.red += red / s;
            r.green += green / s;
            r.blue += blue / s;
        }
        // The scale already holds 1 / (3 x width x height), so Finish only adds the rows up. Two
        // pixels with sums 3 and 0 give 3 / 6 = 0.5.
        r.mean += static_cast<double>(s) * m_meanScale;
        // The strict test keeps the leftmost of equally bright pixels; the one in Finish likewise
        // keeps the topmost row.
        if (e > r.maximum) {
            r.maximum = e;
            r.maxColumn = x;
            r.peakRed = red / s;
            r.peakGreen = green / s;
            r.peakBlue = blue / s;
        }
        // The first pixel seeds the minimum, whatever value the row started with.
        if (x == 0 || e < r.minimum) r.minimum = e;
    }
}

// Call it once the AddRow calls have returned, since it reads the slots without a lock. Without
// rows it returns false and leaves `stats` untouched.
bool MapStatsRows::Finish(MapStats& stats) const
{
    if (m_rows.empty()) return false;
    const int w = m_width, h = m_height;
    double red = 0.0, green = 0.0, blue = 0.0, mean = 0.0;
    MapStats out;
    out.minimum = m_rows[0].minimum;
    for (int row = 0; row < h; ++row) {
        const Row& r = m_rows[static_cast<size_t>(row)];
        red += r.red;
        green += r.green;
        blue += r.blue;
        mean += r.mean;
        if (r.maxColumn >= 0 && r.maximum > out.maximum) {
            out.maximum = r.maximum;
            // The peak is given as fractions from the top-left corner, taken at the pixel's near
            // edge: column 512 of 1024 is 0.5, and 1 is not reached.
            out.peakU = static_cast<double>(r.maxColumn) / w;
            out.peakV = static_cast<double>(row) / h;
            out.peakRed = r.peakRed;
            out.peakGreen = r.peakGreen;
            out.peakBlue = r.peakBlue;
        }
        out.minimum = std::min(out.minimum, r.minimum);
    }
    const double pixels = static_cast<double>(w) * static_cast<double>(h);
    out.redShare = static_cast<float>(red / pixels);
    out.blueShare = static_cast<float>(blue / pixels);
    out.greenShare = static_cast<float>(green / pixels);
    out.mean = static_cast<float>(mean);
    out.mean2 = out.mean;
    stats = out;
    return true;
}

// `rgb` must have room for width x height x 3 bytes; rows are written from the top, without
// padding, in red, green, blue order.
bool RetoneToRGB(FIBITMAP* floatRgb, float gamma, float gain, unsigned char* rgb)
{
    if (!floatRgb || !rgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF) return false;
    if (gamma == 0.0f) gamma = 0.00001f;
    const float exponent = static_cast<float>(1.0 / static_cast<double>(gamma));
    const int w = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int h = static_cast<int>(FreeImage_GetHeight(floatRgb));
    // The retone rises with its input for a positive exponent and gain: a
    // table then gives its bytes without a power per channel.
    std::unique_ptr<ByteCurve> table;
    if (exponent > 0.0f && gain > 0.0f && static_cast<long>(w) * h >= ByteCurve::kWorthwhilePixels) {
        table = std::make_unique<ByteCurve>(0.0f, [=](float x) { return RetoneChannel(x, exponent, gain); });
        if (!table->Usable()) table.reset();
    }
    // The lambdas capture by value, which a unique_ptr does not allow, so they share this plain
    // pointer while `table` keeps ownership until the return.
    const ByteCurve* curve = table.get();
    // Inputs outside the table's range, and pictures without a table, take the direct computation.
    auto channel = [=](float x) { return curve && curve->In(x) ? (*curve)(x) : RetoneChannel(x, exponent, gain); };
    ParallelRanges(0, h, 16, [=](int lo, int hi) {
        for (int row = lo; row < hi; ++row) {
            const FIRGBF* p = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatRgb, h - 1 - row));
            unsigned char* o = rgb + static_cast<size_t>(row) * w * 3;
            for (int x = 0; x < w; ++x, o += 3) {
                o[0] = channel(p[x].red);
                o[1] = channel(p[x].green);
                o[2] = channel(p[x].blue);
            }
        }
    });
    return true;
}

// Samples each tenth row from the top and adds to what `counts` already holds. The bin is the
// truncated channel mean: (200, 100, 51) goes to 351 / 3 = 117.
void CountByteHistogram(const unsigned char* rgb, int width, int height, HistogramCounts& counts)
{
    if (!rgb) return;
    for (int row = 0; row < height; row += 10) {
        const unsigned char* p = rgb + static_cast<size_t>(row) * width * 3;
        for (int x = 0; x < width; ++x, p += 3) ++counts[(p[0] + p[1] + p[2]) / 3];
    }
}

void CountFloatHistogram(FIBITMAP* floatRgb, float gamma, float multiply, HistogramCounts& counts)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF) return;
    const float exponent = static_cast<float>(1.0 / static_cast<double>(gamma));
    const double gain = 255.0 * static_cast<double>(multiply);
    const int w = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int h = static_cast<int>(FreeImage_GetHeight(floatRgb));
    // With gamma 2 and a multiplier of 1, a channel of 0.25 becomes 0.5 and then 127.5. Nothing is
    // cut at 255, so brighter means reach the bins up to 350.
    auto channel = [&](float c) {
        return static_cast<float>(
            static_cast<double>(static_cast<float>(std::pow(static_cast<double>(c), static_cast<double>(exponent)))) *
            gain);
    };
    // Lines count from the bottom here: at height 25 the sampled rows are 24, 14 and 4 from the
    // top, where CountByteHistogram takes 0, 10 and 20.
    for (int line = 0; line < h; line += 10) {
        const FIRGBF* p = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatRgb, line));
        for (int x = 0; x < w; ++x) {
            const double mean =
                (static_cast<double>(channel(p[x].red)) + channel(p[x].green) + channel(p[x].blue)) / 3.0;
            // Truncation toward zero puts (-1, 0) into bin 0; NaN fails both tests.
            if (mean > -1.0 && mean < 351.0) ++counts[static_cast<size_t>(static_cast<int>(mean))];
        }
    }
}

int HistogramMaximum(const HistogramCounts& counts, int lastBin)
{
    // `lastBin` is inclusive; the clamp keeps the search on at least bin 0 and inside the array.
    lastBin = std::clamp(lastBin, 0, static_cast<int>(counts.size()) - 1);
    return *std::max_element(counts.begin(), counts.begin() + lastBin + 1);
}

// Lays the shares side by side on a bar 150 wide. Shares 0.5, 0.25 and 0.25 give red 0 + 75, green
// 75 + 37 and blue 112 + 37, so truncation can leave the bar's end uncovered.
ColourBarSegments ColourBarLayout(float redShare, float greenShare, float blueShare)
{
    // Shares of a real image are in 0..1; the clamp keeps the casts defined.
    auto part = [](double x) {
        // NaN is the one value unequal to itself; the clamp would let it through to the cast.
        if (!(x == x)) return 0;
        return static_cast<int>(std::clamp(x, -1.0e6, 1.0e6));
    };
    ColourBarSegments s;
    s.redX = 0;
    s.redWidth = part(150.0 * redShare);
    s.greenX = part(150.0 * redShare);
    s.greenWidth = part(150.0 * greenShare);
    // The sum is truncated once, not per part, so blue may start one past green's end: two shares
    // of 0.33 give 99, while green ends at 49 + 49 = 98.
    s.blueX = part(150.0 * greenShare + 150.0 * redShare);
    s.blueWidth = part(150.0 * blueShare);
    return s;
}
