// The plate view under Xvfb: set-up at the first paint, panorama and plate
// pixels read back, the plate arrays and aspect rules, and mouse editing.
#include "tests/support/GLWindowGrab.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "views3d/PlateView.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "imaging/ViewImage.h"
#include "widgets/CommandIds.h"

#include <cmath>
#include <cstdio>

using testsupport::Pump;
using testsupport::PumpUntil;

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

using testsupport::ExpectRgbNear;
using testsupport::GLWindowGrab;
using testsupport::Rgb;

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
        EXPECT_TRUE(PumpUntil([&] { return view->IsGLReady(); }));
        Pump(50);
    }
    void Draw()
    {
        view->Render();
        Pump(20);
    }
};

// Four quadrants: bottom scan line red (left) and green (right), top scan
// line blue (left) and white (right).
ImagePtr QuadrantImage()
{
    return FloatImage(2, 2, [](int x, int y) {
        if (y == 0) return x == 0 ? FIRGBF{1, 0, 0} : FIRGBF{0, 1, 0};
        return x == 0 ? FIRGBF{0, 0, 1} : FIRGBF{1, 1, 1};
    });
}

// A 24-bit PNG of one colour, written for a plate texture.
wxString WritePlateFile(const testsupport::TempDir& dir, const wxString& name, BYTE r, BYTE g, BYTE b)
{
    const wxString path = dir.File(name);
    EXPECT_TRUE(testsupport::WriteByteImage(path, 16, 8, [=](int, int) { return testsupport::ByteRgb{r, g, b}; }));
    return path;
}

// One plate in the middle of the red quadrant: 36 degrees wide, centred at
// pixel (125, 187) of the 500 x 250 view.
void PlaceInRedQuadrant(GLCanvasPlate* view, unsigned int i)
{
    view->SetPlate(i, 0.25, 0.75, 0.0, 36.0, 1.0, 1.0, 0.5);
}

const Rgb kBlue{0, 0, 255}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

} // namespace

TEST(PlateViewGL, WorkBeforeTheFirstPaintWaitsForIt)
{
    testsupport::TempDir dir;
    const wxString plate = WritePlateFile(dir, "green.png", 0, 255, 0);
    ViewFixture f(false);
    // Everything the editor may do while the view has never been shown.
    f.view->AddPlate();
    PlaceInRedQuadrant(f.view, 0);
    f.view->LoadPlateTexture(0, plate);
    f.view->UploadPanorama(QuadrantImage().get());
    f.view->Render();
    Pump(30);
    EXPECT_FALSE(f.view->IsGLReady());
    EXPECT_EQ(f.view->panoramaLoaded, 1);
    EXPECT_EQ(f.view->textureLoaded[0], 0);
    EXPECT_EQ(testsupport::AssertCount(), 0);

    f.ShowAndPaint();
    ASSERT_TRUE(f.view->IsGLReady());
    EXPECT_EQ(f.view->textureLoaded[0], 1);
    const GLWindowGrab shot(f.view);
    ExpectRgbNear(shot.At(125, 62), kBlue, 2, "top left");
    ExpectRgbNear(shot.At(375, 62), kWhite, 2, "top right");
    ExpectRgbNear(shot.At(375, 187), kGreen, 2, "bottom right");
    ExpectRgbNear(shot.At(40, 230), kRed, 2, "bottom left, off the plate");
    ExpectRgbNear(shot.At(125, 187), (Rgb{204, 51, 0}), 3, "green plate at alpha 0.2 over red");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(PlateViewGL, PlateShadingByTextureBrightnessAndSelection)
{
    testsupport::TempDir dir;
    const wxString plate = WritePlateFile(dir, "green.png", 0, 255, 0);
    ViewFixture f;
    f.view->UploadPanorama(QuadrantImage().get());
    f.view->AddPlate();
    struct Case
    {
        bool textured;
        double multiply;
        int current;
        Rgb want;
    } cases[] = {
        {true, 1.0, -1, {204, 51, 0}},   // 0.2 green + 0.8 red
        {true, 0.5, -1, {204, 25, 0}},   // the plate darkened to half before blending
        {true, 3.0, -1, {204, 51, 0}},   // brighter than 1 leaves the texture as it is
        {true, 1.0, 0, {102, 153, 0}},   // the selected plate once more at 0.5
        {true, 1.0, 5, {204, 51, 0}},    // a selection the view does not hold draws nothing more
        {false, 1.0, -1, {255, 51, 51}}, // no texture: white at 0.2
    };
    for (const Case& c : cases) {
        if (c.textured && !f.view->textureLoaded[0]) f.view->LoadPlateTexture(0, plate);
        if (!c.textured) f.view->textureLoaded[0] = 0;
        PlaceInRedQuadrant(f.view, 0);
        f.view->SetPlateMulti(0, c.multiply);
        f.view->currentPlate = c.current;
        f.Draw();
        ExpectRgbNear(GLWindowGrab(f.view).At(125, 187), c.want, 3, "plate centre");
    }
}

TEST(PlateViewGL, PanoramaReplacedOrDroppedAndTexturesSurviveAReset)
{
    testsupport::TempDir dir;
    const wxString plate = WritePlateFile(dir, "green.png", 0, 255, 0);
    ViewFixture f;
    f.view->UploadPanorama(QuadrantImage().get());
    f.Draw();
    ExpectRgbNear(GLWindowGrab(f.view).At(125, 62), kBlue, 2, "first panorama");

    // No image drops the panorama: the quad is drawn untextured.
    f.view->UploadPanorama(nullptr);
    EXPECT_EQ(f.view->panoramaLoaded, 0);
    f.Draw();
    ExpectRgbNear(GLWindowGrab(f.view).At(125, 62), kWhite, 2, "no panorama");

    // A reset and a new set: the old names must not be given out and then
    // deleted under the new plate.
    f.view->UploadPanorama(QuadrantImage().get());
    f.Draw();
    f.view->ClearPlates();
    EXPECT_EQ(f.view->panoramaLoaded, 0);
    EXPECT_EQ(f.view->PlateCount(), 0u);
    f.view->AddPlate();
    PlaceInRedQuadrant(f.view, 0);
    f.view->LoadPlateTexture(0, plate);
    f.view->UploadPanorama(SolidImage(8, 4, 1.0f, 0.0f, 0.0f).get());
    f.Draw();
    const GLWindowGrab shot(f.view);
    ExpectRgbNear(shot.At(400, 40), kRed, 2, "new panorama");
    ExpectRgbNear(shot.At(125, 187), (Rgb{204, 51, 0}), 3, "new plate keeps its texture");

    // An unreadable plate file changes nothing.
    f.view->LoadPlateTexture(0, dir.File("missing.png"));
    const wxString garbage = dir.File("garbage.png");
    FILE* out = fopen(garbage.fn_str(), "wb");
    ASSERT_TRUE(out);
    fputs("not an image at all", out);
    fclose(out);
    f.view->LoadPlateTexture(0, garbage);
    f.Draw();
    ExpectRgbNear(GLWindowGrab(f.view).At(125, 187), (Rgb{204, 51, 0}), 3, "after bad files");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(PlateViewGL, HiddenAgainKeepsWorkForTheNextPaint)
{
    testsupport::TempDir dir;
    ViewFixture f;
    f.view->Hide();
    Pump(30);
    f.view->AddPlate();
    PlaceInRedQuadrant(f.view, 0);
    f.view->LoadPlateTexture(0, WritePlateFile(dir, "blue.png", 0, 0, 255));
    f.view->UploadPanorama(QuadrantImage().get());
    f.view->ClearPlates(); // drops the waiting panorama and plate
    f.view->AddPlate();
    PlaceInRedQuadrant(f.view, 0);
    f.view->LoadPlateTexture(0, WritePlateFile(dir, "green.png", 0, 255, 0));
    f.view->UploadPanorama(QuadrantImage().get());
    f.view->Show();
    Pump(100);
    f.Draw();
    const GLWindowGrab shot(f.view);
    ExpectRgbNear(shot.At(125, 62), kBlue, 2, "panorama");
    ExpectRgbNear(shot.At(125, 187), (Rgb{204, 51, 0}), 3, "the plate of the new set");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(PlateViewData, AddAndSettersKeepToTheirPlate)
{
    ViewFixture f(false);
    GLCanvasPlate* v = f.view;
    EXPECT_EQ(v->zoom, 1.0f);
    EXPECT_EQ(v->currentPlate, -1);
    EXPECT_NE(v->editMode, 1);

    // Setters before any plate exists touch nothing.
    v->SetPlateU(0, 0.3);
    v->SetPlateWidth(0, 4000);
    v->SetPlate(0, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(v->PlateCount(), 0u);
    EXPECT_EQ(v->lastWidth, 0.0);

    v->AddPlate();
    v->AddPlate();
    ASSERT_EQ(v->PlateCount(), 2u);
    EXPECT_EQ(v->lastWidth, 100.0);
    EXPECT_EQ(v->lastHeight, 100.0);
    EXPECT_EQ(v->roll[1], 0.0);
    EXPECT_EQ(v->u[1], 0.0);
    EXPECT_EQ(v->v[1], 0.0);
    EXPECT_EQ(v->hFov[1], 0.0);
    EXPECT_EQ(v->multiply[1], 1.0);
    EXPECT_EQ(v->gamma[1], 1.0);
    EXPECT_EQ(v->aspect[1], 0.5);
    EXPECT_EQ(v->textureLoaded[1], 0);

    v->SetPlateU(1, 0.1);
    v->SetPlateV(1, 0.2);
    v->SetPlateRoll(1, 30);
    v->SetPlateHFov(1, 60);
    v->SetPlateMulti(1, 2);
    v->SetPlateGamma(1, 2.2);
    v->SetPlateU(2, 0.9); // no such plate
    v->SetPlate(2, 9, 9, 9, 9, 9, 9, 9);
    EXPECT_EQ(v->u[0], 0.0);
    EXPECT_EQ(v->u[1], 0.1);
    EXPECT_EQ(v->v[1], 0.2);
    EXPECT_EQ(v->roll[1], 30.0);
    EXPECT_EQ(v->hFov[1], 60.0);
    EXPECT_EQ(v->multiply[1], 2.0);
    EXPECT_EQ(v->gamma[1], 2.2);
    v->SetPlate(0, 0.4, 0.6, -10, 45, 0.5, 1.8, 0.75);
    EXPECT_EQ(v->u[0], 0.4);
    EXPECT_EQ(v->v[0], 0.6);
    EXPECT_EQ(v->roll[0], -10.0);
    EXPECT_EQ(v->hFov[0], 45.0);
    EXPECT_EQ(v->multiply[0], 0.5);
    EXPECT_EQ(v->gamma[0], 1.8);
    EXPECT_EQ(v->aspect[0], 0.75);

    v->ClearPlates();
    EXPECT_EQ(v->PlateCount(), 0u);
    EXPECT_EQ(v->lastWidth, 0.0);
    EXPECT_EQ(v->lastHeight, 0.0);
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(PlateViewData, AspectFromTheLastWidthAndHeight)
{
    ViewFixture f(false);
    struct Step
    {
        bool width;
        int value;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        double want;
    } cases[] = {
        {"width then height", {{true, 4000}, {false, 3000}}, 0.75},
        {"height then width", {{false, 3000}, {true, 4000}}, 0.75},
        {"width alone, against the stored 100", {{true, 400}}, 0.25},
        {"portrait", {{true, 2000}, {false, 3000}}, 1.5},
        {"zero width keeps the aspect", {{true, 0}, {false, 3000}}, 0.5},
        {"zero height keeps the aspect", {{false, 0}, {true, 3000}}, 0.5},
    };
    for (const Case& c : cases) {
        f.view->ClearPlates();
        f.view->AddPlate();
        for (const Step& s : c.steps) {
            if (s.width) f.view->SetPlateWidth(0, s.value);
            else f.view->SetPlateHeight(0, s.value);
        }
        EXPECT_DOUBLE_EQ(f.view->aspect[0], c.want) << c.what;
        EXPECT_TRUE(std::isfinite(f.view->aspect[0])) << c.what;
    }
}

TEST(PlateViewData, RemovingAPlateKeepsTheArraysAligned)
{
    ViewFixture f(false);
    GLCanvasPlate* v = f.view;
    for (int i = 0; i < 3; ++i) {
        v->AddPlate();
        v->SetPlate(i, 0.1 * (i + 1), 0.2 * (i + 1), 10.0 * (i + 1), 20.0 * (i + 1), i + 1.0, i + 2.0, i + 3.0);
    }
    v->currentPlate = 2;
    v->RemovePlate(1);
    ASSERT_EQ(v->PlateCount(), 2u);
    for (auto* a : {&v->roll, &v->u, &v->v, &v->multiply, &v->gamma, &v->hFov, &v->aspect}) ASSERT_EQ(a->size(), 2u);
    EXPECT_EQ(v->textureLoaded.size(), 2u);
    EXPECT_EQ(v->plateTextures.size(), 2u);
    EXPECT_DOUBLE_EQ(v->u[1], 0.3);
    EXPECT_DOUBLE_EQ(v->v[1], 0.6);
    EXPECT_DOUBLE_EQ(v->roll[1], 30.0);
    EXPECT_DOUBLE_EQ(v->hFov[1], 60.0);
    EXPECT_DOUBLE_EQ(v->multiply[1], 3.0);
    EXPECT_DOUBLE_EQ(v->gamma[1], 4.0);
    EXPECT_DOUBLE_EQ(v->aspect[1], 5.0);
    EXPECT_DOUBLE_EQ(v->u[0], 0.1);
    EXPECT_EQ(v->currentPlate, 1) << "the selection follows its plate";
    v->RemovePlate(1);
    EXPECT_EQ(v->currentPlate, -1);
    v->RemovePlate(5);
    EXPECT_EQ(v->PlateCount(), 1u);
}

TEST(PlateViewData, ZoomKeepsThePointUnderThePointer)
{
    ViewFixture f;
    GLCanvasPlate* v = f.view;
    v->ZoomAt(120, 250, 125);
    EXPECT_FLOAT_EQ(v->zoom, 1.25f);
    EXPECT_FLOAT_EQ(v->panX, 0.0f);
    EXPECT_FLOAT_EQ(v->panY, 0.0f);

    v->zoom = 1.0f;
    v->ZoomAt(120, 500, 0); // the right edge, top
    EXPECT_FLOAT_EQ(v->zoom, 1.25f);
    EXPECT_NEAR(v->panX, -0.2f, 1e-6);
    EXPECT_NEAR(v->panY, -0.2f, 1e-6);
    // The panorama point under the pointer: nx / zoom - pan stays 1.
    EXPECT_NEAR(1.0f / v->zoom - v->panX, 1.0f, 1e-6);

    v->ZoomAt(-120, 500, 0);
    EXPECT_FLOAT_EQ(v->zoom, 1.0f) << "zoom stops at 1";
    v->ZoomAt(0, 10, 10);
    EXPECT_FLOAT_EQ(v->zoom, 1.0f);
    f.Draw();
    EXPECT_FLOAT_EQ(v->panX, 0.0f) << "the render clamps the pan";
    EXPECT_FLOAT_EQ(v->panY, 0.0f);

    // The wheel reaches ZoomAt.
    testsupport::SendWheel(v, 250, 125, 120);
    EXPECT_FLOAT_EQ(v->zoom, 1.25f);
}

namespace {

// Real pointer input on one window: a drag from `from` to `to` in four steps.
struct Pointer
{
    testsupport::Input input;
    wxWindow* win;
    explicit Pointer(wxWindow* w) : win(w) {}
    void MoveTo(int x, int y) { input.MoveTo(win, x, y); }
    void Drag(int button, wxPoint from, wxPoint to, int modifier = wxMOD_NONE)
    {
        MoveTo(from.x, from.y);
        const int key = modifier == wxMOD_SHIFT ? WXK_SHIFT : WXK_ALT;
        if (modifier != wxMOD_NONE) input.KeyDown(key);
        std::vector<wxPoint> path;
        for (int s = 1; s <= 4; ++s) path.push_back(from + (to - from) * s / 4);
        input.Drag(win, from, path, button);
        if (modifier != wxMOD_NONE) input.KeyUp(key);
        Pump(30);
    }
};

struct EditFixture : ViewFixture
{
    int dragged = 0;
    EditFixture()
    {
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++dragged; }, ID_PLATE_DRAGGED);
        frame->SetPosition(wxPoint(20, 20));
        Pump(50);
        view->AddPlate();
        view->SetPlate(0, 0.5, 0.5, 0.0, 90.0, 1.0, 1.0, 0.5);
        view->currentPlate = 0;
        view->editMode = 1;
    }
};

} // namespace

TEST(PlateViewMouse, LeftDragMovesThePlateAndReportsOnRelease)
{
    EditFixture f;
    Pointer ptr(f.view);
    // Grabbed 10 pixels right of and 5 below the plate's centre.
    ptr.Drag(wxMOUSE_BTN_LEFT, {260, 130}, {310, 155});
    EXPECT_NEAR(f.view->u[0], 0.6, 1e-9);
    EXPECT_NEAR(f.view->v[0], 0.6, 1e-9);
    EXPECT_EQ(f.dragged, 1);

    // Past the left edge still counts: u pins at 0.
    ptr.Drag(wxMOUSE_BTN_LEFT, {300, 150}, {-40, 150});
    EXPECT_EQ(f.view->u[0], 0.0);
    EXPECT_EQ(f.dragged, 2);

    // A release past the right edge changes nothing and reports nothing.
    f.view->SetPlateU(0, 0.5);
    const double vBefore = f.view->v[0];
    ptr.MoveTo(250, 150);
    ptr.input.Down();
    ptr.MoveTo(600, 150);
    const double uOutside = f.view->u[0];
    ptr.input.Up();
    EXPECT_EQ(f.view->u[0], uOutside);
    EXPECT_EQ(f.view->v[0], vBefore);
    EXPECT_EQ(f.dragged, 2);
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

namespace {
// A right drag 100 pixels to the right with `modifier` held turns the plate
// by 50 degrees and leaves its field of view.
void ExpectARightDragTurns(EditFixture& f, Pointer& ptr, int modifier)
{
    ptr.Drag(wxMOUSE_BTN_RIGHT, {200, 100}, {300, 120}, modifier);
    EXPECT_NEAR(f.view->roll[0], 50.0, 1e-9);
    EXPECT_NEAR(f.view->hFov[0], 90.0, 1e-9);
    EXPECT_EQ(f.dragged, 1);
}
} // namespace

// Under a window manager, which takes Alt with a button, Shift turns the plate.
TEST(PlateViewMouseDesktop, ARightDragWithShiftTurns)
{
    EditFixture f;
    Pointer ptr(f.view);
    ExpectARightDragTurns(f, ptr, wxMOD_SHIFT);
}

TEST(PlateViewMouse, RightDragWidensOrWithAltTurns)
{
    EditFixture f;
    Pointer ptr(f.view);
    ExpectARightDragTurns(f, ptr, wxMOD_ALT);

    ptr.Drag(wxMOUSE_BTN_RIGHT, {300, 100}, {200, 100});
    EXPECT_NEAR(f.view->hFov[0], -10.0, 1e-9) << "no limit: the field of view may turn negative";
    EXPECT_NEAR(f.view->roll[0], 50.0, 1e-9);
    EXPECT_EQ(f.dragged, 2);

    // Outside edit mode the mouse edits nothing.
    f.view->editMode = 0;
    ptr.Drag(wxMOUSE_BTN_LEFT, {250, 125}, {100, 50});
    ptr.Drag(wxMOUSE_BTN_RIGHT, {250, 125}, {350, 125});
    EXPECT_NEAR(f.view->hFov[0], -10.0, 1e-9);
    EXPECT_NEAR(f.view->u[0], 0.5, 1e-9);
    EXPECT_EQ(f.dragged, 2);
}

TEST(PlateViewMouse, MiddleDragPans)
{
    EditFixture f;
    f.view->editMode = 0;
    f.view->zoom = 2.0f;
    Pointer ptr(f.view);
    ptr.Drag(wxMOUSE_BTN_MIDDLE, {250, 125}, {300, 100});
    EXPECT_NEAR(f.view->panX, 0.1f, 1e-5); // 2 * 50 / (2 * 500)
    EXPECT_NEAR(f.view->panY, 0.1f, 1e-5); // -2 * -25 / (2 * 250)
    ptr.Drag(wxMOUSE_BTN_MIDDLE, {100, 125}, {400, 125});
    EXPECT_NEAR(f.view->panX, 0.5f, 1e-5) << "held within 1 - 1/zoom";
    EXPECT_EQ(f.dragged, 0);
}


TEST(PlateViewGL, EveryPlateOfALongListHasItsTexture)
{
    testsupport::TempDir dir;
    ViewFixture f;
    f.view->UploadPanorama(QuadrantImage().get());
    const unsigned int count = 130;
    for (unsigned int i = 0; i < count; ++i) {
        f.view->AddPlate();
        // Out of the way, in the white quadrant.
        f.view->SetPlate(i, 0.75, 0.25, 0.0, 1.0, 1.0, 1.0, 0.5);
    }
    PlaceInRedQuadrant(f.view, count - 1);
    f.view->LoadPlateTexture(count - 1, WritePlateFile(dir, "green.png", 0, 255, 0));
    f.Draw();
    ASSERT_EQ(f.view->plateTextures.size(), size_t(count));
    EXPECT_EQ(f.view->textureLoaded[count - 1], 1);
    ExpectRgbNear(GLWindowGrab(f.view).At(125, 187), (Rgb{204, 51, 0}), 3, "the last plate");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}
