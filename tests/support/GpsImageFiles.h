// Image files with EXIF GPS tags, built byte by byte: a JPEG with an Exif
// block and a TIFF with a GPS directory, in either byte order.
#pragma once
#include "imaging/ImageHandle.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gpsfiles {

// Each angle as up to three (numerator, denominator) pairs; an empty list or
// reference leaves that tag out.
struct GpsTags
{
    std::string latitudeRef;
    std::vector<uint32_t> latitude;
    std::string longitudeRef;
    std::vector<uint32_t> longitude;
};

class TiffBytes
{
public:
    explicit TiffBytes(bool little) : m_little(little) {}
    void U16(unsigned v)
    {
        if (m_little) { m_b += char(v & 255); m_b += char((v >> 8) & 255); }
        else { m_b += char((v >> 8) & 255); m_b += char(v & 255); }
    }
    void U32(uint32_t v)
    {
        if (m_little) { U16(v & 0xffff); U16(v >> 16); }
        else { U16(v >> 16); U16(v & 0xffff); }
    }
    // An entry whose value is an offset or a number.
    void Entry(unsigned tag, unsigned type, uint32_t count, uint32_t value)
    {
        U16(tag); U16(type); U32(count);
        if (type == 3 && count == 1) { U16(value); U16(0); } // a SHORT sits in the first two bytes
        else U32(value);
    }
    // An ASCII entry of up to three characters and its NUL, inline.
    void Text(unsigned tag, const std::string& text)
    {
        U16(tag); U16(2); U32(uint32_t(text.size() + 1));
        std::string value = text;
        value.resize(4, '\0');
        m_b += value;
    }
    std::string& Bytes() { return m_b; }

private:
    bool m_little;
    std::string m_b;
};

// The TIFF structure with a GPS directory; `image` adds the tags and the one
// grey pixel of a 1 x 1 picture to the first directory.
inline std::string GpsTiffStructure(const GpsTags& gps, bool little, bool image)
{
    const unsigned ifd0Entries = image ? 9 : 1;
    const uint32_t gpsAt = 8 + 2 + 12 * ifd0Entries + 4;
    unsigned gpsEntries = 0;
    gpsEntries += !gps.latitudeRef.empty();
    gpsEntries += !gps.latitude.empty();
    gpsEntries += !gps.longitudeRef.empty();
    gpsEntries += !gps.longitude.empty();
    const uint32_t dataAt = gpsAt + 2 + 12 * gpsEntries + 4;
    const uint32_t lonAt = dataAt + uint32_t(gps.latitude.size()) * 4;
    const uint32_t pixelAt = lonAt + uint32_t(gps.longitude.size()) * 4;

    TiffBytes t(little);
    t.Bytes() += little ? "II" : "MM";
    t.U16(42);
    t.U32(8);
    t.U16(ifd0Entries);
    if (image) {
        t.Entry(256, 3, 1, 1);       // width
        t.Entry(257, 3, 1, 1);       // height
        t.Entry(258, 3, 1, 8);       // bits per sample
        t.Entry(259, 3, 1, 1);       // no compression
        t.Entry(262, 3, 1, 1);       // black is zero
        t.Entry(273, 4, 1, pixelAt); // strip offset
        t.Entry(278, 3, 1, 1);       // rows per strip
        t.Entry(279, 4, 1, 1);       // strip bytes
    }
    t.Entry(0x8825, 4, 1, gpsAt);
    t.U32(0);
    t.U16(gpsEntries);
    if (!gps.latitudeRef.empty()) t.Text(1, gps.latitudeRef);
    if (!gps.latitude.empty()) t.Entry(2, 5, uint32_t(gps.latitude.size() / 2), dataAt);
    if (!gps.longitudeRef.empty()) t.Text(3, gps.longitudeRef);
    if (!gps.longitude.empty()) t.Entry(4, 5, uint32_t(gps.longitude.size() / 2), lonAt);
    t.U32(0);
    for (uint32_t v : gps.latitude) t.U32(v);
    for (uint32_t v : gps.longitude) t.U32(v);
    if (image) t.Bytes() += char(128);
    return t.Bytes();
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small grey JPEG written by FreeImage, then given an Exif block (APP1)
// right after its start marker.
inline void WriteGpsJpeg(const std::string& path, const GpsTags& gps, bool little = true)
{
    ImagePtr image(FreeImage_Allocate(8, 8, 24));
    FreeImage_Save(FIF_JPEG, image.get(), path.c_str(), 0);
    const std::string jpeg = ReadAll(path);
    std::string exif = std::string("Exif\0\0", 6) + GpsTiffStructure(gps, little, false);
    const size_t length = exif.size() + 2;
    std::string segment = "\xFF\xE1";
    segment += char(length >> 8);
    segment += char(length & 255);
    WriteAll(path, jpeg.substr(0, 2) + segment + exif + jpeg.substr(2));
}

inline void WriteGpsTiff(const std::string& path, const GpsTags& gps, bool little = true)
{
    WriteAll(path, GpsTiffStructure(gps, little, true));
}

// The example place: 33:52:4.80 S, 151:12:26.40 E.
inline GpsTags SydneyTags()
{
    return GpsTags{"S", {33, 1, 52, 1, 480, 100}, "E", {151, 1, 12, 1, 2640, 100}};
}

} // namespace gpsfiles
