// What the sphere view and the object preview share: the view image its
// opener hands over, kept, its mirrored texture at the view's gain, a square
// frustum, and the mouse that turns the view and steps the gain.
#pragma once
#include "imaging/ImageHandle.h"
#include "views3d/GLViewCanvas.h"

class LookAroundCanvas : public GLViewCanvas
{
public:
    // Keeps `image` (float RGB, or null for a plain view) while the view
    // lives: every gain change builds the texture from it again.
    LookAroundCanvas(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name);

    float yaw = 0.0f;   // degrees about the vertical axis
    float pitch = 0.0f; // degrees; 90 looks straight down; not limited
    float gain = 1.0f;  // brightness factor applied when the texture is built

    // Every mouse event: the wheel steps the gain, a drag with any button
    // turns the view by a degree per pixel; each change asks for one repaint.
    void OnMouse(wxMouseEvent& event);

    // The image the view shows; null when it took none.
    FIBITMAP* Image() const { return m_image.get(); }

protected:
    // Inside DrawGL: brings the texture up to the gain, sets the square
    // frustum reaching to `zFar`, clears, turns the model-view matrix by
    // pitch - 90 about x, then yaw about z, and binds the texture.
    void BeginLook(double zFar);
    // The square frustum alone (the view's set-up uses it too).
    static void SetFrustum(double zFar);

private:
    ImagePtr m_image;
    ViewTexture m_texture;
    bool m_textureStale = true; // the texture does not yet show the image at this gain
    float m_lastX = 0.0f, m_lastY = 0.0f;

    wxDECLARE_EVENT_TABLE();
};
