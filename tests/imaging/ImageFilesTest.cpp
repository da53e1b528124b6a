// Image files: loading by content, the format tables, saves of every source
// type in every format, atomic replacement and PFM orientation.
#include "imaging/ImageFiles.h"

#include "tests/imaging/ChildLoad.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/support/ImageReadCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

using namespace fixtures;
using namespace testfiles;

namespace {

// Uniform 8 x 8 images of each source type the program holds.
ImagePtr UniformSource(const std::string& kind, float v)
{
    if (kind == "rgbf") return Uniform(8, 8, Rgb(v, v, v));
    ImagePtr rgbf = Uniform(8, 8, Rgb(v, v, v));
    if (kind == "grey") return ImagePtr(FreeImage_ConvertToFloat(rgbf.get()));
    if (kind == "rgbaf") return ImagePtr(FreeImage_ConvertToRGBAF(rgbf.get()));
    const int bpp = kind == "24" ? 24 : 32;
    const BYTE b = static_cast<BYTE>(v);
    return MakeByteImage(8, 8, bpp, [&](int, int, BYTE& r, BYTE& g, BYTE& bl) { r = g = bl = b; });
}

} // namespace

TEST(ImageFiles, FormatTables)
{
    EXPECT_EQ(FIF_JPEG, LdrFormatToFif(0));
    EXPECT_EQ(FIF_PNG, LdrFormatToFif(1));
    EXPECT_EQ(FIF_TARGA, LdrFormatToFif(2));
    EXPECT_EQ(FIF_TIFF, LdrFormatToFif(3));
    EXPECT_EQ(FIF_JPEG, LdrFormatToFif(9));
    EXPECT_EQ(FIF_JPEG, LdrFormatToFif(-1));
    EXPECT_EQ(FIF_HDR, HdrFormatToFif(0));
    EXPECT_EQ(FIF_EXR, HdrFormatToFif(1));
    EXPECT_EQ(FIF_PFM, HdrFormatToFif(2));
    EXPECT_EQ(FIF_HDR, HdrFormatToFif(3));
    EXPECT_EQ(FIF_HDR, HdrFormatToFif(5));

    const char* ldr[] = {"jpg", "png", "tga", "tiff", "", ""};
    const int ldrIndex[] = {0, 1, 2, 3, 4, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ldr[i], LdrExtension(ldrIndex[i])) << ldrIndex[i];
    const char* hdr[] = {"hdr", "exr", "pfm", "", ""};
    const int hdrIndex[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hdr[i], HdrExtension(hdrIndex[i])) << hdrIndex[i];
}

TEST(ImageFiles, LoadDecidesByContentAndLeavesNoOpenFile)
{
    ScratchDir dir;
    ImagePtr png = MakeByteImage(3, 2, 24, [](int x, int y, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(10 * x);
        g = static_cast<BYTE>(100 * y);
        b = 7;
    });
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, png.get(), dir.File("really-png.hdr").c_str(), 0));
    WriteBytes(dir.File("text.jpg"), "hello world, not an image\n");
    WriteBytes(dir.File("empty.png"), "");
    WriteBytes(dir.File("cut.png"), ReadBytes(dir.File("really-png.hdr")).substr(0, 40));

    const int before = OpenFileCount();
    ImagePtr loaded = LoadImageFile(dir.File("really-png.hdr"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(3u, FreeImage_GetWidth(loaded.get()));
    EXPECT_EQ(2u, FreeImage_GetHeight(loaded.get()));
    EXPECT_EQ(20, BytePixel(loaded.get(), 2, 1).r);
    EXPECT_EQ(100, BytePixel(loaded.get(), 2, 1).g);

    for (const char* name : {"text.jpg", "empty.png", "missing.png", "cut.png", ""}) {
        EXPECT_FALSE(LoadImageFile(dir.File(name))) << name; // "" is the folder itself
    }
    EXPECT_FALSE(LoadImageFile(""));
    EXPECT_EQ(before, OpenFileCount());
}

// Format x source: the depth written, bytes trunc(x * 255) clamped, alpha 255.
TEST(ImageFiles, SaveByteFormatsFromEverySourceType)
{
    struct Source
    {
        const char* kind;
        float value;
        int expected;
    };
    const Source sources[] = {
        {"rgbf", 0.5f, 127},  {"rgbf", 1.0f, 255},  {"rgbf", 2.0f, 255}, {"rgbf", -0.2f, 0},
        {"rgbf", 0.999f, 254}, {"grey", 0.5f, 127}, {"rgbaf", 0.5f, 127}, {"24", 200, 200},
        {"32", 200, 200},
    };
    const struct
    {
        FREE_IMAGE_FORMAT fif;
        const char* ext;
        int bpp;
    } formats[] = {{FIF_JPEG, "jpg", 24}, {FIF_PNG, "png", 32}, {FIF_TARGA, "tga", 32}, {FIF_TIFF, "tiff", 32}};

    ScratchDir dir;
    for (const auto& format : formats) {
        for (const auto& source : sources) {
            const std::string label = std::string(format.ext) + " from " + source.kind + " " + std::to_string(source.value);
            ImagePtr image = UniformSource(source.kind, source.value);
            ASSERT_TRUE(image) << label;
            const std::string path = dir.File("out." + std::string(format.ext));
            ASSERT_TRUE(SaveImage(image.get(), path, format.fif)) << label;
            ImagePtr back = LoadImageFile(path);
            ASSERT_TRUE(back) << label;
            EXPECT_EQ(format.fif, FreeImage_GetFileType(path.c_str(), 0)) << label;
            // A 24-bit source stays 24 bits. FreeImage writes an opaque 32-bit
            // bitmap as an RGB PNG (below: translucent alpha survives).
            const int bpp = std::string(source.kind) == "24" || format.fif == FIF_PNG ? 24 : format.bpp;
            EXPECT_EQ(bpp, static_cast<int>(FreeImage_GetBPP(back.get()))) << label;
            const int tolerance = format.fif == FIF_JPEG ? 1 : 0;
            const Rgba p = BytePixel(back.get(), 3, 4);
            EXPECT_NEAR(source.expected, p.r, tolerance) << label;
            EXPECT_NEAR(source.expected, p.g, tolerance) << label;
            EXPECT_NEAR(source.expected, p.b, tolerance) << label;
            EXPECT_EQ(255, p.a) << label;
            EXPECT_EQ(1u, dir.Count()) << label << ": no temporary file left";
            std::filesystem::remove(path);
        }
    }

    ImagePtr translucent = UniformSource("32", 60);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) FreeImage_GetScanLine(translucent.get(), y)[4 * x + FI_RGBA_ALPHA] = 128;
    for (const auto& format : formats) {
        if (format.fif == FIF_JPEG) continue;
        const std::string path = dir.File("alpha." + std::string(format.ext));
        ASSERT_TRUE(SaveImage(translucent.get(), path, format.fif));
        ImagePtr back = LoadImageFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(32u, FreeImage_GetBPP(back.get())) << format.ext;
        EXPECT_EQ(128, BytePixel(back.get(), 1, 1).a) << format.ext;
        EXPECT_EQ(60, BytePixel(back.get(), 1, 1).r) << format.ext;
    }
}

TEST(ImageFiles, SaveFloatFormatsKeepTheFloats)
{
    // Values every format holds exactly (RGBE shares one exponent per pixel).
    ImagePtr image = MakeFloatImage(4, 3, [](int x, int y) {
        return (x + y) % 2 ? Rgb(3.0f, 0.5f, 0.25f) : Rgb(0.75f, 1.0f, 2.0f + y);
    });
    ImagePtr bytes = MakeByteImage(4, 3, 24, [](int x, int, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(x * 60);
        g = 255;
        b = 0;
    });
    ImagePtr rgbaf(FreeImage_ConvertToRGBAF(image.get()));
    ImagePtr grey(FreeImage_ConvertToFloat(image.get()));

    ScratchDir dir;
    for (int index = 0; index < 3; ++index) {
        const FREE_IMAGE_FORMAT fif = HdrFormatToFif(index);
        const std::string path = dir.File("map." + HdrExtension(index));
        for (FIBITMAP* source : {image.get(), rgbaf.get(), bytes.get(), grey.get()}) {
            ASSERT_TRUE(SaveImage(source, path, fif)) << path;
            ImagePtr back = LoadImageFile(path);
            ASSERT_TRUE(back) << path;
            ImagePtr expected = CopyAsFloatRGB(source);
            ImagePtr got = CopyAsFloatRGB(back.get());
            ASSERT_TRUE(got);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x) {
                    const FIRGBF e = At(expected.get(), x, y), g = At(got.get(), x, y);
                    // Byte sources pass through 1/255 steps, which RGBE and half round.
                    const float tol = source == bytes.get() || source == grey.get() ? 0.01f : 0.0f;
                    EXPECT_NEAR(e.red, g.red, tol) << path << " " << x << "," << y;
                    EXPECT_NEAR(e.green, g.green, tol) << path;
                    EXPECT_NEAR(e.blue, g.blue, tol) << path;
                }
        }
    }
    EXPECT_EQ(3.0f, At(image.get(), 1, 0).red) << "the source is never changed";
}

// A save moves its progress while the file is written, in many steps that
// only go up and stay below 100 until the end, in every format the program
// writes; the file is the one a save without progress writes.
TEST(ImageFiles, ASaveReportsItsProgressWithinTheFile)
{
    // A photograph-like picture: gradients under grain, which JPEG and PNG
    // compress about as they do a photograph.
    ImagePtr image = MakeFloatImage(1024, 512, [](int x, int y) {
        unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 2246822519u;
        h ^= h >> 15;
        const float n = static_cast<float>(h % 1000) / 4000.0f;
        return Rgb(0.2f + 0.5f * x / 1024 + n, 0.2f + 0.5f * y / 512 + n, 0.7f - n);
    });
    ScratchDir dir;
    const struct
    {
        FREE_IMAGE_FORMAT fif;
        const char* extension;
    } formats[] = {{FIF_JPEG, "jpg"}, {FIF_PNG, "png"}, {FIF_TARGA, "tga"}, {FIF_TIFF, "tif"},
                   {FIF_HDR, "hdr"},  {FIF_EXR, "exr"}, {FIF_PFM, "pfm"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.extension);
        RecordingSink sink;
        const std::string path = dir.File(std::string("big.") + f.extension);
        ASSERT_TRUE(SaveImageWithProgress(image.get(), path, f.fif, &sink));
        ASSERT_GE(sink.calls.size(), 2u);
        EXPECT_EQ(sink.calls.front(), "begin");
        EXPECT_EQ(sink.calls.back(), "end");
        EXPECT_GE(sink.steps.size(), 10u);
        for (size_t i = 1; i < sink.steps.size(); ++i) EXPECT_GT(sink.steps[i], sink.steps[i - 1]);
        if (!sink.steps.empty()) {
            EXPECT_LT(sink.steps.back(), 100.0);
        }
        const std::string plain = dir.File(std::string("plain.") + f.extension);
        ASSERT_TRUE(SaveImage(image.get(), plain, f.fif));
        EXPECT_EQ(ReadBytes(path), ReadBytes(plain));
    }
}

// A load's watch moves while the file is decoded, in many steps that only go
// up and end at 1, whether the decoder reads the file from start to end or,
// as in a TIFF FreeImage writes, first reads its directory at the end. The
// watch moves only at a read: the value after each read is every value it takes.
TEST(ImageFiles, ALoadsWatchMovesWithinTheFile)
{
    ImagePtr rgb16(FreeImage_AllocateT(FIT_RGB16, 2048, 1024));
    for (int y = 0; y < 1024; ++y) {
        FIRGB16* p = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(rgb16.get(), y));
        for (int x = 0; x < 2048; ++x) p[x] = {WORD(x * 32), WORD(y * 64), WORD((x ^ y) * 16)};
    }
    ImagePtr bytes(FreeImage_ConvertTo24Bits(rgb16.get()));
    ScratchDir dir;
    const struct
    {
        const char* name;
        FIBITMAP* image;
        FREE_IMAGE_FORMAT fif;
        int flags;
    } files[] = {{"plain.tif", rgb16.get(), FIF_TIFF, TIFF_NONE},
                 {"lzw.tif", rgb16.get(), FIF_TIFF, TIFF_LZW},
                 {"photo.jpg", bytes.get(), FIF_JPEG, JPEG_QUALITYSUPERB}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.File(f.name);
        ASSERT_TRUE(FreeImage_Save(f.fif, f.image, path.c_str(), f.flags));
        FileReadWatch watch;
        std::vector<double> taken;  // after each read
        ImagePtr loaded;
        {
            const testsupport::ImageReadCounter reads([&] { taken.push_back(watch.Fraction()); });
            loaded = LoadImageFile(path, &watch);
        }
        EXPECT_TRUE(loaded);
        EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
        std::set<double> within;  // values short of the end
        for (double t : taken)
            if (t > 0.0 && t < 0.99) within.insert(t);
        EXPECT_GE(within.size(), 10u);
        EXPECT_DOUBLE_EQ(watch.Fraction(), 1.0);
    }
}

TEST(ImageFiles, FloatRgbIsSavedWithoutACopyAsTheCopyWas)
{
    // A small image and one large enough for the engine's own pixel memory:
    // the bytes FreeImage writes from a float copy (turned over for PFM), as
    // saving used to, and the image left exactly as it was.
    ImagePtr small = MakeFloatImage(5, 3, [](int x, int y) { return Rgb(0.1f * x, 2.0f + y, 1e5f * (x == y)); });
    ImagePtr large = NewImage(FIT_RGBF, 1024, 1030);
    ASSERT_TRUE(large);
    for (int y = 0; y < 1030; ++y)
        for (int x = 0; x < 1024; ++x) At(large.get(), x, y) = Rgb(0.001f * x, 0.5f + 0.01f * (y % 7), y * 0.25f);
    ScratchDir dir;
    for (FIBITMAP* image : {small.get(), large.get()}) {
        ImagePtr before(FreeImage_Clone(image));
        for (int index = 0; index < 3; ++index) {
            const FREE_IMAGE_FORMAT fif = HdrFormatToFif(index);
            const std::string saved = dir.File("saved." + HdrExtension(index));
            const std::string copied = dir.File("copied." + HdrExtension(index));
            ASSERT_TRUE(SaveImage(image, saved, fif));
            ImagePtr copy(FreeImage_Clone(image));
            if (fif == FIF_PFM) FreeImage_FlipVertical(copy.get());
            ASSERT_TRUE(FreeImage_Save(fif, copy.get(), copied.c_str(), fif == FIF_EXR ? EXR_FLOAT : 0));
            EXPECT_TRUE(ReadBytes(saved) == ReadBytes(copied)) << HdrExtension(index);
            EXPECT_TRUE(SameFloatPixels(before.get(), image)) << HdrExtension(index);
        }
    }
}

TEST(ImageFiles, OpenExrKeepsFullFloats)
{
    // Above the half-float range and finer than its precision.
    ImagePtr image = MakeFloatImage(2, 1, [](int x, int) {
        return x ? Rgb(100000.0f, 0.1234567f, 3.3333333f) : Rgb(1e-7f, 70000.5f, 1.0f);
    });
    ScratchDir dir;
    const std::string path = dir.File("sun.exr");
    ASSERT_TRUE(SaveImage(image.get(), path, FIF_EXR));
    ImagePtr back = LoadImageFile(path);
    ASSERT_TRUE(back);
    ImagePtr got = CopyAsFloatRGB(back.get());
    for (int x = 0; x < 2; ++x) {
        const FIRGBF e = At(image.get(), x, 0), g = At(got.get(), x, 0);
        EXPECT_EQ(e.red, g.red);
        EXPECT_EQ(e.green, g.green);
        EXPECT_EQ(e.blue, g.blue);
    }
}

TEST(ImageFiles, PfmIsBottomRowFirst)
{
    ScratchDir dir;
    // Two rows by hand: the file's first row is the bottom one (scan line 0).
    std::string file = "PF\n2 2\n-1.0\n";
    const float rows[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f};
    file.append(reinterpret_cast<const char*>(rows), sizeof rows);
    WriteBytes(dir.File("hand.pfm"), file);
    ImagePtr loaded = LoadImageFile(dir.File("hand.pfm"));
    ASSERT_TRUE(loaded);
    ASSERT_EQ(FIT_RGBF, FreeImage_GetImageType(loaded.get()));
    EXPECT_EQ(0.1f, At(loaded.get(), 0, 0).red);
    EXPECT_EQ(0.6f, At(loaded.get(), 1, 0).blue);
    EXPECT_EQ(1.1f, At(loaded.get(), 0, 1).red);

    ImagePtr image = MakeFloatImage(2, 2, [](int x, int y) { return Rgb(10.0f * y + x, -1.0f, 0.5f); });
    ASSERT_TRUE(SaveImage(image.get(), dir.File("saved.pfm"), FIF_PFM));
    const std::string bytes = ReadBytes(dir.File("saved.pfm"));
    ASSERT_EQ(0u, bytes.rfind("PF\n2 2\n-1", 0));
    const size_t header = bytes.size() - 12 * sizeof(float);
    ASSERT_EQ('\n', bytes[header - 1]);
    float data[12];
    std::memcpy(data, bytes.data() + header, sizeof data);
    EXPECT_EQ(0.0f, data[0]);  // scan line 0 first
    EXPECT_EQ(1.0f, data[3]);
    EXPECT_EQ(10.0f, data[6]); // then scan line 1
    EXPECT_EQ(-1.0f, data[7]);
    EXPECT_EQ(11.0f, data[9]);
    EXPECT_EQ(0.0f, At(image.get(), 0, 0).red) << "the source is never flipped";

    ImagePtr back = LoadImageFile(dir.File("saved.pfm"));
    EXPECT_TRUE(SameFloatPixels(image.get(), back.get()));
}

TEST(ImageFiles, ReplacesAnExistingFileAtomicallyAndKeepsItOnFailure)
{
    ScratchDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, "old contents");
    ::chmod(target.c_str(), 0640);
    ImagePtr image = UniformSource("32", 90);

    // A format that takes no depth, a read-only format and an unknown one.
    for (FREE_IMAGE_FORMAT fif : {FIF_RAW, FIF_PCD, FIF_UNKNOWN}) {
        EXPECT_FALSE(SaveImage(image.get(), target, fif)) << fif;
        EXPECT_EQ("old contents", ReadBytes(target));
    }
    EXPECT_FALSE(SaveImage(nullptr, target, FIF_JPEG));
    EXPECT_FALSE(SaveImage(image.get(), dir.File("no-such-folder/x.png"), FIF_PNG));
    EXPECT_FALSE(SaveImage(image.get(), dir.Path(), FIF_PNG)) << "a folder is no file";
    EXPECT_EQ(1u, dir.Count());

    // A 32-bit image as JPEG replaces the old file with a real 24-bit JPEG and
    // keeps the file's permissions.
    ASSERT_TRUE(SaveImage(image.get(), target, FIF_JPEG));
    ImagePtr back = LoadImageFile(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(24u, FreeImage_GetBPP(back.get()));
    EXPECT_NEAR(90, BytePixel(back.get(), 0, 0).g, 1);
    struct stat st;
    ASSERT_EQ(0, ::stat(target.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777u);
    EXPECT_EQ(1u, dir.Count());

    // A new file gets the usual permissions, not the temporary file's 0600.
    ASSERT_TRUE(SaveImage(image.get(), dir.File("new.png"), FIF_PNG));
    ASSERT_EQ(0, ::stat(dir.File("new.png").c_str(), &st));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(0666u & ~mask, st.st_mode & 0777u);
}

TEST(ImageFiles, FloatToByteRule)
{
    const struct
    {
        double in;
        int out;
    } cases[] = {{0.0, 0},   {0.5, 127},  {0.999, 254}, {1.0, 255},  {1.5, 255},
                 {-0.2, 0},  {1e30, 255}, {-1e30, 0},   {1.0 / 255, 1}, {std::nan(""), 0},
                 {std::numeric_limits<double>::infinity(), 255}, {-std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) EXPECT_EQ(c.out, FloatToByte(c.in)) << c.in;

    ImagePtr image = MakeFloatImage(3, 2, [](int x, int y) { return Rgb(0.5f * x, y ? NAN : 2.0f, -1.0f); });
    for (unsigned bpp : {24u, 32u}) {
        ImagePtr bytes = FloatImageToBytes(image.get(), bpp);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bpp, FreeImage_GetBPP(bytes.get()));
        const Rgba p = BytePixel(bytes.get(), 1, 1);
        EXPECT_EQ(127, p.r);
        EXPECT_EQ(0, p.g);
        EXPECT_EQ(0, p.b);
        EXPECT_EQ(255, p.a);
        EXPECT_EQ(255, BytePixel(bytes.get(), 2, 0).r);
        EXPECT_EQ(255, BytePixel(bytes.get(), 2, 0).g);
    }
    EXPECT_FALSE(FloatImageToBytes(image.get(), 16));
    EXPECT_FALSE(FloatImageToBytes(nullptr, 24));
}

namespace {

// A 2 x 2 grey little-endian TIFF (pixels 10, 20, 30, 40) carrying a private
// tag, 65000, that no reader knows.
std::string TiffWithPrivateTag()
{
    const unsigned short tags[][2] = {{256, 2}, {257, 2}, {258, 8}, {259, 1}, {262, 1}, {273, 0},
                                      {277, 1}, {278, 2}, {279, 4}, {65000, 7}};
    const unsigned count = sizeof tags / sizeof tags[0];
    const unsigned pixels = 8 + 2 + count * 12 + 4;
    std::string bytes("II*\0\x08\0\0\0", 8);
    const auto put = [&](unsigned value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(count, 2);
    for (const auto& tag : tags) {
        const bool offset = tag[0] == 273 || tag[0] == 279;  // LONG values
        put(tag[0], 2);
        put(offset ? 4 : 3, 2);
        put(1, 4);
        put(tag[0] == 273 ? pixels : tag[1], 4);
    }
    put(0, 4);
    return bytes + std::string("\x0a\x14\x1e\x28", 4);
}

// Offset of the first byte of a JPEG's first scan data (after its scan
// header), or npos.
size_t JpegScanData(const std::string& jpeg)
{
    const size_t sos = jpeg.find("\xFF\xDA");
    if (sos == std::string::npos) return sos;
    return sos + 2 + ((static_cast<unsigned char>(jpeg[sos + 2]) << 8) | static_cast<unsigned char>(jpeg[sos + 3]));
}

} // namespace

// A picture that decodes whole loads, whatever notices its decoder prints;
// one with missing data is refused, though its decoder gives a picture all
// the same (a JPEG cut short comes back grey below the cut, TARGA and BMP
// blank). A JPEG that lacks only its end marker loads without a notice; one
// cut in its scan data is told by its decoder's.
TEST(ImageFiles, PicturesCutShortAreRefusedAndWholeOnesLoadWhateverTheNotices)
{
    ScratchDir dir;
    ImagePtr picture = MakeByteImage(93, 61, 24, [](int x, int y, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(x * 7 ^ y * 13);
        g = static_cast<BYTE>(x * y);
        b = static_cast<BYTE>(3 * y);
    });
    const struct
    {
        const char* name;
        FREE_IMAGE_FORMAT fif;
        int flags;
    } saved[] = {{"whole.jpg", FIF_JPEG, 0},  {"whole-progressive.jpg", FIF_JPEG, JPEG_PROGRESSIVE},
                 {"whole.png", FIF_PNG, 0},   {"whole.tga", FIF_TARGA, 0},
                 {"whole.bmp", FIF_BMP, 0}};
    for (const auto& f : saved) ASSERT_TRUE(FreeImage_Save(f.fif, picture.get(), dir.File(f.name).c_str(), f.flags));
    const std::string jpeg = ReadBytes(dir.File("whole.jpg"));
    const std::string progressive = ReadBytes(dir.File("whole-progressive.jpg"));
    ASSERT_EQ("\xFF\xD9", jpeg.substr(jpeg.size() - 2));
    for (const char* kind : {"png", "tga", "bmp"}) {
        const std::string whole = ReadBytes(dir.File(std::string("whole.") + kind));
        WriteBytes(dir.File(std::string("cut.") + kind), whole.substr(0, whole.size() / 2));
    }
    const std::string junk = jpeg.substr(0, jpeg.size() - 2) + std::string(24, '\x5A') + "\xFF\xD9";
    WriteBytes(dir.File("junk.jpg"), junk);
    WriteBytes(dir.File("no-end.jpg"), jpeg.substr(0, jpeg.size() - 2));
    WriteBytes(dir.File("no-end-byte.jpg"), jpeg.substr(0, jpeg.size() - 1));
    WriteBytes(dir.File("cut.jpg"), jpeg.substr(0, jpeg.size() * 2 / 3));
    WriteBytes(dir.File("no-end-progressive.jpg"), progressive.substr(0, progressive.size() - 2));
    WriteBytes(dir.File("cut-progressive.jpg"), progressive.substr(0, progressive.size() - 40));
    // A BMP's rows are padded to four bytes; the last row's padding holds no pixel.
    const std::string bmp = ReadBytes(dir.File("whole.bmp"));
    WriteBytes(dir.File("no-last-padding.bmp"), bmp.substr(0, bmp.size() - 1));
    WriteBytes(dir.File("no-last-pixel.bmp"), bmp.substr(0, bmp.size() - 4));
    // The TARGA writer ends the file with a footer after the pixels.
    const std::string tga = ReadBytes(dir.File("whole.tga"));
    WriteBytes(dir.File("no-footer.tga"), tga.substr(0, 18 + 93 * 61 * 3));
    WriteBytes(dir.File("no-last-pixel.tga"), tga.substr(0, 18 + 93 * 61 * 3 - 1));
    WriteBytes(dir.File("tagged.tif"), TiffWithPrivateTag());

    const struct
    {
        const char* name;
        const char* sameAs;  // the file whose pixels it gives; null: refused
        const char* report;  // part of a report the load keeps; "" for none asked
    } cases[] = {
        {"whole.jpg", "whole.jpg", ""},
        {"junk.jpg", "whole.jpg", "extraneous bytes before marker 0xd9"},
        {"no-end.jpg", "whole.jpg", ""},
        {"no-end-byte.jpg", "whole.jpg", ""},
        {"cut.jpg", nullptr, "premature end of data segment"},
        {"no-end-progressive.jpg", "whole-progressive.jpg", ""},
        {"cut-progressive.jpg", nullptr, ""},
        {"whole.png", "whole.png", ""},
        {"cut.png", nullptr, ""},
        {"whole.tga", "whole.tga", ""},
        {"no-footer.tga", "whole.tga", ""},
        {"no-last-pixel.tga", nullptr, ""},
        {"cut.tga", nullptr, ""},
        {"whole.bmp", "whole.bmp", ""},
        {"no-last-padding.bmp", "whole.bmp", ""},
        {"no-last-pixel.bmp", nullptr, ""},
        {"cut.bmp", nullptr, ""},
        {"tagged.tif", "tagged.tif", "Unknown field with tag 65000"},
    };
    for (const auto& c : cases) {
        const DecoderReports kept;
        ImagePtr loaded = LoadImageFile(dir.File(c.name));
        EXPECT_EQ(bool(loaded), c.sameAs != nullptr) << c.name;
        bool found = *c.report == '\0';
        for (const std::string& message : kept.Messages()) found = found || message.find(c.report) != std::string::npos;
        EXPECT_TRUE(found) << c.name << " keeps \"" << c.report << "\"";
        if (loaded && c.sameAs) {
            ImagePtr expected(FreeImage_Load(FreeImage_GetFileType(dir.File(c.sameAs).c_str()), dir.File(c.sameAs).c_str()));
            ASSERT_TRUE(expected) << c.sameAs;
            EXPECT_TRUE(FreeImage_GetBPP(loaded.get()) == FreeImage_GetBPP(expected.get()) &&
                        FreeImage_GetWidth(loaded.get()) == FreeImage_GetWidth(expected.get()) &&
                        FreeImage_GetHeight(loaded.get()) == FreeImage_GetHeight(expected.get()))
                << c.name;
            const unsigned line = FreeImage_GetLine(expected.get());
            for (unsigned y = 0; y < FreeImage_GetHeight(expected.get()) && line == FreeImage_GetLine(loaded.get()); ++y)
                ASSERT_EQ(0, std::memcmp(FreeImage_GetScanLine(loaded.get(), y), FreeImage_GetScanLine(expected.get(), y), line))
                    << c.name << " scan line " << y;
        }
        if (loaded && c.name == std::string("tagged.tif")) {
            EXPECT_EQ(40, FreeImage_GetScanLine(loaded.get(), 0)[1]) << "the bottom row, right";
        }
    }

    // A JPEG cut anywhere in its scan data is refused, to the last byte
    // before its end marker.
    const size_t scan = JpegScanData(jpeg);
    ASSERT_NE(std::string::npos, scan);
    ASSERT_LT(scan + 100, jpeg.size());
    for (size_t keep = scan + 1; keep <= jpeg.size() - 3; keep += keep + 40 < jpeg.size() ? 5 : 1) {
        WriteBytes(dir.File("sweep.jpg"), jpeg.substr(0, keep));
        EXPECT_FALSE(LoadImageFile(dir.File("sweep.jpg"))) << "cut at " << keep << " of " << jpeg.size();
    }

    // The reports stay with the thread that decodes: a load on another thread
    // is refused there and tells this thread's capture nothing.
    const DecoderReports here;
    bool refused = false;
    std::vector<std::string> there;
    std::thread other([&] {
        const DecoderReports kept;
        refused = !LoadImageFile(dir.File("cut.jpg"));
        there = kept.Messages();
    });
    other.join();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(there.empty());
    EXPECT_TRUE(here.Messages().empty());
}

namespace {

// A PNG chunk of `type` around `data`, declaring `length` bytes.
std::string PngChunk(const char* type, const std::string& data, uint32_t length)
{
    std::string chunk;
    for (int shift : {24, 16, 8, 0}) chunk += static_cast<char>((length >> shift) & 0xFF);
    chunk += std::string(type, 4) + data + std::string(4, '\0');  // CRC unchecked before the cut
    return chunk;
}

} // namespace

// Every refusal tells its reason, and the messages read it.
TEST(ImageFiles, EachRefusalSaysWhy)
{
    ScratchDir dir;
    ImagePtr picture = MakeByteImage(30, 20, 24, [](int x, int y, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(x * 8), g = static_cast<BYTE>(y * 12), b = static_cast<BYTE>(x ^ y);
    });
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, picture.get(), dir.File("whole.png").c_str(), 0));
    const std::string png = ReadBytes(dir.File("whole.png"));
    WriteBytes(dir.File("cut.png"), png.substr(0, png.size() / 2));
    std::string crc = png;
    crc[png.find("IDAT") + 10] ^= 0x55;
    WriteBytes(dir.File("damaged.png"), crc);
    WriteBytes(dir.File("huge.pfm"), "PF\n20000 20000\n-1\n" + std::string(64, '\0'));
    WriteBytes(dir.File("notes.jpg"), "not a picture\n");
    ::mkdir(dir.File("folder.png").c_str(), 0700);
    // An OpenEXR file cut in its last pixels; Radiance files of the
    // orientations FreeImage does not read.
    ImagePtr floats(FreeImage_AllocateT(FIT_RGBF, 30, 20));
    ASSERT_TRUE(SaveImage(floats.get(), dir.File("whole.exr"), FIF_EXR));
    const std::string exr = ReadBytes(dir.File("whole.exr"));
    WriteBytes(dir.File("cut.exr"), exr.substr(0, exr.size() - 10));
    const std::string rgbe = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";
    const std::string flat(4 * 2 * 3, '\x40');
    WriteBytes(dir.File("upward.hdr"), rgbe + "+Y 2 +X 3\n" + flat);
    WriteBytes(dir.File("mirrored.hdr"), rgbe + "-Y 2 -X 3\n" + flat);
    WriteBytes(dir.File("transposed.hdr"), rgbe + "+X 3 -Y 2\n" + flat);
    const struct
    {
        const char* name;
        ImageProblem problem;
    } cases[] = {{"whole.png", ImageProblem::kNone},          {"missing.png", ImageProblem::kNotOpened},
                 {"folder.png", ImageProblem::kNotRegularFile}, {"notes.jpg", ImageProblem::kUnknownFormat},
                 {"cut.png", ImageProblem::kDataMissing},      {"damaged.png", ImageProblem::kDamaged},
                 {"huge.pfm", ImageProblem::kTooLarge},        {"cut.exr", ImageProblem::kDataMissing},
                 {"upward.hdr", ImageProblem::kUnknownFormat}, {"mirrored.hdr", ImageProblem::kUnknownFormat},
                 {"transposed.hdr", ImageProblem::kUnknownFormat}};
    for (const auto& c : cases) {
        ImageProblem problem = ImageProblem::kUnknownFormat;
        ImagePtr image = LoadImageFile(dir.File(c.name), nullptr, &problem);
        EXPECT_EQ(c.problem == ImageProblem::kNone, bool(image)) << c.name;
        EXPECT_EQ(c.problem, problem) << c.name << ": " << ImageProblemText(problem);
    }
    ImageProblem problem = ImageProblem::kNone;
    EXPECT_FALSE(SaveImage(picture.get(), dir.File("no-folder/out.png"), FIF_PNG, &problem));
    EXPECT_EQ(ImageProblem::kNotWritten, problem);
    EXPECT_FALSE(SaveImage(picture.get(), dir.File("out.x"), FIF_UNKNOWN, &problem));
    EXPECT_EQ(ImageProblem::kUnknownFormat, problem);
    EXPECT_TRUE(SaveImage(picture.get(), dir.File("out.png"), FIF_PNG, &problem));
    EXPECT_EQ(ImageProblem::kNone, problem);

    EXPECT_EQ(std::string("The image\n/a.exr\ncannot be read: data missing (the file ends early)."),
              WithImageProblem(std::string("The image\n/a.exr\ncannot be read."), ImageProblem::kDataMissing));
    EXPECT_EQ(std::string("Nothing to add."), WithImageProblem(std::string("Nothing to add."), ImageProblem::kNone));
}

namespace {

// A tmpfs of `bytes` on a folder of `dir`, read-only when asked; unmounted
// when the object goes. Path() is empty when the mount was refused.
class SmallDisk
{
public:
    SmallDisk(const ScratchDir& dir, const std::string& name, size_t bytes, bool readOnly)
        : m_point(dir.File(name))
    {
        ::mkdir(m_point.c_str(), 0700);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", m_point.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0)
            m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted) ::umount2(m_point.c_str(), MNT_DETACH);
        ::rmdir(m_point.c_str());
    }
    std::string Path() const { return m_mounted ? m_point : std::string(); }

private:
    std::string m_point;
    bool m_mounted = false;
};

} // namespace

// A save that fails says why, from the system's error: alone and as a file
// of a batch, whose failure keeps the error too.
TEST(ImageFiles, AFailedSaveSaysWhyFromTheSystemsError)
{
    ScratchDir dir;
    // Noise, which no compression shrinks: 64 KB of pixels.
    unsigned seed = 7;
    ImagePtr noise = MakeByteImage(128, 128, 32, [&](int, int, BYTE& r, BYTE& g, BYTE& b) {
        seed = seed * 1103515245u + 12345u;
        r = static_cast<BYTE>(seed >> 24), g = static_cast<BYTE>(seed >> 16), b = static_cast<BYTE>(seed >> 8);
    });
    ::mkdir(dir.File("taken.tga").c_str(), 0700);
    ::mkdir(dir.File("locked").c_str(), 0500);
    const SmallDisk full(dir, "full", 16 * 1024, false);
    const SmallDisk readOnly(dir, "read-only", 64 * 1024, true);
    const struct
    {
        const char* name;
        std::string path;  // empty: the case cannot be made here
        ImageProblem problem;
    } cases[] = {
        {"a folder in the way", dir.File("taken.tga"), ImageProblem::kFolderInTheWay},
        {"no space", full.Path().empty() ? "" : full.Path() + "/out.tga", ImageProblem::kNoSpace},
        {"a read-only disk", readOnly.Path().empty() ? "" : readOnly.Path() + "/out.tga", ImageProblem::kReadOnlyDisk},
        // The superuser writes anywhere.
        {"no permission", ::geteuid() == 0 ? "" : dir.File("locked/out.tga"), ImageProblem::kNoPermission},
        {"no folder", dir.File("none/out.tga"), ImageProblem::kNotWritten},
    };
    int tried = 0;
    for (const auto& c : cases) {
        if (c.path.empty()) continue;
        SCOPED_TRACE(c.name);
        ++tried;
        ImageProblem problem = ImageProblem::kNone;
        EXPECT_FALSE(SaveImage(noise.get(), c.path, FIF_TARGA, &problem));
        EXPECT_EQ(c.problem, problem) << ImageProblemText(problem);
        FileBatch batch;
        EXPECT_FALSE(SaveImage(noise.get(), batch, c.path, FIF_TARGA) && batch.Commit());
        EXPECT_EQ(c.problem, WriteProblem(batch.FailedError())) << ImageProblemText(WriteProblem(batch.FailedError()));
        struct stat st;
        EXPECT_TRUE(c.problem == ImageProblem::kFolderInTheWay || ::stat(c.path.c_str(), &st) != 0);
    }
    EXPECT_GE(tried, 2);
    EXPECT_EQ("The image\n/a.tga\ncould not be written: no space left on the disk.",
              WithImageProblem(std::string("The image\n/a.tga\ncould not be written."), ImageProblem::kNoSpace));
}

// A small PNG whose text chunk declares 275 MB is refused without the
// decoder taking that memory: the child's peak stays near that of a whole
// small PNG.
TEST(ImageFiles, PngChunkLargerThanTheFileIsRefusedWithoutItsMemory)
{
    ScratchDir dir;
    ImagePtr picture = MakeByteImage(8, 8, 24, [](int x, int y, BYTE& r, BYTE& g, BYTE& b) {
        r = static_cast<BYTE>(x * 30), g = static_cast<BYTE>(y * 30), b = 90;
    });
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, picture.get(), dir.File("small.png").c_str(), 0));
    const std::string png = ReadBytes(dir.File("small.png"));
    const size_t idat = png.find("IDAT") - 4;
    const std::string text = "Comment" + std::string(1, '\0') + std::string(600, 'x');
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "before the pixels" : "after the pixels");
        const size_t at = before ? idat : png.size() - 12;
        WriteBytes(dir.File("huge.png"), png.substr(0, at) + PngChunk("tEXt", text, 275000000) + png.substr(at));
        const ChildLoad small = LoadInChild(dir.File("small.png"), 20.0);
        const ChildLoad huge = LoadInChild(dir.File("huge.png"), 20.0);
        ASSERT_TRUE(small.ended && small.loaded);
        ASSERT_TRUE(huge.ended);
        EXPECT_FALSE(huge.loaded);
        EXPECT_EQ(ImageProblem::kDataMissing, huge.problem);
        EXPECT_LT(huge.peakBytes, small.peakBytes + (32ll << 20));
    }
}
