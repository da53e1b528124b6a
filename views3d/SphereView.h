// The panorama seen from inside: the image wrapped onto the inside of a
// sphere, turned by dragging and brightened or darkened with the wheel.
#pragma once
#include "views3d/LookAroundCanvas.h"

#include <wx/dialog.h>

// The view; it takes the image in g_viewImage when it is built.
class GLCanvas : public LookAroundCanvas
{
public:
    GLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "3DView");

protected:
    void SetUpGL() override;
    void DrawGL() override;

private:
    QuadricPtr m_quadric;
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
