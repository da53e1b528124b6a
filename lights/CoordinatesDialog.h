// The coordinates dialog: the set's place as degrees, minutes and seconds in
// six fields and as decimal degrees in two labels, taken from a photo's GPS
// tags or from a placemark of a KML file.
#pragma once
#include "lights/PlaceDegrees.h"

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

class ApplyButton;
class MyIcns;
class MyKltCanvas;

enum CoordinatesDialogId
{
    ID_DEG_LON_DEGREES = 1600,
    ID_DEG_LON_MINUTES = 1601,
    ID_DEG_LON_SECONDS = 1602,
    ID_DEG_LAT_DEGREES = 1603,
    ID_DEG_LAT_MINUTES = 1604,
    ID_DEG_LAT_SECONDS = 1605,
    ID_DEG_OK = 1606,
    ID_DEG_CANCEL = 1607,
    ID_DEG_KML = 1608,
    ID_DEG_EXIF = 1609,
};

// The opener passes the main window, -1, GEOlat, GEOlong, "Degree calculation
// and kml import", the default position, 520 x 170, the default dialog style
// and an empty name; after the modal loop it reads m_confirmed, m_lat, m_lon.
class MyDegreeDiag : public wxDialog
{
public:
    MyDegreeDiag(wxWindow* parent, wxWindowID id, double latitude, double longitude, const wxString& title,
                 const wxPoint& pos, const wxSize& size, long style, const wxString& name);
    ~MyDegreeDiag() override;

    // The position in decimal degrees, east and north positive; always finite,
    // the latitude within -90 .. 90 and the longitude within -180 .. 180.
    double m_lon = 0.0;
    double m_lat = 0.0;
    // The six fields as read; the degrees carry the sign (their sign bit).
    double m_latDegrees = 0.0, m_latMinutes = 0.0, m_latSeconds = 0.0;
    double m_lonDegrees = 0.0, m_lonMinutes = 0.0, m_lonSeconds = 0.0;
    int m_confirmed = 0; // 1 after OK; 0 after Cancel or the close box

    // The position from the six members, shown in the labels. A sum that is
    // not finite keeps the position before it.
    void DegreesToDecimal();
    // The decimal position split into the six fields, whose handlers then
    // read them back and recompute the position.
    void DecimalToDegrees();

    ApplyButton* m_kmlButton = nullptr;
    wxStaticText* m_kmlCaption = nullptr;
    wxStaticText* m_lonLabel = nullptr;
    wxStaticText* m_latLabel = nullptr;
    wxStaticText* m_lonCaption = nullptr;
    wxStaticText* m_latCaption = nullptr;
    wxTextCtrl* m_lonDegreesEdit = nullptr;
    wxTextCtrl* m_lonMinutesEdit = nullptr;
    wxTextCtrl* m_lonSecondsEdit = nullptr;
    wxTextCtrl* m_latDegreesEdit = nullptr;
    wxTextCtrl* m_latMinutesEdit = nullptr;
    wxTextCtrl* m_latSecondsEdit = nullptr;
    MyIcns* m_exifButton = nullptr;
    MyKltCanvas* m_placemarks = nullptr;
    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_cancelButton = nullptr;

    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnImportKml(wxCommandEvent& event);
    void OnImportExif(wxCommandEvent& event);
    void OnRowPicked(wxCommandEvent& event);
    void OnFieldText(wxCommandEvent& event);
    // The end of an edit of a degree field: a text the field cannot read
    // whole, or a place beyond what a set file holds, is told and the fields
    // then show the place the dialog keeps.
    void EndFieldEdit(wxTextCtrl* field);
    // Cleared by the destructor: the fields' edit ends then reach nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    double m_editStartLat = 0.0, m_editStartLon = 0.0;  // the place when a field took the focus
    void OnPaint(wxPaintEvent& event);

private:
    wxStaticText* AddText(const wxString& text, const wxPoint& pos, int points, bool bold);
    wxTextCtrl* AddField(wxWindowID id, const wxPoint& pos, int width, long extraStyle);
    // Writes the six fields in the order longitude degrees, minutes, seconds,
    // latitude degrees, minutes, seconds.
    void ShowDegrees(const DmsAngle& lon, const DmsAngle& lat);
    // "lo %10f" of m_lon and "la %10f" of m_lat in the two labels.
    void ShowLabels();

    wxDECLARE_EVENT_TABLE();
};
