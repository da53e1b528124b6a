// Small pictures of images: the pixels behind the display bitmaps (the
// toolkit side lives in widgets/DisplayBitmap), square thumbnails and icon crops.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/Resample.h"

#include <vector>

// Size of an image w x h fitted into 500 x 250 for previews. Products are
// formed in double precision and truncated, so the long side can come out one
// short (531 wide gives 499); each side is at least 1.
void DisplayFitSize(int w, int h, int& outW, int& outH);

// The image a display bitmap shows, by mode: width and height both -1 give a
// 24-bit thumbnail fitted into 50 x 50 (float images converted by truncation);
// either 0 gives a float RGB image fitted into 500 x 250; otherwise a float RGB
// image of exactly width x height (box filter, aspect not kept). Null without
// an image, for negative sizes other than (-1, -1) or when a step fails.
ImagePtr PrepareDisplayImage(FIBITMAP* image, int width, int height);

// The picture a display of a target shows, by the sizes of the display
// bitmaps (0: fitted into 500 x 250). A large byte image is first reduced as
// bytes, so that no float copy of a panorama-sized background is made only
// to be shown.
ImagePtr TargetDisplayImage(FIBITMAP* image, int width, int height);

// TargetDisplayImage for each of `sizes` (width, height as there), a large
// image read once for all of its reduced pictures where it can be.
std::vector<ImagePtr> TargetDisplayImages(FIBITMAP* image, const std::vector<ImageSize>& sizes);

// The set's preview picture: the background rescaled to exactly 600 x 300
// (Lanczos), whatever its aspect. Null without an image or on failure.
constexpr int kSetPreviewWidth = 600;
constexpr int kSetPreviewHeight = 300;
ImagePtr MakeSetPreview(FIBITMAP* background);

// A w x h 24-bit window of a world map (any pixel type, read as float RGB)
// centred on a place: the top-left pixel is at floor((longitude + 180) / 360 *
// W - w / 2), floor((90 - latitude) / 180 * H - h / 2) counted from the top
// row; columns wrap around, rows outside the map stay black, and the 3 x 3
// pixels around the centre are red. Null without a map or for sizes below 1.
ImagePtr LocationWindow(FIBITMAP* earthMap, float latitude, float longitude, int w, int h);

// Writes a 24-bit or float RGB image as packed R, G, B bytes, top row first
// (row r is scan line H - 1 - r), floats through FloatToByte. rgb holds
// width * height * 3 bytes. Returns false for any other image type.
bool CopyTopDownRGB(FIBITMAP* image, unsigned char* rgb);

// The whole image fitted into side x side (never enlarged) and centred on a
// black 32-bit square, offsets trunc((side - w) / 2) counted in scan lines.
// Null for side < 1 or when the image cannot be converted.
ImagePtr MakeSquareThumbnail(FIBITMAP* image, int side);

// A 24-bit picture in the top-left corner of a black side x side 24-bit
// square, cut at the square's edges. Null unless the picture is 24-bit, for
// side < 1 or when the square cannot be made.
ImagePtr PutInTopLeftCorner(FIBITMAP* picture, int side);

// The plate thumbnail: FreeImage's thumbnail of `image` (longer side `side`,
// converted to 8 bits per channel) in the top-left corner of a black side x
// side 24-bit square. Null without an image, for side < 1 or when a step fails.
ImagePtr MakeCornerThumbnail(FIBITMAP* image, int side);

// A 128 x 128 float RGB icon: the side x side square around (x, y) (y from
// the top row), moved inside the image at its edges and box-scaled to 128.
// An image narrower or lower than side is squeezed whole to 128 x 128.
// Null for side < 1 or when the image cannot be converted.
ImagePtr CropIconImage(FIBITMAP* image, int x, int y, int side);
