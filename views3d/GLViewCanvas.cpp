// The OpenGL canvas base: the context made at the first paint while shown,
// every GL sequence begun with SetCurrent, textures kept until they can be
// uploaded and their names deleted in the context that made them.
#include "views3d/GLViewCanvas.h"

#include <wx/dcclient.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// A new texture name, bound, with w x h RGB texels (rows tightly packed, so
// unpack alignment 1 and no row length or skips left by other code), linear
// filters and no mipmaps. Columns wrap, as round a panorama; rows stop at the
// edge, so the top row is never blended with the bottom one at a pole.
GLuint UploadTexels(const std::uint8_t* texels, int w, int h)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
}

} // namespace

void QuadricDeleter::operator()(GLUquadric* quadric) const
{
    if (quadric) gluDeleteQuadric(quadric);
}

QuadricPtr MakeQuadric(int orientation)
{
    QuadricPtr quadric(gluNewQuadric());
    if (!quadric) return quadric;
    gluQuadricNormals(quadric.get(), GLU_SMOOTH);
    gluQuadricTexture(quadric.get(), GL_TRUE);
    gluQuadricOrientation(quadric.get(), GLenum(orientation));
    return quadric;
}

wxBEGIN_EVENT_TABLE(GLViewCanvas, wxGLCanvas)
    EVT_PAINT(GLViewCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(GLViewCanvas::OnEraseBackground)
wxEND_EVENT_TABLE()

wxGLAttributes GLViewCanvas::ViewAttributes()
{
    wxGLAttributes attrs;
    attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    if (wxGLCanvas::IsDisplaySupported(attrs)) return attrs;
    wxGLAttributes plain;
    plain.PlatformDefaults().RGBA().DoubleBuffer().EndList();
    return plain;
}

GLViewCanvas::GLViewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxGLCanvas(parent, ViewAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name)
{
    // No context yet: GTK has no drawable for a window that has not been
    // shown, and a context cannot be made current on it.
}

GLViewCanvas::~GLViewCanvas()
{
    // The context takes its textures with it.
    delete m_context;
}

bool GLViewCanvas::MakeCurrent()
{
    if (!m_context || !m_glReady || !IsShownOnScreen()) return false;
    if (!m_context->SetCurrent(*this)) return false;
    if (!m_doomedNames.empty()) {
        glDeleteTextures(GLsizei(m_doomedNames.size()), m_doomedNames.data());
        m_doomedNames.clear();
    }
    return true;
}

void GLViewCanvas::RequestRepaint()
{
    if (IsShownOnScreen()) Refresh(false);
}

void GLViewCanvas::GiveUpName(unsigned int& name)
{
    // Deleted at the next GL sequence of this view; until then the name stays
    // taken, so no new texture can be given it and then lose it.
    if (name) m_doomedNames.push_back(name);
    name = 0;
}

void GLViewCanvas::SetTexture(ViewTexture& texture, std::vector<std::uint8_t> texels, int w, int h)
{
    GiveUpName(texture.m_name);
    texture.m_texels.clear();
    texture.m_pending = false;
    if (w < 1 || h < 1 || texels.size() < size_t(w) * size_t(h) * 3) {
        MakeCurrent();
        return;
    }
    texture.m_texels = std::move(texels);
    texture.m_width = w;
    texture.m_height = h;
    texture.m_pending = true;
    if (MakeCurrent()) Upload(texture);
}

void GLViewCanvas::ReleaseTexture(ViewTexture& texture)
{
    GiveUpName(texture.m_name);
    texture.m_texels = std::vector<std::uint8_t>();
    texture.m_pending = false;
    MakeCurrent();
}

void GLViewCanvas::Upload(ViewTexture& texture)
{
    texture.m_name = UploadTexels(texture.m_texels.data(), texture.m_width, texture.m_height);
    texture.m_texels = std::vector<std::uint8_t>();
    texture.m_pending = false;
}

bool GLViewCanvas::UploadWaiting(ViewTexture& texture)
{
    if (!texture.m_pending) return false;
    Upload(texture);
    return true;
}

void GLViewCanvas::UseTexture(ViewTexture& texture)
{
    UploadWaiting(texture);
    glBindTexture(GL_TEXTURE_2D, texture.m_name);
}

void GLViewCanvas::DrawWholeView()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
}

void GLViewCanvas::Render()
{
    if (!MakeCurrent()) return;
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    glViewport(0, 0, w, h);
    DrawGL();
    glFlush();
    SwapBuffers();
}

void GLViewCanvas::OnPaint(wxPaintEvent&)
{
    // The paint DC ends the pending paint, so none repeats by itself.
    wxPaintDC dc(this);
    if (!IsShownOnScreen()) return;
    if (!m_context) {
        m_context = new wxGLContext(this);
        if (!m_context->IsOK()) {
            delete m_context;
            m_context = nullptr;
            return;
        }
    }
    if (!m_glReady) {
        if (!m_context->SetCurrent(*this)) return;
        SetUpGL();
        m_glReady = true;
    }
    Render();
}

void GLViewCanvas::OnEraseBackground(wxEraseEvent&)
{
    // GL paints every pixel; erasing first would only flicker.
}
