// Whether an image file holds all the data its own headers promise, checked
// before its decoder runs: FreeImage's decoders leave missing rows blank or
// grey and say nothing, and its run-length TARGA reader writes past its
// buffer on a file cut short. One function per format; each takes the file at
// any position with its size, and leaves the position anywhere. A header the
// check does not understand passes: the decoder then decides.
#pragma once
#include "imaging/FreeImageInclude.h"

#include <cstdio>

// Largest image the loader decodes. A damaged header can claim any size, and
// FreeImage allocates and clears what it claims before it finds the pixels
// missing; 2^28 pixels (16384 x 16384) is far above any panorama the program
// works with. The fuzz build sets a smaller one, within the fuzzer's memory.
#ifndef LANTERRA_MAX_LOAD_PIXELS
#define LANTERRA_MAX_LOAD_PIXELS (1ull << 28)
#endif
constexpr unsigned long long kMaxLoadPixels = LANTERRA_MAX_LOAD_PIXELS;

// OpenEXR: the attribute lists (one per part) end inside the file. FreeImage's
// reader does not stop at the end of the file: one cut inside its header
// makes it read forever.
bool ExrHeaderComplete(std::FILE* fp, long long fileSize);

// TARGA: an uncompressed file's pixels, or a run-length file's packets walked
// until they cover width x height, all inside the file.
bool TargaDataComplete(std::FILE* fp, long long fileSize);

// BMP: an uncompressed file's rows (the last row's padding may be missing).
bool BmpDataComplete(std::FILE* fp, long long fileSize);

// Radiance: every scan line, run-length or flat as FreeImage reads them. The
// size, which FreeImage cannot read without the pixels, at most kMaxLoadPixels.
bool RadianceDataComplete(std::FILE* fp, long long fileSize);

// Binary PBM, PGM, PPM and PFM: the samples the header's size gives, of at
// most kMaxLoadPixels pixels.
bool NetpbmDataComplete(std::FILE* fp, long long fileSize);

// What a JPEG file's markers show.
struct JpegMarkers
{
    // Every component has every scan its frame needs (sequential: each in a
    // scan; progressive: coefficients 0 to 63 of each refined to the last
    // bit), the last scan has all its restart intervals, and a file without
    // an end marker does not end in zero bytes (space never written). Only
    // the last scan's entropy data may still be cut: the decoder tells.
    bool complete = false;
    bool endMarker = false;  // the end-of-image marker is in the file
    bool junk = false;       // bytes between segments that are no marker
};
JpegMarkers CheckJpegMarkers(std::FILE* fp, long long fileSize);

// The check of the file's format among those above but JPEG, whose loader
// asks CheckJpegMarkers itself; other formats pass.
bool ImageDataComplete(FREE_IMAGE_FORMAT fif, std::FILE* fp, long long fileSize);
