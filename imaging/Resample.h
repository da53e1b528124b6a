// Rescaling on the engine's threads, giving exactly what FreeImage's own
// single-threaded box, bilinear and Lanczos rescale gives.
#pragma once
#include "imaging/ImageHandle.h"

#include <vector>

class WorkProgress;

// A new float RGB image of `floatRgb` at width x height through FreeImage's
// resampling rules for `filter` (FILTER_BOX, FILTER_BILINEAR or
// FILTER_LANCZOS3; any other
// filter is handed to FreeImage_Rescale itself): a weight table per axis,
// the passes in FreeImage's order, sums in double precision in the same
// order, so the pixels are the same bit for bit. A pixel with a NaN or an
// infinity in any channel counts as black: the result is FreeImage's for the
// image with those pixels set to 0, and holds only finite values. Null for
// another image type, a size below 1 or when memory runs out. `progress`
// (when not null) is begun with the samples both passes read and told as
// rows are done.
ImagePtr RescaleFloatRGB(FIBITMAP* floatRgb, int width, int height, FREE_IMAGE_FILTER filter,
                         WorkProgress* progress = nullptr);

// The first pass of RescaleFloatRGB from sourceWidth to `width` columns (box,
// bilinear or Lanczos), for rows that come a band at a time: each row gives
// the bits of that pass, so that the rows of an image fed here and then
// given to RescaleColumnsFloatRGB give what RescaleFloatRGB gives wherever it
// resamples the rows first (the width does not grow).
class FloatRowRescale
{
public:
    FloatRowRescale(int sourceWidth, int width, FREE_IMAGE_FILTER filter);
    int Width() const { return static_cast<int>(m_table.size()); }
    // `in` holds sourceWidth float RGB triples, `out` Width() triples.
    // blackNonFinite: a pixel with a NaN or an infinity counts as black, as
    // RescaleFloatRGB has it; otherwise they run into the sums channel by
    // channel, as FreeImage's own rescale of the other float types has it.
    // `spare` is the caller's scratch row.
    void Row(const float* in, float* out, bool blackNonFinite, std::vector<float>& spare) const;

    // The contributions of the source pixels [left, left + weights.size())
    // to one target pixel.
    struct Tap
    {
        int left = 0;
        std::vector<double> weights;
        // When the weights are one value (a box filter's), at least four
        // times, between zeros: that value and where it runs in `weights`.
        double same = 0.0;
        int sameFirst = 0, sameCount = 0;
    };

    // A table's target pixels in runs of one number of taps: those of one to
    // three taps (no shared weight's, none reading the row's last pixel)
    // have their lefts and weights laid out flat, so that a row sums such a
    // run in one loop; the others' runs have taps 0.
    struct Runs
    {
        struct Run
        {
            int first = 0, end = 0, taps = 0;
            // Where the run's weights start in `weights`, `taps` a pixel.
            size_t weights = 0;
        };
        std::vector<Run> runs;
        std::vector<int> left;
        std::vector<double> weights;
    };

private:
    int m_sourceWidth;
    std::vector<Tap> m_table;
    Runs m_runs;
};

// The second pass: every column of the float RGB `rows` resampled to
// `height` rows on the engine's threads, non-finite values as for
// FloatRowRescale::Row. Null for another type or filter, a height below 1 or
// when memory runs out.
ImagePtr RescaleColumnsFloatRGB(FIBITMAP* rows, int height, FREE_IMAGE_FILTER filter, bool blackNonFinite);

// Whether RescaleImage rescales `image` with `filter` on the engine's
// threads (otherwise FreeImage_Rescale does it on the calling thread).
bool RescalesOnThreads(FIBITMAP* image, FREE_IMAGE_FILTER filter);

// Any image rescaled to width x height with `filter`, as FreeImage_Rescale
// gives it bit for bit: float RGB as RescaleFloatRGB; 24- and 32-bit, 16-bit
// (grey, RGB, RGBA) and float grey and RGBA images by the same rules on their
// samples (integer passes each rounded and clamped, as FreeImage does); an
// opaque 8-bit image with the plain grey palette stays 8 bits, one with a
// colour palette comes out in 24 bits. These run on the engine's threads and
// tell `progress` as RescaleFloatRGB does; other types, palettes and filters
// go through FreeImage_Rescale. Null for a size below 1 or on failure.
ImagePtr RescaleImage(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter,
                      WorkProgress* progress = nullptr);

struct ImageSize
{
    int width = 0, height = 0;
};

// The largest red, green and blue of a float RGB image's finite pixels (a
// pixel with a NaN or an infinity in any channel left out), each 0 at least;
// `made` false where they were not taken.
struct PixelMaxima
{
    float max[3] = {0.0f, 0.0f, 0.0f};
    bool made = false;
};

// The image box-rescaled to each of `sizes`, each as RescaleImage(image, w,
// h, FILTER_BOX) gives it bit for bit (null where it gives null). A 24- or
// 32-bit image narrowed to every size is read once for all of them; so is a
// float RGB one reduced both ways to every size, when all but the widest are
// narrow beside it, and `maxima` (when given) are then taken on the way.
std::vector<ImagePtr> BoxRescaleImages(FIBITMAP* image, const std::vector<ImageSize>& sizes,
                                       PixelMaxima* maxima = nullptr);

// The image rescaled to w x h with the box filter, keeping its pixel type.
// Null for a size below 1 or when FreeImage cannot rescale it.
ImagePtr ScaleImage(FIBITMAP* image, int w, int h);

// Any image box-rescaled to w x h as float RGB (a float RGB image on the
// threads, as FreeImage would). Null for a size below 1 or on failure.
ImagePtr BoxRescaleToFloat(FIBITMAP* image, int w, int h);

// A fresh float RGB image of the source at w x h (box filter; at the source's
// own size a copy with the pixels that are not finite black). Null for a size below 1 or on failure.
ImagePtr RemakeFromSource(FIBITMAP* source, int w, int h);

// A float RGB copy of any image with each pixel that holds a NaN or an
// infinity in any channel set to black: the engine's same-size result. Null
// when the image cannot be converted.
ImagePtr CopyAsFiniteFloatRGB(FIBITMAP* image);

// The size FreeImage_MakeThumbnail gives an image of w x h for `side`: the
// longer side becomes `side`, the other rounded, at least 1; an image whose
// sides are both below `side` keeps its size.
void ThumbnailSize(int w, int h, int side, int& outW, int& outH);
