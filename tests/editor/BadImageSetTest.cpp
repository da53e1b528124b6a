// Sets whose every image is a damaged file: the main window reads them with
// no image taken from what the loader refuses, keeps running, and Save keeps
// every section and name.
#include "editor/MainFrame.h"
#include "sets/SetFileFormat.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <gtest/gtest.h>

#include "imaging/ImageFiles.h"
#include "tests/imaging/BadImageFiles.h"

#include <string>

using namespace badfiles;
using namespace testsupport;


namespace {

// Damages image files of several formats, names each one in a set file, and compares what the
// shown main window loads from that set with what the image loader accepts. The set is then saved
// and read back to see that no name was lost. This function builds the set text, with the same
// image in all six file entries, so one load exercises every place an image can be named here.
std::string SetNaming(const std::string& image)
{
    const std::string q = "\"" + image + "\"";
    return "[Header]\r\nICOfile = " + q + "\r\nName = \"Damaged\"\r\nPREVIEWfile = " + q +
           "\r\n\r\n[Background]\r\nBGfile = " + q + "\r\nBGmap = 1\r\n\r\n[Enviroment]\r\nEVfile = " + q +
           "\r\nEVmap = 1\r\n\r\n[Reflection]\r\nREFfile = " + q +
           "\r\nREFmap = 1\r\n\r\n[Plate1]\r\nPLATEfile = " + q + "\r\n\r\n";
}

} // namespace

using BadImageSet = SkinnedTest;

TEST_F(BadImageSet, DamagedImagesLoadAsNothingAndSaveKeepsEveryName)
{
    InitImageFileIO();
    TempDir dir;
    ShownFrame f;
    int tried = 0;
    for (const Format& format : Formats()) {
        const std::string valid = ValidFile(format, std::string(dir.File("valid").fn_str()));
        ASSERT_FALSE(valid.empty()) << format.name;
        for (const BadFile& bad : DamagedFiles(format, valid)) {
            SCOPED_TRACE(bad.name);
            const wxString image = dir.File(bad.name);
            PutFile(image, bad.bytes);
            // Some damaged files can still be decoded, so the loader's own answer decides what the
            // window is expected to show.
            const bool decodable = static_cast<bool>(LoadImageFile(std::string(image.fn_str())));
            const wxString set = dir.File("set.ibl");
            PutFile(set, SetNaming(bad.name));

            // The set holds bare file names, so the folder is passed along. One frame serves all
            // files, which means an image left over from an earlier set would be caught below.
            f->ReadSetFile(set, dir.Path());
            Pump(5);
            ++tried;
            EXPECT_EQ(f->m_header.iconLoaded, decodable ? 1 : 0);
            EXPECT_EQ(f->m_header.previewLoaded, decodable ? 1 : 0);
            for (const MapRecord& map : f->m_maps) {
                EXPECT_EQ(map.loaded, decodable ? 1 : 0);
                // The name must survive even when the image did not load, because saving writes it
                // out again.
                EXPECT_EQ(map.file, wxString(bad.name));
            }
            if (!decodable) {
                EXPECT_FALSE(f->m_bgImage);
                EXPECT_FALSE(f->m_envImage);
                EXPECT_FALSE(f->m_reflImage);
            }

            const wxString saved = dir.File("saved.ibl");
            ASSERT_TRUE(f->WriteSetFile(saved));
            SetFileData back;
            ASSERT_TRUE(LoadSetFile(saved, back));
            EXPECT_EQ(back.header.ICOfile, wxString(bad.name));
            for (const MapRecord& map : back.maps) EXPECT_EQ(map.file, wxString(bad.name));
            ASSERT_EQ(back.plates.size(), 1u);
            EXPECT_EQ(back.plates[0].file, wxString(bad.name));
        }
    }
    // Guards against passing without work: at least 56 damaged files must have gone through the
    // loops.
    EXPECT_GE(tried, 7 * 8);
}
