// The plate view under Xvfb: set-up at the first paint, panorama and plate
// pixels read back, the plate arrays and aspect rules, and mouse editing.
#include "tests/support/TestSupport.h"
#include "views3d/PlateView.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>

#include "views3d/ViewImage.h"
#include "widgets/CommandIds.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

using testsupport::Pump;

namespace {

// A float RGB image whose pixel (x, y) (y = scan line, 0 at the bottom) is f(x, y).
template <class F>
ImagePtr FloatImage(int w, int h, F f)
{
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), y));
        for (int x = 0; x < w; ++x) row[x] = f(x, y);
    }
    return img;
}

ImagePtr SolidImage(int w, int h, float r, float g, float b)
{
    return FloatImage(w, h, [=](int, int) { return FIRGBF{r, g, b}; });
}

using Rgb = std::array<int, 3>;

// What the view shows on the screen, its client area as an image.
wxImage Grab(wxWindow* view)
{
    const wxSize size = view->GetClientSize();
    const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
    wxScreenDC screen;
    wxBitmap shot(size.x, size.y, 24);
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    mem.SelectObject(wxNullBitmap);
    return shot.ConvertToImage();
}

Rgb PixelAt(const wxImage& img, int x, int y)
{
    return Rgb{img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)};
}

void ExpectNear(const Rgb& got, const Rgb& want, int tol, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " channel " << c << " got (" << got[0] << "," << got[1] << ","
                                          << got[2] << ")";
}

// A frame holding one plate view at the main window's place and size.
struct ViewFixture
{
    wxFrame* frame = nullptr;
    GLCanvasPlate* view = nullptr;

    explicit ViewFixture(bool show = true)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plates", wxPoint(0, 0), wxSize(700, 400));
        // A second child keeps the frame from stretching the view over its client area.
        new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(10, 10));
        view = new GLCanvasPlate(frame, wxID_ANY, wxPoint(90, 40), wxSize(500, 250), 0, "3DView");
        if (show) ShowAndPaint();
    }
    ~ViewFixture()
    {
        frame->Destroy();
        Pump(20);
    }
    void ShowAndPaint()
    {
        frame->Show();
        for (int i = 0; i < 40 && !view->IsGLReady(); ++i) Pump(25);
        Pump(50);
    }
    void Draw()
    {
        view->Render();
        Pump(20);
    }
};

} // namespace

TEST(PlateViewGL, ContextComesAtFirstPaintAndReadsBack)
{
    ViewFixture f;
    ASSERT_TRUE(f.view->IsGLReady());
    g_viewImage = SolidImage(4, 2, 0.5f, 0.25f, 1.0f);
    f.view->UploadPanorama();
    f.Draw();
    ExpectNear(PixelAt(Grab(f.view), 250, 125), Rgb{127, 63, 255}, 1, "centre");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}
