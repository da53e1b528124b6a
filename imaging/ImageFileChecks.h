// Whether an image file holds all the data its own headers promise, checked
// before its decoder runs: FreeImage's decoders leave missing rows blank or
// grey and say nothing, and its run-length TARGA reader writes past its
// buffer on a file cut short. One function per format; each takes the file at
// any position with its size, and leaves the position anywhere. A header the
// check does not understand passes: the decoder then decides. Each tells why
// it refuses a file (kNone: the file passes).
#pragma once
#include "imaging/FreeImageInclude.h"
#include "imaging/ImageProblem.h"

#include <cstdio>
#include <utility>
#include <vector>

// Largest image the loader decodes. A damaged header can claim any size, and
// FreeImage allocates and clears what it claims before it finds the pixels
// missing; 2^28 pixels (16384 x 16384) is far above any panorama the program
// works with. The fuzz build sets a smaller one, within the fuzzer's memory.
#ifndef LANTERRA_MAX_LOAD_PIXELS
#define LANTERRA_MAX_LOAD_PIXELS (1ull << 28)
#endif
constexpr unsigned long long kMaxLoadPixels = LANTERRA_MAX_LOAD_PIXELS;

// OpenEXR: the attribute lists (one per part) end inside the file, each value
// walked by the size the OpenEXR library reads for its type; a declared size
// that disagrees is damage. FreeImage's reader does not stop at the end of
// the file: one cut inside its header makes it read forever.
ImageProblem ExrHeaderComplete(std::FILE* fp, long long fileSize);

// PNG: every chunk, up to the end chunk, inside the file. The decoder
// allocates what a chunk declares before it reads it: a small file could
// otherwise claim hundreds of megabytes.
ImageProblem PngChunksComplete(std::FILE* fp, long long fileSize);

// TARGA: an uncompressed file's pixels, or a run-length file's packets walked
// until they cover width x height, all inside the file. A header the decoder
// cannot hold is damage: no pixel, a depth it does not read (8 for grey and
// colour-mapped files, 15, 16, 24 or 32 for true colour), or a palette past
// 256 entries or of another colour size.
ImageProblem TargaDataComplete(std::FILE* fp, long long fileSize);

// BMP: an uncompressed file's rows (the last row's padding may be missing).
ImageProblem BmpDataComplete(std::FILE* fp, long long fileSize);

// Radiance: every scan line, run-length or flat as FreeImage reads them
// (RadianceScanLines, imaging/RadianceBands.h), lines FreeImage refuses as
// damaged refused here too. The size, which FreeImage cannot read without the
// pixels, at most kMaxLoadPixels.
ImageProblem RadianceDataComplete(std::FILE* fp, long long fileSize);

// Binary PBM, PGM, PPM and PFM: the samples the header's size gives, of at
// most kMaxLoadPixels pixels.
ImageProblem NetpbmDataComplete(std::FILE* fp, long long fileSize);

// What a JPEG file's markers show.
struct JpegMarkers
{
    // Every component has every scan its frame needs (sequential: each in a
    // scan; progressive: the DC coefficient of each, and in a file without
    // its end marker every coefficient refined to the last bit, as the file
    // may have lost its later scans), every scan has all its restart
    // intervals, an arithmetic-coded file's last scan ends at a marker, and a
    // file without an end marker does not end in zero bytes (space never
    // written). Only the last scan's entropy data of a Huffman-coded file may
    // still be cut: the decoder tells.
    bool complete = false;
    ImageProblem problem = ImageProblem::kDataMissing;  // why not complete
    bool endMarker = false;   // the end-of-image marker is in the file
    bool arithmetic = false;  // arithmetic-coded entropy data
    // Bytes between segments that are no marker: offset and length of each
    // stretch, at most kMaxJpegJunk of them (a file with more is refused).
    std::vector<std::pair<long long, long long>> junk;
    // Where each scan's entropy data ends: the offset of the marker after it
    // and the marker's code (bytes the decoder finds there after a whole
    // scan are its "extraneous bytes before marker").
    std::vector<std::pair<long long, int>> scanEnds;
};
constexpr size_t kMaxJpegJunk = 16;
JpegMarkers CheckJpegMarkers(std::FILE* fp, long long fileSize);

// The check of the file's format among those above but JPEG, whose loader
// asks CheckJpegMarkers itself; other formats pass.
ImageProblem ImageDataComplete(FREE_IMAGE_FORMAT fif, std::FILE* fp, long long fileSize);

// The size a file's header claims, as the program's own walk reads it: a
// JPEG's frame header, a PNG's header chunk, a TARGA or BMP header. False for
// another format, or a header the walk does not find (a JPEG whose height
// comes after its first scan).
struct ClaimedSize
{
    long long width = 0, height = 0;
    int components = 0;  // JPEG: the frame's
};
bool ReadClaimedSize(FREE_IMAGE_FORMAT fif, std::FILE* fp, ClaimedSize& size);

// kTooLarge for a file whose header (ReadClaimedSize) claims more than
// kMaxLoadPixels, kNone otherwise. Asked before any library reads the
// header: FreeImage's header read of a progressive JPEG allocates all of
// its coefficients.
ImageProblem ClaimedSizeFits(FREE_IMAGE_FORMAT fif, std::FILE* fp);
