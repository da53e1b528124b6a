// The coordinates dialog: fields, labels, the GPS and KML imports.
#include "lights/CoordinatesDialog.h"

#include "imaging/GpsPosition.h"
#include "lights/KmlPlacemarks.h"
#include "lights/PlacemarkList.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/CommandIds.h"
#include "widgets/DialogKeys.h"
#include "widgets/DialogPaint.h"
#include "widgets/FieldText.h"
#include "widgets/IconButton.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinnedControl.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/UiServices.h"

#include <wx/settings.h>

// Edits one place on the globe, held as decimal degrees in m_lon and m_lat and shown as degrees,
// minutes and seconds in six fields. Typing runs OnFieldText, which stores the part and lets
// DegreesToDecimal recompute the place and its labels. The other way, DecimalToDegrees splits the
// place and ShowDegrees writes the fields, whose handlers run the first path again. A picked
// placemark enters through m_lon and m_lat, a photo's position through the fields. EndFieldEdit
// checks a finished entry and restores the display when it was not acceptable.
wxBEGIN_EVENT_TABLE(MyDegreeDiag, wxDialog)
    EVT_BUTTON(ID_DEG_OK, MyDegreeDiag::OnOk)
    EVT_BUTTON(wxID_OK, MyDegreeDiag::OnOk)
    EVT_BUTTON(ID_DEG_CANCEL, MyDegreeDiag::OnCancel)
    EVT_BUTTON(wxID_EXIT, MyDegreeDiag::OnCancel)
    EVT_BUTTON(ID_DEG_KML, MyDegreeDiag::OnImportKml)
    EVT_BUTTON(ID_DEG_EXIF, MyDegreeDiag::OnImportExif)
    EVT_BUTTON(ID_ROW_PICKED, MyDegreeDiag::OnRowPicked)
    EVT_COMMAND_RANGE(ID_DEG_LON_DEGREES, ID_DEG_LAT_SECONDS, wxEVT_TEXT, MyDegreeDiag::OnFieldText)
    EVT_PAINT(MyDegreeDiag::OnPaint)
wxEND_EVENT_TABLE()

namespace {
// A place handed in from outside the dialog, finite and in range.
// The longitude and latitude values above the fields: 12 points, bold,
// smaller where a value would not fit its room.
wxFont ValueFont() { return wxFont(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD); }

// NaN and infinity become 0 before LimitLatitude sees them. Used for the constructor's arguments
// and for picked placemarks alike.
double StartLatitude(double value) { return std::isfinite(value) ? LimitLatitude(value) : 0.0; }
double StartLongitude(double value) { return std::isfinite(value) ? WrapLongitude(value) : 0.0; }
} // namespace

MyDegreeDiag::MyDegreeDiag(wxWindow* parent, wxWindowID id, double latitude, double longitude,
                           const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    const ColourScheme& cs = g_colourScheme;
    SetBackgroundColour(cs.Cinputbg);
    m_lat = StartLatitude(latitude);
    m_lon = StartLongitude(longitude);

    const wxBitmap& fileButton = SkinBitmaps::Get("filebutton_mo");
    m_kmlButton = new ApplyButton(this, ID_DEG_KML, fileButton, fileButton, 0, wxPoint(282, 20),
                                  fileButton.IsOk() ? fileButton.GetSize() : wxSize(16, 16));
    m_kmlButton->SetBackgroundColour(cs.Cbg);
    m_kmlButton->SetForegroundColour(cs.Cinputfg);
    m_kmlCaption = AddText("Import Google Earth kml file", wxPoint(282, 3), 8, false);
    m_lonLabel = AddText(wxString(), wxPoint(20, 15), 12, true);
    m_latLabel = AddText(wxString(), wxPoint(150, 15), 12, true);
    m_lonCaption = AddText("lon", wxPoint(20, 50), 8, false);
    m_latCaption = AddText("lat", wxPoint(20, 67), 8, false);
    m_lonDegreesEdit = AddField(ID_DEG_LON_DEGREES, wxPoint(50, 50), 40, wxTE_PROCESS_ENTER);
    m_lonMinutesEdit = AddField(ID_DEG_LON_MINUTES, wxPoint(100, 50), 40, 0);
    m_lonSecondsEdit = AddField(ID_DEG_LON_SECONDS, wxPoint(150, 50), 50, 0);
    m_latDegreesEdit = AddField(ID_DEG_LAT_DEGREES, wxPoint(50, 67), 40, 0);
    m_latMinutesEdit = AddField(ID_DEG_LAT_MINUTES, wxPoint(100, 67), 40, 0);
    m_latSecondsEdit = AddField(ID_DEG_LAT_SECONDS, wxPoint(150, 67), 50, 0);

    m_exifButton = new MyIcns(this, ID_DEG_EXIF, SkinBitmaps::Get("but_importfimage"), "Import from image",
                              wxPoint(60, 90), wxSize(BitmapWidth(SkinBitmaps::Get("bdel")) + 50, 17));
    m_exifButton->SetBackgroundColour(cs.Cinputbg);

    // Client coordinates: GTK has no caption metric (-1), which counts as 0.
    const wxSize client = GetClientSize();
    const int caption = std::max(0, wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this));
    // The list and the buttons hang from this reduced height. With a client area of 500 x 250 and
    // no caption metric, the list is 190 high and OK sits at (460, 222); a metric of 22 makes that
    // 168 and (460, 200). The list never gets less than 20, even in a very low dialog.
    const int h = client.y - caption;
    const int w = client.x;
    m_placemarks = new MyKltCanvas(this, wxID_ANY, wxPoint(300, 20), wxSize(180, std::max(20, h - 60)));
    m_okButton = AddDialogButton(this, ID_DEG_OK, "butok", "butok_mo", wxPoint(w - 40, h - 28));
    // Not wxID_CANCEL: the forced close of OK turns into that id.
    m_cancelButton = AddDialogButton(this, ID_DEG_CANCEL, "butcancel", "butcancel_mo", wxPoint(w - 80, h - 28));
    InstallDialogKeys(this, m_okButton, m_cancelButton);

    // Needs both value labels and the file button, whose positions set the room for the texts.
    ShowLabels();
    // Comes after all six fields are made: it writes each of them, and each write runs OnFieldText
    // while the constructor is still at work.
    DecimalToDegrees();
}

// The flag was handed to OnFieldEditEnd with each field, so a callback that outlives the dialog
// can see that its captured pointers are no longer usable.
MyDegreeDiag::~MyDegreeDiag() { *m_alive = false; }

wxStaticText* MyDegreeDiag::AddText(const wxString& text, const wxPoint& pos, int points, bool bold)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                          bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
    label->SetForegroundColour(g_colourScheme.Cfg);
    label->SetBackgroundColour(g_colourScheme.Cbg);
    return label;
}

wxTextCtrl* MyDegreeDiag::AddField(wxWindowID id, const wxPoint& pos, int width, long extraStyle)
{
    auto* field = new wxTextCtrl(this, id, wxString(), pos, wxSize(width, 15), wxBORDER_NONE | extraStyle,
                                 wxDefaultValidator, "text");
    field->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    field->SetForegroundColour(g_colourScheme.Cinputfg);
    field->SetBackgroundColour(g_colourScheme.Cinputbg);
    // Remembers the whole place as the edit begins, for EndFieldEdit to go back to. Skip passes
    // the event on, since the text control needs it for its own focus handling.
    field->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        m_editStartLat = m_lat;
        m_editStartLon = m_lon;
    });
    OnFieldEditEnd(field, m_alive, [this, field] { EndFieldEdit(field); });
    return field;
}

void MyDegreeDiag::DegreesToDecimal()
{
    const double lon = DmsToDecimal(DmsAngle{m_lonDegrees, m_lonMinutes, m_lonSeconds});
    const double lat = DmsToDecimal(DmsAngle{m_latDegrees, m_latMinutes, m_latSeconds});
    // Each coordinate is tested by itself: parts that give no finite number leave that coordinate
    // as it was, while the other one still follows its fields.
    if (std::isfinite(lon)) m_lon = WrapLongitude(lon);
    if (std::isfinite(lat)) m_lat = LimitLatitude(lat);
    ShowLabels();
}

void MyDegreeDiag::ShowLabels()
{
    for (auto [label, text] : {std::make_pair(m_lonLabel, PlaceLabel("lo", m_lon)),
                               std::make_pair(m_latLabel, PlaceLabel("la", m_lat))}) {
        if (!label) continue;
        label->SetLabel(text);
        // Each value keeps to its room: the longitude up to the latitude, the
        // latitude up to the file button. GTK measures a label in its first
        // font, so the text would otherwise wrap at its space and lose the number.
        // A gap stays before the latitude, or the two values would read as one
        // ("151.207333la -33.868000").
        constexpr int kGap = 10;
        // With the constructor's positions the longitude has 150 - 20 - 10 = 120 pixels and the
        // latitude 282 - 150 = 132. Moving a label or the file button changes these by itself.
        const int room = label == m_lonLabel ? m_latLabel->GetPosition().x - m_lonLabel->GetPosition().x - kGap
                                             : m_kmlButton->GetPosition().x - m_latLabel->GetPosition().x;
        label->SetFont(FontFitting(label, ValueFont(), text, room));
        // Measured after SetFont, because the extent depends on the font just chosen.
        label->SetSize(label->GetTextExtent(text));
    }
}

void MyDegreeDiag::ShowDegrees(const DmsAngle& lon, const DmsAngle& lat)
{
    // SetValue, not ChangeValue: each write runs its field's handler.
    m_lonDegreesEdit->SetValue(DecimalText(lon.degrees));
    m_lonMinutesEdit->SetValue(DecimalText(lon.minutes));
    m_lonSecondsEdit->SetValue(DecimalText(lon.seconds));
    m_latDegreesEdit->SetValue(DecimalText(lat.degrees));
    m_latMinutesEdit->SetValue(DecimalText(lat.minutes));
    m_latSecondsEdit->SetValue(DecimalText(lat.seconds));
}

void MyDegreeDiag::DecimalToDegrees()
{
    // Split first: the field handlers change m_lon and m_lat as they run.
    const DmsAngle lon = DecimalToDms(m_lon);
    const DmsAngle lat = DecimalToDms(m_lat);
    ShowDegrees(lon, lat);
}

void MyDegreeDiag::OnFieldText(wxCommandEvent& event)
{
    auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!field) return;
    // A number beyond any angle is refused: the field keeps its last value.
    const double value = LeadingDecimal(field->GetValue());
    if (std::fabs(value) > kFieldNumberLimit) return;
    // The event table sends a whole range of ids here, from the longitude's degrees to the
    // latitude's seconds. A new field inside that range needs its own case, or its text is
    // ignored.
    switch (event.GetId()) {
    case ID_DEG_LON_DEGREES: m_lonDegrees = value; break;
    case ID_DEG_LON_MINUTES: m_lonMinutes = value; break;
    case ID_DEG_LON_SECONDS: m_lonSeconds = value; break;
    case ID_DEG_LAT_DEGREES: m_latDegrees = value; break;
    case ID_DEG_LAT_MINUTES: m_latMinutes = value; break;
    case ID_DEG_LAT_SECONDS: m_latSeconds = value; break;
    default: return;
    }
    DegreesToDecimal();
}

void MyDegreeDiag::EndFieldEdit(wxTextCtrl* field)
{
    // The end of an edit can be reported while the dialog is being torn down; the fields must not
    // be rewritten then, nor a message opened.
    if (IsBeingDeleted()) return;
    const wxString text = field->GetValue();
    const FieldReading read = ReadFieldNumber(text);
    const bool latitude = field == m_latDegreesEdit || field == m_latMinutesEdit || field == m_latSecondsEdit;
    // Taken from the stored parts, not from m_lat or m_lon: those have already been limited or
    // wrapped and would never look out of range. A latitude of 90 degrees and 30 minutes gives
    // 90.5 here, which is above 90 and gets told.
    const double raw = latitude ? DmsToDecimal(DmsAngle{m_latDegrees, m_latMinutes, m_latSeconds})
                                : DmsToDecimal(DmsAngle{m_lonDegrees, m_lonMinutes, m_lonSeconds});
    const double range = latitude ? 90.0 : 180.0;
    // A number beyond any angle is refused whole: the place before the edit.
    if (read.fault == FieldNumberFault::OutOfRange) {
        // OnFieldText ignored the oversized number itself, but it accepted the shorter ones typed
        // on the way to it: of a long row of digits, the first few have already moved the place.
        // So the place from the start of the edit comes back, and DecimalToDegrees below brings
        // the parts in line with it.
        m_lat = m_editStartLat;
        m_lon = m_editStartLon;
    }
    const double kept = latitude ? m_lat : m_lon;
    const char* what = latitude ? "latitude" : "longitude";
    // Copied before the fields are rewritten, so that the message can still quote what was typed.
    // An empty entry is not reported as unreadable.
    const wxString typed = wxString(text).Trim(true).Trim(false);
    wxString told;
    if (read.fault == FieldNumberFault::Unreadable && !typed.empty())
        told = wxString::Format("\"%s\" is not a number the field can hold.", typed);
    else if (read.fault == FieldNumberFault::OutOfRange)
        told = wxString::Format("\"%s\" is beyond what the field can hold.", typed);
    else if (!(std::fabs(raw) <= range))
        told = wxString::Format("\"%s\" gives a %s beyond what a set file holds (-%g to %g).", typed, what, range,
                                range);
    // Names the value that stays in force: the limited or wrapped one, or the restored one after
    // an oversized number.
    if (!told.empty()) told += wxString::Format("\nThe %s is %s.", what, FixedText(kept, 6));
    if (told.empty()) {
        // Nothing to tell, so the text stays exactly as typed and is not split anew.
        ShowFieldStart(field);
        return;
    }
    // The fields show the kept place, split as the dialog splits it.
    DecimalToDegrees();
    for (wxTextCtrl* f : {m_lonDegreesEdit, m_lonMinutesEdit, m_lonSecondsEdit, m_latDegreesEdit, m_latMinutesEdit,
                          m_latSecondsEdit})
        ShowFieldStart(f);
    // Told last, when the fields already show the place the message names.
    TellAboutField(field, MessageKind::Error, told);
}

void MyDegreeDiag::OnOk(wxCommandEvent&)
{
    // Set before Close. The forced close sends wxID_CANCEL, which has no entry in the event table,
    // so OnCancel does not run and the 1 stays.
    m_confirmed = 1;
    Close(true);
}

void MyDegreeDiag::OnCancel(wxCommandEvent&)
{
    m_confirmed = 0;
    Close(true);
}

void MyDegreeDiag::OnRowPicked(wxCommandEvent&)
{
    const int row = m_placemarks->selection;
    // The selection is checked against the list first; without a valid row the place is kept and
    // only the repaint follows.
    if (row >= 0 && row < m_placemarks->count) {
        // Both coordinates are set before DecimalToDegrees, because it splits the two together and
        // its field handlers then overwrite both.
        m_lon = StartLongitude(m_placemarks->longitudes[size_t(row)]);
        m_lat = StartLatitude(m_placemarks->latitudes[size_t(row)]);
        DecimalToDegrees();
    }
    m_placemarks->Refresh();
    Refresh();
}

void MyDegreeDiag::OnImportExif(wxCommandEvent&)
{
    FileRequest request;
    request.title = "Import Coordinates from Image files";
    request.folder = g_currentCollectionFolder;
    const wxString path = ChooseFile(this, request);
    if (path.empty()) return;

    GpsPosition gps;
    const GpsReadStatus status = ReadGpsPosition(std::string(path.fn_str()), gps);
    // This and the next two refusals return before any field is touched, so the place stays as it
    // was.
    if (status == GpsReadStatus::Unreadable) {
        ShowError(this, wxString::Format("The image\n%s\ncannot be read.", path), "Import from image");
        return;
    }
    if (status == GpsReadStatus::NoGps) {
        ShowInformation(this, wxString::Format("The image\n%s\nholds no GPS position.", path),
                        "Import from image");
        return;
    }
    // A place is both coordinates of one photo: half of one would mix two places.
    if (!gps.longitude.present || !gps.latitude.present) {
        ShowInformation(this,
                        wxString::Format("The image\n%s\nholds a %s but no %s.\nThe place is kept.", path,
                                         gps.latitude.present ? "latitude" : "longitude",
                                         gps.latitude.present ? "longitude" : "latitude"),
                        "Import from image");
        return;
    }
    // The hemisphere goes into the sign of the degrees alone: 33 degrees 30 minutes west becomes
    // -33 and 30. Minutes and seconds are passed on as read.
    const DmsAngle lon{gps.West() ? -gps.longitude.degrees : gps.longitude.degrees, gps.longitude.minutes,
                       gps.longitude.seconds};
    const DmsAngle lat{gps.South() ? -gps.latitude.degrees : gps.latitude.degrees, gps.latitude.minutes,
                       gps.latitude.seconds};
    // The fields show the photo's degrees, so fields, labels and OK agree.
    ShowDegrees(lon, lat);
}

void MyDegreeDiag::OnImportKml(wxCommandEvent&)
{
    FileRequest request;
    request.title = "Import Coordinates from kml files";
    request.folder = g_currentCollectionFolder;
    request.wildcard = "kml files (*.kml)|*.kml;*.kml";
    const wxString path = ChooseFile(this, request);
    if (path.empty()) return;

    std::vector<Placemark> placemarks;
    std::string error;
    const bool read = ReadKmlFile(std::string(path.fn_str()), placemarks, error);
    // Runs whatever the outcome: the list takes what was read, so a file that yields nothing
    // replaces the earlier placemarks with an empty list. The place itself changes only when a row
    // is picked.
    m_placemarks->SetPlacemarks(placemarks);
    // A failed read with some placemarks is told apart from one with none: the first says how many
    // came before the damage and keeps them listed, the second reports the file as unreadable. A
    // good read without placemarks is only information.
    if (!read && !placemarks.empty()) {
        ShowError(this,
                  wxString::Format("The kml file\n%s\nis damaged after placemark %zu: %s.\nThe placemarks before "
                                   "it are listed.",
                                   path, placemarks.size(), wxString::FromUTF8(error)),
                  "Import Google Earth kml file");
    } else if (!read) {
        ShowError(this, wxString::Format("The kml file\n%s\ncannot be read: %s.", path, wxString::FromUTF8(error)),
                  "Import Google Earth kml file");
    } else if (placemarks.empty()) {
        ShowInformation(this, wxString::Format("The kml file\n%s\nholds no placemark with a place.", path),
                        "Import Google Earth kml file");
    }
}

void MyDegreeDiag::OnPaint(wxPaintEvent& event) { PaintSkinnedDialog(event); }
