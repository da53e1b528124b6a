// The material libraries and textures an object names beside itself.
#include "sets/ObjectFiles.h"

#include "tests/support/Fifos.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<wxString>;

// Checks which file names are taken from an object's text and from its material library, and that
// a large object is read without keeping its vertex lines. The table tests decode a literal into
// TextLines through this helper and pass it to the extractor, while the last test reads real
// files. Both extractors keep the order of first mention, drop repeats and accept plain names
// beside the object.
TextLines Lines(const std::string& text)
{
    TextLines lines;
    EXPECT_TRUE(DecodeText(text.data(), text.size(), lines));
    return lines;
}

// Blanks and tabs separate several names on one mtllib line. The keyword must match as a whole
// word, so mtllibx is passed over, and a name with a slash, a backslash or just ".." is dropped.
TEST(ObjectFiles, MaterialLibrariesOfAnObj)
{
    const struct
    {
        const char* what;
        const char* obj;
        Names want;
    } cases[] = {
        {"one", "# boat\r\nmtllib boat.mtl\r\nv 0 0 0\r\n", {"boat.mtl"}},
        {"several on a line, indented, tabs", "  mtllib\ta.mtl  b.mtl\nmtllib c.mtl\n", {"a.mtl", "b.mtl", "c.mtl"}},
        {"named twice", "mtllib a.mtl\nusemtl x\nmtllib a.mtl\n", {"a.mtl"}},
        {"not beside the object", "mtllib ../up.mtl\nmtllib /etc/x.mtl\nmtllib sub/in.mtl\nmtllib ..\n"
                                  "mtllib win\\path.mtl\n", {}},
        {"other keywords and comments", "# mtllib c.mtl\nmtllibx a.mtl\nusemtl b.mtl\nmtllib\n", {}},
        {"non-ASCII", "mtllib K\xC3\xB6ln.mtl\n", {wxString::FromUTF8("K\xC3\xB6ln.mtl")}},
    };
    for (const auto& c : cases) EXPECT_EQ(ObjMaterialLibraries(Lines(c.obj)), c.want) << c.what;
}

// Unlike mtllib, a texture statement has a single name that runs to the end of the line, so inner
// blanks stay and trailing ones go. Options must be skipped with their values, whose number
// varies: -s takes one number in one case and three in another. When the options use up the line,
// as in "map_Kd -s 1 1 1", there is no name.
TEST(ObjectFiles, TexturesOfAMaterialLibrary)
{
    const struct
    {
        const char* what;
        const char* mtl;
        Names want;
    } cases[] = {
        {"the map lines", "newmtl hull\nKd 1 1 1\nmap_Kd wood.png\nmap_Ks shine.png\nmap_d alpha.png\n",
         {"wood.png", "shine.png", "alpha.png"}},
        {"other texture statements, keywords in any case", "bump b.png\nDISP d.png\ndecal e.png\nrefl -type sphere r.png\n"
                                                           "Map_KD k.png\n",
         {"b.png", "d.png", "e.png", "r.png", "k.png"}},
        {"options before the name", "map_Kd -o 0.5 0.5 -s 2 -clamp on tex.png\nmap_bump -bm 0.3 bump.png\n"
                                    "map_Ka -mm 0 1 -t 1 2 3 -blendu off amb.png\n",
         {"tex.png", "bump.png", "amb.png"}},
        {"a name with spaces", "map_Kd  old wood.png \r\n", {"old wood.png"}},
        {"named twice", "map_Kd a.png\nmap_Ka a.png\n", {"a.png"}},
        {"not beside the object", "map_Kd textures/a.png\nmap_Kd ../b.png\nmap_Kd C:\\maps\\c.png\nmap_Kd /d.png\n", {}},
        {"no name and no texture", "map_Kd\nmap_Kd -s 1 1 1\nKd 0.5 0.5 0.5\n# map_Kd x.png\nmap_ y.png\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(MtlTextureFiles(Lines(c.mtl)), c.want) << c.what;
}

TEST(ObjectFiles, ReadsOnlyTheLibraryLinesOfALargeObject)
{
    testsupport::TempDir dir;
    std::string obj = "mtllib first.mtl\r\n";
    // More than one read piece of vertices, then a second library.
    for (int i = 0; i < 60000; ++i) obj += "v 0.125 0.250 0.500\r\n";
    // The last line has no line end. The file holds over 1.2 MB of vertices between the two
    // libraries, yet two lines are expected back, so the filtering happens while reading.
    obj += "mtllib second.mtl\nf 1 2 3";
    testsupport::PutFile(dir.File("big.obj"), obj);
    TextLines lines;
    ASSERT_TRUE(ReadObjMaterialLines(dir.File("big.obj"), lines));
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(ObjMaterialLibraries(lines), (Names{"first.mtl", "second.mtl"}));
    EXPECT_FALSE(ReadObjMaterialLines(dir.File("missing.obj"), lines));

    // A FIFO chosen as the object is refused at once, not waited on.
    const wxString fifo = dir.File("pipe.obj");
    ASSERT_TRUE(testsupport::MakeFifo(fifo.ToStdString()));
    // Starts as true so that the false below must come from the call itself.
    bool read = true;
    EXPECT_TRUE(testsupport::EndsWithoutWaitingOnFifos([&] { read = ReadObjMaterialLines(fifo, lines); },
                                                       {fifo.ToStdString()}));
    EXPECT_FALSE(read);
}

} // namespace
