// Temporary folders, small byte images and raw file access for the image-file,
// tone-mapping and thumbnail tests.
#pragma once
#include "imaging/ImageHandle.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace testfiles {

// A fresh folder, removed with its contents at the end of the test.
class ScratchDir
{
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lanterra-img-XXXXXX").string();
        m_path = ::mkdtemp(&pattern[0]) ? pattern : std::string();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    size_t Count() const
    {
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(m_path); it != std::filesystem::directory_iterator(); ++it) ++n;
        return n;
    }

private:
    std::string m_path;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Number of open file descriptors of this process.
inline int OpenFileCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// w x h byte image of bpp 24 or 32 with fn(x, scanLine, r, g, b) filling each
// pixel; alpha 255.
template <typename Fn>
ImagePtr MakeByteImage(int w, int h, int bpp, Fn fn)
{
    ImagePtr img(FreeImage_Allocate(w, h, bpp));
    const int step = bpp / 8;
    for (int y = 0; y < h; ++y) {
        BYTE* p = FreeImage_GetScanLine(img.get(), y);
        for (int x = 0; x < w; ++x, p += step) {
            BYTE r = 0, g = 0, b = 0;
            fn(x, y, r, g, b);
            p[FI_RGBA_RED] = r;
            p[FI_RGBA_GREEN] = g;
            p[FI_RGBA_BLUE] = b;
            if (step == 4) p[FI_RGBA_ALPHA] = 255;
        }
    }
    return img;
}

struct Rgba
{
    int r, g, b, a;
};

// Channels of a 24- or 32-bit pixel (alpha 255 for 24 bits).
inline Rgba BytePixel(FIBITMAP* img, int x, int scanLine)
{
    const int step = static_cast<int>(FreeImage_GetBPP(img) / 8);
    const BYTE* p = FreeImage_GetScanLine(img, scanLine) + x * step;
    return {p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE], step == 4 ? p[FI_RGBA_ALPHA] : 255};
}

} // namespace testfiles
