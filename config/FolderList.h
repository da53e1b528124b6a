// The editable list of collection folders in the configuration dialog: one
// row per folder with an inline edit field, remove and choose icons, and a
// last row whose plus icon appends a folder.
#pragma once
#include "widgets/ListCanvas.h"

#include <wx/textctrl.h>

#include <vector>

// What the list does with a press, kept apart from the window so that the
// rules can be exercised without one. Coordinates are list coordinates (the
// scroll offset added), rows 17 pixels high.
struct FolderListModel
{
    static constexpr int kRowHeight = 17;

    enum class Action { None, Select, Remove, ChooseFolder, Append };

    std::vector<wxString> folders;
    int selected = -1;   // no row before the first click
    int editRow = -1;    // row the edit field is open on; -1 closed
    ClickPair clicks;

    int Count() const { return static_cast<int>(folders.size()); }

    // A left press or double click at (x, y) in a list `width` wide. The
    // press selects row y / 17 and opens the edit field on a folder row; a
    // second press on the selected row's remove icon (2 <= x <= 19) removes
    // it and closes the field, one on its choose icon (width - 22 < x < width)
    // asks for ChooseFolder; the plus icon appends an empty folder. The
    // double-click event that follows a press which acted is that same
    // click's second half and does nothing, so a double click removes one
    // folder, not two.
    Action Press(int x, int y, int width, bool doubleClick);

    // The edit field's text changed: it becomes the folder the field is open on.
    void EditText(const wxString& text);

    // The row the keys act on and the list marks while it has the focus:
    // the selected one, else the first (the plus icon's on an empty list).
    int FocusRow() const { return selected >= 0 ? selected : 0; }

    // A key on the list, on FocusRow: the list keys select a row (the last
    // row, the plus icon's, counts); Insert, or Space on the last row,
    // appends a folder as the plus icon does, Space on a folder asks for
    // ChooseFolder, Delete removes it. None for another key.
    Action Key(int key);
};

enum { ID_FOLDER_EDIT = 190 };

class MyTxtCanvas : public ListCanvas, public FolderListModel
{
public:
    MyTxtCanvas(); // for the run-time class information only: no edit field
    MyTxtCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~MyTxtCanvas() override;

    // Replaces the folders and clears the selection.
    void SetFolders(const std::vector<wxString>& list);

    int rowHeight = kRowHeight;
    int width = 0; // width of the window area, taken at every paint and press
    wxTextCtrl* editField = nullptr;

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnEditText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

private:
    void UpdateRowsSize();
    void SyncEditField();
    void ScrollByWheel(const wxMouseEvent& event);
    // What a press or key asked for, done.
    void Act(Action action);
    void OnSize(wxSizeEvent& event);

    int m_wheelRotation = 0;

    wxDECLARE_DYNAMIC_CLASS(MyTxtCanvas);
    wxDECLARE_EVENT_TABLE();
};
