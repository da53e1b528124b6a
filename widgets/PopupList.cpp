// The popup list and its list window.
#include "widgets/PopupList.h"

#include "settings/ConfigValues.h"
#include "widgets/CommandIds.h"
#include "widgets/ListCanvas.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/gdicmn.h>

#include <algorithm>

int PopupListHeight(int count) { return (std::max(count, 0) + 1) * kPopupHeaderHeight; }

int PopupRowTop(int row, int fontSize) { return kPopupHeaderHeight + row * (fontSize + 8); }

namespace {
MyPopup* g_openPopup = nullptr;
} // namespace

int PopupRowAt(int y, int fontSize, int count)
{
    // Integer division maps y 1..15 to row 0 as well, hence the header test.
    if (y < kPopupHeaderHeight || fontSize + 8 <= 0) return -1;
    const int row = (y - kPopupHeaderHeight) / (fontSize + 8);
    return row < count ? row : -1;
}

// ---------------------------------------------------------------------------
// The list window

wxBEGIN_EVENT_TABLE(MyPopupDialog, wxPopupTransientWindow)
    EVT_MOUSE_EVENTS(MyPopupDialog::OnMouse)
    EVT_PAINT(MyPopupDialog::OnPaint)
wxEND_EVENT_TABLE()

MyPopupDialog::MyPopupDialog(MyPopup* parent, wxWindowID id, const wxString&, const wxPoint&, const wxSize& size,
                             int* selectionOfPopup, long, const wxString& name)
    : wxPopupTransientWindow(parent, wxBORDER_NONE), selection(selectionOfPopup), m_popup(parent)
{
    SetId(id);
    SetName(name);
    SetSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // While the list is shown it holds the toolkit's grab, so the keys come
    // to it, not to the dialog: they reach a handler only through the list's
    // own focus (which the window system does not move, the list being a
    // popup).
    SetCanFocus(true);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!m_popup || !m_popup->ListKey(event)) event.Skip();
    });
}

int MyPopupDialog::RowCount() const
{
    const int count = m_popup ? m_popup->count : 0;
    return std::max(0, std::min(count, int(items.size())));
}

void MyPopupDialog::DrawRows(wxDC& dc, int y)
{
    const int W = GetClientSize().x;
    const int fs = fontSize;
    const ColourScheme& scheme = g_colourScheme;
    dc.SetBackground(wxBrush(scheme.Cinputbg));
    dc.Clear();
    dc.SetFont(SkinFont(fs));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    const wxPen separator(scheme.Cbg, 1, wxPENSTYLE_SOLID);
    dc.SetPen(separator);
    dc.DrawLine(0, 15, W, 15);
    const int rows = RowCount();
    if (row >= 0 && row < rows) {
        dc.SetTextForeground(scheme.Cinputsel);
        dc.DrawText(items[size_t(row)], 5, 0);
    }

    const int under = PopupRowAt(y, fs, rows);
    for (int i = 0; i < rows; ++i) {
        const int top = PopupRowTop(i, fs);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(i == under ? scheme.Cinputsel : scheme.Cinputbg));
        dc.DrawRectangle(0, top, W, fs + 8);
        dc.SetTextForeground(scheme.Cinputfg);
        dc.DrawText(items[size_t(i)], 5, top);
        dc.SetPen(separator);
        dc.DrawLine(0, top - 1, W, top - 1);
    }
    const wxBitmap& arrow = SkinBitmaps::Get("popupbutton_mo");
    if (arrow.IsOk()) dc.DrawBitmap(arrow, W - 14, 0, false);
}

void MyPopupDialog::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawRows(dc, m_pointerY);
}

void MyPopupDialog::OnMouse(wxMouseEvent& event)
{
    // The list holds the pointer grab, so events from outside it arrive here
    // too: the pointer outside the list counts as leaving it. Where the
    // pointer is counts, not the event's coordinates: the end of a quick
    // click's grab brings a release and a leave in another window's
    // coordinates while the pointer is still on the list.
    const wxPoint pointer = ScreenToClient(wxGetMousePosition());
    const bool outside = !GetClientRect().Contains(pointer);
    if (outside && !event.Entering()) {
        // A list opened by a key stays open while the pointer is elsewhere.
        if (m_popup && m_popup->m_openedByKey && !event.ButtonDown(wxMOUSE_BTN_ANY)) {
            event.Skip();
            return;
        }
        m_pointerY = -1;
        Hide();
        if (m_popup) m_popup->ListClosed();
        event.Skip();
        return;
    }
    if (m_popup && event.ButtonUp(wxMOUSE_BTN_ANY)) m_popup->m_openingPress = false;
    // A key lights a row until the pointer moves.
    if (event.GetEventType() != wxEVT_MOTION || pointer.y != m_keyPointerY) m_pointerY = pointer.y;
    if (event.ButtonUp(wxMOUSE_BTN_ANY)) {
        const int picked = PopupRowAt(pointer.y, fontSize, RowCount());
        if (picked >= 0 && m_popup) {
            PickRow(picked);
            event.Skip();
            return;
        }
    }
    if (IsShown()) Refresh();
    event.Skip();
}

int MyPopupDialog::LitRow() const { return PopupRowAt(m_pointerY, fontSize, RowCount()); }

void MyPopupDialog::LightRow(int lit)
{
    if (lit < 0 || lit >= RowCount()) return;
    m_pointerY = PopupRowTop(lit, fontSize) + 1;
    m_keyPointerY = ScreenToClient(wxGetMousePosition()).y;
    Refresh();
}

void MyPopupDialog::PickRow(int picked)
{
    if (!m_popup || picked < 0 || picked >= RowCount()) return;
    row = picked;
    if (selection) *selection = picked;
    m_popup->Refresh();
    // Synchronous, so the owner has seen the pick before the list goes.
    wxCommandEvent pick(wxEVT_BUTTON, ID_POPUP_PICK);
    pick.SetEventObject(this);
    m_popup->GetEventHandler()->ProcessEvent(pick);
    m_pointerY = -1;
    Hide();
    m_popup->ListClosed();
}

// ---------------------------------------------------------------------------
// The closed control

wxBEGIN_EVENT_TABLE(MyPopup, SkinnedControl)
    EVT_BUTTON(ID_POPUP_PICK, MyPopup::OnPick)
    EVT_MOUSE_EVENTS(MyPopup::OnMouse)
    EVT_SIZE(MyPopup::OnSize)
    EVT_KEY_DOWN(MyPopup::OnKeyDown)
wxEND_EVENT_TABLE()

MyPopup::MyPopup(wxWindow* parent, wxWindowID id, const wxBitmap&, int fontSizeIn, int countIn,
                 const wxString* itemsIn, const wxPoint& pos, const wxSize& size, long style,
                 const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, size, style, validator, name), fontSize(fontSizeIn), count(countIn)
{
    // A popup is not a button: the press opens the list, which must get the
    // motion and the release, so no capture and no click of its own. It
    // takes the focus all the same, for its keys.
    SetClickable(false);
    SetKeyboardFocus(true);
    SetCapturesPress(false);

    const int width = GetSize().x;
    list = new MyPopupDialog(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, 500), &selection);
    list->SetForegroundColour(g_colourScheme.Cinputfg);
    list->SetBackgroundColour(g_colourScheme.Cinputbg);
    list->Hide();

    highlightColour = g_colourScheme.Cinputsel;
    textColour = g_colourScheme.Cinputfg;
    backColour = g_colourScheme.Cinputbg;

    if (count > 0 && itemsIn)
        for (int i = 0; i < count; ++i) list->items.Add(itemsIn[i]);
    list->fontSize = fontSize;
    if (count < 0) count = 0;

    const bool empty = list->RowCount() == 0;
    label = new wxStaticText(this, ID_POPUP_PICK, empty ? wxString("none") : list->items[0], wxPoint(6, 1),
                             wxSize(std::max(2, width - 40), -1), wxBORDER_NONE | wxST_NO_AUTORESIZE,
                             "staticText");
    label->SetFont(SkinFont(empty ? 8 : fontSize));
    label->SetForegroundColour(textColour);
    label->SetBackgroundColour(backColour);
    ForwardMouseOf(label);
    FitLabel();
    FitLabelFont();
}

MyPopup::~MyPopup()
{
    if (g_openPopup == this) g_openPopup = nullptr;
    if (list) list->items.Clear();
}

MyPopup* MyPopup::OpenOne() { return g_openPopup && g_openPopup->list->IsShown() ? g_openPopup : nullptr; }

bool MyPopup::ListKey(const wxKeyEvent& event)
{
    if (!list->IsShown()) return false;
    const int key = event.GetKeyCode();
    switch (key) {
    case WXK_ESCAPE:
    case WXK_TAB:
        CloseList();
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
        if (list->LitRow() >= 0)
            list->PickRow(list->LitRow());
        else
            CloseList();
        return true;
    default: break;
    }
    // The first arrow lights the selected row, the next ones move on.
    const int rows = list->RowCount();
    const int lit = list->LitRow();
    const int next = RowAfterKey(key, lit >= 0 ? lit : std::clamp(selection, 0, std::max(0, rows - 1)), rows, 8);
    if (next < 0) return false;
    list->LightRow(next);
    return true;
}

void MyPopup::CloseList()
{
    list->Hide();
    ListClosed();
}

void MyPopup::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetModifiers() != wxMOD_NONE || list->IsShown()) {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    if (key == WXK_SPACE) {
        OpenListByKey();
        return;
    }
    // Arrows on the closed popup choose the item before or after.
    const int next = RowAfterKey(key, selection, list->RowCount(), 8);
    if (next < 0) {
        event.Skip();
        return;
    }
    if (next != selection) list->PickRow(next);
}

void MyPopup::OpenListByKey()
{
    const wxPoint at = GetScreenPosition();
    list->SetSize(at.x, at.y, list->GetSize().x, PopupListHeight(list->RowCount()));
    list->row = selection;
    m_openedByKey = true;
    g_openPopup = this;
    list->Show();
    list->Raise();
    list->SetFocus();
    list->LightRow(std::max(0, std::min(selection, list->RowCount() - 1)));
}

wxString MyPopup::ShownText() const
{
    const int rows = list->RowCount();
    if (rows == 0) return "none";
    // An owner may write an out-of-range selection directly: show nothing for it.
    return selection >= 0 && selection < rows ? list->items[size_t(selection)] : wxString();
}

void MyPopup::ShowSelection()
{
    const wxString text = ShownText();
    if (label->GetLabel() == text) return;
    label->SetLabel(text);
    FitLabelFont();
}

void MyPopup::FitLabel()
{
    const wxSize size = GetClientSize();
    const wxSize wanted(std::max(2, size.x - 24), size.y);
    if (label->GetSize() == wanted) return;
    label->SetSize(wanted);
    FitLabelFont();
}

void MyPopup::FitLabelFont()
{
    const wxFont font = FontFitting(label, SkinFont(list->RowCount() == 0 ? 8 : fontSize), label->GetLabel(),
                                    label->GetSize().x);
    if (font != label->GetFont()) label->SetFont(font);
}

void MyPopup::OnSize(wxSizeEvent& event)
{
    FitLabel();
    event.Skip();
}

void MyPopup::SetSelection(int n)
{
    if (list->RowCount() == 0) {
        label->SetLabel("none");
        return;
    }
    if (n < 0 || n >= list->RowCount()) return;
    selection = n;
    ShowSelection();
    Refresh();
}

wxString MyPopup::GetString(int n) const
{
    const int rows = list->RowCount();
    if (rows == 0) return "none";
    if (n >= 0 && n < rows) return list->items[size_t(n)];
    return ShownText();
}

void MyPopup::Draw(wxDC& dc)
{
    ShowSelection();
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxBitmap& arrow = SkinBitmaps::Get(hover == 1 ? "popupbutton_mo" : "popupbutton");
    if (arrow.IsOk()) dc.DrawBitmap(arrow, size.x - 15, 0, false);
}

void MyPopup::OpenList(const wxMouseEvent& press)
{
    if (AcceptsFocus() && !HasFocus()) SetFocus();
    m_openedByKey = false;
    g_openPopup = this;
    const wxPoint at = GetScreenPosition();
    list->SetSize(at.x, at.y, list->GetSize().x, PopupListHeight(list->RowCount()));
    list->row = selection;
    list->Show();
    list->Raise();
    list->SetFocus();
    list->Refresh();

    // The list lies over the popup, so the press has the same coordinates there.
    wxMouseEvent forwarded(press);
    forwarded.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(forwarded);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(list);
    enter.SetPosition(press.GetPosition());
    list->GetEventHandler()->ProcessEvent(enter);

    // X gives the pressed window an implicit grab that would keep sending the
    // motion and the release here (or nowhere, once the list holds the
    // toolkit's input grab). Taking the capture in the list and dropping it at
    // once ends that grab: the list then gets the motion and the release, and
    // a leave when the pointer goes off it.
    if (!list->HasCapture()) {
        list->CaptureMouse();
        list->ReleaseMouse();
    }
}

void MyPopup::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (IsPointerOver(event) || type == wxEVT_LEAVE_WINDOW) {
        Raise();
        SetHover(type != wxEVT_LEAVE_WINDOW);
    } else {
        ShowSelection();
        FitLabel();
    }
    if (event.ButtonUp(wxMOUSE_BTN_ANY)) {
        if (m_openingPress)
            m_openingPress = false;
        else
            list->Hide();
    }
    // A quick second press arrives only as a double click.
    if (event.ButtonDown(wxMOUSE_BTN_ANY) || event.ButtonDClick(wxMOUSE_BTN_ANY)) {
        OpenList(event);
        m_openingPress = true;
    }
    PropagateToParent(event);
}

void MyPopup::SetHover(bool on)
{
    if ((hover == 1) == on) return;
    label->SetForegroundColour(on ? highlightColour : textColour);
    label->SetBackgroundColour(backColour);
    label->Refresh();
    hover = on ? 1 : 0;
    Refresh();
}

void MyPopup::ListClosed()
{
    // The keyboard comes back from the list: the toolkit tells no window of
    // it (the window's focus never moved off the popup), so the popup takes
    // it itself, and shows its mark again.
    wxWindow* focus = FindFocus();
    if ((!focus || focus == list || focus->GetParent() == list) && IsShownOnScreen()) SetFocus();
    Refresh();
    m_openingPress = false;
    m_openedByKey = false;
    if (g_openPopup == this) g_openPopup = nullptr;
    if (!GetScreenRect().Contains(wxGetMousePosition())) SetHover(false);
}

void MyPopup::OnPick(wxCommandEvent&)
{
    ShowSelection();
    label->Refresh();
    wxCommandEvent chosen(wxEVT_COMBOBOX, GetId());
    chosen.SetEventObject(this);
    GetEventHandler()->ProcessEvent(chosen);
    Refresh();
}
