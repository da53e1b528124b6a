// The big image view: shifted map drawing, light markers and marker moves.
#include "widgets/BigImageView.h"

#include "settings/ConfigValues.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>

std::vector<wxPoint> ShiftedCopyPositions(int width, int height, float shiftU, float shiftV, double uShift)
{
    const float s = float(double(shiftU) + uShift);
    float m = std::fmod(s, 1.0f);
    if (m < 0.0f) m += 1.0f;
    const float v = shiftV;
    // The neighbours sit exactly one picture away from the main copy, so the
    // copies tile without a doubled or missing column when W x m has a fraction.
    const int x = int(float(width) * m);
    const int y = int(float(height) * v);
    const int W = width, H = height;

    std::vector<wxPoint> copies;
    if (m > 0.0f) {
        copies.emplace_back(x + W, y);
        copies.emplace_back(x - W, y); // fills x 0 .. W x m
    }
    if (v != 0.0f) {
        copies.emplace_back(x, y - H);
        copies.emplace_back(x, y + H);
    }
    // The corner left open by both gaps: m lies in [0, 1], so the horizontal
    // gap is always on the left, whatever the sign of the shift.
    if (m > 0.0f && v < 0.0f) copies.emplace_back(x - W, y + H);
    if (m > 0.0f && v > 0.0f) copies.emplace_back(x - W, y - H);
    copies.emplace_back(x, y);
    return copies;
}

wxPoint MarkerCentre(int width, int height, double markerU, double markerV, double uShift)
{
    float u = float(markerU + uShift);
    if (u > 1.0f || u < 0.0f) u -= std::floor(u);
    return wxPoint(int(u * float(width)), int(double(height) * markerV));
}

double PointerUAt(int x, int width, double uShift)
{
    double u = double(x) / double(width) - uShift;
    u -= std::floor(u);
    return u < 1.0 ? u : 0.0; // a tiny negative u rounds up to 1
}

wxBEGIN_EVENT_TABLE(MyBigFrame, SkinnedControl)
    EVT_MOUSE_EVENTS(MyBigFrame::OnMouse)
wxEND_EVENT_TABLE()

MyBigFrame::MyBigFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), style, validator, name), m_bitmap(bitmap)
{
    SetBackgroundColour(g_colourScheme.Cbg);
}

void MyBigFrame::SetBitmapLabel(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    Refresh();
}

void MyBigFrame::AddLightMarker(double u, double v, int red, int green, int blue)
{
    markerU.push_back(u);
    markerV.push_back(v);
    markerRed.push_back(red);
    markerGreen.push_back(green);
    markerBlue.push_back(blue);
}

void MyBigFrame::ClearLightMarkers()
{
    markerU.clear();
    markerV.clear();
    markerRed.clear();
    markerGreen.clear();
    markerBlue.clear();
}

size_t MyBigFrame::MarkerCount() const
{
    // Owners write the arrays directly; never read past the shortest one.
    return std::min({markerU.size(), markerV.size(), markerRed.size(), markerGreen.size(), markerBlue.size()});
}

void MyBigFrame::DrawShifted(wxDC& dc, const wxSize& size)
{
    if (!m_bitmap.IsOk()) return;
    for (const wxPoint& p : ShiftedCopyPositions(size.x, size.y, shiftU, shiftV, uShift))
        dc.DrawBitmap(m_bitmap, p.x, p.y, false);
}

void MyBigFrame::DrawMarkers(wxDC& dc, const wxSize& size, MarkerShade shade)
{
    const int divisor = shade == SHADE_HALF ? 2 : 1;
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    const size_t count = MarkerCount();
    for (size_t i = 0; i < count; ++i) {
        const wxPoint c = MarkerCentre(size.x, size.y, markerU[i], markerV[i], uShift);
        dc.SetBrush(wxBrush(wxColour((markerRed[i] & 255) / divisor, (markerGreen[i] & 255) / divisor,
                                     (markerBlue[i] & 255) / divisor)));
        dc.DrawEllipse(c.x - 6, c.y - 6, 12, 12);
    }
}

void MyBigFrame::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // The copies cover the view when the picture is its size; a smaller
    // picture leaves the background around it.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();

    if (moveMode == 1 && m_moveShade != SHADE_NONE) {
        DrawShifted(dc, size);
        DrawMarkers(dc, size, m_moveShade);
        return;
    }
    if (currentTab != 0 && (shiftU != 0.0f || shiftV != 0.0f || uShift != 0.0)) {
        DrawShifted(dc, size);
        dc.SetBrush(wxBrush(ToColour(crossColour)));
        const wxColour grey(200, 200, 200);
        const int W = size.x, H = size.y;
        dc.SetPen(wxPen(grey, 1, wxPENSTYLE_DOT));
        dc.DrawLine(int(W * 0.5), 0, int(W * 0.5), H);
        dc.DrawLine(0, int(H * 0.5), W, int(H * 0.5));
        dc.SetPen(wxPen(grey, 1, wxPENSTYLE_SOLID));
        const int cx = int(W * double(shiftU) + W * 0.5);
        const int cy = int(H * double(shiftV) + H * 0.5);
        dc.DrawLine(cx, 0, cx, H);
        dc.DrawLine(0, cy, W, cy);
    } else if (m_bitmap.IsOk()) {
        dc.DrawBitmap(m_bitmap, 0, 0, false);
    }
    if (markersHidden == 0) DrawMarkers(dc, size, SHADE_FULL);
}

void MyBigFrame::MovePointer(int x, int y, const wxSize& size)
{
    pointerY = y;
    pointerU = PointerUAt(x, size.x, uShift);
    if (lightIndex >= 0 && size_t(lightIndex) < MarkerCount()) {
        markerU[size_t(lightIndex)] = float(pointerU);
        markerV[size_t(lightIndex)] = float(double(y) / double(size.y));
    }
}

void MyBigFrame::OnMouse(wxMouseEvent& event)
{
    dragState = 0.0;
    if (moveMode != 1) {
        m_moveShade = SHADE_NONE;
        PropagateToParent(event);
        return;
    }
    const wxSize size = GetClientSize();
    const int x = event.GetX(), y = event.GetY();
    if (size.x <= 0 || size.y <= 0) {
        PropagateToParent(event);
        return;
    }
    if (event.GetEventType() == wxEVT_LEFT_UP) {
        // The release that places the marker is the view's own: the owner
        // learns of it from dragState on its next mouse event.
        MovePointer(x, y, size);
        m_moveShade = SHADE_FULL;
        dragState = 2.0;
        Refresh();
        return;
    }
    // A quick second press arrives only as a double click.
    if (event.LeftIsDown() || event.LeftDown() || event.LeftDClick()) {
        if (x >= 0 && x <= size.x && y >= 0 && y <= size.y)
            MovePointer(x, y, size);
        else
            moveMode = 0;
        dragState = 1.0;
    }
    m_moveShade = SHADE_HALF;
    Refresh();
    PropagateToParent(event);
}
