// The plate view: panorama and plates drawn with fixed-function OpenGL, the
// uploads kept until the first paint, and the mouse zoom, pan and plate edits.
#include "views3d/PlateView.h"

#include "imaging/ImageFiles.h"
#include "imaging/ViewImage.h"
#include "widgets/CommandIds.h"
#include "widgets/MouseModifiers.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Keeps one entry per plate in parallel arrays and draws each plate as a bent, translucent grid
// over the panorama. The setters and the mouse change the arrays, the zoom and the pan; DrawGL
// later reads them, finishes waiting plate uploads, corrects zoom and pan, and draws the panorama,
// then the plates in order, then the current plate once more. The arrays must stay equally long,
// since the length of u is the plate count that indexes are checked against. The end of a left or
// right drag is reported through a queued button event.
const int kPanoramaSide = 1024;
const int kPlateSide = 512;
// Tied to the literal steps below: 0.2 in PlateGrid is 2 / 10 and 0.1 in DrawPlate is 1 / 10, so a
// new cell count needs both changed.
const int kGridCells = 10;

} // namespace

// With roll 0 a positive x lands left of the centre and a positive y below it. The centre maps
// from 0..1 to the square with v flipped, so v = 0 is the top edge, 1.
PlatePoint PlaceGridPoint(double x, double y, double roll, double u, double v)
{
    const double a = -roll * M_PI / 180.0;
    const double cx = 2.0 * u - 1.0;
    const double cy = -(2.0 * v - 1.0);
    const double X = -x * std::cos(a) + y * std::sin(a);
    double Y = -x * std::sin(a) - y * std::cos(a) + cy;
    // Keeps the row between the poles before its cosine is taken. A row at Y = 0.5 has the cosine
    // 0.707, so an offset of 0.25 from the centre widens to about 0.354.
    if (Y > 1.0) Y = 1.0;
    if (Y < -1.0) Y = -1.0;
    double f = std::fabs(std::cos(Y * M_PI / 2.0));
    if (f == 0.0) f = 0.0001;
    return PlatePoint{cx + X / f, Y};
}

// The square is 2 wide for 360 degrees and 2 high for 180, hence the extra factor 2 in the height.
// An hFov of 90 with aspect 0.5 gives half sizes of 0.25 and 0.25, that is 90 by 45 degrees. Row 0
// is the lower edge and column 0 the left one, before any roll.
std::vector<PlatePoint> PlateGrid(double roll, double u, double v, double hFov, double aspect)
{
    const double hw = hFov / 360.0;
    const double hh = 2.0 * aspect * hw;
    std::vector<PlatePoint> grid;
    grid.reserve((kGridCells + 1) * (kGridCells + 1));
    for (int r = 0; r <= kGridCells; ++r) {
        const double y = hh - r * 0.2 * hh;
        for (int k = 0; k <= kGridCells; ++k) grid.push_back(PlaceGridPoint(hw - k * 0.2 * hw, y, roll, u, v));
    }
    return grid;
}

wxBEGIN_EVENT_TABLE(GLCanvasPlate, GLViewCanvas)
    EVT_SIZE(GLCanvasPlate::OnSize)
    EVT_ENTER_WINDOW(GLCanvasPlate::OnEnterWindow)
    EVT_LEFT_DOWN(GLCanvasPlate::OnMouse)
    EVT_LEFT_UP(GLCanvasPlate::OnMouse)
    EVT_LEFT_DCLICK(GLCanvasPlate::OnMouse)
    EVT_MIDDLE_DOWN(GLCanvasPlate::OnMouse)
    EVT_MIDDLE_UP(GLCanvasPlate::OnMouse)
    EVT_MIDDLE_DCLICK(GLCanvasPlate::OnMouse)
    EVT_RIGHT_DOWN(GLCanvasPlate::OnMouse)
    EVT_RIGHT_UP(GLCanvasPlate::OnMouse)
    EVT_RIGHT_DCLICK(GLCanvasPlate::OnMouse)
    EVT_MOTION(GLCanvasPlate::OnMouse)
    EVT_LEAVE_WINDOW(GLCanvasPlate::OnMouse)
    EVT_MOUSEWHEEL(GLCanvasPlate::OnMouse)
wxEND_EVENT_TABLE()

GLCanvasPlate::GLCanvasPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name)
{
    Init(size);
}

GLCanvasPlate::GLCanvasPlate(wxWindow* parent, wxWindowID id, int kept, const wxPoint& pos, const wxSize& size,
                             long style, const wxString& name)
    : GLCanvasPlate(parent, id, pos, size, style, name)
{
    m_kept = kept;
}

void GLCanvasPlate::Init(const wxSize& size)
{
    // A default size holds -1 for a side, which would spoil the pointer arithmetic, so the real
    // client size replaces it.
    const wxSize s = size.IsFullySpecified() ? size : GetClientSize();
    m_viewWidth = s.x;
    m_viewHeight = s.y;
    m_clientWidth = s.x;
    m_clientHeight = s.y;
}

void GLCanvasPlate::SetUpGL()
{
    glEnable(GL_TEXTURE_2D);
    // Lets glColor set the material while lighting is on; DrawPlate relies on it for both its
    // alpha and its brightness.
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLoadIdentity();
}

// Drops the panorama along with the plates. The current index stays as it was, which is why DrawGL
// and OnMouse compare it with the count before using it.
void GLCanvasPlate::ClearPlates()
{
    for (ViewTexture& texture : plateTextures) ReleaseTexture(texture);
    roll.clear();
    u.clear();
    v.clear();
    multiply.clear();
    gamma.clear();
    hFov.clear();
    aspect.clear();
    textureLoaded.clear();
    plateTextures.clear();
    lastWidth = 0.0;
    lastHeight = 0.0;
    ReleaseTexture(m_panorama);
    panoramaLoaded = 0;
    RequestRepaint();
}

void GLCanvasPlate::AddPlate()
{
    roll.push_back(0.0);
    u.push_back(0.0);
    v.push_back(0.0);
    multiply.push_back(1.0);
    gamma.push_back(1.0);
    // A field of view of 0 shrinks the grid to a single point, so a new plate stays invisible
    // until it is given a real one.
    hFov.push_back(0.0);
    aspect.push_back(0.5);
    textureLoaded.push_back(0);
    plateTextures.emplace_back();
    lastWidth = 100.0;
    lastHeight = 100.0;
    RequestRepaint();
}

void GLCanvasPlate::RemovePlate(unsigned int i)
{
    if (i >= PlateCount()) return;
    // Must come before the erase, which moves the later plates' textures into this index.
    ReleaseTexture(plateTextures[i]);
    for (auto* a : {&roll, &u, &v, &multiply, &gamma, &hFov, &aspect}) a->erase(a->begin() + i);
    textureLoaded.erase(textureLoaded.begin() + i);
    plateTextures.erase(plateTextures.begin() + i);
    // Keeps the selection on the same plate: with plate 3 current, removing plate 1 makes it 2,
    // and removing plate 3 itself selects none.
    if (currentPlate == int(i)) currentPlate = -1;
    else if (currentPlate > int(i)) --currentPlate;
    RequestRepaint();
}

bool GLCanvasPlate::Placement(unsigned int i, PlatePlacement& out) const
{
    if (i >= PlateCount()) return false;
    out = PlatePlacement{u[i], v[i], roll[i], hFov[i]};
    return true;
}

void GLCanvasPlate::SetPlateU(unsigned int i, double value)
{
    if (i >= PlateCount()) return;
    u[i] = value;
    RequestRepaint();
}

void GLCanvasPlate::SetPlateV(unsigned int i, double value)
{
    if (i >= PlateCount()) return;
    v[i] = value;
    RequestRepaint();
}

void GLCanvasPlate::SetPlateRoll(unsigned int i, double value)
{
    if (i >= PlateCount()) return;
    roll[i] = value;
    RequestRepaint();
}

void GLCanvasPlate::SetPlateHFov(unsigned int i, double value)
{
    if (i >= PlateCount()) return;
    hFov[i] = value;
    RequestRepaint();
}

void GLCanvasPlate::SetPlateMulti(unsigned int i, double value)
{
    if (i >= PlateCount()) return;
    multiply[i] = value;
    RequestRepaint();
}

void GLCanvasPlate::SetPlateGamma(unsigned int i, double value)
{
    if (i >= PlateCount()) return;
    // No repaint is requested, as DrawPlate does not read gamma.
    gamma[i] = value;
}

// A zero on either side leaves the aspect as it was rather than making it 0
// or infinite.
void GLCanvasPlate::SetPlateWidth(unsigned int i, int width)
{
    if (i >= PlateCount()) return;
    // The aspect is right only after both sides of the same plate were set in succession. After
    // AddPlate, a width of 4000 alone gives 100 / 4000 = 0.025; the height 3000 that follows makes
    // it 0.75.
    lastWidth = width;
    if (lastHeight != 0.0 && lastWidth != 0.0) aspect[i] = lastHeight / lastWidth;
    RequestRepaint();
}

void GLCanvasPlate::SetPlateHeight(unsigned int i, int height)
{
    if (i >= PlateCount()) return;
    lastHeight = height;
    if (lastHeight != 0.0 && lastWidth != 0.0) aspect[i] = lastHeight / lastWidth;
    RequestRepaint();
}

void GLCanvasPlate::SetPlate(unsigned int i, double pu, double pv, double proll, double phFov, double pmultiply,
                             double pgamma, double paspect)
{
    if (i >= PlateCount()) return;
    u[i] = pu;
    v[i] = pv;
    roll[i] = proll;
    hFov[i] = phFov;
    multiply[i] = pmultiply;
    gamma[i] = pgamma;
    aspect[i] = paspect;
    RequestRepaint();
}

void GLCanvasPlate::UploadPanorama(FIBITMAP* image)
{
    // Released before the conversion, so an image that cannot be converted leaves no panorama
    // rather than the old one.
    ReleaseTexture(m_panorama);
    panoramaLoaded = 0;
    ImagePtr scaled = RescaleToFloatRGB(image, kPanoramaSide, kPanoramaSide);
    std::vector<std::uint8_t> texels;
    if (!scaled || !FillTexels(scaled.get(), false, 1.0f, texels)) return;
    scaled.reset();
    SetTexture(m_panorama, std::move(texels), kPanoramaSide, kPanoramaSide);
    panoramaLoaded = 1;
    RequestRepaint();
}

void GLCanvasPlate::LoadPlateTexture(unsigned int i, const wxString& path)
{
    if (i >= PlateCount()) return;
    const wxCharBuffer name = path.fn_str();
    // A failed name conversion gives a null pointer, which std::string must not be built from.
    ImagePtr loaded = LoadImageFile(name.data() ? std::string(name.data()) : std::string());
    if (!loaded) return;
    // Any pixel type becomes float RGB, so the texel loop reads what it expects.
    ImagePtr scaled = RescaleToFloatRGB(loaded.get(), kPlateSide, kPlateSide);
    loaded.reset();
    std::vector<std::uint8_t> texels;
    // Up to here the plate's texture is untouched, so a file that fails to load or convert leaves
    // the previous picture in place.
    if (!scaled || !FillTexels(scaled.get(), false, 1.0f, texels)) return;
    scaled.reset();
    SetTexture(plateTextures[i], std::move(texels), kPlateSide, kPlateSide);
    // A texture still waiting for the first paint counts as loaded from then.
    textureLoaded[i] = plateTextures[i].IsUploaded() ? 1 : 0;
    RequestRepaint();
}

// Stops the pan where the panorama's edge meets the window's. At zoom 2 the window shows half the
// width, so the limit is 0.5; at zoom 1 it is 0. Needs a zoom of at least 1, or the limit turns
// negative.
void GLCanvasPlate::ClampPan()
{
    const float limit = 1.0f - 1.0f / zoom;
    if (panX > limit) panX = limit;
    if (panX < -limit) panX = -limit;
    if (panY > limit) panY = limit;
    if (panY < -limit) panY = -limit;
}

void GLCanvasPlate::DrawGL()
{
    GetClientSize(&m_clientWidth, &m_clientHeight);
    for (unsigned int i = 0; i < PlateCount(); ++i)
        if (UploadWaiting(plateTextures[i])) textureLoaded[i] = 1;

    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    // Written as a negation so that a NaN also becomes 1. It must precede ClampPan and the
    // division below.
    if (!(zoom >= 1.0f)) zoom = 1.0f;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ClampPan();
    const double half = 1.0 / zoom;
    // Applied to the modelview matrix, which was reset above, so the scaling does not build up
    // from paint to paint.
    glOrtho(-half, half, -half, half, -1.0, 1.0);
    glTranslatef(panX, panY, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (panoramaLoaded == 1) UseTexture(m_panorama);
    else glBindTexture(GL_TEXTURE_2D, 0);
    DrawWholeView();

    for (unsigned int i = 0; i < PlateCount(); ++i) DrawPlate(i, 0.2f);
    // Drawn last to lie on top. With the first pass at 0.2, its opacity comes to 1 - 0.8 x 0.5 =
    // 0.6 where no other plate lies between.
    if (currentPlate >= 0 && unsigned(currentPlate) < PlateCount()) DrawPlate(unsigned(currentPlate), 0.5f);

    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Cut into cells because the widening differs from row to row, which one quad could not follow.
// The brightness factor goes in as the ambient light, so 0.5 halves the texture's colours, while
// the blending alpha comes from the material colour.
void GLCanvasPlate::DrawPlate(unsigned int i, float alpha)
{
    const std::vector<PlatePoint> grid = PlateGrid(roll[i], u[i], v[i], hFov[i], aspect[i]);
    const auto at = [&grid](int k, int r) { return grid[size_t(r) * (kGridCells + 1) + size_t(k)]; };
    if (textureLoaded[i] == 1) UseTexture(plateTextures[i]);
    else glBindTexture(GL_TEXTURE_2D, 0);
    const GLfloat m = GLfloat(multiply[i]);
    const GLfloat ambient[4] = {m, m, m, m};
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    for (int r = 0; r < kGridCells; ++r) {
        for (int k = 0; k < kGridCells; ++k) {
            const float s = 0.1f * k, t = 0.1f * r;
            const PlatePoint p0 = at(k, r), p1 = at(k + 1, r), p2 = at(k + 1, r + 1), p3 = at(k, r + 1);
            glTexCoord2f(s, t);
            glVertex2d(p0.x, p0.y);
            glTexCoord2f(s + 0.1f, t);
            glVertex2d(p1.x, p1.y);
            glTexCoord2f(s + 0.1f, t + 0.1f);
            glVertex2d(p2.x, p2.y);
            glTexCoord2f(s, t + 0.1f);
            glVertex2d(p3.x, p3.y);
        }
    }
    glEnd();
    glDisable(GL_LIGHTING);
}

void GLCanvasPlate::OnSize(wxSizeEvent& event)
{
    GetClientSize(&m_clientWidth, &m_clientHeight);
    m_viewWidth = m_clientWidth;
    m_viewHeight = m_clientHeight;
    event.Skip();
}

void GLCanvasPlate::OnEnterWindow(wxMouseEvent&)
{
    SetFocus();
}

// The scene point under the pointer is nx / zoom - panX, and the pan is changed to keep it there.
// At zoom 1 with the pointer on the right edge, one step in gives 1.25 and a panX of -0.2, so the
// edge stays put. The signs for y are reversed because window y runs downwards. DrawGL clamps the
// result.
void GLCanvasPlate::ZoomAt(int rotation, int x, int y)
{
    float newZoom = zoom;
    if (rotation > 0) newZoom = 1.25f * zoom;
    else if (rotation < 0) newZoom = 0.75f * zoom;
    if (!(newZoom >= 1.0f)) newZoom = 1.0f;
    if (m_viewWidth > 0 && m_viewHeight > 0 && zoom > 0.0f) {
        const float nx = 2.0f * x / m_viewWidth - 1.0f;
        const float ny = 2.0f * y / m_viewHeight - 1.0f;
        panX = panX + nx / newZoom - nx / zoom;
        panY = panY - ny / newZoom + ny / zoom;
    }
    zoom = newZoom;
    RequestRepaint();
}

void GLCanvasPlate::PostDragged()
{
    wxCommandEvent event(wxEVT_BUTTON, ID_PLATE_DRAGGED);
    event.SetEventObject(this);
    // The queue takes ownership of the clone and delivers it later, after the mouse handler has
    // finished with the arrays.
    wxQueueEvent(GetEventHandler(), event.Clone());
}

void GLCanvasPlate::OnMouse(wxMouseEvent& event)
{
    const int x = event.GetX();
    const int y = event.GetY();

    if (event.GetWheelRotation() != 0 && event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
        ZoomAt(event.GetWheelRotation(), x, y);

    if (event.MiddleDown()) {
        m_middleX = x;
        m_middleY = y;
    }
    // Runs before the edit check, so panning works in any mode. The window spans 2 / zoom units:
    // at zoom 2 and 800 pixels, a move of 80 gives 0.1, a tenth of the visible width, and the
    // picture follows the pointer.
    if (event.MiddleIsDown() && m_viewWidth > 0 && m_viewHeight > 0) {
        panX += 2.0f * (x - m_middleX) / (zoom * m_viewWidth);
        panY -= 2.0f * (y - m_middleY) / (zoom * m_viewHeight);
        ClampPan();
        m_middleX = x;
        m_middleY = y;
        RequestRepaint();
    }

    if (editMode != 1 || currentPlate < 0 || unsigned(currentPlate) >= PlateCount()) return;
    const unsigned int p = unsigned(currentPlate);
    int cw = 0, ch = 0;
    GetSize(&cw, &ch);
    if (cw <= 0 || ch <= 0) return;
    // Left of or above the window still counts: a drag past the edge pins u or v at 0.
    const bool inside = x < cw && y < ch;
    bool changed = false;

    // Counts from the press, not from the last event: 40 pixels to the right add 40 degrees to the
    // field of view, or 20 to the roll with the modifier held.
    const auto rightStep = [&] {
        if (AltOrShiftDown(event)) roll[p] = m_rightStartValue + (x - m_rightStartX) * 0.5;
        else hFov[p] = m_rightStartValue + (x - m_rightStartX);
        changed = true;
    };
    const auto leftStep = [&] {
        u[p] = std::clamp(double(x) / cw - m_grabU, 0.0, 1.0);
        v[p] = std::clamp(double(y) / ch - m_grabV, 0.0, 1.0);
        changed = true;
    };

    // Must precede leftStep, which already runs on the press. With u = 0.5 and the pointer at 0.6
    // of the width the offset is 0.1, so the plate stays still instead of jumping its centre to
    // the pointer.
    if (event.LeftDown() && inside) {
        m_grabU = double(x) / cw - u[p];
        m_grabV = double(y) / ch - v[p];
    }
    if (event.RightDown()) {
        m_rightStartX = x;
        m_rightStartY = y;
        m_rightStartValue = AltOrShiftDown(event) ? roll[p] : hFov[p];
    }
    if (event.RightIsDown() && inside) rightStep();
    if (event.LeftIsDown() && inside) leftStep();
    // The button no longer counts as down on its release, so the last position is applied here,
    // before the event is queued.
    if (event.RightUp() && inside) {
        rightStep();
        PostDragged();
    }
    if (event.LeftUp() && inside) {
        leftStep();
        PostDragged();
    }
    if (changed) RequestRepaint();
}
