// The world-map dialog under Xvfb with Mesa: the map at its first paint, the
// markers over it, picks by real clicks, the accepting and cancelling keys
// and buttons, resizing, and a map that cannot be read.
#include "lights/WorldMapDialog.h"

#include "tests/support/GLWindowGrab.h"
#include "tests/support/TestSupport.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <functional>

using testsupport::SendWheel;
using testsupport::TestFrame;
using testsupport::ExpectRgbNear;
using testsupport::GLWindowGrab;
using testsupport::Pump;
using testsupport::Rgb;
using testsupport::TempDir;

namespace {

// Quadrants of the test map, north up and west left.
const Rgb kNorthWest{255, 255, 0};
const Rgb kNorthEast{0, 255, 255};
const Rgb kSouthWest{0, 0, 0}; // holds the bottom-left texel
const Rgb kSouthEast{255, 0, 255};

// A 256 x 128 equirectangular test map in four colours.
wxString WriteQuadrantMap(const TempDir& dir)
{
    ImagePtr map(FreeImage_Allocate(256, 128, 24));
    for (int line = 0; line < 128; ++line) {
        BYTE* p = FreeImage_GetScanLine(map.get(), line); // line 0 is the bottom, the south
        for (int x = 0; x < 256; ++x, p += 3) {
            const Rgb& c = line < 64 ? (x < 128 ? kSouthWest : kSouthEast) : (x < 128 ? kNorthWest : kNorthEast);
            p[FI_RGBA_RED] = BYTE(c[0]);
            p[FI_RGBA_GREEN] = BYTE(c[1]);
            p[FI_RGBA_BLUE] = BYTE(c[2]);
        }
    }
    const wxString path = dir.File("map.png");
    FreeImage_Save(FIF_PNG, map.get(), path.fn_str(), 0);
    return path;
}

const long kStyle = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

MyWorldDialog* MakeDialog(wxWindow* parent, const wxString& path, float v, float u, int multi = 0)
{
    return new MyWorldDialog(parent, wxID_ANY, multi, path, "Location", wxPoint(40, 40), wxSize(600, 300), kStyle,
                             "Location", v, u);
}

// View pixel of map fractions (u, v) at zoom 1.
wxPoint PixelOf(const GLCanvasW* view, float u, float v)
{
    return wxPoint(int((2 * u + 1) / 2 * view->viewWidth), int((1 - (2 * v + 1) / 2) * view->viewHeight));
}

// Runs the dialog modally; `step` acts inside the loop, and a dialog it
// leaves open is ended with wxID_ABORT.
int RunModal(MyWorldDialog* dialog, std::function<void()> step)
{
    wxTheApp->CallAfter([dialog, step] {
        Pump(200);
        step();
        Pump(80);
        if (dialog->IsModal()) dialog->EndModal(wxID_ABORT);
    });
    return dialog->ShowModal();
}

class WorldMapDialog : public ::testing::Test
{
protected:
    void SetUp() override { m_map = WriteQuadrantMap(m_dir); }
    TempDir m_dir;
    wxString m_map;
    TestFrame m_frame;
};

} // namespace

TEST_F(WorldMapDialog, TheMapShowsAtItsFirstPaintAndTheMarkerIsRedOverADarkTexel)
{
    // The place in the black south-west, whose texel is the map's first.
    MyWorldDialog* dialog = MakeDialog(m_frame.get(), m_map, -0.25f, -0.25f);
    GLCanvasW* view = dialog->view;
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsGLReady()) << "no GL before the window is shown";
    EXPECT_TRUE(view->HasMap());
    dialog->Show();
    Pump(300);
    ASSERT_TRUE(view->IsGLReady());
    EXPECT_EQ(view->GetSize(), dialog->GetClientSize());

    GLWindowGrab grab(view);
    ASSERT_TRUE(grab.IsOk());
    const int w = view->viewWidth, h = view->viewHeight;
    ExpectRgbNear(grab.At(w / 8, h / 8), kNorthWest, 8, "north-west");
    ExpectRgbNear(grab.At(w * 7 / 8, h / 8), kNorthEast, 8, "north-east");
    ExpectRgbNear(grab.At(w * 7 / 8, h * 7 / 8), kSouthEast, 8, "south-east");
    ExpectRgbNear(grab.At(w * 3 / 8, h * 5 / 8), kSouthWest, 8, "south-west, away from the marker");

    // The disc's rim, off the marker's lines: red at most of full strength.
    const wxPoint at = PixelOf(view, -0.25f, -0.25f);
    const Rgb rim = grab.At(at.x + 5, at.y - 4);
    EXPECT_GT(rim[0], 150) << "marker red";
    EXPECT_LT(rim[1], 60);
    EXPECT_LT(rim[2], 60);
    // The lines run white to the place (the row on either side of the edge).
    const int green = std::max(grab.At(at.x - 12, at.y)[1], grab.At(at.x - 12, at.y - 1)[1]);
    EXPECT_GT(green, 150) << "line near the place";
    dialog->Destroy();
    Pump(50);
}

TEST_F(WorldMapDialog, ClicksPickAndTheKeysAndRightButtonEndTheLoop)
{
    struct Case
    {
        const char* what;
        int confirmed;
        bool pickAtCentre; // else the start place stays
    } cases[] = {
        {"click then right button", 1, true},
        {"click then enter", 1, true},
        {"enter without a click", 1, false},
        {"click then escape", 0, true},
        {"close box", 0, false},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        MyWorldDialog* dialog = MakeDialog(m_frame.get(), m_map, float(48.5 / 180), float(-122.25 / 360));
        GLCanvasW* view = dialog->view;
        const int code = RunModal(dialog, [&] {
            wxUIActionSimulator sim;
            if (what.find("click") == 0) {
                sim.MouseMove(view->ClientToScreen(wxPoint(view->viewWidth / 2, view->viewHeight / 2)));
                Pump(60);
                sim.MouseClick();
                Pump(80);
                // Within a pixel's worth of the centre.
                EXPECT_NEAR(view->pickU, 0.0f, 1.0f / view->viewWidth) << what;
                EXPECT_NEAR(view->pickV, 0.0f, 1.0f / view->viewHeight) << what;
            }
            if (what.find("right") != std::string::npos) sim.MouseClick(wxMOUSE_BTN_RIGHT);
            else if (what.find("enter") != std::string::npos) sim.Char(WXK_RETURN);
            else if (what.find("escape") != std::string::npos) sim.Char(WXK_ESCAPE);
            else dialog->Close();
            Pump(100);
        });
        EXPECT_NE(code, wxID_ABORT) << what << ": the dialog stayed open";
        EXPECT_EQ(dialog->confirmed, c.confirmed) << what;
        if (c.confirmed && c.pickAtCentre) {
            EXPECT_NEAR(dialog->u * 360.0, 0.0, 360.0 / view->viewWidth) << what;
            EXPECT_NEAR(dialog->v * 180.0, 0.0, 180.0 / view->viewHeight) << what;
        }
        if (c.confirmed && !c.pickAtCentre) {
            // The start place as single precision and back.
            EXPECT_EQ(dialog->v * 180.0, double(float(48.5 / 180)) * 180.0) << what;
            EXPECT_EQ(dialog->u * 360.0, double(float(-122.25 / 360)) * 360.0) << what;
        }
        dialog->Destroy();
        Pump(50);
    }
}

TEST_F(WorldMapDialog, ResizingKeepsTheMinimumAndTheViewCoversTheClientArea)
{
    MyWorldDialog* dialog = MakeDialog(m_frame.get(), m_map, 0, 0);
    dialog->Show();
    Pump(200);
    struct Case
    {
        wxSize asked;
        wxSize least;
    } cases[] = {{wxSize(800, 500), wxSize(800, 500)}, {wxSize(300, 100), wxSize(600, 300)},
                 {wxSize(900, 200), wxSize(900, 300)}};
    for (const Case& c : cases) {
        dialog->SetSize(c.asked);
        Pump(150);
        const wxSize size = dialog->GetSize();
        EXPECT_GE(size.x, c.least.x) << c.asked.x;
        EXPECT_GE(size.y, c.least.y) << c.asked.x;
        EXPECT_EQ(dialog->view->GetPosition(), wxPoint(0, 0));
        EXPECT_EQ(dialog->view->GetSize(), dialog->GetClientSize()) << c.asked.x;
        EXPECT_EQ(dialog->view->viewWidth, dialog->GetClientSize().x);
        EXPECT_EQ(dialog->view->viewHeight, dialog->GetClientSize().y);
    }
    // The map still fills the resized view: its centre pixel is a quadrant's colour.
    GLWindowGrab grab(dialog->view);
    const Rgb nw = grab.At(dialog->view->viewWidth / 4, dialog->view->viewHeight / 4);
    ExpectRgbNear(nw, kNorthWest, 8, "north-west after resizing");
    dialog->Destroy();
    Pump(50);
}

TEST_F(WorldMapDialog, MarkersOfSeveralPlacesAreReplacedNotAppended)
{
    MyWorldDialog* dialog = MakeDialog(m_frame.get(), m_map, 0, 0, 1);
    for (int showing = 0; showing < 2; ++showing) {
        dialog->ClearMarkers();
        dialog->AddMarker(3, 45.0, 90.0);
        dialog->AddMarker(5, -45.0, -90.0);
        dialog->AddMarker(6, std::nan(""), 1.0); // no place, no marker
    }
    EXPECT_EQ(dialog->view->markerSets, (std::vector<int>{3, 5}));
    dialog->Show();
    Pump(300);
    GLWindowGrab grab(dialog->view);
    // Latitude 45, longitude 90 at (0.5, 0.5) of the square, in the cyan north-east.
    const wxPoint ne = PixelOf(dialog->view, 0.25f, 0.25f);
    EXPECT_EQ(ne, wxPoint(dialog->view->viewWidth * 3 / 4, dialog->view->viewHeight / 4));
    const Rgb rim = grab.At(ne.x + 5, ne.y - 4);
    EXPECT_GT(rim[0], 150) << "a red rim over cyan";
    EXPECT_LT(rim[1], 130);
    const wxPoint sw = PixelOf(dialog->view, -0.25f, -0.25f);
    EXPECT_GT(grab.At(sw.x + 5, sw.y - 4)[0], 150) << "the second marker";
    // The picked place is not marked in this mode: the centre stays map.
    ExpectRgbNear(grab.At(dialog->view->viewWidth / 2 + 20, dialog->view->viewHeight / 2 - 20), kNorthEast, 8,
                  "no pick marker");
    dialog->Destroy();
    Pump(50);
}

TEST_F(WorldMapDialog, AMapThatCannotBeReadIsToldOnceAndTheDialogStillPicks)
{
    int messages = 0;
    UiServices fakes;
    fakes.showMessage = [&](wxWindow*, MessageKind kind, const wxString&, const wxString&) {
        ++messages;
        EXPECT_EQ(kind, MessageKind::Error);
    };
    ScopedUiServices guard(fakes);
    testsupport::PutFile(m_dir.File("broken.jpg"), "not a picture");
    for (const wxString& path : {m_dir.File("broken.jpg"), m_dir.File("missing.jpg")}) {
        messages = 0;
        MyWorldDialog* dialog = MakeDialog(m_frame.get(), path, 0.25f, 0.25f);
        EXPECT_EQ(messages, 1) << path;
        ASSERT_NE(dialog->view, nullptr);
        EXPECT_FALSE(dialog->view->HasMap());
        const int code = RunModal(dialog, [&] {
            GLWindowGrab grab(dialog->view);
            ExpectRgbNear(grab.At(10, 10), Rgb{0, 0, 0}, 4, "black without a map");
            wxUIActionSimulator sim;
            sim.MouseMove(dialog->view->ClientToScreen(wxPoint(0, 0)));
            Pump(60);
            sim.MouseClick();
            Pump(60);
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            Pump(100);
        });
        EXPECT_NE(code, wxID_ABORT);
        EXPECT_EQ(dialog->confirmed, 1);
        EXPECT_NEAR(dialog->u, -0.5f, 1e-2f);
        EXPECT_NEAR(dialog->v, 0.5f, 1e-2f);
        dialog->Destroy();
        Pump(50);
    }
}

TEST_F(WorldMapDialog, TheWheelZoomsAboutThePointer)
{
    MyWorldDialog* dialog = MakeDialog(m_frame.get(), m_map, 0, 0);
    dialog->Show();
    Pump(200);
    GLCanvasW* view = dialog->view;
    const wxPoint at(view->viewWidth * 3 / 4, view->viewHeight / 4);
    float u0, v0, u1, v1;
    view->camera.PickAt(at.x, at.y, view->viewWidth, view->viewHeight, u0, v0);
    SendWheel(view, at.x, at.y, 120);
    Pump(100);
    EXPECT_FLOAT_EQ(view->camera.zoom, 1.25f);
    view->camera.PickAt(at.x, at.y, view->viewWidth, view->viewHeight, u1, v1);
    EXPECT_NEAR(u1, u0, 1e-5);
    EXPECT_NEAR(v1, v0, 1e-5);
    // Zoomed in, the north-east colour fills more of the view.
    GLWindowGrab grab(view);
    ExpectRgbNear(grab.At(view->viewWidth / 2 + 10, view->viewHeight / 2 - 10), kNorthEast, 8, "zoomed");
    dialog->Destroy();
    Pump(50);
}

// Runs bare and under the window manager, which frames the dialog after its
// view was built: both show the map's top and bottom rows at the view's edges.
TEST_F(WorldMapDialog, DesktopTheWholeMapShowsFromItsNorthRowToItsSouthRow)
{
    // 256 x 128 with an 8-line band at each pole: red north, blue south.
    ImagePtr map(FreeImage_Allocate(256, 128, 24));
    for (int line = 0; line < 128; ++line) {
        const Rgb c = line < 8 ? Rgb{0, 0, 255} : line >= 120 ? Rgb{255, 0, 0} : Rgb{0, 255, 0};
        BYTE* p = FreeImage_GetScanLine(map.get(), line);
        for (int x = 0; x < 256; ++x, p += 3) {
            p[FI_RGBA_RED] = BYTE(c[0]);
            p[FI_RGBA_GREEN] = BYTE(c[1]);
            p[FI_RGBA_BLUE] = BYTE(c[2]);
        }
    }
    const wxString path = m_dir.File("bands.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, map.get(), path.fn_str(), 0));

    // The marker far off the rows read below. Shown modally at the default
    // place, as the main window shows it.
    MyWorldDialog* dialog = new MyWorldDialog(m_frame.get(), wxID_ANY, 0, path, "Location", wxDefaultPosition,
                                              wxSize(600, 300), kStyle, "Location", 0.0f, 0.4f);
    RunModal(dialog, [&] {
        GLCanvasW* view = dialog->view;
        EXPECT_EQ(view->GetClientSize(), dialog->GetClientSize());
        GLWindowGrab grab(view);
        const int w = view->GetClientSize().x, h = view->GetClientSize().y;
        for (int x : {w / 8, w / 3}) {
            ExpectRgbNear(grab.At(x, 0), Rgb{255, 0, 0}, 8, "top row: the north band");
            ExpectRgbNear(grab.At(x, 1), Rgb{255, 0, 0}, 8, "second row");
            ExpectRgbNear(grab.At(x, h - 2), Rgb{0, 0, 255}, 8, "second row from the bottom");
            ExpectRgbNear(grab.At(x, h - 1), Rgb{0, 0, 255}, 8, "bottom row: the south band");
            ExpectRgbNear(grab.At(x, h / 4), Rgb{0, 255, 0}, 8, "between the bands");
        }
    });
    dialog->Destroy();
    Pump(50);
}
