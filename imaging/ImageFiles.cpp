// Image files: loading through the shared callbacks by content, the format
// tables, and the atomic save at the depth each format really writes.
#include "imaging/ImageFiles.h"

#include "imaging/AtomicFile.h"
#include "imaging/ExrFiles.h"
#include "imaging/ExrThreads.h"
#include "imaging/ImageFileChecks.h"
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

// A file being written whose bytes are counted: the encoders write it block
// by block as they go down the image, so the share written tells the progress.
struct CountedFile
{
    std::FILE* fp;
    double expected; // bytes the format is likely to take
    double written;
    ProgressScope* bar;
    double shown;
};

unsigned DLL_CALLCONV CountedWriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* file = static_cast<CountedFile*>(handle);
    const size_t done = std::fwrite(buffer, size, count, file->fp);
    file->written += static_cast<double>(done) * size;
    // The size is a guess: the bar stops short of its end until the file is.
    const double percent = std::min(99.0, 100.0 * file->written / file->expected);
    if (percent >= file->shown + 0.5) {
        file->shown = percent;
        file->bar->Step(percent);
    }
    return static_cast<unsigned>(done);
}

unsigned DLL_CALLCONV CountedReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<CountedFile*>(handle)->fp));
}

int DLL_CALLCONV CountedSeekProc(fi_handle handle, long offset, int origin)
{
    return std::fseek(static_cast<CountedFile*>(handle)->fp, offset, origin);
}

long DLL_CALLCONV CountedTellProc(fi_handle handle) { return std::ftell(static_cast<CountedFile*>(handle)->fp); }

// The bytes a format usually takes for the pixels of dib: the raw scan lines,
// less what its compression saves on a photograph.
double ExpectedFileBytes(FREE_IMAGE_FORMAT fif, FIBITMAP* dib)
{
    const double raw = static_cast<double>(FreeImage_GetLine(dib)) * FreeImage_GetHeight(dib);
    switch (fif) {
    case FIF_JPEG: return std::max(1.0, raw / 10);
    case FIF_PNG: return std::max(1.0, raw / 2);
    case FIF_HDR: return std::max(1.0, raw / 3);
    default: return std::max(1.0, raw);
    }
}

// Saves dib to path through the atomic writer; `progress` sees the bytes written.
bool SaveAtomically(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const std::string& path, ProgressSink* progress = nullptr)
{
    // OpenEXR defaults to half floats, which overflow above 65504 (a sun) and
    // round the rest: keep full floats.
    const int flags = fif == FIF_EXR ? EXR_FLOAT : 0;
    if (!progress) {
        return WriteFileAtomically(path, [&](std::FILE* fp) {
            return FreeImage_SaveToHandle(fif, dib, &g_imageFileIO, fp, flags) != FALSE;
        });
    }
    ProgressScope bar(progress);
    FreeImageIO counted = {CountedReadProc, CountedWriteProc, CountedSeekProc, CountedTellProc};
    return WriteFileAtomically(path, [&](std::FILE* fp) {
        CountedFile file{fp, ExpectedFileBytes(fif, dib), 0.0, &bar, 0.0};
        return FreeImage_SaveToHandle(fif, dib, &counted, &file, flags) != FALSE;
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

// Whether the file's header describes an image the loader may decode.
bool HeaderFitsForLoading(FREE_IMAGE_FORMAT fif, FILE* fp)
{
    if (std::fseek(fp, 0, SEEK_SET) != 0) return false;
    if (!FreeImage_FIFSupportsNoPixels(fif)) return true;
    ImagePtr header(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp, FIF_LOAD_NOPIXELS));
    if (!header) return false;
    const unsigned long long pixels =
        static_cast<unsigned long long>(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
    return pixels > 0 && pixels <= kMaxLoadPixels && std::fseek(fp, 0, SEEK_SET) == 0;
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

// Decodes a JPEG once more with filler past its end: a picture whose pixels
// change had scan lines without data. For the files whose decoder's reports
// cannot tell.
ImagePtr LoadJpegWithFiller(FILE* fp, ImagePtr image)
{
    const std::vector<unsigned char> tail = JpegTail(fp);
    if (std::fseek(fp, 0, SEEK_SET) != 0) return nullptr;
    JpegStream filled{fp, tail.data(), tail.size()};
    ImagePtr again(FreeImage_LoadFromHandle(FIF_JPEG, &g_jpegIO, &filled, 0));
    if (!again || !SamePixels(image.get(), again.get())) return nullptr;
    return image;
}

// Decodes a JPEG whose markers show every scan it needs (`markers`),
// whatever notices its decoder prints, once the last scan's entropy data is
// known to be whole. A file with its end marker is. One without is decoded
// with an end marker supplied after its last byte: its decoder then reports
// nothing for a whole picture, and "premature end of data segment" for data
// cut short. Where another report may have come first (its decoder tells
// only the first), junk between segments among them, the decode runs once
// more with filler.
ImagePtr LoadJpeg(FILE* fp, const JpegMarkers& markers)
{
    if (markers.endMarker) {
        JpegStream plain{fp};
        ImagePtr image(FreeImage_LoadFromHandle(FIF_JPEG, &g_jpegIO, &plain, 0));
        if (!image || !plain.ranOut) return image;
        return LoadJpegWithFiller(fp, std::move(image));
    }
    static const unsigned char kEnd[] = {0xFF, 0xD9};
    JpegStream ended{fp, kEnd, sizeof kEnd};
    const DecoderReports reports;
    ImagePtr image(FreeImage_LoadFromHandle(FIF_JPEG, &g_jpegIO, &ended, 0));
    if (!image) return nullptr;
    if (reports.Messages().empty()) return image;
    // Junk gives a report of its own, which hides the one of data cut short.
    if (!markers.junk && reports.TellDamage()) return nullptr;
    return LoadJpegWithFiller(fp, std::move(image));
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
    // The data checks run first: FreeImage's reader of an OpenEXR header cut
    // short reads forever.
    JpegMarkers jpeg;
    if (fif == FIF_JPEG) jpeg = CheckJpegMarkers(fp.get(), st.st_size);
    if (fif == FIF_JPEG ? !jpeg.complete : !ImageDataComplete(fif, fp.get(), st.st_size)) return nullptr;
    // OpenEXR's own reader checks the size: FreeImage's reads the header only
    // of the layouts declined there.
    if (fif != FIF_EXR && !HeaderFitsForLoading(fif, fp.get())) return nullptr;
    if (std::fseek(fp.get(), 0, SEEK_SET) != 0) return nullptr;
    if (fif == FIF_EXR) UseThreadsForOpenExr();
    // Watched from here: the checks above read the header and seek back.
    if (watch) watch->Open(fp.get(), st.st_size);
    if (fif == FIF_EXR) {
        // Straight into the engine's memory; FreeImage reads the layouts
        // declined there.
        ImagePtr image;
        if (ReadExrFile(&g_imageFileIO, fp.get(), kMaxLoadPixels, image) != ExrRead::kDeclined) return image;
        if (!HeaderFitsForLoading(fif, fp.get())) return nullptr;
    }
    if (fif == FIF_JPEG) return LoadJpeg(fp.get(), jpeg);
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
    return SaveImageWithProgress(image, path, fif, nullptr);
}

bool SaveImageWithProgress(FIBITMAP* image, const std::string& path, FREE_IMAGE_FORMAT fif, ProgressSink* progress)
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
            if (fif != FIF_PFM) return SaveAtomically(fif, image, path, progress);
            FlipRows(image);
            const bool saved = SaveAtomically(fif, image, path, progress);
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
    return out && SaveAtomically(fif, out.get(), path, progress);
}
