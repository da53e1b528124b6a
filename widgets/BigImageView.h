// The main window's large map preview: the map drawn with its wrap-around
// shift, cross-hairs and light markers, and a move mode that drags one marker.
#pragma once
#include "widgets/SkinnedControl.h"

#include <wx/gdicmn.h>

#include <vector>

// Top-left corners of the copies of a W x H picture that draw it shifted by
// (shiftU + uShift, shiftV) of its size with wrap-around, in drawing order;
// the main copy comes last (alone at (0, 0) when nothing is shifted).
std::vector<wxPoint> ShiftedCopyPositions(int width, int height, float shiftU, float shiftV, double uShift);

// Centre of a marker at (u, v) of the picture, u moved by uShift and wrapped.
wxPoint MarkerCentre(int width, int height, double markerU, double markerV, double uShift);

// u of pixel column x of a view `width` wide with uShift removed, in [0, 1).
double PointerUAt(int x, int width, double uShift);

class MyBigFrame : public SkinnedControl
{
public:
    MyBigFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    // The picture the view draws; the owner sizes the view to it.
    void SetBitmapLabel(const wxBitmap& bitmap);
    const wxBitmap& GetBitmapLabel() const { return m_bitmap; }

    void AddLightMarker(double u, double v, int red, int green, int blue);
    void ClearLightMarkers();

    int currentTab = 0;   // EditorTab; the icon tab (0) is never shifted
    float shiftU = 0.0f;  // the shown map's own u shift (fraction of the width)
    float shiftV = 0.0f;  // its v shift (fraction of the height)
    double uShift = 0.0;  // extra u shift of the whole view (the north angle / 360)
    int markersHidden = 1;

    // Marker arrays, parallel; markerU's length is the marker count. u is
    // without uShift; colours use their low 8 bits.
    std::vector<double> markerU, markerV;
    std::vector<int> markerRed, markerGreen, markerBlue;

    int moveMode = 0;      // 1: a left drag moves marker lightIndex
    int lightIndex = 0;
    double pointerU = -1.0; // last move-mode position: u in [0, 1) without uShift
    double pointerY = -1.0; // and y in pixels
    double dragState = 0.0; // of the latest mouse event: 0 idle, 1 drag step, 2 released
    ColourTriple crossColour; // brush selected for the cross-hairs (the lines use the pen)
    double sunU = 0.0, sunV = 0.0; // the sun's position, kept for the owner

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    enum MarkerShade { SHADE_NONE, SHADE_HALF, SHADE_FULL };

    void DrawShifted(wxDC& dc, const wxSize& size);
    void DrawMarkers(wxDC& dc, const wxSize& size, MarkerShade shade);
    void MovePointer(int x, int y, const wxSize& size);
    size_t MarkerCount() const;

    wxBitmap m_bitmap;
    // How the markers looked at the latest move-mode event; none until one
    // arrives, so the owner's own paints are plain.
    MarkerShade m_moveShade = SHADE_NONE;

    wxDECLARE_EVENT_TABLE();
};
