// The collection-folder list and its press rules.
#include "config/FolderList.h"

#include "settings/ConfigValues.h"
#include "widgets/CommandIds.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/SkinnedControl.h"
#include "widgets/UiServices.h"

#include <wx/dcclient.h>

#include <algorithm>

namespace {
// Both ends count, so the icon is 18 pixels wide. Press uses the same band for the plus icon on
// the last row.
bool InRemoveIcon(int x) { return x >= 2 && x <= 19; }
} // namespace

// ---- the rules -----------------------------------------------------------------

FolderListModel::Action FolderListModel::Press(int x, int y, int width, bool doubleClick)
{
    // Tested before anything changes: the second half of a double click whose first press acted
    // leaves the selection and the edit row as they are. Each branch below that acts calls
    // clicks.Acted() for this test.
    if (!clicks.MayAct(doubleClick)) return Action::None;

    // The remove and choose icons need the row to have been selected before this press, so a first
    // press at x = 10 on a folder selects it and the next one removes it.
    const int previous = selected;
    // The sign is tested because integer division would turn y = -5 into row 0. A press below the
    // plus row gives a number above count: with two folders, y = 60 gives 3.
    selected = y >= 0 ? y / kRowHeight : -1;
    const int count = Count();
    const bool onFolder = selected >= 0 && selected < count;
    editRow = onFolder ? selected : -1;

    if (selected == previous && onFolder) {
        if (InRemoveIcon(x)) {
            // The selection stays on the same number. After the last folder is removed that number
            // is the plus row's, where the double click's second half would append a folder if
            // clicks.Acted() were left out.
            folders.erase(folders.begin() + selected);
            // The row now holds the next folder: a field left open on it
            // would write the removed folder's text into that one.
            editRow = -1;
            clicks.Acted();
            return Action::Remove;
        }
        // With width 300 this is x from 279 to 299. The row's edit field stays open, and Act puts
        // the chosen folder into it.
        if (x > width - 22 && x < width) {
            clicks.Acted();
            return Action::ChooseFolder;
        }
    }
    // The plus icon acts on the first press, without the row having been selected. The old count
    // is the index of the folder just appended.
    if (InRemoveIcon(x) && selected == count) {
        folders.emplace_back();
        editRow = selected;
        clicks.Acted();
        return Action::Append;
    }
    return Action::Select;
}

FolderListModel::Action FolderListModel::Key(int key)
{
    const int count = Count();
    // Press can leave the selection below the plus row, so the row is brought back to the plus row
    // at most before it is used.
    const int row = std::min(FocusRow(), count);
    const bool onFolder = row < count;
    // Insert appends from whichever row is selected, and the new folder goes to the end, at index
    // count.
    if (key == WXK_INSERT || key == WXK_NUMPAD_INSERT || (key == WXK_SPACE && row == count)) {
        folders.emplace_back();
        selected = editRow = count;
        return Action::Append;
    }
    if (key == WXK_SPACE && onFolder) {
        selected = row;
        return Action::ChooseFolder;
    }
    if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && onFolder) {
        // The row number is kept, so repeated Delete presses remove the folders that follow, until
        // the plus row is reached and the key does nothing.
        selected = row;
        folders.erase(folders.begin() + selected);
        editRow = -1;
        return Action::Remove;
    }
    // The row count passed is one more than the folders so that the plus row can be reached. A
    // negative result marks a key that does not move the selection.
    const int next = RowAfterKey(key, row, count + 1, 8);
    if (next < 0) return Action::None;
    selected = next;
    // The field opens on a folder only where the user clicks or adds one:
    // it would take the keys away from the list.
    editRow = -1;
    return Action::Select;
}

void FolderListModel::EditText(const wxString& text)
{
    // Text arriving while no folder row is open for editing is dropped.
    if (editRow >= 0 && editRow < Count()) folders[editRow] = text;
}

// ---- the window ----------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(MyTxtCanvas, ListCanvas);

wxBEGIN_EVENT_TABLE(MyTxtCanvas, ListCanvas)
    EVT_PAINT(MyTxtCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyTxtCanvas::OnMouse)
    EVT_BUTTON(ID_ROW_PICKED, MyTxtCanvas::OnRefreshAndPropagate)
    EVT_TEXT(ID_FOLDER_EDIT, MyTxtCanvas::OnEditText)
    EVT_SIZE(MyTxtCanvas::OnSize)
    EVT_KEY_DOWN(MyTxtCanvas::OnKeyDown)
wxEND_EVENT_TABLE()

MyTxtCanvas::MyTxtCanvas() {}

MyTxtCanvas::MyTxtCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : ListCanvas(parent, id, pos, size, wxSUNKEN_BORDER | wxTAB_TRAVERSAL)
{
    editField = new wxTextCtrl(this, ID_FOLDER_EDIT, wxEmptyString, wxPoint(18, 10), wxSize(size.x - 60, 15),
                               wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    editField->SetFont(SkinFont(8));
    editField->SetForegroundColour(g_colourScheme.Cinputfg);
    editField->SetBackgroundColour(g_colourScheme.Cinputsel);
    editField->Hide();
    TakeFocusItself();
}

MyTxtCanvas::~MyTxtCanvas() { folders.clear(); }

void MyTxtCanvas::SetFolders(const std::vector<wxString>& list)
{
    // Selection, edit row and click state belong to the old list and are reset before
    // SyncEditField reads them, which then hides the field.
    folders = list;
    selected = -1;
    editRow = -1;
    clicks = ClickPair();
    SyncEditField();
    UpdateRowsSize();
    Refresh();
}

void MyTxtCanvas::UpdateRowsSize()
{
    // Done where the list changes rather than while painting, which can
    // loop on GTK when a scroll bar comes or goes.
    UpdateVirtualSize(wxSize(GetClientSize().x, (Count() + 1) * rowHeight));
}

void MyTxtCanvas::OnSize(wxSizeEvent& event)
{
    UpdateRowsSize();
    event.Skip();
}

void MyTxtCanvas::SyncEditField()
{
    // The default constructor creates no field.
    if (!editField) return;
    if (editRow < 0 || editRow >= Count()) {
        editField->Hide();
        return;
    }
    // Child windows are placed in window coordinates, so the scroll offset is taken off the row's
    // list position.
    editField->Move(CalcScrolledPosition(wxPoint(20, rowHeight * editRow + 2)));
    // ChangeValue sends no text event, unlike SetValue, so filling the field does not come back
    // through OnEditText.
    editField->ChangeValue(folders[editRow]);
    editField->Show();
    editField->SetFocus();
    // GTK selects the whole text on focus; typing would then replace the folder.
    editField->SetInsertionPointEnd();
}

void MyTxtCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Shifts the origin by the scroll offset, so everything below is drawn in list coordinates.
    DoPrepareDC(dc);
    width = GetClientSize().x;
    dc.SetTextForeground(g_colourScheme.Cinputfg);
    dc.SetFont(SkinFont(8));

    const wxBitmap& removeIcon = SkinBitmaps::Get("cboxneg");
    const wxBitmap& folderIcon = SkinBitmaps::Get("filebutton_mo");
    const wxBitmap& plusIcon = SkinBitmaps::Get("cboxpos");
    const int count = Count();
    // With the focus and nothing selected, the row the keys act on.
    const int marked = selected >= 0 || !HasFocus() ? selected : FocusRow();
    for (int i = 0; i < count; ++i) {
        const int y = rowHeight * i;
        const wxColour rowColour = (i % 2 == 0) ? g_colourScheme.CE1bg : g_colourScheme.CE2bg;
        const wxColour fill = i == marked ? g_colourScheme.Cinputsel : rowColour;
        dc.SetPen(wxPen(fill, 1));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(0, y, std::max(350, width), rowHeight);
        dc.DrawText(folders[i], 23, y + 2);
        if (i == marked) {
            dc.SetPen(wxPen(g_colourScheme.Cbg, 1));
            dc.SetBrush(wxBrush(g_colourScheme.Cbg));
            dc.DrawRectangle(0, y, 19, rowHeight);
            dc.DrawRectangle(width - 22, y, 22, rowHeight);
            if (removeIcon.IsOk()) dc.DrawBitmap(removeIcon, 2, y + 1, false);
            if (folderIcon.IsOk()) dc.DrawBitmap(folderIcon, width - 21, y + 1, false);
        } else {
            // Covers text that runs into the right edge.
            dc.DrawRectangle(width - 24, y, 30, rowHeight);
        }
    }
    const int y = rowHeight * count;
    if (marked == count) {
        dc.SetPen(wxPen(g_colourScheme.Cinputsel, 1));
        dc.SetBrush(wxBrush(g_colourScheme.Cinputsel));
        dc.DrawRectangle(0, y, std::max(350, width), rowHeight);
    }
    dc.SetPen(wxPen(g_colourScheme.Cbg, 1));
    dc.SetBrush(wxBrush(g_colourScheme.Cbg));
    dc.DrawRectangle(0, y, 19, rowHeight);
    if (plusIcon.IsOk()) dc.DrawBitmap(plusIcon, 2, y + 1, false);
    PaintFocusMark(dc);
}

void MyTxtCanvas::ScrollByWheel(const wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    // GTK reports 3 lines per notch; -1 asks for a screen, taken as 10 units.
    const int lines = event.GetLinesPerAction();
    const int unitsPerStep = lines < 0 ? 10 : std::max(1, lines);
    // A reported delta of zero would make the division below fail, so 120 stands in.
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // Fine-grained wheels send fractions of a notch; they add up.
    m_wheelRotation += event.GetWheelRotation();
    // Division truncates toward zero and the remainder keeps its sign: with delta 120, three
    // events of 50 make one step and leave 30 for the next event.
    const int steps = m_wheelRotation / delta;
    m_wheelRotation -= steps * delta;
    if (steps == 0) return;
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    // Positive rotation scrolls towards the top: from unit 5, one step of 3 lines goes to 2, and a
    // further one stops at 0.
    Scroll(x, std::max(0, y - steps * unitsPerStep));
}

void MyTxtCanvas::OnMouse(wxMouseEvent& event)
{
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        ScrollByWheel(event);
        return;
    }
    const bool doubleClick = event.ButtonDClick(wxMOUSE_BTN_ANY);
    if (!event.LeftDown() && !doubleClick) return;

    // Press expects list coordinates: scrolled down 34 pixels, a press at window y = 10 is list y
    // = 44, row 2.
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    width = GetClientSize().x;
    Act(Press(at.x, at.y, width, doubleClick));
}

void MyTxtCanvas::OnKeyDown(wxKeyEvent& event)
{
    // Key combinations with a modifier are not offered to Key. Like other unused keys they are
    // skipped, so they stay available to default handling.
    const Action action = event.GetModifiers() == wxMOD_NONE ? Key(event.GetKeyCode()) : Action::None;
    if (action == Action::None) {
        event.Skip();
        return;
    }
    Act(action);
    if (action == Action::Select) ScrollIntoView(selected * rowHeight, (selected + 1) * rowHeight);
}

void MyTxtCanvas::Act(Action action)
{
    if (action == Action::None) return;
    Post(ID_ROW_PICKED);

    if (action == Action::ChooseFolder) {
        // The dialog works on a copy, so cancelling or an empty choice keeps the old folder. The
        // row is valid on entry, since Press and Key return ChooseFolder just for folder rows, and
        // is compared with Count() again in case the list shrank during the call.
        wxString folder = folders[selected];
        if (ChooseFolder(this, "Plugin path", folder) && !folder.empty() && selected < Count())
            folders[selected] = folder;
    }
    if (action == Action::Remove || action == Action::Append) UpdateRowsSize();
    // Comes after the folder is stored, so that an open field shows the new path and not the old
    // one.
    SyncEditField();
    Refresh();
}

void MyTxtCanvas::OnEditText(wxCommandEvent&)
{
    if (editField) EditText(editField->GetValue());
}

