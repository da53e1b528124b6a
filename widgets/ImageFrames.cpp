// The histogram frame and the thumbnail frame.
#include "widgets/ImageFrames.h"

#include "settings/ConfigValues.h"

#include <wx/dc.h>

// Paints two frames straight from public fields that the owner sets, with the pixel arithmetic
// kept in two free functions that the Draw methods call. The histogram frame only displays and
// swallows its mouse events, while a press on the thumbnail frame moves the crop centre, repaints
// and then goes up to the parent. Writing a field from outside does not repaint by itself, so a
// new value shows at the next paint.
int HistogramLineTop(int count, float maxCount, int height)
{
    // In a frame 120 high the tallest bin ends at y 19 and one of half its count at y 69. The
    // scale is fixed at 100 pixels, so in a frame lower than 101 the tallest bin runs past the
    // top.
    return int(float(height) - float(count) / maxCount * 100.0f - 1.0f);
}

wxBEGIN_EVENT_TABLE(MyHistoFrame, SkinnedControl)
    EVT_MOUSE_EVENTS(MyHistoFrame::OnMouse)
wxEND_EVENT_TABLE()

MyHistoFrame::MyHistoFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), style, validator, name)
{
    SetClickable(false);
    SetBackgroundColour(g_colourScheme.Cinputbg);
}

void MyHistoFrame::OnMouse(wxMouseEvent&) {}

void MyHistoFrame::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int W = size.x, H = size.y;
    const int h = dc.GetSize().y;
    const wxColour back = g_colourScheme.CE1bg;
    const wxColour fore = g_colourScheme.CE1fg;

    // Left of the panel the frame's own background shows.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetBrush(wxBrush(back));
    dc.SetPen(wxPen(back, 2, wxPENSTYLE_SOLID));
    // The width W counts from x 258, so the rectangle runs past the right edge and is clipped
    // there.
    dc.DrawRectangle(258, 0, W, H);

    dc.SetBrush(wxBrush(fore));
    dc.SetPen(wxPen(fore, 1, wxPENSTYLE_SOLID));
    // This test also keeps a zero maxCount out of the division in HistogramLineTop.
    if (maxCount > 0.0f) {
        for (int i = 0; i < kHistogramBins - 1; ++i) {
            const int c = meanCounts[i];
            if (c > 0) dc.DrawLine(i + 1, h - 1, i + 1, HistogramLineTop(c, maxCount, h));
        }
    }
    dc.SetPen(wxPen(fore, 2, wxPENSTYLE_SOLID));
    dc.DrawLine(0, 0, 0, H);
    dc.DrawLine(0, H, W, H);
}

wxRect ThumbCropBox(double centreX, double centreY, int boxSide, double scaleX, double scaleY)
{
    // With boxSide 128, scale 0.25 and centre 50, the box starts at 34 and is 32 long. An odd side
    // loses its half pixel here: 5 gives 2.
    const int half = boxSide / 2;
    return wxRect(int(centreX - half * scaleX), int(centreY - half * scaleY), int(boxSide * scaleX),
                  int(boxSide * scaleY));
}

wxBEGIN_EVENT_TABLE(MyThumbFrame, SkinnedControl)
    EVT_LEFT_DOWN(MyThumbFrame::OnLeftDown)
    EVT_LEFT_DCLICK(MyThumbFrame::OnLeftDown) // a quick second press arrives only as this
wxEND_EVENT_TABLE()

MyThumbFrame::MyThumbFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), style, validator, name), m_bitmap(bitmap)
{
}

void MyThumbFrame::SetBitmapLabel(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    Refresh();
}

void MyThumbFrame::OnLeftDown(wxMouseEvent& event)
{
    if (locked == 0) {
        centreX = event.GetX();
        centreY = event.GetY();
        Refresh();
    }
    // The owner's mouse handling sees the press, and the release still clicks.
    PropagateToParent(event);
}

void MyThumbFrame::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // The measured size stays 0 until the first paint; it is stored ahead of the locked test, so a
    // locked frame reports it too.
    measuredWidth = size.x;
    measuredHeight = size.y;
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, false);
    if (locked != 0) return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(200, 200, 200), 2, wxPENSTYLE_SOLID));
    dc.DrawRectangle(ThumbCropBox(centreX, centreY, boxSide, scaleX, scaleY));
    // The small centre mark stays 10 pixels wide whatever the scale.
    dc.DrawRectangle(int(centreX - 5), int(centreY - 5), 10, 10);
}
