// Pixels of an OpenGL window as the X server holds them. A grab through the
// toolkit may show an older frame of a GL window; the window's own contents
// do not.
#pragma once
#include <array>

class wxGLCanvas;
struct _XImage;

namespace testsupport {

using Rgb = std::array<int, 3>;

class GLWindowGrab
{
public:
    explicit GLWindowGrab(wxGLCanvas* canvas);
    ~GLWindowGrab();
    GLWindowGrab(const GLWindowGrab&) = delete;
    GLWindowGrab& operator=(const GLWindowGrab&) = delete;

    bool IsOk() const { return m_image != nullptr; }
    // Client pixel (x, y); {-1, -1, -1} when the grab failed or outside it.
    Rgb At(int x, int y) const;

private:
    _XImage* m_image = nullptr;
    int m_width = 0, m_height = 0;
};

// Expects every channel of `got` within `tol` of `want`.
void ExpectRgbNear(const Rgb& got, const Rgb& want, int tol, const char* what);

} // namespace testsupport
