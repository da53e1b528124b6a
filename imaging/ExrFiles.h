// OpenEXR files read by the OpenEXR library straight into the engine's image
// memory, for every layout of one picture the library reads.
#pragma once
#include "imaging/FloatRows.h"
#include "imaging/ImageHandle.h"

#include <memory>

// What ReadExrFile made of a file.
enum class ExrRead
{
    kImage,     // the image is read
    kFailed,    // the file is damaged
    kCut,       // the file ends before its data does
    kNoPicture, // no part holds channels the reader makes a picture of
    kTooLarge,  // the data window has more than maxPixels pixels
    kDeclined,  // a one-part layout left to FreeImage's reader (the stream is anywhere)
};

// Reads the OpenEXR file at the start of `handle` through `io` (the
// program's file callbacks, so that a FileReadWatch or a test's counter sees
// the reads) into a new image made by NewImage, whose pages the library's
// decoding threads touch first. R, G and B of any pixel types give float RGB
// (a channel of them missing reads as 0), with A float RGBA; without them Y,
// or else a file's only channel of any name, gives float grey; the data
// window is the image, its top row the image's top. A multi-part file gives
// its first flat part of such channels (deep parts are skipped); a one-part
// deep file, a multi-part one without such a part, and a file of several
// channels none of which is colour or grey give no picture. A one-part
// luminance-chroma file (Y with RY or BY) goes through OpenEXR's RGBA
// reader, which gives float RGB, with A float RGBA. One-part subsampled
// layouts are declined. A file the library cannot read fails, one whose read
// ran past its end is cut; a data window of more than maxPixels pixels is too
// large. Every read stops at the end of the file.
ExrRead ReadExrFile(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels, ImagePtr& image);

// How OpenExrBands reads a file: the lines of one band, how many such bands
// are held at once (two, or a chunk on each of the library's threads when
// they decode it chunk by chunk) and what the library holds besides them
// while it decodes (its chunk or tile buffers on every thread, an estimate).
struct ExrBandPlan
{
    int lines = 0;
    int held = 2;
    long long decoderBytes = 0;
};

// The type and size of the image ReadExrFile would make of the file at the
// start of `handle`, from its header alone (no pixels read). False for a
// file it would decline or refuse, or whose header is damaged or cut short.
// Such a file is one OpenExrBands reads: `plan` (when not null) tells how.
bool ReadExrHeader(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels, FREE_IMAGE_TYPE& type, int& width,
                   int& height, ExrBandPlan* plan = nullptr);

// The file at the start of `handle` read a band of lines at a time through
// the library's frame buffer, or (a scan-line file, ReadAllRowsOnThreads) by
// a reader a library thread, each with its own file on the same handle,
// giving exactly the floats ReadExrFile gives
// (as their float RGB copy: alpha dropped, grey in all three). Only one-part
// flat files of a layout ReadExrFile reads itself are taken; null for any
// other file, and for one it would refuse, so that the caller's whole read
// decides what is told. `handle` must stay open while the source lives.
std::unique_ptr<FloatRowSource> OpenExrBands(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels);
