// Box and bilinear rescaling of float RGB images by FreeImage's resampling
// rules, rows and columns split over the engine's threads.
#include "imaging/Resample.h"

#include "imaging/FinitePixels.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Contribution = FloatRowRescale::Tap;

double FilterWidth(FREE_IMAGE_FILTER filter)
{
    if (filter == FILTER_LANCZOS3) return 3.0;
    return filter == FILTER_BOX ? 0.5 : 1.0;
}

double Sinc(double x)
{
    x *= 3.1415926535897932384626433832795;
    return x != 0.0 ? std::sin(x) / x : 1.0;
}

double FilterValue(FREE_IMAGE_FILTER filter, double x)
{
    x = std::fabs(x);
    if (filter == FILTER_BOX) return x <= 0.5 ? 1.0 : 0.0;
    if (filter == FILTER_LANCZOS3) return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    return x < 1.0 ? 1.0 - x : 0.0;
}

bool OwnFilter(FREE_IMAGE_FILTER filter)
{
    return filter == FILTER_BOX || filter == FILTER_BILINEAR || filter == FILTER_LANCZOS3;
}

// The weights of one axis from `source` to `target` pixels, as FreeImage
// builds them: the filter widened by the reduction, the centre of each target
// pixel mapped back, the weights normalised and zeros at the right dropped.
std::vector<Contribution> WeightTable(FREE_IMAGE_FILTER filter, int target, int source)
{
    const double scale = static_cast<double>(target) / static_cast<double>(source);
    const double width = scale < 1.0 ? FilterWidth(filter) / scale : FilterWidth(filter);
    const double filterScale = scale < 1.0 ? scale : 1.0;
    const double offset = 0.5 / scale;
    std::vector<Contribution> table(static_cast<size_t>(target));
    for (int u = 0; u < target; ++u) {
        const double centre = static_cast<double>(u) / scale + offset;
        const int left = std::max(0, static_cast<int>(centre - width + 0.5));
        int right = std::min(static_cast<int>(centre + width + 0.5), source);
        Contribution& c = table[static_cast<size_t>(u)];
        c.left = left;
        std::vector<double> weights;
        double total = 0.0;
        for (int i = left; i < right; ++i) {
            const double w = filterScale * FilterValue(filter, filterScale * (static_cast<double>(i) + 0.5 - centre));
            weights.push_back(w);
            total += w;
        }
        if (total > 0.0 && total != 1.0)
            for (double& w : weights) w /= total;
        while (right > left && weights[static_cast<size_t>(right - left - 1)] == 0.0) {
            --right;
            if (right == left) break;
        }
        weights.resize(static_cast<size_t>(std::max(0, right - left)));
        c.weights = std::move(weights);
    }
    return table;
}

// A source row of `samples` floats with black for each pixel that holds a NaN
// or an infinity, in `spare`.
const float* FiniteRow(const float* in, size_t samples, std::vector<float>& spare)
{
    spare.resize(samples);
    CopyFiniteOrBlackPixels(in, spare.data(), static_cast<int>(samples / 3));
    return spare.data();
}

// Both passes read a pixel that is not finite as black. Their weights are
// normalised, so sums of finite samples stay finite, and a sample that is not
// finite makes its sum so (even under a zero weight): a result row is computed
// again with the rule only when it comes out with a value that is not finite,
// which a clean image pays for with one scan of each row it writes.

// One source row of `samples` floats resampled into `line` by `table`; with
// `blackNonFinite` the row is made again with the pixels that are not finite
// black when its result holds a value that is not finite.
void ResampleRow(const float* row, float* line, const std::vector<Contribution>& table, size_t samples,
                 bool blackNonFinite, std::vector<float>& spare)
{
    const int dstW = static_cast<int>(table.size());
    for (const bool clean : {true, false}) {
        const float* in = clean ? row : FiniteRow(row, samples, spare);
        float* out = line;
        for (int x = 0; x < dstW; ++x, out += 3) {
            const Contribution& c = table[static_cast<size_t>(x)];
            const float* p = in + 3 * static_cast<size_t>(c.left);
            double r = 0.0, g = 0.0, b = 0.0;
            for (const double w : c.weights) {
                r += w * static_cast<double>(p[0]);
                g += w * static_cast<double>(p[1]);
                b += w * static_cast<double>(p[2]);
                p += 3;
            }
            out[0] = static_cast<float>(r);
            out[1] = static_cast<float>(g);
            out[2] = static_cast<float>(b);
        }
        if (!blackNonFinite || FiniteSamples(line, 3 * static_cast<size_t>(dstW))) break;
    }
}

// Every row of `src` (w x h) resampled to dstW columns into `dst`.
void HorizontalPass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table)
{
    const int h = static_cast<int>(FreeImage_GetHeight(src));
    const size_t samples = 3 * static_cast<size_t>(FreeImage_GetWidth(src));
    ParallelRanges(0, h, 8, [&](int lo, int hi) {
        std::vector<float> spare;
        for (int y = lo; y < hi; ++y)
            ResampleRow(reinterpret_cast<const float*>(FreeImage_GetScanLine(src, y)),
                        reinterpret_cast<float*>(FreeImage_GetScanLine(dst, y)), table, samples, true, spare);
    });
}

// Every column of `src` resampled to table.size() rows into `dst`: each
// target row sums its source rows in order, a whole row at a time.
void VerticalPass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, bool blackNonFinite = true)
{
    const int w = static_cast<int>(FreeImage_GetWidth(src));
    const int dstH = static_cast<int>(table.size());
    ParallelRanges(0, dstH, 1, [&](int lo, int hi) {
        std::vector<double> sums(3 * static_cast<size_t>(w));
        std::vector<float> spare;
        for (int y = lo; y < hi; ++y) {
            const Contribution& c = table[static_cast<size_t>(y)];
            float* out = reinterpret_cast<float*>(FreeImage_GetScanLine(dst, y));
            for (const bool clean : {true, false}) {
                std::fill(sums.begin(), sums.end(), 0.0);
                for (size_t i = 0; i < c.weights.size(); ++i) {
                    const double weight = c.weights[i];
                    const float* in =
                        reinterpret_cast<const float*>(FreeImage_GetScanLine(src, c.left + static_cast<int>(i)));
                    if (!clean) in = FiniteRow(in, sums.size(), spare);
                    for (size_t k = 0; k < sums.size(); ++k) sums[k] += weight * static_cast<double>(in[k]);
                }
                for (size_t k = 0; k < sums.size(); ++k) out[k] = static_cast<float>(sums[k]);
                if (!blackNonFinite || FiniteSamples(out, sums.size())) break;
            }
        }
    });
}

// A weighted sum of byte samples as FreeImage stores it: rounded, clamped.
inline BYTE SumToByte(double v)
{
    return static_cast<BYTE>(std::clamp(static_cast<int>(v + 0.5), 0, 255));
}

// The byte passes of a 24- or 32-bit image (`channels` bytes a pixel), every
// channel alike.
template <int channels>
void HorizontalBytePass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table)
{
    const int h = static_cast<int>(FreeImage_GetHeight(src));
    const int dstW = static_cast<int>(table.size());
    ParallelRanges(0, h, 8, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            const BYTE* in = FreeImage_GetScanLine(src, y);
            BYTE* out = FreeImage_GetScanLine(dst, y);
            for (int x = 0; x < dstW; ++x, out += channels) {
                const Contribution& c = table[static_cast<size_t>(x)];
                const BYTE* p = in + channels * static_cast<size_t>(c.left);
                double sums[channels] = {};
                for (const double w : c.weights) {
                    for (int k = 0; k < channels; ++k) sums[k] += w * static_cast<double>(p[k]);
                    p += channels;
                }
                for (int k = 0; k < channels; ++k) out[k] = SumToByte(sums[k]);
            }
        }
    });
}

void VerticalBytePass(FIBITMAP* src, FIBITMAP* dst, const std::vector<Contribution>& table, int channels)
{
    const size_t samples = static_cast<size_t>(channels) * FreeImage_GetWidth(src);
    const int dstH = static_cast<int>(table.size());
    ParallelRanges(0, dstH, 1, [&](int lo, int hi) {
        std::vector<double> sums(samples);
        for (int y = lo; y < hi; ++y) {
            const Contribution& c = table[static_cast<size_t>(y)];
            std::fill(sums.begin(), sums.end(), 0.0);
            for (size_t i = 0; i < c.weights.size(); ++i) {
                const double weight = c.weights[i];
                const BYTE* in = FreeImage_GetScanLine(src, c.left + static_cast<int>(i));
                for (size_t k = 0; k < samples; ++k) sums[k] += weight * static_cast<double>(in[k]);
            }
            BYTE* out = FreeImage_GetScanLine(dst, y);
            for (size_t k = 0; k < samples; ++k) out[k] = SumToByte(sums[k]);
        }
    });
}

// The byte image through both passes in FreeImage's order, as RescaleFloatRGB
// does for floats.
ImagePtr RescaleBytes(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter)
{
    const int bpp = static_cast<int>(FreeImage_GetBPP(image));
    const int channels = bpp / 8;
    const int srcW = static_cast<int>(FreeImage_GetWidth(image));
    const int srcH = static_cast<int>(FreeImage_GetHeight(image));
    auto fresh = [&](int w, int h) { return ImagePtr(FreeImage_Allocate(w, h, bpp)); };
    auto across = channels == 4 ? HorizontalBytePass<4> : HorizontalBytePass<3>;
    ImagePtr out = fresh(width, height);
    if (!out) return nullptr;
    if (width > srcW && srcH != height) {
        ImagePtr down = fresh(srcW, height);
        if (!down) return nullptr;
        VerticalBytePass(image, down.get(), WeightTable(filter, height, srcH), channels);
        across(down.get(), out.get(), WeightTable(filter, width, srcW));
    } else if (srcW != width && srcH != height) {
        ImagePtr rows = fresh(width, srcH);
        if (!rows) return nullptr;
        across(image, rows.get(), WeightTable(filter, width, srcW));
        VerticalBytePass(rows.get(), out.get(), WeightTable(filter, height, srcH), channels);
    } else if (srcW != width) {
        across(image, out.get(), WeightTable(filter, width, srcW));
    } else if (srcH != height) {
        VerticalBytePass(image, out.get(), WeightTable(filter, height, srcH), channels);
    } else {
        return ImagePtr(FreeImage_Clone(image));
    }
    return out;
}

} // namespace

ImagePtr RescaleImage(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter)
{
    if (!image || width < 1 || height < 1) return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const unsigned bpp = FreeImage_GetBPP(image);
    if (OwnFilter(filter)) {
        if (type == FIT_RGBF) return RescaleFloatRGB(image, width, height, filter);
        if (type == FIT_BITMAP && (bpp == 24 || bpp == 32)) return RescaleBytes(image, width, height, filter);
    }
    return ImagePtr(FreeImage_Rescale(image, width, height, filter));
}

ImagePtr CopyAsFiniteFloatRGB(FIBITMAP* image)
{
    ImagePtr out = CopyAsFloatRGB(image);
    if (!out) return nullptr;
    FIBITMAP* dib = out.get();
    const int w = static_cast<int>(FreeImage_GetWidth(dib));
    ParallelRanges(0, static_cast<int>(FreeImage_GetHeight(dib)), 32, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            float* row = reinterpret_cast<float*>(FreeImage_GetScanLine(dib, y));
            if (!FiniteSamples(row, 3 * static_cast<size_t>(w))) CopyFiniteOrBlackPixels(row, row, w);
        }
    });
    return out;
}

ImagePtr RescaleFloatRGB(FIBITMAP* floatRgb, int width, int height, FREE_IMAGE_FILTER filter)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF || width < 1 || height < 1) return nullptr;
    if (!OwnFilter(filter))
        return ImagePtr(FreeImage_Rescale(floatRgb, width, height, filter));
    const int srcW = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int srcH = static_cast<int>(FreeImage_GetHeight(floatRgb));
    if (srcW == width && srcH == height) return CopyAsFiniteFloatRGB(floatRgb);

    // FreeImage resamples the rows first unless they grow; the order shows in
    // the last bits of the floats.
    if (width > srcW && srcH != height) {
        ImagePtr down = NewImage(FIT_RGBF, srcW, height);
        if (!down) return nullptr;
        VerticalPass(floatRgb, down.get(), WeightTable(filter, height, srcH));
        ImagePtr out = NewImage(FIT_RGBF, width, height);
        if (!out) return nullptr;
        HorizontalPass(down.get(), out.get(), WeightTable(filter, width, srcW));
        return out;
    }
    ImagePtr across;
    FIBITMAP* rows = floatRgb;
    if (srcW != width) {
        across = NewImage(FIT_RGBF, width, srcH);
        if (!across) return nullptr;
        HorizontalPass(floatRgb, across.get(), WeightTable(filter, width, srcW));
        rows = across.get();
        if (srcH == height) return across;
    }
    ImagePtr out = NewImage(FIT_RGBF, width, height);
    if (!out) return nullptr;
    VerticalPass(rows, out.get(), WeightTable(filter, height, srcH));
    return out;
}

void ThumbnailSize(int w, int h, int side, int& outW, int& outH)
{
    outW = w;
    outH = h;
    if (w < side && h < side) return;
    if (w > h) {
        outW = side;
        outH = static_cast<int>(h * (static_cast<double>(side) / w) + 0.5);
    } else {
        outH = side;
        outW = static_cast<int>(w * (static_cast<double>(side) / h) + 0.5);
    }
    outW = std::max(1, outW);
    outH = std::max(1, outH);
}

ImagePtr ScaleImage(FIBITMAP* image, int w, int h)
{
    if (!image || w < 1 || h < 1) return nullptr;
    if (FreeImage_GetImageType(image) == FIT_RGBF) return RescaleFloatRGB(image, w, h, FILTER_BOX);
    return ImagePtr(FreeImage_Rescale(image, w, h, FILTER_BOX));
}

ImagePtr BoxRescaleToFloat(FIBITMAP* image, int w, int h)
{
    ImagePtr scaled = ScaleImage(image, w, h);
    if (!scaled || FreeImage_GetImageType(scaled.get()) == FIT_RGBF) return scaled;
    return CopyAsFloatRGB(scaled.get());
}

ImagePtr RemakeFromSource(FIBITMAP* source, int w, int h)
{
    if (!source || w < 1 || h < 1) return nullptr;
    if (w == static_cast<int>(FreeImage_GetWidth(source)) && h == static_cast<int>(FreeImage_GetHeight(source)))
        return CopyAsFiniteFloatRGB(source);
    return BoxRescaleToFloat(source, w, h);
}

FloatRowRescale::FloatRowRescale(int sourceWidth, int width, FREE_IMAGE_FILTER filter)
    : m_sourceWidth(std::max(0, sourceWidth)),
      m_table(sourceWidth > 0 && width > 0 ? WeightTable(filter, width, sourceWidth) : std::vector<Tap>())
{
}

void FloatRowRescale::Row(const float* in, float* out, bool blackNonFinite, std::vector<float>& spare) const
{
    ResampleRow(in, out, m_table, 3 * static_cast<size_t>(m_sourceWidth), blackNonFinite, spare);
}

ImagePtr RescaleColumnsFloatRGB(FIBITMAP* rows, int height, FREE_IMAGE_FILTER filter, bool blackNonFinite)
{
    if (!rows || FreeImage_GetImageType(rows) != FIT_RGBF || height < 1 || !OwnFilter(filter)) return nullptr;
    const int w = static_cast<int>(FreeImage_GetWidth(rows));
    const int srcH = static_cast<int>(FreeImage_GetHeight(rows));
    ImagePtr out = NewImage(FIT_RGBF, w, height);
    if (!out) return nullptr;
    VerticalPass(rows, out.get(), WeightTable(filter, height, srcH), blackNonFinite);
    return out;
}
