// The panorama seen from inside: the image wrapped onto the inside of a
// sphere, turned by dragging and brightened or darkened with the wheel.
#pragma once
#include "imaging/ImageHandle.h"
#include "views3d/GLViewCanvas.h"

#include <wx/dialog.h>

// The view. It takes the image in g_viewImage when it is built (the slot is
// emptied) and keeps it, since every gain change builds the texture again.
class GLCanvas : public GLViewCanvas
{
public:
    GLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "3DView");

    float yaw = 0.0f;   // degrees about the vertical axis
    float pitch = 0.0f; // degrees; 90 looks straight down; not limited
    float gain = 1.0f;  // brightness factor applied when the texture is built

    void OnMouse(wxMouseEvent& event);

protected:
    void SetUpGL() override;
    void DrawGL() override;

private:
    ImagePtr m_image;
    ViewTexture m_texture;
    bool m_textureStale = true; // the texture does not yet show the image at this gain
    QuadricPtr m_quadric;
    float m_lastX = 0.0f, m_lastY = 0.0f;

    wxDECLARE_EVENT_TABLE();
};

// The dialog of the view, all of its client area the view. The opener leaves
// the image in g_viewImage, builds the dialog, runs it modally and destroys
// it; no window of the editor is needed.
class MyGLDiag : public wxDialog
{
public:
    MyGLDiag(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "View 3D",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 500),
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, const wxString& name = "View Pano");

    GLCanvas* canvas = nullptr;

    void OnExit(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
