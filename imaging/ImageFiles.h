// Image files: the shared file callbacks, loading by content, the format
// tables of the settings, and saving at the deepest depth a format takes.
#pragma once
#include "imaging/AtomicFile.h"
#include "imaging/FloatToBytes.h"
#include "imaging/ImageHandle.h"
#include "imaging/ImageProblem.h"
#include "imaging/Progress.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

// Read, write, seek and tell over the FILE* that FreeImage hands back. Ready
// from program start; InitImageFileIO fills it again (start-up calls it once).
extern FreeImageIO g_imageFileIO;
void InitImageFileIO();

// The decoders' reports (FreeImage's output messages, libtiff's warnings and
// errors) made on this thread while the object lives, kept instead of printed.
// Captures nest: a report goes to the innermost one, which hands what it kept
// to the one around it when it ends. Reports outside any capture are dropped.
// The handlers are installed from program start.
class DecoderReports
{
public:
    DecoderReports();
    ~DecoderReports();
    DecoderReports(const DecoderReports&) = delete;
    DecoderReports& operator=(const DecoderReports&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }
    // Whether one of the reports says the data ended early or is damaged.
    bool TellDamage() const;

private:
    friend void KeepDecoderReport(const char* message);
    DecoderReports* m_outer;
    std::vector<std::string> m_messages;
};

// Whether a decoder's report means that the image it gave is not the file's
// whole picture ("corrupted PNG file", a read error, data that ended early).
// Notices about what a file holds besides its picture (unknown TIFF tags and
// fields) are harmless.
bool ReportsDamage(const std::string& message);
// What such a report tells: kDataMissing for data that ended early,
// kDamaged for other damage, kNone for a harmless notice.
ImageProblem ReportedProblem(const std::string& message);

// Loads an image file of whatever type and depth it holds. The format is
// decided by the content, never by the name. A missing, unreadable, unknown or
// undecodable file gives null, and so does one that is not a regular file (or
// a link to one), one whose header claims more than 2^28 pixels (checked
// before decoding), one that lacks data its headers promise (the checks of
// imaging/ImageFileChecks.h, before decoding: OpenEXR headers, PNG chunks,
// TARGA and BMP pixels and run-length packets, Radiance scan lines, binary
// Netpbm and PFM samples, the scans and restart intervals of a JPEG), a JPEG
// whose decoder reports data cut short or damaged (bytes after its last scan
// are harmless), and one whose other decoder reports damage
// (ReportsDamage): a picture cut short is never taken. The file is closed in
// every case. PFM files are bottom row first, as the format defines
// (FreeImage alone reads them flipped). path is in the file-system encoding
// (wxString::fn_str()). OpenEXR files are read by ReadExrFile
// (imaging/ExrFiles.h); the one-part layouts it declines, and every other
// format, by FreeImage.
ImagePtr LoadImageFile(const std::string& path);

// How far a load running on another thread has read its file. Fraction() may
// be called from any thread while LoadImageFile(path, &watch), or another
// reader that opened the watch on its stream, runs.
class FileReadWatch
{
public:
    // How far the decode has read the file, in [0, 1]: 0 before the decode
    // starts, 1 once the file is closed. A decoder reading through the
    // engine's I/O procedures is followed by the bytes it has read (a TIFF
    // whose directory lies at the end of the file moves as its strips are
    // read); any other by the furthest position it has reached.
    double Fraction() const;

    // Counts `bytes` read from `fp` into the watch that follows it, if any
    // (the engine's read procedure calls it).
    static void CountRead(std::FILE* fp, long long bytes);

    // A read of `fp`, `size` bytes long, starts: Fraction() follows it from 0
    // again. A reader of its own (a band read) calls these as the load does,
    // or holds a WatchedRead.
    void Open(std::FILE* fp, long long size);
    // The read is over (the stream is about to be closed): Fraction() is 1.
    void Close();

private:
    mutable std::mutex m_lock;
    std::FILE* m_file = nullptr;
    long long m_size = 0;
    mutable double m_furthest = 0.0;
    long long m_read = 0;  // bytes read through the I/O procedures
    bool m_closed = false;
};

// `watch` (when not null) following the reads through `fp`, a file of `size`
// bytes, while the object lives, as it follows LoadImageFile: for a file read
// outside it (the Radiance band reader, imaging/RadianceBands.h). Its end
// tells the watch the read is over; it must end before fp is closed.
class WatchedRead
{
public:
    WatchedRead(FileReadWatch* watch, std::FILE* fp, long long size) : m_watch(watch)
    {
        if (m_watch) m_watch->Open(fp, size);
    }
    ~WatchedRead()
    {
        if (m_watch) m_watch->Close();
    }
    WatchedRead(const WatchedRead&) = delete;
    WatchedRead& operator=(const WatchedRead&) = delete;

private:
    FileReadWatch* m_watch;
};

// LoadImageFile, telling `watch` (when not null) where it reads and
// `problem` (when not null) why it gave no image (kNone when it gave one).
ImagePtr LoadImageFile(const std::string& path, FileReadWatch* watch, ImageProblem* problem = nullptr);

// LdrFormat: 0 JPEG, 1 PNG, 2 TARGA, 3 TIFF; any other index is JPEG.
FREE_IMAGE_FORMAT LdrFormatToFif(int index);
// HdrFormat: 0 Radiance HDR, 1 OpenEXR, 2 PFM; any other index is Radiance HDR.
FREE_IMAGE_FORMAT HdrFormatToFif(int index);
// Extensions without the dot; "" for an index not listed (HdrExtension(3) too).
std::string LdrExtension(int index);
std::string HdrExtension(int index);

// Writes image (unchanged, still the caller's) to path in format fif and
// returns whether the file was written. JPEG is written at 24 bits. PNG,
// TARGA and TIFF get a 32-bit bitmap with opaque alpha, which TARGA and TIFF
// keep and FreeImage's PNG writer turns into 24-bit RGB (it drops an alpha
// that is 255 everywhere); a 24-bit source stays 24 bits. Radiance HDR,
// OpenEXR and PFM are written as float RGB; a float RGB image is written
// without a copy (for PFM it lies upside down while the file is written).
// Float sources written to a byte format are clipped at 1.0 and truncated
// (FloatImageToBytes). The file is written beside the target and renamed over
// it when complete, so a failed save leaves an existing file as it was.
// `problem` (when not null) tells why nothing was written: kUnknownFormat
// for a format without a depth to write, for a failed write the system's
// reason (WriteProblem: no space, no permission, a read-only disk, a folder
// in the way), else kNotWritten.
bool SaveImage(FIBITMAP* image, const std::string& path, FREE_IMAGE_FORMAT fif, ImageProblem* problem = nullptr);
// SaveImage telling `progress` (when not null) how far the file is written,
// a step each time the encoder has written about half a percent more of the
// bytes the format usually takes for the image (a guess, so the steps stop
// short of 100 until the file is complete).
bool SaveImageWithProgress(FIBITMAP* image, const std::string& path, FREE_IMAGE_FORMAT fif, ProgressSink* progress,
                           ImageProblem* problem = nullptr);
// The same save as one file of `batch`, put in place by its Commit; a failed
// save fails the batch (WriteProblem(batch.FailedError()) tells why).
// `progress` as for SaveImageWithProgress.
bool SaveImage(FIBITMAP* image, FileBatch& batch, const std::string& path, FREE_IMAGE_FORMAT fif,
               ProgressSink* progress = nullptr);
