// JPEG files the system's JPEG library writes: arithmetic coding, scripts
// that leave coefficients unrefined, and cuts inside the last scan with an
// end marker added after them.
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"

#include "tests/imaging/ChildLoad.h"
#include "tests/imaging/ImageTestFiles.h"
#include "tests/imaging/LibJpegFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace testfiles;

namespace {

// The loaded image holds exactly the library's own decode of `bytes`.
::testing::AssertionResult LoadsAsDecoded(const std::string& bytes, const ScratchDir& dir)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> want = libjpeg::Decode(bytes, width, height);
    if (want.empty()) return ::testing::AssertionFailure() << "the library cannot decode it";
    const std::string path = dir.File("case.jpg");
    WriteBytes(path, bytes);
    ImageProblem problem = ImageProblem::kNone;
    ImagePtr loaded = LoadImageFile(path, nullptr, &problem);
    if (!loaded) return ::testing::AssertionFailure() << "refused: " << ImageProblemText(problem);
    if (FreeImage_GetBPP(loaded.get()) != 24 || static_cast<int>(FreeImage_GetWidth(loaded.get())) != width ||
        static_cast<int>(FreeImage_GetHeight(loaded.get())) != height)
        return ::testing::AssertionFailure() << "another size or depth";
    for (int y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(loaded.get(), height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &want[(static_cast<size_t>(y) * width + x) * 3];
            if (row[3 * x + FI_RGBA_RED] != p[0] || row[3 * x + FI_RGBA_GREEN] != p[1] || row[3 * x + FI_RGBA_BLUE] != p[2])
                return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

ImageProblem Refusal(const std::string& bytes, const ScratchDir& dir)
{
    const std::string path = dir.File("case.jpg");
    WriteBytes(path, bytes);
    ImageProblem problem = ImageProblem::kNone;
    ImagePtr loaded = LoadImageFile(path, nullptr, &problem);
    return loaded ? ImageProblem::kNone : problem;
}

// Where the last scan's entropy data starts.
size_t LastScanData(const std::string& bytes)
{
    const size_t sos = bytes.rfind("\xFF\xDA");
    if (sos == std::string::npos) return sos;
    return sos + 2 + ((static_cast<unsigned char>(bytes[sos + 2]) << 8) | static_cast<unsigned char>(bytes[sos + 3]));
}

jpeg_scan_info Scan(std::initializer_list<int> components, int ss, int se, int ah, int al)
{
    jpeg_scan_info scan{};
    scan.comps_in_scan = static_cast<int>(components.size());
    int i = 0;
    for (int c : components) scan.component_index[i++] = c;
    scan.Ss = ss, scan.Se = se, scan.Ah = ah, scan.Al = al;
    return scan;
}

} // namespace

// Arithmetic-coded files load whole with the library's pixels; cut at ten
// points, with no end marker after the cut, they are refused: the decoder
// fills their missing data without a report.
TEST(JpegScans, ArithmeticCodedFilesLoadWholeAndAreRefusedCut)
{
    ScratchDir dir;
    const struct
    {
        const char* name;
        libjpeg::Options options;
    } files[] = {{"sequential", {true, false, 0, {}}},
                 {"progressive", {true, true, 0, {}}},
                 {"restarts", {true, false, 2, {}}}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string whole = libjpeg::Encode(file.options);
        ASSERT_FALSE(whole.empty());
        ASSERT_NE(std::string::npos, whole.find(file.options.progressive ? "\xFF\xCA" : "\xFF\xC9"));
        EXPECT_TRUE(LoadsAsDecoded(whole, dir));
        const size_t first = whole.find("\xFF\xDA") + 12;
        for (int i = 0; i < 10; ++i) {
            const size_t keep = first + (whole.size() - 2 - first) * i / 10;
            EXPECT_EQ(ImageProblem::kDataMissing, Refusal(whole.substr(0, keep), dir)) << "cut at " << keep;
        }
    }
}

// Huffman-coded files cut inside their last scan with an end marker added
// after the cut are refused on the decoder's report.
TEST(JpegScans, CutInsideTheLastScanWithAnEndMarkerAddedIsRefused)
{
    ScratchDir dir;
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        libjpeg::Options options;
        options.progressive = progressive;
        const std::string whole = libjpeg::Encode(options);
        EXPECT_TRUE(LoadsAsDecoded(whole, dir));
        const size_t data = LastScanData(whole), end = whole.size() - 2;
        ASSERT_LT(data + 20, end);
        for (size_t keep : {data + (end - data) / 4, data + (end - data) / 2, data + (end - data) * 3 / 4}) {
            const std::string cut = whole.substr(0, keep) + "\xFF\xD9";
            EXPECT_EQ(ImageProblem::kDataMissing, Refusal(cut, dir)) << "cut at " << keep;
        }
    }
}

// Progressive scripts that never send the last luma refinement, or no chroma
// AC at all, are valid: the files load with the library's pixels. Without
// their end marker they may have lost scans, and are refused.
TEST(JpegScans, ProgressiveScriptsThatLeaveCoefficientsUnrefinedLoad)
{
    ScratchDir dir;
    const struct
    {
        const char* name;
        std::vector<jpeg_scan_info> script;
    } scripts[] = {
        {"no last luma refinement",
         {Scan({0, 1, 2}, 0, 0, 0, 1), Scan({0}, 1, 5, 0, 2), Scan({2}, 1, 63, 0, 1), Scan({1}, 1, 63, 0, 1),
          Scan({0}, 6, 63, 0, 2), Scan({0}, 1, 63, 2, 1), Scan({0, 1, 2}, 0, 0, 1, 0), Scan({2}, 1, 63, 1, 0),
          Scan({1}, 1, 63, 1, 0)}},
        {"no chroma AC", {Scan({0, 1, 2}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 0)}},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.name);
        libjpeg::Options options;
        options.script = s.script;
        const std::string whole = libjpeg::Encode(options);
        ASSERT_FALSE(whole.empty());
        EXPECT_TRUE(LoadsAsDecoded(whole, dir));
        EXPECT_NE(ImageProblem::kNone, Refusal(whole.substr(0, whole.size() - 2), dir));
    }
}

// A progressive scan script that leaves out one component's DC scan is
// refused: that component has no picture at all.
TEST(JpegScans, AFileWithoutOneComponentsDcScanIsRefused)
{
    ScratchDir dir;
    libjpeg::Options options;
    options.script = {Scan({0, 2}, 0, 0, 0, 0), Scan({1}, 0, 0, 0, 0), Scan({0}, 1, 63, 0, 0),
                      Scan({1}, 1, 63, 0, 0), Scan({2}, 1, 63, 0, 0)};
    const std::string whole = libjpeg::Encode(options);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(LoadsAsDecoded(whole, dir));
    // The second scan, Cb's DC, runs from its header to the third's.
    const size_t second = whole.find("\xFF\xDA", whole.find("\xFF\xDA") + 2);
    const size_t third = whole.find("\xFF\xDA", second + 2);
    ASSERT_NE(std::string::npos, third);
    const std::string without = whole.substr(0, second) + whole.substr(third);
    EXPECT_EQ(ImageProblem::kDataMissing, Refusal(without, dir));
}

// A progressive JPEG of 1.4 KB whose frame claims 30000 x 30000 pixels is
// refused as too large before any library reads its header (which would
// allocate every coefficient): the child's peak stays near a small file's.
TEST(JpegScans, AFrameClaimingMoreThanTheCapIsRefusedWithoutItsMemory)
{
    ScratchDir dir;
    libjpeg::Options options;
    options.progressive = true;
    const std::string whole = libjpeg::Encode(options);
    const size_t frame = whole.find("\xFF\xC2");
    ASSERT_NE(std::string::npos, frame);
    std::string huge = whole;
    for (size_t at : {frame + 5, frame + 7}) huge[at] = static_cast<char>(30000 >> 8), huge[at + 1] = static_cast<char>(30000 & 0xFF);
    WriteBytes(dir.File("small.jpg"), whole);
    WriteBytes(dir.File("huge.jpg"), huge);
    const ChildLoad small = LoadInChild(dir.File("small.jpg"), 60.0);
    const ChildLoad big = LoadInChild(dir.File("huge.jpg"), 60.0);
    ASSERT_TRUE(small.ended && small.loaded);
    ASSERT_TRUE(big.ended);
    EXPECT_FALSE(big.loaded);
    EXPECT_EQ(ImageProblem::kTooLarge, big.problem);
    EXPECT_LT(big.peakBytes, small.peakBytes + (32ll << 20));
    // The set read's sizing never hands that frame to a library either: this
    // process's peak stays where it was.
    struct rusage before = {}, after = {};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(-1, MapFileReadBytes(dir.File("huge.jpg")));
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes";
    EXPECT_GT(MapFileReadBytes(dir.File("small.jpg")), 61 * 43 * 3 - 1);
}
