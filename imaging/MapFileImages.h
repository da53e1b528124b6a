// Everything the editor keeps of one map image file, made from one decode:
// the page button's thumbnail, the fitted float preview and the statistics of
// the whole image.
#pragma once
#include "imaging/FloatRows.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapStats.h"
#include "imaging/WorkProgress.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

struct MapFileImages
{
    bool decoded = false;          // the file was read as an image
    int width = 0, height = 0;     // of the whole image
    ImagePtr thumbnail;            // 50 x 50, 24-bit: the tab thumbnail in its top-left corner
    ImagePtr preview;              // float RGB, the image fitted into 500 x 250 (box filter)
    bool hasStats = false;
    MapStats stats;                // over every pixel of the whole image
};

// What ReadMapFile is asked to make besides the decode.
enum MapFileParts
{
    MAP_THUMBNAIL = 1,
    MAP_PREVIEW = 2,  // the fitted preview and the statistics
    MAP_ALL = 3,
};

// Where a ReadMapFile running on another thread has got to.
class MapReadWatch
{
public:
    // Share of the work done, in [0, 1]: the decode counts for most of it,
    // by how far it has read the file; the rest by the steps done and the
    // rows the thumbnail's and the preview's passes have done.
    double Fraction() const;

    FileReadWatch file;
    std::atomic<int> stepsDone{0};  // of the three steps after the decode
    WorkProgress thumbnail;         // the tab thumbnail's rescale
    WorkProgress preview;           // the preview and statistics pass
};

// The fitted float preview of `image` (what PrepareDisplayImage(image, 0, 0)
// gives) and the statistics of the whole image (what ComputeMapStats gives
// for its float RGB copy), bit for bit, on the engine's threads. An image of
// another type is read a band of rows at a time in its own type: no float
// copy of the whole image is made. False (both untouched) without an image
// or when a step fails. The banded pass tells `progress` (when not null) its
// bands as they are done.
bool MakePreviewAndStats(FIBITMAP* image, ImagePtr& preview, MapStats& stats, WorkProgress* progress = nullptr);

// The asked-for parts of a float picture read from `source` a band of rows at
// a time, bit for bit what ReadMapFile makes of the whole decode: each band
// feeds the statistics and the first (row) pass of both rescales, so that
// only the rows at the preview's and the thumbnail's widths are kept until
// their column passes. The bands are read one after another on a thread of
// their own, each band's work meanwhile on the engine's threads; a source
// that decodes on threads of its own hands its rows to that work there. False,
// `out` untouched, for a picture whose rows would not shrink in both rescales (a small one: the whole road makes it) and
// when a read or a step fails.
bool MakeMapImagesByBands(FloatRowSource& source, int parts, MapFileImages& out);

// Decodes the file at `path` (file-system encoding) once and makes the
// asked-for parts from that one image; the image itself is let go. Every step
// runs on the engine's threads. An OpenEXR file that OpenExrBands takes, and
// a Radiance file that RadianceBandReader takes, is read by bands
// (MakeMapImagesByBands) and never held whole; a failure on
// that road reads the file again whole, so that what is told of a damaged
// file stays that of the whole read. `decoded` stays false (and nothing is made)
// for a file that cannot be read as an image; a part that cannot be made
// stays empty. The thumbnail is what MakeTabThumbnail and PutInTopLeftCorner
// give, the preview what PrepareDisplayImage(image, 0, 0) gives.
MapFileImages ReadMapFile(const std::string& path, int parts = MAP_ALL, MapReadWatch* watch = nullptr);

// Memory a ReadMapFile of the file at `path` holds at its peak, from the
// file's header: the decoded pixels and any full float copy the steps after
// the decode need; for a read by bands, the bands, the rows kept at the
// rescales' widths and the decoder's buffers. OpenEXR headers are read by
// the engine's own reader (ReadExrHeader), Radiance headers the band reader
// takes by it. -1 when the header does not tell, and for OpenEXR files that
// reader leaves to FreeImage.
long long MapFileReadBytes(const std::string& path);

// When each file of a set read starts, the files being taken in order: entry
// i is how many of the first files must have been taken before file i
// starts. Files are read side by side while what they hold at once (`bytes`,
// from MapFileReadBytes) stays within half of `freeBytes`, the memory free
// when the read starts; a file of unknown size (negative) is read alone, as
// is one larger than that budget, and files start in their order.
std::vector<size_t> SetReadStarts(const std::vector<long long>& bytes, long long freeBytes);
