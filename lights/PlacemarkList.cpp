// The placemark list: rows, picking and the wheel's page step.
#include "lights/PlacemarkList.h"

#include "settings/ConfigValues.h"
#include "widgets/CommandIds.h"
#include "widgets/SkinnedControl.h"
#include "widgets/TabOrder.h"

#include <wx/dcclient.h>

#include <algorithm>

// Keeps the placemarks as parallel arrays, paints the rows that need it and turns a press or a
// list key into a picked row. SetPlacemarks fills the arrays and drops the selection. OnMouse and
// OnKeyDown both change the selection first and then post ID_ROW_PICKED, so a handler of that
// event finds the new row already in place.
wxIMPLEMENT_DYNAMIC_CLASS(MyKltCanvas, ListCanvas);

wxBEGIN_EVENT_TABLE(MyKltCanvas, ListCanvas)
    EVT_PAINT(MyKltCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyKltCanvas::OnMouse)
    EVT_KEY_DOWN(MyKltCanvas::OnKeyDown)
    EVT_BUTTON(ID_ROW_PICKED, MyKltCanvas::OnRefreshAndPropagate)
wxEND_EVENT_TABLE()

MyKltCanvas::MyKltCanvas() {}

MyKltCanvas::MyKltCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : ListCanvas(parent, id, pos, size, wxSUNKEN_BORDER | wxTAB_TRAVERSAL)
{
}

MyKltCanvas::~MyKltCanvas() {}

void MyKltCanvas::SetPlacemarks(const std::vector<Placemark>& placemarks)
{
    const bool wasAStop = count > 0;
    ClearAll(names, latitudes, longitudes);
    for (const Placemark& p : placemarks) {
        names.push_back(wxString::FromUTF8(p.name.data(), p.name.size()));
        latitudes.push_back(p.latitude);
        longitudes.push_back(p.longitude);
    }
    count = static_cast<int>(names.size());
    selection = -1;
    // AcceptsFocusFromKeyboard answers from count, so the tab chain is renewed after count has its
    // new value, and only when the list turns from empty to filled or back.
    if ((count > 0) != wasAStop) RenewTabChainOf(this);
    // Set here rather than while painting, which can loop on GTK as a scroll
    // bar comes and goes.
    if (count > 0) UpdateVirtualSize(wxSize(180, count * kRowHeight));
    Scroll(0, 0);
    Refresh();
}

void MyKltCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    const ColourScheme& cs = g_colourScheme;
    dc.SetTextForeground(cs.Cinputfg);
    dc.SetFont(SkinFont(8));
    // Only the rows inside the part to repaint are drawn: a file of a hundred
    // thousand placemarks repaints a screenful, not all of them.
    const wxRect box = GetUpdateRegion().GetBox();
    const int top = CalcUnscrolledPosition(box.GetTopLeft()).y;
    const int bottom = CalcUnscrolledPosition(box.GetBottomLeft()).y;
    // With rows 20 high, an area from y 45 to 130 gives rows 2 to 6. For an empty list last is -1,
    // so the loop does not run and rowsPainted is 0.
    const int first = std::max(0, top / kRowHeight);
    const int last = std::min(count - 1, bottom / kRowHeight);
    rowsPainted = std::max(0, last - first + 1);
    for (int i = first; i <= last; ++i) {
        const wxColour fill = i == selection ? cs.Cinputsel : (i % 2 == 0 ? cs.CE1bg : cs.CE2bg);
        dc.SetPen(wxPen(fill, 1));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(0, kRowHeight * i, 350, kRowHeight);
        dc.DrawText(names[size_t(i)], 10, kRowHeight * i + 2);
    }
    PaintFocusMark(dc);
}

void MyKltCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        if (!event.IsPageScroll()) {
            event.Skip(); // the scrolled window's own line steps
            return;
        }
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        Scroll(x, std::max(0, event.GetWheelRotation() > 0 ? y - 10 : y + 10));
        return;
    }
    if (!event.LeftDown() && !event.ButtonDClick(wxMOUSE_BTN_ANY)) return;
    RowHit hit;
    if (!HitRow(CalcUnscrolledPosition(event.GetPosition()), kRowHeight, hit)) return;
    clickPosition = CalcUnscrolledPosition(event.GetPosition());
    // The row is not held to count, so it can lie below the last placemark; whoever handles the
    // event has to check it before indexing the arrays.
    selection = hit.row;
    if (!HasFocus()) SetFocus();
    Post(ID_ROW_PICKED);
}

void MyKltCanvas::OnKeyDown(wxKeyEvent& event)
{
    const int page = std::max(1, GetClientSize().y / kRowHeight);
    // A key pressed with a modifier gets -1 and is handed on through Skip, as is a key for which
    // RowAfterKey gives a negative row.
    const int next = event.GetModifiers() == wxMOD_NONE ? RowAfterKey(event.GetKeyCode(), selection, count, page) : -1;
    if (next < 0) {
        event.Skip();
        return;
    }
    selection = next;
    ScrollIntoView(next * kRowHeight, (next + 1) * kRowHeight);
    Post(ID_ROW_PICKED);
}
