// The pictures of the browser's preview frame: an image fitted into 256 x 128
// and the window of the earth map around a set's place.
#pragma once
#include "imaging/ImageHandle.h"

#include <wx/image.h>

constexpr int kPreviewWidth = 256;
constexpr int kPreviewHeight = 128;

// Size of a w x h image in the preview frame: unchanged when it fits, else
// 256 wide when 256 / w * h (truncated) is at most 128, else 128 high; a
// side is at least 1 pixel.
void PreviewFitSize(int w, int h, int& outW, int& outH);

// The preview frame's picture of an image: fitted with the box filter, each
// channel x 255 capped and truncated, upright. Invalid without an image or
// when it cannot be converted.
wxImage PreviewPicture(FIBITMAP* image);

// The 256 x 128 window of an equirectangular earth map (longitude -180 at its
// left edge, latitude 90 at its top row) whose pixel (128, 64) is the place,
// marked by a red 3 x 3 square centred there. Columns wrap around the date
// line; rows beyond a pole stay black. Invalid without a map.
wxImage LocationPicture(FIBITMAP* earthMap, float latitude, float longitude);
