// Picture frames drawing data their owners fill in: the brightness histogram
// of the main window and the source thumbnail with its icon-crop box.
#pragma once
#include "widgets/SkinnedControl.h"

// Bins of the histogram arrays; bins 0 .. kHistogramBins - 2 are drawn.
constexpr int kHistogramBins = 351;

// Top end (y) of the line of a bin with `count` in a frame `height` high: the
// tallest bin (count = maxCount) is 100 pixels, from height - 1 up.
int HistogramLineTop(int count, float maxCount, int height);

class MyHistoFrame : public SkinnedControl
{
public:
    MyHistoFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    // Filled by the owner before the frame is shown; only meanCounts and
    // maxCount are drawn (maxCount <= 0 draws no bins).
    int meanCounts[kHistogramBins] = {};
    int redCounts[kHistogramBins] = {};
    int greenCounts[kHistogramBins] = {};
    int blueCounts[kHistogramBins] = {};
    float maxCount = 0.0f;
    float maxRed = 0.0f;
    float maxGreen = 0.0f;
    float maxBlue = 0.0f;

    // The frame is no button: every mouse event ends here.
    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    wxDECLARE_EVENT_TABLE();
};

// The crop box of a thumbnail frame: boxSide image pixels around the centre
// (thumbnail pixels), scaled per axis.
wxRect ThumbCropBox(double centreX, double centreY, int boxSide, double scaleX, double scaleY);

class MyThumbFrame : public SkinnedControl
{
public:
    MyThumbFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    // The thumbnail drawn at (0, 0).
    void SetBitmapLabel(const wxBitmap& bitmap);
    const wxBitmap& GetBitmapLabel() const { return m_bitmap; }

    double centreX = 0.0; // box centre in thumbnail pixels
    double centreY = 0.0;
    int locked = 0;       // 1: no box, and presses leave the centre alone
    int boxSide = 128;    // box side in image pixels
    double scaleX = 1.0;  // thumbnail pixels per image pixel
    double scaleY = 1.0;
    int measuredWidth = 0; // the frame's size at the latest paint
    int measuredHeight = 0;

    void OnLeftDown(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    wxBitmap m_bitmap;

    wxDECLARE_EVENT_TABLE();
};
