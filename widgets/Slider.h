// The horizontal slider: a press or drag sets its value from the pointer,
// draws at once and writes the value into the owner's label window.
#pragma once
#include "widgets/SkinnedControl.h"

// Position mapping of the slider, free of any window: the track starts at
// x 12 and is W - 24 wide.
namespace slider {
// t in 0 .. 1 for pointer x on a slider `width` wide (at least 25).
double FractionFromX(int x, int width);
// t in 0 .. 1 for a value; scale must not be 0.
double FractionFromValue(double value, double offset, double scale);
// The bar or marker a slider `width` x `height` draws at t (its own
// coordinates): style 0 a bar from x 12, trunc(t * (width - 24)) wide; style 1
// a 4-pixel marker at trunc(t * (width - 24) + 10); both from y 2, height - 4
// high. False (nothing to draw) for a NaN t or another style.
bool BarRect(int style, double t, int width, int height, wxRect& rect);
// A colour component 20 levels lighter, modulo 256 (250 becomes 14).
int Lighter(int component);
// The label text of a value: single precision with six decimals, "." as
// decimal point ("0.250000").
wxString ValueText(double value);
} // namespace slider

class MySlider : public SkinnedControl
{
public:
    // The bitmap is never drawn. The owner then sets label, offset, scale,
    // style and barColour, and value before the slider is first shown.
    MySlider(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
             const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    // Receives the value text at every drag step: a text field through
    // SetValue (its text-changed handler runs at once), any other window as
    // its label. No text is written while it is null.
    wxWindow* label = nullptr;
    double value = 0.0;
    double offset = 0.0;
    double scale = 1.0; // 0 is replaced by 1.0 at the next paint
    int style = 0;      // 0 a bar from the left end, 1 a 4-pixel marker
    int altDown = 0;    // Alt or Shift held during the drag in progress
    ColourTriple barColour;
    int measuredWidth = 0; // taken at every paint, used by the drag steps
    int measuredHeight = 0;
    int dragging = 0; // 1 after a drag step until the next paint or other mouse event

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    void Measure(const wxSize& size);
    void DrawBar(wxDC& dc, const wxColour& colour, double t);

    wxDECLARE_EVENT_TABLE();
};
