// Float maps read a band of rows at a time: the thumbnail, preview and
// statistics equal those of the whole decode bit for bit, for OpenEXR files of
// every layout the band reader takes and for any float RGB row source; the
// file is asked for in many bands; damaged files end as the whole read ends
// them; the read's watch moves while the bands come.
#include "imaging/ExrFiles.h"
#include "imaging/ExrThreads.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"
#include "imaging/MapImages.h"
#include "imaging/RowThreads.h"
#include "imaging/Thumbnails.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/ImageReadCounter.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using testfiles::ScratchDir;

struct ExrMap
{
    std::string name;
    int width, height;
    std::vector<std::string> channels;
    Imf::PixelType type = Imf::HALF;
    Imf::Compression compression = Imf::ZIP_COMPRESSION;
    int tileSide = 0;  // 0: scan lines
    Imf::LineOrder order = Imf::INCREASING_Y;
    Imath::V2i origin{0, 0};
};

// Channel c at (x, y): noise over a ramp, with a NaN, an infinity (a value
// past the half range), a negative value and a sun, each in one channel of
// one pixel, so that the rescales' rules for them show.
float Value(int c, int x, int y, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise(0.0f, 0.5f);
    if (x == 3 && y == 2 && c == 0) return std::numeric_limits<float>::quiet_NaN();
    if (x == 40 && y == 30 && c == 1) return 7e4f;
    if (x == 11 && y == 5 && c == 2) return -3.0f;
    if (x == 60 && y == 61) return 2e4f;
    return 0.1f + 0.3f * c + 0.002f * y + noise(rng);
}

void WriteExr(const std::string& path, const ExrMap& map)
{
    const Imath::Box2i window(map.origin, map.origin + Imath::V2i(map.width - 1, map.height - 1));
    Imf::Header header(window, window, 1.0f, Imath::V2f(0, 0), 1.0f, map.order, map.compression);
    for (const std::string& name : map.channels) header.channels().insert(name, Imf::Channel(map.type));
    const size_t n = static_cast<size_t>(map.width) * map.height;
    std::vector<std::vector<float>> floats(map.channels.size(), std::vector<float>(n));
    std::vector<std::vector<half>> halves(map.channels.size(), std::vector<half>(n));
    Imf::FrameBuffer frame;
    std::mt19937 rng(map.width * 7 + map.height);
    for (size_t c = 0; c < map.channels.size(); ++c) {
        for (size_t i = 0; i < n; ++i) {
            floats[c][i] = Value(int(c), int(i % map.width), int(i / map.width), rng);
            halves[c][i] = half(floats[c][i]);
        }
        const size_t size = map.type == Imf::HALF ? 2 : 4;
        char* base = map.type == Imf::HALF ? reinterpret_cast<char*>(halves[c].data())
                                           : reinterpret_cast<char*>(floats[c].data());
        base -= (static_cast<ptrdiff_t>(map.origin.x) + static_cast<ptrdiff_t>(map.origin.y) * map.width) *
                static_cast<ptrdiff_t>(size);
        frame.insert(map.channels[c], Imf::Slice(map.type, base, size, size * map.width));
    }
    if (map.tileSide == 0) {
        Imf::OutputFile out(path.c_str(), header);
        out.setFrameBuffer(frame);
        out.writePixels(map.height);
        return;
    }
    header.setTileDescription(Imf::TileDescription(map.tileSide, map.tileSide, Imf::ONE_LEVEL));
    Imf::TiledOutputFile out(path.c_str(), header);
    out.setFrameBuffer(frame);
    out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
}

// What ReadMapFile made of the whole decode before the band road.
MapFileImages WholeRoad(const std::string& path)
{
    MapFileImages out;
    ImagePtr image = LoadImageFile(path);
    if (!image) return out;
    out.decoded = true;
    out.width = int(FreeImage_GetWidth(image.get()));
    out.height = int(FreeImage_GetHeight(image.get()));
    ImagePtr thumb = MakeTabThumbnail(image.get(), kTabThumbnailSide);
    out.thumbnail = PutInTopLeftCorner(thumb.get(), kTabThumbnailSide);
    out.hasStats = MakePreviewAndStats(image.get(), out.preview, out.stats);
    return out;
}

// Both null, or the same type, size and bits of every row.
bool SameBits(FIBITMAP* a, FIBITMAP* b)
{
    return !a || !b ? a == b : fixtures::SameLines(a, b);
}

template <typename T>
bool SameField(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectSameImages(const MapFileImages& got, const MapFileImages& want)
{
    EXPECT_EQ(got.decoded, want.decoded);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(SameBits(got.thumbnail.get(), want.thumbnail.get())) << "thumbnail";
    EXPECT_TRUE(SameBits(got.preview.get(), want.preview.get())) << "preview";
    ASSERT_EQ(got.hasStats, want.hasStats);
    const MapStats &g = got.stats, &w = want.stats;
    EXPECT_TRUE(SameField(g.redShare, w.redShare) && SameField(g.greenShare, w.greenShare) &&
                SameField(g.blueShare, w.blueShare) && SameField(g.mean, w.mean) && SameField(g.mean2, w.mean2) &&
                SameField(g.maximum, w.maximum) && SameField(g.minimum, w.minimum) && SameField(g.peakU, w.peakU) &&
                SameField(g.peakV, w.peakV) && SameField(g.peakRed, w.peakRed) &&
                SameField(g.peakGreen, w.peakGreen) && SameField(g.peakBlue, w.peakBlue))
        << "statistics";
}

// Passes another source's bands on and notes how they were asked for.
class CountingRows : public FloatRowSource
{
public:
    explicit CountingRows(FloatRowSource& inner) : m_inner(inner) {}
    int Width() const override { return m_inner.Width(); }
    int Height() const override { return m_inner.Height(); }
    FREE_IMAGE_TYPE DecodedType() const override { return m_inner.DecodedType(); }
    int BandLines() const override { return m_inner.BandLines(); }
    bool ReadRows(int count, FIRGBF* rows, size_t stride) override
    {
        ++calls;
        most = std::max(most, count);
        return m_inner.ReadRows(count, rows, stride);
    }
    int calls = 0, most = 0;

private:
    FloatRowSource& m_inner;
};

// A float RGB image handed out top row first, as a decoder of its own would.
class ImageRows
{
public:
    explicit ImageRows(FIBITMAP* image) : m_image(image) {}
    int Width() const { return int(FreeImage_GetWidth(m_image)); }
    int Height() const { return int(FreeImage_GetHeight(m_image)); }
    bool ReadRows(int count, FIRGBF* rows, size_t stride)
    {
        if (m_next + count > Height()) return false;
        for (int i = 0; i < count; ++i, ++m_next)
            std::memcpy(rows + i * stride, FreeImage_GetScanLine(m_image, Height() - 1 - m_next),
                        sizeof(FIRGBF) * Width());
        return true;
    }

private:
    FIBITMAP* m_image;
    int m_next = 0;
};

std::unique_ptr<FloatRowSource> OpenBands(std::FILE* fp)
{
    return OpenExrBands(&g_imageFileIO, fp, 1ull << 28);
}

// The library's pool at `threads` threads for one test (the program gives it
// its own count once): a scan-line file then has that many readers.
class LibraryThreads
{
public:
    explicit LibraryThreads(int threads)
    {
        UseThreadsForOpenExr();
        m_old = Imf::globalThreadCount();
        Imf::setGlobalThreadCount(threads);
    }
    ~LibraryThreads() { Imf::setGlobalThreadCount(m_old); }
    LibraryThreads(const LibraryThreads&) = delete;
    LibraryThreads& operator=(const LibraryThreads&) = delete;

private:
    int m_old = 0;
};

// MakeMapImagesByBands on a new band reader of `path`, as ReadMapFile runs
// it (a scan-line file by its readers on the library's threads), without
// ReadMapFile's whole read after a failure.
bool ReadByReaders(const std::string& path, MapFileImages& got, bool& onThreads)
{
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    std::unique_ptr<FloatRowSource> source = OpenBands(fp);
    onThreads = source && source->DecodesOnThreads();
    const bool made = source && MakeMapImagesByBands(*source, MAP_ALL, got);
    source.reset();
    std::fclose(fp);
    return made;
}

} // namespace

// Every kind of file the band reader takes, at sizes whose rows shrink by odd
// factors (a wide strip, a tall one, a single row), gives the whole decode's
// pictures and statistics, read by ReadMapFile, by the band reader's readers
// (three at once on three library threads) and by the band reader asked for
// one band of lines at a time.
TEST(MapBands, ExrMapsReadByBandsGiveTheWholeDecodesPictures)
{
    const std::vector<std::string> rgb = {"R", "G", "B"}, rgba = {"R", "G", "B", "A"};
    const std::vector<ExrMap> maps = {
        {"rgb half zip", 701, 333, rgb},
        {"rgb float piz, decreasing, offset window", 523, 997, rgb, Imf::FLOAT, Imf::PIZ_COMPRESSION, 0,
         Imf::DECREASING_Y, {-7, 11}},
        {"rgba half tiled", 640, 300, rgba, Imf::HALF, Imf::ZIP_COMPRESSION, 16},
        {"rgba float uncompressed", 2001, 70, rgba, Imf::FLOAT, Imf::NO_COMPRESSION},
        {"y half rle", 1001, 130, {"Y"}, Imf::HALF, Imf::RLE_COMPRESSION},
        {"y float tiled, odd tiles", 999, 211, {"Y"}, Imf::FLOAT, Imf::ZIPS_COMPRESSION, 37},
        {"red and green only, dwab", 517, 1100, {"R", "G"}, Imf::HALF, Imf::DWAB_COMPRESSION},
        {"one row", 1000, 1, rgb, Imf::FLOAT, Imf::ZIP_COMPRESSION},
    };
    ScratchDir dir;
    for (const bool finest : {false, true}) {
        // A band holds two chunks a thread: on two, several bands a map.
        const fixtures::ThreadSetting threads("2", finest);
        const LibraryThreads library(3);
        for (const ExrMap& map : maps) {
            SCOPED_TRACE(map.name + (finest ? ", single rows" : ""));
            const std::string path = dir.File("map.exr");
            WriteExr(path, map);
            const MapFileImages want = WholeRoad(path);
            ASSERT_TRUE(want.decoded && want.thumbnail && want.preview && want.hasStats);
            ExpectSameImages(ReadMapFile(path), want);
            MapFileImages byReaders;
            bool onThreads = false;
            EXPECT_TRUE(ReadByReaders(path, byReaders, onThreads));
            EXPECT_EQ(onThreads, map.tileSide == 0);
            ExpectSameImages(byReaders, want);

            std::FILE* fp = std::fopen(path.c_str(), "rb");
            ASSERT_TRUE(fp);
            std::unique_ptr<FloatRowSource> source = OpenBands(fp);
            ASSERT_TRUE(source);
            CountingRows counted(*source);
            MapFileImages got;
            EXPECT_TRUE(MakeMapImagesByBands(counted, MAP_ALL, got));
            std::fclose(fp);
            ExpectSameImages(got, want);
            // Never the whole file at once.
            EXPECT_LE(counted.most, source->BandLines());
            EXPECT_EQ(counted.calls, (map.height + source->BandLines() - 1) / source->BandLines());
            if (map.height > 300) {
                EXPECT_GE(counted.calls, 2);
            }
        }
    }
}

// Any float RGB decoder plugs in through FloatRGBReaderRows: its rows, in
// bands of 7 lines, give what the whole image gives, its non-finite pixels
// black as the float RGB rescale has them; each part alone as asked.
TEST(MapBands, FloatRGBRowsOfAnyReaderGiveTheWholeImagesPictures)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(0.0f, 3.0f);
    for (const auto& size : {std::pair<int, int>{613, 301}, {70, 443}}) {
        ImagePtr image = fixtures::MakeFloatImage(size.first, size.second, [&](int, int) {
            return FIRGBF{noise(rng), noise(rng), noise(rng)};
        });
        fixtures::At(image.get(), 3, 4).green = std::numeric_limits<float>::quiet_NaN();
        fixtures::At(image.get(), 20, 40).red = std::numeric_limits<float>::infinity();
        MapFileImages want;
        want.decoded = true;
        want.width = size.first;
        want.height = size.second;
        ImagePtr thumb = MakeTabThumbnail(image.get(), kTabThumbnailSide);
        want.thumbnail = PutInTopLeftCorner(thumb.get(), kTabThumbnailSide);
        want.hasStats = MakePreviewAndStats(image.get(), want.preview, want.stats);

        for (const int parts : {int(MAP_ALL), int(MAP_THUMBNAIL), int(MAP_PREVIEW)}) {
            SCOPED_TRACE(std::to_string(size.first) + " parts " + std::to_string(parts));
            ImageRows reader(image.get());
            FloatRGBReaderRows<ImageRows> rows(reader, 7);
            MapFileImages got;
            ASSERT_TRUE(MakeMapImagesByBands(rows, parts, got));
            MapFileImages expected;
            expected.decoded = true;
            expected.width = want.width;
            expected.height = want.height;
            if (parts & MAP_THUMBNAIL) expected.thumbnail.reset(FreeImage_Clone(want.thumbnail.get()));
            if (parts & MAP_PREVIEW) {
                expected.preview.reset(FreeImage_Clone(want.preview.get()));
                expected.hasStats = true;
                expected.stats = want.stats;
            }
            ExpectSameImages(got, expected);
        }
    }
    // A picture too small for both rows to shrink is left to the whole road.
    ImagePtr small = fixtures::Uniform(45, 20, FIRGBF{1, 1, 1});
    ImageRows reader(small.get());
    FloatRGBReaderRows<ImageRows> rows(reader, 7);
    MapFileImages got;
    EXPECT_FALSE(MakeMapImagesByBands(rows, MAP_ALL, got));
    EXPECT_FALSE(got.decoded);
}

// Files the band reader leaves alone (a declined layout, a map too small) and
// damaged ones (chunks that do not decode, a file cut short) give what the
// whole read gives: the same pictures, or nothing; a failure part way through
// the bands leaves nothing of them behind.
TEST(MapBands, FilesLeftToTheWholeReadAndDamagedOnesEndAsItEndsThem)
{
    // Two threads: several bands a map, so that damage can lie past the first;
    // three readers of a scan-line file.
    const fixtures::ThreadSetting threads("2", false);
    const LibraryThreads library(3);
    ScratchDir dir;
    // Luminance and chroma: read by FreeImage, whole.
    const std::string chroma = dir.File("chroma.exr");
    {
        std::vector<Imf::Rgba> pixels(700 * 120, Imf::Rgba(0.5f, 0.25f, 2.0f, 1.0f));
        Imf::RgbaOutputFile out(chroma.c_str(), 700, 120, Imf::WRITE_YC);
        out.setFrameBuffer(pixels.data(), 1, 700);
        out.writePixels(120);
    }
    const std::string small = dir.File("small.exr");
    WriteExr(small, {"small", 45, 20, {"R", "G", "B"}});
    for (const std::string& path : {chroma, small}) {
        SCOPED_TRACE(path);
        std::FILE* fp = std::fopen(path.c_str(), "rb");
        std::unique_ptr<FloatRowSource> source = OpenBands(fp);
        MapFileImages got;
        EXPECT_FALSE(source && MakeMapImagesByBands(*source, MAP_ALL, got));
        std::fclose(fp);
        const MapFileImages want = WholeRoad(path);
        EXPECT_TRUE(want.decoded);
        ExpectSameImages(ReadMapFile(path), want);
    }

    const std::string good = dir.File("good.exr");
    WriteExr(good, {"good", 701, 333, {"R", "G", "B"}, Imf::FLOAT, Imf::ZIP_COMPRESSION});
    const std::string bytes = testfiles::ReadBytes(good);
    struct Damage
    {
        const char* name;
        std::string bytes;
    };
    std::string garbled = bytes, late = bytes;
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) garbled[i] = char(garbled[i] ^ 0x5a);
    for (size_t i = bytes.size() - 200; i < bytes.size() - 100; ++i) late[i] = char(late[i] ^ 0x33);
    const Damage damages[] = {
        {"chunks garbled in the middle", garbled},
        {"last chunk garbled", late},
        {"cut at two thirds", bytes.substr(0, bytes.size() * 2 / 3)},
        {"cut in the last chunk", bytes.substr(0, bytes.size() - 10)},
    };
    bool failedInBands = false;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const std::string path = dir.File("damaged.exr");
        testfiles::WriteBytes(path, damage.bytes);
        std::FILE* fp = std::fopen(path.c_str(), "rb");
        std::unique_ptr<FloatRowSource> source = OpenBands(fp);
        MapFileImages got;
        if (source) {
            CountingRows counted(*source);
            const bool made = MakeMapImagesByBands(counted, MAP_ALL, got);
            EXPECT_FALSE(made);
            EXPECT_FALSE(got.decoded);
            failedInBands = failedInBands || (!made && counted.calls > 1);
        }
        std::fclose(fp);
        // The readers fail on it too, and make nothing.
        MapFileImages byReaders;
        bool onThreads = false;
        EXPECT_FALSE(ReadByReaders(path, byReaders, onThreads));
        EXPECT_FALSE(byReaders.decoded);
        const MapFileImages want = WholeRoad(path);
        EXPECT_FALSE(want.decoded);
        ExpectSameImages(ReadMapFile(path), want);
    }
    // At least one damage is met only part way through the bands.
    EXPECT_TRUE(failedInBands);
}

// The watch of a read by bands follows the file's position as the bands are
// read: the reader's own file reads see it grow, then the read ends at 1.
TEST(MapBands, WatchMovesWithTheBands)
{
    ScratchDir dir;
    const std::string path = dir.File("map.exr");
    WriteExr(path, {"watched", 800, 700, {"R", "G", "B"}, Imf::FLOAT, Imf::NO_COMPRESSION});
    MapReadWatch watch;
    std::vector<double> fractions;
    MapFileImages got;
    {
        const testsupport::ImageReadCounter reads([&] { fractions.push_back(watch.file.Fraction()); });
        got = ReadMapFile(path, MAP_ALL, &watch);
    }
    EXPECT_TRUE(got.decoded);
    EXPECT_DOUBLE_EQ(watch.Fraction(), 1.0);
    int between = 0;
    for (size_t i = 1; i < fractions.size(); ++i) {
        EXPECT_GE(fractions[i], fractions[i - 1]);
        if (fractions[i] > 0.05 && fractions[i] < 0.95 && fractions[i] > fractions[i - 1]) ++between;
    }
    // Several steps: 700 lines, each a chunk of its own, read 32 at a time.
    EXPECT_GE(between, 5);
}

// A set read schedules a map read by bands by what the bands hold: twice the
// lines gives only the rows kept at the rescales' widths more, not the
// pixels. A map the whole road reads is sized by its decode.
TEST(MapBands, ReadBytesOfAMapReadByBandsGrowWithTheKeptRowsNotThePixels)
{
    ScratchDir dir;
    const std::string low = dir.File("low.exr"), high = dir.File("high.exr"), small = dir.File("small.exr");
    WriteExr(low, {"low", 4096, 1024, {"R", "G", "B"}, Imf::HALF, Imf::NO_COMPRESSION});
    WriteExr(high, {"high", 4096, 2048, {"R", "G", "B"}, Imf::HALF, Imf::NO_COMPRESSION});
    WriteExr(small, {"small", 45, 20, {"R", "G", "B"}});
    const long long more = MapFileReadBytes(high) - MapFileReadBytes(low);
    const long long pixelsMore = 4096LL * 1024 * 12;
    EXPECT_GE(more, (500LL + 50) * 1024 * 12);
    EXPECT_LT(more, pixelsMore / 4);
    EXPECT_EQ(MapFileReadBytes(small), 45LL * 20 * 12);

    // Radiance maps alike.
    for (const std::string& path : {low, high}) {
        ImagePtr image = LoadImageFile(path);
        ASSERT_TRUE(image);
        ASSERT_TRUE(SaveImage(image.get(), path + ".hdr", FIF_HDR));
    }
    const long long radianceMore = MapFileReadBytes(high + ".hdr") - MapFileReadBytes(low + ".hdr");
    EXPECT_GE(radianceMore, (500LL + 50) * 1024 * 12);
    EXPECT_LT(radianceMore, pixelsMore / 4);
}

// A Radiance map goes the band road in ReadMapFile: the same pictures and
// statistics as the whole decode, with no more than its signature read
// through the I/O procedures the whole load reads the file by. A cut file
// ends as the whole read ends it.
TEST(MapBands, RadianceMapsReadByBandsGiveTheWholeDecodesPictures)
{
    ScratchDir dir;
    static long long throughProcs = 0;
    static FI_ReadProc previous = nullptr;
    const FreeImageIO saved = g_imageFileIO;
    previous = saved.read_proc;
    g_imageFileIO.read_proc = [](void* buffer, unsigned size, unsigned count, fi_handle handle) -> unsigned {
        const unsigned read = previous(buffer, size, count, handle);
        throughProcs += static_cast<long long>(read) * size;
        return read;
    };
    struct Size
    {
        int width, height;
    };
    for (const Size size : {Size{701, 333}, Size{1200, 97}, Size{640, 1000}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ImagePtr image = NewImage(FIT_RGBF, size.width, size.height);
        std::mt19937 rng(size.width);
        for (int y = 0; y < size.height; ++y) {
            float* p = reinterpret_cast<float*>(FreeImage_GetScanLine(image.get(), y));
            for (int x = 0; x < size.width; ++x, p += 3)
                for (int c = 0; c < 3; ++c) p[c] = x == 60 && y == 61 ? 2e4f : std::fabs(Value(c, x, y, rng));
        }
        const std::string path = dir.File("map.hdr");
        ASSERT_TRUE(SaveImage(image.get(), path, FIF_HDR));
        throughProcs = 0;
        const MapFileImages got = ReadMapFile(path);
        EXPECT_LT(throughProcs, 1024);
        const MapFileImages want = WholeRoad(path);
        EXPECT_TRUE(want.decoded);
        ExpectSameImages(got, want);

        const std::string cut = dir.File("cut.hdr");
        const std::string bytes = testfiles::ReadBytes(path);
        testfiles::WriteBytes(cut, bytes.substr(0, bytes.size() * 2 / 3));
        const MapFileImages gotCut = ReadMapFile(cut);
        ExpectSameImages(gotCut, WholeRoad(cut));
        EXPECT_FALSE(gotCut.decoded);
    }
    g_imageFileIO = saved;
}
