// The shared look-around view: texture rebuilt after a gain step, frustum and
// turn of the sphere and object views, and their mouse handling.
#include "views3d/LookAroundCanvas.h"

#include "imaging/ViewImage.h"

#include <GL/gl.h>

wxBEGIN_EVENT_TABLE(LookAroundCanvas, GLViewCanvas)
    EVT_MOUSE_EVENTS(LookAroundCanvas::OnMouse)
wxEND_EVENT_TABLE()

LookAroundCanvas::LookAroundCanvas(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name), m_image(std::move(image))
{
}

void LookAroundCanvas::SetFrustum(double zFar)
{
    // 2 * atan(0.5) both ways, whatever the window's aspect.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, zFar);
    glMatrixMode(GL_MODELVIEW);
}

void LookAroundCanvas::BeginLook(double zFar)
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
    SetFrustum(zFar);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glRotatef(pitch - 90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(yaw, 0.0f, 0.0f, 1.0f);
    UseTexture(m_texture);
}

void LookAroundCanvas::OnMouse(wxMouseEvent& event)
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
