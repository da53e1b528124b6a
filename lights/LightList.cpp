// The light list: rows drawn as pictures, one set of real edit fields moved
// onto the row under the pointer, and change notices posted to the owner.
#include "lights/LightList.h"

#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/BigImageView.h"
#include "widgets/CommandIds.h"
#include "widgets/EventPassing.h"
#include "widgets/FieldText.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/SkinnedControl.h"
#include "widgets/UiServices.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

enum EditId {
    ID_LIGHT_COLOUR = 4222,
    ID_LIGHT_V = 4223,
    ID_LIGHT_U = 4224,
    ID_LIGHT_MULTIPLY = 4225,
    ID_LIGHT_NAME = 4226,
    ID_LIGHT_COMMENT = 4227,
};

// Where each edit field sits inside its row (content coordinates from the
// row's top) and how large it is; the fields cover the row's value boxes.
struct FieldPlace
{
    int x, dy, width;
};
// The rows of fields are 17 pixels apart, in step with the labels OnPaint draws at 25 + 17 * k.
// The colour field starts at 90 instead of 75 to leave room for the swatch, and its width of 65
// ends it at 155 like the others.
const FieldPlace kNamePlace{75, 25, 80};
const FieldPlace kColourPlace{90, 42, 65};
const FieldPlace kMultiplyPlace{75, 59, 80};
const FieldPlace kUPlace{75, 76, 80};
const FieldPlace kVPlace{75, 93, 80};
const FieldPlace kCommentPlace{75, 110, 80};
const int kFieldHeight = 15;
const int kVirtualWidth = 160;

// A light's colour as its field and its row show it.
wxString ColourText(int red, int green, int blue) { return wxString::Format("%i %i %i", red, green, blue); }

// The colour's font: the field's own, smaller where the widest colour text
// would run past the field (the text entry's inner margins and the row's 3-px
// inset beside it).
wxFont ColourFont(const wxWindow* window)
{
    return FontFitting(window, SkinFont(8), ColourText(255, 255, 255), kColourPlace.width - 4);
}

// Repaints the whole row: a value drawn there before, longer than the new
// one, must not stay beside the field.
void RefreshRow(MyLightCanvas& list, int row)
{
    // Rows are reckoned in content coordinates, but RefreshRect wants window coordinates, so the
    // scroll offset is applied first.
    const wxPoint top = list.CalcScrolledPosition(wxPoint(0, row * MyLightCanvas::kRowHeight));
    list.RefreshRect(wxRect(top, wxSize(list.GetClientSize().x, MyLightCanvas::kRowHeight)));
}

} // namespace

bool ParseLightColourText(const wxString& text, int& red, int& green, int& blue)
{
    if (text.empty()) return false;
    // Both separators are tried, and a space found after a comma overwrites the result. "12 34 56"
    // has its spaces at 2 and 5, so red is read from "12", green from "34 56" and blue from "56".
    // A text with neither separator changes nothing and still returns true.
    for (const wxUniChar separator : {wxUniChar(','), wxUniChar(' ')}) {
        const size_t first = text.find(separator);
        if (first == wxString::npos) continue;
        const size_t last = text.rfind(separator);
        red = LeadingInt(text.substr(0, first));
        green = LeadingInt(text.substr(first + 1));
        blue = LeadingInt(text.substr(last + 1));
    }
    return true;
}

// Names the active spot under a point; dy counts from the top of the row, or from the end of the
// last row when belowLastRow is set. The position icon moves with valueWidth: at 80 it answers to
// x from 151 to 163. The colour spot lies just inside the swatch that OnPaint draws at 75, 44 with
// a size of 10 x 10.
LightSpot LightSpotAt(int x, int dy, bool belowLastRow, int valueWidth)
{
    if (belowLastRow) return (x >= 11 && x <= 174 && dy < 26) ? LightSpot::Add : LightSpot::None;
    const bool iconRow = dy >= 3 && dy <= 31;
    if (iconRow && x >= 11 && x <= 31) return LightSpot::Remove;
    if (iconRow && x > valueWidth + 70 && x < valueWidth + 84) return LightSpot::Position;
    if (x >= 76 && x <= 84 && dy >= 45 && dy <= 54) return LightSpot::Colour;
    return LightSpot::None;
}

wxIMPLEMENT_DYNAMIC_CLASS(MyLightCanvas, ListCanvas);

wxBEGIN_EVENT_TABLE(MyLightCanvas, ListCanvas)
    EVT_PAINT(MyLightCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyLightCanvas::OnMouse)
    EVT_KEY_DOWN(MyLightCanvas::OnRowKeys)
    EVT_CHILD_FOCUS(MyLightCanvas::OnChildFocus)
    EVT_TEXT(ID_LIGHT_NAME, MyLightCanvas::OnNameText)
    EVT_TEXT(ID_LIGHT_COLOUR, MyLightCanvas::OnColourText)
    EVT_TEXT(ID_LIGHT_MULTIPLY, MyLightCanvas::OnMultiplyText)
    EVT_TEXT(ID_LIGHT_U, MyLightCanvas::OnUText)
    EVT_TEXT(ID_LIGHT_V, MyLightCanvas::OnVText)
    EVT_TEXT(ID_LIGHT_COMMENT, MyLightCanvas::OnCommentText)
    EVT_BUTTON(ID_PICK_POSITION, MyLightCanvas::OnPickPosition)
    EVT_BUTTON(ID_LIST_CHANGED, MyLightCanvas::OnPropagate)
wxEND_EVENT_TABLE()

MyLightCanvas::MyLightCanvas() = default;

MyLightCanvas::MyLightCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : ListCanvas(parent, id, pos, size, style)
{
    CreateEditors();
}

MyLightCanvas::~MyLightCanvas()
{
    // Hiding can end an edit, so the fields are hidden before m_alive is cleared; edit ends that
    // come later find the flag false. The fields are tested because the default constructor
    // creates none.
    for (wxTextCtrl* field : {nameEdit, colourEdit, multiplyEdit, uEdit, vEdit, commentEdit})
        if (field) field->Hide();
    *m_alive = false;
    count = 0;
}

void MyLightCanvas::CreateEditors()
{
    const wxFont font = SkinFont(8);
    auto make = [&](wxWindowID id, const wxString& text, const FieldPlace& place) {
        auto* field = new wxTextCtrl;
        // Hiding the control before Create makes it come up hidden, so it does not flash at its
        // first place.
        field->Hide();
        field->Create(this, id, text, wxPoint(place.x, place.dy), wxSize(place.width, kFieldHeight),
                      wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
        field->SetFont(font);
        field->SetForegroundColour(g_colourScheme.Cinputfg);
        field->SetBackgroundColour(g_colourScheme.Cinputbg);
        return field;
    };
    nameEdit = make(ID_LIGHT_NAME, "", kNamePlace);
    colourEdit = make(ID_LIGHT_COLOUR, "0 0 0", kColourPlace);
    // The fitting font is measured on the field itself, which must therefore exist already; it
    // replaces the font set in make.
    colourEdit->SetFont(ColourFont(colourEdit));
    multiplyEdit = make(ID_LIGHT_MULTIPLY, "0.0", kMultiplyPlace);
    uEdit = make(ID_LIGHT_U, "", kUPlace);
    vEdit = make(ID_LIGHT_V, "", kVPlace);
    commentEdit = make(ID_LIGHT_COMMENT, "", kCommentPlace);
    for (wxTextCtrl* field : {nameEdit, colourEdit, multiplyEdit, uEdit, vEdit, commentEdit}) TakeRowKeysOf(field, true);
    // Only these four fields can hold a text that differs from the value kept for the row, so only
    // they get an edit end. Name and comment are stored as text while they are typed.
    for (wxTextCtrl* field : {colourEdit, multiplyEdit, uEdit, vEdit}) {
        OnFieldEditEnd(field, m_alive, [this, field] { EndFieldEdit(field); }, true);
    }
    TakeFocusItself();
}

// The selection alone does not prove that a row is open: RemoveLight leaves it at 0 with the
// fields hidden, so the name field's visibility is asked as well.
int MyLightCanvas::OpenRow() const { return HasSelectedLight() && nameEdit->IsShown() ? selection : -1; }

// A window lower than one row still counts as one, so paging by key always moves.
int MyLightCanvas::RowsAPage() const { return std::max(1, GetClientSize().y / kRowHeight); }

std::vector<wxWindow*> MyLightCanvas::RowControls() const
{
    return {nameEdit, colourEdit, multiplyEdit, uEdit, vEdit, commentEdit};
}

void MyLightCanvas::OpenRowByKey(int row, wxWindow* focused)
{
    // Moving the fields can hide the focused one for a moment, which loses
    // its focus.
    if (row != OpenRow()) ShowEditorsOn(row);
    ScrollIntoView(row * kRowHeight, (row + 1) * kRowHeight);
    GiveFocusBack(focused);
    Refresh();
}

void MyLightCanvas::AddRowAtEnd()
{
    AddLight(LightRecord{"Light", 0, 0, 0, 0.0, 0.0, 0.0, ""});
    // The virtual size must grow before the scroll, or the new last row would lie beyond the range
    // that can be reached. The 30 pixels are the room for the Add row.
    UpdateRowsSize();
    Refresh();
    ScrollToEnd(count * kRowHeight + 30);
    Post(ID_LIST_CHANGED);
}

void MyLightCanvas::RemoveOpenRow()
{
    RemoveLight(selection);
    ClearBackground();
    Refresh();
    Post(ID_LIST_CHANGED);
}

// ---------------------------------------------------------------- the lights

void MyLightCanvas::AddLight(LightRecord light)
{
    // The first light is named "Sun" whatever name the record carries. The eight arrays run in
    // parallel, one entry per light under the same index, so each must grow by one here.
    if (count == 0) light.name = "Sun";
    names.push_back(light.name);
    red.push_back(light.red);
    green.push_back(light.green);
    blue.push_back(light.blue);
    multiply.push_back(light.multiplier);
    u.push_back(light.u);
    v.push_back(light.v);
    comments.push_back(light.comment);
    // The SetCurrent methods write to this index and not to the selected row, so a light can be
    // added and then filled in value by value.
    current = count;
    ++count;
}

void MyLightCanvas::SetCurrentName(const wxString& name) { StoreAt(names, current, name); }

void MyLightCanvas::SetCurrentColour(int r, int g, int b)
{
    StoreAt(red, current, r);
    StoreAt(green, current, g);
    StoreAt(blue, current, b);
}

void MyLightCanvas::SetCurrentMultiply(double value) { StoreAt(multiply, current, value); }

void MyLightCanvas::SetCurrentU(double value) { StoreAt(u, current, value); }

void MyLightCanvas::SetCurrentV(double value) { StoreAt(v, current, value); }

void MyLightCanvas::SetCurrentComment(const wxString& text) { StoreAt(comments, current, text); }

void MyLightCanvas::GetLight(int i, double& outU, double& outV, int& outRed, int& outGreen, int& outBlue) const
{
    // For an index that is no light the outputs keep what the caller put in them.
    if (!IsLight(i)) return;
    outU = u[i];
    outV = v[i];
    outRed = red[i];
    outGreen = green[i];
    outBlue = blue[i];
}

void MyLightCanvas::RemoveLight(int i)
{
    // The fields' edit ends run while they hide, before the rows move: with
    // no row open they speak of none, so the removed row's text is dropped.
    selection = -1;
    for (wxTextCtrl* field : {nameEdit, colourEdit, multiplyEdit, uEdit, vEdit, commentEdit})
        if (field) field->Hide();
    // An index out of range removes nothing, yet the fields have been closed by then. The erase
    // must name all eight arrays, or the values of later lights would slip against each other.
    if (IsLight(i)) {
        EraseAt(i, names, red, green, blue, multiply, u, v, comments);
        --count;
    }
    selection = 0;
    if (count < 0) count = 0;
}

void MyLightCanvas::ClearLights()
{
    ClearAll(names, red, green, blue, multiply, u, v, comments);
    count = 0;
    // The old set's indices mean nothing in the next one: a field still open
    // or a pick still aimed at a row would write past the new arrays.
    current = -1;
    pickMode = 0;
    pickLight = -1;
    HideEditors();
}

void MyLightCanvas::HideEditors()
{
    // Unlike in RemoveLight, the selection still names the row while its fields hide, so an edit
    // ended by the hiding is settled on that row.
    for (wxTextCtrl* field : {nameEdit, colourEdit, multiplyEdit, uEdit, vEdit, commentEdit})
        if (field) field->Hide();
    selection = -1;
    Refresh();
}

void MyLightCanvas::EndPickMode()
{
    pickMode = 0;
    pickLight = -1;
    Refresh();
}

// ---------------------------------------------------------------- helpers

void MyLightCanvas::UpdateRowsSize() { UpdateVirtualSize(wxSize(kVirtualWidth, count * kRowHeight + 30)); }

// Only moves the fields; their text, visibility and the selection stay. ShowEditorsOn is the one
// that loads another row.
void MyLightCanvas::PlaceEditors(int row)
{
    const int top = row * kRowHeight;
    auto place = [&](wxTextCtrl* field, const FieldPlace& p) {
        if (field) field->Move(CalcScrolledPosition(wxPoint(p.x, top + p.dy)));
    };
    place(nameEdit, kNamePlace);
    place(colourEdit, kColourPlace);
    place(multiplyEdit, kMultiplyPlace);
    place(uEdit, kUPlace);
    place(vEdit, kVPlace);
    place(commentEdit, kCommentPlace);
}

void MyLightCanvas::ShowEditorsOn(int row)
{
    if (!IsLight(row)) return;
    const int top = row * kRowHeight;
    auto show = [&](wxTextCtrl* field, const FieldPlace& p, const wxString& text) {
        if (!field) return;
        // Hiding comes first, while the selection is still the old row, so an edit in progress
        // ends there. ChangeValue, unlike SetValue, sends no text event; with one, the handlers
        // would write the new row's text into the old row.
        field->Hide();
        field->Move(CalcScrolledPosition(wxPoint(p.x, top + p.dy)));
        field->ChangeValue(text);
        field->Show();
        field->Refresh();
    };
    show(nameEdit, kNamePlace, names[row]);
    show(colourEdit, kColourPlace, ColourText(red[row], green[row], blue[row]));
    show(multiplyEdit, kMultiplyPlace, DecimalText(multiply[row]));
    show(uEdit, kUPlace, DecimalText(u[row]));
    show(vEdit, kVPlace, DecimalText(v[row]));
    show(commentEdit, kCommentPlace, comments[row]);
    // The selection changes last, when the fields already show the new row's values.
    selection = row;
}

void MyLightCanvas::MoveBigViewMarker(int index, bool horizontal)
{
    if (!bigView || !IsLight(index)) return;
    std::vector<double>& marker = horizontal ? bigView->markerU : bigView->markerV;
    // The view's marker array may be shorter than the light list; a light without a marker there
    // is passed over.
    if (size_t(index) >= marker.size()) return;
    marker[size_t(index)] = horizontal ? u[index] : v[index];
    bigView->Refresh();
}

void MyLightCanvas::ChooseLightColour()
{
    if (!HasSelectedLight()) return;
    // The index is copied because the selection can change while the colour dialog runs its own
    // event loop.
    const int i = selection;
    // Stored parts are plain ints and are cut to a byte for the dialog: 300 would appear as 44.
    // OnPaint does the same for the swatch.
    wxColour chosen(red[i] & 255, green[i] & 255, blue[i] & 255);
    if (!ChooseColour(this, "Choose Color", chosen)) return;
    // The modal run may have seen the list change under it.
    if (!IsLight(i)) return;
    red[i] = chosen.Red();
    green[i] = chosen.Green();
    blue[i] = chosen.Blue();
    // The field is updated only if it still belongs to this light, and without a text event that
    // would parse the colour back.
    if (colourEdit && selection == i) colourEdit->ChangeValue(ColourText(red[i], green[i], blue[i]));
    Refresh();
    Post(ID_LIST_CHANGED);
}

// ---------------------------------------------------------------- events

void MyLightCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Shifts the origin by the scroll offset, so everything below is drawn in content coordinates.
    DoPrepareDC(dc);
    UpdateRowsSize();

    const ColourScheme& cs = g_colourScheme;
    const wxFont font = SkinFont(8);
    const wxFont colourFont = ColourFont(this);
    dc.SetFont(font);
    const wxBitmap& removeIcon = SkinBitmaps::Get("llbuttonoff");
    const wxBitmap& pickIcon = SkinBitmaps::Get("llbuttonmouseon");
    const wxBitmap& pickingIcon = SkinBitmaps::Get("llbuttonmouseoff");
    auto icon = [&](const wxBitmap& bitmap, int x, int y) {
        if (bitmap.IsOk()) dc.DrawBitmap(bitmap, x, y, true);
    };
    auto box = [&](int x, int y, int width, const wxString& text) {
        dc.SetPen(wxPen(cs.Cinputbg));
        dc.SetBrush(wxBrush(cs.Cinputbg));
        dc.DrawRectangle(x, y, width, kFieldHeight);
        dc.SetTextForeground(cs.Cinputfg);
        // A long value ends at its box, never under the row beside it.
        wxDCClipper clip(dc, wxRect(x, y, width, kFieldHeight));
        dc.DrawText(text, x + 3, y);
    };

    PaintAddRow(dc, count * kRowHeight, 165, removeIcon, "Add Light", 100);

    static const char* const kLabels[] = {"Light Name", "Color", "Multiply", "Pos U", "Pos V", "Comment"};
    for (int i = 0; i < count; ++i) {
        const int top = i * kRowHeight;
        dc.SetPen(wxPen(cs.CE1bg));
        dc.SetBrush(wxBrush(cs.CE1bg));
        dc.DrawRoundedRectangle(0, top, 165, 127, 5);
        icon(removeIcon, 10, top);
        // The other icon marks the row whose position is being picked; with pickLight at -1 no row
        // is marked.
        icon(pickMode == 1 && i == pickLight ? pickingIcon : pickIcon, 145, top);
        dc.SetTextForeground(cs.Cfg);
        for (int k = 0; k < 6; ++k) dc.DrawText(kLabels[k], 10, top + 25 + 17 * k);

        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(wxColour(red[i] & 255, green[i] & 255, blue[i] & 255)));
        dc.DrawRoundedRectangle(75, top + 44, 10, 10, 3);

        // The cut to 15 characters affects the drawing only; the stored name stays whole. An empty
        // name gets no box at all.
        if (!names[i].empty()) box(kNamePlace.x, top + kNamePlace.dy, kNamePlace.width, names[i].Left(15));
        dc.SetFont(colourFont);
        box(kColourPlace.x, top + kColourPlace.dy, kColourPlace.width,
            ColourText(red[i], green[i], blue[i]));
        // The normal font must come back here, both for the boxes that follow and for the labels
        // of the next row.
        dc.SetFont(font);
        box(kMultiplyPlace.x, top + kMultiplyPlace.dy, kMultiplyPlace.width, DecimalText(multiply[i]));
        box(kUPlace.x, top + kUPlace.dy, kUPlace.width, DecimalText(u[i]));
        box(kVPlace.x, top + kVPlace.dy, kVPlace.width, DecimalText(v[i]));
        if (!comments[i].empty())
            box(kCommentPlace.x, top + kCommentPlace.dy, kCommentPlace.width, comments[i].Left(15));
    }

    // A requested relayout is carried out once. It stays pending while no light is selected.
    if (relayout == 1 && HasSelectedLight()) {
        PlaceEditors(selection);
        relayout = 0;
    }
    if (OpenRow() >= 0) PaintOpenRowMark(dc, wxRect(0, OpenRow() * kRowHeight, 165, 127), cs.CE1bg);
    PaintFocusMark(dc);
}

void MyLightCanvas::OnMouse(wxMouseEvent& event)
{
    // The wheel scrolls by 10 units, and -1 leaves the horizontal position alone. Upwards it stops
    // at the top: from 25 to 15, from 6 to 0. There is no return, so the code below works with the
    // new scroll position and can open the row that has come under the pointer.
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        if (event.GetWheelRotation() < 0) Scroll(-1, y + 10);
        else if (event.GetWheelRotation() > 0) Scroll(-1, y > 10 ? y - 10 : 0);
    }

    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    RowHit hit;
    if (!HitRow(p, kRowHeight, hit)) return;
    const int row = hit.row;
    const int dy = hit.dy;

    // The second press of a quick pair arrives as a double click and not as a press, so both are
    // accepted; m_clicks then decides whether this one may act.
    const bool pressOrDoubleClick = event.LeftDown() || event.ButtonDClick();
    const bool acts = pressOrDoubleClick && m_clicks.MayAct(event.LeftDClick());

    // While a pick runs the pointer opens no row and Add does not answer. The position icon is
    // still reached below, so another press on it can end the pick.
    if (pickMode == 0) {
        if (row >= count) {
            if (!pressOrDoubleClick) return;
            if (acts && LightSpotAt(p.x, dy, true, valueWidth) == LightSpot::Add) {
                m_clicks.Acted();
                AddRowAtEnd();
            }
            PropagateToParent(event);
            return;
        }
        // A pointer resting while keys are used opens no other row.
        if (row != selection && !PointerRestsSinceKeys(event)) {
            ShowEditorsOn(row);
            Refresh();
        }
    }

    if (!acts) return;
    switch (LightSpotAt(p.x, dy, false, valueWidth)) {
    case LightSpot::Remove:
        if (HasSelectedLight()) {
            m_clicks.Acted();
            RemoveOpenRow();
        }
        break;
    case LightSpot::Position:
        m_clicks.Acted();
        // Nothing is toggled here: OnPickPosition, bound to this id, changes pickMode.
        Post(ID_PICK_POSITION);
        break;
    case LightSpot::Colour:
        if (HasSelectedLight()) {
            m_clicks.Acted();
            ChooseLightColour();
        }
        break;
    default:
        break;
    }
}

void MyLightCanvas::OnNameText(wxCommandEvent&)
{
    if (!HasSelectedLight()) return;
    // The array takes the text that KeepSetFileTextIn returns, not the one in the event.
    names[selection] = KeepSetFileTextIn(nameEdit);
    RefreshRow(*this, selection);
}

void MyLightCanvas::OnColourText(wxCommandEvent& event)
{
    if (!HasSelectedLight()) return;
    // The array elements are passed by reference, so the parts land in the light directly. An
    // empty text keeps the colour; otherwise the whole list is repainted, swatch included.
    if (ParseLightColourText(event.GetString(), red[selection], green[selection], blue[selection])) Refresh();
}

void MyLightCanvas::OnMultiplyText(wxCommandEvent& event)
{
    const FieldReading read = ReadFieldNumber(event.GetString());
    // A text that cannot be read leaves the last value standing. Any other fault still stores the
    // value that came with the reading, and EndFieldEdit deals with the message when the edit
    // ends.
    if (HasSelectedLight() && read.fault != FieldNumberFault::Unreadable) multiply[selection] = read.value;
}

void MyLightCanvas::OnUText(wxCommandEvent& event)
{
    const FieldReading read = ReadFieldNumber(event.GetString());
    if (!HasSelectedLight() || read.fault == FieldNumberFault::Unreadable) return;
    u[selection] = read.value;
    // True moves the marker along U; OnVText passes false for V.
    MoveBigViewMarker(selection, true);
}

void MyLightCanvas::OnVText(wxCommandEvent& event)
{
    const FieldReading read = ReadFieldNumber(event.GetString());
    if (!HasSelectedLight() || read.fault == FieldNumberFault::Unreadable) return;
    v[selection] = read.value;
    MoveBigViewMarker(selection, false);
}

void MyLightCanvas::OnCommentText(wxCommandEvent&)
{
    if (!HasSelectedLight()) return;
    comments[selection] = KeepSetFileTextIn(commentEdit);
    RefreshRow(*this, selection);
}

void MyLightCanvas::EndFieldEdit(wxTextCtrl* field)
{
    if (!HasSelectedLight() || IsBeingDeleted()) return;
    const int i = selection;
    RefreshRow(*this, i);
    if (field == colourEdit) {
        ShowKeptValue(field, ColourText(red[i], green[i], blue[i]));
        return;
    }
    // The colour field has returned already, and only four fields are hooked to this method, so
    // the last case is the V field.
    const double value = field == multiplyEdit ? multiply[i] : field == uEdit ? u[i] : v[i];
    const wxString stored = DecimalText(value);
    const wxString text = field->GetValue();
    // A text equal to the stored value needs no message. Otherwise the message is made from the
    // text as typed, which is why it is fetched before ShowKeptValue puts the stored value in the
    // field.
    if (text == stored) {
        ShowFieldStart(field);
        return;
    }
    ShowKeptValue(field, stored, FieldNumberMessage(text, ReadFieldNumber(text), kFieldNumberLimit, stored));
}

void MyLightCanvas::OnPickPosition(wxCommandEvent& event)
{
    if (pickMode == 1) {
        pickMode = 0;
        pickLight = -1;
    } else {
        pickMode = 1;
        // The selection must be read before HideEditors below sets it to -1, or the pick would
        // lose its light. A second call while picking ends the pick instead.
        pickLight = HasSelectedLight() ? selection : -1;
    }
    HideEditors();
    // The event goes on last, so the parent finds pickMode and pickLight already up to date.
    PropagateToParent(event);
}

// A press on the list hands the focus to its first field, which may sit on a
// row scrolled out of view; the scrolled window would then jump to it and move
// the rows under the pointer. The list places its fields itself.
void MyLightCanvas::OnChildFocus(wxChildFocusEvent&) {}

