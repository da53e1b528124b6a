// Blurs for latitude-longitude panoramas (wider toward the poles, wrapping at
// the seam) and the anti-spot filter built on them.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/Progress.h"

#include <cstddef>

// Raised-cosine blur: vertical with radius `radius` pixels, horizontal with a
// row radius that grows to the full width at the top row. Radius 0 (or less)
// gives a float RGB copy (non-finite pixels black). Null when the image cannot be converted.
// Running sums make the cost independent of the radius; results agree with
// the tap-by-tap kernel within 1e-5 relative (not bit for bit) and never turn
// negative without a negative sample. A pixel with a NaN or an infinity in
// any channel counts as black: the result is that of the image with such
// pixels set to 0, and finite.
ImagePtr BlurLatLongImage(FIBITMAP* image, double radius);
// The plain blur writes an output of at least `bytes` (64 MB unless a test
// lowers it) past the processor's caches; its pixels are the same either way.
void SetBlurStreamedStoresFrom(size_t bytes);
ImagePtr BlurLatLongWithProgress(FIBITMAP* image, double radius, ProgressSink* progress);

// The same with a tap count per pixel: mode 1 brighter pixels blur less,
// mode 2 brighter pixels blur more (any other mode counts as 1). Taps past a
// whole column or row wrap by the modulo rules at any count (kMaxTaps at
// most); small counts are summed tap by tap, bit for bit as the kernel
// defines, larger ones from running sums shared by the pixels of a line with
// the same count, within 1e-5 relative of the tap-by-tap sums. The cost is
// not independent of the radius: a raised cosine of n taps has a frequency
// of its own, so each distinct count of a line takes one running-sum pass
// over the line, or its pixels are summed tap by tap, whichever is cheaper.
// Brightness spreads a line's counts over about the radius's range, so the
// cost grows with the radius until every line's counts are distinct
// (bench/BlurBench.cpp: radius 128 costs six to nine times radius 10 at
// 4096 x 2048). Non-finite and negative samples as for the plain blur.
ImagePtr BlurAdaptiveImage(FIBITMAP* image, double radius, int mode);
ImagePtr BlurAdaptiveWithProgress(FIBITMAP* image, double radius, int mode, ProgressSink* progress);

// Lowers pixels brighter than the image's mean value by part of the difference
// between an adaptive and a wide blur, flattening small hot spots. Pixels
// that are not finite count as black, as in the blurs. Keeps no full image
// besides a float RGB source and the result.
ImagePtr ApplyAntiSpot(FIBITMAP* image);
