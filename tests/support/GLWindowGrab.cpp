// Reading back an OpenGL window's pixels through Xlib.
#include "tests/support/GLWindowGrab.h"

#include <gtest/gtest.h>
#include <wx/utils.h>
#include <wx/glcanvas.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

// Takes one copy of the canvas's client area through Xlib at construction, and the object owns
// that X image until its destructor frees it. At reads from the copy, so later drawing does not
// show in it. An empty client area or a failed grab leaves the image null, which fails the running
// test at once.
GLWindowGrab::GLWindowGrab(wxGLCanvas* canvas)
{
    const wxSize size = canvas->GetClientSize();
    m_width = size.x;
    m_height = size.y;
    if (m_width > 0 && m_height > 0)
        m_image = XGetImage(static_cast<Display*>(wxGetX11Display()), Window(canvas->GetXWindow()), 0, 0,
                            unsigned(m_width), unsigned(m_height), AllPlanes, ZPixmap);
    EXPECT_NE(m_image, nullptr) << "no pixels of the window";
}

GLWindowGrab::~GLWindowGrab()
{
    if (m_image) XDestroyImage(m_image);
}

Rgb GLWindowGrab::At(int x, int y) const
{
    if (!m_image || x < 0 || y < 0 || x >= m_width || y >= m_height) return Rgb{-1, -1, -1};
    const unsigned long p = XGetPixel(m_image, x, y);
    // Moves a channel's mask down to bit 0, then scales its value to 0..255 whatever its depth:
    // with mask 0xF800 the shift is 11 and the mask becomes 31, so 31 gives 255 and 16 gives 131.
    const auto channel = [p](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return mask ? int(((p >> shift) & mask) * 255 / mask) : 0;
    };
    return Rgb{channel(m_image->red_mask), channel(m_image->green_mask), channel(m_image->blue_mask)};
}

void ExpectRgbNear(const Rgb& got, const Rgb& want, int tol, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " channel " << c << " got (" << got[0] << "," << got[1] << ","
                                          << got[2] << ")";
}

} // namespace testsupport
