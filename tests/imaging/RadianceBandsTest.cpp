// The Radiance band reader against FreeImage's whole load: the same floats
// for every layout of scan lines, the same refusals for damaged files, and
// the header forms it leaves to the whole load.
#include "imaging/ImageFileChecks.h"
#include "imaging/ImageFiles.h"
#include "imaging/RadianceBands.h"
#include "imaging/RegularFiles.h"
#include "tests/imaging/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

using testfiles::ScratchDir;
using testfiles::WriteBytes;

namespace {

const char kHeader[] = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n";

// Pixels (RGBE bytes, row after row): noise, and with `stretches` nine equal
// pixels after every eighteen (runs between literal stretches shorter than
// 128).
std::vector<unsigned char> Pixels(int width, int height, bool stretches = true)
{
    std::vector<unsigned char> p(4 * static_cast<size_t>(width) * height);
    unsigned state = 12345u + static_cast<unsigned>(width) * 31u + static_cast<unsigned>(height);
    for (size_t i = 0; i < p.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const size_t pixel = i / 4;
        const bool stretch = stretches && (pixel / 9) % 3 == 0;
        p[i] = static_cast<unsigned char>(stretch ? (pixel / 9) * 37 + i % 4 : state >> 16);
    }
    // The middle row's first pixel reads as the start of a run-length line of
    // the image's width but for the high bit, which makes a flat line flat.
    unsigned char* middle = p.data() + 4 * static_cast<size_t>(width) * (height / 2);
    const unsigned char start[4] = {2, 2, static_cast<unsigned char>(0x80 | ((width >> 8) & 0x7F)),
                                    static_cast<unsigned char>(width & 0xFF)};
    std::memcpy(middle, start, 4);
    return p;
}

// One line as flat bytes.
std::string FlatLine(const unsigned char* rgbe, int width)
{
    return std::string(reinterpret_cast<const char*>(rgbe), 4 * static_cast<size_t>(width));
}

// One line run-length coded: three or more equal bytes as runs of at most
// 127, the rest as literal stretches of at most 128.
std::string RunLine(const unsigned char* rgbe, int width)
{
    std::string out = {2, 2, static_cast<char>(width >> 8), static_cast<char>(width & 0xFF)};
    for (int c = 0; c < 4; ++c) {
        const auto at = [&](int x) { return rgbe[4 * x + c]; };
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 127 && at(x + run) == at(x)) ++run;
            if (run >= 3) {
                out += static_cast<char>(128 + run);
                out += static_cast<char>(at(x));
                x += run;
                continue;
            }
            int end = x;
            while (end < width && end - x < 128) {
                if (end + 2 < width && at(end) == at(end + 1) && at(end) == at(end + 2)) break;
                ++end;
            }
            out += static_cast<char>(end - x);
            for (int i = x; i < end; ++i) out += static_cast<char>(at(i));
            x = end;
        }
    }
    return out;
}

enum class Lines
{
    kFlat,      // every line flat
    kRuns,      // every line run-length coded
    kRunsThenFlat,  // run-length lines, then flat from the middle line on
    kOneFlatLine,   // run-length lines but the middle one, flat
};

// The lines laid out as `lines` says, those in `flatRows` flat as well.
std::string Body(int width, int height, Lines lines, bool stretches = true, const std::vector<int>& flatRows = {})
{
    const std::vector<unsigned char> p = Pixels(width, height, stretches);
    std::string out;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = p.data() + 4 * static_cast<size_t>(width) * y;
        const bool flat = lines == Lines::kFlat || (lines == Lines::kRunsThenFlat && y >= height / 2) ||
                          (lines == Lines::kOneFlatLine && y == height / 2) ||
                          std::find(flatRows.begin(), flatRows.end(), y) != flatRows.end();
        out += flat ? FlatLine(row, width) : RunLine(row, width);
    }
    return out;
}

std::string SizeLine(int width, int height)
{
    return "-Y " + std::to_string(height) + " +X " + std::to_string(width) + "\n";
}

// Reads the whole file through the band reader, `band` rows a call, into a
// buffer wider than the rows; what the reader said.
struct BandRead
{
    bool opened = false, complete = false;
    ImageProblem problem = ImageProblem::kNone;
    int width = 0, height = 0, rows = 0;
    std::vector<FIRGBF> pixels;  // rows x width
};

BandRead ReadInBands(const std::string& path, int band)
{
    BandRead out;
    FilePtr fp = OpenRegularFile(path);
    if (!fp) return out;
    struct stat st;
    ::fstat(::fileno(fp.get()), &st);
    RadianceBandReader reader;
    out.opened = reader.Open(fp.get(), st.st_size);
    out.problem = reader.Problem();
    if (!out.opened) return out;
    out.width = reader.Width();
    out.height = reader.Height();
    const size_t stride = static_cast<size_t>(out.width) + 3;
    std::vector<FIRGBF> buffer(stride * band);
    out.complete = true;
    while (out.rows < out.height) {
        const int count = std::min(band, out.height - out.rows);
        const bool read = reader.ReadRows(count, buffer.data(), stride);
        const int got = reader.RowsRead() - out.rows;
        for (int i = 0; i < got; ++i)
            out.pixels.insert(out.pixels.end(), buffer.begin() + stride * i, buffer.begin() + stride * i + out.width);
        out.rows += got;
        if (!read) {
            out.complete = false;
            out.problem = reader.Problem();
            break;
        }
    }
    return out;
}

// Rows, top first, of FreeImage's own load of the file.
std::vector<FIRGBF> FreeImageRows(const std::string& path, int& width, int& height)
{
    ImagePtr image(FreeImage_Load(FIF_HDR, path.c_str(), 0));
    width = height = 0;
    if (!image) return {};
    width = static_cast<int>(FreeImage_GetWidth(image.get()));
    height = static_cast<int>(FreeImage_GetHeight(image.get()));
    std::vector<FIRGBF> rows;
    for (int y = height - 1; y >= 0; --y) {
        const FIRGBF* line = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        rows.insert(rows.end(), line, line + width);
    }
    return rows;
}

bool SameBits(const std::vector<FIRGBF>& a, const std::vector<FIRGBF>& b, size_t count)
{
    // An empty vector's data() may be null, which memcmp must not be given.
    return a.size() >= count && b.size() >= count &&
           (count == 0 || std::memcmp(a.data(), b.data(), count * sizeof(FIRGBF)) == 0);
}

} // namespace

// Layouts of scan lines and header forms read in bands of one row, seven and
// all give FreeImage's floats bit for bit, for files the program's load takes.
TEST(RadianceBands, RowsEqualFreeImagesLoadBitForBit)
{
    ScratchDir dir;
    const std::string path = dir.File("map.hdr");
    const struct
    {
        const char* name;
        std::string header;
        int width, height;
        Lines lines;
        bool stretches = true;
        std::vector<int> flatRows = {};
    } files[] = {
        {"run-length", kHeader, 40, 9, Lines::kRuns},
        {"run-length, odd size", kHeader, 301, 13, Lines::kRuns},
        {"run-length, literal stretches of 128", kHeader, 300, 3, Lines::kRuns, false},
        {"run-length at the widest", kHeader, 32767, 2, Lines::kRuns},
        {"flat", kHeader, 37, 11, Lines::kFlat},
        {"run-length, then flat lines", kHeader, 45, 10, Lines::kRunsThenFlat},
        {"a flat line between run-length lines", kHeader, 45, 10, Lines::kOneFlatLine, false},
        // Run-length lines far shorter than flat ones around a flat line.
        {"the first line flat", kHeader, 60, 12, Lines::kRuns, true, {0}},
        {"lines 100 and 101 flat", kHeader, 60, 120, Lines::kRuns, true, {100, 101}},
        {"narrower than 8: flat", kHeader, 7, 5, Lines::kFlat},
        {"one pixel", kHeader, 1, 1, Lines::kFlat},
        {"wider than 32767: flat", kHeader, 32768, 2, Lines::kFlat},
        {"#?RGBE", "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n", 19, 6, Lines::kRuns},
        {"exposure, gamma, comments and other lines",
         "#?RADIANCE\n# made by a test\nEXPOSURE=2.5\nFORMAT=32-bit_rle_rgbe\nGAMMA=2.2\nSOFTWARE=test 1.0\n"
         "PRIMARIES=0.640 0.330 0.290 0.600 0.150 0.060 0.333 0.333\n#\n\n",
         23, 4, Lines::kRuns},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        WriteBytes(path, file.header + SizeLine(file.width, file.height) +
                             Body(file.width, file.height, file.lines, file.stretches, file.flatRows));
        ASSERT_TRUE(LoadImageFile(path));
        int width = 0, height = 0;
        const std::vector<FIRGBF> expected = FreeImageRows(path, width, height);
        ASSERT_EQ(file.width, width);
        ASSERT_EQ(file.height, height);
        for (int band : {1, 7, height}) {
            SCOPED_TRACE(band);
            const BandRead read = ReadInBands(path, band);
            ASSERT_TRUE(read.opened);
            ASSERT_TRUE(read.complete) << ImageProblemText(read.problem);
            EXPECT_EQ(width, read.width);
            EXPECT_TRUE(SameBits(expected, read.pixels, expected.size()));
        }
    }
}

// Every RGBE byte pattern's floats, exponents 0 and 255 among them, as
// FreeImage gives them: one flat file holding all mantissas at every exponent.
TEST(RadianceBands, EveryExponentAndMantissaGivesFreeImagesFloat)
{
    ScratchDir dir;
    const std::string path = dir.File("all.hdr");
    std::string body;
    for (int e = 0; e < 256; ++e)
        for (int m = 0; m < 256; ++m)
            body += {static_cast<char>(m), static_cast<char>(255 - m), static_cast<char>(m ^ 0x55), static_cast<char>(e)};
    WriteBytes(path, kHeader + SizeLine(256, 256) + body);
    int width = 0, height = 0;
    const std::vector<FIRGBF> expected = FreeImageRows(path, width, height);
    ASSERT_EQ(256, height);
    const BandRead read = ReadInBands(path, 64);
    ASSERT_TRUE(read.complete);
    EXPECT_TRUE(SameBits(expected, read.pixels, expected.size()));
}

// Damaged files: the reader stops with the kind of problem the program's
// load refuses them for, which the table states as well (a walk shared by
// the two could change both), and the rows it gave before are the file's own.
TEST(RadianceBands, DamagedFilesStopWithTheLoadsProblem)
{
    ScratchDir dir;
    const std::string path = dir.File("bad.hdr");
    const int width = 30, height = 6;
    const std::string size = SizeLine(width, height);
    const std::vector<unsigned char> p = Pixels(width, height, false);  // lines longer run-length coded than flat
    const auto row = [&](int y) { return p.data() + 4 * static_cast<size_t>(width) * y; };
    std::string runs;
    for (int y = 0; y < height; ++y) runs += RunLine(row(y), width);
    const std::string oneFlat = Body(width, height, Lines::kOneFlatLine, false);
    const size_t line = RunLine(row(0), width).size();
    const size_t third = line + RunLine(row(1), width).size();  // where the third line starts
    std::string wrongWidth = runs, emptyRun = runs, runPast = runs, literalPast = runs, badMarker = runs;
    wrongWidth[third + 3] = static_cast<char>(width - 1);
    emptyRun.insert(third + 4, 1, static_cast<char>(128));
    runPast.replace(third + 4, 2, std::string{static_cast<char>(128 + width + 1), 'x'});
    literalPast[third + 4] = static_cast<char>(width + 1);
    badMarker = badMarker.substr(0, third + 4 * width - 1);
    badMarker[third] = 1;  // that line is read flat, and is cut
    const struct
    {
        const char* name;
        std::string bytes;
        int goodRows;  // rows given before the damage
        ImageProblem kind;  // what the load says
    } files[] = {
        {"cut in the header", std::string(kHeader).substr(0, 20), 0, ImageProblem::kDataMissing},
        {"cut in the size line", kHeader + size.substr(0, 6), 0, ImageProblem::kDataMissing},
        {"cut in a scan line", kHeader + size + runs.substr(0, third + 20), 2, ImageProblem::kDataMissing},
        {"cut between scan lines", kHeader + size + runs.substr(0, third), 2, ImageProblem::kDataMissing},
        {"flat, cut in a line", kHeader + size + Body(width, height, Lines::kFlat, false).substr(0, 4 * width * 3 + 5), 3, ImageProblem::kDataMissing},
        {"a marker of another width", kHeader + size + wrongWidth, 2, ImageProblem::kDamaged},
        {"an empty run", kHeader + size + emptyRun, 2, ImageProblem::kDamaged},
        {"a run past the line's end", kHeader + size + runPast, 2, ImageProblem::kDamaged},
        {"a literal stretch past the line's end", kHeader + size + literalPast, 2, ImageProblem::kDamaged},
        {"a bad scan-line marker", kHeader + size + badMarker, 2, ImageProblem::kDataMissing},
        {"cut after a flat line", kHeader + size + oneFlat.substr(0, oneFlat.size() - 10), 5, ImageProblem::kDataMissing},
        {"a size of 0", kHeader + SizeLine(width, 0) + runs, 0, ImageProblem::kDamaged},
        {"more pixels than the load takes", kHeader + SizeLine(1 << 15, 1 << 14) + runs, 0, ImageProblem::kTooLarge},
    };
    WriteBytes(path, kHeader + size + runs);
    const BandRead whole = ReadInBands(path, height);
    ASSERT_TRUE(whole.complete);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        WriteBytes(path, file.bytes);
        ImageProblem loadProblem = ImageProblem::kNone;
        ASSERT_FALSE(LoadImageFile(path, nullptr, &loadProblem));
        EXPECT_EQ(file.kind, loadProblem);
        for (int band : {1, 4, height}) {
            SCOPED_TRACE(band);
            const BandRead read = ReadInBands(path, band);
            EXPECT_FALSE(read.complete);
            EXPECT_EQ(loadProblem, read.problem);
            EXPECT_EQ(file.goodRows, read.rows);
            EXPECT_TRUE(SameBits(whole.pixels, read.pixels, read.pixels.size()));
        }
    }
}

// Header forms FreeImage reads otherwise, or that the reader is unsure of,
// are left to the whole load (which refuses the first ones).
TEST(RadianceBands, HeadersInDoubtAreLeftToTheWholeLoad)
{
    ScratchDir dir;
    const std::string path = dir.File("doubt.hdr");
    const std::string size = SizeLine(8, 2), body = Body(8, 2, Lines::kRuns);
    const std::string comment(kMaxRadianceLine, 'c');
    const char* const headers[] = {
        "#?RADIANCE\n\n",                                       // no FORMAT line: FreeImage refuses
        "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n",               // another format
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe \n\n",              // FreeImage refuses the trailing space
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nFORMAT=32-bit_rle_xyze\n\n",
        "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n",          // line ends FreeImage does not take
        "#?OTHER\nFORMAT=32-bit_rle_rgbe\n\n",
        "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nsome words\n\n",
    };
    std::vector<std::string> files;
    for (const char* header : headers) files.push_back(header + size + body);
    // A header line longer than FreeImage's buffer, and size lines other than
    // "-Y h +X w".
    files.push_back("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n#" + comment + "\n\n" + size + body);
    for (const char* other : {"+Y 2 +X 8\n", "-Y 2  +X 8\n", "-Y 2 +X 8 \n", "-Y +2 +X 8\n", "-Y 2 +X 8"})
        files.push_back(kHeader + std::string(other) + body);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        WriteBytes(path, files[i]);
        const BandRead read = ReadInBands(path, 1);
        EXPECT_FALSE(read.opened);
        EXPECT_EQ(ImageProblem::kUnknownFormat, read.problem);
    }
}

// The reader moves the FILE on as it goes, so a watch of its position sees
// the progress of a band read.
TEST(RadianceBands, AWatchSeesTheBandReadAdvance)
{
    ScratchDir dir;
    const std::string path = dir.File("big.hdr");
    const int width = 400, height = 400;  // flat: 640 000 bytes
    WriteBytes(path, kHeader + SizeLine(width, height) + Body(width, height, Lines::kFlat));
    FilePtr fp = OpenRegularFile(path);
    ASSERT_TRUE(fp);
    struct stat st;
    ::fstat(::fileno(fp.get()), &st);
    FileReadWatch watch;
    {
        const WatchedRead watched(&watch, fp.get(), st.st_size);
        RadianceBandReader reader;
        ASSERT_TRUE(reader.Open(fp.get(), st.st_size));
        std::vector<FIRGBF> rows(static_cast<size_t>(width) * 100);
        double previous = watch.Fraction();
        EXPECT_LT(previous, 0.25);
        for (int band = 0; band < 4; ++band) {
            ASSERT_TRUE(reader.ReadRows(100, rows.data(), width));
            const double at = watch.Fraction();
            EXPECT_GT(at, previous);
            EXPECT_GE(at, (band + 1) * 0.25 - 0.01);
            previous = at;
        }
        EXPECT_EQ(1.0, previous);
        EXPECT_FALSE(reader.ReadRows(1, rows.data(), width));  // past the last row
    }
    EXPECT_EQ(1.0, watch.Fraction());
}
