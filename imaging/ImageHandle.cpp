// Pixel memory of the engine's large images and their float RGB copies.
#include "imaging/ImageHandle.h"

#include "imaging/RowThreads.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Below this an image is FreeImage's own: its clearing costs little.
const size_t kOwnMemoryBytes = size_t(4) << 20;

// Pixel memory given to bitmaps by NewImage, freed with them.
std::mutex g_memoryLock;
// Made on first use, so an image created while other files' statics are still being set up finds a
// working table. Hold g_memoryLock around each use, as NewImage and ReleaseImage do.
std::unordered_map<FIBITMAP*, void*>& OwnMemory()
{
    static std::unordered_map<FIBITMAP*, void*> memory;
    return memory;
}

// Zero marks a kind that NewImage declines. bpp counts for FIT_BITMAP alone: 8 there gives 0,
// while FIT_RGBF is 96 whatever is passed.
unsigned BitsPerPixel(FREE_IMAGE_TYPE type, int bpp)
{
    switch (type) {
    case FIT_BITMAP: return bpp == 24 || bpp == 32 ? static_cast<unsigned>(bpp) : 0;
    case FIT_UINT16: return 16;
    case FIT_RGB16: return 48;
    case FIT_RGBA16: return 64;
    case FIT_FLOAT: return 32;
    case FIT_RGBF: return 96;
    case FIT_RGBAF: return 128;
    default: return 0;
    }
}

// One row of each kind of source into float RGB, as FreeImage converts it.
void RowToFloatRGB(FREE_IMAGE_TYPE type, unsigned bpp, const BYTE* in, float* o, int w)
{
    switch (type) {
    case FIT_RGBF: std::copy_n(reinterpret_cast<const float*>(in), 3 * static_cast<size_t>(w), o); return;
    // Four floats in, three out: the alpha is dropped, not multiplied in.
    case FIT_RGBAF: {
        const float* p = reinterpret_cast<const float*>(in);
        for (int x = 0; x < w; ++x, p += 4, o += 3) std::copy_n(p, 3, o);
        return;
    }
    case FIT_FLOAT: {
        const float* p = reinterpret_cast<const float*>(in);
        for (int x = 0; x < w; ++x, o += 3) o[0] = o[1] = o[2] = p[x];
        return;
    }
    case FIT_UINT16: {
        const WORD* p = reinterpret_cast<const WORD*>(in);
        // Full scale maps to exactly 1.0 (65535 / 65535), and a grey value goes to all three
        // channels.
        for (int x = 0; x < w; ++x, o += 3) o[0] = o[1] = o[2] = static_cast<float>(p[x]) / 65535.0f;
        return;
    }
    case FIT_RGB16:
    case FIT_RGBA16: {
        const int step = type == FIT_RGB16 ? 3 : 4;
        const WORD* p = reinterpret_cast<const WORD*>(in);
        for (int x = 0; x < w; ++x, p += step, o += 3)
            for (int c = 0; c < 3; ++c) o[c] = static_cast<float>(p[c]) / 65535.0f;
        return;
    }
    // Reached for 24- and 32-bit bitmaps, as callers ask CopiesLinesAsFloatRGB first; a step of 3
    // or 4 bytes skips any alpha. The FI_RGBA indices follow the platform's byte order, so the
    // output is red first even where the bitmap stores blue first.
    default: {
        const int step = static_cast<int>(bpp / 8);
        for (int x = 0; x < w; ++x, in += step, o += 3) {
            o[0] = static_cast<float>(in[FI_RGBA_RED]) / 255.0f;
            o[1] = static_cast<float>(in[FI_RGBA_GREEN]) / 255.0f;
            o[2] = static_cast<float>(in[FI_RGBA_BLUE]) / 255.0f;
        }
    }
    }
}

} // namespace

// The table entry goes before the bitmap does: once unloaded, its address may be handed to a new
// bitmap on another thread, whose emplace would then meet the stale entry and insert nothing. The
// pixels are freed last, since the header points into them until then. A bitmap that is not in the
// table leaves memory null, which free ignores.
void ReleaseImage(FIBITMAP* dib)
{
    if (!dib) return;
    void* memory = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_memoryLock);
        auto found = OwnMemory().find(dib);
        if (found != OwnMemory().end()) {
            memory = found->second;
            OwnMemory().erase(found);
        }
    }
    FreeImage_Unload(dib);
    std::free(memory);
}

ImagePtr NewImage(FREE_IMAGE_TYPE type, int width, int height, int bpp)
{
    const unsigned bits = BitsPerPixel(type, bpp);
    if (width <= 0 || height <= 0 || bits == 0) return nullptr;
    // FreeImage's pitch: whole bytes, rounded up to four.
    const size_t pitch = ((static_cast<size_t>(width) * bits + 7) / 8 + 3) & ~size_t(3);
    // For example, 5 pixels at 24 bits are 15 bytes, so the pitch is 16. A 1500 x 1000 FIT_RGBF
    // image has a pitch of 18000 and takes 18,000,000 bytes, which is over the limit and gets its
    // own memory.
    const size_t size = pitch * static_cast<size_t>(height);
    if (pitch > UINT32_MAX) return nullptr;
    if (size < kOwnMemoryBytes) {
        return ImagePtr(type == FIT_BITMAP ? FreeImage_Allocate(width, height, static_cast<int>(bits))
                                           : FreeImage_AllocateT(type, width, height));
    }
    // A large calloc is fresh zero pages that the C library does not clear.
    // Huge pages for its whole pages, before any is touched: a page fault
    // then maps 2 MB rather than 4 KB, hundreds of times fewer.
    void* memory = std::calloc(1, size);
    if (!memory) return nullptr;
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    // madvise wants a page-aligned start, so the start is rounded up and the end down; the advice
    // then covers no page shared with other heap data. With 4096-byte pages, a block at 0x10010
    // starts at 0x11000. The masks rely on the page size being a power of two.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(memory) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(memory) + size) & ~(page - 1);
    // The result is ignored because this is only advice: if refused, the memory works with
    // ordinary pages.
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);

    // A header around the memory, which FreeImage then leaves to its owner.
    FIBITMAP* dib = FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE*>(memory), type, width, height,
                                                   static_cast<int>(pitch), bits, 0, 0, 0, FALSE);
    // No table entry exists yet, so the memory must be freed here.
    if (!dib) {
        std::free(memory);
        return nullptr;
    }
    // Entered before the caller gets the bitmap, so ReleaseImage can find the memory to free.
    std::lock_guard<std::mutex> lock(g_memoryLock);
    OwnMemory().emplace(dib, memory);
    return ImagePtr(dib);
}

// Faults the pixel pages in ahead of the writers, split over threads; the pixel values stay as
// they are. Images under 4 MB are left alone.
void MapImagePages(FIBITMAP* dib)
{
    if (!dib || !FreeImage_HasPixels(dib)) return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(FreeImage_GetBits(dib));
    const uintptr_t end = begin + static_cast<uintptr_t>(FreeImage_GetPitch(dib)) * FreeImage_GetHeight(dib);
    if (end - begin < kOwnMemoryBytes) return;
    const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
    // Pieces on huge-page edges, so that no two threads fault in one.
    const uintptr_t piece = uintptr_t(2) << 20, base = first & ~(piece - 1);
    // base may lie before first, and the last piece may pass last, so each range is clamped below.
    // With first at 3 MB and last at 9 MB, base is 2 MB and there are 4 pieces, covering 3-4, 4-6,
    // 6-8 and 8-9 MB.
    const int pieces = static_cast<int>((last - base + piece - 1) / piece);
    ParallelRanges(0, pieces, 1, [&](int lo, int hi) {
        const uintptr_t from = std::max(first, base + lo * piece), to = std::min(last, base + hi * piece);
        // Without this call (older systems) the writers fault the pages in.
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    });
}

// Must stay in step with RowToFloatRGB: a type let through here without its own case there would
// be read as 8-bit channels. Palette and other low-depth bitmaps are refused.
bool CopiesLinesAsFloatRGB(FREE_IMAGE_TYPE type, unsigned bpp)
{
    return type == FIT_RGBF || type == FIT_RGBAF || type == FIT_FLOAT || type == FIT_UINT16 || type == FIT_RGB16 ||
           type == FIT_RGBA16 || (type == FIT_BITMAP && (bpp == 24 || bpp == 32));
}

bool CopyLinesAsFloatRGB(FIBITMAP* dib, int first, FIBITMAP* band)
{
    if (!dib || !FreeImage_HasPixels(dib) || !band || FreeImage_GetImageType(band) != FIT_RGBF) return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (!CopiesLinesAsFloatRGB(type, bpp)) return false;
    const int w = static_cast<int>(FreeImage_GetWidth(dib));
    const int lines = static_cast<int>(FreeImage_GetHeight(band));
    if (static_cast<int>(FreeImage_GetWidth(band)) != w || first < 0 ||
        first + lines > static_cast<int>(FreeImage_GetHeight(dib)))
        return false;
    for (int y = 0; y < lines; ++y)
        RowToFloatRGB(type, bpp, FreeImage_GetScanLine(dib, first + y),
                      reinterpret_cast<float*>(FreeImage_GetScanLine(band, y)), w);
    return true;
}

ImagePtr CopyAsFloatRGB(FIBITMAP* dib)
{
    if (!dib) return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    // Kinds that RowToFloatRGB cannot read, such as palette bitmaps, go through FreeImage's own
    // converter.
    if (!CopiesLinesAsFloatRGB(type, bpp) || !FreeImage_HasPixels(dib)) return ImagePtr(FreeImage_ConvertToRGBF(dib));
    const int w = static_cast<int>(FreeImage_GetWidth(dib));
    const int h = static_cast<int>(FreeImage_GetHeight(dib));
    ImagePtr out = NewImage(FIT_RGBF, w, h);
    if (!out) return nullptr;
    FIBITMAP* dst = out.get();
    // Each row is written to its own scan line, so the ranges need no lock between them.
    ParallelRanges(0, h, 32, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y)
            RowToFloatRGB(type, bpp, FreeImage_GetScanLine(dib, y),
                          reinterpret_cast<float*>(FreeImage_GetScanLine(dst, y)), w);
    });
    // NewImage sets up pixels only, so the tags and resolution are carried over from the source
    // here.
    FreeImage_CloneMetadata(dst, dib);
    FreeImage_SetDotsPerMeterX(dst, FreeImage_GetDotsPerMeterX(dib));
    FreeImage_SetDotsPerMeterY(dst, FreeImage_GetDotsPerMeterY(dib));
    return out;
}
