// The panorama seen from inside: the image wrapped onto the inside of a
// sphere, turned by dragging and brightened or darkened with the wheel.
#pragma once
#include "views3d/LookAroundCanvas.h"

#include <wx/dialog.h>

// The view of the square float image its opener hands over (null: a plain sphere).
class GLCanvas : public LookAroundCanvas
{
public:
    GLCanvas(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "3DView");

protected:
    void SetUpGL() override;
    void DrawGL() override;

private:
    QuadricPtr m_quadric;
};

// The dialog of the view, all of its client area the view. The opener hands
// the image to the dialog, which passes it on to its view, runs it modally
// and destroys it; no window of the editor is needed.
class MyGLDiag : public wxDialog
{
public:
    MyGLDiag(wxWindow* parent, wxWindowID id, ImagePtr image, const wxString& title = "View 3D",
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 500),
             long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, const wxString& name = "View Pano");

    GLCanvas* canvas = nullptr;

    void OnExit(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
