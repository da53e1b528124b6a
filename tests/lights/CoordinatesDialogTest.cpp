// The coordinates dialog under Xvfb: its fields and labels, typing, the GPS
// and KML imports through faked choosers, the placemark list and its buttons.
#include "lights/CoordinatesDialog.h"

#include "lights/PlacemarkList.h"
#include "settings/ConfigValues.h"
#include "tests/support/FakeUi.h"
#include "tests/support/GpsImageFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/IconButton.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace testsupport;

namespace {

using Texts = std::array<wxString, 6>; // lon d, m, s, lat d, m, s

// The order must be that of Texts, longitude before latitude, although Open and the dialog's
// constructor take the latitude first.
Texts Fields(MyDegreeDiag* d)
{
    return {d->m_lonDegreesEdit->GetValue(), d->m_lonMinutesEdit->GetValue(), d->m_lonSecondsEdit->GetValue(),
            d->m_latDegreesEdit->GetValue(), d->m_latMinutesEdit->GetValue(), d->m_latSecondsEdit->GetValue()};
}

std::string Show(const Texts& t)
{
    std::string s;
    for (const wxString& x : t) s += x.ToStdString() + " ";
    return s;
}

// The kinds of the messages shown so far.
std::vector<MessageKind> Messages(const FakeUi& ui)
{
    std::vector<MessageKind> kinds;
    for (const FakeUi::Call& call : ui.calls) {
        // Calls for other services, such as the file chooser, are passed over, so the result holds
        // the messages alone, in the order they were shown.
        if (call.service == FakeUi::ShowError) kinds.push_back(MessageKind::Error);
        if (call.service == FakeUi::ShowInformation) kinds.push_back(MessageKind::Information);
    }
    return kinds;
}

// Holds one dialog at a time, shown without a modal loop as a child of m_frame, plus a folder for
// the files a test writes. Tests that need the modal loop make their own dialog on the stack and
// leave m_dialog null.
class CoordinatesDialog : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Destroy on a top-level window puts off the deletion until events are handled. Pumping
        // here lets it finish while the parent frame still exists.
        if (m_dialog) m_dialog->Destroy();
        Pump(30);
    }
    // Replaces the dialog of an earlier call, so a pointer returned before must not be used
    // afterwards; take the new result or m_dialog. The pump lets the dialog be laid out and
    // painted before a test looks at it.
    MyDegreeDiag* Open(double latitude, double longitude)
    {
        if (m_dialog) m_dialog->Destroy();
        m_dialog = new MyDegreeDiag(m_frame.get(), wxID_ANY, latitude, longitude, "Degree calculation and kml import",
                                    wxPoint(40, 40), wxSize(520, 170), wxDEFAULT_DIALOG_STYLE, wxEmptyString);
        m_dialog->Show();
        Pump(120);
        return m_dialog;
    }
    TestFrame m_frame;
    MyDegreeDiag* m_dialog = nullptr;
    TempDir m_dir;
};

} // namespace

TEST_F(CoordinatesDialog, OpensWithThePlaceSplitIntoTheFields)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is split by sixties without a sign: -122.25 gives -122, 15, 0. Between -1 and 0
    // the sign survives only in the degrees text, "-0.000000". The position held is the one the
    // fields spell: 45 + 7/60 + 24.438171/3600 = 45.1234550475, not the 45.123456789 passed in.
    // 190 wraps to 190 - 360 = -170, and both 180 and -180 keep their sign.
    struct Case
    {
        double latitude, longitude;
        Texts fields;
        double lat, lon; // the position the dialog then holds
        const char *latLabel, *lonLabel;
    } cases[] = {
        {48.5, -122.25, {"-122.000000", "15.000000", "0.000000", "48.000000", "30.000000", "0.000000"}, 48.5, -122.25,
         "la  48.500000", "lo -122.250000"},
        {0.5, 0.0, {"0.000000", "0.000000", "0.000000", "0.000000", "30.000000", "0.000000"}, 0.5, 0.0,
         "la   0.500000", "lo   0.000000"},
        {-0.5, 180.0, {"180.000000", "0.000000", "0.000000", "-0.000000", "30.000000", "0.000000"}, -0.5, 180.0,
         "la  -0.500000", "lo 180.000000"},
        {45.123456789, -180.0, {"-180.000000", "0.000000", "0.000000", "45.000000", "7.000000", "24.438171"},
         45.1234550475, -180.0, "la  45.123455", "lo -180.000000"},
        // Out of range and not finite: held, wrapped, refused.
        {95.0, 190.0, {"-170.000000", "0.000000", "0.000000", "90.000000", "0.000000", "0.000000"}, 90.0, -170.0,
         "la  90.000000", "lo -170.000000"},
        {nan, inf, {"0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0.000000"}, 0.0, 0.0,
         "la   0.000000", "lo   0.000000"},
    };
    for (const Case& c : cases) {
        MyDegreeDiag* d = Open(c.latitude, c.longitude);
        EXPECT_EQ(Fields(d), c.fields) << c.latitude << ": " << Show(Fields(d));
        EXPECT_NEAR(d->m_lat, c.lat, 1e-10) << c.latitude;
        EXPECT_NEAR(d->m_lon, c.lon, 1e-10) << c.latitude;
        // EXPECT_NEAR takes 0.0 and -0.0 as the same, so the sign is compared on its own.
        EXPECT_EQ(std::signbit(d->m_lat), std::signbit(c.lat)) << c.latitude;
        EXPECT_EQ(d->m_latLabel->GetLabel(), c.latLabel);
        EXPECT_EQ(d->m_lonLabel->GetLabel(), c.lonLabel);
        EXPECT_EQ(d->m_confirmed, 0);
    }
}

TEST_F(CoordinatesDialog, FieldsReadTheNumberAtTheirStart)
{
    MyDegreeDiag* d = Open(0.0, 0.0);
    // Leading blanks are skipped and what follows the number is ignored. A text with no number at
    // its start gives 0, and so does one that is not finite, including "1e400", which is beyond a
    // double.
    struct Case
    {
        const char* text;
        double value;
        bool negative;
    } cases[] = {
        {"7", 7, false},       {"12abc", 12, false}, {"abc", 0, false},   {" 5.5", 5.5, false},
        {"-0", -0.0, true},    {"-3.25e1", -32.5, true}, {",5", 0, false}, {"1e400", 0, false},
        {"nan", 0, false},     {"inf", 0, false},
    };
    for (const Case& c : cases) {
        // SetValue sends the same text event as typing, so the dialog's numbers can be checked
        // right after it. ChangeValue would send none.
        d->m_latDegreesEdit->SetValue(c.text);
        EXPECT_EQ(d->m_latDegrees, c.value) << c.text;
        // The equality above holds for -0.0 and 0.0 alike; the sign bit tells them apart, and the
        // side of the minutes depends on it.
        EXPECT_EQ(std::signbit(d->m_latDegrees), c.negative) << c.text;
        EXPECT_TRUE(std::isfinite(d->m_lat)) << c.text;
    }
    // Minutes and seconds go on the degrees' side, also for a minus zero.
    d->m_latDegreesEdit->SetValue("-0");
    d->m_latMinutesEdit->SetValue("30");
    // Minus zero degrees and 30 minutes make -(0 + 30/60) = -0.5. The next step changes the
    // degrees alone, and the same 30 minutes count upwards.
    EXPECT_EQ(d->m_lat, -0.5);
    d->m_latDegreesEdit->SetValue("0");
    EXPECT_EQ(d->m_lat, 0.5);
    d->m_lonDegreesEdit->SetValue("200");
    // 200 - 360 = -160. Longitude goes round, while latitude stops at the pole, as 95 shows below.
    EXPECT_EQ(d->m_lon, -160.0) << "wrapped";
    EXPECT_EQ(d->m_lonLabel->GetLabel(), "lo -160.000000");
    d->m_latDegreesEdit->SetValue("95");
    EXPECT_EQ(d->m_lat, 90.0) << "held";
    // A number beyond any angle is refused: the place stays.
    d->m_latDegreesEdit->SetValue("1e308");
    d->m_latMinutesEdit->SetValue("1e30");
    EXPECT_EQ(d->m_lat, 90.0);
    // Close to the largest double, about 1.797e308. Both fields hold finite numbers here, so the
    // refusal has to come from the angle they make and not from reading the text.
    d->m_lonDegreesEdit->SetValue("1.79e308");
    d->m_lonMinutesEdit->SetValue("1e30");
    EXPECT_EQ(d->m_lon, -160.0);
    EXPECT_EQ(d->m_lonLabel->GetLabel(), "lo -160.000000");

    // Typed for real: the minus zero of 0 degrees 30 minutes.
    Open(0.5, 0.0);
    Input mouse;
    // The pointer d belongs to the dialog that the Open above has replaced, so this part goes
    // through m_dialog. The click gives the field the focus, and selecting all makes the typed
    // text replace "0.000000".
    mouse.ClickAt(m_dialog->m_latDegreesEdit, 10, 7);
    m_dialog->m_latDegreesEdit->SelectAll();
    mouse.Type("-0");
    EXPECT_EQ(m_dialog->m_latDegreesEdit->GetValue(), "-0");
    // The minutes still hold the 30 that Open(0.5, 0.0) put there, so typing over the degrees is
    // enough to change the side.
    EXPECT_EQ(m_dialog->m_lat, -0.5);
    EXPECT_EQ(m_dialog->m_latLabel->GetLabel(), "la  -0.500000");
}

// Typed for real and left by Tab: a text a field cannot read whole, or a
// place beyond what a set file holds, is told once and the fields then show
// the place OK gives.
TEST_F(CoordinatesDialog, FieldsShowThePlaceTheyKeepOnceAnEditEnds)
{
    MyDegreeDiag* d = Open(10.5, 20.25);
    FakeUi ui;
    Input keys;
    // The rows build on each other, each starting from the fields and the place the row before
    // left, so their order matters. The messages are not cleared either, and `told` is a running
    // total: three edits are told, and the last two, which are good, add nothing.
    const struct
    {
        wxTextCtrl* MyDegreeDiag::*field;
        const char* typed;
        double lat, lon;
        Texts shown;
        size_t told;  // messages so far
    } rows[] = {
        {&MyDegreeDiag::m_latDegreesEdit, "95", 90.0, 20.25,
         {"20.000000", "15.000000", "0.000000", "90.000000", "0.000000", "0.000000"}, 1},
        {&MyDegreeDiag::m_lonMinutesEdit, "1e30", 90.0, 20.25,
         {"20.000000", "15.000000", "0.000000", "90.000000", "0.000000", "0.000000"}, 2},
        {&MyDegreeDiag::m_latDegreesEdit, "12,5", 12.0, 20.25,
         {"20.000000", "15.000000", "0.000000", "12.000000", "0.000000", "0.000000"}, 3},
        {&MyDegreeDiag::m_latMinutesEdit, "30", 12.5, 20.25,
         {"20.000000", "15.000000", "0.000000", "12.000000", "30", "0.000000"}, 3},
        {&MyDegreeDiag::m_lonDegreesEdit, "-0", 12.5, -0.25,
         {"-0", "15.000000", "0.000000", "12.000000", "30", "0.000000"}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        wxTextCtrl* field = d->*row.field;
        keys.TypeOverAndTab(field, row.typed);
        EXPECT_EQ(d->m_lat, row.lat);
        EXPECT_EQ(d->m_lon, row.lon);
        // After a refused or corrected edit the fields are rewritten from the place: "95" also
        // turns the 30 latitude minutes into 0, because the place is now 90 exactly. A good edit
        // leaves the text as typed, hence "30" and "-0" without decimals.
        EXPECT_EQ(Fields(d), row.shown);
        EXPECT_EQ(Messages(ui).size(), row.told);
    }
    // Indexes 0 and 2 are the messages of the first and third rows. Each quotes the typed text and
    // gives the latitude that was kept.
    EXPECT_EQ(ui.Calls(FakeUi::ShowError).at(0).text,
              "\"95\" gives a latitude beyond what a set file holds (-90 to 90).\nThe latitude is 90.000000.");
    EXPECT_EQ(ui.Calls(FakeUi::ShowError).at(2).text,
              "\"12,5\" is not a number the field can hold.\nThe latitude is 12.000000.");
}

TEST_F(CoordinatesDialog, FromImageShowsThePhotosPlaceInTheFields)
{
    gpsfiles::WriteGpsJpeg(m_dir.File("sydney.jpg").ToStdString(), gpsfiles::SydneyTags());
    // Degrees, minutes and seconds are pairs of numerator and denominator, between the hemisphere
    // letters: 48/1, 30/1, 0/1 with "N" is 48.5, and "W" makes 122 degrees 15 minutes into
    // -122.25.
    gpsfiles::WriteGpsTiff(m_dir.File("seattle.tif").ToStdString(),
                           gpsfiles::GpsTags{"N", {48, 1, 30, 1, 0, 1}, "W", {122, 1, 15, 1, 0, 1}});
    gpsfiles::WriteGpsJpeg(m_dir.File("north.jpg").ToStdString(), gpsfiles::GpsTags{"N", {10, 1, 0, 1, 0, 1}, "", {}});
    gpsfiles::WriteGpsJpeg(m_dir.File("east.jpg").ToStdString(), gpsfiles::GpsTags{"", {}, "E", {20, 1, 0, 1, 0, 1}});
    // All three latitude fractions have a zero denominator, so the tag is present but gives no
    // number. It has to count as a missing latitude, not as latitude 0.
    gpsfiles::WriteGpsJpeg(m_dir.File("zero-latitude.jpg").ToStdString(),
                           gpsfiles::GpsTags{"N", {10, 0, 0, 0, 0, 0}, "E", {20, 1, 0, 1, 0, 1}});
    gpsfiles::WriteGpsJpeg(m_dir.File("tokyo.jpg").ToStdString(),
                           gpsfiles::GpsTags{"N", {10, 1, 0, 1, 0, 1}, "E", {139, 1, 0, 1, 0, 1}});
    ImagePtr plain(FreeImage_Allocate(4, 4, 24));
    FreeImage_Save(FIF_JPEG, plain.get(), m_dir.File("plain.jpg").fn_str(), 0);
    // Tags that can be read but lie outside the globe. Further down this counts as a photo without
    // a place: a notice, and no holding at 90 or wrapping as for typed numbers.
    gpsfiles::WriteGpsJpeg(m_dir.File("past.jpg").ToStdString(),
                           gpsfiles::GpsTags{"N", {999, 1, 0, 1, 0, 1}, "W", {4000, 1, 0, 1, 0, 1}});
    testsupport::PutFile(m_dir.File("text.jpg"), "no picture");
    // The chooser is expected to open in this folder, which the request's folder shows below.
    g_currentCollectionFolder = m_dir.Path();

    MyDegreeDiag* d = Open(1.0, 2.0);
    FakeUi ui;

    // This is the path the faked chooser answers with; an empty one stands for a cancelled choice.
    ui.file = m_dir.File("sydney.jpg");
    Press(d, ID_DEG_EXIF);
    ASSERT_EQ(ui.Count(FakeUi::ChooseFile), 1u);
    EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[0].request.title, "Import Coordinates from Image files");
    EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[0].request.folder, m_dir.Path());
    EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[0].request.mode, FileRequest::OPEN);
    EXPECT_TRUE(Messages(ui).empty());
    // 33.868 is 33 degrees and 52.08 minutes, and 0.08 * 60 = 4.8 seconds. The southern hemisphere
    // shows as a minus on the degrees alone.
    EXPECT_EQ(Fields(d), (Texts{"151.000000", "12.000000", "26.400000", "-33.000000", "52.000000", "4.800000"}));
    EXPECT_NEAR(d->m_lat, -33.868, 1e-9);
    EXPECT_NEAR(d->m_lon, 151.2073333333, 1e-9);
    EXPECT_EQ(d->m_latLabel->GetLabel(), "la -33.868000");
    EXPECT_EQ(d->m_lonLabel->GetLabel(), "lo 151.207333");

    ui.file = m_dir.File("seattle.tif");
    Press(d, ID_DEG_EXIF);
    EXPECT_EQ(d->m_lat, 48.5);
    EXPECT_EQ(d->m_lon, -122.25);
    EXPECT_EQ(d->m_lonDegreesEdit->GetValue(), "-122.000000");

    // Only one coordinate: told, and the place stays whole.
    const Texts seattle = Fields(d);
    for (const char* half : {"north.jpg", "east.jpg", "zero-latitude.jpg"}) {
        // Clearing in each round makes the count of one message belong to this file.
        ui.calls.clear();
        ui.file = m_dir.File(half);
        Press(d, ID_DEG_EXIF);
        EXPECT_EQ(d->m_lat, 48.5) << half;
        EXPECT_EQ(d->m_lon, -122.25) << half;
        EXPECT_EQ(Fields(d), seattle) << half;
        ASSERT_EQ(Messages(ui).size(), 1u) << half;
        EXPECT_EQ(Messages(ui)[0], MessageKind::Information) << half;
    }
    // The calls left are those of the last round, zero-latitude.jpg, so this text shows that zero
    // denominators are told as a missing latitude.
    EXPECT_NE(ui.Calls(FakeUi::ShowInformation).at(0).text.find("holds a longitude but no latitude"),
              wxString::npos);

    // A complete photo is still taken after the refusals. It also moves the place to latitude 10,
    // which the cases below expect to find unchanged.
    ui.file = m_dir.File("tokyo.jpg");
    Press(d, ID_DEG_EXIF);
    EXPECT_EQ(d->m_lat, 10.0);

    // No place, no image, no choice: nothing changes; the first two say so once.
    const Texts before = Fields(d);
    struct Case
    {
        wxString file;
        size_t messages;
        MessageKind kind;
    } cases[] = {
        {m_dir.File("plain.jpg"), 1, MessageKind::Information},
        {m_dir.File("past.jpg"), 1, MessageKind::Information},
        {m_dir.File("text.jpg"), 1, MessageKind::Error},
        {m_dir.File("missing.jpg"), 1, MessageKind::Error},
        {wxString(), 0, MessageKind::Error},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        ui.file = c.file;
        Press(d, ID_DEG_EXIF);
        ASSERT_EQ(Messages(ui).size(), c.messages) << c.file;
        if (c.messages) {
            EXPECT_EQ(Messages(ui)[0], c.kind) << c.file;
        }
        EXPECT_EQ(Fields(d), before) << c.file;
        EXPECT_EQ(d->m_lat, 10.0) << c.file;
    }
}

TEST_F(CoordinatesDialog, PlacemarksFromKmlArePickedByAClick)
{
    // The cases are a point, a placemark inside a folder that has its place in LookAt, and one
    // without a name. KML writes longitude before latitude, so "151.2073,-33.868" is Sydney. The
    // nameless one is expected under the name listed before it, which is why "Seattle" appears
    // twice.
    const std::string kml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
        "<Placemark><name>Sydney</name><Point><coordinates>151.2073,-33.868</coordinates></Point></Placemark>"
        "<Folder><Placemark id=\"s\"><name>Seattle</name><LookAt><longitude>-122.25</longitude>"
        "<latitude>48.5</latitude></LookAt></Placemark></Folder>"
        "<Placemark><Point><coordinates>7,7</coordinates></Point></Placemark></Document></kml>";
    testsupport::PutFile(m_dir.File("places.kml"), kml);
    // The file ends inside its first placemark, so nothing can be listed from it.
    testsupport::PutFile(m_dir.File("broken.kml"), "<kml><Placemark><name>x</name>");
    testsupport::PutFile(m_dir.File("none.kml"), "<kml><Document/></kml>");
    // The bare "&" is not well-formed XML and comes in the third placemark, after two complete
    // ones, which stay in the list.
    testsupport::PutFile(m_dir.File("damaged.kml"),
                         "<kml><Placemark><name>A</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
                         "<Placemark><name>B</name><Point><coordinates>3,4</coordinates></Point></Placemark>"
                         "<Placemark><name>Fish & Chips</name></Placemark></kml>");

    MyDegreeDiag* d = Open(1.0, 2.0);
    FakeUi ui;
    ui.file = m_dir.File("places.kml");
    Press(d, ID_DEG_KML);
    ASSERT_EQ(ui.Count(FakeUi::ChooseFile), 1u);
    EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[0].request.title, "Import Coordinates from kml files");
    EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[0].request.wildcard, "kml files (*.kml)|*.kml;*.kml");
    EXPECT_TRUE(Messages(ui).empty());

    MyKltCanvas* list = d->m_placemarks;
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->names, (std::vector<wxString>{"Sydney", "Seattle", "Seattle"}));
    EXPECT_EQ(list->selection, -1);
    EXPECT_EQ(d->m_lat, 1.0) << "the import alone moves nothing";

    Input mouse;
    // Rows are 20 pixels high, so y = 1 * 20 + 10 = 30 is the middle of row 1, Seattle.
    mouse.ClickAt(list, 30, 1 * 20 + 10);
    EXPECT_EQ(list->selection, 1);
    EXPECT_EQ(list->clickPosition, wxPoint(30, 30));
    EXPECT_EQ(d->m_lat, 48.5);
    EXPECT_EQ(d->m_lon, -122.25);
    EXPECT_EQ(Fields(d), (Texts{"-122.000000", "15.000000", "0.000000", "48.000000", "30.000000", "0.000000"}));
    EXPECT_EQ(d->m_latLabel->GetLabel(), "la  48.500000");

    // The picked row is highlighted, the others alternate.
    wxImage shot = Grab(list);
    // Samples are taken at mid-row. Rows 0 and 2 share one background because the colours
    // alternate; row 1 lies between them and shows the selection colour instead.
    EXPECT_EQ(PixelAt(shot, 150, 30), g_colourScheme.Cinputsel);
    EXPECT_EQ(PixelAt(shot, 150, 10), g_colourScheme.CE1bg);
    EXPECT_EQ(PixelAt(shot, 150, 50), g_colourScheme.CE1bg);

    mouse.ClickAt(list, 30, 2 * 20 + 10);
    EXPECT_EQ(d->m_lat, 7.0);
    EXPECT_EQ(d->m_lon, 7.0);
    // Below the last row: the row number, nothing highlighted, no move.
    mouse.ClickAt(list, 30, 3 * 20 + 10);
    // y = 70 gives 70 / 20 = 3, one past the last index. `selection` can therefore equal `count`,
    // and code that uses it as an index has to check the range first.
    EXPECT_EQ(list->selection, 3);
    EXPECT_EQ(d->m_lat, 7.0);
    shot = Grab(list);
    for (int row = 0; row < 3; ++row) EXPECT_NE(PixelAt(shot, 150, row * 20 + 10), g_colourScheme.Cinputsel) << row;

    // A malformed file: one error, the placemarks before the fault listed.
    // No placemarks: one notice.
    struct Case
    {
        const char* file;
        MessageKind kind;
        const char* says;
        std::vector<wxString> listed;
    } cases[] = {{"broken.kml", MessageKind::Error, "cannot be read", {}},
                 {"none.kml", MessageKind::Information, "holds no placemark", {}},
                 {"missing.kml", MessageKind::Error, "cannot be read", {}},
                 {"damaged.kml", MessageKind::Error, "is damaged after placemark 2", {"A", "B"}}};
    for (const Case& c : cases) {
        ui.calls.clear();
        ui.file = m_dir.File(c.file);
        Press(d, ID_DEG_KML);
        ASSERT_EQ(Messages(ui).size(), 1u) << c.file;
        EXPECT_EQ(Messages(ui)[0], c.kind) << c.file;
        // The chooser is called before the file is read, so the last call is the message.
        const FakeUi::Call& told = ui.calls.back();
        EXPECT_TRUE(told.text.Contains(c.says)) << c.file << ": " << told.text;
        // A chosen file replaces the list even when it fails: broken.kml empties it, and
        // damaged.kml leaves A and B. The names, the count and the latitudes must stay the same
        // length, since a row number indexes them together.
        EXPECT_EQ(list->names, c.listed) << c.file;
        EXPECT_EQ(list->count, int(c.listed.size())) << c.file;
        EXPECT_EQ(list->latitudes.size(), c.listed.size()) << c.file;
        EXPECT_EQ(d->m_lat, 7.0) << c.file;
    }
    // Cancelled: the list keeps what it has.
    ui.file = m_dir.File("places.kml");
    // Filled again first, because damaged.kml left two placemarks; the count of 3 after the
    // cancelled choice then shows that the list was kept.
    Press(d, ID_DEG_KML);
    ui.file.clear();
    ui.calls.clear();
    Press(d, ID_DEG_KML);
    EXPECT_EQ(list->count, 3);
    EXPECT_TRUE(Messages(ui).empty());
}

TEST_F(CoordinatesDialog, AHundredThousandPlacemarksPaintOnlyTheRowsInView)
{
    MyDegreeDiag* d = Open(1.0, 2.0);
    MyKltCanvas* list = d->m_placemarks;
    std::vector<Placemark> many(100000);
    for (size_t i = 0; i < many.size(); ++i) many[i].name = "p" + std::to_string(i);
    list->SetPlacemarks(many);
    // Refresh just marks the list for painting, and Update paints it at once, so that rowsPainted
    // is up to date when it is read.
    list->Refresh();
    list->Update();
    Pump(60);
    // The two extra rows are those cut off at the top and bottom edges. A view 42 pixels high
    // scrolled by 19 covers pixels 19 to 60, which touches 42 / 20 + 2 = 4 rows.
    const int rowsInView = list->GetClientSize().y / MyKltCanvas::kRowHeight + 2;
    EXPECT_GT(list->rowsPainted, 0);
    EXPECT_LE(list->rowsPainted, rowsInView);

    // Far down the list the rows drawn are the ones in view: the picked row
    // where it lies, its neighbours in the alternating colours.
    list->Scroll(0, 50001 * MyKltCanvas::kRowHeight / 10);
    list->selection = 50003;
    list->Refresh();
    list->Update();
    Pump(60);
    EXPECT_LE(list->rowsPainted, rowsInView);
    // Turns the row's place in the whole list into one in the visible window, which is where the
    // grabbed picture has its pixels.
    const int y = list->CalcScrolledPosition(wxPoint(0, 50003 * MyKltCanvas::kRowHeight)).y;
    ASSERT_GE(y, 0);
    const wxImage shot = Grab(list);
    EXPECT_EQ(PixelAt(shot, 150, y + 10), g_colourScheme.Cinputsel);
    // Rows 50002 and 50004 are even and have the background of row 0; row 50005, at y + 50, is odd
    // and has the other one. The colours thus follow the row number and not the place in the view.
    EXPECT_EQ(PixelAt(shot, 150, y - 10), g_colourScheme.CE1bg);
    EXPECT_EQ(PixelAt(shot, 150, y + 30), g_colourScheme.CE1bg);
    EXPECT_EQ(PixelAt(shot, 150, y + 50), g_colourScheme.CE2bg);
}

TEST_F(CoordinatesDialog, OkCancelAndTheCloseBoxEndTheModalLoop)
{
    struct Case
    {
        const char* what;
        int confirmed;
    } cases[] = {{"ok", 1}, {"cancel", 0}, {"close box", 0}, {"toolkit ok", 1}, {"toolkit exit", 0}};
    for (const Case& c : cases) {
        MyDegreeDiag dialog(m_frame.get(), wxID_ANY, 48.5, -122.25, "Degree calculation and kml import",
                            wxPoint(40, 40), wxSize(520, 170), wxDEFAULT_DIALOG_STYLE, wxEmptyString);
        // The run must set the flag; the close box leaves it as it was.
        dialog.m_confirmed = c.confirmed == 1 || std::string(c.what) == "close box" ? 0 : 1;
        const std::string what = c.what;
        // ShowModal does not return until the dialog ends, so the action is queued beforehand and
        // runs inside the modal loop. The dialog can be captured by reference because it outlives
        // that loop.
        wxTheApp->CallAfter([&dialog, what] {
            Pump(100);
            Input mouse;
            if (what == "ok") mouse.ClickAt(dialog.m_okButton, 5, 5);
            else if (what == "cancel") mouse.ClickAt(dialog.m_cancelButton, 5, 5);
            else if (what == "close box") dialog.Close();
            else Press(&dialog, what == "toolkit ok" ? wxID_OK : wxID_EXIT);
            Pump(50);
            // If the action did not end the dialog, this does, so that the test fails on the code
            // below instead of hanging.
            if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
        });
        const int code = dialog.ShowModal();
        EXPECT_NE(code, wxID_ABORT) << what << " did not end the loop";
        EXPECT_EQ(dialog.m_confirmed, c.confirmed) << what;
        EXPECT_EQ(dialog.m_lat, 48.5);
    }
}

TEST_F(CoordinatesDialog, LayoutInTheClientArea)
{
    MyDegreeDiag* d = Open(-33.868, 151.2073);
    const wxSize client = d->GetClientSize();
    // The buttons are placed from the right and bottom edges of the client area, so the expected
    // positions follow its size, which need not be the 520 x 170 of the whole window.
    EXPECT_EQ(d->m_okButton->GetPosition(), wxPoint(client.x - 40, client.y - 28));
    EXPECT_EQ(d->m_cancelButton->GetPosition(), wxPoint(client.x - 80, client.y - 28));
    EXPECT_EQ(d->m_placemarks->GetPosition(), wxPoint(300, 20));
    EXPECT_EQ(d->m_placemarks->GetSize(), wxSize(180, client.y - 60));
    EXPECT_EQ(d->m_latDegreesEdit->GetPosition(), wxPoint(50, 67));
    EXPECT_EQ(d->m_lonSecondsEdit->GetSize(), wxSize(50, 15));
    EXPECT_EQ(d->m_exifButton->GetPosition(), wxPoint(60, 90));
    EXPECT_TRUE(d->m_latLabel->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(d->m_latLabel->GetFont().GetPointSize(), 12);
    // The labels are as wide as their 12-point text, which then shows whole
    // in one line: the number's last digit is drawn.
    for (wxStaticText* label : {d->m_lonLabel, d->m_latLabel})
        EXPECT_EQ(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x) << label->GetLabel();
    const wxImage shot = Grab(d);
    // A column 4 pixels in from the label's right end. The loop looks down it for a pixel that
    // differs from the topmost one, which is the case when a part of the last digit is drawn
    // there.
    const wxPoint end = d->m_lonLabel->GetPosition() + wxPoint(d->m_lonLabel->GetSize().x - 4, 0);
    bool inked = false;
    for (int y = end.y; y < end.y + d->m_lonLabel->GetSize().y; ++y)
        inked = inked || PixelAt(shot, end.x, y) != PixelAt(shot, end.x, end.y);
    EXPECT_TRUE(inked) << "the label's end is blank";
    // The widest values keep to their room: the longitude ends well before
    // the latitude starts, the latitude before the file button.
    for (const auto& [lat, lon] : {std::pair{-89.999999, -179.999999}, std::pair{-33.868, 151.207333}}) {
        // Open replaces the dialog, so d has to take the new one; the size check after the loop
        // looks at the last of them.
        d = Open(lat, lon);
        EXPECT_LE(d->m_lonLabel->GetRect().GetRight() + 8, d->m_latLabel->GetPosition().x) << lon;
        EXPECT_LE(d->m_latLabel->GetRect().GetRight(), d->m_kmlButton->GetPosition().x) << lat;
    }
    EXPECT_EQ(d->m_lonLabel->GetSize().x, d->m_lonLabel->GetTextExtent(d->m_lonLabel->GetLabel()).x);
    // The list can be made by its class name.
    wxObject* made = wxCreateDynamicObject("MyKltCanvas");
    // Creation by name works for classes registered with wxWidgets' run-time type information and
    // a default constructor. The object has no window yet, so a plain delete through wxObject is
    // enough.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<MyKltCanvas*>(made)->count, 0);
    delete made;
}

// Return is OK whatever had the focus (the KML button first of all) and never
// opens the KML chooser; Escape is Cancel; arrows in the placemark list pick.
TEST_F(CoordinatesDialog, ReturnGivesOkAndNoFileChooserAlsoAfterTypingOrPickingAPlacemark)
{
    // The coordinates are multiples of 1/8, which a double holds exactly, so no rounding comes
    // into the comparison of places.
    testsupport::PutFile(m_dir.File("places.kml"),
                         "<kml><Placemark><name>Sydney</name><Point><coordinates>151.25,-33.875</coordinates></Point>"
                         "</Placemark><Placemark><name>Seattle</name><Point><coordinates>-122.25,48.5</coordinates>"
                         "</Point></Placemark></kml>");
    enum Before { NOTHING, TYPED_DEGREES, PLACEMARK_BY_ARROWS };
    const struct
    {
        const char* what;
        Before before;
        int key;
        int confirmed;
        double lat, lon;
    } rows[] = {
        {"Return at once", NOTHING, WXK_RETURN, 1, 1.0, 2.0},
        {"Return after typing degrees", TYPED_DEGREES, WXK_RETURN, 1, 1.0, 10.0},
        {"Return after a placemark", PLACEMARK_BY_ARROWS, WXK_RETURN, 1, 48.5, -122.25},
        {"Escape after a placemark", PLACEMARK_BY_ARROWS, WXK_ESCAPE, 0, 48.5, -122.25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeUi ui;
        ui.file = m_dir.File("places.kml");
        MyDegreeDiag dialog(m_frame.get(), wxID_ANY, 1.0, 2.0, "Degree calculation and kml import", wxPoint(40, 40),
                            wxSize(520, 170), wxDEFAULT_DIALOG_STYLE, wxEmptyString);
        size_t choosersBefore = 0;
        DuringModal step(
            [&] {
                Pump(200);
                Input input;
                if (row.before == TYPED_DEGREES) {
                    input.Retype(dialog.m_lonDegreesEdit, "10");
                } else if (row.before == PLACEMARK_BY_ARROWS) {
                    Press(&dialog, ID_DEG_KML);
                    // ASSERT leaves this lambda only, not the test, so the checks after ShowModal
                    // still run.
                    ASSERT_EQ(dialog.m_placemarks->count, 2);
                    input.ClickAt(dialog.m_placemarks, 30, 10);
                    // The click selects row 0, Sydney, and the arrow moves on to row 1. The
                    // expected place is Seattle's, so the key must move the place as well as the
                    // highlight.
                    input.Char(WXK_DOWN);
                    EXPECT_EQ(dialog.m_placemarks->selection, 1);
                } else {
                    // Nothing is clicked here, so the focus stays where the dialog put it on
                    // opening.
                    input.MoveTo(&dialog, 10, 100);
                }
                // Counted just before the key, since importing the placemarks has already opened
                // the chooser once.
                choosersBefore = ui.Count(FakeUi::ChooseFile);
                input.Char(row.key);
            },
            300);
        dialog.ShowModal();
        EXPECT_TRUE(step.Ran());
        EXPECT_FALSE(step.Forced()) << "the key left the dialog open";
        EXPECT_EQ(ui.Count(FakeUi::ChooseFile), choosersBefore) << "the key opened the KML chooser";
        EXPECT_EQ(dialog.m_confirmed, row.confirmed);
        // Cancel does not put the old place back: after Escape the dialog still holds 48.5,
        // -122.25. Whoever uses the dialog has to look at m_confirmed before taking the place.
        EXPECT_DOUBLE_EQ(dialog.m_lat, row.lat);
        EXPECT_DOUBLE_EQ(dialog.m_lon, row.lon);
    }
}

// The placemark list shows the focus mark while it has the focus, round its
// edges only, also after the keys and a scroll have moved the rows under it.
TEST_F(CoordinatesDialog, ThePlacemarkListMarksTheFocusRoundItsEdges)
{
    MyDegreeDiag* d = Open(1.0, 2.0);
    MyKltCanvas* list = d->m_placemarks;
    // Sixty rows of 20 pixels are 1200 pixels, far more than the list's height, so there is
    // something to scroll.
    std::vector<Placemark> many(60);
    for (size_t i = 0; i < many.size(); ++i) many[i].name = "p" + std::to_string(i);
    list->SetPlacemarks(many);
    // The mark has the same colour as a selected row, so a selected row in view would be counted
    // as part of the mark inside the list.
    const wxColour mark = g_colourScheme.Cinputsel;
    FrameCount seen = CountFrame(Grab(list), mark);
    EXPECT_GT(seen.ringMissing, 0) << "no mark without the focus";

    list->SetFocus();
    Pump(60);
    ASSERT_TRUE(list->HasFocus());
    seen = CountShownFrame(list, mark);
    EXPECT_EQ(seen.ringMissing, 0);
    EXPECT_EQ(seen.inside, 0);

    // Scrolled: the mark stays whole at the edges and leaves no line among
    // the rows. No row is picked, so no row is in the selection colour.
    list->selection = -1;
    // 17 * 20 / 10 = 34 steps of 10 pixels, which brings row 17 to the top.
    list->Scroll(0, 17 * MyKltCanvas::kRowHeight / 10);
    seen = CountShownFrame(list, mark);
    EXPECT_EQ(seen.ringMissing, 0);
    EXPECT_EQ(seen.inside, 0);

    d->m_lonDegreesEdit->SetFocus();
    Pump(60);
    EXPECT_GT(CountFrame(Grab(list), mark).ringMissing, 0) << "the mark goes with the focus";
}

// Tab passes over the empty placemark list, which shows nothing to pick,
// and stops on it once it holds placemarks.
TEST_F(CoordinatesDialog, DesktopTabPassesOverAnEmptyPlacemarkList)
{
    MyDegreeDiag* d = Open(1.0, 2.0);
    MyKltCanvas* list = d->m_placemarks;
    Input keys;
    keys.MoveTo(d, 2, 2);
    // Without a window manager nothing hands the keyboard to a new window, and the Tab keys would
    // not reach the dialog.
    if (!UnderWindowManager()) GiveKeyboardTo(d->GetTitle());
    for (const size_t count : {size_t(0), size_t(3)}) {
        SCOPED_TRACE(count);
        // The same dialog is used for both rounds, so the list has to join the tab order when its
        // contents change, not just when it is made.
        list->SetPlacemarks(std::vector<Placemark>(count));
        // Both walks start from the same field, so they differ only in what the list holds.
        d->m_lonDegreesEdit->SetFocus();
        Pump(60);
        ASSERT_EQ(wxWindow::FindFocus(), d->m_lonDegreesEdit);
        const std::vector<wxWindow*> walk = TabWalk(keys, d, 40);
        EXPECT_EQ(std::count(walk.begin(), walk.end(), static_cast<wxWindow*>(list)), count ? 1 : 0);
    }
}
