// A corpus of damaged image files made from small valid ones: for each format
// the program reads, an empty file, a cut one, a wrong magic, a header that
// claims an absurd size, and random bytes after a valid header.
#pragma once
#include "imaging/ImageHandle.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace badfiles {

struct BadFile
{
    std::string name;   // format and damage, also the file name
    std::string bytes;
    bool absurdSize;    // the header claims a size the program must not allocate
};

struct Format
{
    const char* name;
    FREE_IMAGE_FORMAT fif;
    bool isFloat;
};

inline const std::vector<Format>& Formats()
{
    static const std::vector<Format> formats = {
        {"jpeg", FIF_JPEG, false}, {"png", FIF_PNG, false}, {"targa", FIF_TARGA, false},
        {"tiff", FIF_TIFF, false}, {"hdr", FIF_HDR, true},  {"exr", FIF_EXR, true},
        {"pfm", FIF_PFM, true},
    };
    return formats;
}

constexpr int kValidWidth = 24;
constexpr int kValidHeight = 12;

// The bytes of a small gradient saved by FreeImage in `format`.
inline std::string ValidFile(const Format& format, const std::string& scratchPath)
{
    ImagePtr image(format.isFloat ? FreeImage_AllocateT(FIT_RGBF, kValidWidth, kValidHeight)
                                  : FreeImage_Allocate(kValidWidth, kValidHeight, 24));
    for (int y = 0; y < kValidHeight; ++y) {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < kValidWidth; ++x) {
            if (format.isFloat) {
                FIRGBF& p = reinterpret_cast<FIRGBF*>(line)[x];
                p = FIRGBF{x / 4.0f, y / 8.0f, 0.5f};
            } else {
                BYTE* p = line + 3 * x;
                p[FI_RGBA_RED] = static_cast<BYTE>(10 * x);
                p[FI_RGBA_GREEN] = static_cast<BYTE>(20 * y);
                p[FI_RGBA_BLUE] = 128;
            }
        }
    }
    std::string bytes;
    if (FreeImage_Save(format.fif, image.get(), scratchPath.c_str(), 0)) {
        if (FILE* f = std::fopen(scratchPath.c_str(), "rb")) {
            char buffer[4096];
            size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
            std::fclose(f);
        }
    }
    ::unlink(scratchPath.c_str());
    return bytes;
}

namespace detail {

inline void PutBE32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}
inline void PutLE16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}
inline void PutLE32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
inline void PutBE16(std::string& s, size_t at, uint16_t v)
{
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v);
}
inline uint32_t LE32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
inline uint16_t LE16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Position of the line of a text header that starts with `start` (after a
// line end), and the position after its line end; false without one.
inline bool FindLine(const std::string& s, const std::string& start, size_t& begin, size_t& end)
{
    begin = s.find("\n" + start);
    if (begin == std::string::npos) return false;
    ++begin;
    end = s.find('\n', begin);
    if (end == std::string::npos) return false;
    ++end;
    return true;
}

// The text header with its size line replaced (HDR "-Y h +X w", PFM "w h").
inline std::string WithSizeLine(const std::string& s, bool radiance, uint32_t side)
{
    size_t begin = 0, end = 0;
    if (radiance ? !FindLine(s, "-Y ", begin, end) : s.compare(0, 3, "PF\n") != 0) return std::string();
    if (!radiance) {
        begin = 3;
        end = s.find('\n', begin) + 1;
    }
    const std::string n = std::to_string(side);
    const std::string line = radiance ? "-Y " + n + " +X " + n + "\n" : n + " " + n + "\n";
    return s.substr(0, begin) + line + s.substr(end);
}

// Offset of the byte after the OpenEXR header's attribute list.
inline size_t ExrHeaderEnd(const std::string& s)
{
    size_t at = 8;
    while (at < s.size() && s[at] != '\0') {
        at = s.find('\0', at) + 1;           // name
        at = s.find('\0', at) + 1;           // type
        if (at + 4 > s.size()) return 0;
        at += 4 + LE32(s, at);               // size, value
    }
    return at < s.size() ? at + 1 : 0;
}

// Sets an OpenEXR box2i attribute to (0, 0) .. (side - 1, side - 1).
inline bool SetExrBox(std::string& s, const std::string& attribute, uint32_t side)
{
    const std::string key = attribute + std::string("\0box2i\0", 7);
    const size_t at = s.find(key);
    if (at == std::string::npos) return false;
    const size_t value = at + key.size() + 4;
    PutLE32(s, value, 0);
    PutLE32(s, value + 4, 0);
    PutLE32(s, value + 8, side - 1);
    PutLE32(s, value + 12, side - 1);
    return true;
}

// Offset of the first baseline or progressive start-of-frame segment's
// marker, or npos.
inline size_t JpegFrame(const std::string& s)
{
    for (size_t i = 2; i + 9 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xFF &&
            (static_cast<unsigned char>(s[i + 1]) == 0xC0 || static_cast<unsigned char>(s[i + 1]) == 0xC2))
            return i;
    return std::string::npos;
}

// The valid file with its size fields claiming side x side (clipped to what
// the format's fields can hold), header checksums mended.
inline std::string AbsurdSize(const Format& format, std::string s, uint32_t side)
{
    switch (format.fif) {
    case FIF_JPEG: {
        const size_t frame = JpegFrame(s);
        if (frame == std::string::npos) return std::string();
        PutBE16(s, frame + 5, 0xFFFF);
        PutBE16(s, frame + 7, 0xFFFF);
        return s;
    }
    case FIF_PNG: {
        PutBE32(s, 16, side);
        PutBE32(s, 20, side);
        const DWORD crc = FreeImage_ZLibCRC32(0, reinterpret_cast<BYTE*>(&s[12]), 17);
        PutBE32(s, 29, crc);
        return s;
    }
    case FIF_TARGA:
        PutLE16(s, 12, 0xFFFF);
        PutLE16(s, 14, 0xFFFF);
        return s;
    case FIF_TIFF: {
        if (s.compare(0, 2, "II") != 0) return std::string();
        const uint32_t ifd = LE32(s, 4);
        const uint16_t count = LE16(s, ifd);
        for (uint16_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + 12u * i;
            const uint16_t tag = LE16(s, entry);
            if (tag == 256 || tag == 257) {  // image width, image length
                PutLE16(s, entry + 2, 4);      // LONG
                PutLE32(s, entry + 4, 1);
                PutLE32(s, entry + 8, side);
            }
        }
        return s;
    }
    case FIF_HDR: return WithSizeLine(s, true, side);
    case FIF_EXR:
        if (!SetExrBox(s, "dataWindow", side) || !SetExrBox(s, "displayWindow", side)) return std::string();
        return s;
    case FIF_PFM: return WithSizeLine(s, false, side);
    default:
        return std::string();
    }
}

// Length of the valid file's header: what stays when the rest is random.
inline size_t HeaderLength(const Format& format, const std::string& s)
{
    switch (format.fif) {
    case FIF_JPEG: {
        const size_t frame = JpegFrame(s);
        if (frame == std::string::npos) return 0;
        return frame + 2 + ((static_cast<unsigned char>(s[frame + 2]) << 8) | static_cast<unsigned char>(s[frame + 3]));
    }
    case FIF_PNG: return 33;       // signature and the IHDR chunk
    case FIF_TARGA: return 18;
    case FIF_TIFF: return 8;       // the image file directory may lie anywhere
    case FIF_HDR: {
        size_t begin = 0, end = 0;
        return FindLine(s, "-Y ", begin, end) ? end : 0;
    }
    case FIF_EXR: return ExrHeaderEnd(s);
    case FIF_PFM: {
        // "PF", the size and the scale, one line each.
        size_t end = 0;
        for (int line = 0; line < 3; ++line) {
            end = s.find('\n', line == 0 ? 0 : end + 1);
            if (end == std::string::npos) return 0;
        }
        return end + 1;
    }
    default: return 0;
    }
}

} // namespace detail

// The damaged files of one format made from its valid file. An empty result
// when the valid file does not have the layout the damage needs.
inline std::vector<BadFile> DamagedFiles(const Format& format, const std::string& valid)
{
    std::vector<BadFile> files;
    const std::string prefix = std::string(format.name) + "-";
    files.push_back({prefix + "empty", std::string(), false});
    for (size_t keep : {valid.size() / 2, valid.size() - 1, size_t(8)})
        files.push_back({prefix + "cut-at-" + std::to_string(keep), valid.substr(0, keep), false});

    std::string magic = valid;
    for (size_t i = 0; i < 4 && i < magic.size(); ++i) magic[i] = static_cast<char>(magic[i] ^ 0x5A);
    files.push_back({prefix + "wrong-magic", magic, false});

    for (uint32_t side : {100000u, 0x7FFFFFFFu}) {
        const std::string absurd = detail::AbsurdSize(format, valid, side);
        // Formats with 16-bit size fields give the same file for both.
        if (!absurd.empty() && absurd != files.back().bytes) files.push_back({prefix + "absurd-" + std::to_string(side), absurd, true});
    }

    const size_t header = detail::HeaderLength(format, valid);
    if (header > 0 && header < valid.size()) {
        std::mt19937 random(1234);
        for (int variant = 0; variant < 3; ++variant) {
            std::string noisy = valid.substr(0, header);
            // As long as the valid file, then much longer than it.
            const size_t length = variant == 2 ? valid.size() * 8 : valid.size() - header;
            for (size_t i = 0; i < length; ++i) noisy += static_cast<char>(random() & 0xFF);
            files.push_back({prefix + "random-after-header-" + std::to_string(variant), noisy, false});
        }
    }
    return files;
}

} // namespace badfiles
