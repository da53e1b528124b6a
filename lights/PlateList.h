// The main window's plate list: a scrolled panel that owns the open set's back
// plates as parallel arrays with one 128 x 128 thumbnail per plate, paints one
// row per plate and edits the row under the pointer with one set of controls.
#pragma once
#include "sets/LightRecords.h"
#include "widgets/ListCanvas.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <vector>

class ApplyButton;
class GLCanvasPlate;
class MyCheckbox;
class MySlider;
class PlateMirror;
class wxTextCtrl;
struct FIBITMAP;

// The picture of a plate thumbnail: FreeImage's thumbnail of `image` (longer
// side `side`, converted to 8 bits per channel) in the top-left corner of a
// black side x side RGB image. Invalid without an image or for side < 1.
wxImage MakeSquareThumbImage(FIBITMAP* image, int side);

// The plates' fields, one array per field, plate i at index i of each.
struct PlateArrays
{
    std::vector<wxString> files, thumbs, comments, previews;
    std::vector<double> roll, u, v, hFov, realHFov, aspect, multiply, gamma, camHeight, distance;
    std::vector<int> width, height;
};

// Gives the view the list's u, v, roll, field of view, multiplier, gamma and
// the aspect of each plate's size, for every plate of `plates` (the view
// ignores those it does not hold).
void MirrorPlates(const PlateArrays& plates, PlateMirror& view);
// Copies u, v, roll and field of view of the view's current plate into the
// list's plate of that index; false (nothing copied) without one.
bool CopyDraggedPlate(const PlateMirror& view, PlateArrays& plates);

// What a press at content x and row offset dy hits: below the last plate
// only the add area counts; on a row the remove icon, the file-button column
// and the move icon, tested in that order.
enum class PlateSpot { None, Add, Remove, FileColumn, Move };
PlateSpot PlateSpotAt(int x, int dy, bool belowLastRow, int fieldX, int fieldWidth, int valueWidth);

// The editor controls of a row, in the order they are shown.
enum PlateEditor {
    PE_FILE, PE_FILE_BUTTON, PE_THUMB, PE_THUMB_BUTTON, PE_PREVIEW, PE_PREVIEW_BUTTON, PE_COMMENT,
    PE_U, PE_U_SLIDER, PE_V, PE_V_SLIDER, PE_ROLL, PE_ROLL_SLIDER, PE_HFOV, PE_HFOV_SLIDER,
    PE_REAL_HFOV, PE_REAL_HFOV_SLIDER, PE_APPLY_TO_MAPS, PE_APPLY_TO_PLATE,
    PE_CAM_HEIGHT, PE_CAM_HEIGHT_SLIDER, PE_MULTIPLY, PE_MULTIPLY_SLIDER, PE_GAMMA, PE_GAMMA_SLIDER,
    PE_DISTANCE, PE_COUNT
};
// Where editor `which` lies in a row: content x, y from the row's top, size.
wxRect PlateEditorPlace(int which, int fieldX, int fieldWidth, int valueWidth);

// One of the eight sliders: its editor, the field it writes, how it maps
// 0 .. 1 to the value (value = offset + t * scale) and its picture style.
struct PlateSliderKind
{
    int editor;
    int field;
    int style;      // 0 a filled bar, 1 a marker
    double offset;
    double scale;
};
const std::vector<PlateSliderKind>& PlateSliderKinds();

class MyPlateCanvas : public ListCanvas, public PlateArrays
{
public:
    MyPlateCanvas();
    MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~MyPlateCanvas() override;

    // Appends a plate and makes it the current one; posts ID_PLATES_CHANGED.
    void AddPlate(PlateRecord plate);
    // Each writes one field of plate `current`; without such a plate they
    // change nothing. The number setters post nothing.
    void SetCurrentU(double value);
    void SetCurrentV(double value);
    void SetCurrentRoll(double value);
    void SetCurrentHFov(double value);
    void SetCurrentRealHFov(double value);
    void SetCurrentMultiply(double value);
    void SetCurrentGamma(double value);
    void SetCurrentDistance(double value);
    void SetCurrentWidth(int value);
    void SetCurrentHeight(int value);
    // The text setters post ID_PLATES_CHANGED.
    void SetCurrentFile(const wxString& name);
    void SetCurrentPreview(const wxString& name);
    void SetCurrentComment(const wxString& text);
    // Stores the name and loads the thumbnail from plateFolder; a file that
    // cannot be read leaves the thumbnail empty.
    void SetCurrentThumb(const wxString& name);

    // A side x side thumbnail of the image file at path; an empty bitmap when
    // the file cannot be opened, recognised or decoded.
    static wxBitmap MakeSquareThumb(const wxString& path, int side);

    void RemovePlate(int index);
    // Empties the plates; the current index, selection and move mode stay.
    void ClearPlates();

    // The main window's calls around the plates page. LayoutEditors puts
    // every control on row 0 filled from plate 0; HideEditFields hides the
    // fields and file buttons, HideEditors the sliders too; both close the row.
    void LayoutEditors();
    void HideEditFields();
    void HideEditors();
    // Ends the move mode, as its second press does: the view's moved plate
    // keeps its place, the view leaves its edit mode and the move icon goes
    // out. Does nothing while no move runs.
    void EndMove();

    int relayout = 1;        // 1: the next paint with a valid selection lays the editors out again
    int count = 0;
    int current = -1;        // the setters' plate: the one added last
    int moveRow = -1;        // the selection when the move mode last switched
    int moveMode = 0;        // 1 while the selected plate is moved in the plate view
    int fieldX = 240;        // left edge of a row's value column
    int fieldWidth = 170;    // its width: the list's width at construction less 280
    std::vector<wxBitmap> thumbBitmaps;  // one per plate; empty until loaded
    wxString plateFolder;    // the open set's folder, base of the thumbnail names
    GLCanvasPlate* plateView = nullptr;  // the main window's plate view, not owned

    wxTextCtrl* fileEdit = nullptr;
    wxTextCtrl* thumbEdit = nullptr;
    wxTextCtrl* previewEdit = nullptr;
    wxTextCtrl* commentEdit = nullptr;
    wxTextCtrl* uEdit = nullptr;
    wxTextCtrl* vEdit = nullptr;
    wxTextCtrl* rollEdit = nullptr;
    wxTextCtrl* hFovEdit = nullptr;
    wxTextCtrl* realHFovEdit = nullptr;
    wxTextCtrl* camHeightEdit = nullptr;
    wxTextCtrl* multiplyEdit = nullptr;
    wxTextCtrl* gammaEdit = nullptr;
    wxTextCtrl* distanceEdit = nullptr;
    ApplyButton* fileButton = nullptr;
    ApplyButton* thumbButton = nullptr;
    ApplyButton* previewButton = nullptr;
    MyCheckbox* applyToMapsBox = nullptr;
    MyCheckbox* applyToPlateBox = nullptr;
    MySlider* uSlider = nullptr;
    MySlider* vSlider = nullptr;
    MySlider* rollSlider = nullptr;
    MySlider* hFovSlider = nullptr;
    MySlider* realHFovSlider = nullptr;
    MySlider* camHeightSlider = nullptr;
    MySlider* multiplySlider = nullptr;
    MySlider* gammaSlider = nullptr;

    int selection = -1;      // the row whose editors are shown, -1 for none
    int valueWidth = 60;
    int rowHeight = 293;

    // The control of editor `which` (see PlateEditor).
    wxWindow* Editor(int which) const { return m_editors[size_t(which)]; }

private:
    bool IsPlate(int i) const { return i >= 0 && i < count; }
    bool HasSelectedPlate() const { return IsPlate(selection); }
    void CreateEditors();
    // The thirteen fields, and also the file buttons and sliders when asked.
    std::vector<wxWindow*> Fields(bool buttons, bool sliders) const;
    // Each control of row `row` moved (content position less scroll), and
    // when `fill` filled from that plate, shown and repainted.
    void ShowEditorsOn(int row);
    void PlaceEditors(int row, bool fieldsOnly);
    void FillEditors(int row);
    void ChooseThumbOrPreview(bool thumb);
    bool DraggingSlider() const;
    double* SelectedNumber(int field);

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    // The list keys (ListCanvas::OnRowKeys): the row's controls move to
    // another plate with the focused one kept; Insert adds a plate as the
    // "Add BGPlate" bar does, Delete removes the open row's as its remove
    // icon does.
    int RowCount() const override { return count; }
    int OpenRow() const override;
    int RowsAPage() const override;
    bool RowsMayOpen() const override { return moveMode == 0; }
    std::vector<wxWindow*> RowControls() const override;
    bool HiddenByScroll(const wxWindow* control) const override;
    void RevealRowControl(wxWindow* control) override;
    // Opens row `row`, scrolled so that `focused` (an editor, else the
    // row's top) is in view, and gives `focused` the focus back.
    void OpenRowByKey(int row, wxWindow* focused) override;
    // What the "Add BGPlate" bar does; the new row is scrolled into view.
    void AddRowAtEnd() override;
    // What the open row's remove icon does.
    void RemoveOpenRow() override;
    void OnTextField(wxCommandEvent& event);
    void OnNumberField(wxCommandEvent& event);
    // The end of an edit of number field `which` (focus gone, Return): the
    // field shows what the plate holds, and text no number is told once.
    void EndNumberEdit(int which);
    void OnPickPosition(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnLoadThumb(wxCommandEvent& event);
    void OnLoadPreview(wxCommandEvent& event);
    void OnMatchMaps(wxCommandEvent& event);
    void OnMatchPlate(wxCommandEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);

    // Hides each control of the open row that the scroll moved partly out of
    // the list's view (where it would lie over the controls beside the list)
    // and shows again those it hid that are back inside.
    void ClipEditorsToView();
    bool ClipWouldChange() const;
    bool InView(const wxWindow* control) const;
    void Close(wxWindow* control); // hidden, and not brought back by the clip

    std::vector<wxWindow*> m_editors;
    std::vector<char> m_clipped;     // hidden by the clip alone, per editor
    ClickPair m_clicks;              // a double click acts only when its press did not

    wxDECLARE_DYNAMIC_CLASS(MyPlateCanvas);
    wxDECLARE_EVENT_TABLE();
};

// The ID_PLATES_CHANGED a field posts while the user types in the open row
// carries this in its int, so the owner brings the view in line without
// closing the row under the user's hands.
constexpr int kPlateEditedInRow = 1;
