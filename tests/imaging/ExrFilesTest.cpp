// OpenEXR files written by the OpenEXR library in every layout, compression
// and tiling it offers, read by the engine's reader and by FreeImage's: the
// same image, pixel for pixel; the layouts the engine declines, and damaged
// files, as FreeImage's reader has them.
#include "imaging/ExrFiles.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"

#include "tests/imaging/BadImageFiles.h"
#include "tests/imaging/ChildLoad.h"
#include "tests/imaging/ImageTestFiles.h"

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfDeepFrameBuffer.h>
#include <OpenEXR/ImfDeepScanLineOutputFile.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace testfiles;

namespace {

// Writes small EXR files whose pixels come from one formula, Value, and checks what the engine's
// reader makes of them. WriteExr turns a Layout into a file; ReadDirect calls the engine's EXR
// reader alone, while LoadImageFile takes the program's usual way in. Where FreeImage reads the
// same layout its result is the reference, compared bit by bit by SameImage; elsewhere the
// reference is Value itself or the library's RGBA reader. The later tests damage files by cutting
// them or by overwriting bytes at offsets found in the header, and run the loads that might hang
// in a child process. The last test checks that the header alone foretells the size of the read.
struct Channel
{
    std::string name;
    Imf::PixelType type;
};

// The two tiled kinds share one tile size; kMipMap adds the smaller levels.
enum class Tiling { kScanLines, kTiles, kMipMap };

// What WriteExr needs to know of a file. A test that sets just the channels gets ZIP-compressed
// scan lines, top row first.
struct Layout
{
    // The position in this list is the c that Value is called with, whatever order the file stores
    // the channels in.
    std::vector<Channel> channels;
    Imf::Compression compression = Imf::ZIP_COMPRESSION;
    Tiling tiling = Tiling::kScanLines;
    // Both corners belong to the box, so this is 37 x 21 pixels. Neither side is a multiple of the
    // 16 x 8 tile, which leaves part-filled tiles at the right and bottom edges.
    Imath::Box2i dataWindow{Imath::V2i(0, 0), Imath::V2i(36, 20)};
    Imf::LineOrder order = Imf::INCREASING_Y;
};

// Channel c of pixel (x, y): a ramp with negatives, values past the half
// range (+inf in half) and one NaN.
float Value(int c, int x, int y)
{
    // x and y count from the corner of the data window, not from the origin of the file's
    // coordinates. A NaN is unequal to itself, so tests that compare values must accept a pair of
    // them.
    if (x == 3 && y == 2) return std::numeric_limits<float>::quiet_NaN();
    // The largest finite half is 65504, so 70000 becomes infinity there and stays finite in a
    // float channel.
    if (x == 5 && y == 4) return 7e4f + c;
    // Channel, column and row each change the result, so swapped channels or shifted rows show: c
    // = 1, x = 6, y = 2 gives 0.37 * 2 * 2 + 0.11 * 4 = 1.92, and c = 0 at the corner gives -1.48.
    return 0.37f * (c + 1) * (x - 4) + 0.11f * y * y;
}

// Writes `layout` with the library's own writer.
void WriteExr(const std::string& path, const Layout& layout)
{
    const Imath::Box2i& dw = layout.dataWindow;
    // The display window is 41 x 31 and unlike the data windows used here, so a reader that took
    // its size from the wrong one would be found out.
    Imf::Header header(Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(40, 30)), dw, 1.0f, Imath::V2f(0, 0), 1.0f,
                       layout.order, layout.compression);
    for (const Channel& c : layout.channels) header.channels().insert(c.name, Imf::Channel(c.type));
    const int w = dw.max.x - dw.min.x + 1, h = dw.max.y - dw.min.y + 1;
    const size_t n = static_cast<size_t>(w) * h;
    // The frame buffer keeps pointers into these arrays and copies nothing, so they must live
    // until the pixels are written. Each channel is filled in three types, and the one its type
    // asks for is handed over.
    std::vector<std::vector<float>> floats(layout.channels.size(), std::vector<float>(n));
    std::vector<std::vector<half>> halves(layout.channels.size(), std::vector<half>(n));
    std::vector<std::vector<unsigned>> uints(layout.channels.size(), std::vector<unsigned>(n));
    Imf::FrameBuffer frame;
    for (size_t c = 0; c < layout.channels.size(); ++c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float v = Value(static_cast<int>(c), x, y);
                floats[c][y * w + x] = v;
                halves[c][y * w + x] = half(v);
                // Integer channels hold x + y whatever their index, and a test that reads them
                // back must expect the same.
                uints[c][y * w + x] = static_cast<unsigned>(x + y);
            }
        const Imf::PixelType type = layout.channels[c].type;
        char* base = type == Imf::HALF    ? reinterpret_cast<char*>(halves[c].data())
                     : type == Imf::FLOAT ? reinterpret_cast<char*>(floats[c].data())
                                          : reinterpret_cast<char*>(uints[c].data());
        const size_t size = type == Imf::HALF ? 2 : 4;
        // The library finds pixel (x, y) at base + x * xStride + y * yStride in the file's own
        // coordinates, so the base moves back until the window's corner meets the first element.
        // For a window from (-3, 5) that is 24 wide, first = -3 + 5 * 24 = 117 elements, or 468
        // bytes of float.
        const ptrdiff_t first = static_cast<ptrdiff_t>(dw.min.x) + static_cast<ptrdiff_t>(dw.min.y) * w;
        base -= first * static_cast<ptrdiff_t>(size);
        frame.insert(layout.channels[c].name, Imf::Slice(type, base, size, size * w));
    }
    if (layout.tiling == Tiling::kScanLines) {
        Imf::OutputFile out(path.c_str(), header);
        out.setFrameBuffer(frame);
        out.writePixels(h);
        return;
    }
    // The tile size belongs to the header and must be set before the file is opened with it.
    header.setTileDescription(
        Imf::TileDescription(16, 8, layout.tiling == Tiling::kMipMap ? Imf::MIPMAP_LEVELS : Imf::ONE_LEVEL));
    Imf::TiledOutputFile out(path.c_str(), header);
    out.setFrameBuffer(frame);
    // Every level from the same full-size frame buffer: the reader takes level 0.
    for (int level = 0; level < out.numLevels(); ++level)
        out.writeTiles(0, out.numXTiles(level) - 1, 0, out.numYTiles(level) - 1, level);
}

// The engine's reader on its own.
ExrRead ReadDirect(const std::string& path, ImagePtr& image)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return ExrRead::kFailed;
    // The limit counts pixels: 2^28 is far above the 777 of the default window, so it plays no
    // part here. The reader leaves the file open, and closing it stays with the caller.
    const ExrRead read = ReadExrFile(&g_imageFileIO, fp, 1ull << 28, image);
    std::fclose(fp);
    return read;
}

// Both null, or the same type, size and bits of every row.
::testing::AssertionResult SameImage(FIBITMAP* a, FIBITMAP* b)
{
    // Two nulls count as equal, so a test that needs an image must assert that separately.
    if (!a || !b) {
        if (!a && !b) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (a ? "only ours" : "only FreeImage's") << " is an image";
    }
    // Type and depth, then size, are settled first because the row comparison reads the line
    // length of a from both images.
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b))
        return ::testing::AssertionFailure() << "types " << FreeImage_GetImageType(a) << " and "
                                             << FreeImage_GetImageType(b);
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return ::testing::AssertionFailure() << "sizes differ";
    // Comparing bytes lets NaNs match when their bits agree, which a float comparison would not,
    // and tells -0 from 0. FreeImage_GetLine leaves out the padding at the end of a row, whose
    // content means nothing.
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), FreeImage_GetLine(a)) != 0)
            return ::testing::AssertionFailure() << "scan line " << y << " differs";
    return ::testing::AssertionSuccess();
}

const Channel kR{"R", Imf::FLOAT}, kG{"G", Imf::FLOAT}, kB{"B", Imf::FLOAT}, kA{"A", Imf::FLOAT};

// Works on its own copy, so the shared constants and the channel sets being looped over keep their
// types.
std::vector<Channel> OfType(std::vector<Channel> channels, Imf::PixelType type)
{
    for (Channel& c : channels) c.type = type;
    return channels;
}

} // namespace

TEST(ExrFiles, EveryLayoutCompressionAndTilingReadsAsFreeImageReadsIt)
{
    ScratchDir dir;
    const std::vector<std::vector<Channel>> channelSets = {
        {kR, kG, kB}, {kR, kG, kB, kA}, {{"Y", Imf::FLOAT}}, {{"Y", Imf::FLOAT}, {"A", Imf::FLOAT}}};
    const Imf::Compression compressions[] = {
        Imf::NO_COMPRESSION, Imf::RLE_COMPRESSION,   Imf::ZIPS_COMPRESSION, Imf::ZIP_COMPRESSION,
        Imf::PIZ_COMPRESSION, Imf::PXR24_COMPRESSION, Imf::B44_COMPRESSION,  Imf::B44A_COMPRESSION,
        Imf::DWAA_COMPRESSION, Imf::DWAB_COMPRESSION};
    // Runs parallel to channelSets. Y with A is expected as plain FIT_FLOAT: the alpha beside a
    // grey channel is dropped.
    const FREE_IMAGE_TYPE types[] = {FIT_RGBF, FIT_RGBAF, FIT_FLOAT, FIT_FLOAT};
    int n = 0;
    for (size_t set = 0; set < channelSets.size(); ++set)
        for (Imf::PixelType type : {Imf::HALF, Imf::FLOAT})
            for (Imf::Compression compression : compressions)
                for (Tiling tiling : {Tiling::kScanLines, Tiling::kTiles, Tiling::kMipMap}) {
                    Layout layout;
                    layout.channels = OfType(channelSets[set], type);
                    layout.compression = compression;
                    layout.tiling = tiling;
                    // The counter gives each of the 4 * 2 * 10 * 3 = 240 combinations a file of
                    // its own.
                    const std::string path = dir.File("f" + std::to_string(n++) + ".exr");
                    SCOPED_TRACE(::testing::Message() << "channels " << set << " half " << (type == Imf::HALF)
                                                      << " compression " << compression << " tiling "
                                                      << static_cast<int>(tiling));
                    WriteExr(path, layout);
                    ImagePtr ours;
                    ASSERT_EQ(ExrRead::kImage, ReadDirect(path, ours));
                    EXPECT_EQ(types[set], FreeImage_GetImageType(ours.get()));
                    // Some of these compressions lose detail, so the reference is another decoding
                    // of the same file rather than the values that were written.
                    ImagePtr theirs(FreeImage_Load(FIF_EXR, path.c_str(), 0));
                    EXPECT_TRUE(SameImage(ours.get(), theirs.get()));
                    ImagePtr loaded = LoadImageFile(path);
                    EXPECT_TRUE(SameImage(loaded.get(), theirs.get()));
                }
}

// A data window away from the origin, bottom-up line order, and the other
// channels of a file beside R, G, B or Y.
TEST(ExrFiles, DataWindowLineOrderAndExtraChannels)
{
    ScratchDir dir;
    std::vector<Layout> layouts(4);
    layouts[0].channels = {kR, kG, kB};
    // 24 x 13 pixels with a negative left edge, so an offset taken as unsigned or left out would
    // misplace the rows.
    layouts[0].dataWindow = Imath::Box2i(Imath::V2i(-3, 5), Imath::V2i(20, 17));
    layouts[1].channels = {kR, kG, kB, kA};
    layouts[1].order = Imf::DECREASING_Y;
    layouts[2].channels = {kR, kG, kB, {"Z", Imf::HALF}};
    layouts[2].tiling = Tiling::kTiles;
    // The tile grid starts at the corner of the data window, here (7, 2), and not at the origin.
    layouts[2].dataWindow = Imath::Box2i(Imath::V2i(7, 2), Imath::V2i(30, 12));
    layouts[3].channels = OfType({kR, kG, kB}, Imf::HALF);
    // Half colour with a float alpha: one file whose channels differ in sample size.
    layouts[3].channels.push_back(kA);
    for (size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = dir.File("w" + std::to_string(i) + ".exr");
        WriteExr(path, layouts[i]);
        ImagePtr ours;
        ASSERT_EQ(ExrRead::kImage, ReadDirect(path, ours));
        ImagePtr theirs(FreeImage_Load(FIF_EXR, path.c_str(), 0));
        ASSERT_TRUE(theirs);
        EXPECT_TRUE(SameImage(ours.get(), theirs.get()));
    }
}

// Layouts beside full colour and grey are read for their values: missing
// colour channels as 0, a single channel of any name as grey, channels of
// mixed and integer types converted. A file of several channels none of
// which is colour or grey gives no image (FreeImage's reader makes it black).
TEST(ExrFiles, EveryLayoutOfOnePictureGivesItsValues)
{
    ScratchDir dir;
    const struct
    {
        std::vector<Channel> channels;
        FREE_IMAGE_TYPE type;  // FIT_UNKNOWN: no image
        // For B and A alone, {-1, -1, 0, 1} means red and green are 0, blue is the first channel
        // written and alpha the second.
        int source[4];         // the written channel each component holds; -1: 0
    } cases[] = {
        {{kR}, FIT_RGBF, {0, -1, -1}},
        {{{"Y", Imf::FLOAT}}, FIT_FLOAT, {0}},
        {{kR, kG}, FIT_RGBF, {0, 1, -1}},
        {{kB, kA}, FIT_RGBAF, {-1, -1, 0, 1}},
        {{{"R", Imf::FLOAT}, {"G", Imf::HALF}, {"B", Imf::FLOAT}}, FIT_RGBF, {0, 1, 2}},
        {{{"Z", Imf::FLOAT}}, FIT_FLOAT, {0}},
        {{{"Y", Imf::FLOAT}, {"Z", Imf::HALF}}, FIT_FLOAT, {0}},
        {{{"R", Imf::UINT}, {"G", Imf::UINT}, {"B", Imf::UINT}}, FIT_RGBF, {0, 1, 2}},
        {{{"diffuse.R", Imf::FLOAT}, {"diffuse.G", Imf::FLOAT}, {"diffuse.B", Imf::FLOAT}}, FIT_UNKNOWN, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::string path = dir.File("l" + std::to_string(n++) + ".exr");
        Layout layout;
        layout.channels = c.channels;
        WriteExr(path, layout);
        ImagePtr loaded = LoadImageFile(path);
        if (c.type == FIT_UNKNOWN) {
            EXPECT_FALSE(loaded);
            continue;
        }
        ASSERT_TRUE(loaded);
        ASSERT_EQ(c.type, FreeImage_GetImageType(loaded.get()));
        // Bounds the walk through source, whose entries past the image's components are filled
        // with 0 by the language and mean nothing.
        const int components = c.type == FIT_FLOAT ? 1 : c.type == FIT_RGBF ? 3 : 4;
        const int w = static_cast<int>(FreeImage_GetWidth(loaded.get())), h = static_cast<int>(FreeImage_GetHeight(loaded.get()));
        ASSERT_EQ(37, w);
        ASSERT_EQ(21, h);
        bool same = true;
        for (int y = 0; y < h && same; ++y) {
            const float* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(loaded.get(), h - 1 - y));
            for (int x = 0; x < w && same; ++x)
                for (int k = 0; k < components; ++k) {
                    const int from = c.source[k];
                    float expected = 0.0f;
                    if (from >= 0) {
                        const Imf::PixelType type = c.channels[from].type;
                        const float v = Value(from, x, y);
                        // The expected value takes the same loss as the file: a half channel
                        // rounds Value to half, so pixel (5, 4) is infinity, which compares equal
                        // to itself.
                        expected = type == Imf::UINT ? static_cast<float>(x + y) : type == Imf::HALF ? float(half(v)) : v;
                    }
                    const float got = row[components * x + k];
                    if (!(got == expected || (std::isnan(got) && std::isnan(expected)))) {
                        ADD_FAILURE() << "pixel " << x << ", " << y << " component " << k << ": " << got << " for "
                                      << expected;
                        // The break leaves just the component loop; the flag ends the other two,
                        // so a wrong image reports one pixel and not hundreds.
                        same = false;
                        break;
                    }
                }
        }
    }
}

// Luminance and chroma, with and without alpha, as the library's RGBA writer
// stores them: every row, the bottom one too, as the library's RGBA reader
// gives it.
TEST(ExrFiles, LuminanceAndChromaLoadAsTheLibrarysRgbaReaderReadsThem)
{
    ScratchDir dir;
    const std::string chroma = dir.File("yc.exr");
    const int w = 12, h = 8;
    for (Imf::RgbaChannels channels : {Imf::WRITE_YC, Imf::WRITE_YCA}) {
        const bool alpha = channels == Imf::WRITE_YCA;
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        {
            std::vector<Imf::Rgba> pixels(w * h);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = Imf::Rgba(0.05f * i, 0.5f, 0.02f * i, 1.0f - 0.01f * i);
            // The block ends the writer's life before the file is read, since the library
            // completes the file when the writer is destroyed.
            Imf::RgbaOutputFile out(chroma.c_str(), w, h, channels);
            out.setFrameBuffer(pixels.data(), 1, w);
            out.writePixels(h);
        }
        // Chroma is stored at half the resolution, so the pixels written do not come back exactly.
        // What the library itself reconstructs is the fair reference.
        std::vector<Imf::Rgba> expected(w * h);
        {
            Imf::RgbaInputFile in(chroma.c_str());
            in.setFrameBuffer(expected.data(), 1, w);
            in.readPixels(0, h - 1);
        }
        ImagePtr ours;
        ASSERT_EQ(ExrRead::kImage, ReadDirect(chroma, ours));
        ImagePtr loaded = LoadImageFile(chroma);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(SameImage(ours.get(), loaded.get()));
        ASSERT_EQ(alpha ? FIT_RGBAF : FIT_RGBF, FreeImage_GetImageType(ours.get()));
        const int components = alpha ? 4 : 3;
        for (int y = 0; y < h; ++y) {
            const float* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(ours.get(), h - 1 - y));
            for (int x = 0; x < w; ++x) {
                const Imf::Rgba& e = expected[y * w + x];
                // Each half converts to float without loss, which allows the exact comparison
                // below.
                const float want[4] = {e.r, e.g, e.b, e.a};
                for (int c = 0; c < components; ++c)
                    ASSERT_EQ(want[c], row[components * x + c]) << x << ", " << y << " component " << c;
            }
        }
        // The bottom row holds the picture, not black.
        EXPECT_GT(reinterpret_cast<const float*>(FreeImage_GetScanLine(ours.get(), 0))[components * 4 + 1], 0.1f);
    }
}

// Files cut inside their pixels, with a damaged offset table or damaged
// compressed data: no crash, and no image wherever FreeImage's reader gives
// none.
TEST(ExrFiles, DamagedFilesGiveWhatFreeImageGivesAndNoCrash)
{
    ScratchDir dir;
    for (Imf::Compression compression : {Imf::NO_COMPRESSION, Imf::ZIP_COMPRESSION, Imf::PIZ_COMPRESSION}) {
        for (Tiling tiling : {Tiling::kScanLines, Tiling::kTiles}) {
            Layout layout;
            layout.channels = {kR, kG, kB};
            layout.compression = compression;
            layout.tiling = tiling;
            const std::string path = dir.File("valid.exr");
            WriteExr(path, layout);
            const std::string valid = ReadBytes(path);
            std::vector<std::pair<std::string, std::string>> damaged;
            for (double cut : {0.6, 0.8, 0.97}) damaged.emplace_back("cut", valid.substr(0, valid.size() * cut));
            // The loop flips 64 bytes from the middle of the file on. Its mask runs from 0x5a to
            // 0x99 and is never 0, so each of those bytes really changes.
            std::string table = valid, data = valid;
            // The offset table follows the header; the pixel data fills the rest.
            for (size_t i = 0; i < 64; ++i) data[valid.size() / 2 + i] ^= static_cast<char>(0x5a + i);
            damaged.emplace_back("data", data);
            // The table starts on the byte after the null that ends the header. Its entries take 8
            // bytes, so the 24 bytes overwritten below spoil the first three offsets.
            const size_t offsets = badfiles::detail::ExrHeaderEnd(valid);
            for (size_t i = 0; i < 24 && offsets + i < valid.size(); ++i) table[offsets + i] = static_cast<char>(0xff);
            damaged.emplace_back("table", table);
            for (const auto& [kind, bytes] : damaged) {
                SCOPED_TRACE(::testing::Message() << kind << " compression " << compression << " tiled "
                                                  << (tiling == Tiling::kTiles));
                const std::string bad = dir.File("bad.exr");
                WriteBytes(bad, bytes);
                ImagePtr loaded = LoadImageFile(bad);
                ImagePtr theirs(FreeImage_Load(FIF_EXR, bad.c_str(), 0));
                // Stricter than the comparison with FreeImage: a cut file must be refused even if
                // FreeImage hands back the part it could read.
                if (kind == "cut") {
                    EXPECT_FALSE(loaded);
                }
                // The engine may refuse a file that FreeImage accepts, but not the other way
                // round. Where both give an image, the two must agree.
                if (!theirs) {
                    EXPECT_FALSE(loaded);
                } else if (loaded) {
                    EXPECT_TRUE(SameImage(loaded.get(), theirs.get()));
                }
            }
        }
    }
    // A data window larger than the limit fails before its image is made.
    Layout small;
    small.channels = {kR, kG, kB};
    const std::string path = dir.File("limit.exr");
    WriteExr(path, small);
    FILE* fp = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(fp);
    ImagePtr ours;
    // The window has 37 * 21 = 777 pixels. A limit of 776 refuses it and 777 lets it through, so
    // the limit itself is still allowed.
    EXPECT_EQ(ExrRead::kTooLarge, ReadExrFile(&g_imageFileIO, fp, 37 * 21 - 1, ours));
    EXPECT_FALSE(ours);
    // The refused read has moved the file position; the second one must start at the first byte
    // again.
    std::rewind(fp);
    EXPECT_EQ(ExrRead::kImage, ReadExrFile(&g_imageFileIO, fp, 37 * 21, ours));
    std::fclose(fp);
}

namespace {

// A two-part file: part 0 holds two channels that give no picture, part 1
// colour of the values Value gives (float R, G and B).
void WriteTwoPartExr(const std::string& path)
{
    const Imath::Box2i dw(Imath::V2i(0, 0), Imath::V2i(36, 20));
    const int w = 37, h = 21;
    Imf::Header masks(dw, dw);
    // The library wants a name of its own and a type for each part of a multi-part file.
    masks.setName("masks");
    masks.setType(Imf::SCANLINEIMAGE);
    for (const char* name : {"mask.M", "depth.Z"}) masks.channels().insert(name, Imf::Channel(Imf::FLOAT));
    Imf::Header colour(dw, dw);
    colour.setName("beauty");
    colour.setType(Imf::SCANLINEIMAGE);
    for (const char* name : {"R", "G", "B"}) colour.channels().insert(name, Imf::Channel(Imf::FLOAT));
    // Three floats to a pixel, interleaved, so a channel starts c floats in and steps 12 bytes.
    // Both parts draw on this buffer; the first uses two of the three.
    std::vector<float> values(static_cast<size_t>(3) * w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) values[(static_cast<size_t>(y) * w + x) * 3 + c] = Value(c, x, y);
    // The part without a picture comes first, so a reader that stops at part 0 finds nothing to
    // show.
    const Imf::Header headers[] = {masks, colour};
    Imf::MultiPartOutputFile out(path.c_str(), headers, 2);
    for (int p = 0; p < 2; ++p) {
        Imf::OutputPart part(out, p);
        Imf::FrameBuffer frame;
        // The null ends the shorter list, and the loop below stops at it.
        const char* names[2][3] = {{"mask.M", "depth.Z", nullptr}, {"R", "G", "B"}};
        for (int c = 0; c < 3 && names[p][c]; ++c)
            frame.insert(names[p][c], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(values.data() + c),
                                                 3 * sizeof(float), 3 * sizeof(float) * w));
        part.setFrameBuffer(frame);
        part.writePixels(h);
    }
}

// A one-part deep scan-line file, one sample of Z per pixel.
void WriteDeepExr(const std::string& path)
{
    const int w = 12, h = 9;
    Imf::Header header(w, h);
    header.setType(Imf::DEEPSCANLINE);
    // Deep scan lines do not accept ZIP, the header's default, so a compression they allow has to
    // be chosen.
    header.compression() = Imf::ZIPS_COMPRESSION;
    header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
    std::vector<unsigned> counts(static_cast<size_t>(w) * h, 1);
    std::vector<float> depths(counts.size());
    // A deep slice holds a pointer to the samples of each pixel, not the samples themselves. All
    // three arrays must stay in place until writePixels is done.
    std::vector<float*> pointers(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) depths[i] = 0.5f * i, pointers[i] = &depths[i];
    Imf::DeepScanLineOutputFile out(path.c_str(), header);
    Imf::DeepFrameBuffer frame;
    // The sample counts tell the library how many values to follow from each pointer, here one.
    frame.insertSampleCountSlice(
        Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), sizeof(unsigned), sizeof(unsigned) * w));
    frame.insert("Z", Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(pointers.data()), sizeof(float*),
                                     sizeof(float*) * w, sizeof(float)));
    out.setFrameBuffer(frame);
    out.writePixels(h);
}

// Offset of the size field of the first attribute `name` of type `type`.
size_t AttributeSize(const std::string& file, const std::string& name, const std::string& type)
{
    // An attribute is stored as name, null, type, null, then a 4-byte size and the value. For
    // dataWindow and box2i the key is 10 + 1 + 5 + 1 = 17 bytes, and the size follows directly.
    // The nulls are appended as characters, since a string literal would end at them.
    const std::string key = name + '\0' + type + '\0';
    const size_t at = file.find(key);
    return at == std::string::npos ? at : at + key.size();
}

} // namespace

// A multi-part file gives its first part with a picture; a deep file, which
// holds no flat picture, is refused as a format the program does not read.
TEST(ExrFiles, MultiPartFilesGiveTheirFirstPictureAndDeepFilesAreRefused)
{
    ScratchDir dir;
    const std::string parts = dir.File("parts.exr"), deep = dir.File("deep.exr");
    WriteTwoPartExr(parts);
    WriteDeepExr(deep);
    // Starts as a problem, so finding kNone after the load proves that a success resets it.
    ImageProblem problem = ImageProblem::kDamaged;
    ImagePtr loaded = LoadImageFile(parts, nullptr, &problem);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ImageProblem::kNone, problem);
    ASSERT_EQ(FIT_RGBF, FreeImage_GetImageType(loaded.get()));
    ASSERT_EQ(37u, FreeImage_GetWidth(loaded.get()));
    ASSERT_EQ(21u, FreeImage_GetHeight(loaded.get()));
    for (int y = 0; y < 21; ++y) {
        const float* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(loaded.get(), 20 - y));
        for (int x = 0; x < 37; ++x)
            for (int c = 0; c < 3; ++c) {
                // Matching Value in three channels shows that the pixels come from the second
                // part.
                const float want = Value(c, x, y), got = row[3 * x + c];
                ASSERT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << x << ", " << y << ", " << c;
            }
    }
    EXPECT_FALSE(LoadImageFile(deep, nullptr, &problem));
    EXPECT_EQ(ImageProblem::kUnknownFormat, problem);
}

// Multi-part and deep files with one attribute's declared size changed, or
// cut, end their load at once, refused, in a child process that a hang
// would keep past its time limit.
TEST(ExrFiles, MultiPartAndDeepFilesWithAWrongSizeOrCutEndAndAreRefused)
{
    ScratchDir dir;
    const std::string partsPath = dir.File("parts.exr"), deepPath = dir.File("deep.exr");
    WriteTwoPartExr(partsPath);
    WriteDeepExr(deepPath);
    const struct
    {
        const char* name;
        std::string valid;
    } files[] = {{"multi-part", ReadBytes(partsPath)}, {"deep", ReadBytes(deepPath)}};
    const struct
    {
        const char* name;
        const char* type;
        // The size to claim in place of the true one. A box2i takes 16 bytes, a float 4, and the
        // compression and line order 1 each, so these run both short and long. The channel list
        // takes 48 bytes in the multi-part file's first header and 19 in the deep file, so 8 and
        // 200 are wrong for both.
        uint32_t size;
    } sizes[] = {{"compression", "compression", 0},  {"compression", "compression", 40},
                 {"dataWindow", "box2i", 12},          {"dataWindow", "box2i", 20},
                 {"channels", "chlist", 8},            {"channels", "chlist", 200},
                 {"pixelAspectRatio", "float", 0x7fff}, {"lineOrder", "lineOrder", 2}};
    const std::string path = dir.File("bad.exr");
    for (const auto& file : files) {
        std::vector<std::pair<std::string, std::string>> bad;
        for (const auto& s : sizes) {
            const size_t at = AttributeSize(file.valid, s.name, s.type);
            ASSERT_NE(std::string::npos, at) << s.name;
            std::string changed = file.valid;
            // Low byte first, as the format stores it: 0x7fff becomes ff 7f 00 00. No bytes are
            // added or removed, so a reader that trusts the size looks for the next attribute in
            // the wrong place.
            for (int i = 0; i < 4; ++i) changed[at + i] = static_cast<char>((s.size >> (8 * i)) & 0xFF);
            bad.emplace_back(std::string(s.name) + " size " + std::to_string(s.size), changed);
        }
        // In the multi-part file this is the end of the first header, so 3 bytes more cuts inside
        // the second one. In the deep file the same cut falls inside the offset table.
        const size_t header = badfiles::detail::ExrHeaderEnd(file.valid);
        for (size_t keep : {header / 2, header + 3, file.valid.size() / 2, file.valid.size() - 5})
            bad.emplace_back("cut at " + std::to_string(keep), file.valid.substr(0, keep));
        for (const auto& [name, bytes] : bad) {
            SCOPED_TRACE(std::string(file.name) + ", " + name);
            WriteBytes(path, bytes);
            const ChildLoad load = LoadInChild(path, 30.0);
            // A child ended by a signal also leaves ended false, so a crash fails here as a hang
            // does.
            ASSERT_TRUE(load.ended) << "still loading after " << load.seconds << " s";
            EXPECT_FALSE(load.loaded);
            // The child passes its problem back as its exit status, and a refusal has to name one.
            EXPECT_NE(ImageProblem::kNone, load.problem);
        }
    }
}

// The header alone tells the type and size the read makes, and so the bytes a
// set read holds for the file; a damaged or cut header tells nothing.
TEST(ExrFiles, HeaderGivesTheSizeOfTheRead)
{
    ScratchDir dir;
    std::vector<Layout> layouts(4);
    layouts[0].channels = OfType({kR, kG, kB}, Imf::HALF);
    layouts[0].dataWindow = Imath::Box2i(Imath::V2i(-3, 5), Imath::V2i(20, 17));
    layouts[1].channels = {kR, kG, kB, kA};
    layouts[1].tiling = Tiling::kTiles;
    layouts[2].channels = {{"Y", Imf::FLOAT}};
    layouts[2].tiling = Tiling::kMipMap;
    layouts[3].channels = {kR, kG, kB, {"Z", Imf::HALF}};
    // Floats per pixel in memory, parallel to layouts. The last file has four channels, but its Z
    // is not part of the picture and is not counted.
    const long long samples[] = {3, 4, 1, 3};
    for (size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = dir.File("h" + std::to_string(i) + ".exr");
        WriteExr(path, layouts[i]);
        ImagePtr image;
        ASSERT_EQ(ExrRead::kImage, ReadDirect(path, image));
        const long long w = FreeImage_GetWidth(image.get()), h = FreeImage_GetHeight(image.get());
        FILE* fp = std::fopen(path.c_str(), "rb");
        // Values that no image here has, so the comparisons below fail if the header read leaves
        // them unset.
        FREE_IMAGE_TYPE type = FIT_UNKNOWN;
        int hw = 0, hh = 0;
        EXPECT_TRUE(ReadExrHeader(&g_imageFileIO, fp, 1ull << 28, type, hw, hh));
        std::fclose(fp);
        EXPECT_EQ(type, FreeImage_GetImageType(image.get()));
        EXPECT_EQ(hw, w);
        EXPECT_EQ(hh, h);
        // Samples take 4 bytes in memory even where the file stores halves: layout 0 is 24 * 13 *
        // 3 * 4 = 3744 bytes.
        EXPECT_EQ(MapFileReadBytes(path), w * h * samples[i] * 4);

        // Cut inside the header, or a window larger than the read takes.
        std::string bytes = ReadBytes(path);
        // Attributes begin at byte 8, after the magic number and the version. 4 bytes leave just
        // the magic, 12 end inside the first attribute, and 60 stop further into the header.
        for (size_t cut : {size_t(4), size_t(12), size_t(60)}) {
            const std::string cutPath = dir.File("cut.exr");
            WriteBytes(cutPath, bytes.substr(0, cut));
            EXPECT_EQ(MapFileReadBytes(cutPath), -1) << cut;
        }
        fp = std::fopen(path.c_str(), "rb");
        // One pixel below the true count must be refused, the same boundary that ReadExrFile
        // keeps.
        EXPECT_FALSE(ReadExrHeader(&g_imageFileIO, fp, static_cast<unsigned long long>(w * h - 1), type, hw, hh));
        std::fclose(fp);
    }
}
