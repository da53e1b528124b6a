// Writes the image fuzz target's seeds into the folder given: a small picture
// in every format the program reads, and the layouts its checks walk
// (progressive JPEG, run-length TARGA, Radiance run-length and flat lines,
// binary Netpbm, OpenEXR grey and colour, multi-part and deep OpenEXR, and
// those two with one attribute's size changed or cut).
#include "imaging/FreeImageInclude.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfDeepFrameBuffer.h>
#include <OpenEXR/ImfDeepScanLineOutputFile.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A run of equal bytes followed by varied ones gives run-length and literal packets something to
// encode. The caller owns the bitmap and must unload it.
FIBITMAP* Bytes(int w, int h, int bpp)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, bpp);
    // An 8-bit bitmap stores palette indexes, so the ramp makes index i mean grey level i.
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        // The first 12 bytes of a row are 40: four equal pixels at 24 bits, three at 32, twelve at
        // 8. Later bytes wrap modulo 256, so i = 12 in row 0 gives 348, stored as 92.
        for (unsigned i = 0; i < FreeImage_GetLine(dib); ++i) line[i] = static_cast<BYTE>(i < 12 ? 40 : i * 29 + y * 7);
    }
    return dib;
}

// The float counterpart of Bytes, also unloaded by the caller. It handles one float per pixel for
// FIT_FLOAT and three otherwise, so the six leading 0.5 values span six grey pixels or two colour
// ones.
FIBITMAP* Floats(int w, int h, FREE_IMAGE_TYPE type)
{
    FIBITMAP* dib = FreeImage_AllocateT(type, w, h);
    const int n = type == FIT_FLOAT ? 1 : 3;
    for (int y = 0; y < h; ++y) {
        float* line = reinterpret_cast<float*>(FreeImage_GetScanLine(dib, y));
        for (int i = 0; i < w * n; ++i) line[i] = i < 6 ? 0.5f : 0.1f * (i % 7) + 0.05f * y;
    }
    return dib;
}

// A two-part file: two channels of no picture, then colour.
void WriteTwoPartExr(const std::string& path)
{
    // Box corners are inclusive, so (0, 0) to (7, 3) is 8 by 4 pixels, matching the 32 floats in
    // values and the 4 lines written per part.
    const Imath::Box2i window(Imath::V2i(0, 0), Imath::V2i(7, 3));
    Imf::Header masks(window, window), colour(window, window);
    // A multi-part file needs a distinct name and a type in the header of each part.
    masks.setName("masks");
    masks.setType(Imf::SCANLINEIMAGE);
    colour.setName("beauty");
    colour.setType(Imf::SCANLINEIMAGE);
    for (const char* name : {"mask.M", "depth.Z"}) masks.channels().insert(name, Imf::Channel(Imf::FLOAT));
    for (const char* name : {"R", "G", "B"}) colour.channels().insert(name, Imf::Channel(Imf::FLOAT));
    std::vector<float> values(8 * 4, 0.25f);
    const Imf::Header headers[] = {masks, colour};
    Imf::MultiPartOutputFile out(path.c_str(), headers, 2);
    for (int p = 0; p < 2; ++p) {
        Imf::OutputPart part(out, p);
        Imf::FrameBuffer frame;
        // All channels of both parts point at the same 8 by 4 buffer, with steps of 4 bytes per
        // pixel and 32 per row; the content is 0.25 everywhere.
        for (auto c = headers[p].channels().begin(); c != headers[p].channels().end(); ++c)
            frame.insert(c.name(), Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(values.data()), sizeof(float),
                                              8 * sizeof(float)));
        part.setFrameBuffer(frame);
        part.writePixels(4);
    }
}

// A deep scan-line file, one sample of Z per pixel.
void WriteDeepExr(const std::string& path)
{
    Imf::Header header(6, 4);
    header.setType(Imf::DEEPSCANLINE);
    // A new header defaults to ZIP, which deep data does not accept; ZIPS, one line per block, is
    // accepted.
    header.compression() = Imf::ZIPS_COMPRESSION;
    header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
    // One entry per pixel, 6 * 4 = 24. The counts, the depths and the pointers to them must agree
    // and stay alive until writePixels has read them.
    std::vector<unsigned> counts(24, 1);
    std::vector<float> depths(24, 2.0f);
    std::vector<float*> pointers(24);
    for (size_t i = 0; i < pointers.size(); ++i) pointers[i] = &depths[i];
    Imf::DeepScanLineOutputFile out(path.c_str(), header);
    Imf::DeepFrameBuffer frame;
    frame.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), sizeof(unsigned),
                                            6 * sizeof(unsigned)));
    // A deep slice addresses an array of pointers, so the pixel and row steps are in pointer
    // sizes; the last argument is the step between samples within one pixel.
    frame.insert("Z", Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(pointers.data()), sizeof(float*),
                                     6 * sizeof(float*), sizeof(float)));
    out.setFrameBuffer(frame);
    out.writePixels(4);
}

// The file at `path` again beside it, once with the size of its first
// `compression` attribute changed and once cut in half.
bool WriteDamagedCopies(const std::string& path, const std::string& stem)
{
    std::ifstream in(path, std::ios::binary);
    const std::string valid((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The attribute's name and type, each 11 letters and a NUL, make 24 bytes. The length is given
    // because a plain C string would end at the first NUL.
    const std::string key("compression\0compression\0", 24);
    const size_t at = valid.find(key);
    if (at == std::string::npos) return false;
    std::string sized = valid;
    // The attribute's little-endian size follows its type name, so this sets the low byte: a size
    // of 1 becomes 9, and a reader believing it runs on into the following header bytes.
    sized[at + key.size()] = 9;
    const std::string copies[][2] = {{stem + "-size.exr", sized}, {stem + "-cut.exr", valid.substr(0, valid.size() / 2)}};
    for (const auto& copy : copies) {
        std::ofstream out(copy[0], std::ios::binary | std::ios::trunc);
        out << copy[1];
        if (!out) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    FreeImage_Initialise(FALSE);
    const std::string folder = argv[1];
    FIBITMAP* rgb = Bytes(16, 8, 24);
    FIBITMAP* rgba = Bytes(16, 8, 32);
    FIBITMAP* grey = Bytes(16, 8, 8);
    FIBITMAP* mono = FreeImage_Threshold(grey, 100);
    FIBITMAP* colour = Floats(16, 8, FIT_RGBF);
    // Radiance run-length lines need a width of at least 8, so 5 pixels force flat ones, while the
    // 16-wide picture can be run-length coded.
    FIBITMAP* narrow = Floats(5, 3, FIT_RGBF);
    FIBITMAP* lone = Floats(16, 8, FIT_FLOAT);
    // The table borrows its bitmaps, and several entries share one, so they are unloaded once each
    // after the loop rather than per entry. Leaving out EXR_FLOAT, as half-zip.exr does, stores
    // half floats.
    const struct
    {
        const char* name;
        FIBITMAP* image;
        FREE_IMAGE_FORMAT fif;
        int flags;
    } seeds[] = {
        {"baseline.jpg", rgb, FIF_JPEG, JPEG_QUALITYNORMAL},
        {"444.jpg", rgb, FIF_JPEG, JPEG_SUBSAMPLING_444},
        {"progressive.jpg", rgb, FIF_JPEG, JPEG_PROGRESSIVE},
        {"grey.jpg", grey, FIF_JPEG, 0},
        {"rgb.png", rgb, FIF_PNG, 0},
        {"rgba.png", rgba, FIF_PNG, 0},
        {"rgb.tga", rgb, FIF_TARGA, 0},
        {"rgba-rle.tga", rgba, FIF_TARGA, TARGA_SAVE_RLE},
        {"grey-rle.tga", grey, FIF_TARGA, TARGA_SAVE_RLE},
        {"rgb.tif", rgb, FIF_TIFF, TIFF_NONE},
        {"rgba-lzw.tif", rgba, FIF_TIFF, TIFF_LZW},
        {"rgb.bmp", rgb, FIF_BMP, 0},
        {"colour.hdr", colour, FIF_HDR, 0},
        {"flat.hdr", narrow, FIF_HDR, 0},
        {"colour.exr", colour, FIF_EXR, EXR_FLOAT | EXR_NONE},
        {"half-zip.exr", colour, FIF_EXR, EXR_ZIP},
        {"grey.exr", lone, FIF_EXR, EXR_FLOAT},
        {"colour.pfm", colour, FIF_PFM, 0},
        {"rgb.ppm", rgb, FIF_PPMRAW, 0},
        {"grey.pgm", grey, FIF_PGMRAW, 0},
        {"mono.pbm", mono, FIF_PBMRAW, 0},
    };
    int failed = 0;
    for (const auto& seed : seeds) {
        const std::string path = folder + "/" + seed.name;
        // A failed save is reported and remembered in the exit status, and the remaining seeds are
        // still written.
        if (!FreeImage_Save(seed.fif, seed.image, path.c_str(), seed.flags)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            failed = 1;
        }
    }
    for (FIBITMAP* dib : {rgb, rgba, grey, mono, colour, narrow, lone}) FreeImage_Unload(dib);
    // OpenEXR reports errors by exceptions. The valid files come first because the damaged copies
    // are made from them, and each writer closes its file on return, so the copies start from
    // complete bytes.
    try {
        WriteTwoPartExr(folder + "/parts.exr");
        WriteDeepExr(folder + "/deep.exr");
        if (!WriteDamagedCopies(folder + "/parts.exr", folder + "/parts") ||
            !WriteDamagedCopies(folder + "/deep.exr", folder + "/deep"))
            failed = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not write the OpenEXR seeds: %s\n", e.what());
        failed = 1;
    }
    FreeImage_DeInitialise();
    return failed;
}
