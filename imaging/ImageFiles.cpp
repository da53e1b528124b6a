// Image files: loading through the shared callbacks by content, the format
// tables, and the atomic save at the depth each format really writes.
#include "imaging/ImageFiles.h"

#include "imaging/AtomicFile.h"
#include "imaging/ExrFiles.h"
#include "imaging/ExrThreads.h"
#include "imaging/RegularFiles.h"
#include "imaging/RowThreads.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

// Adds a report to this thread's capture, if any.
void KeepDecoderReport(const char* message);

namespace {

// The capture the reports of this thread go to; none outside a capture.
thread_local DecoderReports* t_reports = nullptr;

void DLL_CALLCONV KeepFreeImageReport(FREE_IMAGE_FORMAT, const char* message) { KeepDecoderReport(message); }

// libtiff's handler type: module, printf format and its arguments.
using TiffReportHandler = void (*)(const char*, const char*, va_list);

void KeepTiffReport(const char* module, const char* format, va_list arguments)
{
    if (!t_reports) return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    KeepDecoderReport(module && *module ? (std::string(module) + ": " + text).c_str() : text);
}

// FreeImage hands its reports to one handler; libtiff, which FreeImage
// loads, prints its own to the terminal unless given handlers, found by name
// in the library FreeImage loaded (nothing to do when it has none of its own).
void InstallDecoderReports()
{
    static std::once_flag once;
    std::call_once(once, [] {
        FreeImage_SetOutputMessage(KeepFreeImageReport);
        for (const char* name : {"TIFFSetWarningHandler", "TIFFSetErrorHandler"})
            if (void* symbol = dlsym(RTLD_DEFAULT, name))
                reinterpret_cast<TiffReportHandler (*)(TiffReportHandler)>(symbol)(KeepTiffReport);
    });
}

const bool g_decoderReportsInstalled = (InstallDecoderReports(), true);

// Turns the image upside down in place, pairs of scan lines swapped on the
// program's threads (FreeImage_FlipVertical copies them on one).
void FlipRows(FIBITMAP* dib)
{
    const int h = static_cast<int>(FreeImage_GetHeight(dib));
    const unsigned line = FreeImage_GetLine(dib);
    ParallelRanges(0, h / 2, 16, [&](int lo, int hi) {
        for (int y = lo; y < hi; ++y) {
            BYTE* a = FreeImage_GetScanLine(dib, y);
            std::swap_ranges(a, a + line, FreeImage_GetScanLine(dib, h - 1 - y));
        }
    });
}

unsigned DLL_CALLCONV FileReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<FILE*>(handle)));
}

unsigned DLL_CALLCONV FileWriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<FILE*>(handle)));
}

int DLL_CALLCONV FileSeekProc(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<FILE*>(handle), offset, origin);
}

long DLL_CALLCONV FileTellProc(fi_handle handle)
{
    return std::ftell(static_cast<FILE*>(handle));
}

bool IsHdrFormat(FREE_IMAGE_FORMAT fif)
{
    return fif == FIF_HDR || fif == FIF_EXR || fif == FIF_PFM;
}

// Saves dib to path through the atomic writer.
bool SaveAtomically(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const std::string& path)
{
    // OpenEXR defaults to half floats, which overflow above 65504 (a sun) and
    // round the rest: keep full floats.
    const int flags = fif == FIF_EXR ? EXR_FLOAT : 0;
    return WriteFileAtomically(path, [&](std::FILE* fp) {
        return FreeImage_SaveToHandle(fif, dib, &g_imageFileIO, fp, flags) != FALSE;
    });
}

// Deepest depth FreeImage says the format exports. JPEG's 32 is CMYK, which
// the library refuses for RGB bitmaps, so JPEG takes 24.
int TargetDepth(FREE_IMAGE_FORMAT fif)
{
    static const int kDepths[] = {128, 96, 32, 24, 16, 8, 4, 1};
    for (int depth : kDepths) {
        if (fif == FIF_JPEG && depth == 32) continue;
        if (FreeImage_FIFSupportsExportBPP(fif, depth)) return depth;
    }
    return IsHdrFormat(fif) ? 96 : 0;
}

// Largest image the loader decodes. A damaged header can claim any size, and
// FreeImage allocates and clears what it claims before it finds the pixels
// missing; 2^28 pixels (16384 x 16384) is far above any panorama the program
// works with.
constexpr unsigned long long kMaxLoadPixels = 1ull << 28;

// Reads a NUL-terminated OpenEXR name; false at the end of the file or for a
// name longer than the format allows.
bool ReadExrName(FILE* fp, bool& empty)
{
    int length = 0;
    for (int c = std::getc(fp); c != 0; c = std::getc(fp)) {
        if (c == EOF || ++length > 255) return false;
    }
    empty = length == 0;
    return true;
}

// FreeImage's OpenEXR reader does not stop at the end of the file: a file cut
// inside its header makes it read forever. True when the attribute lists (one
// per part) end inside the file. Leaves the file position anywhere.
bool ExrHeaderComplete(FILE* fp, long long fileSize)
{
    unsigned char start[8];
    if (std::fread(start, 1, sizeof start, fp) != sizeof start) return false;
    const bool multipart = (start[5] & 0x10) != 0;  // version flag bit 12
    for (;;) {
        bool emptyHeader = true;
        for (;;) {
            bool empty = false;
            if (!ReadExrName(fp, empty)) return false;
            if (empty) break;
            emptyHeader = false;
            bool emptyType = false;
            if (!ReadExrName(fp, emptyType) || emptyType) return false;
            unsigned char size[4];
            if (std::fread(size, 1, sizeof size, fp) != sizeof size) return false;
            const long long length = static_cast<int32_t>(size[0] | (size[1] << 8) | (size[2] << 16) |
                                                          (static_cast<uint32_t>(size[3]) << 24));
            const long long at = std::ftell(fp);
            if (length < 0 || at < 0 || at + length > fileSize) return false;
            if (std::fseek(fp, static_cast<long>(length), SEEK_CUR) != 0) return false;
        }
        // A multi-part file lists its headers up to an empty one.
        if (!multipart || emptyHeader) return true;
    }
}

// Whether the file's header describes an image the loader may decode.
bool HeaderFitsForLoading(FREE_IMAGE_FORMAT fif, FILE* fp, long long fileSize)
{
    if (fif == FIF_EXR && !ExrHeaderComplete(fp, fileSize)) return false;
    if (std::fseek(fp, 0, SEEK_SET) != 0) return false;
    if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
    ImagePtr header(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp, FIF_LOAD_NOPIXELS));
    if (!header) return false;
    const unsigned long long pixels =
        static_cast<unsigned long long>(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
    return pixels > 0 && pixels <= kMaxLoadPixels && std::fseek(fp, 0, SEEK_SET) == 0;
}

// Little-endian fields of a header read into memory.
uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

// Whether an uncompressed TARGA or BMP file holds all the pixel data its
// header gives: their decoders leave missing rows blank and say nothing.
// Other formats and compressed data pass; the file position is left anywhere.
bool PixelDataInFile(FREE_IMAGE_FORMAT fif, FILE* fp, long long fileSize)
{
    unsigned char h[54];
    const size_t got = std::fread(h, 1, sizeof h, fp);
    long long end = 0;  // where the last pixel's data ends
    if (fif == FIF_TARGA && got >= 18) {
        const int type = h[2];  // 1 palette, 2 true colour, 3 grey; 9 to 11 run-length coded
        if (type < 1 || type > 3) return true;
        const long long palette = h[1] == 1 ? Le16(h + 5) * ((h[7] + 7LL) / 8) : 0;
        end = 18 + h[0] + palette + static_cast<long long>(Le16(h + 12)) * Le16(h + 14) * ((h[16] + 7) / 8);
    } else if (fif == FIF_BMP && got >= 26) {
        const long long offset = Le32(h + 10);
        long long width = 0, height = 0, bpp = 0;
        if (Le32(h + 14) == 12) {  // the oldest header: 16-bit sizes
            width = Le16(h + 18);
            height = Le16(h + 20);
            bpp = Le16(h + 24);
        } else if (got >= 34 && Le32(h + 14) >= 40) {
            const uint32_t compression = Le32(h + 30);
            if (compression != 0 && compression != 3 && compression != 6) return true;  // RGB and bit fields
            width = static_cast<int32_t>(Le32(h + 18));
            height = static_cast<int32_t>(Le32(h + 22));  // negative: top row first
            bpp = Le16(h + 28);
        } else {
            return true;
        }
        if (height < 0) height = -height;
        // Sizes the decoder refuses (the header check has seen to absurd ones).
        const long long most = static_cast<long long>(kMaxLoadPixels);
        if (width <= 0 || height == 0 || width > most || height > most || bpp > 64) return true;
        // Rows are padded to four bytes; the last row's padding may be missing.
        const long long row = (width * bpp + 31) / 32 * 4;
        end = offset + row * (height - 1) + (width * bpp + 7) / 8;
    } else {
        return true;
    }
    return end <= fileSize;
}

// A JPEG file as its decoder reads it, and after its last byte either
// nothing (the decoder then supplies an end marker of its own) or `tail`.
struct JpegStream
{
    FILE* fp;
    const unsigned char* tail = nullptr;
    size_t tailSize = 0;
    size_t tailRead = 0;
    bool ranOut = false;  // the decoder asked for data past the end of the file
};

unsigned DLL_CALLCONV JpegReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* s = static_cast<JpegStream*>(handle);
    const size_t want = static_cast<size_t>(size) * count;
    size_t got = std::fread(buffer, 1, want, s->fp);
    if (got == 0 && want > 0) s->ranOut = true;
    if (got < want && s->tail) {
        const size_t more = std::min(want - got, s->tailSize - s->tailRead);
        std::memcpy(static_cast<unsigned char*>(buffer) + got, s->tail + s->tailRead, more);
        s->tailRead += more;
        got += more;
    }
    return size ? static_cast<unsigned>(got / size) : 0;
}

int DLL_CALLCONV JpegSeekProc(fi_handle handle, long offset, int origin)
{
    auto* s = static_cast<JpegStream*>(handle);
    s->tailRead = 0;
    return std::fseek(s->fp, offset, origin);
}

long DLL_CALLCONV JpegTellProc(fi_handle handle)
{
    auto* s = static_cast<JpegStream*>(handle);
    return std::ftell(s->fp) + static_cast<long>(s->tailRead);
}

FreeImageIO g_jpegIO = {JpegReadProc, FileWriteProc, JpegSeekProc, JpegTellProc};

// Filler for the scan data a cut JPEG lacks, then an end marker. No 0xFF,
// so no marker; each byte starts with a 1 where the decoder's own end of data
// gives 0 bits. After a file that ends in 0xFF a 0x00 first, which makes that
// byte scan data rather than the start of a marker.
std::vector<unsigned char> JpegTail(FILE* fp)
{
    std::vector<unsigned char> tail;
    if (std::fseek(fp, -1, SEEK_END) == 0 && std::fgetc(fp) == 0xFF) tail.push_back(0x00);
    uint32_t state = 0x12345678u;
    for (int i = 0; i < 256; ++i) {
        state = state * 1664525u + 1013904223u;
        tail.push_back(static_cast<unsigned char>(0x80 + (state >> 24) % 0x7F));
    }
    tail.push_back(0xFF);
    tail.push_back(0xD9);
    return tail;
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b)
{
    const unsigned h = FreeImage_GetHeight(a), line = FreeImage_GetLine(a);
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || h != FreeImage_GetHeight(b) ||
        FreeImage_GetBPP(a) != FreeImage_GetBPP(b) || line != FreeImage_GetLine(b))
        return false;
    for (unsigned y = 0; y < h; ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), line) != 0) return false;
    return true;
}

// Decodes a JPEG whatever notices its decoder prints. Its decoder, given
// no data past the end of a file, decodes the rest of the picture as grey
// and says so in a notice it also gives for a file that lacks only its end
// marker. A decode that asked for data past the end is run once more with
// filler there: a picture whose pixels change had scan lines without data,
// and is refused.
ImagePtr LoadJpeg(FILE* fp)
{
    JpegStream plain{fp};
    ImagePtr image(FreeImage_LoadFromHandle(FIF_JPEG, &g_jpegIO, &plain, 0));
    if (!image || !plain.ranOut) return image;
    const std::vector<unsigned char> tail = JpegTail(fp);
    if (std::fseek(fp, 0, SEEK_SET) != 0) return nullptr;
    JpegStream filled{fp, tail.data(), tail.size()};
    ImagePtr again(FreeImage_LoadFromHandle(FIF_JPEG, &g_jpegIO, &filled, 0));
    if (!again || !SamePixels(image.get(), again.get())) return nullptr;
    return image;
}

} // namespace

FreeImageIO g_imageFileIO = {FileReadProc, FileWriteProc, FileSeekProc, FileTellProc};

void KeepDecoderReport(const char* message)
{
    if (t_reports && message) t_reports->m_messages.emplace_back(message);
}

DecoderReports::DecoderReports() : m_outer(t_reports)
{
    InstallDecoderReports();
    t_reports = this;
}

DecoderReports::~DecoderReports()
{
    t_reports = m_outer;
    if (m_outer) m_outer->m_messages.insert(m_outer->m_messages.end(), m_messages.begin(), m_messages.end());
}

bool DecoderReports::TellDamage() const { return std::any_of(m_messages.begin(), m_messages.end(), ReportsDamage); }

bool ReportsDamage(const std::string& message)
{
    // libjpeg inside TIFF: "Premature end of JPEG file", "Corrupt JPEG data: ..."; libtiff:
    // "Read error at scanline ...", "Not enough data ..."; FreeImage's TIFF
    // reader: "Image may be incomplete or contain invalid data".
    static const char* const kDamage[] = {"premature end", "corrupt", "incomplete", "read error",
                                          "not enough data", "truncated", "unexpected end"};
    std::string lower(message);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::any_of(std::begin(kDamage), std::end(kDamage),
                       [&](const char* damage) { return lower.find(damage) != std::string::npos; });
}

void InitImageFileIO()
{
    InstallDecoderReports();
    g_imageFileIO.read_proc = FileReadProc;
    g_imageFileIO.write_proc = FileWriteProc;
    g_imageFileIO.seek_proc = FileSeekProc;
    g_imageFileIO.tell_proc = FileTellProc;
}

double FileReadWatch::Fraction() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_closed) return 1.0;
    if (!m_file || m_size <= 0) return 0.0;
    // ftell takes the stream's own lock, so it waits for a read under way.
    // A decoder may seek back (to an offset table); what it read stays read.
    const long at = std::ftell(m_file);
    if (at > 0) m_furthest = std::max(m_furthest, std::min(1.0, static_cast<double>(at) / static_cast<double>(m_size)));
    return m_furthest;
}

void FileReadWatch::Open(std::FILE* fp, long long size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_file = fp;
    m_size = size;
    m_furthest = 0.0;
    m_closed = false;
}

void FileReadWatch::Close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_file = nullptr;
    m_closed = true;
}

ImagePtr LoadImageFile(const std::string& path) { return LoadImageFile(path, nullptr); }

ImagePtr LoadImageFile(const std::string& path, FileReadWatch* watch)
{
    // The watch lets go of the stream before it is closed, on every path.
    struct Unwatch
    {
        FileReadWatch* watch;
        ~Unwatch()
        {
            if (watch) watch->Close();
        }
    };
    FilePtr fp = OpenRegularFile(path);
    const Unwatch unwatch{watch};
    if (!fp) return nullptr;
    struct stat st;
    if (::fstat(::fileno(fp.get()), &st) != 0) return nullptr;
    const DecoderReports reports;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&g_imageFileIO, fp.get(), 0);
    if (fif == FIF_UNKNOWN) return nullptr;
    if (!HeaderFitsForLoading(fif, fp.get(), st.st_size)) return nullptr;
    if (!PixelDataInFile(fif, fp.get(), st.st_size) || std::fseek(fp.get(), 0, SEEK_SET) != 0) return nullptr;
    if (fif == FIF_EXR) UseThreadsForOpenExr();
    // Watched from here: the checks above read the header and seek back.
    if (watch) watch->Open(fp.get(), st.st_size);
    if (fif == FIF_EXR) {
        // Straight into the engine's memory; FreeImage reads the layouts
        // declined there.
        ImagePtr image;
        if (ReadExrFile(&g_imageFileIO, fp.get(), kMaxLoadPixels, image) != ExrRead::kDeclined) return image;
        if (std::fseek(fp.get(), 0, SEEK_SET) != 0) return nullptr;
    }
    if (fif == FIF_JPEG) return LoadJpeg(fp.get());
    ImagePtr image(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp.get(), 0));
    // A decoder that met the end of the data or damage still gives a picture
    // (the rest blank): refused, as a file that cannot be read.
    if (image && reports.TellDamage()) return nullptr;
    if (image && fif == FIF_PFM) FlipRows(image.get());
    return image;
}

FREE_IMAGE_FORMAT LdrFormatToFif(int index)
{
    static const char* const kNames[] = {"jpeg", "png", "TARGA", "tiff"};
    return FreeImage_GetFIFFromFormat(index >= 0 && index < 4 ? kNames[index] : kNames[0]);
}

FREE_IMAGE_FORMAT HdrFormatToFif(int index)
{
    static const char* const kNames[] = {"hdr", "EXR", "pfm", "hdr"};
    return FreeImage_GetFIFFromFormat(index >= 0 && index < 4 ? kNames[index] : kNames[0]);
}

std::string LdrExtension(int index)
{
    static const char* const kExtensions[] = {"jpg", "png", "tga", "tiff"};
    return index >= 0 && index < 4 ? kExtensions[index] : "";
}

std::string HdrExtension(int index)
{
    static const char* const kExtensions[] = {"hdr", "exr", "pfm"};
    return index >= 0 && index < 3 ? kExtensions[index] : "";
}

bool SaveImage(FIBITMAP* image, const std::string& path, FREE_IMAGE_FORMAT fif)
{
    if (!image || fif == FIF_UNKNOWN) return false;
    const int depth = TargetDepth(fif);
    if (depth == 0) return false;
    if (fif == FIF_EXR) UseThreadsForOpenExr();

    ImagePtr out;
    if (depth >= 96) {
        // Every source becomes float RGB, the one float type all three write;
        // one that already is goes out as it is. PFM is written bottom row
        // first: the image is turned over for the write and back after it.
        if (FreeImage_GetImageType(image) == FIT_RGBF) {
            if (fif != FIF_PFM) return SaveAtomically(fif, image, path);
            FlipRows(image);
            const bool saved = SaveAtomically(fif, image, path);
            FlipRows(image);
            return saved;
        }
        out = CopyAsFloatRGB(image);
        if (out && fif == FIF_PFM) FlipRows(out.get());
    } else {
        // Float, 16-bit and wide sources are clipped and truncated into 32 bits
        // first: FreeImage's own byte conversions give nothing for them.
        ImagePtr bytes;
        FIBITMAP* source = image;
        if (FreeImage_GetImageType(image) != FIT_BITMAP) {
            bytes = FloatImageToBytes(image, 32);
            source = bytes.get();
        }
        if (!source) return false;
        if (FreeImage_GetBPP(source) == 24 || depth == 24) {
            out.reset(FreeImage_ConvertTo24Bits(source));
        } else if (depth == 32) {
            out.reset(FreeImage_ConvertTo32Bits(source));
        } else if (depth == 16 || depth == 8) {
            out.reset(FreeImage_ConvertTo16Bits555(source));
            if (out && depth == 8) out.reset(FreeImage_ConvertTo8Bits(out.get()));
        }
        // 4 and 1 bits: none of the program's formats; nothing is written.
    }
    return out && SaveAtomically(fif, out.get(), path);
}
