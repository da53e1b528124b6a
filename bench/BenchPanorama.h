// The float panoramas the benchmarks work on: a smooth sky with a small hot
// sun, at any size, and the 4096 x 2048 one made once.
#pragma once
#include "imaging/ImageHandle.h"

#include <algorithm>
#include <cmath>

inline ImagePtr MakeBenchPanorama(int W, int H)
{
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, W, H));
    if (!img) return img;
    for (int y = 0; y < H; ++y) {
        FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
        for (int x = 0; x < W; ++x) {
            const float sky = 0.2f + 0.8f * y / H;
            line[x] = FIRGBF{sky * 0.6f, sky * 0.8f, sky + 0.1f * std::sin(x * 0.01f)};
        }
    }
    // 10 x 10 pixels at (1000, 1500) of 4096 x 2048, in proportion elsewhere.
    const int x0 = W * 1000 / 4096, y0 = H * 1500 / 2048, side = std::max(1, W * 10 / 4096);
    for (int y = y0; y < std::min(H, y0 + side); ++y)
        for (int x = x0; x < std::min(W, x0 + side); ++x)
            reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y))[x] = FIRGBF{5e4f, 5e4f, 4e4f};
    return img;
}

inline FIBITMAP* BenchPanorama()
{
    static ImagePtr pano = MakeBenchPanorama(4096, 2048);
    return pano.get();
}
