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
#include <atomic>
#include <cctype>
#include <cerrno>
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

// The watches of the streams being decoded, so that the read procedure can
// count each one's bytes; the count of them spares every other read the lock.
std::mutex g_watchesLock;
std::vector<std::pair<std::FILE*, FileReadWatch*>> g_watches;
std::atomic<int> g_watchCount{0};

unsigned DLL_CALLCONV FileReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    const size_t got = std::fread(buffer, size, count, static_cast<FILE*>(handle));
    if (g_watchCount.load(std::memory_order_relaxed) > 0)
        FileReadWatch::CountRead(static_cast<FILE*>(handle), static_cast<long long>(got) * size);
    return static_cast<unsigned>(got);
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

// Where a saved image's bytes go: `put` opens the file, runs the writer on
// it and says whether the file was written.
using ImageFilePut = std::function<bool(const std::function<bool(std::FILE*)>&)>;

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

// Saves dib through `put`; `progress` (when not null) sees the bytes written.
bool SaveThrough(FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const ImageFilePut& put, ProgressSink* progress)
{
    // OpenEXR defaults to half floats, which overflow above 65504 (a sun) and
    // round the rest: keep full floats.
    const int flags = fif == FIF_EXR ? EXR_FLOAT : 0;
    if (!progress) {
        return put([&](std::FILE* fp) { return FreeImage_SaveToHandle(fif, dib, &g_imageFileIO, fp, flags) != FALSE; });
    }
    ProgressScope bar(progress);
    FreeImageIO counted = {CountedReadProc, CountedWriteProc, CountedSeekProc, CountedTellProc};
    return put([&](std::FILE* fp) {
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
ImageProblem HeaderFitsForLoading(FREE_IMAGE_FORMAT fif, FILE* fp)
{
    if (std::fseek(fp, 0, SEEK_SET) != 0) return ImageProblem::kNotOpened;
    if (!FreeImage_FIFSupportsNoPixels(fif)) return ImageProblem::kNone;
    ImagePtr header(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp, FIF_LOAD_NOPIXELS));
    if (!header) return ImageProblem::kDamaged;
    const unsigned long long pixels =
        static_cast<unsigned long long>(FreeImage_GetWidth(header.get())) * FreeImage_GetHeight(header.get());
    if (pixels == 0) return ImageProblem::kDamaged;
    if (pixels > kMaxLoadPixels) return ImageProblem::kTooLarge;
    return std::fseek(fp, 0, SEEK_SET) == 0 ? ImageProblem::kNone : ImageProblem::kNotOpened;
}

// A JPEG file as its decoder reads it: the file without the stretches of junk
// between its segments (which the decoder would report, hiding the reports
// after it: it tells only the first), and after its last byte either nothing
// or `tail`.
struct JpegStream
{
    FILE* fp;
    const std::vector<std::pair<long long, long long>>* junk = nullptr;  // in file order
    const unsigned char* tail = nullptr;
    size_t tailSize = 0;
    long long at = 0;       // offset in the file
    long long skipped = 0;  // junk bytes before `at`
    size_t nextJunk = 0;    // the first stretch not yet stepped over
    size_t tailRead = 0;
};

// Moves the stream to `offset` of what the decoder reads.
int JpegSeekTo(JpegStream& s, long long offset)
{
    s.at = offset;
    s.skipped = 0;
    s.nextJunk = 0;
    s.tailRead = 0;
    if (s.junk)
        for (; s.nextJunk < s.junk->size() && (*s.junk)[s.nextJunk].first <= s.at; ++s.nextJunk) {
            s.at += (*s.junk)[s.nextJunk].second;
            s.skipped += (*s.junk)[s.nextJunk].second;
        }
    return offset < 0 ? -1 : std::fseek(s.fp, static_cast<long>(s.at), SEEK_SET);
}

unsigned DLL_CALLCONV JpegReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle)
{
    auto* s = static_cast<JpegStream*>(handle);
    auto* out = static_cast<unsigned char*>(buffer);
    const size_t want = static_cast<size_t>(size) * count;
    size_t got = 0;
    while (got < want && s->tailRead == 0) {
        size_t chunk = want - got;
        if (s->junk && s->nextJunk < s->junk->size()) {
            const auto& [from, length] = (*s->junk)[s->nextJunk];
            if (from <= s->at) {
                s->at += length;
                s->skipped += length;
                ++s->nextJunk;
                if (std::fseek(s->fp, static_cast<long>(s->at), SEEK_SET) != 0) break;
                continue;
            }
            chunk = std::min<size_t>(chunk, static_cast<size_t>(from - s->at));
        }
        // Through the engine's read procedure: a load's watch counts what the decoder reads.
        const size_t read = g_imageFileIO.read_proc(out + got, 1, static_cast<unsigned>(chunk), s->fp);
        got += read;
        s->at += static_cast<long long>(read);
        if (read < chunk) break;
    }
    if (got < want && s->tail) {
        const size_t more = std::min(want - got, s->tailSize - s->tailRead);
        std::memcpy(out + got, s->tail + s->tailRead, more);
        s->tailRead += more;
        got += more;
    }
    return size ? static_cast<unsigned>(got / size) : 0;
}

long DLL_CALLCONV JpegTellProc(fi_handle handle)
{
    auto* s = static_cast<JpegStream*>(handle);
    return static_cast<long>(s->at - s->skipped) + static_cast<long>(s->tailRead);
}

int DLL_CALLCONV JpegSeekProc(fi_handle handle, long offset, int origin)
{
    auto* s = static_cast<JpegStream*>(handle);
    if (origin == SEEK_CUR) return JpegSeekTo(*s, JpegTellProc(handle) + offset);
    if (origin == SEEK_SET) return JpegSeekTo(*s, offset);
    // From the end: the file's own offsets.
    s->tailRead = 0;
    s->nextJunk = s->junk ? s->junk->size() : 0;
    if (std::fseek(s->fp, offset, origin) != 0) return -1;
    s->at = std::ftell(s->fp);
    return 0;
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

// The decoder's "N extraneous bytes before marker 0xXX": bytes it found after
// a whole scan, before the marker that follows.
bool ExtraneousBytes(const std::string& message, long long& count, int& marker)
{
    unsigned long long n = 0;
    unsigned code = 0;
    const size_t at = message.find("extraneous bytes before marker");
    if (at == std::string::npos) return false;
    const size_t digits = message.find_last_of("0123456789", at);
    if (digits == std::string::npos) return false;
    size_t first = digits;
    while (first > 0 && std::isdigit(static_cast<unsigned char>(message[first - 1]))) --first;
    if (std::sscanf(message.c_str() + first, "%llu", &n) != 1 ||
        std::sscanf(message.c_str() + at, "extraneous bytes before marker 0x%x", &code) != 1)
        return false;
    count = static_cast<long long>(n);
    marker = static_cast<int>(code);
    return true;
}

// One decode of a JPEG through `stream`, with the reports it gave.
ImagePtr DecodeJpeg(JpegStream& stream, std::vector<std::string>& messages)
{
    JpegSeekTo(stream, 0);
    const DecoderReports reports;
    ImagePtr image(FreeImage_LoadFromHandle(FIF_JPEG, &g_jpegIO, &stream, 0));
    messages = reports.Messages();
    return image;
}

// The first report of damage among `messages`, bytes after a whole scan
// aside; kNone when there is none.
ImageProblem JpegDamage(const std::vector<std::string>& messages)
{
    long long count = 0;
    int marker = 0;
    for (const std::string& message : messages)
        if (!ExtraneousBytes(message, count, marker) && ReportsDamage(message)) return ReportedProblem(message);
    return ImageProblem::kNone;
}

// Decodes a JPEG whose markers show every scan it needs (`markers`). A file
// without its end marker is decoded with one supplied after its last byte:
// its decoder then reports nothing for a whole picture, and "premature end of
// data segment" for data cut short, as it does for a file cut inside its last
// scan with an end marker added. A report of damage refuses the file. The
// decoder tells only its first report, so a harmless one must not hide the
// others: junk between segments is left out of what the decoder reads, and
// bytes it reports after a whole scan are left out too for the next decode
// (tried after each scan that ends at such a marker, until the decode of the
// scans before gives no damage); bytes before the end marker hide nothing.
// Where another notice came first, a file with its end marker loads, and one
// without is decoded once more with filler past its end: a picture whose
// pixels change had scan lines without data.
ImagePtr LoadJpeg(FILE* fp, const JpegMarkers& markers, ImageProblem& problem)
{
    static const unsigned char kEnd[] = {0xFF, 0xD9};
    std::vector<std::pair<long long, long long>> junk = markers.junk;
    size_t nextEnd = 0;       // the first scan end not yet tried
    size_t added = SIZE_MAX;  // the stretch the last decode left out on trial
    size_t trials = 0;        // a few: each is a whole decode
    std::vector<std::string> messages;
    for (;;) {
        JpegStream stream{fp, &junk};
        if (!markers.endMarker) stream.tail = kEnd, stream.tailSize = sizeof kEnd;
        ImagePtr image = DecodeJpeg(stream, messages);
        problem = image ? JpegDamage(messages) : ImageProblem::kDamaged;
        long long count = 0;
        int marker = 0;
        const bool extraneous = !messages.empty() && ExtraneousBytes(messages.front(), count, marker);
        if (added != SIZE_MAX && (problem != ImageProblem::kNone || !image)) {
            // Not the scan the bytes followed: its own data was cut.
            junk.erase(junk.begin() + static_cast<ptrdiff_t>(added));
            added = SIZE_MAX;
            if (nextEnd < markers.scanEnds.size() && trials < kMaxJpegJunk) continue;
            problem = ImageProblem::kDamaged;
            return nullptr;
        }
        if (!image || problem != ImageProblem::kNone) return nullptr;
        if (messages.empty() || (extraneous && marker == 0xD9)) return image;
        if (extraneous) {
            // The next scan that ends at that marker with that many bytes before it.
            added = SIZE_MAX;
            while (nextEnd < markers.scanEnds.size() && added == SIZE_MAX && trials < kMaxJpegJunk) {
                const auto& [at, code] = markers.scanEnds[nextEnd++];
                if (code != marker || count <= 0 || at - count < 0) continue;
                auto place = std::lower_bound(junk.begin(), junk.end(), std::make_pair(at - count, 0LL));
                added = static_cast<size_t>(place - junk.begin());
                junk.insert(place, {at - count, count});
                ++trials;
            }
            if (added != SIZE_MAX) continue;
            problem = ImageProblem::kDamaged;
            return nullptr;
        }
        if (markers.endMarker) return image;
        const std::vector<unsigned char> tail = JpegTail(fp);
        JpegStream filled{fp, &junk, tail.data(), tail.size()};
        ImagePtr again = DecodeJpeg(filled, messages);
        if (again && SamePixels(image.get(), again.get())) return image;
        problem = ImageProblem::kDataMissing;
        return nullptr;
    }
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
    if (m_read > 0) return std::min(1.0, static_cast<double>(m_read) / static_cast<double>(m_size));
    // ftell takes the stream's own lock, so it waits for a read under way.
    // A decoder may seek back (to an offset table); what it read stays read.
    const long at = std::ftell(m_file);
    if (at > 0) m_furthest = std::max(m_furthest, std::min(1.0, static_cast<double>(at) / static_cast<double>(m_size)));
    return m_furthest;
}

void FileReadWatch::Open(std::FILE* fp, long long size)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_file = fp;
        m_size = size;
        m_furthest = 0.0;
        m_read = 0;
        m_closed = false;
    }
    std::lock_guard<std::mutex> hold(g_watchesLock);
    g_watches.emplace_back(fp, this);
    ++g_watchCount;
}

void FileReadWatch::Close()
{
    {
        std::lock_guard<std::mutex> hold(g_watchesLock);
        const auto mine = std::find(g_watches.begin(), g_watches.end(), std::make_pair(m_file, this));
        if (mine != g_watches.end()) {
            g_watches.erase(mine);
            --g_watchCount;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_file = nullptr;
    m_closed = true;
}

void FileReadWatch::CountRead(std::FILE* fp, long long bytes)
{
    std::lock_guard<std::mutex> hold(g_watchesLock);
    for (const auto& watched : g_watches)
        if (watched.first == fp) {
            std::lock_guard<std::mutex> lock(watched.second->m_lock);
            watched.second->m_read += bytes;
        }
}

ImageProblem ReportedProblem(const std::string& message)
{
    if (!ReportsDamage(message)) return ImageProblem::kNone;
    static const char* const kEarlyEnd[] = {"premature end", "not enough data", "truncated", "unexpected end",
                                            "read error"};
    std::string lower(message);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* early : kEarlyEnd)
        if (lower.find(early) != std::string::npos) return ImageProblem::kDataMissing;
    return ImageProblem::kDamaged;
}

const char* ImageProblemText(ImageProblem problem)
{
    switch (problem) {
    case ImageProblem::kNone: return "";
    case ImageProblem::kNotOpened: return "the file is missing or may not be opened";
    case ImageProblem::kNotRegularFile: return "not a regular file";
    case ImageProblem::kUnknownFormat: return "a format the program does not read";
    case ImageProblem::kDataMissing: return "data missing (the file ends early)";
    case ImageProblem::kDamaged: return "damaged data";
    case ImageProblem::kTooLarge: return "too large";
    case ImageProblem::kNotWritten: return "the file could not be written";
    case ImageProblem::kNoSpace: return "no space left on the disk";
    case ImageProblem::kNoPermission: return "no permission to write there";
    case ImageProblem::kReadOnlyDisk: return "the disk is read-only";
    case ImageProblem::kFolderInTheWay: return "a folder of that name is in the way";
    }
    return "";
}

ImageProblem WriteProblem(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return ImageProblem::kNoSpace;
    case EACCES:
    case EPERM: return ImageProblem::kNoPermission;
    case EROFS: return ImageProblem::kReadOnlyDisk;
    case EISDIR: return ImageProblem::kFolderInTheWay;
    default: return ImageProblem::kNotWritten;
    }
}

ImagePtr LoadImageFile(const std::string& path) { return LoadImageFile(path, nullptr); }

// LoadImageFile on the stream opened there.
ImagePtr LoadOpenImageFile(std::FILE* fp, FileReadWatch* watch, ImageProblem& problem)
{
    struct stat st;
    problem = ImageProblem::kNotOpened;
    if (::fstat(::fileno(fp), &st) != 0) return nullptr;
    const DecoderReports reports;
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileTypeFromHandle(&g_imageFileIO, fp, 0);
    problem = ImageProblem::kUnknownFormat;
    if (fif == FIF_UNKNOWN) return nullptr;
    // The size the program's own walk reads is held against the cap before
    // any library reads the header.
    if ((problem = ClaimedSizeFits(fif, fp)) != ImageProblem::kNone) return nullptr;
    // The data checks run next: FreeImage's reader of an OpenEXR header cut
    // short reads forever.
    JpegMarkers jpeg;
    if (fif == FIF_JPEG) jpeg = CheckJpegMarkers(fp, st.st_size);
    problem = fif == FIF_JPEG ? jpeg.problem : ImageDataComplete(fif, fp, st.st_size);
    if (problem != ImageProblem::kNone) return nullptr;
    // OpenEXR's own reader checks the size: FreeImage's reads the header only
    // of the layouts declined there. A JPEG whose frame the walk read needs
    // no second header read (a progressive one's costs all its coefficients).
    ClaimedSize claimed;
    const bool sized = fif == FIF_JPEG && ReadClaimedSize(fif, fp, claimed);
    if (fif != FIF_EXR && !sized && (problem = HeaderFitsForLoading(fif, fp)) != ImageProblem::kNone) return nullptr;
    problem = ImageProblem::kNotOpened;
    if (std::fseek(fp, 0, SEEK_SET) != 0) return nullptr;
    if (fif == FIF_EXR) UseThreadsForOpenExr();
    // Watched from here: the checks above read the header and seek back.
    if (watch) watch->Open(fp, st.st_size);
    if (fif == FIF_EXR) {
        // Straight into the engine's memory; FreeImage reads the layouts
        // declined there (one-part files, whose header the check has walked).
        ImagePtr image;
        switch (ReadExrFile(&g_imageFileIO, fp, kMaxLoadPixels, image)) {
        case ExrRead::kImage: problem = ImageProblem::kNone; return image;
        case ExrRead::kTooLarge: problem = ImageProblem::kTooLarge; return nullptr;
        case ExrRead::kFailed: problem = ImageProblem::kDamaged; return nullptr;
        case ExrRead::kCut: problem = ImageProblem::kDataMissing; return nullptr;
        case ExrRead::kNoPicture: problem = ImageProblem::kUnknownFormat; return nullptr;
        case ExrRead::kDeclined: break;
        }
        if ((problem = HeaderFitsForLoading(fif, fp)) != ImageProblem::kNone) return nullptr;
    }
    if (fif == FIF_JPEG) return LoadJpeg(fp, jpeg, problem);
    ImagePtr image(FreeImage_LoadFromHandle(fif, &g_imageFileIO, fp, 0));
    // A decoder that met the end of the data or damage still gives a picture
    // (the rest blank): refused.
    problem = ImageProblem::kDamaged;
    if (!image) return nullptr;
    for (const std::string& message : reports.Messages())
        if ((problem = ReportedProblem(message)) != ImageProblem::kNone) return nullptr;
    if (fif == FIF_PFM) FlipRows(image.get());
    return image;
}

ImagePtr LoadImageFile(const std::string& path, FileReadWatch* watch, ImageProblem* problem)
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
    ImageProblem why = ImageProblem::kNone;
    ImagePtr image;
    {
        FilePtr fp = OpenRegularFile(path);
        const Unwatch unwatch{watch};
        if (fp) image = LoadOpenImageFile(fp.get(), watch, why);
        else why = errno == EINVAL ? ImageProblem::kNotRegularFile : ImageProblem::kNotOpened;
    }
    if (image) why = ImageProblem::kNone;
    if (problem) *problem = why;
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

namespace {

bool SaveImageThrough(FIBITMAP* image, FREE_IMAGE_FORMAT fif, const ImageFilePut& put, ImageProblem& problem,
                      ProgressSink* progress)
{
    problem = ImageProblem::kUnknownFormat;
    if (!image || fif == FIF_UNKNOWN) return false;
    const int depth = TargetDepth(fif);
    if (depth == 0) return false;
    problem = ImageProblem::kNotWritten;
    if (fif == FIF_EXR) UseThreadsForOpenExr();

    ImagePtr out;
    if (depth >= 96) {
        // Every source becomes float RGB, the one float type all three write;
        // one that already is goes out as it is. PFM is written bottom row
        // first: the image is turned over for the write and back after it.
        if (FreeImage_GetImageType(image) == FIT_RGBF) {
            if (fif != FIF_PFM) return SaveThrough(fif, image, put, progress);
            FlipRows(image);
            const bool saved = SaveThrough(fif, image, put, progress);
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
    return out && SaveThrough(fif, out.get(), put, progress);
}

} // namespace

bool SaveImage(FIBITMAP* image, const std::string& path, FREE_IMAGE_FORMAT fif, ImageProblem* problem)
{
    return SaveImageWithProgress(image, path, fif, nullptr, problem);
}

bool SaveImageWithProgress(FIBITMAP* image, const std::string& path, FREE_IMAGE_FORMAT fif, ProgressSink* progress,
                           ImageProblem* problem)
{
    ImageProblem why = ImageProblem::kNone;
    int error = 0;
    const bool saved = SaveImageThrough(
        image, fif,
        [&](const std::function<bool(std::FILE*)>& write) { return WriteFileAtomically(path, write, &error); }, why,
        progress);
    if (!saved && why == ImageProblem::kNotWritten) why = WriteProblem(error);
    if (problem) *problem = saved ? ImageProblem::kNone : why;
    return saved;
}

bool SaveImage(FIBITMAP* image, FileBatch& batch, const std::string& path, FREE_IMAGE_FORMAT fif, ProgressSink* progress)
{
    if (batch.HasFailed()) return false;
    ImageProblem why = ImageProblem::kNone;
    const bool saved = SaveImageThrough(
        image, fif, [&](const std::function<bool(std::FILE*)>& write) { return batch.Write(path, write); }, why,
        progress);
    // An image that could not be converted fails the batch as well.
    if (!saved && !batch.HasFailed()) batch.Write(path, [](std::FILE*) { return false; });
    return saved;
}
