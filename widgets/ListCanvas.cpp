// The list-canvas base: row arithmetic, posted notices, the "Add" bar and the
// virtual size.
#include "widgets/ListCanvas.h"

#include "settings/ConfigValues.h"
#include "widgets/EventPassing.h"
#include "widgets/FocusMark.h"

#include <wx/dc.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

// Turns keys, focus changes and clicks into calls on the virtual methods with which a derived list
// describes and changes its rows. OnRowKeys is the centre: it offers the key to TabThroughRow,
// then tries Insert and Delete, and last asks RowAfterKey which row to open. Key handling and
// focus changes record the pointer position that PointerRestsSinceKeys compares later. Steps that
// must follow a posted notice or a focus change in progress are deferred with CallAfter.
bool ClickPair::MayAct(bool doubleClick)
{
    // The flag is read and then cleared, so the caller must report Acted again after each action.
    // A press that removed a row makes the double click after it return false, and the next press
    // may act again.
    const bool secondHalf = doubleClick && m_pressActed;
    m_pressActed = false;
    return !secondHalf;
}

int RowAfterKey(int key, int row, int count, int page)
{
    if (count <= 0) return -1;
    const bool none = row < 0 || row >= count;
    int next = row;
    switch (key) {
    case WXK_UP: case WXK_NUMPAD_UP: next = none ? count - 1 : row - 1; break;
    case WXK_DOWN: case WXK_NUMPAD_DOWN: next = none ? 0 : row + 1; break;
    // A page of 0 rows still moves by one.
    case WXK_PAGEUP: case WXK_NUMPAD_PAGEUP: next = none ? count - 1 : row - std::max(1, page); break;
    case WXK_PAGEDOWN: case WXK_NUMPAD_PAGEDOWN: next = none ? 0 : row + std::max(1, page); break;
    case WXK_HOME: case WXK_NUMPAD_HOME: next = 0; break;
    case WXK_END: case WXK_NUMPAD_END: next = count - 1; break;
    default: return -1;
    }
    // In 8 rows with a page of 5, Page Down from row 6 gives 11, which becomes 7.
    return std::clamp(next, 0, count - 1);
}

RowEditKey RowEditKeyOf(int key)
{
    switch (key) {
    case WXK_INSERT: case WXK_NUMPAD_INSERT: return RowEditKey::Add;
    case WXK_DELETE: case WXK_NUMPAD_DELETE: return RowEditKey::Remove;
    default: return RowEditKey::None;
    }
}

bool HitRow(const wxPoint& content, int rowHeight, RowHit& hit)
{
    // Division truncates toward zero, so y -3 would otherwise count as row 0. There is no upper
    // limit: the caller must compare the row with its count.
    if (content.x < 0 || content.y < 0 || rowHeight < 1) return false;
    // With rows 20 high, y 47 is row 2 with offset 7.
    hit.row = content.y / rowHeight;
    hit.dy = content.y % rowHeight;
    return true;
}

wxIMPLEMENT_ABSTRACT_CLASS(ListCanvas, wxScrolledWindow);

ListCanvas::ListCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrolledWindow(parent, id, pos, size, style, "test canvas")
{
    SetScrollRate(10, 10);
    SetVirtualSize(size);
    TakeFocusItself();
    Bind(wxEVT_SET_FOCUS, &ListCanvas::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &ListCanvas::OnFocusChange, this);
    if (wxWindow* top = wxGetTopLevelParent(this)) top->Bind(wxEVT_CHAR_HOOK, &ListCanvas::OnWindowKey, this);
}

void ListCanvas::OnWindowKey(wxKeyEvent& event)
{
    event.Skip();
    wxWindow* focused = FindFocus();
    const bool outside = focused && focused != this && focused->GetParent() != this;
    m_backTabPending = outside && event.GetKeyCode() == WXK_TAB && event.GetModifiers() == wxMOD_SHIFT;
    // If this Tab does not lead to the list, the flag is dropped afterwards, so that a later click
    // into the list is not taken for a Shift-Tab.
    if (m_backTabPending) CallAfter([this] { m_backTabPending = false; });
}

// Controls scrolled out of view count as stops, because RevealRowControl shows them before they
// get the focus.
std::vector<wxWindow*> ListCanvas::TabStopsOfRow() const
{
    std::vector<wxWindow*> stops;
    for (wxWindow* control : RowControls())
        if ((control->IsShown() || HiddenByScroll(control)) && control->IsEnabled() &&
            control->AcceptsFocusFromKeyboard())
            stops.push_back(control);
    return stops;
}

void ListCanvas::EnterRowFromBelow()
{
    const std::vector<wxWindow*> stops = TabStopsOfRow();
    // This runs deferred, so the focus may have moved on or the row may have closed since.
    if (stops.empty() || FindFocus() != this) return;
    RevealRowControl(stops.back());
    stops.back()->SetFocus();
}

void ListCanvas::OnFocusChange(wxFocusEvent& event)
{
    // Tab into the list is a key of the list's too: the resting pointer
    // opens no row.
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        m_keysSteer = true;
        m_pointerAtKeys = wxGetMousePosition();
        if (m_backTabPending) {
            m_backTabPending = false;
            CallAfter([this] { EnterRowFromBelow(); });
        }
    }
    Refresh();
    event.Skip();
}

void ListCanvas::PaintFocusMark(wxDC& dc)
{
    // The toolkit repaints a scrolled list whole, so the mark never moves
    // with the rows.
    if (!HasFocus()) return;
    // The DC is in content coordinates, so the client area's corner is converted: scrolled down by
    // 40 pixels, the frame starts at y 40.
    DrawFocusMark(dc, wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize()), GetBackgroundColour());
}

void ListCanvas::TakeFocusItself()
{
    // The toolkit's Tab passes over a scrolled window that cannot take the
    // focus itself, which is what a window with a child that can becomes.
    SetCanFocus(true);
}

void ListCanvas::PaintOpenRowMark(wxDC& dc, const wxRect& row, const wxColour& background)
{
    DrawFocusMark(dc, row, background);
    // A second frame one pixel further in makes the mark thicker than the list's own focus mark.
    // Deflate changes its object, hence the copy of row.
    DrawFocusMark(dc, wxRect(row).Deflate(1), background);
}

bool ListCanvas::PointerRestsSinceKeys(const wxMouseEvent& event)
{
    if (!m_keysSteer) return false;
    const wxEventType type = event.GetEventType();
    // A press or wheel turn is never resting, even at the same position, and so ends the keys'
    // hold on the rows.
    const bool resting = (type == wxEVT_MOTION || type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) &&
                         wxGetMousePosition() == m_pointerAtKeys;
    if (!resting) m_keysSteer = false;
    return resting;
}

void ListCanvas::OnRowKeys(wxKeyEvent& event)
{
    m_keysSteer = true;
    m_pointerAtKeys = wxGetMousePosition();
    // Tab comes before the RowsMayOpen test because it moves the focus without opening a row.
    if (TabThroughRow(event)) return;
    if (event.GetModifiers() != wxMOD_NONE || !RowsMayOpen()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    wxWindow* focused = FindFocus();
    const int open = OpenRow();
    // With the focus in a row control, Insert and Delete are left to that control.
    const RowEditKey edit = focused == this ? RowEditKeyOf(key) : RowEditKey::None;
    if (edit == RowEditKey::Add || (edit == RowEditKey::Remove && open >= 0)) {
        int next = open;
        if (edit == RowEditKey::Add) {
            AddRowAtEnd();
            next = RowCount() - 1;
        } else {
            RemoveOpenRow();
        }
        CallAfter([this, next] {
            // The count is read again after the change. Removing row 4 of 5 leaves 4 rows and
            // opens row 3; removing row 1 opens the row that moved up into its place.
            const int count = RowCount();
            if (RowsMayOpen() && count > 0) OpenRowByKey(std::min(next, count - 1), this);
        });
        return;
    }
    const int next = RowAfterKey(key, open, RowCount(), RowsAPage());
    if (next < 0) {
        event.Skip();
        return;
    }
    // At the first or last row next can equal the open row, so OpenRowByKey must accept that.
    OpenRowByKey(next, focused);
}

void ListCanvas::TakeRowKeysOf(wxWindow* control, bool field)
{
    control->Bind(wxEVT_KEY_DOWN, [this, field](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool lineKey = key == WXK_HOME || key == WXK_END || key == WXK_NUMPAD_HOME || key == WXK_NUMPAD_END;
        // In a text field Home and End move the caret.
        if (lineKey && field)
            event.Skip();
        else
            OnRowKeys(event);
    });
}

void ListCanvas::KeepFocusInList(wxWindow* control)
{
    control->Bind(wxEVT_SET_FOCUS, [this, control](wxFocusEvent& event) {
        event.Skip();
        m_rowFocus = control;
    });
    control->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        // Taken by a dialog over the window, the focus comes back to the row.
        wxWindow* next = event.GetWindow();
        // A move to another window of the same top-level window, the list included, forgets the
        // control. A move to a sibling control is recorded by that sibling's own focus handler.
        if (next && next->GetParent() != this && wxGetTopLevelParent(next) == wxGetTopLevelParent(this))
            m_rowFocus = nullptr;
    });
    control->Bind(wxEVT_SHOW, [this, control](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() || control != m_rowFocus) return;
        m_rowFocus = nullptr;
        // Once the hide is over: a control shown again meanwhile (a row
        // opened by a key) has the focus back.
        CallAfter([this] {
            wxWindow* focused = FindFocus();
            // A control of this window that has taken the focus meanwhile keeps it.
            if ((!focused || wxGetTopLevelParent(focused) != wxGetTopLevelParent(this)) && IsShownOnScreen())
                SetFocusIgnoringChildren();
        });
    });
}

void ListCanvas::GiveFocusBack(wxWindow* focused)
{
    if (!focused || focused == FindFocus() || !focused->IsShown()) return;
    // A plain SetFocus on a scrolled window may pass the focus to a child.
    if (focused == this)
        SetFocusIgnoringChildren();
    else if (focused->GetParent() == this)
        focused->SetFocus();
}

bool ListCanvas::TabThroughRow(const wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB || (event.GetModifiers() & ~wxMOD_SHIFT) != 0) return false;
    // With row controls A and B the ring is list, A, B: Tab from B leaves the list, and Shift-Tab
    // from A returns to the list itself.
    std::vector<wxWindow*> ring{this};
    for (wxWindow* control : TabStopsOfRow()) ring.push_back(control);
    const auto at = std::find(ring.begin(), ring.end(), FindFocus());
    // After false, OnRowKeys finds no row for Tab and skips it, which leaves it to the toolkit.
    if (at == ring.end()) return false;
    const bool back = event.ShiftDown();
    if (back && at == ring.begin()) return false;
    if (!back && at + 1 == ring.end()) {
        // Out of the list from the list itself, as the toolkit steps from it.
        SetFocusIgnoringChildren();
        Navigate(wxNavigationKeyEvent::IsForward);
        return true;
    }
    wxWindow* next = back ? *(at - 1) : *(at + 1);
    if (next == this) {
        SetFocusIgnoringChildren();
    } else {
        // The control has to be shown before SetFocus, since a hidden one cannot take the focus.
        RevealRowControl(next);
        next->SetFocus();
    }
    return true;
}

void ListCanvas::Post(int id)
{
    auto* event = new wxCommandEvent(wxEVT_BUTTON, id);
    event->SetEventObject(this);
    // The queue takes ownership of the event and deletes it after delivery.
    wxQueueEvent(this, event);
}

void ListCanvas::ScrollIntoView(int top, int bottom)
{
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    if (unitY <= 0) return;
    const int viewTop = GetViewStart().y * unitY, height = GetClientSize().y;
    if (top < viewTop)
        Scroll(-1, top / unitY);
    else if (bottom > viewTop + height)
        Scroll(-1, (bottom - height + unitY - 1) / unitY);
}

void ListCanvas::RevealRowControl(wxWindow* control)
{
    const wxRect place = control->GetRect();
    // The control's position is relative to the scrolled view, while ScrollIntoView expects
    // content lines.
    const int top = CalcUnscrolledPosition(place.GetPosition()).y;
    ScrollIntoView(top, top + place.height);
}

void ListCanvas::ScrollToEnd(int height)
{
    const int bottom = height - GetClientSize().y;
    // The 10 is the scroll rate set in the constructor, and the two must change together. Content
    // 255 high in a view of 100 gives unit 16.
    Scroll(-1, bottom > 0 ? (bottom + 9) / 10 : 0);
}

void ListCanvas::UpdateVirtualSize(const wxSize& size)
{
    // m_virtualSize starts as wxDefaultSize, so the first real size is passed on.
    if (size == m_virtualSize) return;
    m_virtualSize = size;
    SetVirtualSize(size);
}

void ListCanvas::PaintAddRow(wxDC& dc, int top, int width, const wxBitmap& icon, const wxString& label, int labelX)
{
    const ColourScheme& cs = g_colourScheme;
    dc.SetPen(wxPen(cs.CE1bg));
    dc.SetBrush(wxBrush(cs.CE1bg));
    dc.DrawRoundedRectangle(0, top, width, 22, 5);
    if (icon.IsOk()) dc.DrawBitmap(icon, 10, top, true);
    dc.SetTextForeground(cs.Cfg);
    dc.SetTextBackground(cs.CE1bg);
    dc.DrawText(label, labelX, top + 4);
}

void ListCanvas::OnPropagate(wxCommandEvent& event) { PropagateToParent(event); }

void ListCanvas::OnRefreshAndPropagate(wxCommandEvent& event) { RefreshAndPropagate(*this, event); }
