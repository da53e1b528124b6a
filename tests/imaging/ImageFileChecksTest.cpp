// Files cut short, zero-filled or with junk: refused before their decoders
// when data their headers promise is missing, loaded with the whole file's
// pixels when nothing is.
#include "imaging/ImageFileChecks.h"
#include "imaging/ImageFiles.h"
#include "imaging/RegularFiles.h"

#include "tests/imaging/ImageTestFiles.h"
#include "tests/imaging/JpegTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using namespace testfiles;

namespace {

// A 101 x 77 picture of runs and noise, so that run-length files hold both
// kinds of packet.
ImagePtr Picture(int bpp)
{
    ImagePtr image(bpp == 8 ? FreeImage_AllocateT(FIT_BITMAP, 101, 77, 8) : FreeImage_Allocate(101, 77, bpp));
    if (bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image.get());
        for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    }
    for (int y = 0; y < 77; ++y) {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < 101 * bpp / 8; ++x) line[x] = static_cast<BYTE>(x < 150 ? (x / 9 * 3 + y / 5) : (x * y * 31) >> 3);
    }
    return image;
}

std::string Saved(FIBITMAP* image, FREE_IMAGE_FORMAT fif, int flags, const ScratchDir& dir)
{
    const std::string path = dir.File("saved");
    if (!FreeImage_Save(fif, image, path.c_str(), flags)) return std::string();
    return ReadBytes(path);
}

// The decoded pixels of a file, FreeImage's own load of it.
ImagePtr Decoded(const std::string& bytes, const ScratchDir& dir)
{
    const std::string path = dir.File("reference");
    WriteBytes(path, bytes);
    return ImagePtr(FreeImage_Load(FreeImage_GetFileType(path.c_str()), path.c_str()));
}

::testing::AssertionResult SamePixels(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b) return ::testing::AssertionFailure() << (a ? "no reference" : "not loaded");
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
        FreeImage_GetLine(a) != FreeImage_GetLine(b) || FreeImage_GetImageType(a) != FreeImage_GetImageType(b))
        return ::testing::AssertionFailure() << "another size or type";
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, y), FreeImage_GetScanLine(b, y), FreeImage_GetLine(a)) != 0)
            return ::testing::AssertionFailure() << "scan line " << y << " differs";
    return ::testing::AssertionSuccess();
}

// Loads the file in a child process: 0 refused, 1 loaded, anything else a
// crash or hang (which ends the child, not the test).
int LoadInChild(const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        ImagePtr image = LoadImageFile(path);
        ::_exit(image ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Cut
{
    std::string name;
    std::string bytes;
};

} // namespace

// Run-length TARGA files cut in the header, in the packets and by the
// packets' last byte never reach the decoder, which writes past its buffer
// on them; the whole file and one without its footer load.
TEST(ImageFileChecks, RunLengthTargaCutShortIsRefusedWithoutACrash)
{
    ScratchDir dir;
    for (int bpp : {8, 24, 32}) {
        SCOPED_TRACE(bpp);
        ImagePtr picture = Picture(bpp);
        std::string whole = Saved(picture.get(), FIF_TARGA, TARGA_SAVE_RLE, dir);
        ASSERT_GT(whole.size(), 1000u);
        if (bpp == 8) {
            // The writer makes a colour-mapped file: grey run-length coding
            // has no palette.
            ASSERT_EQ(9, whole[2]);
            const size_t palette = 256 * 3;
            whole = whole.substr(0, 18) + whole.substr(18 + static_cast<unsigned char>(whole[0]) + palette);
            whole[0] = 0;
            whole[1] = 0;
            whole[2] = 11;
            for (int i = 3; i < 8; ++i) whole[i] = 0;
        } else {
            ASSERT_EQ(10, whole[2]);
        }
        const size_t packetsEnd = whole.size() - 26;  // the writer's footer
        ASSERT_EQ("TRUEVISION-XFILE.", whole.substr(whole.size() - 18, 17));
        const std::string path = dir.File("cut.tga");
        WriteBytes(path, whole);
        ImagePtr expected = Decoded(whole, dir);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(SamePixels(LoadImageFile(path).get(), expected.get()));
        WriteBytes(path, whole.substr(0, packetsEnd));
        EXPECT_TRUE(SamePixels(LoadImageFile(path).get(), expected.get())) << "without the footer";
        for (size_t keep : {size_t(10), size_t(40), size_t(60), packetsEnd / 2, packetsEnd - 100, packetsEnd - 1}) {
            WriteBytes(path, whole.substr(0, keep));
            EXPECT_EQ(0, LoadInChild(path)) << "cut to " << keep << " of " << packetsEnd;
        }
    }
}

// TARGA headers of sizes the decoder cannot hold (it makes negative sizes of
// some) are refused by the check as damage, and the load never crashes.
TEST(ImageFileChecks, TargaHeadersTheDecoderCannotHoldAreRefused)
{
    ScratchDir dir;
    // type, colour map (type, first, length, entry bits), width, height, depth
    const auto header = [](int type, int mapType, int first, int length, int entryBits, int w, int h, int depth) {
        std::string t(18, '\0');
        t[1] = static_cast<char>(mapType), t[2] = static_cast<char>(type);
        t[3] = static_cast<char>(first & 0xFF), t[4] = static_cast<char>(first >> 8);
        t[5] = static_cast<char>(length & 0xFF), t[6] = static_cast<char>(length >> 8);
        t[7] = static_cast<char>(entryBits);
        t[12] = static_cast<char>(w & 0xFF), t[13] = static_cast<char>(w >> 8);
        t[14] = static_cast<char>(h & 0xFF), t[15] = static_cast<char>(h >> 8);
        t[16] = static_cast<char>(depth);
        return t + std::string(4 * 1024, '\x55');
    };
    const Cut cases[] = {
        {"no width", header(2, 0, 0, 0, 0, 0, 4, 24)},
        {"no height", header(10, 0, 0, 0, 0, 4, 0, 24)},
        {"a depth of 0", header(10, 0, 0, 0, 0, 300, 200, 0)},
        {"a depth of 12", header(2, 0, 0, 0, 0, 8, 8, 12)},
        {"grey of 16 bits", header(3, 0, 0, 0, 0, 8, 8, 16)},
        {"a palette of 300 entries", header(1, 1, 0, 300, 24, 8, 8, 8)},
        {"a palette past entry 255", header(9, 1, 200, 100, 24, 8, 8, 8)},
        {"palette entries of 7 bits", header(1, 1, 0, 16, 7, 8, 8, 8)},
        {"indices of 16 bits", header(1, 1, 0, 16, 24, 8, 8, 16)},
    };
    const std::string path = dir.File("bad.tga");
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        FilePtr fp = OpenRegularFile(path);
        ASSERT_TRUE(fp);
        EXPECT_EQ(ImageProblem::kDamaged, TargaDataComplete(fp.get(), static_cast<long long>(c.bytes.size())));
        EXPECT_EQ(0, LoadInChild(path));
    }
}

// A JPEG is loaded only when every component has every scan its frame needs
// and the last scan all its data: cut at a scan boundary, before a restart
// marker or with its end never written (zero bytes), it is refused. Junk
// between segments and a missing end marker still give the whole picture.
TEST(ImageFileChecks, JpegWithAScanOrIntervalMissingIsRefused)
{
    ScratchDir dir;
    ImagePtr picture = Picture(24);
    jpegfiles::HandJpeg perComponent;
    perComponent.scanPerComponent = true;
    jpegfiles::HandJpeg restarts;
    restarts.restartInterval = 3;
    jpegfiles::HandJpeg greyRestarts;
    greyRestarts.components = 1;
    greyRestarts.restartInterval = 2;
    const struct
    {
        const char* name;
        std::string bytes;
    } files[] = {
        {"baseline 4:4:4", Saved(picture.get(), FIF_JPEG, JPEG_SUBSAMPLING_444 | JPEG_QUALITYGOOD, dir)},
        {"progressive", Saved(picture.get(), FIF_JPEG, JPEG_PROGRESSIVE, dir)},
        {"scan per component", jpegfiles::MakeJpeg(perComponent)},
        {"restarts", jpegfiles::MakeJpeg(restarts)},
        {"grey restarts", jpegfiles::MakeJpeg(greyRestarts)},
    };
    const std::string path = dir.File("case.jpg");
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string& whole = file.bytes;
        ASSERT_EQ("\xFF\xD9", whole.substr(whole.size() - 2));
        ImagePtr expected = Decoded(whole, dir);
        ASSERT_TRUE(expected);
        std::vector<size_t> segments, rsts;
        jpegfiles::Markers(whole, segments, rsts);
        ASSERT_FALSE(segments.empty());

        std::vector<Cut> loads, refusals;
        loads.push_back({"whole", whole});
        const std::string noEnd = whole.substr(0, whole.size() - 2);
        loads.push_back({"no end marker", noEnd});
        // Junk before the first scan header, and before the last segment.
        const size_t firstScan = whole.find("\xFF\xDA");
        const std::string junk(7, '\x5A');
        const std::string junkBefore = whole.substr(0, firstScan) + junk + whole.substr(firstScan);
        loads.push_back({"junk before the first scan", junkBefore});
        loads.push_back({"junk and no end marker", junkBefore.substr(0, junkBefore.size() - 2)});
        const size_t last = segments.size() >= 2 ? segments[segments.size() - 2] : segments.back();
        loads.push_back({"junk before a later segment", whole.substr(0, last) + junk + whole.substr(last)});

        // Every cut at a segment after the first scan but the end marker:
        // scans missing, or nothing past the last one's data.
        for (size_t i = 0; i + 1 < segments.size(); ++i)
            refusals.push_back({"cut at segment " + std::to_string(segments[i]), whole.substr(0, segments[i])});
        for (size_t at : rsts) {
            refusals.push_back({"cut before the restart at " + std::to_string(at), whole.substr(0, at)});
            refusals.push_back({"cut after the restart at " + std::to_string(at), whole.substr(0, at + 2)});
        }
        for (size_t zeros : {size_t(2), whole.size() / 3}) {
            std::string zeroed = whole;
            std::fill(zeroed.end() - static_cast<ptrdiff_t>(zeros), zeroed.end(), '\0');
            refusals.push_back({"last " + std::to_string(zeros) + " bytes zero", zeroed});
        }
        for (const Cut& c : loads) {
            WriteBytes(path, c.bytes);
            EXPECT_TRUE(SamePixels(LoadImageFile(path).get(), expected.get())) << c.name;
        }
        for (const Cut& c : refusals) {
            WriteBytes(path, c.bytes);
            EXPECT_FALSE(LoadImageFile(path)) << c.name;
        }
    }
    // The hand-made files hold the block values they were made of.
    ImagePtr grey = Decoded(jpegfiles::MakeJpeg(greyRestarts), dir);
    ASSERT_TRUE(grey);
    ASSERT_EQ(8u, FreeImage_GetBPP(grey.get()));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(greyRestarts.value(0, x / 8, y / 8), FreeImage_GetScanLine(grey.get(), 23 - y)[x]) << x << ", " << y;
}

// Radiance and binary Netpbm files cut anywhere in their samples are
// refused; whole ones load.
TEST(ImageFileChecks, RadianceAndNetpbmCutShortAreRefused)
{
    ScratchDir dir;
    ImagePtr bytes = Picture(24);
    ImagePtr grey = Picture(8);
    ImagePtr floats(FreeImage_ConvertToRGBF(bytes.get()));
    ImagePtr ramp(FreeImage_AllocateT(FIT_RGBF, 101, 77));
    for (int y = 0; y < 77; ++y)
        for (int x = 0; x < 101; ++x) reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(ramp.get(), y))[x] = {x / 4.0f, y / 8.0f, 0.5f};
    ImagePtr narrow(FreeImage_Rescale(floats.get(), 5, 9, FILTER_BOX));  // too narrow for run-length lines
    ImagePtr mono(FreeImage_Threshold(grey.get(), 100));
    const struct
    {
        const char* name;
        FIBITMAP* image;
        FREE_IMAGE_FORMAT fif;
    } files[] = {
        {"hdr", floats.get(), FIF_HDR}, {"hdr ramp", ramp.get(), FIF_HDR}, {"flat hdr", narrow.get(), FIF_HDR}, {"ppm", bytes.get(), FIF_PPMRAW},
        {"pgm", grey.get(), FIF_PGMRAW}, {"pbm", mono.get(), FIF_PBMRAW},    {"pfm", floats.get(), FIF_PFM},
    };
    const std::string path = dir.File("case");
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string whole = Saved(file.image, file.fif, 0, dir);
        ASSERT_GT(whole.size(), 40u);
        ImagePtr expected = Decoded(whole, dir);
        ASSERT_TRUE(expected);
        WriteBytes(path, whole);
        ImagePtr loaded = LoadImageFile(path);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(FreeImage_GetWidth(expected.get()), FreeImage_GetWidth(loaded.get()));
        for (size_t keep : {whole.size() - 1, whole.size() / 2, size_t(17)}) {
            WriteBytes(path, whole.substr(0, keep));
            EXPECT_FALSE(LoadImageFile(path)) << "cut to " << keep << " of " << whole.size();
        }
        // A size below 1, which FreeImage's Radiance reader takes as it
        // stands and writes past its image for.
        const bool radiance = file.fif == FIF_HDR;
        const size_t sizeAt = radiance ? whole.find("\n-Y ") + 1 : 3;
        const size_t sizeEnd = whole.find('\n', sizeAt);
        for (const char* size : {"-Y 8 +X -16", "-Y -8 +X 16", "-Y 0 +X 16"}) {
            std::string line = size;
            if (!radiance) line = line.substr(line.rfind(' ') + 1) + " " + line.substr(3, line.find(" +X") - 3);
            WriteBytes(path, whole.substr(0, sizeAt) + line + whole.substr(sizeEnd));
            EXPECT_EQ(0, LoadInChild(path)) << line;
        }
    }
}
