// The main window's plate view: the latitude-longitude panorama in OpenGL with
// every back plate drawn over it, zoom and pan, and mouse editing of one plate.
#pragma once
#include "views3d/GLViewCanvas.h"
#include "views3d/PlateMirror.h"

#include <vector>

struct FIBITMAP;

class GLCanvasPlate : public GLViewCanvas, public PlateMirror
{
public:
    GLCanvasPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "3DView");
    // The form with an extra int that the view only keeps.
    GLCanvasPlate(wxWindow* parent, wxWindowID id, int kept, const wxPoint& pos, const wxSize& size, long style,
                  const wxString& name);

    void ClearPlates();
    void AddPlate() override;
    // Drops plate i from the view so that it matches a list that removed it.
    void RemovePlate(unsigned int i) override;
    void SetPlateU(unsigned int i, double value);
    void SetPlateV(unsigned int i, double value);
    void SetPlateRoll(unsigned int i, double value);
    void SetPlateHFov(unsigned int i, double value);
    void SetPlateMulti(unsigned int i, double value);
    void SetPlateGamma(unsigned int i, double value);
    void SetPlateWidth(unsigned int i, int width);
    void SetPlateHeight(unsigned int i, int height);
    void SetPlate(unsigned int i, double u, double v, double roll, double hFov, double multiply, double gamma,
                  double aspect) override;

    // Makes `image` the panorama, read during the call only (it stays the
    // caller's); no image drops the panorama.
    void UploadPanorama(FIBITMAP* image);
    void LoadPlateTexture(unsigned int i, const wxString& path);
    void ZoomAt(int rotation, int x, int y);

    unsigned int PlateCount() const override { return unsigned(u.size()); }
    int CurrentPlate() const override { return currentPlate; }
    bool Placement(unsigned int i, PlatePlacement& out) const override;

    int panoramaLoaded = 0;   // 1 while the panorama texture exists (or waits for upload)
    float zoom = 1.0f;        // never below 1
    float panX = 0.0f, panY = 0.0f;
    int currentPlate = -1;    // the plate the list has selected, -1 for none
    int editMode = -1;        // 1 while the mouse edits the current plate

    // Per plate, in plate order.
    std::vector<double> roll;       // degrees, positive turns clockwise
    std::vector<double> u, v;       // 0..1 across and down the panorama
    std::vector<double> multiply;   // brightness factor
    std::vector<double> gamma;      // kept for the list, not used for drawing
    std::vector<double> hFov;       // degrees
    std::vector<double> aspect;     // image height / width
    std::vector<int> textureLoaded; // 1 once the plate's texture is on the card
    std::vector<ViewTexture> plateTextures;

    // Last values given to SetPlateWidth / SetPlateHeight, shared by all plates.
    double lastWidth = 0.0, lastHeight = 0.0;

protected:
    void SetUpGL() override;
    void DrawGL() override;

private:
    void Init(const wxSize& size);
    void DrawPlate(unsigned int i, float alpha);
    void ClampPan();
    void PostDragged();

    void OnSize(wxSizeEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);

    int m_kept = 0;
    int m_clientWidth = 0, m_clientHeight = 0;
    int m_viewWidth = 0, m_viewHeight = 0;
    ViewTexture m_panorama;
    int m_rightStartX = 0, m_rightStartY = 0;
    double m_rightStartValue = 0.0;
    double m_grabU = 0.0, m_grabV = 0.0;
    int m_middleX = 0, m_middleY = 0;

    wxDECLARE_EVENT_TABLE();
};

// Where grid point (x, y) of a plate lands in the view's [-1, 1] square: the
// plate turned by its roll about its centre, its rows widened towards the
// poles as the latitude-longitude projection widens them.
struct PlatePoint
{
    double x, y;
};
PlatePoint PlaceGridPoint(double x, double y, double roll, double u, double v);

// The 11 x 11 grid points of a plate, row r outer (r * 11 + k).
std::vector<PlatePoint> PlateGrid(double roll, double u, double v, double hFov, double aspect);
