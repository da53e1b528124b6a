// Fuzzes LoadImageFile on raw file bytes of every format the program reads:
// no crash, hang or sanitizer report, and an image only of a size the loader
// allows, with pixels to read. A Radiance file is read by the band reader as
// well: it takes a file the load refuses never to its end, and gives the
// load's floats for one it takes. An OpenEXR file is read by its band reader
// too, to its end or its first failure, and by its readers at once.
#include "imaging/ExrFiles.h"
#include "imaging/FloatRows.h"
#include "imaging/ImageFileChecks.h"
#include "imaging/ImageFiles.h"
#include "imaging/RadianceBands.h"
#include "imaging/RegularFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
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

// The band reader over the file, three rows a call, against the whole
// load's image (null: refused).
void CompareBands(const std::string& path, size_t size, FIBITMAP* image)
{
    if (FreeImage_GetFileType(path.c_str(), 0) != FIF_HDR) return;
    FilePtr fp = OpenRegularFile(path);
    if (!fp) std::abort();
    RadianceBandReader reader;
    if (!reader.Open(fp.get(), static_cast<long long>(size))) return;
    const int width = reader.Width(), height = reader.Height();
    Require(width > 0 && height > 0 && static_cast<unsigned long long>(width) * height <= kMaxLoadPixels,
            "the band reader takes sizes the loader allows");
    if (image) {
        Require(FreeImage_GetImageType(image) == FIT_RGBF && static_cast<int>(FreeImage_GetWidth(image)) == width &&
                    static_cast<int>(FreeImage_GetHeight(image)) == height,
                "the band reader's size is the load's");
    }
    std::vector<FIRGBF> rows(static_cast<size_t>(width) * 3);
    for (int row = 0; row < height;) {
        const int count = std::min(3, height - row);
        const bool read = reader.ReadRows(count, rows.data(), static_cast<size_t>(width));
        if (!read) {
            Require(!image, "the band reader reads every row of a file the load takes");
            Require(reader.Problem() != ImageProblem::kNone, "the band reader tells why it stopped");
            return;
        }
        for (int i = 0; i < count && image; ++i) {
            const void* loaded = FreeImage_GetScanLine(image, height - 1 - row - i);
            Require(std::memcmp(loaded, rows.data() + static_cast<size_t>(width) * i, sizeof(FIRGBF) * width) == 0,
                    "the band reader's rows are the load's, bit for bit");
        }
        row += count;
    }
    Require(image != nullptr, "the band reader does not read to its end a file the load refuses");
}

// The OpenEXR band reader over the file, as a set read takes it: after the
// load's data check, every band up to the first that fails.
void ReadExrBands(const std::string& path, size_t size)
{
    if (FreeImage_GetFileType(path.c_str(), 0) != FIF_EXR) return;
    FilePtr fp = OpenRegularFile(path);
    if (!fp) std::abort();
    if (ImageDataComplete(FIF_EXR, fp.get(), static_cast<long long>(size)) != ImageProblem::kNone ||
        std::fseek(fp.get(), 0, SEEK_SET) != 0)
        return;
    std::unique_ptr<FloatRowSource> source = OpenExrBands(&g_imageFileIO, fp.get(), kMaxLoadPixels);
    if (!source) return;
    const int width = source->Width(), height = source->Height();
    Require(width > 0 && height > 0 && static_cast<unsigned long long>(width) * height <= kMaxLoadPixels,
            "the OpenEXR band reader takes sizes the loader allows");
    const int band = std::clamp(source->BandLines(), 1, height);
    std::vector<FIRGBF> rows(static_cast<size_t>(width) * band);
    for (int row = 0; row < height; row += band)
        if (!source->ReadRows(std::min(band, height - row), rows.data(), static_cast<size_t>(width))) break;

    // Its readers on the library's threads, every row within the picture.
    if (std::fseek(fp.get(), 0, SEEK_SET) != 0) return;
    source = OpenExrBands(&g_imageFileIO, fp.get(), kMaxLoadPixels);
    if (!source || !source->DecodesOnThreads()) return;
    source->ReadAllRowsOnThreads([width, height, band](int top, int count, const FIRGBF* got, size_t stride) {
        Require(top >= 0 && count >= 1 && count <= band && top + count <= height && got && stride == size_t(width),
                "the OpenEXR readers hand out rows of the picture");
    });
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
    CompareBands(path, size, image.get());
    ReadExrBands(path, size);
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
