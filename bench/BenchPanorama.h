// The 4096 x 2048 float panorama every benchmark works on: a smooth sky with
// a small hot sun, made once.
#pragma once
#include "imaging/ImageHandle.h"

#include <cmath>

inline FIBITMAP* BenchPanorama()
{
    static ImagePtr pano = [] {
        const int W = 4096, H = 2048;
        ImagePtr img(FreeImage_AllocateT(FIT_RGBF, W, H));
        for (int y = 0; y < H; ++y) {
            FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
            for (int x = 0; x < W; ++x) {
                const float sky = 0.2f + 0.8f * y / H;
                line[x] = FIRGBF{sky * 0.6f, sky * 0.8f, sky + 0.1f * std::sin(x * 0.01f)};
            }
        }
        for (int y = 1500; y < 1510; ++y)
            for (int x = 1000; x < 1010; ++x)
                reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y))[x] = FIRGBF{5e4f, 5e4f, 4e4f};
        return img;
    }();
    return pano.get();
}
