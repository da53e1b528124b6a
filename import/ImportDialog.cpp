// The import dialog's event table and everything before its first display:
// the lists, the panorama, the first generation with its "importing" window,
// the controls at their fixed places and their pictures.
#include "import/ImportDialog.h"

#include "imaging/ImageFiles.h"
#include "imaging/Plugins.h"
#include "imaging/ToneOperators.h"
#include "sets/ValueParsers.h"
#include "widgets/Checkbox.h"
#include "widgets/DialogKeys.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/FieldText.h"
#include "widgets/ImageFrames.h"
#include "widgets/LongWork.h"
#include "widgets/PopupList.h"
#include "widgets/ProgressBar.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"
#include "widgets/WindowPlacement.h"
#include "import/GenerationWindow.h"
#include "import/ImportRework.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <future>

// Takes a source picture from path to finished dialog: the constructor finds the path, has the
// file read on a second thread and the target images generated, then creates the controls on the
// results. Lists come first, because the popups take their entries from them, and the images come
// before the controls, because fields, labels and pictures read the source's size, format and
// names. If the choice of a file is cancelled or the load fails, no control is made. Afterwards
// sizing, painting and field edits work on the same members.
const char* const kImportSizeLabels[kImportSizeLabelCount] = {
    "", "full", "1/2", "1/4", "1/8", "1/16", "4096x2048", "2048x1024", "1024x512", "512x256", "360x180", "256x128"};

// The icon and HDR format popups share ID_IMPORT_FORMAT, so one entry serves both and the id alone
// does not tell them apart. The text entries also run when the program calls SetValue on a field,
// which EndFieldEdit relies on.
wxBEGIN_EVENT_TABLE(ImportDialog, wxDialog)
    EVT_TEXT(ID_IMPORT_FILE_NAME, ImportDialog::OnFileNameText)
    EVT_TEXT(ID_IMPORT_GAMMA, ImportDialog::OnImportGammaText)
    EVT_BUTTON(ID_IMPORT_TAB_SOURCE, ImportDialog::OnTab)
    EVT_BUTTON(ID_IMPORT_TAB_ICON, ImportDialog::OnTab)
    EVT_BUTTON(ID_IMPORT_TAB_BACKGROUND, ImportDialog::OnTab)
    EVT_BUTTON(ID_IMPORT_TAB_ENVIRONMENT, ImportDialog::OnTab)
    EVT_BUTTON(ID_IMPORT_TAB_REFLECTION, ImportDialog::OnTab)
    EVT_BUTTON(ID_IMPORT_ICON_VIEW, ImportDialog::OnIgnore)
    EVT_BUTTON(ID_IMPORT_THUMB_FRAME, ImportDialog::OnPickIconCentre)
    EVT_COMBOBOX(ID_IMPORT_BACKGROUND_FORMAT, ImportDialog::OnFormatChoice)
    EVT_COMBOBOX(ID_IMPORT_FORMAT, ImportDialog::OnFormatChoice)
    EVT_COMBOBOX(ID_IMPORT_PLUGIN_POPUP, ImportDialog::OnPluginChoice)
    EVT_COMBOBOX(ID_IMPORT_SIZE_POPUP, ImportDialog::OnSizeChoice)
    EVT_COMBOBOX(ID_IMPORT_TONE_POPUP, ImportDialog::OnToneChoice)
    EVT_BUTTON(ID_IMPORT_SOURCE_BUTTON, ImportDialog::OnResetFromSource)
    EVT_BUTTON(ID_IMPORT_APPLY_SIZE, ImportDialog::OnApplySize)
    EVT_BUTTON(ID_IMPORT_SCALE, ImportDialog::OnScale)
    EVT_BUTTON(ID_IMPORT_TONE, ImportDialog::OnToneMap)
    EVT_BUTTON(ID_IMPORT_PLUGIN, ImportDialog::OnApplyPlugin)
    EVT_BUTTON(ID_IMPORT_OK, ImportDialog::OnExport)
    EVT_BUTTON(ID_IMPORT_CLOSE, ImportDialog::OnCloseButton)
    EVT_CLOSE(ImportDialog::OnCloseWindow)
    EVT_IDLE(ImportDialog::OnIdleClose)
    EVT_BUTTON(ID_IMPORT_REPROJECT, ImportDialog::OnReproject)
    EVT_BUTTON(ID_IMPORT_BLUR_SLIDER, ImportDialog::OnBlurSlider)
    EVT_BUTTON(ID_IMPORT_BLUR, ImportDialog::OnBlur)
    EVT_BUTTON(ID_IMPORT_TRANSFER, ImportDialog::OnTransferColour)
    EVT_BUTTON(ID_IMPORT_BLOOM, ImportDialog::OnBloom)
    EVT_BUTTON(ID_IMPORT_HUE, ImportDialog::OnHueSwitch)
    EVT_BUTTON(ID_IMPORT_SATURATION, ImportDialog::OnSaturationSwitch)
    EVT_BUTTON(ID_IMPORT_EXPORT_SINGLE, ImportDialog::OnExportSingleImage)
    EVT_BUTTON(ID_IMPORT_LOAD_SINGLE, ImportDialog::OnLoadSingleImage)
    EVT_TEXT(ID_IMPORT_BLUR_RADIUS, ImportDialog::OnBlurRadiusText)
    EVT_BUTTON(ID_IMPORT_EXPORT_CHECK, ImportDialog::OnExportCheck)
    EVT_BUTTON(ID_IMPORT_DISCARD_BLUR, ImportDialog::OnDiscardButton)
    EVT_BUTTON(ID_IMPORT_DISCARD_TONE, ImportDialog::OnDiscardButton)
    EVT_BUTTON(ID_IMPORT_DISCARD_PLUGIN, ImportDialog::OnDiscardButton)
    EVT_BUTTON(ID_IMPORT_DISCARD_REPROJECT, ImportDialog::OnDiscardButton)
    EVT_BUTTON(ID_IMPORT_DISCARD_SCALE, ImportDialog::OnDiscardButton)
    EVT_PAINT(ImportDialog::OnPaint)
wxEND_EVENT_TABLE()

namespace {

// BuildLists writes m_pluginNames by index up to this bound, so the array must hold at least this
// many entries.
constexpr int kMaxPlugins = 100;

// FreeImage's "description (extensions)" label of a format name.
wxString FormatLabel(const char* formatName)
{
    // A name FreeImage does not know gives FIF_UNKNOWN, and the label falls back to the name
    // itself with empty brackets, as in "exr ()". The list entry stays in place, so the positions
    // of the others do not shift.
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFormat(formatName);
    const char* description = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFDescription(fif);
    const char* extensions = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFExtensionList(fif);
    return wxString::Format("%s (%s)", description ? description : formatName, extensions ? extensions : "");
}

} // namespace

// For loops that hold the GUI thread while the event loop stands still: GenerationWindow::PaintNow
// and the wait for the file in LoadAndGenerate.
void PaintPendingWindows() { LetWindowsDraw(); }

// There are three ways out: no path, a failed load, or a complete dialog. After the first two the
// controls were never created, so code that can still run then must not touch them. Only the
// failed load sets m_loadFailed; a cancelled file choice does not.
ImportDialog::ImportDialog(wxWindow* parent, wxWindowID id, const wxString& sourcePath, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    m_gamma = g_globalGamma;
    // The toolkit gives -1 where it does not know the caption's height.
    m_captionHeight = std::max(0, wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, this));
    // Must run before BuildControls, whose popups take these label arrays and the plug-in count.
    BuildLists();

    m_sourcePath = sourcePath.empty() ? AskSourcePath() : sourcePath;
    if (m_sourcePath.empty()) {
        // Nothing to show but the close box, which Escape stands for.
        InstallDialogKeys(this, nullptr, nullptr);
        return;
    }
    wxString failure;
    bool loaded = false;
    {
        // Building the dialog on the generated images is part of the work:
        // keys typed before the dialog shows would otherwise reach it once it
        // runs (the toolkit hands every key to a modal dialog), Return as OK.
        LongWork building;
        // The "importing" window is local to this call, so it is already told to go when the
        // controls are built, while the guard above still covers that building.
        loaded = LoadAndGenerate(failure);
        if (loaded) {
            BuildControls();
            ShowTabControls();
            // The toolkit would focus the first control made, a popup
            // halfway down; the keyboard starts where the eye does.
            Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
                // The event is passed on, so that the dialog's normal handling of being shown
                // still takes place. It also comes when the dialog hides, hence the test below.
                // CallAfter puts the focus change behind the events now being handled, so it comes
                // after the toolkit's own choice and replaces it.
                event.Skip();
                if (event.IsShown()) CallAfter([this] { m_tabButtonSource->SetFocus(); });
            });
        }
    }
    // Both guards, the one in the block above and the one inside the "importing" window, have
    // ended by here, so the message is not shown under them.
    if (!loaded) {
        // Told once the "importing" window has gone.
        m_loadFailed = true;
        Fail(failure);
    }
}

// The same flag is handed to OnFieldEditEnd with a callback that captures this dialog. Clearing it
// tells a holder of the flag that the dialog is gone.
ImportDialog::~ImportDialog() { *m_alive = false; }

// Returns an empty path when the user cancels, and the constructor then builds nothing. The start
// folder is remembered only after a real choice, so cancelling leaves the earlier one.
wxString ImportDialog::AskSourcePath()
{
    FileRequest request;
    request.title = "Load Image";
    request.folder = g_importFolder;
    request.wildcard = "all files (*.*)|*.*";
    const wxString path = ChooseFile(nullptr, request);
    if (!path.empty()) g_importFolder = wxFileName(path).GetPath();
    return path;
}

// The place of a label in its array is the index its popup works with, so reordering a list
// changes what a selection means. The counts 2, 4 and 3 are repeated where the popups are made and
// must change together with the arrays.
void ImportDialog::BuildLists()
{
    const char* const iconFormats[] = {"jpeg", "png"};
    const char* const backgroundFormats[] = {"jpeg", "png", "TARGA", "tiff"};
    const char* const hdrFormats[] = {"hdr", "exr", "pfm"};
    for (int i = 0; i < 2; ++i) m_iconFormatLabels[i] = FormatLabel(iconFormats[i]);
    for (int i = 0; i < 4; ++i) m_backgroundFormatLabels[i] = FormatLabel(backgroundFormats[i]);
    for (int i = 0; i < 3; ++i) m_hdrFormatLabels[i] = FormatLabel(hdrFormats[i]);
    for (int i = 0; i < kImportSizeLabelCount; ++i) m_sizeLabels[i] = kImportSizeLabels[i];

    // No plug-in folder set means no plug-ins, never the programs of
    // whatever folder the program happens to run in.
    const wxCharBuffer folder = g_pluginFolder.fn_str();
    // The buffer has to stay alive while ListPlugins reads its pointer, so it is a named variable
    // and no temporary. A folder name whose conversion yields no data counts as no folder.
    const std::vector<std::string> plugins =
        g_pluginFolder.empty() || !folder.data() ? std::vector<std::string>() : ListPlugins(folder.data());
    // Entries past the bound are dropped: of 130 plug-ins found, the first 100 are listed. The
    // popup is given this same count.
    m_pluginCount = std::min(kMaxPlugins, static_cast<int>(plugins.size()));
    // The names are bytes from the file system, so they are converted with the file name
    // conversion and not the one for general text.
    for (int i = 0; i < m_pluginCount; ++i) m_pluginNames[i] = wxString(plugins[i].c_str(), wxConvFile);
}

// On false, failure holds the text for the user and no source image is kept. The "importing"
// window lives until this function returns, on every path, so the caller must report the failure
// and not this function. g_lastImagePath is set before the read and therefore also names a file
// that turned out unreadable.
bool ImportDialog::LoadAndGenerate(wxString& failure)
{
    GenerationWindow window(GetParent());
    window.Loading();
    g_lastImagePath = m_sourcePath;
    int format = FIF_UNKNOWN;
    // The worker writes this and format through references. Both are declared outside the block
    // because they are read after it, and they may be read only once get() has returned, which
    // orders the worker's writes before the reads here.
    ImageProblem problem = ImageProblem::kNone;
    {
        // The file is read on a thread of its own, so that the bar follows
        // the read of a big panorama.
        FileReadWatch watch;
        // The lambda captures this copy by value, so it reads no member of the dialog from the
        // other thread.
        const wxString path = m_sourcePath;
        // The async policy is required: a deferred task would never report ready to wait_for, and
        // the loop below would not end. The watch is declared before the future so that it
        // outlives it. A future from std::async waits for its task when destroyed, so even if the
        // loop throws, the worker has finished before the watch goes.
        std::future<ImagePtr> loading = std::async(std::launch::async, [&watch, &format, &problem, path] {
            return LoadPanorama(path, &format, &problem, &watch);
        });
        ProgressScope bar(window.Bar());
        // Each turn waits at most 10 ms, which sets how often the bar and the pending windows are
        // brought up to date. It leaves as soon as the result is ready.
        while (loading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            // A fraction of 0.42 puts the bar at 42. A fraction of 1.0 is held at 99.5, because
            // the whole file can have been read while the worker has not yet returned its image.
            bar.Step(std::min(99.5, 100.0 * watch.Fraction()));
            PaintPendingWindows();
        }
        // Hands over ownership of the image and rethrows here whatever the worker threw. It can be
        // called only once on this future.
        m_sourceImage = loading.get();
    }
    if (!m_sourceImage) {
        failure = WithImageProblem(wxString::Format("The panorama\n%s\ncould not be read as an image.", m_sourcePath),
                                   problem);
        return false;
    }
    // This is the full size of the source, not that of its display. The width and height fields
    // start from it, and BuildViews divides by it to get the scale of the thumb frame.
    m_sourceTarget.width = static_cast<int>(FreeImage_GetWidth(m_sourceImage.get()));
    m_sourceTarget.height = static_cast<int>(FreeImage_GetHeight(m_sourceImage.get()));
    m_sourceTarget.formatIndex = format;
    m_sourceTarget.baseName = m_sourcePath;

    FirstGeneration made;
    wxString failed;
    // The callback runs during the generation and paints a line for each step reported, so it may
    // refer to the local window. If the generation fails, failed names the target for the message,
    // and whatever was already made is released with the local result.
    const bool generated = GenerateTargets(
        m_sourceImage.get(), g_mapSettings, made, window.Bar(),
        [&window](GenerationStep step) { window.Generating(step); },
        &failed);
    if (!generated) {
        // Leaves the dialog as after an unreadable file, without a source image.
        m_sourceImage.reset();
        failure = wxString::Format("The %s of the new set could not be made from\n%s", failed, m_sourcePath);
        return false;
    }
    // The images are moved, so made no longer owns them after this. The source pictures go along
    // because MakeDisplays can use them without scaling the source again.
    m_iconImage = std::move(made.icon);
    m_backgroundImage = std::move(made.background);
    m_backgroundWithAlpha = made.backgroundWithAlpha;
    m_environmentImage = std::move(made.environment);
    m_reflectionImage = std::move(made.reflection);
    m_firstSourcePictures = std::move(made.sourcePictures);
    m_iconTarget = made.iconTarget;
    m_backgroundTarget = made.backgroundTarget;
    m_environmentTarget = made.environmentTarget;
    m_reflectionTarget = made.reflectionTarget;
    m_lastToneGamma = made.lastToneGamma;

    // The names go in after the targets have been copied from made, since copying a whole target
    // later would overwrite its baseName. The source target is not renamed and keeps the full
    // path.
    const SetNames names = SetNamesFromSource(m_sourcePath);
    m_setName = names.setName;
    m_previewName = names.previewName;
    m_iconTarget.baseName = names.iconName;
    m_environmentTarget.baseName = names.environmentName;
    m_reflectionTarget.baseName = names.reflectionName;
    m_backgroundTarget.baseName = names.backgroundName;
    return true;
}

// The label becomes a child of the dialog, which destroys it, so callers keep the pointer but must
// not delete it. The font has to be set before the size, because the text is measured in the font
// then in force.
wxStaticText* ImportDialog::AddLabel(const wxString& text, const wxPoint& pos, int points, const wxColour& fg,
                                     const wxColour& bg, bool bold)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
    label->SetForegroundColour(fg);
    label->SetBackgroundColour(bg);
    // Its natural size in its own font (the best size is still the default
    // font's here): the columns are measured from it.
    label->SetSize(label->GetTextExtent(text));
    return label;
}

// Creates a borderless field that reports Return, and ties the end of each edit to EndFieldEdit.
// As a child of the dialog it is destroyed with it.
wxTextCtrl* ImportDialog::AddField(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                                   int points, const wxColour& fg, const wxColour& bg, bool bold)
{
    auto* field = new wxTextCtrl(this, id, text, pos, size, wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator,
                                 "text");
    field->SetFont(wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
    field->SetForegroundColour(fg);
    field->SetBackgroundColour(bg);
    // Each value is taken as it is typed: Return ends the typing, and the
    // set is written by OK alone.
    CommitsOnReturn(field);
    // The callback captures this and the field, so the alive flag goes with it for the case that
    // an edit ends as the dialog is going away.
    OnFieldEditEnd(field, m_alive, [this, field] { EndFieldEdit(field); });
    return field;
}

// Settles a field when its edit ends. Text fields, empty fields and numbers read without fault
// keep their text and are only scrolled to the start. A faulty number is replaced by the value the
// dialog takes from it, held within the field's range, and the user is told.
void ImportDialog::EndFieldEdit(wxTextCtrl* field)
{
    // Losing the focus during destruction can end an edit too, and the controls compared below may
    // then be gone already.
    if (IsBeingDeleted()) return;
    const wxString text = field->GetValue();
    const bool whole = field == m_widthText || field == m_heightText;
    const bool number = whole || field == m_gammaText || field == m_tone1Text || field == m_tone2Text ||
                        field == m_toneGammaText || field == m_blurRadiusText;
    // The blur field shows five characters: its range is what they can show.
    const FieldRange range = field == m_blurRadiusText ? FieldRange{-9999.0, 99999.0} : FieldRange{};
    // Every field is read, but for those that hold no number the result is ignored by the next
    // test.
    const FieldReading read = ReadFieldNumber(text, range);
    if (!number || read.fault == FieldNumberFault::None || text.empty()) {
        ShowFieldStart(field);
        return;
    }
    // What the dialog reads from the text, within the range the field holds.
    const double kept =
        std::clamp(whole ? double(FieldInteger(text)) : FieldNumber(text), range.low, range.high) + 0.0;
    // For the blur field a reading of 123456 is clamped to 99999, and one of -20000 to -9999, both
    // of which fit in five characters. The 0.0 added above turns a negative zero into a plain one,
    // so no minus sign is left in front of a zero.
    const wxString stored = whole                       ? wxString::Format("%i", int(kept))
                            : field == m_blurRadiusText ? FixedDecimalPrefix(kept, 5)
                                                        : FixedText(kept, 3);
    // SetValue: the field's own handler takes the kept value.
    field->SetValue(stored);
    // The variable text still holds what was typed, although the field now shows the stored value,
    // so the message can be made from both.
    ShowKeptValue(field, stored, FieldNumberMessage(text, read, range, stored));
}

// The colours are set twice, on the window and in the popup's own members, so a change of scheme
// has to reach both.
MyPopup* ImportDialog::AddPopup(wxWindowID id, const wxString* items, int count, const wxPoint& pos,
                                const wxSize& size, int fontSize, bool windowFont)
{
    const ColourScheme& c = g_colourScheme;
    auto* popup = new MyPopup(this, id, wxNullBitmap, fontSize, count, items, pos, size, wxBORDER_NONE | wxBU_LEFT,
                              wxDefaultValidator, wxEmptyString);
    popup->SetForegroundColour(c.Cinputfg);
    popup->SetBackgroundColour(c.Cinputbg);
    popup->textColour = c.Cinputfg;
    popup->backColour = c.Cinputbg;
    popup->highlightColour = wxColour(240, 150, 20);
    // The size always goes to the constructor, but the window's own font is set only on request.
    // The 7 point popups ask for it, the 8 point format popups do not.
    if (windowFont) popup->SetFont(SkinFont(fontSize));
    return popup;
}

// The state is written straight into the member, so no button event is sent and the handler does
// not run for the starting value.
MyCheckbox* ImportDialog::AddCheckbox(wxWindowID id, const wxString& text, const wxPoint& pos, const wxSize& size,
                                      int kind, int state)
{
    auto* box = new MyCheckbox(this, id, wxNullBitmap, text, pos, size, wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator,
                               "button");
    box->SetForegroundColour(g_colourScheme.CE1fg);
    box->SetBackgroundColour(g_colourScheme.CE1bg);
    box->kind = kind;
    box->state = state;
    return box;
}

// The skin is asked for two pictures under related names: "apply" also fetches "apply_mo". A new
// button picture therefore needs both.
ApplyButton* ImportDialog::AddApplyButton(wxWindowID id, const char* picture, int kind, const wxPoint& pos,
                                          const wxColour& bg)
{
    const wxString normal(picture);
    auto* button = new ApplyButton(this, id, SkinBitmaps::Get(normal), SkinBitmaps::Get(normal + "_mo"), kind, pos,
                                   wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, wxEmptyString);
    button->SetBackgroundColour(bg);
    return button;
}

// The order matters. The first step makes the tone label from which the columns are measured, the
// second fixes m_columns, and the buttons and fields are placed by it. The views come last because
// the layout they install moves buttons and the set name field. Creation order is also the order
// in which Tab visits the controls.
void ImportDialog::BuildControls()
{
    BuildProgressBarAndPopups();
    BuildLabelsAndChecks();
    BuildButtons();
    BuildFields();
    BuildViews();
}

void ImportDialog::BuildProgressBarAndPopups()
{
    const ColourScheme& c = g_colourScheme;
    const MapSettings& bg = g_mapSettings[MAP_BACKGROUND];
    wxString toneNames[kToneOperatorCount], layoutNames[5];
    // The names keep the order of the operator table, so the selection made at the end of this
    // method can use the stored ToneTMO as an index.
    for (int i = 0; i < kToneOperatorCount; ++i) toneNames[i] = kToneOperators[i].name;
    for (int i = 0; i < 5; ++i) layoutNames[i] = kReprojectionNames[i];

    m_progressBar = new WaitButton(this, wxID_ANY, wxNullBitmap, wxPoint(120, 6), wxSize(200, 8), wxBORDER_NONE,
                                   wxDefaultValidator, wxEmptyString);
    m_progressBar->SetBackgroundColour(wxColour(74, 103, 121));
    m_progressBar->progress = 0.0;
    // The bar appears only while an operation works.
    m_progressBar->Hide();

    m_toneMappingLabel = AddLabel("ToneMapping", wxPoint(170, 468), 8, c.CE1fg, c.CE1bg);
    // Lies on the same spot as the tone mapping label, so only one of the two may be visible at a
    // time.
    m_antiSpotLabel = AddLabel("AntiSpot", wxPoint(170, 468), 8, c.CE1fg, c.CE1bg);
    m_antiSpotLabel->Hide();
    // The Bloom box does not exist yet, so its width is passed as 0 and only x1 is used. The
    // popups placed here line up with the later fields only as long as x1 does not depend on that
    // second width.
    const int x1 = ImportColumnsFor(m_toneMappingLabel->GetSize().x, 0).x1;

    // The three format lists share one place, so at most one may be visible at a time. They differ
    // in length and content, so an index from one means nothing in another.
    m_backgroundFormatPopup = AddPopup(ID_IMPORT_BACKGROUND_FORMAT, m_backgroundFormatLabels, 4, wxPoint(x1, 396),
                                       wxSize(254, 15), 8, false);
    m_iconFormatPopup =
        AddPopup(ID_IMPORT_FORMAT, m_iconFormatLabels, 2, wxPoint(x1, 396), wxSize(254, 15), 8, false);
    m_hdrFormatPopup = AddPopup(ID_IMPORT_FORMAT, m_hdrFormatLabels, 3, wxPoint(x1, 396), wxSize(254, 15), 8, false);
    m_sizePopup =
        AddPopup(ID_IMPORT_SIZE_POPUP, m_sizeLabels, kImportSizeLabelCount, wxPoint(360, 414), wxSize(86, 15), 7, true);
    m_projectionFromPopup =
        AddPopup(ID_IMPORT_PROJECTION_FROM, layoutNames, 5, wxPoint(x1, 432), wxSize(86, 15), 7, true);
    m_projectionToPopup = AddPopup(ID_IMPORT_PROJECTION_TO, layoutNames, 5, wxPoint(360, 432), wxSize(86, 15), 7, true);
    m_pluginPopup =
        AddPopup(ID_IMPORT_PLUGIN_POPUP, m_pluginNames, m_pluginCount, wxPoint(x1, 450), wxSize(202, 15), 7, true);
    m_tonePopup =
        AddPopup(ID_IMPORT_TONE_POPUP, toneNames, kToneOperatorCount, wxPoint(x1, 468), wxSize(115, 15), 7, true);
    m_tonePopup->SetSelection(bg.ToneTMO);
}

void ImportDialog::BuildLabelsAndChecks()
{
    const ColourScheme& c = g_colourScheme;

    m_reprojectLabel = AddLabel("Reproject", wxPoint(170, 432), 8, c.CE1fg, c.CE1bg);
    m_reprojectToLabel = AddLabel("to", wxPoint(340, 432), 8, c.CE1fg, c.CE1bg);
    m_bloomCheck = AddCheckbox(ID_IMPORT_BLOOM, "Bloom", wxPoint(395, 486), wxSize(48, 15), 1, m_blurMode);
    m_saturationCheck = AddCheckbox(ID_IMPORT_SATURATION, "Saturation", wxPoint(355, 504), wxSize(128, 15), 0, 1);
    m_hueCheck = AddCheckbox(ID_IMPORT_HUE, "Hue", wxPoint(292, 504), wxSize(48, 15), 0, 1);
    // Both measured widths are known now, so this is the set of columns that the buttons, the
    // fields and the later layout use. It must come after the two controls it measures.
    m_columns = ImportColumnsFor(m_toneMappingLabel->GetSize().x, m_bloomCheck->GetSize().x);
    const int x1 = m_columns.x1;

    m_titleLabel = AddLabel("Import", wxPoint(10, 0), 14, c.Cfg, c.Cbg);
    m_fileNameLabel = AddLabel("Filename", wxPoint(170, 380), 8, c.CE1fg, c.CE1bg);
    m_formatLabel = AddLabel("Format", wxPoint(170, 399), 8, c.CE1fg, c.CE1bg);
    m_sizeLabel = AddLabel("Size", wxPoint(170, 416), 8, c.CE1fg, c.CE1bg);
    m_filterLabel = AddLabel("Filter", wxPoint(170, 450), 8, c.CE1fg, c.CE1bg);
    m_gammaLabel = AddLabel("Qavel Gamma", wxPoint(170, 450), 8, c.CE1fg, c.CE1bg);
    m_blurLabel = AddLabel("Blur", wxPoint(170, 486), 8, c.CE1fg, c.CE1bg);
    m_toneHdrLabel = AddLabel("ToneHDR", wxPoint(170, 504), 8, c.CE1fg, c.CE1bg);
    m_tabLabelSource = AddLabel("Original", wxPoint(20, 78), 7, c.Cfg, c.Cbg);
    m_tabLabelIcon = AddLabel("Icon", wxPoint(100, 78), 7, c.Cfg, c.Cbg);
    m_tabLabelBackground = AddLabel("Background", wxPoint(160, 78), 7, c.Cfg, c.Cbg);
    m_tabLabelEnvironment = AddLabel("Enviroment", wxPoint(220, 78), 7, c.Cfg, c.Cbg);
    m_tabLabelReflection = AddLabel("Reflection", wxPoint(280, 78), 7, c.Cfg, c.Cbg);
    // FreeImage's unknown format is negative and is not looked up. A format without an extension
    // list also ends up as an empty label.
    const char* extensions =
        m_sourceTarget.formatIndex >= 0 ? FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(m_sourceTarget.formatIndex))
                                        : nullptr;
    m_sourceFormatLabel = AddLabel(extensions ? extensions : "", wxPoint(x1, 399), 8, c.CE1fg, c.CE1bg);
}

void ImportDialog::BuildButtons()
{
    const ColourScheme& c = g_colourScheme;
    const int x2 = m_columns.x2, x3 = m_columns.x3;

    m_toneButton = AddApplyButton(ID_IMPORT_TONE, "apply", 1, wxPoint(x2, 468), c.CE1bg);
    m_pluginButton = AddApplyButton(ID_IMPORT_PLUGIN, "apply", 1, wxPoint(x2, 450), c.CE1bg);
    m_applySizeButton = AddApplyButton(ID_IMPORT_APPLY_SIZE, "butreload", 0, wxPoint(157, 360), c.CE1bg);
    m_iconCropButton = AddApplyButton(ID_IMPORT_SOURCE_BUTTON, "butreset", 0, wxPoint(230, 360), c.CE1bg);
    m_okButton = AddApplyButton(ID_IMPORT_OK, "butok", 0, wxPoint(505, 0), c.COk);
    m_closeButton = AddApplyButton(ID_IMPORT_CLOSE, "butcancel", 0, wxPoint(480, 0), c.COk);
    // Has to follow the creation of both buttons. The dialog without a source passes null for each
    // of them instead.
    InstallDialogKeys(this, m_okButton, m_closeButton);
    m_reprojectButton = AddApplyButton(ID_IMPORT_REPROJECT, "apply", 1, wxPoint(x2, 432), c.CE1bg);
    m_blurButton = AddApplyButton(ID_IMPORT_BLUR, "apply", 1, wxPoint(x2, 486), c.CE1bg);
    m_scaleButton = AddApplyButton(ID_IMPORT_SCALE, "apply", 1, wxPoint(x2, 414), c.CE1bg);
    m_transferButton = AddApplyButton(ID_IMPORT_TRANSFER, "apply", 0, wxPoint(x2, 504), c.CE1bg);
    m_exportSingleButton = AddApplyButton(ID_IMPORT_EXPORT_SINGLE, "butsave", 0, wxPoint(x2, 360), c.CE1bg);
    // Windows are created visible, so a control that is not wanted at first has to be hidden
    // explicitly.
    m_exportSingleButton->Hide();
    m_loadSingleButton = AddApplyButton(ID_IMPORT_LOAD_SINGLE, "butimport", 0, wxPoint(x2, 378), c.CE1bg);
    m_loadSingleButton->Hide();
    m_exportCheck = AddCheckbox(ID_IMPORT_EXPORT_CHECK, "Export ", wxPoint(15, 360), wxSize(60, 15), 0, 0);
    m_discardBlurButton = AddApplyButton(ID_IMPORT_DISCARD_BLUR, "preveye", 0, wxPoint(x3, 486), c.Cbg);
    m_discardToneButton = AddApplyButton(ID_IMPORT_DISCARD_TONE, "preveye", 0, wxPoint(x3, 468), c.Cbg);
    m_discardPluginButton = AddApplyButton(ID_IMPORT_DISCARD_PLUGIN, "preveye", 0, wxPoint(x3, 450), c.Cbg);
    m_discardReprojectButton = AddApplyButton(ID_IMPORT_DISCARD_REPROJECT, "preveye", 0, wxPoint(x3, 432), c.Cbg);
    m_discardScaleButton = AddApplyButton(ID_IMPORT_DISCARD_SCALE, "preveye", 0, wxPoint(x3, 414), c.Cbg);
    // No operation has been applied yet, so there is nothing to discard.
    HideDiscardButtons();
}

void ImportDialog::BuildFields()
{
    const ColourScheme& c = g_colourScheme;
    // The tone fields start from the background's settings, while the blur field and slider start
    // from the environment's.
    const MapSettings& bg = g_mapSettings[MAP_BACKGROUND];
    const MapSettings& ev = g_mapSettings[MAP_ENVIRONMENT];
    const int x1 = m_columns.x1;

    m_gammaText = AddField(ID_IMPORT_GAMMA, wxString::Format("%.3f", m_gamma), wxPoint(x1, 450), wxSize(40, 15), 8,
                           c.Cinputfg, c.Cinputbg);
    m_fileNameText = AddField(ID_IMPORT_FILE_NAME, m_sourcePath, wxPoint(x1, 378), wxSize(200, 15), 8, c.Cinputfg,
                              c.Cinputbg);
    m_setNameText = AddField(ID_IMPORT_SET_NAME, m_setName, wxPoint(160, 0), wxSize(300, 25), 12,
                             c.Cinputfg, c.COk, true);
    // The name goes into the set file.
    m_setNameText->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // Passing the event on lets other handlers of the same text change run as well.
        event.Skip();
        KeepSetFileTextIn(m_setNameText);
    });
    m_widthText = AddField(wxID_ANY, wxString::Format("%i", m_sourceTarget.width), wxPoint(x1, 414), wxSize(51, 15), 8,
                           c.Cinputfg, c.Cinputbg);
    m_heightText = AddField(wxID_ANY, wxString::Format("%i", m_sourceTarget.height), wxPoint(306, 414),
                            wxSize(51, 15), 8, c.Cinputfg, c.Cinputbg);
    m_tone1Text = AddField(wxID_ANY, wxString::Format("%.3f", bg.Tone1Val), wxPoint(365, 468), wxSize(20, 15), 7,
                           c.Cinputfg, c.Cinputbg);
    m_tone2Text = AddField(wxID_ANY, wxString::Format("%.3f", bg.Tone2Val), wxPoint(390, 468), wxSize(20, 15), 7,
                           c.Cinputfg, c.Cinputbg);
    m_toneGammaText = AddField(wxID_ANY, wxString::Format("%.3f", bg.ToneGVal), wxPoint(415, 468), wxSize(20, 15), 7,
                               c.Cinputfg, c.Cinputbg);
    m_blurSlider = new MySlider(this, ID_IMPORT_BLUR_SLIDER, wxNullBitmap, wxPoint(292, 486), wxSize(100, 15),
                                wxBORDER_NONE, wxDefaultValidator, "button");
    m_blurSlider->SetBackgroundColour(c.Cinputbg);
    m_blurSlider->offset = 0.0;
    m_blurSlider->scale = 200.0;
    m_blurSlider->barColour = {110, 60, 60};
    m_blurRadiusText = AddField(ID_IMPORT_BLUR_RADIUS, FixedDecimalPrefix(ev.Blur, 5), wxPoint(x1, 486),
                                wxSize(40, 15), 8, c.Cinputfg, c.Cinputbg);
    // The slider refers to the text field, so the field has to exist first.
    m_blurSlider->label = m_blurRadiusText;
    // The slider starts from the full setting while the field has room for five characters, so a
    // radius such as 12.3456 can differ slightly between the two.
    m_blurSlider->value = ev.Blur;
    // Blur uses the radius the field shows from the start.
    m_blurRadius = FieldNumber(m_blurRadiusText->GetValue());
}

void ImportDialog::BuildViews()
{
    const ColourScheme& c = g_colourScheme;

    // The buttons below take these bitmaps when they are created, and the thumb frame gets its
    // size from the source view, so the displays must be made first.
    MakeDisplays();
    m_tabButtonSource = NewPageButton(this, ID_IMPORT_TAB_SOURCE, m_thumbSource, wxPoint(20, 28));
    m_tabButtonIcon = NewPageButton(this, ID_IMPORT_TAB_ICON, m_thumbIcon, wxPoint(100, 28));
    m_tabButtonBackground = NewPageButton(this, ID_IMPORT_TAB_BACKGROUND, m_thumbBackground, wxPoint(160, 28));
    m_tabButtonEnvironment = NewPageButton(this, ID_IMPORT_TAB_ENVIRONMENT, m_thumbEnvironment, wxPoint(220, 28));
    m_tabButtonReflection = NewPageButton(this, ID_IMPORT_TAB_REFLECTION, m_thumbReflection, wxPoint(280, 28));
    m_iconView = new wxBitmapButton(this, ID_IMPORT_ICON_VIEW, m_viewIcon, wxPoint(20, 390), wxSize(128, 128),
                                    wxBORDER_NONE, wxDefaultValidator, "button");
    // A picture, no button: Tab passes over it.
    m_iconView->DisableFocusFromKeyboard();
    m_iconView->Hide();
    m_thumbFrame = new MyThumbFrame(this, ID_IMPORT_THUMB_FRAME, m_viewSource, wxPoint(20, 100),
                                    m_viewSource.GetSize(), wxBORDER_NONE, wxDefaultValidator, "button");
    // The box has the same side as the icon view, 128.
    m_thumbFrame->boxSide = 128;
    m_thumbFrame->locked = 1;
    // The frame shows the source, from which the box cuts: its scale is the
    // source's display scale, whatever the background's size.
    if (m_sourceTarget.width != 0 && m_sourceTarget.height != 0) {
        // A source 4096 wide shown 512 wide gives 0.125, with the box centred at 256. The
        // conversion to double is needed, as whole-number division would give 0 for any display
        // smaller than its source. The test above keeps a zero size out of the division.
        m_thumbFrame->scaleX = double(m_viewSource.GetWidth()) / m_sourceTarget.width;
        m_thumbFrame->scaleY = double(m_viewSource.GetHeight()) / m_sourceTarget.height;
        m_thumbFrame->centreX = m_viewSource.GetWidth() / 2;
        m_thumbFrame->centreY = m_viewSource.GetHeight() / 2;
    }
    TabLabelOf(m_currentTab)->SetForegroundColour(c.Cinputsel);
    // Installed last, because the callback moves the OK and close buttons, the set name field and
    // the discard buttons, all of which must exist by then.
    LayOutOnEverySize(this, [this] { LayOutToClientArea(); });
}

void ImportDialog::LayOutToClientArea()
{
    // With a client width of 540 and a discard button 20 wide, the button starts no further right
    // than 520, even if its column lies at 530. Only the horizontal place changes for these, while
    // the bottom controls keep theirs and move vertically.
    const wxSize client = GetClientSize();
    const ImportBottomRows rows = ImportBottomRowsFor(GetSize().y, m_captionHeight, client.y);
    m_okButton->Move(505, rows.yOk);
    m_closeButton->Move(480, rows.yOk);
    m_setNameText->Move(160, rows.yName);
    // The discard buttons end inside the right edge, still clear of the
    // operation buttons before them.
    for (wxWindow* discard : {m_discardBlurButton, m_discardToneButton, m_discardPluginButton,
                              m_discardReprojectButton, m_discardScaleButton})
        discard->Move(std::min(m_columns.x3, client.x - discard->GetSize().x), discard->GetPosition().y);
    // OnPaint computes the button panel from the client size, so a new size needs the whole
    // background drawn again.
    Refresh();
}

void ImportDialog::MakeDisplays()
{
    // The generation may already have made the two displays of the source. Any other number of
    // pictures means they cannot be used, and both are made from the full image.
    if (m_firstSourcePictures.size() == 2) ShowTargetDisplays(m_firstSourcePictures, &m_viewSource, &m_thumbSource);
    else MakeTargetDisplays(m_sourceImage.get(), &m_viewSource, &m_thumbSource);
    // They serve the first display only, so their memory is released once the bitmaps exist.
    m_firstSourcePictures.clear();
    MakeTargetDisplays(m_backgroundImage.get(), &m_viewBackground, &m_thumbBackground);
    MakeTargetDisplays(m_reflectionImage.get(), &m_viewReflection, &m_thumbReflection);
    MakeTargetDisplays(m_environmentImage.get(), &m_viewEnvironment, &m_thumbEnvironment);
    MakeTargetDisplay(m_iconImage.get(), &m_viewIcon, 128, 128);
    MakeTargetDisplay(m_iconImage.get(), &m_thumbIcon, 50, 50);
}

void ImportDialog::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create this object, whatever it draws, or the system may keep asking
    // for the same repaint. Nothing here uses a control, so a dialog that was left without any can
    // still be painted.
    wxPaintDC dc(this);
    const ColourScheme& c = g_colourScheme;
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetBrush(wxBrush(c.COk));
    // The pen takes the colour of the brush, otherwise the shape would get an outline in the pen's
    // previous colour.
    dc.SetPen(wxPen(c.COk));
    dc.DrawRoundedRectangle(ImportButtonPanel(GetClientSize()), kImportPanelRadius);
    dc.SetBrush(wxBrush(c.CE1bg));
    dc.SetPen(wxPen(c.CE1bg));
    for (const wxRect& bar : ImportRowBars()) dc.DrawRectangle(bar);
}

// Releases the bitmaps and the images of all tabs before closing, so anything that runs from here
// on must expect empty ones. The forced close does not let a handler veto it, which suits a dialog
// that has already given up its images.
void ImportDialog::OnCloseButton(wxCommandEvent&)
{
    m_thumbSource = m_thumbBackground = m_thumbEnvironment = m_thumbReflection = m_thumbIcon = wxBitmap();
    m_viewSource = m_viewBackground = m_viewEnvironment = m_viewReflection = m_viewIcon = wxBitmap();
    for (int tab = 0; tab < kImportTabCount; ++tab) ImageOf(tab).reset();
    Close(true);
}

// The icon view is built as a button but only shows a picture, so a click on it is taken here and
// has no effect.
void ImportDialog::OnIgnore(wxCommandEvent&) {}

// The constructor calls this before the dialog is shown, and the message then belongs to the
// parent. The cast gives both branches of the choice the same pointer type.
void ImportDialog::Fail(const wxString& text)
{
    // Before its first display the dialog is no window to stand over.
    ShowError(IsShown() ? static_cast<wxWindow*>(this) : GetParent(), text, "HDR to Qavel");
}
