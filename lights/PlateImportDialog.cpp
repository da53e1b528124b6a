// The plate import dialog: loading, the EXIF field of view, the thumbnail and
// preview, and the files OK writes into the set folder.
#include "lights/PlateImportDialog.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "imaging/PlateImages.h"
#include "imaging/Thumbnails.h"
#include "sets/Paths.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/Checkbox.h"
#include "widgets/DialogKeys.h"
#include "widgets/DialogPaint.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/FieldText.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"
#include "widgets/WindowPlacement.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>

#include <algorithm>
#include <tuple>
#include <vector>

// Lets the user bring one plate image into a set: LoadPlate reads the file, fills the fields and
// makes the thumbnail, and OK writes the chosen preview, thumbnail and plate copy into the set
// folder. Setting a field's text in code fires the same handler as typing does, and so updates the
// members too. The plate and thumbnail images live until EndDialog releases them, so WriteFiles
// has to run before it. OK and Cancel both finish through EndDialog, which records whether the
// import was confirmed.
wxBEGIN_EVENT_TABLE(MyPlateImportDialog, wxDialog)
    EVT_BUTTON(wxID_OK, MyPlateImportDialog::OnOK)
    EVT_BUTTON(ID_PLATE_IMPORT_CANCEL, MyPlateImportDialog::OnCancel)
    EVT_BUTTON(ID_PLATE_IMPORT_MAKE_THUMB, MyPlateImportDialog::OnMakeThumbBox)
    EVT_BUTTON(ID_PLATE_IMPORT_MAKE_PREVIEW, MyPlateImportDialog::OnMakePreviewBox)
    EVT_BUTTON(ID_PLATE_IMPORT_VIEW, MyPlateImportDialog::OnViewClicked)
    EVT_BUTTON(ID_PLATE_IMPORT_FOV_SLIDER, MyPlateImportDialog::OnFovSlider)
    EVT_TEXT(ID_PLATE_IMPORT_SIZE, MyPlateImportDialog::OnSizeText)
    EVT_TEXT(ID_PLATE_IMPORT_FOV, MyPlateImportDialog::OnFovText)
    EVT_TEXT(ID_PLATE_IMPORT_DISTANCE, MyPlateImportDialog::OnDistanceText)
    EVT_TEXT(ID_PLATE_IMPORT_THUMB_NAME, MyPlateImportDialog::OnThumbNameText)
    EVT_TEXT(ID_PLATE_IMPORT_PREVIEW_NAME, MyPlateImportDialog::OnPreviewNameText)
    EVT_COMBOBOX(ID_PLATE_IMPORT_THUMB_FORMAT, MyPlateImportDialog::OnThumbFormat)
    EVT_COMBOBOX(ID_PLATE_IMPORT_PREVIEW_FORMAT, MyPlateImportDialog::OnPreviewFormat)
    EVT_PAINT(MyPlateImportDialog::OnPaint)
wxEND_EVENT_TABLE()

namespace {

// Side of the thumbnail picture in pixels. The size field starts with the same number as a text of
// its own, so a change here needs one there.
const int kThumbSide = 128;

wxBitmap GreyPicture(int side)
{
    wxImage grey(side, side);
    grey.SetRGB(wxRect(0, 0, side, side), 30, 30, 30);
    return wxBitmap(grey, 24);
}

} // namespace

// Builds the controls but loads no plate; LoadPlate does that and needs them all. The order
// counts: the format labels come before the popups that show them, and the field of view's text
// field before the slider that is given it as its label.
MyPlateImportDialog::MyPlateImportDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The position in this array is the format number: the popups' selection, m_thumbFormat and
    // m_previewFormat hold it, and WriteFiles passes it to LdrExtension and LdrFormatToFif. Their
    // numbering has to agree with this order.
    const char* const formats[] = {"jpeg", "png", "TARGA", "tiff"};
    for (int i = 0; i < 4; ++i) {
        const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFormat(formats[i]);
        const char* description = FreeImage_GetFIFDescription(fif);
        const char* extensions = FreeImage_GetFIFExtensionList(fif);
        // FreeImage returns null texts for a format it does not know; the label is then the bare
        // name with empty brackets, as in "tiff ()".
        m_formatLabels[i] = wxString::Format("%s (%s)", description ? description : formats[i],
                                             extensions ? extensions : "");
    }
    ImagePtr black = NewImage(FIT_BITMAP, kThumbSide, kThumbSide, 32);
    m_thumbImage = std::move(black);

    const ColourScheme& cs = g_colourScheme;
    SetBackgroundColour(cs.Cbg);
    // The buttons' row is taken from the client area, again whenever the
    // window manager gives the window its frame.
    m_okButton = AddDialogButton(this, wxID_OK, "butok", "butok_mo", wxPoint(0, 0));
    m_cancelButton = AddDialogButton(this, ID_PLATE_IMPORT_CANCEL, "butcancel", "butcancel_mo", wxPoint(0, 0));
    // Both buttons are created at 0, 0 and get their place here. A client area of 520 by 480 puts
    // OK at 485, 452 and Cancel at 460, 452. The refresh is needed because OnPaint's panel hangs
    // on the same lower right corner.
    LayOutOnEverySize(this, [this] {
        const wxSize client = GetClientSize();
        m_okButton->Move(client.x - 35, client.y - 28);
        m_cancelButton->Move(client.x - 60, client.y - 28);
        Refresh();
    });
    InstallDialogKeys(this, m_okButton, m_cancelButton);

    m_imageView = new MyThumbFrame(this, ID_PLATE_IMPORT_VIEW, wxNullBitmap, wxPoint(10, 10), wxSize(500, 250));
    m_imageView->SetBackgroundColour(cs.Cbg);
    m_imageView->boxSide = kThumbSide;
    m_imageView->locked = 0;

    m_thumbView = new wxBitmapButton(this, wxID_ANY, GreyPicture(kThumbSide), wxPoint(10, 290),
                                     wxSize(kThumbSide, kThumbSide), wxBORDER_NONE);
    // A picture, no button: Tab passes over it.
    m_thumbView->DisableFocusFromKeyboard();

    m_makeThumbBox = new MyCheckbox(this, ID_PLATE_IMPORT_MAKE_THUMB, wxNullBitmap, "Generate Thumb",
                                    wxPoint(150, 270), wxSize(48, 15));
    m_makeThumbBox->state = m_makeThumb;
    AddText("Filename:", wxPoint(160, 287));
    m_thumbNameEdit = AddField(ID_PLATE_IMPORT_THUMB_NAME, wxEmptyString, wxPoint(220, 287), wxSize(280, 15),
                               wxTE_PROCESS_ENTER);
    m_thumbFormatPopup = AddFormatPopup(ID_PLATE_IMPORT_THUMB_FORMAT, wxPoint(220, 304), m_thumbFormat);
    AddText("Size", wxPoint(160, 321));
    m_sizeEdit = AddField(ID_PLATE_IMPORT_SIZE, "128", wxPoint(220, 321), wxSize(50, 15), wxTE_PROCESS_ENTER);

    m_makePreviewBox = new MyCheckbox(this, ID_PLATE_IMPORT_MAKE_PREVIEW, wxNullBitmap, "Generate Preview",
                                      wxPoint(150, 355), wxSize(48, 15));
    m_makePreviewBox->state = m_makePreview;
    AddText("Filename:", wxPoint(160, 372));
    m_previewNameEdit = AddField(ID_PLATE_IMPORT_PREVIEW_NAME, wxEmptyString, wxPoint(220, 372), wxSize(280, 15),
                                 wxTE_PROCESS_ENTER);
    m_previewFormatPopup = AddFormatPopup(ID_PLATE_IMPORT_PREVIEW_FORMAT, wxPoint(220, 389), m_previewFormat);

    AddText("exif Fov:", wxPoint(150, 423), wxSize(100, 15));
    m_fovEdit = AddField(ID_PLATE_IMPORT_FOV, "0.0", wxPoint(220, 423), wxSize(100, 15), 0);
    m_fovSlider = new MySlider(this, ID_PLATE_IMPORT_FOV_SLIDER, wxNullBitmap, wxPoint(322, 423), wxSize(138, 15));
    m_fovSlider->SetBackgroundColour(cs.Cinputbg);
    m_fovSlider->label = m_fovEdit;
    m_fovSlider->offset = 0.0;
    m_fovSlider->scale = 180.0;
    m_fovSlider->style = 1;
    m_fovSlider->barColour = ColourTriple{60, 110, 60};
    AddText("Distance", wxPoint(150, 440), wxSize(100, 15));
    m_distanceEdit = AddField(ID_PLATE_IMPORT_DISTANCE, "0.0", wxPoint(220, 440), wxSize(100, 15), 0);
}

MyPlateImportDialog::~MyPlateImportDialog() {}

wxStaticText* MyPlateImportDialog::AddText(const wxString& text, const wxPoint& pos, const wxSize& size)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, size, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(8));
    label->SetForegroundColour(g_colourScheme.Cfg);
    label->SetBackgroundColour(g_colourScheme.Cbg);
    return label;
}

// A control given a starting text can send its text event while it is still being created, before
// the caller has stored the returned pointer or made the controls that follow. The text handlers
// therefore test the controls they touch.
wxTextCtrl* MyPlateImportDialog::AddField(wxWindowID id, const wxString& text, const wxPoint& pos,
                                          const wxSize& size, long style)
{
    auto* field = new wxTextCtrl(this, id, text, pos, size, wxBORDER_NONE | style, wxDefaultValidator, "text");
    field->SetFont(SkinFont(8));
    field->SetForegroundColour(g_colourScheme.Cinputfg);
    field->SetBackgroundColour(g_colourScheme.Cinputbg);
    return field;
}

MyPopup* MyPlateImportDialog::AddFormatPopup(wxWindowID id, const wxPoint& pos, int selection)
{
    auto* popup = new MyPopup(this, id, wxNullBitmap, 8, 4, m_formatLabels, pos, wxSize(280, 15));
    popup->SetForegroundColour(g_colourScheme.Cinputfg);
    popup->SetBackgroundColour(g_colourScheme.Cinputbg);
    popup->highlightColour = wxColour(240, 150, 20);
    popup->SetSelection(selection);
    return popup;
}

// ---------------------------------------------------------------- loading

int MyPlateImportDialog::LoadPlate()
{
    m_plateWidth = m_plateHeight = 0;
    m_loaded = ReadPlate();
    if (m_loaded == 1) {
        // GetName drops folder and extension: forest.hdr gives forest_pthumb and forest_ppreview,
        // and WriteFiles adds the extension of the chosen format. The names are set after
        // ReadPlate because its change of the size field makes OnSizeText copy the name field's
        // old text into m_thumbName.
        const wxString plateName = m_plateFile.GetName();
        m_thumbName = plateName + "_pthumb";
        m_previewName = plateName + "_ppreview";
        m_thumbNameEdit->SetValue(m_thumbName);
        m_previewNameEdit->SetValue(m_previewName);
        m_thumbNameEdit->Refresh();
        m_previewNameEdit->Refresh();
        MakeThumb();
        m_sizeEdit->SetValue(wxString::Format("%i", m_thumbSize));
    }
    return m_loaded;
}

int MyPlateImportDialog::ReadPlate()
{
    ImagePtr loaded = LoadImageFile(NarrowPath(m_plateFile.GetFullPath()), nullptr, &m_readProblem);
    if (!loaded) return -1;
    m_plateWidth = int(FreeImage_GetWidth(loaded.get()));
    m_plateHeight = int(FreeImage_GetHeight(loaded.get()));

    const PlateLens lens = ReadPlateLens(loaded.get());
    // A plate without lens data keeps the values already in the members, and the fields below show
    // those.
    if (lens.hasFov) m_fov = lens.fov;
    if (lens.hasDistance) m_distance = lens.distance;
    // Through the fields, whose handlers set the members and the slider.
    m_fovEdit->SetValue(" " + DecimalText(m_fov));
    m_distanceEdit->SetValue(" " + DecimalText(m_distance));

    // The view, the thumbnail and the preview are all made from m_plateImage, which is float RGB
    // whatever the file held. A file already in that form is moved, not copied, which leaves
    // loaded null.
    if (FreeImage_GetImageType(loaded.get()) == FIT_RGBF) m_plateImage = std::move(loaded);
    else m_plateImage = CopyAsFloatRGB(loaded.get());
    loaded.reset();
    if (!m_plateImage) return -1;

    int dw = 1, dh = 1;
    PlateDisplaySize(m_plateWidth, m_plateHeight, dw, dh);
    ImagePtr shown = RescalePlate(m_plateImage.get(), dw, dh);
    m_viewImage = ToWxImage(shown.get());
    if (m_viewImage.IsOk()) m_viewBitmap = wxBitmap(m_viewImage, 24);

    m_sizeEdit->SetValue(wxString::Format("%i", m_plateWidth));

    m_imageView->SetBitmapLabel(m_viewBitmap);
    m_imageView->SetSize(10, 10, dw, dh);
    // The box starts on the middle of the plate; a press moves it.
    m_imageView->centreX = dw / 2;
    m_imageView->centreY = dh / 2;
    m_imageView->Refresh();
    return 1;
}

// Runs after a load and after a press in the view. Each early return leaves the view's scale and
// box and the last thumbnail as they were.
void MyPlateImportDialog::MakeThumb()
{
    if (!m_plateImage) return;
    // Before the first paint the view's drawn size is the size it was given.
    int fw = m_imageView->measuredWidth, fh = m_imageView->measuredHeight;
    if (fw <= 0 || fh <= 0) m_imageView->GetClientSize(&fw, &fh);
    const int W = int(FreeImage_GetWidth(m_plateImage.get()));
    const int H = int(FreeImage_GetHeight(m_plateImage.get()));
    if (W == 0 || H == 0 || fw <= 0 || fh <= 0) return;
    const double px = m_imageView->centreX / fw * W;
    const double py = m_imageView->centreY / fh * H;
    // The right and lower edges count as outside: a centre at 500 in a view 500 wide maps to W
    // itself and ends the call. Written as negated tests, this refuses NaN as well.
    if (!(px < W) || !(py < H)) return;

    // View pixels per plate pixel: a plate 4000 wide shown 500 wide gives 0.125.
    m_imageView->scaleX = double(fw) / W;
    m_imageView->scaleY = double(fh) / H;
    m_imageView->boxSide = LeadingInt(m_sizeEdit->GetValue());

    ImagePtr thumb = MakeSquareThumbnail(m_plateImage.get(), kThumbSide);
    // A failed thumbnail keeps the picture from before, which at first is the blank one from the
    // constructor.
    if (thumb) m_thumbImage = std::move(thumb);
    wxBitmap shown;
    if (MakeDisplayBitmap(m_thumbImage.get(), &shown, kThumbSide, kThumbSide)) {
        m_thumbView->SetBitmapLabel(shown);
        m_thumbView->SetSize(10, 290, shown.GetWidth(), shown.GetHeight());
    }
    m_imageView->locked = 0;
    m_thumbView->Show();
    m_imageView->Show();
    m_thumbView->Refresh();
    m_imageView->Refresh();
}

// ---------------------------------------------------------------- OK and Cancel

bool MyPlateImportDialog::WriteFiles()
{
    const wxString source = m_plateFile.GetFullPath();
    if (m_setFolder.empty()) {
        ShowError(this, "The plate has no set folder to go to.", "Import Plate");
        return false;
    }
    // Typed names become files of the set folder: one plain name each.
    wxString previewFile, thumbFile;
    // The first bad name stops the import before a file is touched. A box that is not ticked
    // leaves its file name empty, and that is what the later steps test to skip the picture.
    for (auto [make, field, format, out] : {std::make_tuple(m_makePreview, m_previewNameEdit, m_previewFormat, &previewFile),
                                            std::make_tuple(m_makeThumb, m_thumbNameEdit, m_thumbFormat, &thumbFile)}) {
        if (make != 1) continue;
        // Written under the name the set file will hold.
        const wxString name = SetFileKeptName(field->GetValue());
        const wxString file = name + "." + wxString(LdrExtension(format));
        // The bare name is tested as well, since the extension would turn an empty one into
        // something like ".png".
        if (!IsSinglePathComponent(name) || !IsSinglePathComponent(file)) {
            ShowError(this, wxString::Format("\"%s\" is not a file name: give a name without \"/\".", name),
                      "Import Plate");
            return false;
        }
        *out = file;
    }
    const wxString plateTarget = JoinPath(m_setFolder, SetFileKeptName(m_plateFile.GetFullName()));
    const bool copyPlate = !IsSameFile(source, plateTarget);
    const wxString previewTarget = previewFile.empty() ? wxString() : JoinPath(m_setFolder, previewFile);
    const wxString thumbTarget = thumbFile.empty() ? wxString() : JoinPath(m_setFolder, thumbFile);

    // No two of the files may be one, and neither picture may take the plate's place.
    const std::vector<wxString> written = {previewTarget, thumbTarget, copyPlate ? plateTarget : wxString()};
    for (size_t a = 0; a < written.size(); ++a) {
        if (written[a].empty()) continue;
        // Only the two pictures are held against the plate: entry 2 is plateTarget itself and
        // would match whenever it is set. For a plate sky.png, a thumbnail named sky with the
        // extension png is refused here. The test against source also covers a target that reaches
        // the original plate by another path.
        bool clash = a < 2 && (written[a] == plateTarget || IsSameFile(written[a], source));
        for (size_t b = a + 1; b < written.size(); ++b) clash = clash || written[a] == written[b];
        if (clash) {
            ShowError(this, wxString::Format("%s would be written twice: give the thumbnail and the preview names "
                                             "of their own.", wxFileName(written[a]).GetFullName()),
                      "Import Plate");
            return false;
        }
    }
    // Settled for all targets before the batch is filled, so a refusal at the last one still
    // leaves nothing half written.
    for (const wxString& target : written)
        if (!target.empty() && !MayReplaceInSetFolder(this, target)) return false;

    // The preview, the thumbnail and the copy come together or not at all.
    FileBatch batch;
    if (!previewTarget.empty()) {
        // A preview that cannot be made or saved goes into the batch as a write that reports
        // failure. Without it the other files could be committed and the missing preview would
        // pass unnoticed.
        ImagePtr preview = MakePlatePreview(m_plateImage.get());
        if (!preview || !SaveImage(preview.get(), batch, NarrowPath(previewTarget), LdrFormatToFif(m_previewFormat)))
            batch.Write(NarrowPath(previewTarget), [](std::FILE*) { return false; });
    }
    if (!thumbTarget.empty())
        SaveImage(m_thumbImage.get(), batch, NarrowPath(thumbTarget), LdrFormatToFif(m_thumbFormat));
    if (copyPlate) batch.Copy(NarrowPath(source), NarrowPath(plateTarget));
    if (!batch.Commit()) {
        const wxString failed(batch.Failed().c_str(), *wxConvFileName);
        ShowError(this,
                  WithWriteError(wxString::Format("%s could not be written.", failed), batch.FailedError()) +
                      "\nNothing was changed in the set's folder.",
                  "Import Plate");
        return false;
    }
    // From here the members hold full file names with their extension instead of the field's text.
    // They change only after the commit, so a failed attempt leaves them as they were.
    if (!previewTarget.empty()) m_previewName = previewFile;
    if (!thumbTarget.empty()) m_thumbName = thumbFile;
    return true;
}

// Releases the large images at once, as the dialog object can outlive its time on screen; with
// m_plateImage gone, a later MakeThumb returns at its first test. EndModal is valid only for a
// dialog shown modally, so any other is closed instead.
void MyPlateImportDialog::EndDialog(int confirmed)
{
    m_confirmed = confirmed;
    m_viewBitmap = wxBitmap();
    m_plateImage.reset();
    m_thumbImage.reset();
    if (IsModal()) EndModal(confirmed == 1 ? wxID_OK : wxID_CANCEL);
    else Close(true);
}

// A failed WriteFiles keeps the dialog open, so the names can be corrected and OK pressed again.
// Writing has to come before EndDialog, which frees the images it saves. Without a loaded plate
// nothing is written, and the dialog still ends as confirmed.
void MyPlateImportDialog::OnOK(wxCommandEvent&)
{
    if (m_loaded == 1 && !WriteFiles()) return;
    EndDialog(1);
}

void MyPlateImportDialog::OnCancel(wxCommandEvent&) { EndDialog(0); }

// ---------------------------------------------------------------- controls

void MyPlateImportDialog::OnMakeThumbBox(wxCommandEvent&)
{
    m_makeThumbBox->state = m_makeThumbBox->state == 1 ? 0 : 1;
    m_makeThumb = m_makeThumbBox->state;
    m_makeThumbBox->Refresh();
}

void MyPlateImportDialog::OnMakePreviewBox(wxCommandEvent&)
{
    m_makePreviewBox->state = m_makePreviewBox->state == 1 ? 0 : 1;
    m_makePreview = m_makePreviewBox->state;
    m_makePreviewBox->Refresh();
}

void MyPlateImportDialog::OnViewClicked(wxCommandEvent&)
{
    MakeThumb();
    Refresh();
}

// Setting the text runs OnFovText, which reads the number back into m_fov and the slider, so the
// value kept is the one the text shows.
void MyPlateImportDialog::OnFovSlider(wxCommandEvent&)
{
    m_fov = m_fovSlider->value;
    m_fovEdit->SetValue(FloatDecimalText(m_fov));
}

// Takes the number from the event and not from m_sizeEdit, which may not be stored yet. The view's
// box gets the new side at once, but the thumbnail is not remade here.
void MyPlateImportDialog::OnSizeText(wxCommandEvent& event)
{
    m_thumbSize = LeadingInt(event.GetString());
    if (m_imageView) m_imageView->boxSide = m_thumbSize;
    if (m_thumbNameEdit) m_thumbName = m_thumbNameEdit->GetValue();
}

void MyPlateImportDialog::OnFovText(wxCommandEvent& event)
{
    m_fov = LeadingDecimal(event.GetString());
    if (!m_fovSlider) return;
    m_fovSlider->value = m_fov;
    m_fovSlider->Refresh();
}

void MyPlateImportDialog::OnDistanceText(wxCommandEvent& event) { m_distance = LeadingDecimal(event.GetString()); }

void MyPlateImportDialog::OnThumbNameText(wxCommandEvent&)
{
    if (m_thumbNameEdit) m_thumbName = KeepSetFileTextIn(m_thumbNameEdit);
    if (m_imageView) m_imageView->Refresh();
}

void MyPlateImportDialog::OnPreviewNameText(wxCommandEvent&)
{
    if (m_previewNameEdit) m_previewName = KeepSetFileTextIn(m_previewNameEdit);
    if (m_imageView) m_imageView->Refresh();
}

void MyPlateImportDialog::OnThumbFormat(wxCommandEvent&) { m_thumbFormat = m_thumbFormatPopup->selection; }

void MyPlateImportDialog::OnPreviewFormat(wxCommandEvent&)
{
    m_previewFormat = m_previewFormatPopup->selection;
    m_previewName = m_previewNameEdit->GetValue();
}

void MyPlateImportDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(g_colourScheme.Cbg));
    dc.SetTextForeground(g_colourScheme.Cfg);
    dc.Clear();
    // The panel behind the two buttons is 500 by 60, but only its left 380 and upper 30 pixels lie
    // inside the window, so just its upper left corner shows as rounded.
    dc.SetBrush(wxBrush(g_colourScheme.COk));
    dc.SetPen(wxPen(g_colourScheme.COk, 1));
    dc.DrawRoundedRectangle(size.x - 380, size.y - 30, 500, 60, 10);
}
