// The area-light export's files: names from the chosen path, the OBJ and MTL
// texts of two planes against text written out here, and the files on disk
// with their CR LF lines and EXR textures read back.
#include "lights/AreaLightExport.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "tests/support/TestSupport.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using testsupport::FileBytes;
using testsupport::FolderSnapshot;
using testsupport::TempDir;

namespace {

// "v x y z " of pixel corner (x, y) on a w x h map: the point at longitude
// 2 pi x / w and polar angle pi y / h, y up.
wxString Vertex(int x, int y, int w, int h)
{
    const double pi = std::acos(-1.0);
    const double theta = 2 * pi * x / w, phi = pi * y / h;
    char line[128];
    // The line ends in a space, which the comparison counts too. For corner (0, 0) sin(phi) is 0
    // and -cos(theta) is -1, so the product is minus zero and prints as "-0.000000"; the signs in
    // this formula therefore matter even where the value is zero.
    std::snprintf(line, sizeof line, "v %f %f %f ", -std::cos(theta) * std::sin(phi), std::cos(phi),
                  std::sin(theta) * std::sin(phi));
    return line;
}

// Eleven lines for each material, fixed except for the first and the last, which carry the plane's
// index. The map_Ka path is relative and uses the same test_0.exr, test_1.exr names under which
// the texture files are read back below.
std::vector<wxString> MaterialLines(int i)
{
    return {wxString::Format("newmtl Material_%d", i),
            "Ns 96.078431",
            "Ka 0.000000 0.000000 0.000000",
            "Ke 1.000000 1.000000 1.000000",
            "Kd 0.00000 0.00000 0.00000",
            "Ks 0.000000 0.000000 0.000000",
            "Ki 1.000000 1.000000 1.000000",
            "Ni 1.000000",
            "d 1.000000",
            "illum 2",
            wxString::Format("map_Ka ./test_%d.exr", i)};
}

// Joining the lines into one string makes a missing or extra line fail the comparison as well.
// Both sides pass through here, so the CR LF added says nothing about the exporter's own line
// ends; those are checked on the written files.
std::string Joined(const std::vector<wxString>& lines)
{
    std::string text;
    for (const wxString& line : lines) text += line.ToStdString() + "\r\n";
    return text;
}

} // namespace

TEST(AreaLightExport, FileNamesFromTheChosenPath)
{
    struct Case
    {
        const char* chosen;
        const char* obj;
        const char* mtl;
        const char* mtlName;
    };
    // An ".obj" ending is recognised in either case and kept as typed, while the MTL path swaps it
    // for ".mtl". Dots in folder names and earlier dots in the file name must not be taken for the
    // extension: "set.v2.obj" gives "set.v2".
    const Case cases[] = {
        {"/d/lights.obj", "/d/lights.obj", "/d/lights.mtl", "lights"},
        {"/d/lights", "/d/lights.obj", "/d/lights.mtl", "lights"},
        {"/d/LIGHTS.OBJ", "/d/LIGHTS.OBJ", "/d/LIGHTS.mtl", "LIGHTS"},  // no second ".obj"
        {"/d/x.objects/lights", "/d/x.objects/lights.obj", "/d/x.objects/lights.mtl", "lights"},
        {"/d/a.obj/lights", "/d/a.obj/lights.obj", "/d/a.obj/lights.mtl", "lights"},
        {"/d/set.v2.obj", "/d/set.v2.obj", "/d/set.v2.mtl", "set.v2"},
    };
    for (const Case& c : cases) {
        const AreaLightFiles files = AreaLightFileNames(c.chosen);
        EXPECT_EQ(files.objPath, c.obj) << c.chosen;
        EXPECT_EQ(files.mtlPath, c.mtl) << c.chosen;
        EXPECT_EQ(files.mtlName, c.mtlName) << c.chosen;
        EXPECT_EQ(files.folder, wxString(c.chosen).BeforeLast('/')) << c.chosen;
    }
}

TEST(AreaLightExport, TextsOfTwoPlanes)
{
    // A plane is its top left corner x0, y0 and its size dx, dy in map pixels. {4, 1, 3, 2} thus
    // has the corners (4, 1), (7, 1), (7, 3) and (4, 3), in the order in which the vertices are
    // written.
    const std::vector<AreaLightPlane> planes{{0, 0, 2, 2}, {4, 1, 3, 2}};
    const AreaLightTexts texts = BuildAreaLightTexts(planes, 8, 4, "lights");

    std::vector<wxString> obj{"# Lanterra 1.2: export Lights as area objs", "mtllib lights.mtl"};
    std::vector<wxString> mtl{"# Lanterra 1.2: export Lights as area objs"};
    const int corners[2][4][2] = {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{4, 1}, {7, 1}, {7, 3}, {4, 3}}};
    for (int i = 0; i < 2; ++i) {
        obj.push_back(wxString::Format("o LightPlane_%d", i));
        for (const auto& c : corners[i]) obj.push_back(Vertex(c[0], c[1], 8, 4));
        for (const char* vt : {"vt 0.000000 0.000000", "vt 1.000000 0.000000", "vt 1.000000 1.000000",
                               "vt 0.000000 1.000000"})
            obj.push_back(vt);
        obj.push_back(wxString::Format("usemtl Material_%d", i));
        for (const wxString& line : MaterialLines(i)) mtl.push_back(line);
    }
    // The loop leaves out the face lines. Two header lines, then ten for the first plane (name,
    // four v, four vt, usemtl) put its face at index 12; the second plane's face is last. Vertex
    // numbers run on through the file, so that one starts at 5.
    obj.insert(obj.begin() + 2 + 10, "f 1/1 2/2 3/3 4/4");
    obj.push_back("f 5/5 6/6 7/7 8/8");
    EXPECT_EQ(Joined(texts.obj), Joined(obj));
    EXPECT_EQ(Joined(texts.mtl), Joined(mtl));
    // The corner (4, 1) of an 8 x 4 map: longitude pi, a quarter down from the top.
    EXPECT_EQ(texts.obj[14], "v 0.707107 0.707107 0.000000 ");

    // Without planes the header lines remain: comment and mtllib in the OBJ, the comment alone in
    // the MTL.
    const AreaLightTexts none = BuildAreaLightTexts({}, 8, 4, "lights");
    EXPECT_EQ(none.obj.size(), 2u);
    EXPECT_EQ(none.mtl.size(), 1u);
}

TEST(AreaLightExport, WritesTheFilesAndTexturesIntoTheChosenFolder)
{
    TempDir dir;
    ImagePtr map(FreeImage_AllocateT(FIT_RGBF, 8, 4));
    // FreeImage counts scan lines from the bottom, so y = 3 is the map's top row and gets green 0.
    // Red holds the column, which lets each texture pixel tell where in the map it came from.
    for (int y = 0; y < 4; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(map.get(), y));
        for (int x = 0; x < 8; ++x) line[x] = FIRGBF{float(x), float(3 - y), 1.0f / 3};  // green = row from the top
    }
    const std::vector<AreaLightPlane> planes{{0, 0, 2, 2}, {5, 1, 3, 2}};
    const AreaLightFiles files = AreaLightFileNames(dir.File("lights.obj"));
    EXPECT_TRUE(ExistingAreaLightFiles(files, 2).empty());
    ASSERT_TRUE(WriteAreaLightFiles(map.get(), planes, files));

    // rfind with position 0 can match at the start alone, so a result of 0 means that the file
    // begins with this text.
    const std::string obj = FileBytes(dir.File("lights.obj"));
    EXPECT_EQ(obj.rfind("# Lanterra 1.2: export Lights as area objs\r\nmtllib lights.mtl\r\no LightPlane_0\r\n", 0), 0u);
    EXPECT_EQ(FileBytes(dir.File("lights.mtl")).rfind("# Lanterra 1.2: export Lights as area objs\r\nnewmtl", 0), 0u);
    for (int i = 0; i < 2; ++i) {
        ImagePtr texture = LoadImageFile(std::string(dir.File(wxString::Format("test_%d.exr", i)).fn_str()));
        ASSERT_TRUE(texture) << i;
        ASSERT_EQ(FreeImage_GetImageType(texture.get()), FIT_RGBF);
        ASSERT_EQ(int(FreeImage_GetWidth(texture.get())), planes[size_t(i)].dx);
        ASSERT_EQ(int(FreeImage_GetHeight(texture.get())), planes[size_t(i)].dy);
        const int h = planes[size_t(i)].dy;
        for (int k = 0; k < h; ++k) {
            const auto* line = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(texture.get(), h - 1 - k));
            EXPECT_EQ(line[0].red, float(planes[size_t(i)].x0));
            EXPECT_EQ(line[0].green, float(planes[size_t(i)].y0 + k));  // top row is map row y0
            EXPECT_EQ(line[0].blue, 1.0f / 3);  // full floats: a half cannot hold a third
        }
    }
    // Asked about three planes, it finds the OBJ, the MTL and two textures; test_2.exr was not
    // written and is not counted.
    EXPECT_EQ(ExistingAreaLightFiles(files, 3).size(), 4u);

    // A folder that does not exist: nothing written, and told.
    const AreaLightFiles nowhere = AreaLightFileNames(dir.File("missing/lights"));
    EXPECT_FALSE(WriteAreaLightFiles(map.get(), planes, nowhere));
}

// A failure at any step, a folder named like a texture, or a full disk:
// the export's folder holds what it held before, byte for byte.
TEST(AreaLightExport, AFailedExportLeavesTheFolderAsItWas)
{
    ImagePtr map(FreeImage_AllocateT(FIT_RGBF, 64, 32));
    const std::vector<AreaLightPlane> planes{{0, 0, 16, 16}, {30, 4, 20, 20}};
    TempDir dir;
    const AreaLightFiles files = AreaLightFileNames(dir.File("lights.obj"));
    testsupport::PutFile(dir.File("lights.obj"), "an older export");
    testsupport::PutFile(dir.File("mine.txt"), "the user's");
    const auto before = FolderSnapshot(dir.Path());
    int steps = 0;
    // Each round lets one later step fail: the hook counts its calls and returns true on call
    // number `failing`. The first round that outruns the steps succeeds and ends the loop; the
    // bound of 20 keeps a write that goes on failing from looping forever, and `steps` then stays
    // 0.
    for (int failing = 1; failing < 20; ++failing) {
        int attempts = 0;
        g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
        wxString failed;
        const bool written = WriteAreaLightFiles(map.get(), planes, files, &failed);
        // The hook is global and its lambda refers to this round's `attempts`, so it must be
        // cleared before the round ends.
        g_fileBatchFault = nullptr;
        if (written) {
            steps = failing;
            break;
        }
        EXPECT_FALSE(failed.empty()) << failing;
        ASSERT_EQ(FolderSnapshot(dir.Path()), before) << failing;
    }
    // 4 + 1 + 4 makes nine steps that can fail, so the tenth round is the first to succeed.
    EXPECT_EQ(steps, 10) << "four files written, the older OBJ moved aside, four put in place";

    // A folder where the second texture goes.
    TempDir other;
    const AreaLightFiles blocked = AreaLightFileNames(other.File("lights"));
    ASSERT_TRUE(wxFileName::Mkdir(other.File("test_1.exr")));
    const auto empty = FolderSnapshot(other.Path());
    wxString failed;
    EXPECT_FALSE(WriteAreaLightFiles(map.get(), planes, blocked, &failed));
    EXPECT_EQ(failed, other.File("test_1.exr"));
    EXPECT_EQ(FolderSnapshot(other.Path()), empty);

    testsupport::SmallFileSystem disk(1024 * 1024);
    if (disk.Path().empty()) GTEST_SKIP() << disk.Reason();
    // Noise, which the textures' compression cannot shrink.
    ImagePtr big(FreeImage_AllocateT(FIT_RGBF, 512, 256));
    // A fixed seed and wrapping unsigned arithmetic give the same noise on each run.
    unsigned seed = 1;
    for (int y = 0; y < 256; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(big.get(), y));
        for (int x = 0; x < 512; ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = FIRGBF{float(seed >> 8), float(seed & 0xffff), float(x * y)};
        }
    }
    const std::vector<AreaLightPlane> wide{{0, 0, 8, 8}, {0, 0, 200, 200}};
    // The 200 x 200 texture holds 200 * 200 * 12 = 480000 bytes of pixels against 65536 left free,
    // while the 8 x 8 one needs just 768.
    ASSERT_TRUE(disk.FillLeaving(64 * 1024));
    const auto full = FolderSnapshot(disk.Path());
    int error = 0;
    EXPECT_FALSE(WriteAreaLightFiles(big.get(), wide, AreaLightFileNames(disk.Path() + "/lights"), &failed, &error));
    EXPECT_EQ(ImageProblem::kNoSpace, WriteProblem(error)) << "the message tells the full disk";
    EXPECT_EQ(FolderSnapshot(disk.Path()), full);
}
