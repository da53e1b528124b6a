// Small float RGB images made by the tests, pixel access and a recording
// progress sink for the image-engine tests.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/Progress.h"
#include "imaging/RowThreads.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fixtures {

// Runs a block with LANTERRA_THREADS set and, optionally, every loop cut
// into single indices; restores both afterwards.
class ThreadSetting
{
public:
    ThreadSetting(const char* threads, bool finest)
    {
        if (const char* old = std::getenv("LANTERRA_THREADS")) m_old = old, m_had = true;
        setenv("LANTERRA_THREADS", threads, 1);
        SetFinestSplits(finest);
    }
    ~ThreadSetting()
    {
        if (m_had)
            setenv("LANTERRA_THREADS", m_old.c_str(), 1);
        else
            unsetenv("LANTERRA_THREADS");
        SetFinestSplits(false);
    }
    ThreadSetting(const ThreadSetting&) = delete;
    ThreadSetting& operator=(const ThreadSetting&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

// w x h float RGB image with fn(x, scanLine) giving each pixel.
template <typename Fn>
ImagePtr MakeFloatImage(int w, int h, Fn fn)
{
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
        for (int x = 0; x < w; ++x) line[x] = fn(x, y);
    }
    return img;
}

inline FIRGBF Rgb(float r, float g, float b) { return FIRGBF{r, g, b}; }

inline ImagePtr Uniform(int w, int h, FIRGBF c)
{
    return MakeFloatImage(w, h, [&](int, int) { return c; });
}

inline FIRGBF& At(FIBITMAP* img, int x, int scanLine)
{
    return reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img, scanLine))[x];
}

inline bool SameFloatPixels(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b) return false;
    if (FreeImage_GetImageType(a) != FIT_RGBF || FreeImage_GetImageType(b) != FIT_RGBF) return false;
    const unsigned w = FreeImage_GetWidth(a), h = FreeImage_GetHeight(a);
    if (w != FreeImage_GetWidth(b) || h != FreeImage_GetHeight(b)) return false;
    for (unsigned y = 0; y < h; ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), w * sizeof(FIRGBF)) != 0)
            return false;
    return true;
}

// Both images there, of the same type, depth and size, with the same bytes
// in every scan line (palettes are not compared).
inline bool SameLines(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b) return false;
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) ||
        FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return false;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        FreeImage_GetLine(a)) != 0)
            return false;
    return true;
}

// Whether every channel of a float RGB image is a finite number.
inline bool OnlyFinitePixels(FIBITMAP* img)
{
    if (!img || FreeImage_GetImageType(img) != FIT_RGBF) return false;
    for (unsigned y = 0; y < FreeImage_GetHeight(img); ++y) {
        const float* p = reinterpret_cast<const float*>(FreeImage_GetScanLine(img, static_cast<int>(y)));
        for (unsigned i = 0; i < 3 * FreeImage_GetWidth(img); ++i)
            if (!std::isfinite(p[i])) return false;
    }
    return true;
}

// A W x H sky brightening towards the top with a 5 x 5 sun of (1000, 900,
// 800) around (sunX, sunY), y counted from the top row.
inline ImagePtr SunPanorama(int W, int H, int sunX, int sunY)
{
    ImagePtr image = MakeFloatImage(W, H, [&](int, int line) {
        const float sky = 0.1f + 0.4f * line / H;
        return FIRGBF{sky * 0.5f, sky * 0.7f, sky};
    });
    for (int y = sunY - 2; y <= sunY + 2; ++y)
        for (int x = sunX - 2; x <= sunX + 2; ++x)
            if (x >= 0 && x < W && y >= 0 && y < H) At(image.get(), x, H - 1 - y) = {1000, 900, 800};
    return image;
}

// A 2048 x 1024 world map whose pixels say where they are: red the row from
// the top modulo 256, green the column modulo 256, blue the column / 256.
inline ImagePtr PlaceMap()
{
    return MakeFloatImage(2048, 1024, [](int x, int line) {
        const int top = 1023 - line;
        return FIRGBF{(top % 256 + 0.5f) / 255.0f, (x % 256 + 0.5f) / 255.0f, (x / 256 + 0.5f) / 255.0f};
    });
}

// Records every call in order: "begin", "end" and the step values.
class RecordingSink : public ProgressSink
{
public:
    void Begin() override { calls.push_back("begin"); }
    void Step(double percent) override
    {
        calls.push_back("step");
        steps.push_back(percent);
    }
    void End() override { calls.push_back("end"); }

    std::vector<std::string> calls;
    std::vector<double> steps;
};

} // namespace fixtures
