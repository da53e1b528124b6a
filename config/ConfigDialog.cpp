// The configuration dialog: construction, the general page and the always
// shown controls (title, page buttons, OK and Cancel).
#include "config/ConfigDialog.h"

#include "config/ConfigDialogRules.h"
#include "config/FolderList.h"
#include "sets/ValueParsers.h"
#include "widgets/Checkbox.h"
#include "widgets/ColourSwatch.h"
#include "widgets/DialogKeys.h"
#include "widgets/DialogPaint.h"
#include "widgets/FieldText.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/UiServices.h"

#include <wx/button.h>

// The position in this table is the swatch number used by BuildGeneralPage, OnOK and
// OnColourScheme, from 0 for Cfg to 10 for COk. Reordering entries here without changing the
// swatch() calls would put colours beside the wrong labels.
wxColour ColourScheme::* const kSwatchColours[11] = {
    &ColourScheme::Cfg,   &ColourScheme::Cbg,   &ColourScheme::Cinputfg, &ColourScheme::Cinputbg,
    &ColourScheme::Cinputsel, &ColourScheme::CE1fg, &ColourScheme::CE1bg, &ColourScheme::CE2fg,
    &ColourScheme::CE2bg, &ColourScheme::Cbut,  &ColourScheme::COk};

wxBEGIN_EVENT_TABLE(MyConfigDialog, wxDialog)
    EVT_BUTTON(ID_CFG_CHOOSE_PLUGIN_FOLDER, MyConfigDialog::OnChoosePluginFolder)
    EVT_BUTTON(ID_CFG_OK, MyConfigDialog::OnOK)
    EVT_BUTTON(wxID_OK, MyConfigDialog::OnOK)
    EVT_BUTTON(ID_CFG_CANCEL, MyConfigDialog::OnCancel)
    EVT_BUTTON(wxID_EXIT, MyConfigDialog::OnCancel)
    EVT_BUTTON(ID_CFG_BROWSER_AT_START, MyConfigDialog::OnBrowserAtStartToggle)
    EVT_BUTTON(ID_CFG_FIRST_LIGHT_SUN, MyConfigDialog::OnFirstLightIsSunToggle)
    EVT_BUTTON(ID_CFG_GENERAL_PAGE, MyConfigDialog::OnGeneralPageButton)
    EVT_BUTTON(ID_CFG_MAP_PAGE, MyConfigDialog::OnMapPageButton)
    EVT_COMBOBOX(ID_CFG_SCHEME, MyConfigDialog::OnColourScheme)
    EVT_TEXT(ID_CFG_GAMMA, MyConfigDialog::OnGammaText)
    EVT_TEXT(ID_CFG_LIGHTS_MAX, MyConfigDialog::OnLightsMaxText)

    EVT_COMBOBOX(ID_CFG_THUMB_FORMAT, MyConfigDialog::OnThumbnailFormatChosen)
    EVT_COMBOBOX(ID_CFG_BG_FORMAT, MyConfigDialog::OnBackgroundFormatChosen)
    EVT_COMBOBOX(ID_CFG_ENV_FORMAT, MyConfigDialog::OnEnvironmentFormatChosen)
    EVT_COMBOBOX(ID_CFG_REFL_FORMAT, MyConfigDialog::OnReflectionFormatChosen)
    EVT_COMBOBOX(ID_CFG_BG_TONE_OPERATOR, MyConfigDialog::OnToneOperatorChosen)
    EVT_COMBOBOX(ID_CFG_BG_SIZE, MyConfigDialog::OnBackgroundSizeChosen)
    EVT_COMBOBOX(ID_CFG_ENV_SIZE, MyConfigDialog::OnEnvironmentSizeChosen)
    EVT_COMBOBOX(ID_CFG_REFL_SIZE, MyConfigDialog::OnReflectionSizeChosen)
    EVT_COMMAND_RANGE(ID_CFG_BG_PROJ_FROM, ID_CFG_REFL_PROJ_TO, wxEVT_COMBOBOX, MyConfigDialog::OnLayoutChosen)
    EVT_TEXT(ID_CFG_THUMB_SIZE, MyConfigDialog::OnThumbnailSizeText)
    EVT_TEXT(ID_CFG_BG_WIDTH, MyConfigDialog::OnBackgroundWidthText)
    EVT_TEXT(ID_CFG_BG_HEIGHT, MyConfigDialog::OnBackgroundHeightText)
    EVT_TEXT(ID_CFG_ENV_WIDTH, MyConfigDialog::OnEnvironmentWidthText)
    EVT_TEXT(ID_CFG_ENV_HEIGHT, MyConfigDialog::OnEnvironmentHeightText)
    EVT_TEXT(ID_CFG_REFL_WIDTH, MyConfigDialog::OnReflectionWidthText)
    EVT_TEXT(ID_CFG_REFL_HEIGHT, MyConfigDialog::OnReflectionHeightText)
    EVT_TEXT(ID_CFG_BG_TONE1, MyConfigDialog::OnTone1Text)
    EVT_TEXT(ID_CFG_BG_TONE2, MyConfigDialog::OnTone2Text)
    EVT_TEXT(ID_CFG_BG_TONE_GAMMA, MyConfigDialog::OnToneGammaText)
    EVT_TEXT(ID_CFG_ENV_BLUR, MyConfigDialog::OnBlurText)

    EVT_PAINT(MyConfigDialog::OnPaint)
wxEND_EVENT_TABLE()

namespace {
// FromCDouble writes a decimal point whatever the locale. StoredFieldText relies on the same
// format to recognise a field nobody has edited.
wxString FourDecimals(double value) { return wxString::FromCDouble(value, 4); }
} // namespace

MyConfigDialog::MyConfigDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The lists come first because the popups are filled from them while the pages are built.
    for (const char* scheme : kSchemeNames) m_schemeList.emplace_back(scheme);
    BuildMapLists();

    // From here on the dialog edits its own copies. The globals change only in OnOK, so cancelling
    // has nothing to undo.
    browserAtStart = g_browserAtStart;
    firstLightIsSun = g_firstLightIsSun;
    for (int r = 0; r < 4; ++r) mapSettings[r] = g_mapSettings[r];
    gamma = g_globalGamma;
    pluginFolder = g_pluginFolder;
    m_swatchPlaceholder = wxBitmap(15, 15, 32);
    // The check boxes' and popups' placeholder stands for a width of 0; a null
    // bitmap counts as that (a 0-wide bitmap is invalid on GTK).
    m_emptyPlaceholder = wxBitmap();

    // Both pages read the working copies and the placeholders above, so they can be built only
    // after these are set.
    BuildGeneralPage();
    BuildMapPage();

    // Positioned from the client area: GTK reports no caption height (-1),
    // and under a window manager the 580 outer pixels include the caption.
    const int buttonY = GetClientSize().y - 28;
    const wxBitmap& ok = SkinBitmaps::Get("butok");
    const wxBitmap& cancel = SkinBitmaps::Get("butcancel");
    const wxSize fallback(22, 22); // a missing skin still leaves a button to press
    okButton = new ApplyButton(this, ID_CFG_OK, ok, SkinBitmaps::Get("butok_mo"), 0, wxPoint(282, buttonY),
                               ok.IsOk() ? ok.GetSize() : fallback);
    okButton->SetBackgroundColour(g_colourScheme.COk);
    // Not wxID_CANCEL: the forced close of OK turns into that id, which
    // would clear `confirmed` again.
    cancelButton = new ApplyButton(this, ID_CFG_CANCEL, cancel, SkinBitmaps::Get("butcancel_mo"), 0,
                                   wxPoint(230, buttonY), cancel.IsOk() ? cancel.GetSize() : fallback);
    cancelButton->SetBackgroundColour(g_colourScheme.COk);
    // Takes both buttons, so it has to follow their creation.
    InstallDialogKeys(this, okButton, cancelButton);

    // Both pages exist at this point; this hides the map page's controls so that the dialog opens
    // on the general page.
    ShowGeneralPage();
    // Set last, when the pages, the buttons and the working values are all in place.
    ready = true;
}

// AddField hands m_alive to the edit-end hook of each field. This body runs before the base
// classes destroy the child windows, so the flag is already false while the fields go away.
MyConfigDialog::~MyConfigDialog() { *m_alive = false; }

// `page` only collects pointers for showing and hiding; the label belongs to the dialog as its
// child window. The same holds for the controls made by AddField and AddPopup.
wxStaticText* MyConfigDialog::AddLabel(const wxString& text, const wxPoint& pos, std::vector<wxWindow*>& page)
{
    auto* label = new wxStaticText(this, wxID_ANY, text, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(8));
    label->SetForegroundColour(g_colourScheme.Cfg);
    label->SetBackgroundColour(g_colourScheme.Cbg);
    page.push_back(label);
    return label;
}

wxTextCtrl* MyConfigDialog::AddField(wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                                     std::vector<wxWindow*>& page)
{
    // A value given here raises no text event; fields whose handler must run
    // are filled afterwards with SetValue.
    auto* field = new wxTextCtrl(this, id, value, pos, size, wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator,
                                 "text");
    field->SetFont(SkinFont(8));
    field->SetForegroundColour(g_colourScheme.Cinputfg);
    field->SetBackgroundColour(g_colourScheme.Cinputbg);
    // When editing ends, EndFieldEdit compares the text with the value kept. The lambda holds bare
    // pointers to the dialog and the field, which is why m_alive goes along with it.
    OnFieldEditEnd(field, m_alive, [this, field] { EndFieldEdit(field); }, true);
    page.push_back(field);
    return field;
}

MyPopup* MyConfigDialog::AddPopup(wxWindowID id, const std::vector<wxString>& items, const wxPoint& pos,
                                  const wxSize& size, const wxColour& highlight, std::vector<wxWindow*>& page)
{
    // An empty list is passed as a null pointer with a count of 0.
    auto* popup = new MyPopup(this, id, m_emptyPlaceholder, 8, static_cast<int>(items.size()),
                              items.empty() ? nullptr : items.data(), pos, size, wxBORDER_NONE, wxDefaultValidator,
                              wxEmptyString);
    popup->SetFont(SkinFont(7));
    popup->SetForegroundColour(g_colourScheme.Cinputfg);
    popup->SetBackgroundColour(g_colourScheme.Cinputbg);
    popup->textColour = g_colourScheme.Cinputfg;
    popup->backColour = g_colourScheme.Cinputbg;
    popup->highlightColour = highlight;
    page.push_back(popup);
    return popup;
}

void MyConfigDialog::BuildGeneralPage()
{
    // AddLabel needs a list, but the title belongs to neither page. This one is dropped at the end
    // of the method, so no page switch hides the title; the window itself lives on as the dialog's
    // child.
    std::vector<wxWindow*> always;
    wxStaticText* title = AddLabel("Configuration", wxPoint(10, 5), always);
    title->SetFont(SkinFont(14));
    // The label was sized for the 8-point font, and GTK applies the new font late.
    title->SetSize(title->GetTextExtent(title->GetLabel()) + wxSize(2, 4));

    // The page buttons are added to no list either, so they stay visible on both pages.
    auto pageButton = [&](wxWindowID id, const char* skin, const char* lit, int x) {
        auto* button = new ApplySwitchButton(this, id, SkinBitmaps::Get(skin), SkinBitmaps::Get(lit), 0,
                                             wxPoint(x, 9), wxSize(15, 15), wxBORDER_NONE, wxDefaultValidator,
                                             wxEmptyString);
        button->SetForegroundColour(g_colourScheme.Cfg);
        button->SetBackgroundColour(g_colourScheme.Cbg);
        return button;
    };
    generalPageButton = pageButton(ID_CFG_GENERAL_PAGE, "no1", "no1_mo", 140);
    mapPageButton = pageButton(ID_CFG_MAP_PAGE, "no2", "no2_mo", 160);

    std::vector<wxWindow*>& page = m_generalPage;
    AddLabel("Qavel Directory:", wxPoint(30, 30), page);
    folderList = new MyTxtCanvas(this, wxID_ANY, wxPoint(60, 47), wxSize(240, 100));
    folderList->SetForegroundColour(g_colourScheme.Cfg);
    folderList->SetBackgroundColour(g_colourScheme.Cbg);
    folderList->SetScrollbars(0, 20, 0, 1);
    // The canvas holds the folder list during editing, and OnOK reads it back from
    // folderList->folders.
    folderList->SetFolders(g_collectionFolders);
    page.push_back(folderList);

    AddLabel("plugin Directory:", wxPoint(30, 164), page);
    pluginField = AddField(ID_CFG_PLUGIN_FOLDER, pluginFolder, wxPoint(60, 181), wxSize(220, 15), page);
    const wxBitmap& chooser = SkinBitmaps::Get("filebutton_mo");
    pluginChooser = new ApplyButton(this, ID_CFG_CHOOSE_PLUGIN_FOLDER, chooser, chooser, 0, wxPoint(282, 181),
                                    wxSize(15, 15));
    pluginChooser->SetBackgroundColour(g_colourScheme.Cinputbg);
    page.push_back(pluginChooser);

    // Makes a box, sets its starting state and puts it on the general page. The toggle handlers
    // later write `state` again from the working value.
    auto checkbox = [&](wxWindowID id, const char* text, const wxPoint& pos, int state) {
        auto* box = new MyCheckbox(this, id, m_emptyPlaceholder, text, pos, wxSize(48, 15),
                                   wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "button");
        box->SetForegroundColour(g_colourScheme.Cinputfg);
        box->SetBackgroundColour(g_colourScheme.Cinputbg);
        box->state = state;
        box->kind = 0;
        page.push_back(box);
        return box;
    };
    browserAtStartBox = checkbox(ID_CFG_BROWSER_AT_START, "Launch Browser at Startup", wxPoint(30, 215),
                                 browserAtStart ? 1 : 0);

    // The constructor's value raises no text event, so these two fields
    // show four decimals without rounding the working values.
    AddLabel("Global Gamma:", wxPoint(30, 245), page);
    // A gamma of 2.23456 shows as 2.2346, while the working value keeps all its digits until the
    // text is edited.
    gammaField = AddField(ID_CFG_GAMMA, FourDecimals(gamma), wxPoint(60, 262), wxSize(40, 15), page);
    AddLabel("Lights Max Amount", wxPoint(30, 279), page);
    // The icon entry's SunMax stands for all four maps while the dialog is open; OnOK copies it to
    // the others.
    lightsMaxField = AddField(ID_CFG_LIGHTS_MAX, FourDecimals(mapSettings[MAP_ICON].SunMax), wxPoint(60, 296),
                              wxSize(100, 15), page);
    firstLightIsSunBox = checkbox(ID_CFG_FIRST_LIGHT_SUN, "Export first Light as Sun", wxPoint(60, 313),
                                  firstLightIsSun ? 1 : 0);

    AddLabel("Interface Color:", wxPoint(30, 343), page);
    // Each colour's label takes the room up to its swatches.
    auto swatch = [&](int index, const wxPoint& pos) {
        // Swatch ids run on from ID_CFG_FIRST_SWATCH, so eleven consecutive ids are taken. Each
        // index from 0 to 10 must be created once, because OnOK and OnColourScheme go through the
        // whole `swatches` array without testing for null.
        const wxColour& c = g_colourScheme.*kSwatchColours[index];
        auto* button = new MyColorButton(this, ID_CFG_FIRST_SWATCH + index, c.Red(), c.Green(), c.Blue(),
                                         m_swatchPlaceholder, pos, wxSize(15, 15), wxBORDER_NONE,
                                         wxDefaultValidator, wxEmptyString);
        swatches[index] = button;
        page.push_back(button);
    };
    FitLabelInto(AddLabel("Window", wxPoint(50, 363), page), 50);
    swatch(0, wxPoint(100, 363));
    swatch(1, wxPoint(115, 363));
    FitLabelInto(AddLabel("Input", wxPoint(140, 363), page), 50);
    swatch(2, wxPoint(190, 363));
    swatch(3, wxPoint(205, 363));
    FitLabelInto(AddLabel("Select", wxPoint(230, 363), page), 40);
    swatch(4, wxPoint(270, 363));
    FitLabelInto(AddLabel("Element1", wxPoint(50, 380), page), 50);
    swatch(5, wxPoint(100, 380));
    swatch(6, wxPoint(115, 380));
    FitLabelInto(AddLabel("Element2", wxPoint(140, 380), page), 50);
    swatch(7, wxPoint(190, 380));
    swatch(8, wxPoint(205, 380));
    FitLabelInto(AddLabel("Title Bar", wxPoint(230, 380), page), 40);
    swatch(9, wxPoint(270, 380));
    FitLabelInto(AddLabel("Image BG", wxPoint(50, 397), page), 50);
    swatch(10, wxPoint(100, 397));
    schemePopup = AddPopup(ID_CFG_SCHEME, m_schemeList, wxPoint(140, 397), wxSize(95, 15),
                           g_colourScheme.Cinputsel, page);
    // Entry 0 stands for the colours in use, which is what the swatches show at the start.
    schemePopup->SetSelection(0);
}

// Switching pages changes visibility only, so typed text and working values survive it. Controls
// in neither list are not touched.
void MyConfigDialog::ShowGeneralPage()
{
    for (wxWindow* w : m_mapPage) w->Hide();
    for (wxWindow* w : m_generalPage) w->Show();
}

void MyConfigDialog::ShowMapPage()
{
    for (wxWindow* w : m_generalPage) w->Hide();
    for (wxWindow* w : m_mapPage) w->Show();
}

void MyConfigDialog::OnGeneralPageButton(wxCommandEvent&) { ShowGeneralPage(); }

void MyConfigDialog::OnMapPageButton(wxCommandEvent&) { ShowMapPage(); }

void MyConfigDialog::OnPaint(wxPaintEvent& event) { PaintSkinnedDialog(event); }

void MyConfigDialog::OnChoosePluginFolder(wxCommandEvent&)
{
    // The chooser works on a copy, so a cancelled or empty choice leaves pluginFolder as it was.
    wxString folder = pluginFolder;
    if (ChooseFolder(this, "Plugin path", folder) && !folder.empty()) pluginFolder = folder;
    // ChangeValue sets the text without raising a text event, unlike SetValue.
    pluginField->ChangeValue(pluginFolder);
}

void MyConfigDialog::OnOK(wxCommandEvent&)
{
    confirmed = 1;
    // Typing in this field has no text handler, so its content is fetched here. The result stays
    // in the dialog's own member; no global is written for it in this method.
    pluginFolder = pluginField->GetValue();
    for (int r = 0; r < 4; ++r) {
        // The whole entry is copied first and SunMax replaced afterwards; the other way round, the
        // copy would overwrite it. With 50 in the icon entry, all four global entries end up with
        // 50.
        g_mapSettings[r] = mapSettings[r];
        g_mapSettings[r].SunMax = mapSettings[MAP_ICON].SunMax;
    }
    for (int i = 0; i < 11; ++i) {
        const wxColour& c = swatches[i]->colour;
        // Rebuilt from the three channels with alpha 255, so the stored interface colours are
        // opaque.
        g_colourScheme.*kSwatchColours[i] = wxColour(c.Red(), c.Green(), c.Blue(), 255);
    }
    g_globalGamma = gamma;
    g_browserAtStart = browserAtStart;
    g_firstLightIsSun = firstLightIsSun;
    g_collectionFolders = folderList->folders;
    // Comes after all the stores, so the globals are complete when the dialog closes. The forced
    // close cannot be vetoed.
    Close(true);
}

void MyConfigDialog::OnCancel(wxCommandEvent&)
{
    // The globals still hold their old values, so only the outcome has to be recorded.
    confirmed = 0;
    Close(true);
}

void MyConfigDialog::OnBrowserAtStartToggle(wxCommandEvent&)
{
    browserAtStart = !browserAtStart;
    // The box is set from the working value and not flipped by itself, so the two cannot drift
    // apart.
    browserAtStartBox->state = browserAtStart ? 1 : 0;
    browserAtStartBox->Refresh();
}

void MyConfigDialog::OnFirstLightIsSunToggle(wxCommandEvent&)
{
    // Any value other than 0 counts as on and turns to 0, so after a toggle the number is 0 or 1
    // and can serve directly as the box's state.
    firstLightIsSun = firstLightIsSun ? 0 : 1;
    firstLightIsSunBox->state = firstLightIsSun;
    firstLightIsSunBox->Refresh();
}

// Loads a scheme into the swatches only. The interface colours themselves change when OnOK reads
// the swatches back, so a scheme can be tried and cancelled.
void MyConfigDialog::OnColourScheme(wxCommandEvent&)
{
    // Entry 0 brings back the colours in use, and entries 1 to 3 are the built-in schemes 0 to 2:
    // picking 2 loads BuiltInScheme(1). Any other selection leaves the swatches alone.
    const int pick = schemePopup->selection;
    ColourScheme scheme;
    if (pick == 0)
        scheme = g_colourScheme;
    else if (pick >= 1 && pick <= 3)
        scheme = BuiltInScheme(pick - 1);
    else
        return;
    for (int i = 0; i < 11; ++i) {
        const wxColour& c = scheme.*kSwatchColours[i];
        swatches[i]->colour = wxColour(c.Red(), c.Green(), c.Blue(), 255);
        swatches[i]->Refresh();
    }
    Refresh(true);
}

// Gives the text a field would show for the value now kept. The formats must match those used to
// fill the fields, or EndFieldEdit would take an untouched field for an edited one. For a field it
// does not know it returns false and leaves `text` as it was.
bool MyConfigDialog::StoredFieldText(const wxTextCtrl* field, wxString& text) const
{
    const MapSettings& bg = mapSettings[MAP_BACKGROUND];
    if (field == gammaField) text = FourDecimals(gamma);
    else if (field == lightsMaxField) text = FourDecimals(mapSettings[MAP_ICON].SunMax);
    else if (field == tone1Field) text = wxString::FromCDouble(bg.Tone1Val, 4);
    else if (field == tone2Field) text = wxString::FromCDouble(bg.Tone2Val, 4);
    else if (field == toneGammaField) text = wxString::FromCDouble(bg.ToneGVal, 4);
    else if (field == blurField) text = wxString::FromCDouble(mapSettings[MAP_ENVIRONMENT].Blur, 6);
    else {
        // Looks for the field among the width and height fields of the four maps; the index found
        // also selects the map's settings.
        for (int r = 0; r < 4; ++r) {
            if (field != widthField[r] && field != heightField[r]) continue;
            // A size code of the popup shows empty fields.
            const MapSettings& m = mapSettings[r];
            // The width decides for both fields: with SizX 1024 and SizY 512 the height field
            // gives "512", but with SizX at 0 or below both give an empty text, whatever SizY
            // holds.
            text = m.SizX > 0 ? wxString::Format("%i", field == widthField[r] ? m.SizX : m.SizY) : wxString();
            return true;
        }
        return false;
    }
    return true;
}

// Settles a field once editing ends. The text handlers have been storing values during typing, so
// this compares the final text with what was kept, and shows the kept value with a message where
// they disagree.
void MyConfigDialog::EndFieldEdit(wxTextCtrl* field)
{
    // Editing can also end because the dialog is closing, and then no field should be rewritten or
    // message shown.
    if (IsBeingDeleted()) return;
    wxString stored;
    if (!StoredFieldText(field, stored)) return;
    const wxString text = field->GetValue();
    // The usual case of an unedited field: no number is read and no message appears.
    if (text == stored) {
        ShowFieldStart(field);
        return;
    }
    // The reading is compared as a number next: with "2.2000" stored, a typed "2.2" gives the same
    // value and is left as it is.
    const FieldReading read = ReadFieldNumber(text);
    double kept = 0.0;
    // A text that reads as the value kept, in another form, stays as typed.
    if (read.fault == FieldNumberFault::None && ReadWholeDecimal(stored, kept) && kept == read.value) {
        ShowFieldStart(field);
        return;
    }
    // A number beyond the range is kept as its end, not as what was typed on
    // the way to it ("1e3" of "1e30"); SetValue: the field's handler stores it.
    if (read.fault == FieldNumberFault::OutOfRange) {
        field->SetValue(RangeEndText(read.value));
        // SetValue has just run the text handler, which may have changed the kept value. `stored`
        // is read again so that the field and the message below show the new one.
        StoredFieldText(field, stored);
    }
    // Reached when the text is not a usable number, lies out of range, or reads as a value other
    // than the one kept. An empty stored text is worded as "nothing" in the message.
    ShowKeptValue(field, stored, FieldNumberMessage(text, read, kFieldNumberLimit, stored.empty() ? "nothing" : stored));
}

// Runs at every change of the text, not only at the end of editing. An empty field is passed over,
// so clearing it to type a new number leaves the last gamma in place; EndFieldEdit deals with a
// field left that way.
void MyConfigDialog::OnGammaText(wxCommandEvent&)
{
    const wxString text = gammaField->GetValue();
    if (!text.empty()) ParseFieldNumber(text, gamma);
}

// Follows the same rule for empty text as OnGammaText. Only the icon entry is written, since the
// other maps receive its SunMax in OnOK.
void MyConfigDialog::OnLightsMaxText(wxCommandEvent&)
{
    const wxString text = lightsMaxField->GetValue();
    if (!text.empty()) ParseFieldNumber(text, mapSettings[MAP_ICON].SunMax);
}
