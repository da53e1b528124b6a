// The set's place from the main window: the coordinates dialog and the world
// map run modally from their buttons, answered inside their loops, and the
// place saved in the set file.
#include "editor/FrameIds.h"
#include "lights/CoordinatesDialog.h"
#include "lights/PlacemarkList.h"
#include "lights/WorldMapDialog.h"
#include "sets/SetFileFormat.h"
#include "sets/ValueParsers.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/GpsImageFiles.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

using namespace testsupport;

namespace {

using LocationCommands = SkinnedTest;

// Presses the frame's button `id`; its handler runs the dialog modally and
// `step` acts inside that loop (any dialog it leaves open is ended).
template <class Dialog>
void RunButton(MyFrame* f, int id, std::function<void(Dialog*)> step)
{
    bool ran = false;
    DuringModal during([&] {
        Dialog* dialog = OpenModal<Dialog>();
        ran = dialog != nullptr;
        if (dialog) step(dialog);
    });
    SendCommand(f, wxEVT_BUTTON, id);
    EXPECT_TRUE(ran) << "no modal dialog opened";
}

} // namespace

TEST_F(LocationCommands, CoordinatesFromAPhotoAndAPlacemarkReachTheSetFile)
{
    TempDir dir;
    gpsfiles::WriteGpsJpeg(dir.File("sydney.jpg").ToStdString(), gpsfiles::SydneyTags());
    PutFile(dir.File("places.kml"),
                         "<kml><Placemark><name>Seattle</name><Point><coordinates>-122.25,48.5</coordinates>"
                         "</Point></Placemark></kml>");
    ShownFrame frame;
    MyFrame* f = frame.get();
    f->m_header.GEOlat = 10.0;
    f->m_header.GEOlong = 20.0;
    FakeUi ui;

    // The dialog opens on the set's place; Cancel leaves it.
    RunButton<MyDegreeDiag>(f, ID_COORDINATES, [&](MyDegreeDiag* d) {
        EXPECT_EQ(d->m_lat, 10.0);
        EXPECT_EQ(d->m_lon, 20.0);
        EXPECT_EQ(d->GetTitle(), "Degree calculation and kml import");
        ui.file = dir.File("sydney.jpg");
        Press(d, ID_DEG_EXIF);
        Press(d, ID_DEG_CANCEL);
    });
    EXPECT_EQ(f->m_header.GEOlat, 10.0);
    EXPECT_EQ(f->m_header.GEOlong, 20.0);

    // From the photo, confirmed.
    RunButton<MyDegreeDiag>(f, ID_COORDINATES, [&](MyDegreeDiag* d) {
        Press(d, ID_DEG_EXIF);
        Press(d, ID_DEG_OK);
    });
    EXPECT_NEAR(f->m_header.GEOlat, -33.868, 1e-9);
    EXPECT_NEAR(f->m_header.GEOlong, 151.2073333333, 1e-9);
    EXPECT_NEAR(LeadingDecimal(f->m_latText->GetValue()), -33.868, 1e-9) << "the editor shows it";

    // From a placemark, confirmed, then saved.
    RunButton<MyDegreeDiag>(f, ID_COORDINATES, [&](MyDegreeDiag* d) {
        EXPECT_NEAR(d->m_lat, -33.868, 1e-6) << "split in single precision";
        ui.file = dir.File("places.kml");
        Press(d, ID_DEG_KML);
        d->m_placemarks->selection = 0;
        Press(d, ID_ROW_PICKED);
        Press(d, ID_DEG_OK);
    });
    EXPECT_EQ(f->m_header.GEOlat, 48.5);
    EXPECT_EQ(f->m_header.GEOlong, -122.25);
    EXPECT_EQ(LeadingDecimal(f->m_lonText->GetValue()), -122.25);

    ASSERT_TRUE(f->WriteSetFile(dir.File("place.ibl")));
    SetFileData saved;
    ASSERT_TRUE(LoadSetFile(dir.File("place.ibl"), saved));
    EXPECT_EQ(saved.header.GEOlat, 48.5);
    EXPECT_EQ(saved.header.GEOlong, -122.25);
}

TEST_F(LocationCommands, AClickOnTheWorldMapPlacesTheSet)
{
    TempDir dir;
    ShownFrame frame;
    MyFrame* f = frame.get();
    f->m_header.GEOlat = 48.5;
    f->m_header.GEOlong = -122.25;

    // Opened on the set's place over the program's earth map; Esc leaves it.
    RunButton<MyWorldDialog>(f, ID_WORLD_MAP, [&](MyWorldDialog* d) {
        EXPECT_EQ(d->GetTitle(), "Location");
        EXPECT_TRUE(d->view->HasMap()) << "img/earthmap.jpg beside the skins";
        EXPECT_FLOAT_EQ(d->v, float(48.5 / 180));
        EXPECT_FLOAT_EQ(d->u, float(-122.25 / 360));
        wxUIActionSimulator sim;
        sim.MouseMove(d->view->ClientToScreen(wxPoint(10, 10)));
        Pump(50);
        sim.MouseClick();
        Pump(50);
        sim.Char(WXK_ESCAPE);
        Pump(80);
    });
    EXPECT_EQ(f->m_header.GEOlat, 48.5);
    EXPECT_EQ(f->m_header.GEOlong, -122.25);

    // Enter without a click keeps the place, through single precision.
    RunButton<MyWorldDialog>(f, ID_WORLD_MAP, [&](MyWorldDialog*) {
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        Pump(80);
    });
    EXPECT_EQ(f->m_header.GEOlat, double(float(48.5 / 180)) * 180.0);
    EXPECT_NEAR(f->m_header.GEOlat, 48.5, 1e-5);

    // A click three quarters across and a quarter down, accepted with the right button.
    int w = 0, h = 0;
    RunButton<MyWorldDialog>(f, ID_WORLD_MAP, [&](MyWorldDialog* d) {
        w = d->view->viewWidth;
        h = d->view->viewHeight;
        wxUIActionSimulator sim;
        sim.MouseMove(d->view->ClientToScreen(wxPoint(w * 3 / 4, h / 4)));
        Pump(50);
        sim.MouseClick();
        Pump(50);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        Pump(80);
    });
    ASSERT_GT(w, 0);
    EXPECT_NEAR(f->m_header.GEOlong, 90.0, 360.0 / w);
    EXPECT_NEAR(f->m_header.GEOlat, 45.0, 180.0 / h);
    EXPECT_NEAR(LeadingDecimal(f->m_latText->GetValue()), f->m_header.GEOlat, 1e-9) << "the editor shows it";

    ASSERT_TRUE(f->WriteSetFile(dir.File("place.ibl")));
    SetFileData saved;
    ASSERT_TRUE(LoadSetFile(dir.File("place.ibl"), saved));
    EXPECT_NEAR(saved.header.GEOlat, f->m_header.GEOlat, 1e-6);
    EXPECT_NEAR(saved.header.GEOlong, f->m_header.GEOlong, 1e-6);
}
