// The length checks of the image formats: headers and packets walked over a
// buffered read of the file, nothing decoded.
#include "imaging/ImageFileChecks.h"
#include "imaging/FileByteReader.h"
#include "imaging/RadianceBands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

// Reads a NUL-terminated OpenEXR name; false at the end of the file or for a
// name longer than the format allows.
bool ReadExrName(FileByteReader& in, bool& empty, std::string* name = nullptr)
{
    int length = 0;
    if (name) name->clear();
    for (int c = in.Get(); c != 0; c = in.Get()) {
        if (c < 0 || ++length > 255) return false;
        if (name) *name += static_cast<char>(c);
    }
    empty = length == 0;
    return true;
}

bool ReadBytes(FileByteReader& in, unsigned char* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const int c = in.Get();
        if (c < 0) return false;
        out[i] = static_cast<unsigned char>(c);
    }
    return true;
}

// The bytes the OpenEXR library reads for a value of a fixed-size type,
// whatever size the attribute declares; 0 for the types it reads by their
// declared size or by their own contents.
int ExrFixedSize(const std::string& type)
{
    static const struct
    {
        const char* type;
        int size;
    } kSizes[] = {{"box2i", 16},  {"box2f", 16},   {"chromaticities", 32}, {"compression", 1},
                  {"deepImageState", 1}, {"double", 8}, {"envmap", 1}, {"float", 4},
                  {"int", 4},     {"keycode", 28}, {"lineOrder", 1},       {"m33f", 36},
                  {"m33d", 72},   {"m44f", 64},    {"m44d", 128},          {"rational", 8},
                  {"tiledesc", 9}, {"timecode", 8}, {"v2i", 8},            {"v2f", 8},
                  {"v2d", 16},    {"v3i", 12},     {"v3f", 12},            {"v3d", 24}};
    for (const auto& entry : kSizes)
        if (type == entry.type) return entry.size;
    return 0;
}

// Moves over one attribute value of `length` bytes the way the library reads
// it: fixed-size types by their type, channel lists up to their empty name,
// previews by their width and height, string lists string by string, the
// rest by the declared size. A declared size the library would not end at is
// damage: the library would read on from another place than the next
// attribute.
ImageProblem WalkExrValue(FileByteReader& in, const std::string& type, long long length)
{
    const long long end = in.Pos() + length;
    if (const int fixed = ExrFixedSize(type)) {
        if (length != fixed) return ImageProblem::kDamaged;
    } else if (type == "chlist") {
        for (;;) {
            bool empty = false;
            if (!ReadExrName(in, empty)) return ImageProblem::kDataMissing;
            if (empty) break;
            in.Skip(16);  // pixel type, linear flag, reserved, x and y sampling
            if (in.Pos() > end) return ImageProblem::kDamaged;
        }
        if (in.Pos() != end) return ImageProblem::kDamaged;
    } else if (type == "preview") {
        unsigned char size[8];
        if (length < 8 || !ReadBytes(in, size, sizeof size)) return ImageProblem::kDamaged;
        if (8 + 4ull * Le32(size) * Le32(size + 4) != static_cast<unsigned long long>(length))
            return ImageProblem::kDamaged;
    } else if (type == "stringvector") {
        while (in.Pos() < end) {
            unsigned char size[4];
            if (!ReadBytes(in, size, sizeof size)) return ImageProblem::kDataMissing;
            const long long n = static_cast<int32_t>(Le32(size));
            if (n < 0 || in.Pos() + n > end) return ImageProblem::kDamaged;
            in.Skip(n);
        }
        if (in.Pos() != end) return ImageProblem::kDamaged;
    } else if (type == "floatvector") {
        if (length % 4 != 0) return ImageProblem::kDamaged;
    }
    in.SeekTo(end);
    return ImageProblem::kNone;
}

// A line of a text header without its line end; false at the end of the
// file or past `most` bytes.
bool ReadLine(FileByteReader& in, std::string& line, size_t most = 4096)
{
    line.clear();
    for (int c = in.Get(); c != '\n'; c = in.Get()) {
        if (c < 0 || line.size() >= most) return false;
        line += static_cast<char>(c);
    }
    return true;
}

// The next whitespace-separated word of a Netpbm header, '#' comments to the
// line end skipped; `after` is the byte that ended it.
bool NetpbmWord(FileByteReader& in, std::string& word, int& after)
{
    word.clear();
    int c = in.Get();
    for (;;) {
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') c = in.Get();
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            c = in.Get();
        } else {
            break;
        }
    }
    while (c >= 0 && !std::isspace(c) && word.size() < 64) {
        word += static_cast<char>(c);
        c = in.Get();
    }
    after = c;
    return !word.empty();
}

// A positive decimal below 2^31, or -1.
long long PositiveNumber(const std::string& word)
{
    if (word.empty() || word.size() > 10) return -1;
    long long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v > 0 && v < (1ll << 31) ? v : -1;
}

// Whether data that ends at `end` lies inside the file.
ImageProblem Within(long long end, long long fileSize)
{
    return end <= fileSize ? ImageProblem::kNone : ImageProblem::kDataMissing;
}

// A Radiance size line of an orientation other than "-Y height +X width",
// the one FreeImage reads: rows bottom first ("+Y"), mirrored ("-X") or
// columns first ("+X width -Y height").
bool OtherRadianceOrientation(const std::string& line)
{
    char sign[2], axis[2];
    int size[2];
    int end = 0;
    if (std::sscanf(line.c_str(), "%c%c %d %c%c %d%n", &sign[0], &axis[0], &size[0], &sign[1], &axis[1], &size[1],
                    &end) != 6 ||
        end != static_cast<int>(line.size()))
        return false;
    for (int i = 0; i < 2; ++i)
        if ((sign[i] != '+' && sign[i] != '-') || (axis[i] != 'X' && axis[i] != 'Y') || size[i] <= 0) return false;
    return axis[0] != axis[1];
}

// A JPEG frame component and, in a progressive frame, the lowest bit each
// coefficient has been sent to (14: not sent).
struct JpegComponent
{
    int id = 0, h = 1, v = 1;
    bool scanned = false;
    unsigned char bit[64];
};

struct JpegFrame
{
    std::vector<JpegComponent> components;
    bool progressive = false, lossless = false, arithmetic = false;
    long long width = 0, height = 0;
    int hMax = 1, vMax = 1;
};

bool IsFrameMarker(int m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// What NextJpegMarker gives for junk the loader will not step over.
constexpr int kJpegBadJunk = -2;

// The next marker code after segments, past fill bytes; -1 at the end of the
// file. Bytes before it that are no marker are noted in `markers.junk`
// (kJpegBadJunk when there are too many stretches to note).
int NextJpegMarker(FileByteReader& in, JpegMarkers& markers)
{
    for (;;) {
        const long long from = in.Pos();
        const int c = in.Get();
        if (c < 0) return -1;
        if (c != 0xFF && !in.PastNextFF()) return -1;
        int marker = in.Get();
        while (marker == 0xFF) marker = in.Get();
        if (marker < 0) return -1;
        // A stuffed byte outside scan data is junk too, up to the next 0xFF.
        const long long junkEnd = marker == 0x00 ? in.Pos() : in.Pos() - 2;
        if (c != 0xFF || marker == 0x00) {
            auto& junk = markers.junk;
            if (!junk.empty() && junk.back().first + junk.back().second == from) {
                junk.back().second = junkEnd - junk.back().first;
            } else {
                if (junk.size() == kMaxJpegJunk) return kJpegBadJunk;
                junk.emplace_back(from, junkEnd - from);
            }
        }
        if (marker != 0x00) return marker;
    }
}

// The frame header after its length: size, components and their sampling.
bool ReadJpegFrame(FileByteReader& in, int marker, JpegFrame& frame)
{
    const int precision = in.Get();
    frame.height = in.Be16();
    frame.width = in.Be16();
    const int count = in.Get();
    if (precision < 0 || count <= 0 || frame.width <= 0) return false;
    frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    frame.lossless = marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF;
    frame.arithmetic = marker >= 0xC9;
    for (int i = 0; i < count; ++i) {
        JpegComponent c;
        c.id = in.Get();
        const int sampling = in.Get();
        in.Get();  // quantisation table
        if (sampling < 0) return false;
        c.h = std::max(1, sampling >> 4);
        c.v = std::max(1, sampling & 15);
        std::fill(std::begin(c.bit), std::end(c.bit), 14);
        frame.hMax = std::max(frame.hMax, c.h);
        frame.vMax = std::max(frame.vMax, c.v);
        frame.components.push_back(c);
    }
    return true;
}

// A scan header after its length: marks what the scan sends of each of its
// components and gives its count of minimum coded units.
bool ReadJpegScanHeader(FileByteReader& in, JpegFrame& frame, long long& units)
{
    const int count = in.Get();
    if (count <= 0 || count > 4) return false;
    std::vector<JpegComponent*> inScan;
    for (int i = 0; i < count; ++i) {
        const int id = in.Get();
        in.Get();  // entropy tables
        for (JpegComponent& c : frame.components)
            if (c.id == id) inScan.push_back(&c);
    }
    const int ss = in.Get(), se = in.Get(), approximation = in.Get();
    if (approximation < 0 || inScan.size() != static_cast<size_t>(count)) return false;
    for (JpegComponent* c : inScan) {
        c->scanned = true;
        if (frame.progressive)
            for (int k = std::max(0, ss); k <= std::min(63, se); ++k)
                c->bit[k] = std::min(c->bit[k], static_cast<unsigned char>(approximation & 15));
    }
    // One component's blocks, or the interleaved units of the frame's
    // largest sampling.
    const long long width = frame.width, height = frame.height;
    if (count == 1) {
        const long long cw = (width * inScan[0]->h + frame.hMax - 1) / frame.hMax;
        const long long ch = (height * inScan[0]->v + frame.vMax - 1) / frame.vMax;
        units = (cw + 7) / 8 * ((ch + 7) / 8);
    } else {
        units = (width + 8 * frame.hMax - 1) / (8 * frame.hMax) * ((height + 8 * frame.vMax - 1) / (8 * frame.vMax));
    }
    return true;
}

// The entropy data of a scan, up to the next marker that is neither a stuffed
// byte nor a restart: that marker's code and offset (`markerAt`), or -1 when
// the data runs to the end of the file. `restarts` counts the restart markers
// on the way.
int SkipJpegScanData(FileByteReader& in, long long& restarts, long long& markerAt)
{
    while (in.PastNextFF()) {
        markerAt = in.Pos() - 1;
        int c = in.Get();
        while (c == 0xFF) c = in.Get();
        if (c < 0) break;
        if (c == 0x00) continue;
        if (c >= 0xD0 && c <= 0xD7) {
            ++restarts;
            continue;
        }
        return c;
    }
    return -1;
}

// Whether the scans send what the frame needs: every component in a scan,
// and in a progressive frame each one's DC coefficient. A progressive file
// without its end marker may have lost whole scans at its end: it needs every
// coefficient refined to the last bit. The format itself leaves the rest to
// the encoder's script.
bool JpegScansCover(const JpegFrame& frame, bool endMarker)
{
    for (const JpegComponent& c : frame.components) {
        if (!c.scanned) return false;
        if (!frame.progressive) continue;
        if (c.bit[0] == 14) return false;
        if (!endMarker)
            for (unsigned char bit : c.bit)
                if (bit != 0) return false;
    }
    return true;
}

// Zero bytes at the end are space never written: an encoder ends its data
// with a partial byte padded with ones. A zero after 0xFF is the stuffing of
// a data byte.
bool JpegEndsInZeros(std::FILE* fp, long long fileSize)
{
    unsigned char tail[16];
    const long long n = std::min<long long>(fileSize, sizeof tail);
    if (std::fseek(fp, static_cast<long>(fileSize - n), SEEK_SET) != 0 ||
        std::fread(tail, 1, static_cast<size_t>(n), fp) != static_cast<size_t>(n))
        return true;
    long long zeros = 0;
    while (zeros < n && tail[n - 1 - zeros] == 0) ++zeros;
    if (zeros > 0 && zeros < n && tail[n - 1 - zeros] == 0xFF) --zeros;
    return zeros >= 2;
}

} // namespace

ImageProblem ExrHeaderComplete(std::FILE* fp, long long fileSize)
{
    FileByteReader in(fp);
    unsigned char start[8];
    if (!ReadBytes(in, start, sizeof start)) return ImageProblem::kDataMissing;
    const bool multipart = (start[5] & 0x10) != 0;  // version flag bit 12
    for (;;) {
        bool emptyHeader = true;
        for (;;) {
            bool empty = false;
            if (!ReadExrName(in, empty)) return ImageProblem::kDataMissing;
            if (empty) break;
            emptyHeader = false;
            std::string type;
            if (!ReadExrName(in, empty, &type)) return ImageProblem::kDataMissing;
            if (empty) return ImageProblem::kDamaged;
            unsigned char size[4];
            if (!ReadBytes(in, size, sizeof size)) return ImageProblem::kDataMissing;
            const long long length = static_cast<int32_t>(Le32(size));
            if (length < 0) return ImageProblem::kDamaged;
            if (in.Pos() + length > fileSize) return ImageProblem::kDataMissing;
            const ImageProblem value = WalkExrValue(in, type, length);
            if (value != ImageProblem::kNone) return value;
        }
        // A multi-part file lists its headers up to an empty one.
        if (!multipart || emptyHeader) return in.Ok() ? ImageProblem::kNone : ImageProblem::kDataMissing;
    }
}

ImageProblem TargaDataComplete(std::FILE* fp, long long fileSize)
{
    unsigned char h[18];
    if (std::fseek(fp, 0, SEEK_SET) != 0 || std::fread(h, 1, sizeof h, fp) != sizeof h) return ImageProblem::kNone;
    const int type = h[2];  // 1 palette, 2 true colour, 3 grey; 9 to 11 run-length coded
    const bool rle = type >= 9 && type <= 11;
    if (!rle && (type < 1 || type > 3)) return ImageProblem::kNone;
    // Only sizes the decoder holds: at least a pixel, a depth it reads and a
    // palette of at most 256 entries of a colour size it reads for the 8-bit
    // indices of a colour-mapped file (others it turns into negative sizes).
    const auto colourBits = [](int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; };
    const int depth = h[16];
    if (Le16(h + 12) == 0 || Le16(h + 14) == 0) return ImageProblem::kDamaged;
    if (type == 1 || type == 9) {
        if (h[1] != 1 || depth != 8 || !colourBits(h[7]) || Le16(h + 3) + Le16(h + 5) > 256)
            return ImageProblem::kDamaged;
    } else if (type == 3 || type == 11) {
        if (depth != 8) return ImageProblem::kDamaged;
    } else if (!colourBits(depth)) {
        return ImageProblem::kDamaged;
    }
    const long long palette = h[1] == 1 ? Le16(h + 5) * ((h[7] + 7LL) / 8) : 0;
    const long long start = 18 + h[0] + palette;
    const long long pixels = static_cast<long long>(Le16(h + 12)) * Le16(h + 14);
    const int bytes = (depth + 7) / 8;
    if (!rle) return Within(start + pixels * bytes, fileSize);
    if (bytes == 0 || start > fileSize) return Within(start, fileSize);
    // Packets: a count byte, then one pixel repeated or count raw pixels.
    FileByteReader in(fp);
    in.Skip(start);
    for (long long covered = 0; covered < pixels;) {
        const int packet = in.Get();
        if (packet < 0) return ImageProblem::kDataMissing;
        const int count = (packet & 0x7F) + 1;
        in.Skip(packet & 0x80 ? bytes : static_cast<long long>(count) * bytes);
        if (in.Pos() > fileSize) return ImageProblem::kDataMissing;
        covered += count;
    }
    return in.Ok() ? ImageProblem::kNone : ImageProblem::kDataMissing;
}

ImageProblem BmpDataComplete(std::FILE* fp, long long fileSize)
{
    unsigned char h[54];
    if (std::fseek(fp, 0, SEEK_SET) != 0) return ImageProblem::kNone;
    const size_t got = std::fread(h, 1, sizeof h, fp);
    if (got < 26) return ImageProblem::kNone;
    const long long offset = Le32(h + 10);
    long long width = 0, height = 0, bpp = 0;
    if (Le32(h + 14) == 12) {  // the oldest header: 16-bit sizes
        width = Le16(h + 18);
        height = Le16(h + 20);
        bpp = Le16(h + 24);
    } else if (got >= 34 && Le32(h + 14) >= 40) {
        const uint32_t compression = Le32(h + 30);
        if (compression != 0 && compression != 3 && compression != 6) return ImageProblem::kNone;  // RGB and bit fields
        width = static_cast<int32_t>(Le32(h + 18));
        height = static_cast<int32_t>(Le32(h + 22));  // negative: top row first
        bpp = Le16(h + 28);
    } else {
        return ImageProblem::kNone;
    }
    if (height < 0) height = -height;
    // Sizes the decoder refuses (the header check has seen to absurd ones).
    const long long most = static_cast<long long>(kMaxLoadPixels);
    if (width <= 0 || height == 0 || width > most || height > most || bpp > 64) return ImageProblem::kNone;
    // Rows are padded to four bytes; the last row's padding may be missing.
    const long long row = (width * bpp + 31) / 32 * 4;
    return Within(offset + row * (height - 1) + (width * bpp + 7) / 8, fileSize);
}

ImageProblem RadianceDataComplete(std::FILE* fp, long long fileSize)
{
    FileByteReader in(fp);
    std::string line;
    // The header's lines up to an empty one, then the size line.
    if (!ReadLine(in, line) || line.compare(0, 2, "#?") != 0) return ImageProblem::kNone;
    do {
        if (!ReadLine(in, line)) return ImageProblem::kDataMissing;
    } while (!line.empty());
    if (!ReadLine(in, line)) return ImageProblem::kDataMissing;
    int height = 0, width = 0;
    if (std::sscanf(line.c_str(), "-Y %d +X %d", &height, &width) != 2)
        return OtherRadianceOrientation(line) ? ImageProblem::kUnknownFormat : ImageProblem::kNone;
    // FreeImage takes a size below 1 as it stands and writes past its image.
    if (width <= 0 || height <= 0) return ImageProblem::kDamaged;
    // Larger than the loader takes: refused here, as its header cannot be
    // asked for its size.
    if (static_cast<long long>(width) * height > static_cast<long long>(kMaxLoadPixels)) return ImageProblem::kTooLarge;
    RadianceScanLines lines(in, fileSize, width, height);
    for (int y = 0; y < height && !lines.RestInFile(); ++y) {
        const ImageProblem line = lines.Next(nullptr);
        if (line != ImageProblem::kNone) return line;
    }
    return in.Ok() ? ImageProblem::kNone : ImageProblem::kDataMissing;
}

ImageProblem NetpbmDataComplete(std::FILE* fp, long long fileSize)
{
    FileByteReader in(fp);
    const int p = in.Get(), kind = in.Get();
    if (p != 'P' || (kind != '4' && kind != '5' && kind != '6' && kind != 'F' && kind != 'f')) return ImageProblem::kNone;
    std::string word;
    int after = 0;
    long long side[2];
    for (long long& s : side) {
        if (!NetpbmWord(in, word, after)) return ImageProblem::kDataMissing;
        s = PositiveNumber(word);
        if (s < 0) return ImageProblem::kDamaged;
    }
    long long sampleBytes = 1;
    if (kind == '5' || kind == '6') {
        if (!NetpbmWord(in, word, after)) return ImageProblem::kDataMissing;
        const long long most = PositiveNumber(word);
        if (most < 0) return ImageProblem::kNone;
        sampleBytes = most > 255 ? 2 : 1;
    } else if (kind == 'F' || kind == 'f') {
        if (!NetpbmWord(in, word, after)) return ImageProblem::kDataMissing;  // the scale
        sampleBytes = 4;
    }
    if (after < 0) return ImageProblem::kDataMissing;  // the one whitespace byte before the samples
    if (side[0] * side[1] > static_cast<long long>(kMaxLoadPixels)) return ImageProblem::kTooLarge;
    const long long samples = kind == '4' ? (side[0] + 7) / 8 * side[1]
                              : side[0] * side[1] * (kind == '6' || kind == 'F' ? 3 : 1) * sampleBytes;
    return Within(in.Pos() + samples, fileSize);
}

ImageProblem PngChunksComplete(std::FILE* fp, long long fileSize)
{
    FileByteReader in(fp);
    in.Skip(8);  // the signature
    for (;;) {
        unsigned char head[8];  // length and type
        if (!ReadBytes(in, head, sizeof head)) return ImageProblem::kDataMissing;
        const unsigned long long length =
            (static_cast<unsigned long long>(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
        if (length > 0x7FFFFFFFu) return ImageProblem::kDamaged;
        const long long end = in.Pos() + static_cast<long long>(length) + 4;  // data and CRC
        if (end > fileSize) return ImageProblem::kDataMissing;
        if (std::memcmp(head + 4, "IEND", 4) == 0) return in.Ok() ? ImageProblem::kNone : ImageProblem::kDataMissing;
        in.SeekTo(end);
    }
}

JpegMarkers CheckJpegMarkers(std::FILE* fp, long long fileSize)
{
    JpegMarkers result;
    FileByteReader in(fp);
    if (in.Get() != 0xFF || in.Get() != 0xD8) return result;
    JpegFrame frame;
    long long restartInterval = 0;
    bool anyScan = false;
    bool lastScanOpen = false;  // the last scan's data runs to the end of the file
    int pending = -1;           // a marker met at the end of scan data

    for (;;) {
        const int marker = pending >= 0 ? pending : NextJpegMarker(in, result);
        pending = -1;
        if (marker == kJpegBadJunk) {
            result.problem = ImageProblem::kDamaged;
            return result;
        }
        if (marker < 0) break;
        if (marker == 0xD9) {
            result.endMarker = true;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const long long length = in.Be16();
        if (length < 2) return result;
        const long long end = in.Pos() + length - 2;
        if (end > fileSize) return result;  // a segment cut short
        if (IsFrameMarker(marker) && frame.components.empty()) {
            if (!ReadJpegFrame(in, marker, frame)) return result;
        } else if (marker == 0xDD) {
            restartInterval = in.Be16();
        } else if (marker == 0xDA) {
            long long units = 0;
            if (!ReadJpegScanHeader(in, frame, units)) return result;
            anyScan = true;
            in.SeekTo(end);
            long long restarts = 0, markerAt = 0;
            pending = SkipJpegScanData(in, restarts, markerAt);
            lastScanOpen = pending < 0;
            if (!lastScanOpen) result.scanEnds.emplace_back(markerAt, pending);
            // A scan whose restart markers stop short lost data, wherever
            // the markers after it come from.
            const long long interval = frame.lossless || frame.height <= 0 ? 0 : restartInterval;
            if (interval > 0 && restarts < (units + interval - 1) / interval - 1) return result;
            if (lastScanOpen) break;
            continue;
        }
        in.SeekTo(end);
    }
    result.arithmetic = frame.arithmetic;
    if (!in.Ok() || frame.components.empty() || !anyScan || !JpegScansCover(frame, result.endMarker)) return result;
    // The arithmetic decoder fills missing data without a report: its last
    // scan must end at a marker.
    if (frame.arithmetic && lastScanOpen) return result;
    if (!result.endMarker && lastScanOpen && JpegEndsInZeros(fp, fileSize)) return result;
    result.complete = true;
    result.problem = ImageProblem::kNone;
    return result;
}

bool ReadClaimedSize(FREE_IMAGE_FORMAT fif, std::FILE* fp, ClaimedSize& size)
{
    size = ClaimedSize();
    unsigned char h[26];
    const auto head = [&](size_t n) {
        return std::fseek(fp, 0, SEEK_SET) == 0 && std::fread(h, 1, n, fp) == n;
    };
    switch (fif) {
    case FIF_JPEG: {
        FileByteReader in(fp);
        if (in.Get() != 0xFF || in.Get() != 0xD8) return false;
        JpegMarkers markers;
        for (;;) {
            const int marker = NextJpegMarker(in, markers);
            if (marker < 0 || marker == 0xD9 || marker == 0xDA) return false;
            if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
            const long long length = in.Be16();
            if (length < 2) return false;
            const long long end = in.Pos() + length - 2;
            if (IsFrameMarker(marker)) {
                JpegFrame frame;
                // A height of 0 comes later, in a marker after the first scan.
                if (!ReadJpegFrame(in, marker, frame) || frame.height <= 0) return false;
                size.width = frame.width;
                size.height = frame.height;
                size.components = static_cast<int>(frame.components.size());
                return true;
            }
            in.SeekTo(end);
        }
    }
    case FIF_PNG:
        // The header chunk comes first: its width and height, big-endian.
        if (!head(24) || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
        size.width = (static_cast<long long>(h[16]) << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
        size.height = (static_cast<long long>(h[20]) << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
        return true;
    case FIF_TARGA:
        if (!head(18)) return false;
        size.width = Le16(h + 12);
        size.height = Le16(h + 14);
        return true;
    case FIF_BMP:
        if (!head(26)) return false;
        if (Le32(h + 14) == 12) {
            size.width = Le16(h + 18);
            size.height = Le16(h + 20);
        } else {
            size.width = static_cast<int32_t>(Le32(h + 18));
            size.height = std::llabs(static_cast<int32_t>(Le32(h + 22)));
        }
        return true;
    default: return false;
    }
}

ImageProblem ClaimedSizeFits(FREE_IMAGE_FORMAT fif, std::FILE* fp)
{
    ClaimedSize size;
    if (!ReadClaimedSize(fif, fp, size) || size.width <= 0 || size.height <= 0) return ImageProblem::kNone;
    return static_cast<unsigned long long>(size.width) * static_cast<unsigned long long>(size.height) > kMaxLoadPixels
               ? ImageProblem::kTooLarge
               : ImageProblem::kNone;
}

ImageProblem ImageDataComplete(FREE_IMAGE_FORMAT fif, std::FILE* fp, long long fileSize)
{
    switch (fif) {
    case FIF_EXR: return ExrHeaderComplete(fp, fileSize);
    case FIF_PNG: return PngChunksComplete(fp, fileSize);
    case FIF_TARGA: return TargaDataComplete(fp, fileSize);
    case FIF_BMP: return BmpDataComplete(fp, fileSize);
    case FIF_HDR: return RadianceDataComplete(fp, fileSize);
    // FreeImage tells every Netpbm file for the first of its formats; the
    // check reads the file's own magic.
    case FIF_PBM:
    case FIF_PGM:
    case FIF_PPM:
    case FIF_PBMRAW:
    case FIF_PGMRAW:
    case FIF_PPMRAW:
    case FIF_PFM: return NetpbmDataComplete(fp, fileSize);
    default: return ImageProblem::kNone;
    }
}
