// The drop-down list: the closed control that shows the chosen item, and the
// list window that opens over it on a press and picks on the release.
#pragma once
#include "widgets/SkinnedControl.h"

#include <wx/arrstr.h>
#include <wx/popupwin.h>
#include <wx/stattext.h>

class MyPopup;

// Row geometry of the list window: a 16-pixel header, then rows fontSize + 8
// high. The window is (count + 1) x 16 high whatever the font size.
constexpr int kPopupHeaderHeight = 16;
int PopupListHeight(int count);
int PopupRowTop(int row, int fontSize);
// The row a release at y picks, or -1 (header, below the last row, no rows).
int PopupRowAt(int y, int fontSize, int count);

// The list window. It is a transient popup window, not a dialog: while it is
// shown it holds the pointer grab, which is what lets it receive the motion
// and the release at all when its popup sits in a modal dialog (the modal
// dialog's grab takes them from any other window), and the window system
// places it exactly where it is moved.
class MyPopupDialog : public wxPopupTransientWindow
{
public:
    // title, pos and style are unused: the list has no caption and is placed
    // over its popup when it opens.
    MyPopupDialog(MyPopup* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                  int* selection, long style = wxBORDER_NONE, const wxString& name = "dialog");

    int* selection;      // the owning popup's selection
    wxArrayString items; // one per row
    int fontSize = 8;
    int row = 0;         // the item shown in the header

    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

    // Draws the list with the row under pointer height y highlighted (none
    // when y is outside the rows); colours are the live scheme's.
    void DrawRows(wxDC& dc, int y);

    // Rows that both the popup's count and the item list have.
    int RowCount() const;

    // The row the pointer or the arrow keys light, or -1.
    int LitRow() const;
    // Lights `row` as the pointer over it would.
    void LightRow(int row);
    // Picks `row`: the popup's selection, its owner told, the list closed.
    void PickRow(int row);

private:
    MyPopup* m_popup;
    int m_pointerY = -1;
    int m_keyPointerY = -1; // the pointer's y when a key lit a row

    wxDECLARE_EVENT_TABLE();
};

class MyPopup : public SkinnedControl
{
public:
    // items points to count strings (copied) or is null. The bitmap is not drawn.
    MyPopup(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, int fontSize, int count, const wxString* items,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
            const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");
    ~MyPopup() override;

    // Selects item n and shows it; ignores n outside the items. Sends nothing.
    void SetSelection(int n);

    // The popup whose list is open now, or null.
    static MyPopup* OpenOne();
    // A key while the list is open: Up, Down, Page Up, Page Down, Home and
    // End light another row, Return and Space pick the lit one, Escape and
    // Tab close the list. True when the key was the list's.
    bool ListKey(const wxKeyEvent& event);
    // Item n, or the selected item when n is outside the items; "none" when
    // there are none.
    wxString GetString(int n) const;

    wxColour textColour;      // label text (Cinputfg at construction)
    wxColour backColour;      // label background (Cinputbg)
    wxColour highlightColour; // label text while the pointer is over (Cinputsel)
    int fontSize;
    int hover = 0;
    int selection = 0; // owners may write it directly; shown at the next paint
    int count = 0;     // owners set it after refilling list->items
    wxStaticText* label = nullptr;
    MyPopupDialog* list = nullptr;

    void OnMouse(wxMouseEvent& event);
    void OnPick(wxCommandEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    // The selected item's text, or "none" when the selection names no item.
    wxString ShownText() const;
    void ShowSelection();
    void FitLabel();
    // The label's font at the popup's size, or smaller where the text would
    // not fit the label.
    void FitLabelFont();
    void OpenList(const wxMouseEvent& press);
    // Opens the list from the keyboard, the selected row lit.
    void OpenListByKey();
    void CloseList();
    void OnKeyDown(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void SetHover(bool on);
    // The list has gone: the highlight follows where the pointer is now,
    // since the popup heard no leave while the list lay over it.
    void ListClosed();
    friend class MyPopupDialog;

    // The press that opened the list has not been released yet: its release
    // (at once, from a tap) is no click on the popup and leaves the list open.
    bool m_openingPress = false;
    // The list was opened by a key: pointer motion away from it keeps it open.
    bool m_openedByKey = false;

    wxDECLARE_EVENT_TABLE();
};
