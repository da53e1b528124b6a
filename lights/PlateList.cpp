// The plate list: the per-plate arrays and their setters, rows painted as
// pictures, one set of real editor controls moved onto the row under the
// pointer, the move mode shared with the plate view, and the notices posted
// to the owner.
#include "lights/PlateList.h"

#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "sets/Paths.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "views3d/PlateView.h"
#include "widgets/Checkbox.h"
#include "widgets/CommandIds.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/EventPassing.h"
#include "widgets/FieldText.h"
#include "widgets/PushButtons.h"
#include "widgets/SetFolderCopy.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/SkinnedControl.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The event table routes by these ids, and OnTextField and OnNumberField pick the array to write
// from the id alone, so no two editors may share one. An editor added here also needs its slot in
// kEditorIds and, if it is a field, an EVT_TEXT entry; without the entry, typing in it changes no
// array.
enum PlateControlId {
    ID_PLATE_THUMB = 4222,
    ID_PLATE_V = 4223,
    ID_PLATE_U = 4224,
    ID_PLATE_FILE = 4226,
    ID_PLATE_COMMENT = 4227,
    ID_PLATE_U_SLIDER = 4228,
    ID_PLATE_V_SLIDER = 4229,
    ID_PLATE_ROLL_SLIDER = 4230,
    ID_PLATE_HFOV_SLIDER = 4231,
    ID_PLATE_HFOV = 4232,
    ID_PLATE_ROLL = 4233,
    ID_PLATE_FILE_BUTTON = 4234,
    ID_PLATE_LOAD_THUMB = 4235,
    ID_PLATE_MULTIPLY_SLIDER = 4236,
    ID_PLATE_GAMMA_SLIDER = 4237,
    ID_PLATE_MULTIPLY = 4238,
    ID_PLATE_GAMMA = 4239,
    ID_PLATE_CAM_HEIGHT = 4240,
    ID_PLATE_CAM_HEIGHT_SLIDER = 4241,
    ID_PLATE_REAL_HFOV = 4242,
    ID_PLATE_REAL_HFOV_SLIDER = 4243,
    ID_PLATE_DISTANCE = 4244,
    ID_PLATE_PREVIEW = 4246,
    ID_PLATE_LOAD_PREVIEW = 4247,
    ID_PLATE_APPLY_TO_MAPS = 4248,
    ID_PLATE_APPLY_TO_PLATE = 4249,
};

// The window id of each editor, in PlateEditor order.
const int kEditorIds[PE_COUNT] = {
    ID_PLATE_FILE,        ID_PLATE_FILE_BUTTON,       ID_PLATE_THUMB,       ID_PLATE_LOAD_THUMB,
    ID_PLATE_PREVIEW,     ID_PLATE_LOAD_PREVIEW,      ID_PLATE_COMMENT,     ID_PLATE_U,
    ID_PLATE_U_SLIDER,    ID_PLATE_V,                 ID_PLATE_V_SLIDER,    ID_PLATE_ROLL,
    ID_PLATE_ROLL_SLIDER, ID_PLATE_HFOV,              ID_PLATE_HFOV_SLIDER, ID_PLATE_REAL_HFOV,
    ID_PLATE_REAL_HFOV_SLIDER, ID_PLATE_APPLY_TO_MAPS, ID_PLATE_APPLY_TO_PLATE, ID_PLATE_CAM_HEIGHT,
    ID_PLATE_CAM_HEIGHT_SLIDER, ID_PLATE_MULTIPLY,    ID_PLATE_MULTIPLY_SLIDER, ID_PLATE_GAMMA,
    ID_PLATE_GAMMA_SLIDER, ID_PLATE_DISTANCE,
};

// Field lines lie 17 pixels apart, so a height of 15 leaves a gap of two between neighbours.
const int kFieldHeight = 15;
const int kAddWidth = 160;  // the virtual width an add sets before the next paint
// Shared by the real sliders and by the bars OnPaint draws, so that a row keeps its look when the
// pointer opens it.
const wxColour kSliderBar(60, 110, 60);

// The number fields: their editor, array and what an edit does to the view.
enum ViewEffect { SET_AND_REPAINT, CURRENT_ONLY, CURRENT_AND_REPAINT };
// The array is a pointer to member, so one table serves a PlateArrays of any owner; the canvas
// applies it to itself. A null setter means that the view has no value to receive, and
// OnNumberField tests for that before it calls.
struct NumberField
{
    int editor;
    std::vector<double> PlateArrays::*array;
    ViewEffect effect;
    void (GLCanvasPlate::*setter)(unsigned int, double);
};
// Drives the painting, the filling and both edit handlers, so a number field left out here is
// neither drawn nor stored. The field of each slider has to be listed too: OnPaint and FillEditors
// use the entry found for it without testing for null.
const NumberField kNumberFields[] = {
    {PE_U, &PlateArrays::u, SET_AND_REPAINT, &GLCanvasPlate::SetPlateU},
    {PE_V, &PlateArrays::v, SET_AND_REPAINT, &GLCanvasPlate::SetPlateV},
    {PE_ROLL, &PlateArrays::roll, SET_AND_REPAINT, &GLCanvasPlate::SetPlateRoll},
    {PE_HFOV, &PlateArrays::hFov, SET_AND_REPAINT, &GLCanvasPlate::SetPlateHFov},
    {PE_REAL_HFOV, &PlateArrays::realHFov, CURRENT_ONLY, nullptr},
    {PE_CAM_HEIGHT, &PlateArrays::camHeight, CURRENT_AND_REPAINT, nullptr},
    {PE_MULTIPLY, &PlateArrays::multiply, SET_AND_REPAINT, &GLCanvasPlate::SetPlateMulti},
    {PE_GAMMA, &PlateArrays::gamma, SET_AND_REPAINT, &GLCanvasPlate::SetPlateGamma},
    {PE_DISTANCE, &PlateArrays::distance, CURRENT_ONLY, nullptr},
};

// Null for text fields, sliders, buttons and boxes. CreateEditors uses that answer to decide which
// fields get the handlers that end a number edit.
const NumberField* NumberFieldOf(int editor)
{
    for (const NumberField& f : kNumberFields)
        if (f.editor == editor) return &f;
    return nullptr;
}

// The way back from kEditorIds. An id that belongs to no editor gives -1, for which NumberFieldOf
// finds nothing, so OnNumberField can chain the two lookups and test once.
int EditorOfId(int id)
{
    for (int i = 0; i < PE_COUNT; ++i)
        if (kEditorIds[i] == id) return i;
    return -1;
}

// Asks the slider table itself, so an editor counts as a slider exactly when it has a paired
// field, an offset and a scale.
bool IsSliderEditor(int which)
{
    for (const PlateSliderKind& s : PlateSliderKinds())
        if (s.editor == which) return true;
    return false;
}

bool IsButtonEditor(int which)
{
    return which == PE_FILE_BUTTON || which == PE_THUMB_BUTTON || which == PE_PREVIEW_BUTTON;
}

bool IsBoxEditor(int which) { return which == PE_APPLY_TO_MAPS || which == PE_APPLY_TO_PLATE; }

// A field is whatever the other three tests refuse. A new editor that is a button, a slider or a
// box must therefore be named in its own test, or CreateEditors builds a text field for it.
bool IsFieldEditor(int which) { return !IsSliderEditor(which) && !IsButtonEditor(which) && !IsBoxEditor(which); }

} // namespace

wxImage MakeSquareThumbImage(FIBITMAP* image, int side)
{
    ImagePtr square = MakeCornerThumbnail(image, side);
    return ToWxImage(square.get());
}

// Hands the view one plate for each list row under the same index, which is what lets the setters,
// RemovePlate and Placement be called with a row number later on.
void MirrorPlates(const PlateArrays& p, PlateMirror& view)
{
    for (size_t i = 0; i < p.files.size(); ++i) {
        // Stops at the first row that one of these arrays does not reach, so none of them is read
        // past its end. v, roll, hFov and multiply are taken to be as long as u; AddPlate and
        // RemovePlate change them all together.
        if (i >= p.u.size() || i >= p.width.size() || i >= p.height.size() || i >= p.gamma.size()) break;
        view.SetPlate(unsigned(i), p.u[i], p.v[i], p.roll[i], p.hFov[i], p.multiply[i], p.gamma[i],
                      PlateAspect(p.width[i], p.height[i]));
    }
}

// The opposite direction of MirrorPlates, for one plate: position, roll and field of view come
// back from the view. On false the arrays are untouched, which covers no current plate, an index
// past the list and a plate the view cannot place.
bool CopyDraggedPlate(const PlateMirror& view, PlateArrays& p)
{
    const int i = view.CurrentPlate();
    PlatePlacement placed;
    // The negative index is refused first, because the casts that follow would turn -1 into a huge
    // unsigned number.
    if (i < 0 || size_t(i) >= p.u.size() || !view.Placement(unsigned(i), placed)) return false;
    p.u[size_t(i)] = placed.u;
    p.v[size_t(i)] = placed.v;
    p.roll[size_t(i)] = placed.roll;
    p.hFov[size_t(i)] = placed.hFov;
    return true;
}

// x counts from the left edge of the list and dy from the top of the row. The limits are partly
// exclusive: with fieldX 200 and fieldWidth 240 the file column answers from x 426 to 444, and
// with valueWidth 60 the move spot answers from 131 to 143.
PlateSpot PlateSpotAt(int x, int dy, bool belowLastRow, int fieldX, int fieldWidth, int valueWidth)
{
    if (belowLastRow) return (x >= 11 && x <= 174 && dy < 26) ? PlateSpot::Add : PlateSpot::None;
    // Within a row only the strip at its top answers; a press lower down belongs to the editors or
    // does nothing.
    if (dy < 3 || dy > 31) return PlateSpot::None;
    if (x >= 11 && x <= 31) return PlateSpot::Remove;
    if (x > fieldX + fieldWidth - 15 && x < fieldX + fieldWidth + 5) return PlateSpot::FileColumn;
    if (x > valueWidth + 70 && x < valueWidth + 84) return PlateSpot::Move;
    return PlateSpot::None;
}

// Places are relative to the row's top, and both PlaceEditors and OnPaint take them from here, so
// a control lands exactly on its picture. With fx 200, fw 240 and vw 60, a name field runs from
// 200 to 423, its button from 425 to 440, and a slider from 265 to 440: buttons and sliders end on
// the same edge.
wxRect PlateEditorPlace(int which, int fx, int fw, int vw)
{
    const int nameWidth = fw - 17;
    const int buttonX = fx + fw - 15;
    const int sliderX = fx + vw + 5;
    const int sliderWidth = fw - vw - 5;
    auto field = [&](int y) { return wxRect(fx, y, vw, kFieldHeight); };
    auto slider = [&](int y) { return wxRect(sliderX, y, sliderWidth, kFieldHeight); };
    switch (which) {
    case PE_FILE: return wxRect(fx, 25, nameWidth, kFieldHeight);
    case PE_FILE_BUTTON: return wxRect(buttonX, 25, 15, 15);
    case PE_THUMB: return wxRect(fx, 42, nameWidth, kFieldHeight);
    case PE_THUMB_BUTTON: return wxRect(buttonX, 42, 15, 15);
    case PE_PREVIEW: return wxRect(fx, 59, nameWidth, kFieldHeight);
    case PE_PREVIEW_BUTTON: return wxRect(buttonX, 59, 15, 15);
    case PE_COMMENT: return wxRect(fx, 76, fw, kFieldHeight);
    case PE_U: return field(93);
    case PE_U_SLIDER: return slider(93);
    case PE_V: return field(110);
    case PE_V_SLIDER: return slider(110);
    case PE_ROLL: return field(127);
    case PE_ROLL_SLIDER: return slider(127);
    case PE_HFOV: return field(144);
    case PE_HFOV_SLIDER: return slider(144);
    case PE_REAL_HFOV: return field(161);
    case PE_REAL_HFOV_SLIDER: return slider(161);
    // The two boxes sit inside the rounded frames that OnPaint draws from 159 and 181, each 20
    // high, so moving a box means moving its frame and its painted caption as well.
    case PE_APPLY_TO_MAPS: return wxRect(20, 161, 100, 15);
    case PE_APPLY_TO_PLATE: return wxRect(20, 183, 100, 15);
    case PE_CAM_HEIGHT: return field(178);
    case PE_CAM_HEIGHT_SLIDER: return slider(178);
    case PE_MULTIPLY: return field(195);
    case PE_MULTIPLY_SLIDER: return slider(195);
    case PE_GAMMA: return field(212);
    case PE_GAMMA_SLIDER: return slider(212);
    // The lines at 229 and 246, skipped here, show the width and height, which OnPaint draws and
    // no editor changes.
    case PE_DISTANCE: return field(263);
    default: return wxRect();
    }
}

// Each entry names the slider, its number field, the bar style, the offset and the scale.
// CreateEditors copies the last three into the real slider and OnPaint gives them to the bar
// calculation, so one edit here changes both. The table is built at the first call and the
// reference stays good from then on.
const std::vector<PlateSliderKind>& PlateSliderKinds()
{
    static const std::vector<PlateSliderKind> kinds = {
        {PE_U_SLIDER, PE_U, 1, 0.0, 1.0},
        {PE_V_SLIDER, PE_V, 1, 0.0, 1.0},
        {PE_ROLL_SLIDER, PE_ROLL, 1, -180.0, 360.0},
        {PE_HFOV_SLIDER, PE_HFOV, 0, 0.0, 360.0},
        {PE_REAL_HFOV_SLIDER, PE_REAL_HFOV, 0, 0.0, 360.0},
        {PE_CAM_HEIGHT_SLIDER, PE_CAM_HEIGHT, 1, -10.0, 20.0},
        {PE_MULTIPLY_SLIDER, PE_MULTIPLY, 0, 0.0, 4.0},
        {PE_GAMMA_SLIDER, PE_GAMMA, 0, 0.0, 4.0},
    };
    return kinds;
}

// Creation by class name needs the default constructor below. A canvas made that way has an empty
// m_editors, which Fields and the loops over m_editors pass through without touching a control.
wxIMPLEMENT_DYNAMIC_CLASS(MyPlateCanvas, ListCanvas);

wxBEGIN_EVENT_TABLE(MyPlateCanvas, ListCanvas)
    EVT_PAINT(MyPlateCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyPlateCanvas::OnMouse)
    EVT_KEY_DOWN(MyPlateCanvas::OnRowKeys)
    EVT_CHILD_FOCUS(MyPlateCanvas::OnChildFocus)
    EVT_TEXT(ID_PLATE_FILE, MyPlateCanvas::OnTextField)
    EVT_TEXT(ID_PLATE_THUMB, MyPlateCanvas::OnTextField)
    EVT_TEXT(ID_PLATE_PREVIEW, MyPlateCanvas::OnTextField)
    EVT_TEXT(ID_PLATE_COMMENT, MyPlateCanvas::OnTextField)
    EVT_TEXT(ID_PLATE_U, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_V, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_ROLL, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_HFOV, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_REAL_HFOV, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_CAM_HEIGHT, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_MULTIPLY, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_GAMMA, MyPlateCanvas::OnNumberField)
    EVT_TEXT(ID_PLATE_DISTANCE, MyPlateCanvas::OnNumberField)
    EVT_BUTTON(ID_PLATE_FILE_BUTTON, MyPlateCanvas::OnImport)
    EVT_BUTTON(ID_PLATE_LOAD_THUMB, MyPlateCanvas::OnLoadThumb)
    EVT_BUTTON(ID_PLATE_LOAD_PREVIEW, MyPlateCanvas::OnLoadPreview)
    EVT_BUTTON(ID_PICK_POSITION, MyPlateCanvas::OnPickPosition)
    EVT_BUTTON(ID_LIST_CHANGED, MyPlateCanvas::OnPropagate)
    EVT_BUTTON(ID_PLATE_APPLY_TO_MAPS, MyPlateCanvas::OnMatchMaps)
    EVT_BUTTON(ID_PLATE_APPLY_TO_PLATE, MyPlateCanvas::OnMatchPlate)
wxEND_EVENT_TABLE()

MyPlateCanvas::MyPlateCanvas() = default;

MyPlateCanvas::MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : ListCanvas(parent, id, pos, size, style)
{
    // Has to be set before CreateEditors, which computes the places from it; a list 520 wide gets
    // fields 240 wide.
    fieldWidth = size.x - 280;
    SetBackgroundColour(g_colourScheme.Cbg);
    CreateEditors();
}

MyPlateCanvas::~MyPlateCanvas()
{
    // The rows go before the fields hide, because hiding a field that has the focus can still run
    // its kill-focus handler on this canvas.
    ClearPlates();
    for (wxWindow* field : Fields(false, false)) field->Hide();
}

// Builds each editor once, hidden, in PlateEditor order, so that the enum value is the index into
// m_editors and m_clipped. These same controls then serve all rows: ShowEditorsOn moves and
// refills them. The members such as uEdit are second names for them and own nothing; as child
// windows they are destroyed with the canvas.
void MyPlateCanvas::CreateEditors()
{
    const ColourScheme& cs = g_colourScheme;
    const wxFont font = SkinFont(8);
    // Both vectors get their full length at once, as they are indexed by PlateEditor value and
    // must stay equally long.
    m_editors.assign(PE_COUNT, nullptr);
    m_clipped.assign(PE_COUNT, 0);
    for (int which = 0; which < PE_COUNT; ++which) {
        const wxRect place = PlateEditorPlace(which, fieldX, fieldWidth, valueWidth);
        const int id = kEditorIds[which];
        wxWindow* control = nullptr;
        if (IsButtonEditor(which)) {
            auto* button = new ApplyButton(this, id, SkinBitmaps::Get("filebutton"),
                                           SkinBitmaps::Get("filebutton_mo"), 0, place.GetPosition(),
                                           place.GetSize(), wxBORDER_NONE, wxDefaultValidator, wxEmptyString);
            control = button;
        } else if (IsBoxEditor(which)) {
            auto* box = new MyCheckbox(this, id, wxNullBitmap,
                                       which == PE_APPLY_TO_MAPS ? "Apply to Maps" : "Apply to Plate",
                                       place.GetPosition(), place.GetSize(), wxBORDER_NONE);
            box->kind = 2;
            box->state = 0;
            box->SetForegroundColour(cs.Cinputfg);
            box->SetBackgroundColour(cs.Cinputbg);
            control = box;
        } else if (IsSliderEditor(which)) {
            auto* slider = new MySlider(this, id, wxNullBitmap, place.GetPosition(), place.GetSize(), wxBORDER_NONE);
            slider->SetBackgroundColour(cs.Cinputbg);
            slider->barColour = ColourTriple{kSliderBar.Red(), kSliderBar.Green(), kSliderBar.Blue()};
            control = slider;
        } else {
            auto* field = new wxTextCtrl;
            // Hiding a wxTextCtrl between its default construction and Create makes the native
            // window start out hidden, so it does not flash up while the list is built.
            field->Hide();
            field->Create(this, id, wxEmptyString, place.GetPosition(), place.GetSize(),
                          wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
            field->SetFont(font);
            field->SetForegroundColour(cs.Cinputfg);
            field->SetBackgroundColour(cs.Cinputbg);
            // Number fields alone need an end to their edit: their text may be unreadable or
            // differ from what was stored, whereas the file, thumbnail, preview and comment fields
            // store their text as it changes.
            if (NumberFieldOf(which)) {
                field->Bind(wxEVT_KILL_FOCUS, [this, which](wxFocusEvent& event) {
                    // Skipping lets the native control handle the loss of focus too; a text
                    // control that misses it can go on behaving as if focused.
                    event.Skip();
                    EndNumberEdit(which);
                });
                field->Bind(wxEVT_TEXT_ENTER, [this, which](wxCommandEvent& event) {
                    event.Skip();
                    EndNumberEdit(which);
                });
            }
            control = field;
        }
        control->Hide();
        m_editors[size_t(which)] = control;
    }
    for (int which = 0; which < PE_COUNT; ++which) {
        KeepFocusInList(Editor(which));
        TakeRowKeysOf(Editor(which), IsFieldEditor(which));
    }
    TakeFocusItself();
    // Runs after the loop since it links pairs of controls that must both exist. The casts hold
    // because the same table made IsSliderEditor choose MySlider for these entries.
    for (const PlateSliderKind& kind : PlateSliderKinds()) {
        auto* slider = static_cast<MySlider*>(Editor(kind.editor));
        slider->label = Editor(kind.field);
        slider->style = kind.style;
        slider->offset = kind.offset;
        slider->scale = kind.scale;
    }

    auto field = [this](int which) { return static_cast<wxTextCtrl*>(Editor(which)); };
    auto button = [this](int which) { return static_cast<ApplyButton*>(Editor(which)); };
    auto slider = [this](int which) { return static_cast<MySlider*>(Editor(which)); };
    fileEdit = field(PE_FILE);
    thumbEdit = field(PE_THUMB);
    previewEdit = field(PE_PREVIEW);
    commentEdit = field(PE_COMMENT);
    uEdit = field(PE_U);
    vEdit = field(PE_V);
    rollEdit = field(PE_ROLL);
    hFovEdit = field(PE_HFOV);
    realHFovEdit = field(PE_REAL_HFOV);
    camHeightEdit = field(PE_CAM_HEIGHT);
    multiplyEdit = field(PE_MULTIPLY);
    gammaEdit = field(PE_GAMMA);
    distanceEdit = field(PE_DISTANCE);
    fileButton = button(PE_FILE_BUTTON);
    thumbButton = button(PE_THUMB_BUTTON);
    previewButton = button(PE_PREVIEW_BUTTON);
    applyToMapsBox = static_cast<MyCheckbox*>(Editor(PE_APPLY_TO_MAPS));
    applyToPlateBox = static_cast<MyCheckbox*>(Editor(PE_APPLY_TO_PLATE));
    uSlider = slider(PE_U_SLIDER);
    vSlider = slider(PE_V_SLIDER);
    rollSlider = slider(PE_ROLL_SLIDER);
    hFovSlider = slider(PE_HFOV_SLIDER);
    realHFovSlider = slider(PE_REAL_HFOV_SLIDER);
    camHeightSlider = slider(PE_CAM_HEIGHT_SLIDER);
    multiplySlider = slider(PE_MULTIPLY_SLIDER);
    gammaSlider = slider(PE_GAMMA_SLIDER);
}

// Text fields are included whatever the flags say; the two boxes are not included by either flag,
// so a caller that wants them gone has to hide them itself, as RemovePlate does, or walk
// m_editors, as HideEditors does.
std::vector<wxWindow*> MyPlateCanvas::Fields(bool buttons, bool sliders) const
{
    std::vector<wxWindow*> windows;
    for (int which = 0; which < int(m_editors.size()); ++which) {
        const bool take = IsFieldEditor(which) || (buttons && IsButtonEditor(which)) ||
                          (sliders && IsSliderEditor(which));
        if (take && m_editors[size_t(which)]) windows.push_back(m_editors[size_t(which)]);
    }
    return windows;
}

// ---------------------------------------------------------------- the plates

void MyPlateCanvas::AddPlate(PlateRecord plate)
{
    // The arrays run in parallel and a row is one index into all of them. An array added to the
    // list has to grow here, shrink in RemovePlate and empty in ClearPlates, or later rows read
    // their neighbour's value.
    files.push_back(plate.file);
    thumbs.push_back(plate.thumbnail);
    comments.push_back(plate.comment);
    previews.push_back(plate.preview);
    roll.push_back(plate.roll);
    u.push_back(plate.u);
    v.push_back(plate.v);
    hFov.push_back(plate.hFov);
    // The real field of view starts out equal to the plate's own and is edited separately from
    // then on.
    realHFov.push_back(plate.hFov);
    aspect.push_back(0.5);
    multiply.push_back(1.0);
    gamma.push_back(1.0);
    camHeight.push_back(0.0);
    distance.push_back(plate.distance);
    // Width 1 and height 0 are starting values that stand until SetCurrentWidth and
    // SetCurrentHeight store the size of the picture.
    width.push_back(1);
    height.push_back(0);
    thumbBitmaps.emplace_back();
    // Taken before the count rises: with three plates present the new one becomes current as index
    // 3 and count turns 4. The SetCurrent methods called next therefore write to the plate just
    // added.
    current = count;
    ++count;
    // Posted last, when all arrays have the new row and count agrees with them.
    Post(ID_PLATES_CHANGED);
}

// This and the number setters after it write the list's own array: they post no notice and do not
// touch the plate view. The file, preview and comment setters further down post when StoreAt
// returns true.
void MyPlateCanvas::SetCurrentU(double value) { StoreAt(u, current, value); }

void MyPlateCanvas::SetCurrentV(double value) { StoreAt(v, current, value); }

void MyPlateCanvas::SetCurrentRoll(double value) { StoreAt(roll, current, value); }

void MyPlateCanvas::SetCurrentHFov(double value) { StoreAt(hFov, current, value); }

void MyPlateCanvas::SetCurrentRealHFov(double value) { StoreAt(realHFov, current, value); }

void MyPlateCanvas::SetCurrentMultiply(double value) { StoreAt(multiply, current, value); }

void MyPlateCanvas::SetCurrentGamma(double value) { StoreAt(gamma, current, value); }

void MyPlateCanvas::SetCurrentDistance(double value) { StoreAt(distance, current, value); }

void MyPlateCanvas::SetCurrentWidth(int value) { StoreAt(width, current, value); }

void MyPlateCanvas::SetCurrentHeight(int value) { StoreAt(height, current, value); }

void MyPlateCanvas::SetCurrentFile(const wxString& name)
{
    if (StoreAt(files, current, name)) Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentPreview(const wxString& name)
{
    if (StoreAt(previews, current, name)) Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentComment(const wxString& text)
{
    if (StoreAt(comments, current, text)) Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentThumb(const wxString& name)
{
    // Two arrays are written below, so the index is checked once here and both change or neither
    // does.
    if (!IsPlate(current)) return;
    thumbs[current] = name;
    // An empty name drops the old picture. The side of 128 matches the frame OnPaint draws, into
    // which the bitmap goes unscaled.
    thumbBitmaps[current] = name.empty() ? wxBitmap() : MakeSquareThumb(JoinPath(plateFolder, name), 128);
    Post(ID_PLATES_CHANGED);
}

// Returns an invalid bitmap when the path is empty, the side is below 1 or no image results;
// callers store it as it is, since OnPaint skips a bitmap that is not Ok and leaves the frame
// empty.
wxBitmap MyPlateCanvas::MakeSquareThumb(const wxString& path, int side)
{
    const std::string name = NarrowPath(path);
    if (name.empty() || side < 1) return wxBitmap();
    ImagePtr image = LoadImageFile(name);
    const wxImage square = MakeSquareThumbImage(image.get(), side);
    // A wxBitmap must not be built from an invalid wxImage, hence the test; the depth -1 asks for
    // that of the display.
    return square.IsOk() ? wxBitmap(square, -1) : wxBitmap();
}

// The index arrives by value, which matters: RemoveOpenRow passes selection, and the first
// statement here sets selection to -1. An index outside the list removes nothing, yet the fields
// still close and the notice still goes out.
void MyPlateCanvas::RemovePlate(int index)
{
    // The fields' edit ends run while they hide, before the rows move: with
    // no row open they speak of none, so the removed row's text is dropped.
    selection = -1;
    // Without this, a later scroll would bring back controls that were hidden only because they
    // lay outside the view.
    m_clipped.assign(PE_COUNT, 0);
    for (wxWindow* field : Fields(false, false))
        if (field != fileEdit) field->Hide();
    // The boxes belong to the row that goes; left shown they would lie on the
    // next row's picture or below the last row, and act on nothing.
    applyToMapsBox->Hide();
    applyToPlateBox->Hide();
    if (IsPlate(index)) {
        EraseAt(index, files, thumbs, comments, previews, roll, u, v, hFov, realHFov, aspect, multiply, gamma,
                camHeight, distance, width, height, thumbBitmaps);
        --count;
        // The view mirrors the list plate for plate; left alone it would keep
        // drawing the last plate after the list has lost one.
        if (plateView) plateView->RemovePlate(unsigned(index));
    }
    // Names the first row but does not open it: the U field is hidden and its clip flag is clear,
    // so OpenRow still answers -1.
    selection = 0;
    if (count < 1) {
        count = 0;
        if (fileEdit) fileEdit->Hide();
    }
    Post(ID_PLATES_CHANGED);
    Refresh();
}

// Empties the arrays and the count and nothing else; selection, the editors and the plate view are
// left as they are and no notice is posted.
void MyPlateCanvas::ClearPlates()
{
    ClearAll(files, thumbs, comments, previews, roll, u, v, hFov, realHFov, aspect, multiply, gamma, camHeight,
             distance, width, height, thumbBitmaps);
    count = 0;
}

// ---------------------------------------------------------------- editors

void MyPlateCanvas::PlaceEditors(int row, bool fieldsOnly)
{
    // Rows are laid out in list coordinates but child windows in those of the visible area, so the
    // scroll offset comes off below. With a rowHeight of 300, the U field of row 2 is at 600 + 93
    // = 693, and in a list scrolled down by 500 pixels its window goes to 193.
    const int top = row * rowHeight;
    for (int which = 0; which < int(m_editors.size()); ++which) {
        if (fieldsOnly && !IsFieldEditor(which)) continue;
        const wxRect place = PlateEditorPlace(which, fieldX, fieldWidth, valueWidth);
        m_editors[size_t(which)]->Move(CalcScrolledPosition(wxPoint(place.x, top + place.y)));
    }
}

// Uses ChangeValue because, unlike SetValue, it sends no text event; otherwise opening a row would
// run the edit handlers, which write to the selected row, still the previous one at this point.
void MyPlateCanvas::FillEditors(int row)
{
    if (!IsPlate(row)) return;
    const size_t i = size_t(row);
    fileEdit->ChangeValue(files[i]);
    thumbEdit->ChangeValue(thumbs[i]);
    previewEdit->ChangeValue(previews[i]);
    commentEdit->ChangeValue(comments[i]);
    for (const NumberField& f : kNumberFields)
        static_cast<wxTextCtrl*>(Editor(f.editor))->ChangeValue(DecimalText((this->*f.array)[i]));
    // A slider has no array of its own: it shows the value of its paired number field. Setting it
    // does not redraw the slider, so ShowEditorsOn refreshes each control it shows.
    for (const PlateSliderKind& kind : PlateSliderKinds())
        static_cast<MySlider*>(Editor(kind.editor))->value = (this->*(NumberFieldOf(kind.field)->array))[i];
}

// Moves the one set of editors to the given row: hide, place, fill, show. Hiding first keeps the
// controls from being seen travelling across the list or holding the old row's values at the new
// place.
void MyPlateCanvas::ShowEditorsOn(int row)
{
    if (!IsPlate(row)) return;
    m_clipped.assign(PE_COUNT, 0);
    for (wxWindow* control : m_editors) control->Hide();
    PlaceEditors(row, false);
    FillEditors(row);
    for (size_t i = 0; i < m_editors.size(); ++i) {
        if (!InView(m_editors[i])) {
            // Marked instead of shown: the flag says that the control belongs to the open row and
            // is due back when scrolling brings it into view.
            m_clipped[i] = 1;
            continue;
        }
        m_editors[i]->Show();
        m_editors[i]->Refresh();
    }
    // Comes last because hiding a focused field above can end a number edit, and EndNumberEdit
    // looks up the stored value through selection; it must still name the row the text was typed
    // on.
    selection = row;
}

// Hiding alone would not be enough: with its clip flag still set, the control would reappear at
// the next scroll.
void MyPlateCanvas::Close(wxWindow* control)
{
    control->Hide();
    const auto at = std::find(m_editors.begin(), m_editors.end(), control);
    if (at != m_editors.end()) m_clipped[size_t(at - m_editors.begin())] = 0;
}

bool MyPlateCanvas::InView(const wxWindow* control) const
{
    // The whole control must fit. In a view 400 pixels high, a 15 pixel field at y 390 ends at 405
    // and counts as out of view. The test also works on a hidden control, which keeps its
    // position.
    return wxRect(GetClientSize()).Contains(control->GetRect());
}

// Finds a control whose state no longer fits the scroll position: clipped although in view, or
// shown although outside it. A control neither clipped nor shown is closed and does not count.
// OnPaint asks this first so that it queues no work when nothing would change.
bool MyPlateCanvas::ClipWouldChange() const
{
    for (size_t i = 0; i < m_editors.size(); ++i)
        if ((m_clipped[i] || m_editors[i]->IsShown()) && bool(m_clipped[i]) == InView(m_editors[i])) return true;
    return false;
}

// Swaps between shown and clipped and leaves closed controls closed. Running it twice at the same
// scroll position changes nothing the second time, so the call queued by a paint may follow the
// direct one from RevealRowControl.
void MyPlateCanvas::ClipEditorsToView()
{
    for (size_t i = 0; i < m_editors.size(); ++i) {
        wxWindow* control = m_editors[i];
        if (m_clipped[i] && InView(control)) {
            m_clipped[i] = 0;
            control->Show();
            control->Refresh();
        } else if (!m_clipped[i] && control->IsShown() && !InView(control)) {
            m_clipped[i] = 1;
            control->Hide();
        }
    }
}

// Prepares the editors on the first row but leaves them hidden and selection unchanged; without
// plates FillEditors returns at once and they keep their contents.
void MyPlateCanvas::LayoutEditors()
{
    m_clipped.assign(PE_COUNT, 0);
    for (wxWindow* control : m_editors) control->Hide();
    PlaceEditors(0, false);
    FillEditors(0);
}

void MyPlateCanvas::HideEditFields()
{
    for (wxWindow* control : Fields(true, false)) Close(control);
    // Cleared after the fields have closed, so that an edit ended by the hiding still finds its
    // row. RemovePlate does it the other way round because its row is about to go.
    selection = -1;
    Refresh();
}

void MyPlateCanvas::HideEditors()
{
    // Every control of the row, its two boxes too.
    for (wxWindow* control : m_editors)
        if (control) Close(control);
    selection = -1;
    Refresh();
}

// While this is true OnMouse opens no row; crossing into another row would otherwise carry off the
// very slider being dragged.
bool MyPlateCanvas::DraggingSlider() const
{
    for (const PlateSliderKind& kind : PlateSliderKinds())
        if (static_cast<MySlider*>(Editor(kind.editor))->dragging == 1) return true;
    return false;
}

// ---------------------------------------------------------------- paint

void MyPlateCanvas::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create its wxPaintDC even if it draws little, or the system keeps
    // asking for the same paint. DoPrepareDC then shifts the origin, so all drawing below uses
    // unscrolled list coordinates.
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    const int w = GetClientSize().x;
    // The extra 30 pixels make room for the add row under the last plate: three rows of 300 give a
    // virtual height of 930. AddRowAtEnd uses the same sum.
    UpdateVirtualSize(wxSize(w, count * rowHeight + 30));

    const ColourScheme& cs = g_colourScheme;
    dc.SetFont(SkinFont(8));
    const wxBitmap& removeIcon = SkinBitmaps::Get("llbuttonoff");
    const wxBitmap& moveIcon = SkinBitmaps::Get("plate_move");
    const wxBitmap& movingIcon = SkinBitmaps::Get("plate_move_mo");
    const wxBitmap& setButton = SkinBitmaps::Get("setbutton");
    const wxBitmap& file = SkinBitmaps::Get("filebutton");
    auto picture = [&](const wxBitmap& bitmap, int x, int y, bool mask) {
        if (bitmap.IsOk()) dc.DrawBitmap(bitmap, x, y, mask);
    };
    auto fill = [&](const wxColour& colour) {
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
    };
    // The text starts at fieldX whatever the rectangle is, so this suits boxes in the field column
    // alone.
    auto box = [&](const wxRect& r, const wxString& text) {
        fill(cs.Cinputbg);
        dc.DrawRectangle(r);
        dc.SetTextForeground(cs.Cinputfg);
        if (!text.empty()) dc.DrawText(text, fieldX + 3, r.y);
    };
    auto place = [&](int which, int top) {
        wxRect r = PlateEditorPlace(which, fieldX, fieldWidth, valueWidth);
        r.y += top;
        return r;
    };

    PaintAddRow(dc, count * rowHeight, w - 20, removeIcon, "Add BGPlate", w - 120);

    // The heights repeat those in PlateEditorPlace, plus the two lines for width and height; a
    // line moved there has to be moved here as well.
    static const struct
    {
        const char* text;
        int dy;
    } kLabels[] = {{"Filename", 25},  {"Thumbnail", 42},  {"Preview", 59},   {"Comments", 76},
                   {"Pos U", 93},     {"Pos V", 110},     {"Roll", 127},     {"Horiz. FoV", 144},
                   {"Real FoV", 161}, {"Cam Height", 178}, {"Multiply", 195}, {"Gamma", 212},
                   {"Width", 229},    {"Height", 246},    {"Distance", 263}};

    for (int i = 0; i < count; ++i) {
        const size_t k = size_t(i);
        const int top = i * rowHeight;
        fill(cs.CE1bg);
        dc.DrawRoundedRectangle(0, top, w - 20, 290, 5);
        picture(removeIcon, 10, top, true);
        // The highlighted icon follows moveRow, not selection, because selection is already -1
        // while a move is under way.
        picture(moveMode == 1 && i == moveRow ? movingIcon : moveIcon, valueWidth + 65, top, true);

        // The two boxes.
        fill(cs.Cinputbg);
        dc.DrawRoundedRectangle(12, top + 159, 120, 20, 5);
        dc.DrawRoundedRectangle(12, top + 181, 120, 20, 5);
        picture(setButton, 20, top + 161, false);
        picture(setButton, 20, top + 183, false);

        // The thumbnail in its frame.
        dc.SetPen(wxPen(cs.Cfg));
        dc.SetBrush(wxBrush(cs.CE1bg));
        dc.DrawRectangle(12, top + 25, 128, 128);
        picture(thumbBitmaps[k], 12, top + 25, true);

        dc.SetTextForeground(cs.Cfg);
        dc.DrawText("Apply to Maps", 36, top + 162);
        dc.DrawText("Apply to Plate", 36, top + 184);
        for (const auto& label : kLabels) dc.DrawText(label.text, fieldX - 60, top + label.dy);

        // Shortened for the picture alone; the array keeps the full text and FillEditors puts all
        // of it into the field.
        box(place(PE_FILE, top), files[k].Left(20));
        box(place(PE_THUMB, top), thumbs[k].Left(20));
        box(place(PE_PREVIEW, top), previews[k].Left(20));
        box(place(PE_COMMENT, top), comments[k].Left(20));
        for (const NumberField& f : kNumberFields) box(place(f.editor, top), DecimalText((this->*f.array)[k]));
        box(wxRect(fieldX, top + 229, valueWidth, kFieldHeight), wxString::Format("%i", width[k]));
        box(wxRect(fieldX, top + 246, valueWidth, kFieldHeight), wxString::Format("%i", height[k]));

        // The sliders as the sliders themselves draw them.
        for (const PlateSliderKind& kind : PlateSliderKinds()) {
            const wxRect track = place(kind.editor, top);
            fill(cs.Cinputbg);
            dc.DrawRectangle(track);
            const double value = (this->*(NumberFieldOf(kind.field)->array))[k];
            wxRect bar;
            // False means there is no bar to draw, and the empty track painted just before stays
            // visible.
            if (!slider::BarRect(kind.style, slider::FractionFromValue(value, kind.offset, kind.scale), track.width,
                                 track.height, bar))
                continue;
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(wxBrush(kSliderBar));
            // The bar was computed from the track's width and height alone, so it is relative to
            // the track and has to be shifted to the track's place in the list.
            bar.Offset(track.GetPosition());
            dc.DrawRectangle(bar);
        }

        // The file buttons.
        const wxRect fileButtonPlace = place(PE_FILE_BUTTON, top);
        fill(cs.Cinputbg);
        dc.DrawRectangle(fileButtonPlace);
        dc.DrawRectangle(place(PE_THUMB_BUTTON, top));
        picture(file, fileButtonPlace.x, fileButtonPlace.y, false);
        picture(file, fileButtonPlace.x, place(PE_THUMB_BUTTON, top).y, true);
        picture(file, fileButtonPlace.x, place(PE_PREVIEW_BUTTON, top).y, true);
    }

    // relayout is a request served once: the editors move to their new places and the flag drops.
    // With no selected plate it stays set for a later paint.
    if (relayout == 1 && HasSelectedPlate()) {
        PlaceEditors(selection, false);
        relayout = 0;
    }
    if (OpenRow() >= 0) PaintOpenRowMark(dc, wxRect(0, OpenRow() * rowHeight, w - 20, 290), cs.CE1bg);
    PaintFocusMark(dc);
    // A scroll repaints: the open row's controls follow it into and out of view,
    // once the paint is over.
    if (ClipWouldChange()) CallAfter([this] { ClipEditorsToView(); });
}

// ---------------------------------------------------------------- mouse

void MyPlateCanvas::OnMouse(wxMouseEvent& event)
{
    // A scroll position of -1 leaves that direction alone. Scrolling up stops at the top: from 25
    // it goes to 15, from 4 to 0. The handler goes on afterwards, so the position below is worked
    // out from the scrolled view and the row now under the pointer can open.
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        int x = 0, y = 0;
        GetViewStart(&x, &y);
        if (event.GetWheelRotation() < 0) Scroll(-1, y + 10);
        else if (event.GetWheelRotation() > 0) Scroll(-1, y > 10 ? y - 10 : 0);
    }
    if (DraggingSlider()) return;

    const wxPoint p = CalcUnscrolledPosition(event.GetPosition());
    RowHit hit;
    if (!HitRow(p, rowHeight, hit)) {
        // Past the top or left edge of the unscrolled list. A move goes on:
        // the pointer leaves the list on its way to the plate view.
        hit.row = 0;
        hit.dy = p.y;
    }
    const int row = hit.row;
    const int dy = hit.dy;

    // The second press of a quick pair arrives as a double click and not as LeftDown, so both are
    // accepted and m_clicks decides whether this one may act.
    const bool pressOrDoubleClick = event.LeftDown() || event.ButtonDClick();
    const bool acts = pressOrDoubleClick && m_clicks.MayAct(event.LeftDClick());

    // Skipped during a move, so crossing the list then opens and adds no row, yet the spots
    // further down still answer: a press on the move icon is what ends the move.
    if (moveMode == 0) {
        if (row >= count) {
            if (!pressOrDoubleClick) return;
            if (acts && PlateSpotAt(p.x, dy, true, fieldX, fieldWidth, valueWidth) == PlateSpot::Add) {
                m_clicks.Acted();
                AddRowAtEnd();
            }
            PropagateToParent(event);
            return;
        }
        // Rows open under the pointer on anything but a left press, which
        // acts on the row the pointer opened, unless keys opened another
        // since. A pointer resting while keys are used opens none.
        const bool afterKeys = KeysSteerRows();
        if (row != selection && !PointerRestsSinceKeys(event) && (!event.LeftDown() || afterKeys)) {
            ShowEditorsOn(row);
            Refresh();
        }
    }

    if (!acts) return;
    switch (PlateSpotAt(p.x, dy, false, fieldX, fieldWidth, valueWidth)) {
    case PlateSpot::Remove:
        if (HasSelectedPlate()) {
            m_clicks.Acted();
            // The row removed is the selected one, not the row computed from this press, which is
            // why a selected plate is required first.
            RemoveOpenRow();
        }
        break;
    case PlateSpot::FileColumn:
        m_clicks.Acted();
        Post(ID_PLATE_ROW_CLICKED);
        break;
    case PlateSpot::Move:
        m_clicks.Acted();
        Post(ID_PICK_POSITION);
        break;
    default:
        break;
    }
}

void MyPlateCanvas::AddRowAtEnd()
{
    AddPlate(PlateRecord());
    // The virtual height must grow before ScrollToEnd, since a window cannot scroll past its
    // virtual size and the paint that would set it has not run yet.
    UpdateVirtualSize(wxSize(kAddWidth, count * rowHeight + 30));
    Refresh();
    ScrollToEnd(count * rowHeight + 30);
    // Sent in addition to the notice AddPlate posts, so the owner can tell a row added by a press
    // here from one added through AddPlate directly.
    Post(ID_PLATE_ADDED);
}

void MyPlateCanvas::RemoveOpenRow()
{
    RemovePlate(selection);
    ClearBackground();
    Refresh();
    Post(ID_LIST_CHANGED);
}

// A press on the list hands the focus to its first field, which may sit on a
// row scrolled out of view; the scrolled window would then jump to it and move
// the rows under the pointer. The list places its fields itself.
void MyPlateCanvas::OnChildFocus(wxChildFocusEvent&) {}

// ---------------------------------------------------------------- keys

// After a removal the selection stays on a closed row.
int MyPlateCanvas::OpenRow() const
{
    // The U field stands for the whole row: shown, or hidden merely by scrolling, it means the row
    // is open. Testing IsShown alone would report a row scrolled out of view as closed.
    return HasSelectedPlate() && (uEdit->IsShown() || m_clipped[PE_U]) ? selection : -1;
}

// At least one, so that paging moves on even in a low window: with rows of 300, a view of 250
// would give 0 and becomes 1, and a view of 700 gives 2.
int MyPlateCanvas::RowsAPage() const { return std::max(1, GetClientSize().y / rowHeight); }

std::vector<wxWindow*> MyPlateCanvas::RowControls() const
{
    // The boxes stand left of the fields of their lines.
    static const int kShownOrder[PE_COUNT] = {
        PE_FILE,          PE_FILE_BUTTON,       PE_THUMB,          PE_THUMB_BUTTON,     PE_PREVIEW,
        PE_PREVIEW_BUTTON, PE_COMMENT,          PE_U,              PE_U_SLIDER,         PE_V,
        PE_V_SLIDER,      PE_ROLL,              PE_ROLL_SLIDER,    PE_HFOV,             PE_HFOV_SLIDER,
        PE_APPLY_TO_MAPS, PE_REAL_HFOV,         PE_REAL_HFOV_SLIDER, PE_APPLY_TO_PLATE, PE_CAM_HEIGHT,
        PE_CAM_HEIGHT_SLIDER, PE_MULTIPLY,      PE_MULTIPLY_SLIDER, PE_GAMMA,           PE_GAMMA_SLIDER,
        PE_DISTANCE,
    };
    // The order of the table is the order of the result. It has to name each editor once: an entry
    // left out would become 0 and put the first editor in the list a second time.
    std::vector<wxWindow*> controls;
    for (int which : kShownOrder) controls.push_back(Editor(which));
    return controls;
}

// Tells a control waiting outside the view from one that is closed. A window that is not one of
// the editors gives false.
bool MyPlateCanvas::HiddenByScroll(const wxWindow* control) const
{
    const auto at = std::find(m_editors.begin(), m_editors.end(), control);
    return at != m_editors.end() && m_clipped[size_t(at - m_editors.begin())];
}

void MyPlateCanvas::RevealRowControl(wxWindow* control)
{
    ListCanvas::RevealRowControl(control);
    // At once, not after the scroll's paint: a hidden control takes no focus.
    ClipEditorsToView();
}

void MyPlateCanvas::OpenRowByKey(int row, wxWindow* focused)
{
    // The focused control's position in m_editors tells which line of the new row to bring into
    // view, so going from row to row by key stays in the same field.
    const auto at = std::find(m_editors.begin(), m_editors.end(), focused);
    const int top = row * rowHeight;
    // Scrolled first: the editors are placed and clipped from the new view.
    if (at != m_editors.end()) {
        // GetBottom is the last pixel inside the rectangle, so one is added for the end: the U
        // field at 93 with height 15 has its bottom at 107 and ends at 108.
        const wxRect place = PlateEditorPlace(int(at - m_editors.begin()), fieldX, fieldWidth, valueWidth);
        ScrollIntoView(top + place.y, top + place.GetBottom() + 1);
    } else {
        // Without a focused editor the top of the row is what counts; a row taller than the window
        // is asked for only as far as the window reaches.
        ScrollIntoView(top, top + std::min(rowHeight, GetClientSize().y));
    }
    ShowEditorsOn(row);
    // Hidden for the move, the focused editor lost the focus.
    GiveFocusBack(focused);
    Refresh();
}

// ---------------------------------------------------------------- fields

void MyPlateCanvas::OnTextField(wxCommandEvent& event)
{
    // Without a selected plate there is no row to write to, so the text is ignored.
    if (!HasSelectedPlate()) return;
    const size_t s = size_t(selection);
    auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    const wxString text = field ? KeepSetFileTextIn(field) : event.GetString();
    bool posts = false;
    switch (event.GetId()) {
    case ID_PLATE_FILE: files[s] = text; posts = true; break;
    case ID_PLATE_THUMB: thumbs[s] = text; posts = true; break;
    case ID_PLATE_PREVIEW: previews[s] = text; break;
    case ID_PLATE_COMMENT: comments[s] = text; break;
    default: return;
    }
    if (!posts) return;
    // Queued, so the owner hears of it after this handler has returned. wxQueueEvent takes over
    // the heap object, which must not be used or deleted afterwards. The integer marks a change
    // typed in the row, which a receiver can tell from other list changes.
    auto* notice = new wxCommandEvent(wxEVT_BUTTON, ID_PLATES_CHANGED);
    notice->SetEventObject(this);
    notice->SetInt(kPlateEditedInRow);
    wxQueueEvent(this, notice);
}

void MyPlateCanvas::OnNumberField(wxCommandEvent& event)
{
    const NumberField* field = NumberFieldOf(EditorOfId(event.GetId()));
    const FieldReading read = ReadFieldNumber(event.GetString());
    // Runs at each change of the text, so half-typed input is normal: an unreadable text leaves
    // the array as it was. Any other fault still stores read.value, and the message waits for
    // EndNumberEdit.
    if (!field || !HasSelectedPlate() || read.fault == FieldNumberFault::Unreadable) return;
    const int s = selection;
    const double value = read.value;
    (this->*field->array)[size_t(s)] = value;
    if (!plateView) return;
    // Done for all number fields, even those without a setter, so the view's current plate follows
    // the row being edited. Typing 1.5 into Gamma on row 2 makes plate 2 current, calls
    // SetPlateGamma(2, 1.5) and repaints.
    plateView->currentPlate = s;
    if (field->setter) (plateView->*field->setter)(unsigned(s), value);
    // False leaves the background unerased, which avoids flicker while values change quickly.
    if (field->effect != CURRENT_ONLY) plateView->Refresh(false);
}

void MyPlateCanvas::EndNumberEdit(int which)
{
    const NumberField* number = NumberFieldOf(which);
    // Hiding or destroying a field can bring the control here after the row has closed or while
    // the canvas is going away; in both cases no stored value remains to compare with.
    if (!number || !HasSelectedPlate() || IsBeingDeleted()) return;
    auto* field = static_cast<wxTextCtrl*>(Editor(which));
    // OnNumberField has already stored whatever it could read, so the array holds the value that
    // counts. If the field still says abc over a stored 0.5, the texts differ and a message is
    // made; if they match, the message is empty.
    const wxString stored = DecimalText((this->*number->array)[size_t(selection)]);
    const wxString text = field->GetValue();
    // Told once the focus has settled, never from inside its change.
    ShowKeptValue(field, stored,
                  text == stored ? wxString() : FieldNumberMessage(text, ReadFieldNumber(text), kFieldNumberLimit, stored));
}

// ---------------------------------------------------------------- commands

void MyPlateCanvas::OnPickPosition(wxCommandEvent& event)
{
    // A toggle: the first press starts a move of the selected plate, the next one ends it. EndMove
    // sets moveRow back to -1, so the value taken here lasts only when a move starts.
    moveRow = selection;
    if (moveMode == 1) {
        EndMove();
    } else {
        moveMode = 1;
        if (plateView) {
            plateView->editMode = 1;
            plateView->currentPlate = selection;
        }
    }
    // Must come after moveRow and the view's current plate have been taken from selection, because
    // closing the fields sets selection to -1.
    HideEditFields();
    PropagateToParent(event);
}

void MyPlateCanvas::EndMove()
{
    // Makes a second call harmless: the position is copied back once for each move.
    if (moveMode != 1) return;
    moveMode = 0;
    moveRow = -1;
    Refresh();
    if (!plateView) return;
    plateView->editMode = -1;
    // The plate the view moved, which need not be the one added last.
    const int moved = plateView->currentPlate;
    PlatePlacement placed;
    if (IsPlate(moved) && plateView->Placement(unsigned(moved), placed)) {
        // The position alone is taken over; roll and field of view in the list stay as they are,
        // unlike in CopyDraggedPlate. If the view has no placement for the plate, the old position
        // stays too.
        u[size_t(moved)] = placed.u;
        v[size_t(moved)] = placed.v;
    }
    // Reset after the index has been used: it is the sole record here of which plate the view
    // moved.
    plateView->currentPlate = -1;
}

// The list does not import anything itself: like the two match commands below, the button becomes
// a notice for the owner.
void MyPlateCanvas::OnImport(wxCommandEvent&) { Post(ID_PLATE_IMPORT); }

void MyPlateCanvas::OnMatchMaps(wxCommandEvent&) { Post(ID_PLATE_MATCH_MAPS); }

void MyPlateCanvas::OnMatchPlate(wxCommandEvent&) { Post(ID_PLATE_MATCH_PLATE); }

void MyPlateCanvas::OnLoadThumb(wxCommandEvent&) { ChooseThumbOrPreview(true); }

void MyPlateCanvas::OnLoadPreview(wxCommandEvent&) { ChooseThumbOrPreview(false); }

void MyPlateCanvas::ChooseThumbOrPreview(bool thumb)
{
    const wxString title = thumb ? "Load Thumb" : "Load Preview";
    FileRequest request;
    request.title = title;
    request.wildcard = "all files (*.*)|*.*";
    const wxString chosen = ChooseFile(this, request);
    // The selection is tested after the file dialog has closed, since the row may have changed
    // while it was open; an empty result means that nothing was chosen.
    if (chosen.empty() || !HasSelectedPlate()) return;
    const size_t s = size_t(selection);
    // The set keeps the bare name and finds the file in its own folder, so
    // one from elsewhere is copied there (asking before it replaces a file).
    wxString path, name;
    // Ready alone goes on to change the row. Declined ends quietly because the user made that
    // choice, and a failure with an empty name ends without a message here, as there would be no
    // target file to show in it.
    switch (BringIntoFolder(this, plateFolder, chosen, path, name)) {
    case BringOutcome::Ready: break;
    case BringOutcome::Declined: return;
    case BringOutcome::Failed:
        if (!name.empty())
            ShowError(this,
                      wxString::Format("The %s could not be copied to\n%s", thumb ? "thumbnail" : "preview",
                                       JoinPath(plateFolder, name)),
                      title);
        return;
    }
    // The open row's field shows the new name; written without its text
    // handler, which would tell the owner of an edit the user did not type.
    if (thumb) {
        thumbs[s] = name;
        thumbEdit->ChangeValue(name);
        // The thumbnail is the one picture the row shows, so it is loaded again here from the file
        // in the set folder; for a preview the name is enough.
        thumbBitmaps[s] = MakeSquareThumb(path, 128);
    } else {
        previews[s] = name;
        previewEdit->ChangeValue(name);
    }
    Refresh();
}
