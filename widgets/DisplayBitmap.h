// Toolkit bitmaps of FreeImage images for previews, tab thumbnails and icon views.
#pragma once
#include <wx/bitmap.h>
#include <wx/image.h>

struct FIBITMAP;

// The toolkit image of a 24-bit or float RGB image, upright (row r is scan
// line H - 1 - r), floats through FloatToByte. Invalid without such an image.
wxImage ToWxImage(FIBITMAP* image);

// The toolkit image of `image` (upright: row r is scan line H - 1 - r) by
// mode: width and height both -1 a thumbnail fitted into 50 x 50; either 0 a
// preview fitted into 500 x 250; otherwise exactly width x height (box filter).
// An invalid wxImage without an image or when a step fails.
wxImage MakeDisplayImage(FIBITMAP* image, int width, int height);

// The same as a bitmap stored in *out, which is assigned (the bitmap it held
// is released). Returns false and leaves *out as it was when there is no
// result, so the caller keeps showing its old picture.
bool MakeDisplayBitmap(FIBITMAP* image, wxBitmap* out, int width, int height);
