// The progress bar and its immediate drawing.
#include "widgets/ProgressBar.h"

#include <wx/dcclient.h>

namespace {
const wxColour kBarColour(120, 160, 200);
constexpr int kBarHeight = 8;
constexpr int kFullWidth = 200;
} // namespace

int ProgressBarWidth(double progress)
{
    if (!(progress > 0)) return 0;
    const double width = 2.0 * progress;
    return width >= kFullWidth ? kFullWidth : static_cast<int>(width);
}

WaitButton::WaitButton(wxWindow* parent, wxWindowID id, const wxBitmap&, const wxPoint& pos, const wxSize& size,
                       long style, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, size, style, validator, name)
{
    SetClickable(false); // the bar sends nothing
}

void WaitButton::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (progress > 0) {
        dc.SetPen(wxPen(kBarColour, 0));
        dc.SetBrush(wxBrush(kBarColour));
        dc.DrawRectangle(0, 0, size.x, size.y);
    }
}

void WaitButton::ShowNow()
{
    Refresh();
    // Hands the pending show and resize to the display first: drawing issued
    // before them is lost when the bar's window is mapped.
    Update();
    // A window shown or resized inside a synchronous handler gets its new
    // on-screen size only when the event loop runs again, so its own DC may
    // still cover nothing: draw the bar onto the parent at the bar's place as
    // well. The parent repaints that place properly once the loop runs.
    const wxRect rect = GetRect();
    wxWindow* parent = GetParent();
    if (parent && IsShown() && !rect.IsEmpty()) {
        wxClientDC dc(parent);
        dc.SetDeviceOrigin(rect.x, rect.y);
        dc.SetClippingRegion(0, 0, rect.width, rect.height);
        Draw(dc);
        m_drawnOnParent = m_drawnOnParent.IsEmpty() ? rect : m_drawnOnParent.Union(rect);
    }
    {
        wxClientDC own(this);
        Draw(own);
    }
    Update(); // flushes the drawing to the display
}

void WaitButton::EraseFromParent()
{
    wxWindow* parent = GetParent();
    if (!parent || m_drawnOnParent.IsEmpty()) return;
    {
        wxClientDC dc(parent);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(parent->GetBackgroundColour()));
        dc.DrawRectangle(m_drawnOnParent);
    }
    parent->RefreshRect(m_drawnOnParent);
    parent->Update();
    m_drawnOnParent = wxRect();
}

void WaitButton::Begin()
{
    progress = 0.0;
    EraseFromParent();
    SetSize(wxSize(0, 0));
    Show();
    ShowNow();
}

void WaitButton::Step(double percent)
{
    progress = percent;
    // What the bar shows depends on its size alone: a step that keeps the
    // width draws nothing, so a run repaints once per pixel of the bar rather
    // than once per row of the image.
    const wxSize size(ProgressBarWidth(progress), kBarHeight);
    if (size == GetSize() && IsShown()) return;
    SetSize(size);
    ShowNow();
}

void WaitButton::End()
{
    progress = 0.0;
    SetSize(wxSize(0, 0));
    Hide();
    EraseFromParent();
    Refresh();
}
