// Fuzzes LoadImageFile on raw file bytes of every format the program reads:
// no crash, hang or sanitizer report, and an image only of a size the loader
// allows, with pixels to read.
#include "imaging/ImageFileChecks.h"
#include "imaging/ImageFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One scratch file per process, rewritten for every input.
const std::string& ScratchPath()
{
    static const std::string path = [] {
        std::string pattern = "/tmp/lanterra-fuzz-image-XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(ScratchPath().c_str()); });
        return pattern;
    }();
    return path;
}

void Require(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ScratchPath();
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, fp) != size) std::abort();
    std::fclose(fp);
    ImagePtr image = LoadImageFile(path);
    if (!image) return 0;
    const unsigned long long w = FreeImage_GetWidth(image.get()), h = FreeImage_GetHeight(image.get());
    Require(w > 0 && h > 0 && w * h <= kMaxLoadPixels, "a loaded image has a size the loader allows");
    Require(FreeImage_HasPixels(image.get()) != FALSE, "a loaded image has pixels");
    // Every byte of the picture is read, so that a sanitizer sees rows that
    // are not there.
    unsigned sum = 0;
    const unsigned line = FreeImage_GetLine(image.get());
    for (unsigned y = 0; y < h; ++y) {
        const BYTE* row = FreeImage_GetScanLine(image.get(), static_cast<int>(y));
        for (unsigned i = 0; i < line; ++i) sum += row[i];
    }
    volatile unsigned keep = sum;
    (void)keep;
    return 0;
}
