// The sphere view: a GLU sphere seen from its centre with the mirrored
// texture of the panorama, and its dialog.
#include "views3d/SphereView.h"

#include "imaging/ViewImage.h"
#include "settings/ConfigValues.h"
#include "widgets/EventPassing.h"

#include <wx/dcclient.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

const double kSphereRadius = 15.0;
const int kSphereSlices = 32;

// The square frustum of the sphere and object views: 2 * atan(0.5) both ways.
void SetFrustum(double zFar)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, zFar);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

wxBEGIN_EVENT_TABLE(GLCanvas, GLViewCanvas)
    EVT_MOUSE_EVENTS(GLCanvas::OnMouse)
wxEND_EVENT_TABLE()

GLCanvas::GLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name), m_image(std::move(g_viewImage))
{
    g_viewImage.reset();
}

void GLCanvas::SetUpGL()
{
    SetFrustum(20.0);
    glEnable(GL_DEPTH_TEST);
    m_quadric = MakeQuadric(GLU_INSIDE);
}

void GLCanvas::DrawGL()
{
    if (m_textureStale) {
        // Rows mirrored: seen from inside, the picture then reads as it does flat.
        std::vector<std::uint8_t> texels;
        if (m_image && FillTexels(m_image.get(), true, gain, texels))
            SetTexture(m_texture, std::move(texels), int(FreeImage_GetWidth(m_image.get())),
                       int(FreeImage_GetHeight(m_image.get())));
        else
            ReleaseTexture(m_texture);
        m_textureStale = false;
    }

    SetFrustum(20.0);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(pitch - 90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(yaw, 0.0f, 0.0f, 1.0f);
    UseTexture(m_texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (m_quadric) gluSphere(m_quadric.get(), kSphereRadius, kSphereSlices, kSphereSlices);
    glLoadIdentity();
}

void GLCanvas::OnMouse(wxMouseEvent& event)
{
    const float x = float(event.GetX());
    const float y = float(event.GetY());
    bool changed = false;
    if (event.GetEventType() == wxEVT_MOUSEWHEEL && event.GetWheelRotation() != 0) {
        gain = StepViewGain(gain, event.GetWheelRotation());
        m_textureStale = true;
        changed = true;
    }
    if (event.Dragging()) {
        yaw += x - m_lastX;
        pitch += y - m_lastY;
        changed = true;
    }
    m_lastX = x;
    m_lastY = y;
    if (changed) RequestRepaint();
}

wxBEGIN_EVENT_TABLE(MyGLDiag, wxDialog)
    EVT_BUTTON(wxID_EXIT, MyGLDiag::OnExit)
    EVT_PAINT(MyGLDiag::OnPaint)
wxEND_EVENT_TABLE()

MyGLDiag::MyGLDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_colourScheme.Cbg);
    // The dialog's only child: the toolkit keeps it over the whole client area,
    // so no decoration a window manager adds can cut the picture off.
    canvas = new GLCanvas(this, wxID_ANY, wxPoint(0, 0), size, 0, "3DView");
}

void MyGLDiag::OnExit(wxCommandEvent& event) { CloseDialog(event); }

void MyGLDiag::OnPaint(wxPaintEvent&)
{
    // The view paints itself; this only ends the dialog's own paint.
    wxPaintDC dc(this);
}
