// The base of the program's scrolled lists (lights, plates, placemarks, sets,
// collection folders): rows of one height in content coordinates, notices the
// list posts to itself for its owner, the "Add" bar below the last row, a
// virtual size set only when it changes, and the upkeep of per-item arrays.
#pragma once
#include <wx/scrolwin.h>

#include <vector>

class wxDC;

// GTK delivers a double click as down, up, double click, up: the double click
// is the second press of one click pair. It acts only when that pair's press
// did not, so a double click removes or adds one item, not two.
class ClickPair
{
public:
    // Asked for every press that may act (doubleClick false) and every
    // double click that may (true); false when the event must not act.
    bool MayAct(bool doubleClick);
    // The press or double click let through acted.
    void Acted() { m_pressActed = true; }

private:
    bool m_pressActed = false;
};

// The row a list key moves `row` to, in `count` rows of which `page` fit a
// page: Up, Down, Page Up, Page Down, Home and End (keypad ones too), kept
// inside the rows; from no row (-1) Down and Page Down go to the first row,
// Up and Page Up to the last. -1 for another key or no rows.
int RowAfterKey(int key, int row, int count, int page);

// What Insert and Delete do in a list that adds and removes rows by keys:
// add a row at the end, remove the selected one (keypad keys too).
enum class RowEditKey { None, Add, Remove };
RowEditKey RowEditKeyOf(int key);

// The row under content position y in rows `rowHeight` high and the offset
// into it; false above or left of the content (a leave event past an edge).
struct RowHit
{
    int row = -1;
    int dy = 0;
};
bool HitRow(const wxPoint& content, int rowHeight, RowHit& hit);

class ListCanvas : public wxScrolledWindow
{
public:
    ListCanvas() = default; // for the derived lists' run-time class information
    // A scrolled window named "test canvas", 10 x 10 pixel scroll units, the
    // virtual size the window's size.
    ListCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    // A list takes the focus, from Tab too, for its keys, also while a child
    // (an edit field) could take it instead. Also while hidden: the toolkit
    // builds a window's Tab order once from what accepts the focus then (a
    // list shown only on some pages would never be in it), and passes over
    // what is hidden or disabled itself.
    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }

    // Scrolls the least that brings content lines top .. bottom - 1 into view.
    void ScrollIntoView(int top, int bottom);
    // Scrolls the least that brings child `control` whole into view, and
    // shows it again where the list hid it for lying outside the view.
    virtual void RevealRowControl(wxWindow* control);
    // Scrolls to the end of content `height` pixels high (the top when it
    // fits), as after an add: the new row with the "Add" bar under it.
    void ScrollToEnd(int height);

protected:
    // The focus mark, a one-pixel frame round the client area in the scheme's
    // selection colour, while the list itself has the focus (a field of the
    // list shows its own caret). The last step of a paint, on its prepared DC.
    void PaintFocusMark(wxDC& dc);
    // The open row's mark, a frame round the row's rectangle `row` (content
    // coordinates) drawn on `background`, so that the user sees which row
    // the keys act on.
    static void PaintOpenRowMark(wxDC& dc, const wxRect& row, const wxColour& background);

    // Whether mouse event `event` comes from a pointer that rests where it
    // was at the last key: the toolkit sends motion and enter events when
    // the rows or their controls move under a resting pointer, and those
    // must not open another row while the keyboard is used. A press, a wheel
    // turn or a move hands the rows back to the pointer.
    bool PointerRestsSinceKeys(const wxMouseEvent& event);
    // Whether keys were used since the pointer last moved or pressed.
    bool KeysSteerRows() const { return m_keysSteer; }

    // The keys of a list whose open row carries edit controls (lights,
    // plates), for the key-down handlers of the list and of those controls;
    // a key it does not take is skipped.
    //  * Tab and Shift-Tab go through the list itself and then the open row's
    //    controls (RowControls) that take the focus, in that order, and on
    //    out of the list after the last: the toolkit's own Tab stops at a
    //    list that takes the focus and never enters its children. Each
    //    control is scrolled into view as it takes the focus.
    //  * Up, Down, Page Up, Page Down, Home and End open another row
    //    (OpenRowByKey, with the control whose focus it keeps), from no row
    //    when none is open.
    //  * On the list itself Insert adds an item at the end and Delete removes
    //    the open row's; the row of the item to edit next opens after the
    //    owner's refresh that the change posts, which closes the row.
    //  No row opens while RowsMayOpen is false (a pick or a move runs).
    void OnRowKeys(wxKeyEvent& event);
    virtual int RowCount() const { return 0; }
    virtual int OpenRow() const { return -1; }  // -1 when no row is open
    virtual int RowsAPage() const { return 1; }
    virtual bool RowsMayOpen() const { return true; }
    // The open row's controls in the order the row shows them (top to
    // bottom, left to right), shown or hidden by the scroll.
    virtual std::vector<wxWindow*> RowControls() const { return {}; }
    // Whether row control `control` is hidden only for lying outside the view.
    virtual bool HiddenByScroll(const wxWindow* /*control*/) const { return false; }
    virtual void OpenRowByKey(int /*row*/, wxWindow* /*focused*/) {}
    virtual void AddRowAtEnd() {}
    virtual void RemoveOpenRow() {}
    // Sends the keys of a row control to OnRowKeys; Home and End stay a
    // field's (`field`).
    void TakeRowKeysOf(wxWindow* control, bool field);
    // A row control hidden while it holds the focus, or while a dialog it
    // opened holds it (the refresh after a command of the row closes the
    // row), hands the focus to the list rather than to nothing, so that the
    // keyboard goes on from the list.
    void KeepFocusInList(wxWindow* control);
    // Gives `focused`, the list or a control of its row, the focus back
    // where moving the row's controls took it.
    void GiveFocusBack(wxWindow* focused);

    // Lets the list take the focus itself again after a child that takes it
    // (an edit field) was added.
    void TakeFocusItself();

    // Queues a button-clicked event with `id` and the list as its object to
    // the list itself: it arrives after the running handler returns and, as
    // a command event, travels on to the owner.
    void Post(int id);

    // Sets the virtual size when it differs from the last one set (setting it
    // again from a paint handler can loop on GTK as a scroll bar comes and goes).
    void UpdateVirtualSize(const wxSize& size);

    // The "Add" bar at content y `top`: a rounded bar `width` wide in CE1bg
    // with `icon` at its left and `label` in Cfg at x `labelX`.
    static void PaintAddRow(wxDC& dc, int top, int width, const wxBitmap& icon, const wxString& label, int labelX);

    // Handler bodies for the lists' event tables: the notice travels on to
    // the owner, after a repaint of the list for the second.
    void OnPropagate(wxCommandEvent& event);
    void OnRefreshAndPropagate(wxCommandEvent& event);

    // Writes `value` at `index` of one per-item array; an index outside it
    // changes nothing. True when written.
    template <class T, class V>
    static bool StoreAt(std::vector<T>& items, int index, const V& value)
    {
        if (index < 0 || size_t(index) >= items.size()) return false;
        items[size_t(index)] = value;
        return true;
    }
    // Removes entry `index` of every per-item array, when each has one.
    template <class... Arrays>
    static void EraseAt(int index, Arrays&... arrays)
    {
        (EraseOne(arrays, index), ...);
    }
    template <class... Arrays>
    static void ClearAll(Arrays&... arrays)
    {
        (arrays.clear(), ...);
    }

private:
    void OnFocusChange(wxFocusEvent& event);
    // Shift-Tab from a control after the list enters the open row at its
    // last control, as Tab from the one before enters it at the list.
    void OnWindowKey(wxKeyEvent& event);
    void EnterRowFromBelow();
    // The row's controls that take the focus from the keyboard now.
    std::vector<wxWindow*> TabStopsOfRow() const;
    // Tab and Shift-Tab of OnRowKeys; false for another key, and for
    // Shift-Tab on the list itself, which the toolkit's Tab takes out.
    bool TabThroughRow(const wxKeyEvent& event);

    template <class T>
    static void EraseOne(std::vector<T>& items, int index)
    {
        if (index >= 0 && size_t(index) < items.size()) items.erase(items.begin() + index);
    }

    wxSize m_virtualSize = wxDefaultSize;
    wxWindow* m_rowFocus = nullptr; // the row control that had the focus last, while no other window took it
    bool m_backTabPending = false;   // Shift-Tab is moving the focus from outside the list
    bool m_keysSteer = false;        // keys used since the pointer last moved or pressed
    wxPoint m_pointerAtKeys;         // the pointer's screen position at the last key

    wxDECLARE_ABSTRACT_CLASS(ListCanvas);
};
