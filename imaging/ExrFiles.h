// OpenEXR files read by the OpenEXR library straight into the engine's image
// memory, for every layout of one picture the library reads.
#pragma once
#include "imaging/ImageHandle.h"

// What ReadExrFile made of a file.
enum class ExrRead
{
    kImage,     // the image is read
    kFailed,    // the file is damaged or too large: no image
    kDeclined,  // a layout left to FreeImage's reader (the stream is anywhere)
};

// Reads the OpenEXR file at the start of `handle` through `io` (the
// program's file callbacks, so that a FileReadWatch or a test's counter sees
// the reads) into a new image made by NewImage, whose pages the library's
// decoding threads touch first. R, G and B of any pixel types give float RGB
// (a channel of them missing reads as 0), with A float RGBA; without them Y,
// or else a file's only channel of any name, gives float grey; the data
// window is the image, its top row the image's top. Multi-part, deep,
// subsampled and luminance-chroma layouts are declined. A file of several
// channels none of which is colour or grey, a data window of more than
// maxPixels pixels, or a file the library cannot read, fails.
ExrRead ReadExrFile(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels, ImagePtr& image);

// The type and size of the image ReadExrFile would make of the file at the
// start of `handle`, from its header alone (no pixels read). False for a
// file it would decline or refuse, or whose header is damaged or cut short.
bool ReadExrHeader(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels, FREE_IMAGE_TYPE& type, int& width,
                   int& height);
