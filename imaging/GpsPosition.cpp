// GPS position of an image file from its EXIF GPS tags.
#include "imaging/GpsPosition.h"

#include "imaging/ImageFiles.h"
#include "imaging/RegularFiles.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Up to three (numerator, denominator) pairs as degrees, minutes, seconds.
// Cameras write an unused minutes or seconds part as 0/0, which counts as 0.
template <class T>
bool AngleFromPairs(const T* pairs, unsigned count, GpsAngle& angle)
{
    // The angle is written only after every part has passed, so a false return leaves it as it
    // was.
    if (count < 1) return false;
    double parts[3] = {0.0, 0.0, 0.0};
    for (unsigned i = 0; i < count && i < 3; ++i) {
        if (pairs[2 * i + 1] == 0) {
            // The skipped part keeps its 0.0: 48/1, 30/1, 0/0 gives 48, 30, 0. Degrees have no
            // such allowance, and 5/0 fails in any place.
            if (i > 0 && pairs[2 * i] == 0) continue;
            return false;
        }
        parts[i] = double(pairs[2 * i]) / double(pairs[2 * i + 1]);
    }
    angle.present = true;
    angle.degrees = parts[0];
    angle.minutes = parts[1];
    angle.seconds = parts[2];
    return true;
}

// Fills the angle from a rational tag of the loaded header. A missing tag, another type or a short
// value leaves the angle absent.
void AngleFromTag(FIBITMAP* dib, const char* key, GpsAngle& angle)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_GPS, dib, key, &tag) || !tag) return;
    const void* value = FreeImage_GetTagValue(tag);
    const unsigned count = FreeImage_GetTagCount(tag);
    // Each value is two 32-bit numbers, so a count of 3 needs 24 bytes.
    if (!value || FreeImage_GetTagLength(tag) < count * 8) return;
    if (FreeImage_GetTagType(tag) == FIDT_RATIONAL)
        AngleFromPairs(static_cast<const uint32_t*>(value), count, angle);
    else if (FreeImage_GetTagType(tag) == FIDT_SRATIONAL)
        AngleFromPairs(static_cast<const int32_t*>(value), count, angle);
}

// Gives the first character as stored, in either case; a missing or empty tag gives 0.
char RefFromTag(FIBITMAP* dib, const char* key)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_GPS, dib, key, &tag) || !tag) return 0;
    const char* text = static_cast<const char*>(FreeImage_GetTagValue(tag));
    return text && FreeImage_GetTagLength(tag) > 0 ? text[0] : 0;
}

// ---- TIFF directories ------------------------------------------------------------

// Bounded reads of a TIFF file's directories in the file's byte order.
class TiffFile
{
public:
    // The FILE stays the caller's to close; the size is the limit that Read holds every access to.
    TiffFile(FILE* fp, long long size) : m_fp(fp), m_size(size) {}

    // Must run before the other reads, since it sets the byte order that U16 and U32 decode by.
    bool ReadHeader(uint32_t& firstDirectory)
    {
        unsigned char h[8];
        if (!Read(0, h, 8)) return false;
        if (h[0] == 'I' && h[1] == 'I') m_little = true;
        else if (h[0] == 'M' && h[1] == 'M') m_little = false;
        else return false;
        if (U16(h + 2) != 42) return false; // BigTIFF (43) keeps 8-byte offsets
        firstDirectory = U32(h + 4);
        return true;
    }

    // The value stays as raw bytes because its meaning depends on the type: text held in place, or
    // a number to be decoded by Offset.
    struct Entry
    {
        uint16_t tag = 0, type = 0;
        uint32_t count = 0;
        unsigned char value[4] = {0, 0, 0, 0};
    };

    // Reads a 2-byte entry count and then 12 bytes an entry, so 3 entries take 38 bytes. On
    // failure `entries` keeps its former content.
    bool ReadDirectory(uint32_t offset, std::vector<Entry>& entries)
    {
        unsigned char n[2];
        if (!Read(offset, n, 2)) return false;
        const unsigned count = U16(n);
        std::vector<unsigned char> raw(size_t(count) * 12);
        // The 2LL widens the sum, so an offset near the 32-bit limit cannot wrap round to the
        // start of the file.
        if (count > 0 && !Read(offset + 2LL, raw.data(), raw.size())) return false;
        entries.resize(count);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* e = &raw[size_t(i) * 12];
            entries[i].tag = U16(e);
            entries[i].type = U16(e + 2);
            entries[i].count = U32(e + 4);
            for (int k = 0; k < 4; ++k) entries[i].value[k] = e[8 + k];
        }
        return true;
    }

    uint32_t Offset(const Entry& e) const { return U32(e.value); }

    // A RATIONAL (5) or SRATIONAL (10) entry of 1 to 3 values.
    void Angle(const Entry& e, GpsAngle& angle)
    {
        if ((e.type != 5 && e.type != 10) || e.count < 1) return;
        // Values past the third are ignored, which keeps the reads within the 24 bytes of `raw`
        // and the 6 numbers of `pairs`.
        const unsigned n = e.count < 3 ? e.count : 3;
        unsigned char raw[24];
        // Even one rational takes 8 bytes, too many for the 4-byte value field, so the field holds
        // the place of the data.
        if (!Read(Offset(e), raw, n * 8)) return;
        uint32_t pairs[6];
        for (unsigned i = 0; i < 2 * n; ++i) pairs[i] = U32(raw + 4 * i);
        if (e.type == 5) {
            AngleFromPairs(pairs, n, angle);
        } else {
            // The same bits are taken as signed: 0xFFFFFFFF over 1 becomes -1 degrees, which
            // WithinDegrees later turns down.
            int32_t signedPairs[6];
            for (unsigned i = 0; i < 2 * n; ++i) signedPairs[i] = static_cast<int32_t>(pairs[i]);
            AngleFromPairs(signedPairs, n, angle);
        }
    }

private:
    // Succeeds only when the full length was read. The size came from ftell, so an offset within
    // it fits the cast to long; a size of -1 makes every read fail.
    bool Read(long long offset, void* out, size_t length)
    {
        if (offset < 0 || offset + static_cast<long long>(length) > m_size) return false;
        if (std::fseek(m_fp, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(out, 1, length, m_fp) == length;
    }
    uint16_t U16(const unsigned char* p) const
    {
        // The bytes 2A 00 are 42 in an "II" file, and 00 2A are 42 in an "MM" file.
        return m_little ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
    }
    uint32_t U32(const unsigned char* p) const
    {
        // Each byte is widened before its shift, as a top byte of 0x80 or more would overflow a
        // signed int.
        return m_little ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24)
                        : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

    FILE* m_fp;
    long long m_size;
    bool m_little = true;
};

// Goes from the header to the first directory, and from there to the GPS directory it points to.
// Any failure on the way leaves the angles absent, which the caller reports as NoGps.
void ReadTiffGps(FILE* fp, GpsPosition& position)
{
    if (std::fseek(fp, 0, SEEK_END) != 0) return;
    const long long size = std::ftell(fp);
    TiffFile tiff(fp, size);
    uint32_t first = 0;
    std::vector<TiffFile::Entry> entries;
    if (!tiff.ReadHeader(first) || !tiff.ReadDirectory(first, entries)) return;
    uint32_t gps = 0;
    // The entry must hold a single 32-bit offset (LONG or IFD). Zero can stand for "not found"
    // because the file header lies there.
    for (const auto& e : entries)
        if (e.tag == 0x8825 && e.count == 1 && (e.type == 4 || e.type == 13)) gps = tiff.Offset(e);
    // The GPS entries replace those of the first directory in the same vector, so the search above
    // has to be finished first.
    if (gps == 0 || !tiff.ReadDirectory(gps, entries)) return;
    for (const auto& e : entries) {
        // A reference such as "N" with its NUL takes two bytes and so sits in the value field
        // itself, with no further read.
        const bool inlineText = e.type == 2 && e.count >= 1;
        switch (e.tag) {
        case 1: if (inlineText) position.latitudeRef = char(e.value[0]); break;
        case 2: tiff.Angle(e, position.latitude); break;
        case 3: if (inlineText) position.longitudeRef = char(e.value[0]); break;
        case 4: tiff.Angle(e, position.longitude); break;
        default: break;
        }
    }
}

// An absent angle, or one of 0 .. limit degrees.
bool WithinDegrees(const GpsAngle& angle, double limit)
{
    // Absence passes, so a file with only one of the two angles keeps it.
    if (!angle.present) return true;
    // 48 degrees 30 minutes 36 seconds is 48 + 0.5 + 0.01 = 48.51; 90 degrees and 1 second is
    // already past a limit of 90.
    const double degrees = angle.degrees + angle.minutes / 60.0 + angle.seconds / 3600.0;
    return degrees >= 0.0 && degrees <= limit;
}

} // namespace

GpsReadStatus ReadGpsPosition(const std::string& path, GpsPosition& position)
{
    // Cleared before the first return, so a failed call never leaves the position of an earlier
    // file.
    position = GpsPosition();
    FilePtr fp = OpenRegularFile(path);
    if (!fp) return GpsReadStatus::Unreadable;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&g_imageFileIO, fp.get(), 0);
    if (fif == FIF_UNKNOWN) return GpsReadStatus::Unreadable;
    if (fif == FIF_TIFF) {
        // FreeImage 3.18 reads no GPS directory from a TIFF, and its header
        // load prints libtiff's complaints about every EXIF tag it meets.
        ReadTiffGps(fp.get(), position);
    } else {
        // Formats that cannot be read header-only carry no EXIF data for FreeImage.
        if (!FreeImage_FIFSupportsNoPixels(fif)) return GpsReadStatus::NoGps;
        // The format detection has read from this handle, and the load has to start at the first
        // byte.
        if (std::fseek(fp.get(), 0, SEEK_SET) != 0) return GpsReadStatus::Unreadable;
        ImagePtr header(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp.get(), FIF_LOAD_NOPIXELS));
        if (!header) return GpsReadStatus::Unreadable;
        AngleFromTag(header.get(), "GPSLatitude", position.latitude);
        AngleFromTag(header.get(), "GPSLongitude", position.longitude);
        position.latitudeRef = RefFromTag(header.get(), "GPSLatitudeRef");
        position.longitudeRef = RefFromTag(header.get(), "GPSLongitudeRef");
    }
    // An angle past the pole or the date line is no place on Earth: the file
    // holds no usable position.
    if (!WithinDegrees(position.latitude, 90.0) || !WithinDegrees(position.longitude, 180.0)) {
        // One angle out of range discards both and their references: latitude 95 with longitude 10
        // leaves nothing.
        position = GpsPosition();
        return GpsReadStatus::NoGps;
    }
    // A reference letter without an angle does not count as a position.
    const bool found = position.latitude.present || position.longitude.present;
    return found ? GpsReadStatus::Read : GpsReadStatus::NoGps;
}
