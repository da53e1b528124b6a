// OpenEXR reading into NewImage memory: the layout check, a stream over the
// program's file callbacks, and one frame buffer whose rows run from the image's top;
// a one-part file's picture by bands, or by blocks of chunks on several readers.
#include "imaging/ExrFiles.h"

#include "imaging/ExrThreads.h"
#include "imaging/RowThreads.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfCompression.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfTileDescription.h>
#include <OpenEXR/ImfVersion.h>
#include <OpenEXR/IlmThreadPool.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The library's input through the program's file callbacks, on the stream
// the caller opened.
class CallbackStream : public Imf::IStream
{
public:
    CallbackStream(FreeImageIO* io, fi_handle handle) : Imf::IStream(""), m_io(io), m_handle(handle) {}

    bool read(char c[], int n) override
    {
        if (n < 0 || m_io->read_proc(c, 1, static_cast<unsigned>(n), m_handle) != static_cast<unsigned>(n)) {
            m_pastEnd = true;
            throw std::runtime_error("unexpected end of the OpenEXR file");
        }
        return true;
    }
    // A read ran past the end of the file: the library's exception that
    // follows (whatever it says) means data missing.
    bool PastEnd() const { return m_pastEnd; }
    uint64_t tellg() override
    {
        const long at = m_io->tell_proc(m_handle);
        if (at < 0) throw std::runtime_error("OpenEXR file position unknown");
        return static_cast<uint64_t>(at);
    }
    void seekg(uint64_t pos) override
    {
        if (pos > static_cast<uint64_t>(LONG_MAX) || m_io->seek_proc(m_handle, static_cast<long>(pos), SEEK_SET) != 0)
            throw std::runtime_error("OpenEXR file position out of reach");
    }

private:
    FreeImageIO* m_io;
    fi_handle m_handle;
    std::atomic<bool> m_pastEnd{false};  // the library reads on its threads
};

// The reader sizes its line buffers (up to 256 lines) and its offset table
// from the header's window before any check of the picture's size: a small
// file naming a vast side would take gigabytes. No panorama is this wide or
// high.
constexpr int64_t kMaxSide = 262144;

bool FullResolution(const Imf::Channel& c) { return c.xSampling == 1 && c.ySampling == 1; }

// The image type the file's channels give and the channel names to read into
// its components, in order: R, G and B (those missing read as 0; with A:
// RGBA), else Y, else a file's only channel, as grey. FIT_UNKNOWN: a layout
// the frame buffer does not read (subsampled channels; luminance and chroma,
// which ReadLumaChroma reads in a one-part file); `none`: one
// no reader gives a picture of (several channels, none of them colour or grey).
FREE_IMAGE_TYPE Layout(const Imf::ChannelList& channels, const char* names[4], int& count, bool& none)
{
    none = false;
    const Imf::Channel* r = channels.findChannel("R");
    const Imf::Channel* g = channels.findChannel("G");
    const Imf::Channel* b = channels.findChannel("B");
    const Imf::Channel* a = channels.findChannel("A");
    const Imf::Channel* y = channels.findChannel("Y");
    if (r || g || b) {
        for (const Imf::Channel* c : {r, g, b, a})
            if (c && !FullResolution(*c)) return FIT_UNKNOWN;
        names[0] = "R", names[1] = "G", names[2] = "B";
        count = 3;
        if (!a) return FIT_RGBF;
        names[3] = "A";
        count = 4;
        return FIT_RGBAF;
    }
    if (y) {
        if (channels.findChannel("RY") || channels.findChannel("BY") || !FullResolution(*y)) return FIT_UNKNOWN;
        names[0] = "Y";
        count = 1;
        return FIT_FLOAT;
    }
    auto first = channels.begin(), second = first;
    if (first == channels.end() || ++second != channels.end()) {
        none = true;
        return FIT_UNKNOWN;
    }
    if (!FullResolution(first.channel())) return FIT_UNKNOWN;
    names[0] = first.name();
    count = 1;
    return FIT_FLOAT;
}

// Reads the picture of `part` (an InputFile or an InputPart) into a new
// image of `type`.
template <class Part>
ExrRead ReadPicture(Part& part, FREE_IMAGE_TYPE type, const char* const names[4], int count,
                    unsigned long long maxPixels, ImagePtr& image)
{
    const Imath::Box2i& window = part.header().dataWindow();
    const int64_t width = static_cast<int64_t>(window.max.x) - window.min.x + 1;
    const int64_t height = static_cast<int64_t>(window.max.y) - window.min.y + 1;
    if (width <= 0 || height <= 0) return ExrRead::kFailed;
    if (static_cast<unsigned long long>(width) * height > maxPixels) return ExrRead::kTooLarge;
    ImagePtr dib = NewImage(type, static_cast<int>(width), static_cast<int>(height));
    if (!dib) return ExrRead::kFailed;

    // Scan line 0 of a FreeImage bitmap is the bottom: the frame buffer
    // starts at the top row and steps down through memory.
    const size_t xStride = sizeof(float) * static_cast<size_t>(count);
    const ptrdiff_t yStride = -static_cast<ptrdiff_t>(FreeImage_GetPitch(dib.get()));
    char* top = reinterpret_cast<char*>(FreeImage_GetScanLine(dib.get(), static_cast<int>(height) - 1));
    char* origin = top - static_cast<ptrdiff_t>(window.min.x) * static_cast<ptrdiff_t>(xStride) -
                   static_cast<ptrdiff_t>(window.min.y) * yStride;
    Imf::FrameBuffer frame;
    for (int c = 0; c < count; ++c)
        frame.insert(names[c], Imf::Slice(Imf::FLOAT, origin + c * sizeof(float), xStride, yStride));
    part.setFrameBuffer(frame);
    part.readPixels(window.min.y, window.max.y);
    image = std::move(dib);
    return ExrRead::kImage;
}

// Luminance and chroma (Y with RY or BY), as OpenEXR's RGBA writer stores
// an image in them.
bool LumaChroma(const Imf::ChannelList& channels)
{
    return channels.findChannel("Y") && (channels.findChannel("RY") || channels.findChannel("BY"));
}

// A one-part luminance-chroma file through OpenEXR's RGBA reader, which
// turns it back into RGB (and A, when there): float RGB or RGBA, a band of
// rows at a time through its half-float pixels.
ExrRead ReadLumaChroma(Imf::IStream& stream, unsigned long long maxPixels, ImagePtr& image)
{
    Imf::RgbaInputFile file(stream);
    const Imath::Box2i& window = file.dataWindow();
    const int64_t width = static_cast<int64_t>(window.max.x) - window.min.x + 1;
    const int64_t height = static_cast<int64_t>(window.max.y) - window.min.y + 1;
    if (width <= 0 || height <= 0) return ExrRead::kFailed;
    if (width > kMaxSide || height > kMaxSide || static_cast<unsigned long long>(width) * height > maxPixels)
        return ExrRead::kTooLarge;
    const bool alpha = (file.channels() & Imf::WRITE_A) != 0;
    ImagePtr dib = NewImage(alpha ? FIT_RGBAF : FIT_RGBF, static_cast<int>(width), static_cast<int>(height));
    if (!dib) return ExrRead::kFailed;
    const int components = alpha ? 4 : 3;
    const int64_t band = 64;
    std::vector<Imf::Rgba> rows(static_cast<size_t>(width * band));
    for (int64_t y = window.min.y; y <= window.max.y; y += band) {
        const int64_t last = std::min<int64_t>(y + band - 1, window.max.y);
        // Row y lands at rows[0]: the buffer's origin is where (0, 0) would lie.
        const ptrdiff_t origin = -static_cast<ptrdiff_t>(window.min.x) - static_cast<ptrdiff_t>(y * width);
        file.setFrameBuffer(rows.data() + origin, 1, static_cast<size_t>(width));
        file.readPixels(static_cast<int>(y), static_cast<int>(last));
        for (int64_t r = y; r <= last; ++r) {
            // Scan line 0 is the bottom row.
            float* out = reinterpret_cast<float*>(
                FreeImage_GetScanLine(dib.get(), static_cast<int>(height - 1 - (r - window.min.y))));
            const Imf::Rgba* in = rows.data() + (r - y) * width;
            for (int64_t x = 0; x < width; ++x, out += components) {
                out[0] = in[x].r, out[1] = in[x].g, out[2] = in[x].b;
                if (alpha) out[3] = in[x].a;
            }
        }
    }
    image = std::move(dib);
    return ExrRead::kImage;
}

bool DeepPart(const Imf::Header& header) { return header.hasType() && Imf::isDeepData(header.type()); }

// A multi-part or deep file through the library's multi-part reader: the
// first flat part whose channels give a picture.
ExrRead ReadPartOfFile(Imf::IStream& stream, unsigned long long maxPixels, ImagePtr& image)
{
    Imf::MultiPartInputFile file(stream);
    for (int p = 0; p < file.parts(); ++p) {
        const Imf::Header& header = file.header(p);
        if (DeepPart(header)) continue;
        const char* names[4] = {};
        int count = 0;
        bool none = false;
        const FREE_IMAGE_TYPE type = Layout(header.channels(), names, count, none);
        if (type == FIT_UNKNOWN) continue;
        Imf::InputPart part(file, p);
        return ReadPicture(part, type, names, count, maxPixels, image);
    }
    return ExrRead::kNoPicture;
}

// Lines of one compressed chunk of a scan-line file.
int ChunkLines(Imf::Compression compression)
{
    switch (compression) {
    case Imf::ZIP_COMPRESSION:
    case Imf::PXR24_COMPRESSION: return 16;
    case Imf::PIZ_COMPRESSION:
    case Imf::B44_COMPRESSION:
    case Imf::B44A_COMPRESSION:
    case Imf::DWAA_COMPRESSION: return 32;
    case Imf::DWAB_COMPRESSION: return 256;
    default: return 1;
    }
}

// Lines a reader of ReadAllRowsOnThreads asks for at a time: whole chunks,
// 32 lines or more, so that files of one-line chunks are not asked for line
// by line.
int ReaderLines(int chunkLines) { return chunkLines * std::max(1, 32 / chunkLines); }

// Readers of ReadAllRowsOnThreads on `threads` library threads: one a thread,
// but no more than 1024 lines at once, so that files of large chunks (256
// lines of DWAB) hold a few of them, not one on every thread.
int Readers(int lines, int threads) { return std::clamp(1024 / std::max(1, lines), 1, std::max(1, threads)); }

// Bands that start where the file's chunks (or rows of tiles) start, so
// that none is decoded twice.
ExrBandPlan PlanBands(const Imf::Header& header, bool tiled, int64_t width)
{
    int64_t fileBytes = 0;  // of one pixel in the file
    for (auto c = header.channels().begin(); c != header.channels().end(); ++c)
        fileBytes += c.channel().type == Imf::HALF ? 2 : 4;
    const int64_t threads = std::max(1, WorkerThreadCount());
    ExrBandPlan plan;
    if (!tiled) {
        // ReadAllRowsOnThreads: each reader holds its lines as floats and a
        // line buffer of its own, a chunk as read, unpacked and in the
        // codec's scratch.
        const int64_t chunk = ChunkLines(header.compression());
        plan.lines = ReaderLines(static_cast<int>(chunk));
        plan.held = Readers(plan.lines, static_cast<int>(threads));
        plan.decoderBytes = 3 * plan.held * chunk * width * fileBytes;
        return plan;
    }
    const Imf::TileDescription& tiles = header.tileDescription();
    const int64_t block = std::max(1u, tiles.ySize);
    // The scan-line reader keeps one row of tiles as floats, and each thread
    // a tile packed and unpacked.
    plan.decoderBytes = block * width * static_cast<int64_t>(sizeof(FIRGBF)) +
                        4 * threads * static_cast<int64_t>(std::max(1u, tiles.xSize)) * block * fileBytes;
    // About 256 lines, whole rows of tiles, four or more.
    const int64_t rowsOfTiles = std::max<int64_t>(4, (255 + block) / block);
    plan.lines = static_cast<int>(std::min<int64_t>(rowsOfTiles * block, 1 << 20));
    return plan;
}

// One of several readers' streams over the same open file: each keeps its
// own position, and the readers take turns to seek there and read.
class SharedStream : public Imf::IStream
{
public:
    SharedStream(FreeImageIO* io, fi_handle handle, std::mutex& lock, uint64_t at)
        : Imf::IStream(""), m_io(io), m_handle(handle), m_lock(lock), m_at(at)
    {
    }

    bool read(char c[], int n) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (n < 0 || m_at > static_cast<uint64_t>(LONG_MAX) ||
            m_io->seek_proc(m_handle, static_cast<long>(m_at), SEEK_SET) != 0 ||
            m_io->read_proc(c, 1, static_cast<unsigned>(n), m_handle) != static_cast<unsigned>(n))
            throw std::runtime_error("unexpected end of the OpenEXR file");
        m_at += static_cast<uint64_t>(n);
        return true;
    }
    uint64_t tellg() override { return m_at; }
    void seekg(uint64_t pos) override { m_at = pos; }

private:
    FreeImageIO* m_io;
    fi_handle m_handle;
    std::mutex& m_lock;
    uint64_t m_at;
};

// A one-part flat file's picture, a band of lines at a time, or (a
// scan-line file) by blocks of chunks on several readers at once.
class ExrBandSource : public FloatRowSource
{
public:
    ExrBandSource(FreeImageIO* io, fi_handle handle, long start)
        : m_io(io), m_handle(handle), m_start(start), m_stream(io, handle)
    {
    }

    // False for a file the band read leaves to the whole read.
    bool Open(unsigned long long maxPixels)
    {
        m_file = std::make_unique<Imf::InputFile>(m_stream);
        const Imf::Header& header = m_file->header();
        bool none = false;
        const char* names[4] = {};
        m_type = Layout(header.channels(), names, m_count, none);
        // A lone channel's name lives in the header, which may be let go.
        for (int c = 0; c < m_count; ++c) m_names[c] = names[c];
        const Imath::Box2i& window = header.dataWindow();
        const int64_t w = static_cast<int64_t>(window.max.x) - window.min.x + 1;
        const int64_t h = static_cast<int64_t>(window.max.y) - window.min.y + 1;
        if (none || m_type == FIT_UNKNOWN || w <= 0 || h <= 0 || static_cast<unsigned long long>(w) * h > maxPixels)
            return false;
        m_width = static_cast<int>(w);
        m_height = static_cast<int>(h);
        m_minX = window.min.x;
        m_minY = m_nextY = window.min.y;
        m_lines = PlanBands(header, header.hasTileDescription(), w).lines;
        m_byBlocks = !header.hasTileDescription();
        // The readers open the file for themselves; ReadRows opens it again.
        if (m_byBlocks) m_file.reset();
        return true;
    }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    FREE_IMAGE_TYPE DecodedType() const override { return m_type; }
    int BandLines() const override { return m_lines; }
    bool DecodesOnThreads() const override { return m_byBlocks && m_done == 0 && !m_spent; }

    bool ReadRows(int count, FIRGBF* rows, size_t stridePixels) override
    {
        if (m_spent || count < 1 || count > m_height - m_done) return false;
        try {
            if (!m_file) {
                if (m_io->seek_proc(m_handle, m_start, SEEK_SET) != 0) throw std::runtime_error("no start");
                m_file = std::make_unique<Imf::InputFile>(m_stream);
                if (!SameWindow(m_file->header())) throw std::runtime_error("another picture");
            }
            ReadInto(*m_file, m_nextY, count, rows, stridePixels);
        } catch (...) {
            m_spent = true;
            m_file.reset();
            return false;
        }
        m_nextY += count;
        m_done += count;
        return true;
    }

    // The library decodes the chunks of one read on its threads and waits for
    // the last, so that a single reader's threads idle at the end of every
    // band (a band read took up to 1.4 times the whole decode). Here a reader
    // a library thread, each with its own file and one line buffer, reads the
    // next block of chunks, has the library decode it and hands its rows on
    // while the others' blocks decode: the threads stay busy, and nothing but
    // a block a reader is held.
    bool ReadAllRowsOnThreads(const FloatRowsWork& work) override
    {
        if (!DecodesOnThreads()) return false;
        m_spent = true;
        const int block = m_lines;
        const int blocks = (m_height + block - 1) / block;
        const int readers =
            std::min(Readers(block, IlmThread::ThreadPool::globalThreadPool().numThreads()), blocks);
        std::mutex lock;
        std::atomic<int> next{0};
        std::atomic<bool> failed{false};
        auto reader = [&] {
            try {
                SharedStream stream(m_io, m_handle, lock, static_cast<uint64_t>(m_start));
                // No threads of its own: one line buffer, the decode still on
                // the library's threads.
                Imf::InputFile file(stream, 0);
                if (!SameWindow(file.header())) throw std::runtime_error("another picture");
                // Channels the file lacks stay 0, as in the whole read.
                std::vector<FIRGBF> rows(static_cast<size_t>(m_width) * block);
                for (int k; !failed && (k = next.fetch_add(1)) < blocks;) {
                    const int top = k * block, count = std::min(block, m_height - top);
                    ReadInto(file, m_minY + top, count, rows.data(), static_cast<size_t>(m_width));
                    work(top, count, rows.data(), static_cast<size_t>(m_width));
                }
            } catch (...) {
                failed = true;
            }
        };
        // The caller is the last reader.
        std::vector<std::thread> others;
        try {
            for (int r = 1; r < readers; ++r) others.emplace_back(reader);
        } catch (const std::system_error&) {
            failed = true;
        }
        if (!failed) reader();
        for (std::thread& t : others) t.join();
        if (failed) return false;
        m_done = m_height;
        return true;
    }

private:
    bool SameWindow(const Imf::Header& header) const
    {
        const Imath::Box2i& window = header.dataWindow();
        return window.min.x == m_minX && window.min.y == m_minY &&
               static_cast<int64_t>(window.max.x) - window.min.x + 1 == m_width &&
               static_cast<int64_t>(window.max.y) - window.min.y + 1 == m_height;
    }

    // Lines y .. y + count - 1 of `file` as float RGB, line y at `rows`.
    void ReadInto(Imf::InputFile& file, int y, int count, FIRGBF* rows, size_t stridePixels) const
    {
        // The frame buffer's origin is where pixel (0, 0) would lie.
        const ptrdiff_t xStride = sizeof(FIRGBF);
        const ptrdiff_t yStride = static_cast<ptrdiff_t>(stridePixels * sizeof(FIRGBF));
        char* origin = reinterpret_cast<char*>(rows) - static_cast<ptrdiff_t>(m_minX) * xStride -
                       static_cast<ptrdiff_t>(y) * yStride;
        // Alpha is not asked for: the float RGB copy drops it.
        const int colours = std::min(m_count, 3);
        Imf::FrameBuffer frame;
        for (int c = 0; c < colours; ++c)
            frame.insert(m_names[c], Imf::Slice(Imf::FLOAT, origin + c * sizeof(float), xStride, yStride));
        file.setFrameBuffer(frame);
        file.readPixels(y, y + count - 1);
        if (m_count > 1) return;
        // Grey goes into all three.
        for (int i = 0; i < count; ++i) {
            FIRGBF* p = rows + static_cast<size_t>(i) * stridePixels;
            for (int x = 0; x < m_width; ++x) p[x].green = p[x].blue = p[x].red;
        }
    }

    FreeImageIO* m_io;
    fi_handle m_handle;
    long m_start;
    CallbackStream m_stream;
    std::unique_ptr<Imf::InputFile> m_file;
    std::string m_names[4];
    int m_count = 0;
    FREE_IMAGE_TYPE m_type = FIT_UNKNOWN;
    int m_width = 0, m_height = 0, m_minX = 0, m_minY = 0, m_lines = 1;
    int m_nextY = 0, m_done = 0;
    bool m_byBlocks = false, m_spent = false;
};

} // namespace

ExrRead ReadExrFile(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels, ImagePtr& image)
{
    image.reset();
    CallbackStream stream(io, handle);
    try {
        unsigned char start[8];
        if (io->read_proc(start, 1, sizeof start, handle) != sizeof start) return ExrRead::kFailed;
        const int version = start[4] | (start[5] << 8) | (start[6] << 16) | (start[7] << 24);
        if (io->seek_proc(handle, 0, SEEK_SET) != 0) return ExrRead::kFailed;
        UseThreadsForOpenExr();
        if (Imf::isMultiPart(version) || Imf::isNonImage(version)) return ReadPartOfFile(stream, maxPixels, image);

        {
            stream.seekg(sizeof start);
            Imf::Header header;
            int readVersion = version;
            header.readFrom(stream, readVersion);
            const Imath::Box2i& window = header.dataWindow();
            const int64_t width = static_cast<int64_t>(window.max.x) - window.min.x + 1;
            const int64_t height = static_cast<int64_t>(window.max.y) - window.min.y + 1;
            if (width > kMaxSide || height > kMaxSide) return ExrRead::kTooLarge;
            stream.seekg(0);
            if (LumaChroma(header.channels())) return ReadLumaChroma(stream, maxPixels, image);
        }
        Imf::InputFile file(stream);
        const char* names[4] = {};
        int count = 0;
        bool none = false;
        const FREE_IMAGE_TYPE type = Layout(file.header().channels(), names, count, none);
        if (none) return ExrRead::kNoPicture;
        if (type == FIT_UNKNOWN) {
            // Too large a layout FreeImage would read is too large here.
            const Imath::Box2i& window = file.header().dataWindow();
            const int64_t width = static_cast<int64_t>(window.max.x) - window.min.x + 1;
            const int64_t height = static_cast<int64_t>(window.max.y) - window.min.y + 1;
            if (width > 0 && height > 0 && static_cast<unsigned long long>(width) * height > maxPixels)
                return ExrRead::kTooLarge;
            return ExrRead::kDeclined;
        }
        return ReadPicture(file, type, names, count, maxPixels, image);
    } catch (...) {
        // The library's exceptions: a damaged header, chunk or offset table,
        // or a read past the end of the file, which the stream saw.
        image.reset();
        return stream.PastEnd() ? ExrRead::kCut : ExrRead::kFailed;
    }
}

bool ReadExrHeader(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels, FREE_IMAGE_TYPE& type, int& width,
                   int& height, ExrBandPlan* plan)
{
    try {
        unsigned char start[8];
        if (io->read_proc(start, 1, sizeof start, handle) != sizeof start) return false;
        const int magic = start[0] | (start[1] << 8) | (start[2] << 16) | (start[3] << 24);
        const int version = start[4] | (start[5] << 8) | (start[6] << 16) | (start[7] << 24);
        if (magic != Imf::MAGIC || Imf::isMultiPart(version) || Imf::isNonImage(version)) return false;
        CallbackStream stream(io, handle);
        Imf::Header header;
        int readVersion = version;
        header.readFrom(stream, readVersion);
        header.sanityCheck(Imf::isTiled(version));
        const char* names[4] = {};
        int count = 0;
        bool none = false;
        type = Layout(header.channels(), names, count, none);
        const Imath::Box2i& window = header.dataWindow();
        const int64_t w = static_cast<int64_t>(window.max.x) - window.min.x + 1;
        const int64_t h = static_cast<int64_t>(window.max.y) - window.min.y + 1;
        if (none || type == FIT_UNKNOWN || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
            static_cast<unsigned long long>(w) * h > maxPixels)
            return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        if (plan) *plan = PlanBands(header, Imf::isTiled(version), w);
        return true;
    } catch (...) {
        return false;
    }
}

std::unique_ptr<FloatRowSource> OpenExrBands(FreeImageIO* io, fi_handle handle, unsigned long long maxPixels)
{
    // The header is read twice, the second time by the library itself: the
    // first refuses what the whole read refuses before the library sizes
    // its buffers from the window.
    const long start = io->tell_proc(handle);
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int width = 0, height = 0;
    if (start < 0 || !ReadExrHeader(io, handle, maxPixels, type, width, height) ||
        io->seek_proc(handle, start, SEEK_SET) != 0)
        return nullptr;
    try {
        UseThreadsForOpenExr();
        auto source = std::make_unique<ExrBandSource>(io, handle, start);
        if (!source->Open(maxPixels) || source->Width() != width || source->Height() != height) return nullptr;
        return source;
    } catch (...) {
        return nullptr;
    }
}
