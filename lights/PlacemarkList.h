// The placemark list of the coordinates dialog: one 20-pixel row per KML
// placemark, showing its name; a press picks the row under it.
#pragma once
#include "lights/KmlPlacemarks.h"
#include "widgets/ListCanvas.h"

#include <vector>

class MyKltCanvas : public ListCanvas
{
public:
    static constexpr int kRowHeight = 20;

    MyKltCanvas(); // for the run-time class information: an empty list
    MyKltCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~MyKltCanvas() override;

    // Replaces the list with `placemarks` (an empty vector empties it); nothing
    // is selected afterwards.
    void SetPlacemarks(const std::vector<Placemark>& placemarks);

    // Placemark i is entry i of each array, in file order.
    std::vector<wxString> names;
    std::vector<double> latitudes;
    std::vector<double> longitudes;
    wxPoint clickPosition; // content position of the last press or double click
    int count = 0;
    int selection = -1; // the picked row, which may lie below the last one
    int rowsPainted = 0; // rows the last paint drew

    void OnPaint(wxPaintEvent& event);
    // A left press or a double click of any button picks row y / 20 and posts
    // ID_ROW_PICKED to the list, from where it reaches the dialog.
    void OnMouse(wxMouseEvent& event);
    // The list keys pick another placemark as a click on it does.
    void OnKeyDown(wxKeyEvent& event);
    // An empty list, which shows nothing to pick, is no Tab stop.
    bool AcceptsFocusFromKeyboard() const override { return count > 0; }

private:
    wxDECLARE_DYNAMIC_CLASS(MyKltCanvas);
    wxDECLARE_EVENT_TABLE();
};
