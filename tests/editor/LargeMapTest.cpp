// A set whose background is a 16384 x 8192 map: it reads with every page
// ready, and the map reaches the plate view's panorama texture.
#include "editor/FrameIds.h"
#include "editor/MainFrame.h"
#include "imaging/ImageFiles.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/GLWindowGrab.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"

#include <gtest/gtest.h>

using namespace testsupport;
using LargeMap = SkinnedTest;

TEST_F(LargeMap, A16384By8192MapOpensAndReachesThePlateView)
{
    InitImageFileIO();
    TempDir dir;
    {
        // Grey 77 everywhere, as 8-bit grey: a small file for a large map.
        ImagePtr map(FreeImage_Allocate(16384, 8192, 8));
        ASSERT_TRUE(map);
        RGBQUAD* palette = FreeImage_GetPalette(map.get());
        for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
        for (int y = 0; y < 8192; ++y) std::fill_n(FreeImage_GetScanLine(map.get(), y), 16384, BYTE(77));
        ASSERT_TRUE(FreeImage_Save(FIF_JPEG, map.get(), dir.File("big.jpg").fn_str(), JPEG_QUALITYSUPERB));
    }
    PutFile(dir.File("set.ibl"), "[Header]\r\nName = \"Big\"\r\n\r\n[Background]\r\nBGfile = \"big.jpg\"\r\nBGmap = 1\r\n");
    ShownFrame f;
    f->ReadSetFile(dir.File("set.ibl"), dir.Path());
    const MapRecord& bg = f->m_maps[0];
    ASSERT_EQ(bg.loaded, 1);
    EXPECT_EQ(bg.imageWidth, 16384);
    EXPECT_EQ(bg.imageHeight, 8192);
    EXPECT_NEAR(bg.stats.mean, 77.0f / 255.0f, 2e-3f);
    ASSERT_TRUE(f->m_bgImage);
    EXPECT_EQ(FreeImage_GetWidth(f->m_bgImage.get()), 500u);
    EXPECT_EQ(FreeImage_GetHeight(f->m_bgImage.get()), 250u);

    PressPage(f.get(), ID_TAB_PLATES);
    Pump(300);
    EXPECT_EQ(f->m_plateView->panoramaLoaded, 1);
    f->m_plateView->Render();
    const GLWindowGrab shot(f->m_plateView);
    ASSERT_TRUE(shot.IsOk());
    ExpectRgbNear(shot.At(250, 125), (Rgb{77, 77, 77}), 3, "centre of the panorama");
}
