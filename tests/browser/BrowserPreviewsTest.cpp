// The browser's previews: the fitted size, the preview picture, the earth
// map's window around a place, and the show and view buttons under Xvfb.
#include "browser/BrowserDialog.h"
#include "browser/BrowserModal.h"
#include "browser/BrowserPreviews.h"
#include "imaging/ImageFiles.h"
#include "settings/ConfigValues.h"
#include "tests/imaging/FloatImageFixtures.h"
#include "tests/support/CollectionFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "lights/WorldMapDialog.h"
#include "views3d/SphereView.h"
#include "widgets/FullImageView.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

#include <cmath>
#include <functional>

using fixtures::PlaceMap;
using testsupport::Press;
using testsupport::Collection;
using testsupport::CrLfText;

namespace {

// A byte from a float channel as the preview defines it: x 255, capped, truncated.
int Byte(float v) { return int(std::min(255.0, std::max(0.0, double(v) * 255.0))); }

} // namespace

// PreviewFitSize scales by the tighter of 256 / w and 128 / h and drops the fraction: 800 x 600 is
// bound by its height, and 800 * 128 / 600 = 170.67 gives 170. 1000 x 3 would get a height of
// 0.77, so a side is held at 1 or more. A picture that already fits, such as 200 x 100, is not
// enlarged.
TEST(PreviewSize, FitsThe256By128FrameAndNeverVanishes)
{
    const struct { int w, h, fitW, fitH; } cases[] = {
        {1024, 512, 256, 128}, {600, 300, 256, 128}, {512, 512, 128, 128}, {800, 600, 170, 128},
        {200, 100, 200, 100},  {256, 128, 256, 128}, {257, 128, 256, 127}, {1000, 3, 256, 1},
        {3, 1000, 1, 128},     {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        PreviewFitSize(c.w, c.h, w, h);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
    }
}

TEST(PreviewPicture, UprightBytesOfTheFittedImage)
{
    // Two rows: scan line 1 (the top) bright, scan line 0 dim and over-bright.
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, 3, 2));
    FIRGBF* bottom = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), 0));
    FIRGBF* top = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), 1));
    for (int x = 0; x < 3; ++x) {
        top[x] = {0.9f, 0.5f, 0.25f};
        // 3.0 must stop at 255 instead of wrapping round in a byte, and -1.0 must become 0. 0.1 *
        // 255 = 25.5 is cut to 25, not rounded up.
        bottom[x] = {3.0f, 0.1f, -1.0f};
    }
    const wxImage small = PreviewPicture(image.get());
    ASSERT_TRUE(small.IsOk());
    EXPECT_EQ(small.GetSize(), wxSize(3, 2));
    EXPECT_EQ(testsupport::PixelAt(small, 1, 0), wxColour(Byte(0.9f), Byte(0.5f), Byte(0.25f)));
    EXPECT_EQ(testsupport::PixelAt(small, 1, 1), wxColour(255, Byte(0.1f), 0));

    // The pixels are left unset because only the size is looked at.
    ImagePtr wide(FreeImage_AllocateT(FIT_RGBF, 1000, 3));
    const wxImage strip = PreviewPicture(wide.get());
    EXPECT_EQ(strip.GetSize(), wxSize(256, 1));
    EXPECT_FALSE(PreviewPicture(nullptr).IsOk());
}

TEST(LocationPicture, ShowsTheEngineWindowAroundThePlace)
{
    // The expected values below read a pixel's place from its colour: red is the row modulo 256,
    // green the column modulo 256, blue the column / 256. Window pixel (5, 40) is column 1413 and
    // row 232, so it must be (232, 133, 5). The added half keeps the truncation from slipping to
    // the number below.
    const ImagePtr map = PlaceMap();
    const wxImage window = LocationPicture(map.get(), 45.0f, 90.0f);
    ASSERT_TRUE(window.IsOk());
    ASSERT_EQ(window.GetSize(), wxSize(256, 128));
    // Map column 1408 + i, row 192 + j from the top at window pixel (i, j).
    EXPECT_EQ(testsupport::PixelAt(window, 5, 40), wxColour(Byte((232 % 256 + 0.5f) / 255.0f),
                                                           Byte((1413 % 256 + 0.5f) / 255.0f),
                                                           Byte((1413 / 256 + 0.5f) / 255.0f)));
    // The place itself is the middle of the window, map column 1408 + 128 = 1536 and row 192 + 64
    // = 256, and the red mark covers the map's own colour there.
    EXPECT_EQ(testsupport::PixelAt(window, 128, 64), wxColour(255, 0, 0));
    EXPECT_FALSE(LocationPicture(nullptr, 0.0f, 0.0f).IsOk());
}

namespace {

class Previews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::UseBuiltSkins());
        testsupport::ResetConfiguration();
        // The folders, the files and the earth map are in place before the dialog is created,
        // because nothing in SetUp asks it to scan again.
        g_collectionFolders = {c.Folder()};
        g_currentCollectionFolder = c.Folder();
        c.AddSet("a", "a.ibl",
                 CrLfText({"Name = \"A\"", "ICOfile = \"icon.png\"", "PREVIEWfile = \"prev.jpg\"",
                           "BGfile = \"bg.hdr\"", "BGmap = 1", "REFfile = \"refl.jpg\"", "GEOlat = 45",
                           "GEOlong = 90"}));
        // The pictures differ in size and colour so that a test can tell which one is in the
        // frame. The icon and the reflection fit and keep their size, while the 600 x 300 preview
        // shrinks to 256 x 128.
        testsupport::WriteImage(c.SetFolder("a") + "/icon.png", 100, 50, FIF_PNG, 200, 0, 0);
        testsupport::WriteImage(c.SetFolder("a") + "/prev.jpg", 600, 300, FIF_JPEG, 0, 200, 0);
        testsupport::WriteImage(c.SetFolder("a") + "/refl.jpg", 40, 20, FIF_JPEG, 0, 0, 200);
        ImagePtr bg(FreeImage_AllocateT(FIT_RGBF, 1024, 512));
        SaveImage(bg.get(), std::string((c.SetFolder("a") + "/bg.hdr").fn_str()), FIF_HDR);
        wxFileName::Mkdir(c.Parent() + "/img");
        testsupport::WriteImage(c.Parent() + "/img/earthmap.jpg", 512, 256, FIF_JPEG, 10, 60, 200);
        MyBD::SetImageFolder(c.Parent() + "/img");

        UiServices fakes;
        fakes.showMessage = [this](wxWindow*, MessageKind, const wxString& text, const wxString&) {
            messages.push_back(text);
        };
        InstallUiServices(fakes);
        // The runner takes the place of ShowModal: it notes the title, lets the test inspect the
        // dialog and answers OK at once. What onViewer stores is therefore ready when Press
        // returns.
        SetBrowserModalRunner([this](wxDialog& dialog) {
            viewers.push_back(dialog.GetTitle());
            if (onViewer) onViewer(dialog);
            return int(wxID_OK);
        });
        b = new MyBD(nullptr, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600), wxDEFAULT_DIALOG_STYLE,
                     "dialogBox");
        b->Move(20, 20);
        b->Show();
        testsupport::Pump(120);
        // Selects the first row, which the show buttons work on. The events are pumped first so
        // that the window can take the click.
        testsupport::Input().ClickAt(b->list, 150, 30);
    }
    void TearDown() override
    {
        SetBrowserModalRunner(nullptr);
        InstallUiServices(UiServices());
        MyBD::SetImageFolder(wxString());
        // Destroying a top-level window is put off until events are handled, hence the pump after
        // it.
        b->Destroy();
        testsupport::Pump(20);
        SetConfigurationDefaults();
    }

    wxSize Shown() const
    {
        // A hidden frame and a frame without a valid picture both give the default size, so
        // comparing with wxSize() asks whether nothing is shown.
        return b->previewFrame->IsShown() && b->previewFrame->Picture().IsOk() ? b->previewFrame->Picture().GetSize()
                                                                                : wxSize();
    }
    bool Views() const { return b->viewFlatButton->IsShown() && b->view3DButton->IsShown(); }

    Collection c;
    MyBD* b = nullptr;
    std::vector<wxString> messages, viewers;
    // Left empty, it means that a viewer is only recorded. A test sets it to look into the dialog
    // while that exists.
    std::function<void(wxDialog&)> onViewer;
};

} // namespace

TEST_F(Previews, ShowButtonsFillTheFrameAndSetTheViewKind)
{
    ASSERT_EQ(b->m_selectedRecord, 0);
    EXPECT_TRUE(b->previewButton->IsShown());
    EXPECT_FALSE(b->environmentButton->IsShown());

    Press(b, ID_BROWSER_BACKGROUND);
    EXPECT_EQ(Shown(), wxSize(256, 128));
    // The kind tells the view buttons which map is meant: 1 background, 2 environment, 3
    // reflection, 4 place, 5 preview. The views are offered here for 1 and 3.
    EXPECT_EQ(b->m_viewKind, 1);
    EXPECT_TRUE(Views());
    EXPECT_EQ(g_lastImagePath, c.SetFolder("a") + "/bg.hdr");

    Press(b, ID_BROWSER_ICON);
    EXPECT_EQ(Shown(), wxSize(100, 50));
    EXPECT_EQ(b->m_viewKind, 1) << "the icon leaves the kind";
    EXPECT_FALSE(Views());
    EXPECT_EQ(testsupport::PixelAt(b->m_workImage, 10, 10), wxColour(200, 0, 0));

    Press(b, ID_BROWSER_PREVIEW);
    EXPECT_EQ(Shown(), wxSize(256, 128));
    EXPECT_EQ(b->m_viewKind, 5);
    EXPECT_FALSE(Views());

    Press(b, ID_BROWSER_REFLECTION);
    EXPECT_EQ(Shown(), wxSize(40, 20));
    EXPECT_EQ(b->m_viewKind, 3);
    EXPECT_TRUE(Views());

    // The set names no environment: nothing to show, no views.
    Press(b, ID_BROWSER_ENVIRONMENT);
    EXPECT_EQ(Shown(), wxSize());
    EXPECT_FALSE(b->previewFrame->IsShown());
    // The kind follows the button even when there is no picture to show.
    EXPECT_EQ(b->m_viewKind, 2);
    EXPECT_FALSE(Views());

    // The place, from the earth map decoded once: gone from disk, still shown.
    Press(b, ID_BROWSER_LOCATION);
    EXPECT_EQ(Shown(), wxSize(256, 128));
    EXPECT_EQ(b->m_viewKind, 4);
    EXPECT_EQ(testsupport::PixelAt(b->m_workImage, 128, 64), wxColour(255, 0, 0));
    // A point well away from the mark at (128, 64). The map went through JPEG, which shifts
    // colours a little, so a difference below 8 is accepted.
    const wxColour sea = testsupport::PixelAt(b->m_workImage, 20, 20);
    EXPECT_TRUE(std::abs(sea.Blue() - 200) < 8 && std::abs(sea.Green() - 60) < 8) << sea.GetAsString();
    wxRemoveFile(c.Parent() + "/img/earthmap.jpg");
    Press(b, ID_BROWSER_LOCATION);
    EXPECT_EQ(Shown(), wxSize(256, 128));

    // A new selection empties and hides the frame (away from the first
    // click, which a second one there could make a double click).
    testsupport::Input().ClickAt(b->list, 250, 50);
    EXPECT_TRUE(b->IsShown());
    EXPECT_FALSE(b->previewFrame->IsShown());
    EXPECT_FALSE(Views());
}

TEST_F(Previews, ViewFlatHandsTheWholeMapAsFloatsAndToldWhenItCannot)
{
    Press(b, ID_BROWSER_BACKGROUND);
    onViewer = [&](wxDialog& d) {
        EXPECT_NE(dynamic_cast<MyFullDiag*>(&d), nullptr);
        EXPECT_EQ(d.GetName(), "View Pano");
        auto* flat = dynamic_cast<MyFullDiag*>(&d);
        ASSERT_TRUE(flat && flat->canvas->imageButton);
        // The canvas must span the full 1024 x 512 map, not the 256 x 128 picture in the frame.
        EXPECT_EQ(flat->canvas->GetVirtualSize(), wxSize(1024, 512));
    };
    Press(b, ID_BROWSER_VIEW_FLAT);
    EXPECT_EQ(viewers, (std::vector<wxString>{"View Flat"}));

    // A byte map is converted for the view.
    Press(b, ID_BROWSER_REFLECTION);
    onViewer = [&](wxDialog& d) {
        auto* flat = dynamic_cast<MyFullDiag*>(&d);
        ASSERT_TRUE(flat && flat->canvas->imageButton);
    };
    Press(b, ID_BROWSER_VIEW_FLAT);
    EXPECT_EQ(viewers.size(), 2u);

    // The file became unreadable after the scan: told, no viewer.
    testsupport::PutFile(c.SetFolder("a") + "/refl.jpg", "no longer a picture");
    Press(b, ID_BROWSER_VIEW_FLAT);
    EXPECT_EQ(viewers.size(), 2u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains("refl.jpg")) << messages[0];

    // The preview is no map for the views.
    Press(b, ID_BROWSER_PREVIEW);
    Press(b, ID_BROWSER_VIEW_FLAT);
    EXPECT_EQ(viewers.size(), 2u);
}

TEST_F(Previews, View3DHandsTheMapAsASquareOfItsSize)
{
    // The view's own copy, as a square of the largest power of two below the
    // map's larger side, within the browser's cap.
    unsigned side = 0;
    // The handler runs inside Press, so side can be read right after it. 1024 gives 512, the power
    // of two below it, while the 40 x 20 reflection is brought up to 128.
    onViewer = [&](wxDialog& d) {
        auto* view3d = dynamic_cast<MyGLDiag*>(&d);
        ASSERT_NE(view3d, nullptr);
        EXPECT_EQ(d.GetName(), "View Pano");
        FIBITMAP* image = view3d->canvas->Image();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(FreeImage_GetImageType(image), FIT_RGBF);
        EXPECT_EQ(FreeImage_GetWidth(image), FreeImage_GetHeight(image));
        side = FreeImage_GetWidth(image);
    };
    Press(b, ID_BROWSER_BACKGROUND);
    Press(b, ID_BROWSER_VIEW_3D);
    EXPECT_EQ(viewers, (std::vector<wxString>{"View 3D"}));
    EXPECT_EQ(side, 512u) << "1024 x 512";
    Press(b, ID_BROWSER_REFLECTION);
    Press(b, ID_BROWSER_VIEW_3D);
    EXPECT_EQ(side, 128u) << "40 x 20";

    // Unreadable now: told, no viewer; the preview is no map for the views.
    testsupport::PutFile(c.SetFolder("a") + "/refl.jpg", "no longer a picture");
    Press(b, ID_BROWSER_VIEW_3D);
    EXPECT_EQ(viewers.size(), 2u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains("refl.jpg")) << messages[0];
    Press(b, ID_BROWSER_PREVIEW);
    Press(b, ID_BROWSER_VIEW_3D);
    EXPECT_EQ(viewers.size(), 2u);
}

TEST_F(Previews, OpenMapMarksEveryLocatedSetOnceOnOneWorldMap)
{
    // A second set without a place and a third on the equator (one zero is
    // not a place either).
    c.AddSet("b", "b.ibl", CrLfText({"Name = \"B\""}));
    c.AddSet("c", "c.ibl", CrLfText({"Name = \"C\"", "GEOlat = -33.5", "GEOlong = 151.25"}));
    c.AddSet("d", "d.ibl", CrLfText({"Name = \"D\"", "GEOlat = 0", "GEOlong = 10"}));
    // The sets were added after the dialog was made, so it must scan again to know them.
    b->ScanCollection();
    std::vector<MyWorldDialog*> shown;
    onViewer = [&](wxDialog& d) {
        auto* world = dynamic_cast<MyWorldDialog*>(&d);
        ASSERT_NE(world, nullptr);
        shown.push_back(world);
        EXPECT_TRUE(world->view->HasMap());
        EXPECT_EQ(world->view->multiMarkers, 1);
        // The markers hold record numbers, not a running count: b, record 1, has no place and d,
        // record 3, has latitude 0, which leaves 0 and 2. The coordinates can be compared exactly
        // because each has an exact binary form.
        EXPECT_EQ(world->view->markerSets, (std::vector<int>{0, 2}));
        EXPECT_EQ(world->view->markerLatitudes, (std::vector<double>{45.0, -33.5}));
        EXPECT_EQ(world->view->markerLongitudes, (std::vector<double>{90.0, 151.25}));
    };
    // Nothing without a selection.
    b->m_selectedRecord = -1;
    Press(b, ID_BROWSER_OPEN_MAP);
    EXPECT_TRUE(shown.empty());
    b->m_selectedRecord = 0;
    Press(b, ID_BROWSER_OPEN_MAP);
    Press(b, ID_BROWSER_OPEN_MAP);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]) << "one world map for the browser's life";
    EXPECT_EQ(b->m_worldDialog, shown[0]);
    EXPECT_TRUE(messages.empty());
}

// The map by the keyboard alone, each time it opens: Escape and Return
// close it as it opens, bare and under a window manager.
TEST_F(Previews, DesktopTheWorldMapTakesEscapeAndReturnEachTimeItOpens)
{
    // Replaces the recording runner with a real modal loop, so Press now blocks until the map
    // closes.
    SetBrowserModalRunner([](wxDialog& dialog) { return dialog.ShowModal(); });
    // Escape comes a second time after Return to show that the reused dialog still takes keys when
    // it is opened again.
    for (const int key : {WXK_ESCAPE, WXK_RETURN, WXK_ESCAPE}) {
        SCOPED_TRACE(key == WXK_RETURN ? "Return" : "Escape");
        bool closed = false;
        // This must be set up before Press, as it acts from inside the modal loop that Press
        // starts, once the map is found open.
        testsupport::DuringModal answer(
            [&] {
                wxDialog* map = testsupport::OpenModalDialog("Location");
                ASSERT_NE(map, nullptr);
                testsupport::Pump(300);
                // Without a window manager nobody hands the keyboard to a new window, so the test
                // does it.
                if (!testsupport::UnderWindowManager()) testsupport::GiveKeyboardTo("Location");
                testsupport::Input().Char(key);
                // Closing takes a few events, so it gets up to 40 rounds before the key counts as
                // ignored.
                for (int wait = 0; wait < 40 && map->IsModal(); ++wait) testsupport::Pump(50);
                closed = !map->IsModal();
            },
            200, [] { return testsupport::OpenModalDialog("Location") != nullptr; });
        Press(b, ID_BROWSER_OPEN_MAP);
        // Without this, a map that never opened would look the same as one that ignored the key.
        EXPECT_TRUE(answer.Ran());
        EXPECT_TRUE(closed) << "the key did not close the map";
    }
}
