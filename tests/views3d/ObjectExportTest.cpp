// The object export without a window: mesh values from their definition,
// golden lines of the OBJ and MTL texts, the file names and their checks, and
// the files as written.
#include "tests/support/TestSupport.h"
#include "views3d/ObjectExport.h"

#include "imaging/AtomicFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// 64 cells need 65 points a side, as the last column closes the seam: 65 * 65 = 4225 points and 64
// * 64 = 4096 faces, the counts the file tests expect.
const int kRow = kObjectMeshCells + 1;

// Points lie row by row. Row 0 is the zenith, row 32 the horizon and row 64 the ground centre; j
// runs once round the axis.
const ObjectMeshPoint& At(const std::vector<ObjectMeshPoint>& mesh, int i, int j) { return mesh[size_t(i * kRow + j)]; }

// Index of the first line equal to `text`, or -1.
int Find(const std::vector<wxString>& lines, const wxString& text)
{
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == text) return int(k);
    return -1;
}

int CountPrefix(const std::vector<wxString>& lines, const wxString& prefix)
{
    int count = 0;
    for (const wxString& line : lines) count += line.StartsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

TEST(ObjectMesh, DomeGroundAndTextureRowsFollowTheShape)
{
    ObjectShape flat;
    const std::vector<ObjectMeshPoint> mesh = ObjectMesh(flat);
    ASSERT_EQ(mesh.size(), size_t(kRow * kRow));
    // Zenith, horizon, ground centre; the seam column repeats column 0.
    EXPECT_NEAR(At(mesh, 0, 0).z, 1.0, 1e-7);
    // Row 16 is half of the 32 dome rows, so 45 degrees from the zenith. Column 16 of 64 is a
    // quarter turn, which moves the radius from x to y.
    EXPECT_NEAR(At(mesh, 16, 0).x, std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(At(mesh, 16, 0).z, std::cos(M_PI / 4), 1e-6);
    EXPECT_NEAR(At(mesh, 16, 16).y, std::sin(M_PI / 4), 1e-6);
    EXPECT_NEAR(At(mesh, 32, 0).x, 1.0, 1e-9);
    EXPECT_EQ(At(mesh, 32, 0).z, 0.0);
    EXPECT_NEAR(At(mesh, 64, 5).x, 0.0, 1e-9);
    EXPECT_NEAR(At(mesh, 10, 64).x, At(mesh, 10, 0).x, 1e-6);
    EXPECT_EQ(At(mesh, 10, 64).u, 1.0);
    EXPECT_EQ(At(mesh, 10, 32).u, 0.5);

    // The shape's values are slide S, bulge and persp. Below the horizon t = (row - 32) / 32 goes
    // from 0 to 1: with even ground the radius is 1 - t and v is (1 - S) * (1 - t), so row 40 at S
    // 0.5 gives 0.75 and 0.375. Full bulge makes the radius the squared sine of row * pi / 64, so
    // row 48 keeps 0.5 while row 40 rises to about 0.854. With persp 1 the texture has gone 0.0625
    // of the way at row 48 instead of 0.5, so v is 0.46875.
    struct Case
    {
        const char* what;
        ObjectShape shape;
        int row;
        double radius; // at column 0 (x), NaN to skip
        double v;
    } cases[] = {
        {"even ground, half way", {0.5, 0.0, 0.0}, 48, 0.5, 0.25},
        {"bulged ground, half way", {0.5, 1.0, 0.0}, 48, 0.5, 0.25},
        {"even ground, a quarter in", {0.5, 0.0, 0.0}, 40, 0.75, 0.375},
        {"bulged ground, a quarter in", {0.5, 1.0, 0.0}, 40, std::pow(std::sin(5 * M_PI / 8), 2), 0.375},
        {"squeezed towards the horizon", {0.5, 0.0, 1.0}, 48, 0.5, 1 - (0.5 + 0.0625 * 0.5)},
        {"dome row at S 0.5", {0.5, 0.0, 0.0}, 16, NAN, 0.75},
        {"horizon at S 0.5", {0.5, 0.0, 0.0}, 32, 1.0, 0.5},
        {"horizon at S 0.3", {0.3, 0.0, 0.0}, 32, 1.0, 0.7},
        {"ground centre", {0.3, 0.5, 0.5}, 64, 0.0, 0.0},
        {"S above 1 stops at the horizon", {1.001, 0.0, 0.0}, 32, 1.0, 0.0},
        {"S 0 is a sliver", {0.0, 0.0, 0.0}, 32, 1.0, 0.9999},
    };
    for (const Case& c : cases) {
        const std::vector<ObjectMeshPoint> m = ObjectMesh(c.shape);
        if (!std::isnan(c.radius)) {
            EXPECT_NEAR(At(m, c.row, 0).x, c.radius, 1e-6) << c.what;
        }
        // S is kept inside its range: 1.001 gives v 0 rather than -0.001, and 0 gives 0.9999
        // rather than 1.
        EXPECT_NEAR(At(m, c.row, 7).v, c.v, 1e-6) << c.what;
        for (const ObjectMeshPoint& p : m) ASSERT_GE(p.v, 0.0) << c.what;
    }
}

TEST(ObjectExport, ObjectFileGoldenLines)
{
    const std::vector<wxString> lines = ObjectFileLines("sky_OBJ.obj", ObjectShape());
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "# Lanterra 1.2: export map as object");
    EXPECT_EQ(lines[1], "mtllib sky_OBJ.mtl");
    EXPECT_EQ(lines[2], "v 0.000000 1.000000 0.000000 ");
    EXPECT_EQ(CountPrefix(lines, "v "), 4225);
    EXPECT_EQ(CountPrefix(lines, "vt "), 4225);
    EXPECT_EQ(CountPrefix(lines, "f "), 4096);
    // Two header lines, the points, the texture points, two usemtl lines, one smoothing line and
    // the faces: 12551 in all.
    EXPECT_EQ(lines.size(), 2u + 4225 + 4225 + 2 + 1 + 4096);

    const int vt = Find(lines, "vt 0.000000 1.000000 ");
    ASSERT_EQ(vt, 2 + 4225);
    EXPECT_EQ(lines[size_t(vt + 32 * kRow)], "vt 0.000000 0.500000 ") << "horizon row at S 0.5";
    EXPECT_EQ(lines[size_t(vt + 32 * kRow + 32)], "vt 0.500000 0.500000 ");
    // Ground point of row 48, column 16, in the file's frame (second axis up).
    EXPECT_EQ(lines[size_t(2 + 48 * kRow + 16)], "v -0.000000 0.000000 0.500000 ");

    const int sphere = Find(lines, "usemtl OBSphere");
    ASSERT_EQ(sphere, vt + 4225);
    EXPECT_EQ(lines[size_t(sphere + 1)], "s 1");
    // OBJ indices count from 1, so the point at row i, column j is i * 65 + j + 1. The first cell
    // is (1,0), (1,1), (0,1), (0,0): 66, 67, 2, 1. Points and texture points share the order, so
    // both numbers of a pair agree.
    EXPECT_EQ(lines[size_t(sphere + 2)], "f 66/66 67/67 2/2 1/1");
    const int ground = Find(lines, "usemtl OBGround");
    // 32 dome rows of 64 cells give 2048 faces after the usemtl and s lines. The ground starts at
    // row 32, whose first point is 32 * 65 + 1 = 2081.
    ASSERT_EQ(ground, sphere + 2 + 2048);
    EXPECT_EQ(lines[size_t(ground + 1)], "f 2146/2146 2147/2147 2082/2082 2081/2081");
    EXPECT_EQ(lines.back(), "f 4224/4224 4225/4225 4160/4160 4159/4159");
}

TEST(ObjectExport, MaterialFileBlocks)
{
    const std::vector<wxString> want = {
        "# Lanterra 1.2: export map as object",
        "newmtl OBSphere", "Ns 96.0", "Ka 1.000000 1.000000 1.000000", "Ke 1.000000 1.000000 1.000000",
        "Kd 0.00000 0.00000 0.00000", "Ks 0.000000 0.000000 0.000000", "Ki 1.000000 1.000000 1.000000",
        "Ni 1.000000", "d 1.000000", "Tr 0", "Tf 1 1 1", "illum 1", "map_Ka ./sky.hdr", "",
        "newmtl OBGround", "Ns 96.0", "Ka 1.000000 1.000000 1.000000", "Ke 1.000000 1.000000 1.000000",
        "Kd 0.00000 0.00000 0.00000", "Ks 0.000000 0.000000 0.000000", "Ki 1.000000 1.000000 1.000000",
        "Ni 1.000000", "d 1.000000", "Tr 0", "Tf 1 1 1", "illum 1", "map_Ka ./sky.hdr"};
    EXPECT_EQ(MaterialFileLines("sky.hdr"), want);
}

TEST(ObjectExport, NamesFromTheMapAndTheirChecks)
{
    // Only the last extension is dropped: a.b.exr keeps a.b. In .hdr nothing stands before the
    // dot, so the whole name is kept.
    struct Name
    {
        wxString map, object, material;
    } names[] = {
        {"sky.hdr", "sky_OBJ.obj", "sky_OBJ.mtl"},
        {"sky.tiff", "sky_OBJ.obj", "sky_OBJ.mtl"},
        {"abc", "abc_OBJ.obj", "abc_OBJ.mtl"},
        {"a.b.exr", "a.b_OBJ.obj", "a.b_OBJ.mtl"},
        {".hdr", ".hdr_OBJ.obj", ".hdr_OBJ.mtl"},
        {wxString::FromUTF8("\xc3\x9clm.hdr"), wxString::FromUTF8("\xc3\x9clm_OBJ.obj"),
         wxString::FromUTF8("\xc3\x9clm_OBJ.mtl")},
    };
    for (const Name& n : names) {
        EXPECT_EQ(DefaultObjectName(n.map), n.object) << n.map;
        EXPECT_EQ(MaterialFileName(n.object), n.material) << n.map;
    }
    EXPECT_EQ(MaterialFileName("myobject"), "myobject.mtl");

    // The empty entry must not match the empty name, which has to be reported as NotOneComponent.
    const std::vector<wxString> setFiles = {"sky.hdr", "sky_env.hdr", "", "icon.jpg", "set.ibl", "plate.mtl"};
    struct Check
    {
        wxString name;
        ObjectNameCheck want;
    } checks[] = {
        {"sky_OBJ.obj", ObjectNameCheck::Usable},
        {"my_object", ObjectNameCheck::Usable},
        {"a b.obj", ObjectNameCheck::BlankOrQuote},
        {"   ", ObjectNameCheck::BlankOrQuote},
        {"tab\tname.obj", ObjectNameCheck::BlankOrQuote},
        {"say \"hi\".obj", ObjectNameCheck::BlankOrQuote},
        {"", ObjectNameCheck::NotOneComponent},
        {"../sky_OBJ.obj", ObjectNameCheck::NotOneComponent},
        {"sub/sky.obj", ObjectNameCheck::NotOneComponent},
        {".", ObjectNameCheck::NotOneComponent},
        {"..", ObjectNameCheck::NotOneComponent},
        {"sky.hdr", ObjectNameCheck::SetFile},
        {"set.ibl", ObjectNameCheck::SetFile},
        {"plate.obj", ObjectNameCheck::SetFile}, // its material would replace plate.mtl
        {"sky_OBJ.mtl", ObjectNameCheck::SameAsMaterial},
    };
    for (const Check& c : checks) {
        EXPECT_EQ(CheckObjectName(c.name, setFiles), c.want) << c.name;
        EXPECT_EQ(ObjectNameMessage(c.want, c.name).empty(), c.want == ObjectNameCheck::Usable) << c.name;
    }
}

TEST(ObjectExport, FilesWrittenWithCrLfAndReadBack)
{
    testsupport::TempDir dir;
    ObjectShape shape;
    shape.slide = 0.25;
    ASSERT_EQ(WriteObjectFiles(dir.Path(), "sky_OBJ.obj", "sky.hdr", shape), ObjectFilesWritten::Both);
    const std::string obj = testsupport::FileBytes(dir.File("sky_OBJ.obj"));
    const std::string mtl = testsupport::FileBytes(dir.File("sky_OBJ.mtl"));
    ASSERT_FALSE(obj.empty());
    // rfind with position 0 looks at the start only, so 0 means that the file begins with this
    // text.
    EXPECT_EQ(obj.rfind("# Lanterra 1.2: export map as object\r\nmtllib sky_OBJ.mtl\r\nv 0.000000 1.000000 0.000000 \r\n", 0),
              0u);
    EXPECT_EQ(mtl.rfind("# Lanterra 1.2: export map as object\r\nnewmtl OBSphere\r\n", 0), 0u);
    EXPECT_NE(mtl.find("illum 1\r\nmap_Ka ./sky.hdr\r\n\r\nnewmtl OBGround\r\n"), std::string::npos);

    // Read back as a reader would: every line ends in CR LF; count the records.
    int v = 0, vt = 0, f = 0, lf = 0;
    size_t start = 0;
    for (size_t end; (end = obj.find('\n', start)) != std::string::npos; start = end + 1, ++lf) {
        // At least the CR must stand before the LF; this also keeps end - 1 from reaching below
        // the line's start.
        ASSERT_GT(end, start);
        ASSERT_EQ(obj[end - 1], '\r') << "line " << lf;
        const std::string line = obj.substr(start, end - 1 - start);
        v += line.rfind("v ", 0) == 0;
        vt += line.rfind("vt ", 0) == 0;
        f += line.rfind("f ", 0) == 0;
    }
    EXPECT_EQ(start, obj.size()) << "the last line ends too";
    EXPECT_EQ(v, 4225);
    EXPECT_EQ(vt, 4225);
    EXPECT_EQ(f, 4096);
    EXPECT_NE(obj.find("\r\nvt 0.000000 0.750000 \r\n"), std::string::npos) << "horizon at S 0.25";

    // No folder to write into: nothing written, and the result says so.
    EXPECT_EQ(WriteObjectFiles(dir.File("missing"), "sky_OBJ.obj", "sky.hdr", shape), ObjectFilesWritten::None);
    EXPECT_EQ(WriteObjectFiles(dir.Path(), "../escape.obj", "sky.hdr", shape), ObjectFilesWritten::None);
    EXPECT_TRUE(testsupport::FileBytes(dir.File("../escape.obj")).empty());

    // A failure at any step leaves the older files as they were.
    testsupport::PutFile(dir.File("sky_OBJ.mtl"), "an older material");
    const auto before = testsupport::FolderSnapshot(dir.Path());
    int steps = 0;
    // Each round lets the hook fail one step later. Writing, moving aside and putting in place
    // take six steps for two files, so rounds 1 to 6 fail and round 7 gets through.
    for (int failing = 1; failing < 10; ++failing) {
        int attempts = 0;
        g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
        const ObjectFilesWritten written = WriteObjectFiles(dir.Path(), "sky_OBJ.obj", "sky.hdr", shape);
        // The hook holds references to locals of this round, so it is cleared before an assertion
        // can leave the test.
        g_fileBatchFault = nullptr;
        if (written == ObjectFilesWritten::Both) {
            steps = failing;
            break;
        }
        ASSERT_TRUE(testsupport::FolderSnapshot(dir.Path()) == before) << failing;
    }
    EXPECT_EQ(steps, 7) << "two files written, both older ones moved aside, both put in place";
}
