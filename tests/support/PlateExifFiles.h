// Photographs for the plate tests: JPEG files whose EXIF block (a camera make,
// the 35-mm focal length and a maker note's long focal length) is built byte
// by byte and handed to FreeImage's writer through its raw EXIF metadata.
#pragma once
#include "imaging/ImageHandle.h"
#include "tests/support/GpsImageFiles.h"

#include <cstdint>
#include <string>

namespace platefiles {

// The EXIF TIFF structure: IFD0 with Make "Canon" and the Exif pointer; the
// Exif directory with FocalLengthIn35mmFilm (left out when below 0) and a
// Canon maker note whose CameraSettings hold LongFocal at index 23 (the maker
// note left out when below 0).
inline std::string ExifStructure(int focal, int longFocal)
{
    gpsfiles::TiffBytes t(true);
    t.Bytes() += "II";
    t.U16(42);
    t.U32(8);
    const unsigned exifEntries = (focal >= 0 ? 1u : 0u) + (longFocal >= 0 ? 1u : 0u);
    const uint32_t makeAt = 8 + 2 + 2 * 12 + 4;
    const uint32_t exifAt = makeAt + 6;
    const uint32_t noteAt = exifAt + 2 + 12 * exifEntries + 4;
    const uint32_t settingsAt = noteAt + 2 + 12 + 4;
    t.U16(2);
    t.Entry(0x010F, 2, 6, makeAt);
    t.Entry(0x8769, 4, 1, exifAt);
    t.U32(0);
    t.Bytes() += std::string("Canon\0", 6);
    t.U16(exifEntries);
    if (focal >= 0) t.Entry(0xA405, 3, 1, uint32_t(focal));
    if (longFocal >= 0) t.Entry(0x927C, 7, 18 + 60, noteAt);
    t.U32(0);
    if (longFocal >= 0) {
        t.U16(1);
        t.Entry(0x0001, 3, 30, settingsAt);
        t.U32(0);
        for (int i = 0; i < 30; ++i) t.U16(i == 23 ? unsigned(longFocal) : 0u);
    }
    return t.Bytes();
}

// Gives the image the EXIF block that a JPEG save then writes.
inline void AttachExif(FIBITMAP* image, int focal, int longFocal)
{
    const std::string raw = std::string("Exif\0\0", 6) + ExifStructure(focal, longFocal);
    FITAG* tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, "ExifRaw");
    FreeImage_SetTagType(tag, FIDT_BYTE);
    FreeImage_SetTagLength(tag, DWORD(raw.size()));
    FreeImage_SetTagCount(tag, DWORD(raw.size()));
    FreeImage_SetTagValue(tag, raw.data());
    FreeImage_SetMetadata(FIMD_EXIF_RAW, image, "ExifRaw", tag);
    FreeImage_DeleteTag(tag);
}

// A w x h JPEG of one colour (or, with `bottom`, its lower half in that
// colour) carrying the EXIF block; true when written.
inline bool WritePlateJpeg(const std::string& path, int w, int h, RGBQUAD top, int focal = -1,
                           int longFocal = -1, const RGBQUAD* bottom = nullptr)
{
    ImagePtr image(FreeImage_Allocate(w, h, 24));
    if (!image) return false;
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        // Scan line 0 is the bottom row.
        const RGBQUAD& c = bottom && y < h / 2 ? *bottom : top;
        for (int x = 0; x < w; ++x) {
            row[3 * x + FI_RGBA_RED] = c.rgbRed;
            row[3 * x + FI_RGBA_GREEN] = c.rgbGreen;
            row[3 * x + FI_RGBA_BLUE] = c.rgbBlue;
        }
    }
    if (focal >= 0 || longFocal >= 0) AttachExif(image.get(), focal, longFocal);
    return FreeImage_Save(FIF_JPEG, image.get(), path.c_str(), JPEG_QUALITYSUPERB) != 0;
}

inline RGBQUAD Rgb(int r, int g, int b)
{
    RGBQUAD q{};
    q.rgbRed = BYTE(r);
    q.rgbGreen = BYTE(g);
    q.rgbBlue = BYTE(b);
    return q;
}

} // namespace platefiles
