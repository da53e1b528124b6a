// The slider and its position mapping.
#include "widgets/Slider.h"

#include "widgets/MouseModifiers.h"

#include <wx/dcclient.h>
#include <wx/textentry.h>

#include <algorithm>

namespace slider {

double FractionFromX(int x, int width)
{
    const double t = double(x - 12) / double(width - 24);
    return std::clamp(t, 0.0, 1.0);
}

double FractionFromValue(double value, double offset, double scale)
{
    const double t = (value - offset) / scale;
    return std::clamp(t, 0.0, 1.0); // NaN stays NaN and draws as an empty bar
}

bool BarRect(int style, double t, int width, int height, wxRect& rect)
{
    const double along = (width - 24) * t;
    if (!(along == along)) return false; // NaN value: nothing to draw
    if (style == 0) rect = wxRect(12, 2, static_cast<int>(along), height - 4);
    else if (style == 1) rect = wxRect(static_cast<int>(along + 10), 2, 4, height - 4);
    else return false;
    return true;
}

int Lighter(int component) { return ((component & 255) + 20) % 256; }

wxString ValueText(double value) { return wxString::FromCDouble(static_cast<float>(value), 6); }

} // namespace slider

wxBEGIN_EVENT_TABLE(MySlider, SkinnedControl)
    EVT_MOUSE_EVENTS(MySlider::OnMouse)
wxEND_EVENT_TABLE()

MySlider::MySlider(wxWindow* parent, wxWindowID id, const wxBitmap&, const wxPoint& pos, const wxSize& size,
                   long style_, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, size, style_, validator, name)
{
    // A press may come before the first paint.
    Measure(GetClientSize());
    // The value is set with the pointer or typed into the field beside it:
    // the slider takes no focus, which would also repaint it mid-drag.
    SetKeyboardFocus(false);
}

void MySlider::Measure(const wxSize& size)
{
    measuredWidth = size.x == 24 ? 25 : size.x; // the track would be 0 wide
    measuredHeight = size.y;
}

void MySlider::DrawBar(wxDC& dc, const wxColour& colour, double t)
{
    wxRect bar;
    if (!slider::BarRect(style, t, measuredWidth, measuredHeight, bar)) return;
    dc.SetPen(wxPen(*wxBLACK, 0, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(bar);
}

void MySlider::Draw(wxDC& dc)
{
    Measure(GetClientSize());
    dc.SetClippingRegion(0, 0, measuredWidth, measuredHeight);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dragging = 0;
    if (scale == 0) scale = 1.0;
    wxColour colour = ToColour(barColour);
    if (altDown == 1)
        colour = wxColour(slider::Lighter(barColour.red), slider::Lighter(barColour.green),
                          slider::Lighter(barColour.blue));
    DrawBar(dc, colour, slider::FractionFromValue(value, offset, scale));
}

void MySlider::OnMouse(wxMouseEvent& event)
{
    if (!IsDragStep(event)) {
        dragging = 0;
        altDown = 0;
        event.Skip();
        return;
    }
    const double t = slider::FractionFromX(event.GetX(), measuredWidth);
    {
        wxClientDC dc(this);
        dc.SetClippingRegion(0, 0, measuredWidth, measuredHeight);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        value = scale * t + offset;
        altDown = AltOrShiftDown(event) ? 1 : 0;
        DrawBar(dc, ToColour(barColour), t);
    }
    dragging = 1;
    // The owner's text-changed handler runs inside SetValue and reads value
    // and altDown, so both are set before.
    if (label) {
        const wxString text = slider::ValueText(value);
        if (wxTextEntry* entry = dynamic_cast<wxTextEntry*>(label))
            entry->SetValue(text);
        else
            label->SetLabel(text);
    }
    PropagateToParent(event);
}
