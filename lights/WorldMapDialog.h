// The world-map location picker: the earth in an OpenGL view that zooms and
// pans, with the picked place or the places of several sets marked on it.
//
// Callers:
//   - Build MyWorldDialog with the earth map's path and the start place as
//     v = latitude / 180 and u = longitude / 360 (the argument order is v, u).
//   - For several places (multiMarkers 1), call ClearMarkers and then
//     AddMarker once per place before each ShowModal; the list is kept until
//     cleared, so a dialog kept for several showings marks each place once.
//   - After the modal loop, `confirmed` is 1 when the user accepted (Enter or
//     a right click) and `u`, `v` hold the pick: latitude = v * 180,
//     longitude = u * 360. Esc sets it to 0; the close box leaves it as it was.
// Nothing here refers to the main window.
#pragma once
#include "imaging/ImageHandle.h"
#include "lights/WorldMapCamera.h"
#include "views3d/GLViewCanvas.h"

#include <wx/dialog.h>

#include <vector>

// The view of the map. It turns the square float image its opener hands over
// into texels when it is built (the image is freed then) and uploads them at
// its first paint while shown; without an image it shows the markers on black.
class GLCanvasW : public GLViewCanvas
{
public:
    GLCanvasW(wxWindow* parent, wxWindowID id, int multiMarkers, ImagePtr map, const wxPoint& pos,
              const wxSize& size, long style = 0, const wxString& name = "3DView");
    ~GLCanvasW() override;

    // True when the view took a map picture (it may still wait for upload).
    bool HasMap() const { return m_map.HasImage(); }

    WorldMapCamera camera;
    int viewWidth = 0, viewHeight = 0; // client size, for the mouse arithmetic
    float pickU = 0.0f, pickV = 0.0f; // the picked place as map fractions
    int multiMarkers = 0;             // 0 marks the pick, 1 the marker lists
    // One entry per marked place: the caller's index, latitude, longitude.
    std::vector<int> markerSets;
    std::vector<double> markerLatitudes;
    std::vector<double> markerLongitudes;

protected:
    void SetUpGL() override;
    void DrawGL() override;

private:
    void DrawMarker(float u, float v);
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnPassUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    ViewTexture m_map;
    int m_lastX = 0, m_lastY = 0;

    wxDECLARE_EVENT_TABLE();
};

class MyWorldDialog : public wxDialog
{
public:
    // The main window passes itself, -1, 0, the earth map's path, "Location",
    // the default position, 600 x 300, a resizable caption-and-close style and
    // "Location". A map that cannot be read is told once; the view then shows
    // the markers on black.
    MyWorldDialog(wxWindow* parent, wxWindowID id, int multiMarkers, const wxString& earthMapPath,
                  const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                  const wxString& name, float v, float u);
    ~MyWorldDialog() override;

    void ClearMarkers();
    void AddMarker(int setIndex, double latitude, double longitude);

    int confirmed = 0;
    float u = 0.0f, v = 0.0f;
    GLCanvasW* view = nullptr;

private:
    void TakePick();
    void FitView();
    void OnSize(wxSizeEvent& event);
    void OnShow(wxShowEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_EVENT_TABLE();
};
