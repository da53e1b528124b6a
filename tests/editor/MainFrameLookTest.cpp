// The main window as it looks on each page with a small set in it: the
// pictures show where the refresh puts them, and the lists draw their rows.
// LANTERRA_SHOTS=<folder> saves a screenshot of each page there.
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include <cmath>
#include <cstdlib>

using namespace testsupport;

namespace {

// A picture w x h: a sky that darkens upwards over a green-brown ground,
// with a sun; `tint` shifts the hue so the pages differ.
wxBitmap LandscapePicture(int w, int h, int tint)
{
    wxImage image(w, h);
    unsigned char* p = image.GetData();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) {
            const double t = double(y) / h;
            const double sun = std::exp(-(std::pow(x - w * 0.7, 2) + std::pow(y - h * 0.3, 2)) / (0.002 * w * w));
            if (t < 0.55) {
                p[0] = static_cast<unsigned char>(std::min(255.0, 60 + 120 * t + tint + 195 * sun));
                p[1] = static_cast<unsigned char>(std::min(255.0, 110 + 160 * t + 145 * sun));
                p[2] = static_cast<unsigned char>(std::min(255.0, 190 + 60 * t - tint + 65 * sun));
            } else {
                p[0] = static_cast<unsigned char>(70 + 40 * (1 - t) + tint / 2);
                p[1] = static_cast<unsigned char>(90 + 50 * (1 - t));
                p[2] = static_cast<unsigned char>(40);
            }
        }
    return wxBitmap(image);
}

void Shoot(int page)
{
    const char* folder = std::getenv("LANTERRA_SHOTS");
    if (!folder) return;
    const wxString path = wxFileName(folder, wxString::Format("page%d.png", page)).GetFullPath();
    const wxString command = "import -window root \"" + path + "\"";
    EXPECT_EQ(std::system(command.utf8_str()), 0) << path;
}

} // namespace

using MainFrameLook = SkinnedTest;

TEST_F(MainFrameLook, EachPageShowsItsPictureAndControls)
{
    ShownFrame frame;

    // A set as the reader and the image loader would leave it.
    frame->m_header.Name = "Bergsee Morning";
    frame->m_header.ICOfile = "icon.png";
    frame->m_header.iconLoaded = 1;
    frame->m_header.iconWidth = 250;
    frame->m_header.iconHeight = 250;
    frame->m_previewBitmaps[0] = LandscapePicture(250, 250, 0);
    for (int map = 0; map < 3; ++map) {
        frame->m_maps[map].file = "map.hdr";
        frame->m_maps[map].loaded = 1;
        frame->m_previewBitmaps[map + 2] = LandscapePicture(500, 250, 20 * map);
    }
    PageButton* tabs[] = {frame->m_iconTab, frame->m_backgroundTab, frame->m_environmentTab,
                              frame->m_reflectionTab, frame->m_platesTab};
    for (int k = 0; k < 5; ++k) tabs[k]->SetBitmapLabel(LandscapePicture(50, 50, 15 * k));
    frame->m_hasSun = 1;
    LightRecord sun;
    sun.red = 255;
    sun.green = 240;
    sun.blue = 200;
    sun.multiplier = 1.4;
    sun.u = 0.7;
    sun.v = 0.3;
    frame->m_lightCanvas->AddLight(sun);
    LightRecord sky;
    sky.name = "Light";
    sky.blue = 255;
    sky.multiplier = 0.3;
    sky.u = 0.2;
    sky.v = 0.1;
    frame->m_lightCanvas->AddLight(sky);
    PlateRecord plate;
    plate.file = "pier.jpg";
    plate.hFov = 50.0;
    frame->m_plateCanvas->AddPlate(plate);
    frame->Refresh();
    Pump(100);

    const int pages[] = {ID_TAB_ICON, ID_TAB_BACKGROUND, ID_TAB_ENVIRONMENT, ID_TAB_REFLECTION, ID_TAB_PLATES};
    for (int k = 0; k < 5; ++k) {
        PressPage(frame.get(), pages[k]);
        Pump(250);
        const wxImage shot = Grab(frame.get());
        if (k < 4) {
            // The page's picture fills the big view from (90, 40).
            const wxBitmap& picture = frame->m_previewBitmaps[k == 0 ? 0 : k + 1];
            EXPECT_TRUE(frame->m_bigView->IsShown()) << k;
            EXPECT_EQ(frame->m_bigView->GetRect(), wxRect(wxPoint(90, 40), picture.GetSize())) << k;
            const wxImage expected = picture.ConvertToImage();
            const int x = 10, y = 200;
            EXPECT_NEAR(shot.GetRed(90 + x, 40 + y), expected.GetRed(x, y), 2) << k;
            EXPECT_NEAR(shot.GetGreen(90 + x, 40 + y), expected.GetGreen(x, y), 2) << k;
        } else {
            EXPECT_FALSE(frame->m_bigView->IsShown());
            EXPECT_TRUE(frame->m_plateView->IsShown());
        }
        Shoot(k);
    }
}
