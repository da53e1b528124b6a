// The object preview and its dialog: the mesh drawn from the same points the
// export writes, the slider and field pairs that keep each other in step, and
// the export that writes only names it may write.
#include "views3d/ObjectView.h"

#include "sets/Paths.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/DialogKeys.h"
#include "widgets/EventPassing.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"
#include "widgets/WindowPlacement.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <GL/gl.h>

namespace {

// Draws the object mesh with OpenGL and runs the dialog that shapes and exports it. The numbers
// that shape the mesh live in the canvas; each has a slider and a text field, and PairOf ties the
// three together. Whichever control changes, the value ends up passing through OnValueText, which
// stores it, moves the slider and asks for a redraw. Start must follow construction, because the
// constructor leaves the view's values at zero and the file names empty. OnExport reads the same
// canvas values that the drawing uses and closes the dialog only after both files are written.
const double kMeshScale = 15.0;
// Must stay below the mesh scale: at 15 the line would fall on the mesh's own horizon edge.
const double kHorizonRadius = 14.9;

} // namespace

wxString CutValueText(double value, size_t keep)
{
    const wxString text = FloatDecimalText(value);
    const size_t point = text.find('.');
    // The cut may drop decimals but no digit of the whole part: "12345.000000" has its point at
    // index 5, so a keep of 4 grows to 5 and the text cannot shrink to 1234.
    if (point != wxString::npos && point > keep) keep = point;
    return text.Left(keep);
}

GLOBJCanvas::GLOBJCanvas(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name)
    : LookAroundCanvas(parent, id, std::move(image), pos, size, style, name)
{
}

void GLOBJCanvas::SetUpGL()
{
    // Holds only until the first draw, as BeginLook sets the frustum again with its own far plane.
    SetFrustum(20.0);
    // DrawScene sends its cells in grid order, not by distance, so the depth buffer decides which
    // one hides another.
    glEnable(GL_DEPTH_TEST);
}

void GLOBJCanvas::DrawGL()
{
    BeginLook(200.0);
    // Coming after the turns in the matrix product, this shift reaches the mesh before them. The
    // eye therefore stands viewDistance above the ground centre, and pitch and yaw turn the view
    // about the eye, not about the mesh.
    glTranslated(0.0, 0.0, -viewDistance);
    DrawScene();
    glLoadIdentity();
}

void GLOBJCanvas::DrawScene()
{
    // The points the export writes, so the preview shows what the file holds.
    const std::vector<ObjectMeshPoint> mesh = ObjectMesh(Shape());
    const int n = kObjectMeshCells;
    // The same row and column order as the export's index, but counted from 0: row 1, column 0 is
    // point 65 here and 66 in the file.
    const auto at = [&mesh, n](int i, int j) -> const ObjectMeshPoint& { return mesh[size_t(i * (n + 1) + j)]; };
    const auto corner = [&](int i, int j, bool textured) {
        const ObjectMeshPoint& p = at(i, j);
        // A vertex takes the texture coordinate current at its call, so this has to come first.
        if (textured) glTexCoord2d(p.u, p.v);
        glVertex3d(kMeshScale * p.x, kMeshScale * p.y, kMeshScale * p.z);
    };

    // The cells sit a little behind their edges, so the wire frame drawn at
    // the same depth shows whole rather than in dashes.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    // Must be set on each draw: the grey of the horizon line is still current from the draw before
    // and would tint the picture in GL's default texture mode.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            corner(i, j, true);
            corner(i, j + 1, true);
            corner(i + 1, j + 1, true);
            corner(i + 1, j, true);
        }
    }
    glEnd();
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The cells' wire frame over the picture.
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0.5f, 0.5f, 0.5f, 0.25f);
    glLineWidth(1.0f);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // A line loop closes on its own first corner, so each cell needs its own begin and
            // end, while the quads above share one pair.
            glBegin(GL_LINE_LOOP);
            corner(i, j, false);
            corner(i, j + 1, false);
            corner(i + 1, j + 1, false);
            corner(i + 1, j, false);
            glEnd();
        }
    }

    // The horizon, just inside the dome.
    glColor4f(0.7f, 0.7f, 0.7f, 0.5f);
    glLineWidth(3.0f);
    glBegin(GL_LINE_LOOP);
    // The last point falls on the first, so the segment with which the loop closes itself has
    // practically no length.
    for (int J = 0; J <= n; ++J) {
        const double a = 2.0 * M_PI * J / n;
        glVertex3d(kHorizonRadius * std::cos(a), kHorizonRadius * std::sin(a), 0.0);
    }
    glEnd();
}

// The sliders report through button events, which is why they stand among the buttons here. The
// standard OK and exit ids reach the same handlers as the dialog's own two buttons.
wxBEGIN_EVENT_TABLE(MyObjectDialog, wxDialog)
    EVT_BUTTON(wxID_EXIT, MyObjectDialog::OnCancel)
    EVT_BUTTON(ID_OBJ_CANCEL, MyObjectDialog::OnCancel)
    EVT_BUTTON(ID_OBJ_EXPORT, MyObjectDialog::OnExport)
    EVT_BUTTON(wxID_OK, MyObjectDialog::OnExport)
    EVT_BUTTON(ID_OBJ_SLIDE_HORIZON, MyObjectDialog::OnSlider)
    EVT_BUTTON(ID_OBJ_BULGE_GROUND, MyObjectDialog::OnSlider)
    EVT_BUTTON(ID_OBJ_VIEW_HEIGHT, MyObjectDialog::OnSlider)
    EVT_BUTTON(ID_OBJ_PERSP_SCALE, MyObjectDialog::OnSlider)
    EVT_TEXT(ID_OBJ_SLIDE_HORIZON_TEXT, MyObjectDialog::OnValueText)
    EVT_TEXT(ID_OBJ_BULGE_GROUND_TEXT, MyObjectDialog::OnValueText)
    EVT_TEXT(ID_OBJ_VIEW_HEIGHT_TEXT, MyObjectDialog::OnValueText)
    EVT_TEXT(ID_OBJ_PERSP_SCALE_TEXT, MyObjectDialog::OnValueText)
    EVT_TEXT(ID_OBJ_FILE_NAME, MyObjectDialog::OnFileNameText)
    EVT_PAINT(MyObjectDialog::OnPaint)
wxEND_EVENT_TABLE()

MyObjectDialog::MyObjectDialog(wxWindow* parent, wxWindowID id, ImagePtr image, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    const ColourScheme& c = g_colourScheme;
    SetBackgroundColour(c.Cinputbg);
    // Like the controls below, a child window that the dialog destroys; the members are plain
    // pointers and must not be deleted.
    canvas = new GLOBJCanvas(this, wxID_ANY, std::move(image), wxPoint(20, 20), wxSize(500, 250), 0, "3DView");

    AddLabel("Slide Horizont", wxPoint(30, 300));
    AddLabel("Bulge Ground", wxPoint(30, 317));
    AddLabel("View Height", wxPoint(530, 20));
    AddLabel("Persp Scale", wxPoint(30, 334));
    // The fields are made before the sliders because each slider is handed its field.
    slideText = AddValueText(ID_OBJ_SLIDE_HORIZON_TEXT, wxPoint(120, 300));
    bulgeText = AddValueText(ID_OBJ_BULGE_GROUND_TEXT, wxPoint(120, 317));
    perspText = AddValueText(ID_OBJ_PERSP_SCALE_TEXT, wxPoint(120, 334));
    heightText = AddValueText(ID_OBJ_VIEW_HEIGHT_TEXT, wxPoint(530, 37));
    // S runs to 1 at most: beyond it the horizon would take a negative v.
    slideSlider = AddSlider(ID_OBJ_SLIDE_HORIZON, wxPoint(172, 300), 250, slideText, 0.001, 0.999, 0);
    bulgeSlider = AddSlider(ID_OBJ_BULGE_GROUND, wxPoint(172, 317), 250, bulgeText, 0.0, 1.0, 0);
    // The upper end, 15, equals the mesh scale, so the slider can lift the eye as far as the drawn
    // zenith. The field takes larger numbers.
    heightSlider = AddSlider(ID_OBJ_VIEW_HEIGHT, wxPoint(582, 37), 138, heightText, 0.0, 15.0, 1);
    perspSlider = AddSlider(ID_OBJ_PERSP_SCALE, wxPoint(172, 334), 250, perspText, 0.0, 1.0, 0);

    fileNameText = new wxTextCtrl(this, ID_OBJ_FILE_NAME, wxEmptyString, wxDefaultPosition, wxSize(300, 20),
                                  wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    wxFont bold = SkinFont(12);
    // A local copy, so the bold weight does not reach other users of the skin's font.
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    fileNameText->SetFont(bold);
    fileNameText->SetForegroundColour(c.Cinputfg);
    fileNameText->SetBackgroundColour(c.COk);
    const wxBitmap& ok = SkinBitmaps::Get("butok");
    const wxBitmap& cancel = SkinBitmaps::Get("butcancel");
    const wxSize fallback(22, 22); // a missing skin still leaves a button to press
    okButton = new ApplyButton(this, ID_OBJ_EXPORT, ok, SkinBitmaps::Get("butok_mo"), 0, wxDefaultPosition,
                               ok.IsOk() ? ok.GetSize() : fallback);
    okButton->SetBackgroundColour(c.COk);
    cancelButton = new ApplyButton(this, ID_OBJ_CANCEL, cancel, SkinBitmaps::Get("butcancel_mo"), 0,
                                   wxDefaultPosition, cancel.IsOk() ? cancel.GetSize() : fallback);
    cancelButton->SetBackgroundColour(c.COk);
    InstallDialogKeys(this, okButton, cancelButton);
    // The name and the buttons sit on the strip the paint draws along the
    // bottom of the client area, wherever the window manager puts that.
    LayOutOnEverySize(this, [this] {
        const wxSize client = GetClientSize();
        // Four pixels below the top of the strip, which OnPaint starts at client.y - 30; the two
        // offsets belong together. In a client 800 wide the field spans 350 to 650, with cancel at
        // 710 and OK at 760.
        const int y = client.y - 26;
        fileNameText->Move(client.x - 450, y);
        okButton->Move(client.x - 40, y);
        cancelButton->Move(client.x - 90, y);
        // The strip is drawn relative to the client size, so after a resize its old place has to
        // be painted over as well.
        Refresh();
    });
}

void MyObjectDialog::AddLabel(const wxString& text, const wxPoint& pos)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(8));
    label->SetForegroundColour(g_colourScheme.Cfg);
    label->SetBackgroundColour(g_colourScheme.Cbg);
}

wxTextCtrl* MyObjectDialog::AddValueText(wxWindowID id, const wxPoint& pos)
{
    // A value given here raises no text event; Start writes the fields.
    auto* text = new wxTextCtrl(this, id, "0.0", pos, wxSize(50, 15), wxBORDER_NONE, wxDefaultValidator, "text");
    text->SetFont(SkinFont(8));
    text->SetForegroundColour(g_colourScheme.Cinputfg);
    text->SetBackgroundColour(g_colourScheme.Cinputbg);
    return text;
}

MySlider* MyObjectDialog::AddSlider(wxWindowID id, const wxPoint& pos, int width, wxTextCtrl* text, double offset,
                                    double scale, int style)
{
    auto* slider = new MySlider(this, id, wxNullBitmap, pos, wxSize(width, 15), wxBORDER_NONE, wxDefaultValidator,
                                "button");
    slider->SetBackgroundColour(g_colourScheme.Cinputbg);
    slider->barColour = {60, 110, 60};
    slider->label = text;
    slider->offset = offset;
    slider->scale = scale;
    slider->style = style;
    // The low end of the range, until Start writes the fields and their handlers set the real
    // value.
    slider->value = offset;
    return slider;
}

void MyObjectDialog::Start(const wxString& folder, const wxString& mapFile, const std::vector<wxString>& ownFiles,
                           double distance)
{
    setFolder = folder;
    mapFileName = mapFile;
    setFiles = ownFiles;
    // A map "sky.tiff" proposes "sky_OBJ.obj", whose material is "sky_OBJ.mtl".
    objectFileName = DefaultObjectName(mapFile);
    confirmed = 0;
    // Each write runs the field's handler, which sets the view and the slider.
    bulgeText->SetValue("0.0");
    perspText->SetValue("0.0");
    // Gives "0.50", which the handler reads back as S 0.5.
    slideText->SetValue(CutValueText(0.5, 4));
    // The whole height: a set 12345 high is seen from 12345.
    heightText->SetValue(DecimalText(distance));
    fileNameText->SetValue(objectFileName);
}

// Hands out a pointer into the canvas, so writing through it changes the view's value at once. On
// false the pair is left unset and must not be used. A keep of 8 holds a value such as "0.123456"
// with all six decimals; the height keeps 4, as in "12.3".
bool MyObjectDialog::PairOf(wxWindowID id, ValuePair& pair)
{
    switch (id) {
    case ID_OBJ_SLIDE_HORIZON:
    case ID_OBJ_SLIDE_HORIZON_TEXT: pair = {slideSlider, slideText, &canvas->slideHorizon, 8}; return true;
    case ID_OBJ_BULGE_GROUND:
    case ID_OBJ_BULGE_GROUND_TEXT: pair = {bulgeSlider, bulgeText, &canvas->bulgeGround, 8}; return true;
    case ID_OBJ_VIEW_HEIGHT:
    case ID_OBJ_VIEW_HEIGHT_TEXT: pair = {heightSlider, heightText, &canvas->viewDistance, 4}; return true;
    case ID_OBJ_PERSP_SCALE:
    case ID_OBJ_PERSP_SCALE_TEXT: pair = {perspSlider, perspText, &canvas->perspScale, 8}; return true;
    default: return false;
    }
}

// Writing the field sets off OnValueText, which stores the shortened number in the view and the
// slider: a height of 12.3456 becomes 12.3 in all three. It ends there, because OnValueText never
// writes the field.
void MyObjectDialog::OnSlider(wxCommandEvent& event)
{
    ValuePair pair;
    if (!PairOf(event.GetId(), pair)) return;
    *pair.value = pair.slider->value;
    // The value is read back from the shortened text through its handler.
    pair.text->SetValue(CutValueText(pair.slider->value, pair.keep));
}

void MyObjectDialog::OnValueText(wxCommandEvent& event)
{
    ValuePair pair;
    if (!PairOf(event.GetId(), pair)) return;
    *pair.value = LeadingDecimal(event.GetString());
    // A typed number is not limited here. ObjectMesh limits its own copy of S, so the field may
    // say 2 while the mesh is built with 1.
    pair.slider->value = *pair.value;
    pair.slider->Refresh();
    // No background erase is needed, since BeginLook clears the whole picture before drawing.
    canvas->Refresh(false);
}

// Takes the text as typed, without a check; OnExport tests it, so a half-typed name raises no
// message.
void MyObjectDialog::OnFileNameText(wxCommandEvent& event) { objectFileName = event.GetString(); }

void MyObjectDialog::OnCancel(wxCommandEvent& event)
{
    confirmed = 0;
    CloseDialog(event);
}

// Passes three gates in order: the name, leave to replace each file, and the write. A stop at any
// of them returns with the dialog open and confirmed untouched, so the user can change the name
// and try again.
void MyObjectDialog::OnExport(wxCommandEvent& event)
{
    const ObjectNameCheck check = CheckObjectName(objectFileName, setFiles);
    if (check != ObjectNameCheck::Usable) {
        ShowError(this, ObjectNameMessage(check, objectFileName), "Object Map");
        return;
    }
    // Both files are cleared before either is written; a no for the object skips the question for
    // the material.
    if (!MayReplaceInSetFolder(this, JoinPath(setFolder, objectFileName)) ||
        !MayReplaceInSetFolder(this, JoinPath(setFolder, MaterialFileName(objectFileName))))
        return;
    // The mesh comes from the values alone, drawn or not.
    const ObjectFilesWritten written = WriteObjectFiles(setFolder, objectFileName, mapFileName, canvas->Shape());
    if (written != ObjectFilesWritten::Both) {
        ShowError(this, ObjectWriteMessage(written, setFolder, objectFileName), "Object Map");
        return;
    }
    confirmed = 1;
    CloseDialog(event);
}

void MyObjectDialog::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create this object even if it draws little, or the window may go on
    // asking to be painted.
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(g_colourScheme.Cbg));
    dc.Clear();
    dc.SetBrush(wxBrush(g_colourScheme.COk));
    dc.SetPen(wxPen(g_colourScheme.COk));
    // Width and height run far past the client's edge, so only the upper left corner shows as
    // rounded. At 800 wide the strip starts at 300 and would end at 1120; what is seen is 500 by
    // 30.
    dc.DrawRoundedRectangle(client.x - 500, client.y - 30, client.x + 20, client.y + 20, 10);
}
