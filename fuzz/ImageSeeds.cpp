// Writes the image fuzz target's seeds into the folder given: a small picture
// in every format the program reads, and the layouts its checks walk
// (progressive JPEG, run-length TARGA, Radiance run-length and flat lines,
// binary Netpbm, OpenEXR grey and colour).
#include "imaging/FreeImageInclude.h"

#include <cstdio>
#include <string>

namespace {

FIBITMAP* Bytes(int w, int h, int bpp)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, bpp);
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    for (int y = 0; y < h; ++y) {
        BYTE* line = FreeImage_GetScanLine(dib, y);
        for (unsigned i = 0; i < FreeImage_GetLine(dib); ++i) line[i] = static_cast<BYTE>(i < 12 ? 40 : i * 29 + y * 7);
    }
    return dib;
}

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
    FIBITMAP* narrow = Floats(5, 3, FIT_RGBF);
    FIBITMAP* lone = Floats(16, 8, FIT_FLOAT);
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
        if (!FreeImage_Save(seed.fif, seed.image, path.c_str(), seed.flags)) {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            failed = 1;
        }
    }
    for (FIBITMAP* dib : {rgb, rgba, grey, mono, colour, narrow, lone}) FreeImage_Unload(dib);
    FreeImage_DeInitialise();
    return failed;
}
