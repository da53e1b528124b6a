// The world-map dialog and its OpenGL view.
#include "lights/WorldMapDialog.h"

#include "imaging/ImageFiles.h"
#include "imaging/ViewImage.h"
#include "widgets/EventPassing.h"
#include "widgets/UiServices.h"

#include <wx/dcclient.h>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMapCap = 2048; // largest side of the map square
constexpr float kPi = 3.14159265358979f;
} // namespace

// ---- the view --------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(GLCanvasW, GLViewCanvas)
    EVT_SIZE(GLCanvasW::OnSize)
    EVT_MOUSEWHEEL(GLCanvasW::OnWheel)
    EVT_LEFT_DOWN(GLCanvasW::OnLeftDown)
    EVT_MOTION(GLCanvasW::OnMotion)
    EVT_RIGHT_DOWN(GLCanvasW::OnPassUp)
    EVT_KEY_DOWN(GLCanvasW::OnKeyDown)
wxEND_EVENT_TABLE()

GLCanvasW::GLCanvasW(wxWindow* parent, wxWindowID id, int multi, ImagePtr map, const wxPoint& pos,
                     const wxSize& size, long style, const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name), viewWidth(size.x), viewHeight(size.y), multiMarkers(multi)
{
    // The texels wait in the texture until the first paint while shown, so
    // the image is not needed beyond this.
    std::vector<std::uint8_t> texels;
    if (map && FillTexels(map.get(), false, 1.0f, texels))
        SetTexture(m_map, std::move(texels), int(FreeImage_GetWidth(map.get())), int(FreeImage_GetHeight(map.get())));
}

GLCanvasW::~GLCanvasW() {}

void GLCanvasW::SetUpGL()
{
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void GLCanvasW::DrawGL()
{
    camera.Clamp();
    const float side = 1.0f / camera.zoom;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-side, side, -side, side, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTranslatef(camera.panX, camera.panY, 0.0f);

    if (m_map.HasImage()) {
        // Texture row 0 is the image's bottom scan line, the south.
        glEnable(GL_TEXTURE_2D);
        UseTexture(m_map);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawWholeView();
    }
    // Markers in their own colours, not multiplied by a texel of the map.
    glDisable(GL_TEXTURE_2D);
    if (multiMarkers) {
        const size_t n = std::min(markerLatitudes.size(), markerLongitudes.size());
        for (size_t i = 0; i < n; ++i)
            DrawMarker(float(markerLongitudes[i] / 360.0), float(markerLatitudes[i] / 180.0));
    } else {
        DrawMarker(pickU, pickV);
    }
}

void GLCanvasW::DrawMarker(float u, float v)
{
    const float x = 2.0f * u, y = 2.0f * v;
    // Lines from the map's edges, fading in towards the place.
    const float ends[4][2] = {{-1.0f, y}, {1.0f, y}, {x, -1.0f}, {x, 1.0f}};
    glBegin(GL_LINES);
    for (const auto& end : ends) {
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glVertex2f(end[0], end[1]);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glVertex2f(x, y);
    }
    glEnd();
    // A disc, clear at its centre and red at its rim; its half-axes keep it
    // round on a 2:1 view and of one size at every zoom.
    const float across = 0.025f / camera.zoom, up = 0.05f / camera.zoom;
    glBegin(GL_TRIANGLES);
    for (int a = 0; a < 360; a += 5) {
        const float a0 = float(a) * kPi / 180.0f, a1 = float(a + 5) * kPi / 180.0f;
        glColor4f(1.0f, 0.0f, 0.0f, 0.0f);
        glVertex2f(x, y);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glVertex2f(x + across * std::sin(a0), y + up * std::cos(a0));
        glVertex2f(x + across * std::sin(a1), y + up * std::cos(a1));
    }
    glEnd();
}

void GLCanvasW::OnSize(wxSizeEvent& event)
{
    // A window manager frames the dialog after the view was built, so the
    // size changes at least once after the first paint; the viewport and the
    // mouse arithmetic follow the real client size at once.
    const wxSize client = GetClientSize();
    viewWidth = client.x;
    viewHeight = client.y;
    if (MakeCurrent()) glViewport(0, 0, client.x, client.y);
    RequestRepaint();
    event.Skip();
}

void GLCanvasW::OnWheel(wxMouseEvent& event)
{
    camera.WheelAt(event.GetWheelRotation(), event.GetX(), event.GetY(), viewWidth, viewHeight);
    RequestRepaint();
}

void GLCanvasW::OnLeftDown(wxMouseEvent& event)
{
    camera.PickAt(event.GetX(), event.GetY(), viewWidth, viewHeight, pickU, pickV);
    // Enter and Esc come to the view that was clicked.
    SetFocus();
    RequestRepaint();
}

void GLCanvasW::OnMotion(wxMouseEvent& event)
{
    if (event.MiddleIsDown()) {
        camera.DragBy(event.GetX() - m_lastX, event.GetY() - m_lastY, viewWidth, viewHeight);
        RequestRepaint();
    }
    m_lastX = event.GetX();
    m_lastY = event.GetY();
}

void GLCanvasW::OnPassUp(wxMouseEvent& event) { PropagateToParent(event); }

void GLCanvasW::OnKeyDown(wxKeyEvent& event) { PropagateToParent(event); }

// ---- the dialog ------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyWorldDialog, wxDialog)
    EVT_SIZE(MyWorldDialog::OnSize)
    EVT_SHOW(MyWorldDialog::OnShow)
    EVT_CHAR_HOOK(MyWorldDialog::OnKeyDown)
    EVT_RIGHT_DOWN(MyWorldDialog::OnRightDown)
    EVT_PAINT(MyWorldDialog::OnPaint)
wxEND_EVENT_TABLE()

MyWorldDialog::MyWorldDialog(wxWindow* parent, wxWindowID id, int multiMarkers, const wxString& earthMapPath,
                             const wxString& title, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name, float v0, float u0)
    : wxDialog(parent, id, title, pos, size, style, name), u(u0), v(v0)
{
    SetMinSize(wxSize(600, 300));

    ImagePtr square;
    if (ImagePtr map = LoadImageFile(std::string(earthMapPath.fn_str()))) square = MakeSquareViewImage(map.get(), kMapCap);
    if (!square)
        ShowError(this, wxString::Format("The world map\n%s\ncannot be read; places are shown on black.", earthMapPath),
                  title);
    view = new GLCanvasW(this, wxID_ANY, multiMarkers, std::move(square), wxPoint(0, 0), GetClientSize(), 0,
                         "3DView");

    view->pickU = u;
    view->pickV = v;
    view->camera.zoom = 1.0f;
    view->SetFocus();
}

MyWorldDialog::~MyWorldDialog() {}

void MyWorldDialog::ClearMarkers()
{
    view->markerSets.clear();
    view->markerLatitudes.clear();
    view->markerLongitudes.clear();
    view->Refresh();
}

void MyWorldDialog::AddMarker(int setIndex, double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) return;
    view->markerSets.push_back(setIndex);
    view->markerLatitudes.push_back(latitude);
    view->markerLongitudes.push_back(longitude);
    view->Refresh();
}

void MyWorldDialog::TakePick()
{
    u = view->pickU;
    v = view->pickV;
}

void MyWorldDialog::OnSize(wxSizeEvent&)
{
    FitView();
    Refresh();
}

void MyWorldDialog::FitView()
{
    // The client area, which under a window manager excludes the caption.
    if (view && view->GetRect() != wxRect(GetClientSize())) view->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
}

void MyWorldDialog::OnShow(wxShowEvent& event)
{
    // The frame a window manager puts round the dialog may come after the
    // last size event of the showing. Shown again, the dialog would keep the
    // keyboard nowhere: the view takes it at each showing, so that Return
    // and Escape reach the dialog.
    if (event.IsShown()) {
        CallAfter(&MyWorldDialog::FitView);
        CallAfter([this] { view->SetFocus(); });
    }
    event.Skip();
}

void MyWorldDialog::OnKeyDown(wxKeyEvent& event)
{
    TakePick();
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        confirmed = 0;
        Close(true);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        confirmed = 1;
        Close(true);
        break;
    default: event.Skip(); break;
    }
}

void MyWorldDialog::OnRightDown(wxMouseEvent&)
{
    confirmed = 1;
    TakePick();
    Close(true);
}

void MyWorldDialog::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }
