// Blurs for latitude-longitude panoramas (wider toward the poles, wrapping at
// the seam) and the anti-spot filter built on them.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/Progress.h"

// Raised-cosine blur: vertical with radius `radius` pixels, horizontal with a
// row radius that grows to the full width at the top row. Radius 0 (or less)
// gives a float RGB copy. Null when the image cannot be converted.
// Running sums make the cost independent of the radius; results agree with
// the tap-by-tap kernel within 1e-5 relative (not bit for bit), never turn
// negative without a negative sample, and pixels whose kernel reaches an
// infinite or NaN sample are computed tap by tap.
ImagePtr BlurLatLongImage(FIBITMAP* image, double radius);
ImagePtr BlurLatLongWithProgress(FIBITMAP* image, double radius, ProgressSink* progress);

// The same with a tap count per pixel: mode 1 brighter pixels blur less,
// mode 2 brighter pixels blur more (any other mode counts as 1). Counts are
// capped at the image's height (vertical) and width (horizontal).
ImagePtr BlurAdaptiveImage(FIBITMAP* image, double radius, int mode);
ImagePtr BlurAdaptiveWithProgress(FIBITMAP* image, double radius, int mode, ProgressSink* progress);

// Lowers pixels brighter than the image's mean value by part of the difference
// between an adaptive and a wide blur, flattening small hot spots.
ImagePtr ApplyAntiSpot(FIBITMAP* image);
