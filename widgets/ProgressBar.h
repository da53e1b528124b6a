// The flat progress bar of the long image operations; it is also the progress
// sink the image routines report to.
#pragma once
#include "imaging/Progress.h"
#include "widgets/SkinnedControl.h"

// The owner shows progress by writing `progress` and sizing the bar to
// trunc(2 x progress) x 8 (a full bar is 200 x 8); the bar only fills itself.
// Begin, Step and End do exactly that and show the new state at once, also
// inside a long synchronous handler that never returns to the event loop.
class WaitButton : public SkinnedControl, public ProgressSink
{
public:
    // The bitmap is never drawn.
    WaitButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
               const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    double progress = 0.0; // percent done, 0 .. 100

    void Begin() override;                // 0 x 0, shown
    void Step(double percent) override;   // progress = percent, trunc(2 x percent) x 8, drawn when the width changes
    void End() override;                  // 0 x 0, hidden, progress 0

    // Repaints now rather than at the next turn of the event loop.
    void ShowNow();

    bool AcceptsFocus() const override { return false; }

protected:
    void Draw(wxDC& dc) override;

private:
    void EraseFromParent();

    // Where the bar was drawn straight onto the parent (see ShowNow).
    wxRect m_drawnOnParent;
};

// Width of the bar for a progress in percent: trunc(2 x progress), 0 for
// anything not above 0 (NaN included), at most a full bar.
int ProgressBarWidth(double progress);
