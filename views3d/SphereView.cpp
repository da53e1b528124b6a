// The sphere view: a GLU sphere seen from its centre with the mirrored
// texture of the panorama, and its dialog.
#include "views3d/SphereView.h"

#include "settings/ConfigValues.h"
#include "widgets/DialogKeys.h"
#include "widgets/EventPassing.h"

#include <wx/dcclient.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

const double kSphereRadius = 15.0;
const int kSphereSlices = 32;
const double kFar = 20.0;

} // namespace

GLCanvas::GLCanvas(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name)
    : LookAroundCanvas(parent, id, std::move(image), pos, size, style, name)
{
}

void GLCanvas::SetUpGL()
{
    SetFrustum(kFar);
    glEnable(GL_DEPTH_TEST);
    m_quadric = MakeQuadric(GLU_INSIDE);
}

void GLCanvas::DrawGL()
{
    BeginLook(kFar);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_quadric) gluSphere(m_quadric.get(), kSphereRadius, kSphereSlices, kSphereSlices);
    glLoadIdentity();
}

wxBEGIN_EVENT_TABLE(MyGLDiag, wxDialog)
    EVT_BUTTON(wxID_EXIT, MyGLDiag::OnExit)
    EVT_PAINT(MyGLDiag::OnPaint)
wxEND_EVENT_TABLE()

MyGLDiag::MyGLDiag(wxWindow* parent, wxWindowID id, ImagePtr image, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_colourScheme.Cbg);
    // The dialog's only child: the toolkit keeps it over the whole client area,
    // so no decoration a window manager adds can cut the picture off.
    canvas = new GLCanvas(this, wxID_ANY, std::move(image), wxPoint(0, 0), size, 0, "3DView");
    InstallDialogKeys(this, nullptr, nullptr);
}

void MyGLDiag::OnExit(wxCommandEvent& event) { CloseDialog(event); }

void MyGLDiag::OnPaint(wxPaintEvent&)
{
    // The view paints itself; this only ends the dialog's own paint.
    wxPaintDC dc(this);
}
