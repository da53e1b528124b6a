// The img folder the build makes holds every picture the program loads.
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "widgets/SkinBitmaps.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/filename.h>

namespace {

// Checks the picture files in the build's img folder against the names and pixel sizes the program
// relies on. Each test gets the folder path from ImgFolder, which ends in a separator so that a
// bare file name can be appended. The tests share no state and can run in any order.
wxString ImgFolder() { return wxString(LANTERRA_BUILD_DIR) + g_pathSeparator + "img" + g_pathSeparator; }

TEST(SkinFiles, EverySkinPathNamesAnExistingFile)
{
    const wxString kImg = ImgFolder();
    for (int i = 0; i < SkinBitmaps::kLoadCount; ++i) {
        const wxString path = SkinBitmaps::PathAt(kImg, i);
        EXPECT_TRUE(wxFileName::FileExists(path)) << path;
        // Name and path of one index must agree, so the two lookups cannot drift apart.
        EXPECT_EQ(path, kImg + SkinBitmaps::NameAt(i) + ".png");
    }
}

TEST(SkinFiles, IconsAboutPictureAndWorldMapArePresent)
{
    const wxString kImg = ImgFolder();
    // The size is both part of the name and the expected side: 16 means lanterra16.png with 16 x
    // 16 pixels.
    for (int size : {16, 32, 48, 64}) {
        wxBitmap icon(kImg + wxString::Format("lanterra%d.png", size), wxBITMAP_TYPE_PNG);
        // Stops here on a failed load, since an invalid bitmap has no size to ask for.
        ASSERT_TRUE(icon.IsOk()) << size;
        EXPECT_EQ(icon.GetWidth(), size);
        EXPECT_EQ(icon.GetHeight(), size);
    }
    wxBitmap about(kImg + "about.png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(about.IsOk());
    EXPECT_EQ(about.GetWidth(), 350);
    EXPECT_EQ(about.GetHeight(), 450);
    // The map is checked for presence alone; it is not decoded.
    EXPECT_TRUE(wxFileName::FileExists(kImg + "earthmap.jpg"));
}

TEST(SkinFiles, PicturesFitTheControlsThatDrawThem)
{
    const wxString kImg = ImgFolder();
    struct Size { const char* name; int w, h; };
    // Sizes fixed by the controls: 15-pixel popups, check boxes and small
    // buttons, 22 x 22 light switches, the 21 x 8 coordinates button.
    const Size sizes[] = {{"popupbutton", 15, 15}, {"filebutton", 15, 15}, {"cboxon", 15, 15},
                          {"setbutton", 15, 15},   {"histooff", 15, 15},   {"bearth", 15, 15},
                          {"buttime", 15, 15},     {"prevmakebutton", 15, 15}, {"no1", 15, 15},
                          {"llbuttonoff", 22, 22}, {"lbuttonauto", 22, 22}, {"llbuttonmouseon", 22, 22},
                          {"butdegree", 21, 8}};
    for (const Size& s : sizes) {
        wxBitmap bmp(kImg + s.name + ".png", wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(bmp.IsOk()) << s.name;
        EXPECT_EQ(bmp.GetWidth(), s.w) << s.name;
        EXPECT_EQ(bmp.GetHeight(), s.h) << s.name;
    }
}

} // namespace
