// The configuration dialog's map-defaults page: format, size, tone and layout
// defaults of the icon, background, environment and reflection images.
#include "config/ConfigDialog.h"

#include "config/ConfigDialogRules.h"
#include "imaging/FreeImageInclude.h"
#include "imaging/ToneOperators.h"
#include "widgets/PopupList.h"

namespace {

// Fills the map-defaults page from the dialog's mapSettings copies and stores edits straight back
// into them. BuildMapLists has to run before BuildMapPage, which hands the lists to the popups and
// sets the controls from their records. From then on the popup handlers store entry numbers or
// codes derived from them, and the text handlers parse what was typed. A size popup and its two
// fields show one setting, so a change on one side blanks the other.
const wxColour kMapPopupHighlight(240, 150, 20, 255);

// "description (extensions)" of a format as the installed image library
// reports it; the bare name when the library does not know it.
wxString FormatEntry(const char* name)
{
    // A format the library lacks still gets an entry, under its bare name: the entry's position is
    // the stored Format, so leaving one out would shift those after it. A known PNG reads
    // "Portable Network Graphics (png)".
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFormat(name);
    const char* description = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFDescription(fif);
    const char* extensions = fif == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFExtensionList(fif);
    if (!description) return wxString::FromUTF8(name);
    return wxString::Format("%s (%s)", wxString::FromUTF8(description),
                            wxString::FromUTF8(extensions ? extensions : name));
}

wxString IntText(int value) { return wxString::Format("%i", value); }

} // namespace

// A format or tone pick stores its index, so the order of these lists is part of the file's
// meaning: "png" is Format 1 for the icon, "exr" is 1 for the environment. New entries belong at
// the end.
void MyConfigDialog::BuildMapLists()
{
    for (const char* entry : kSizeEntries) m_sizeList.emplace_back(entry);
    for (const char* name : {"jpeg", "png"}) m_thumbFormatList.push_back(FormatEntry(name));
    for (const char* name : {"jpeg", "png", "TARGA", "tiff"}) m_bgFormatList.push_back(FormatEntry(name));
    for (const char* name : {"hdr", "exr", "pfm"}) m_hdrFormatList.push_back(FormatEntry(name));
    for (const ToneOperatorRow& row : kToneOperators) m_toneList.emplace_back(row.name);
    for (int i = 0; i < kLayoutPopupCount; ++i) m_layoutList.emplace_back(kLayoutEntries[i]);
}

void MyConfigDialog::BuildMapPage()
{
    std::vector<wxWindow*>& page = m_mapPage;
    auto popup = [&](wxWindowID id, const std::vector<wxString>& items, const wxPoint& pos, const wxSize& size,
                     int entry) {
        MyPopup* p = AddPopup(id, items, pos, size, kMapPopupHighlight, page);
        // A stored number outside the list shows entry 0, such as Format 7 among the four
        // background formats. The number is passed by value, so the clamping itself does not touch
        // the record.
        p->SetSelection(PopupEntryFor(entry, static_cast<int>(items.size())));
        return p;
    };
    const wxSize small(40, 15), wide(200, 15), medium(95, 15);

    // Icon: no size popup; its fields show the stored numbers whatever their sign.
    const MapSettings& icon = mapSettings[MAP_ICON];
    AddLabel("Thumbnail:", wxPoint(30, 50), page);
    formatPopup[MAP_ICON] = popup(ID_CFG_THUMB_FORMAT, m_thumbFormatList, wxPoint(60, 70), wide, icon.Format);
    widthField[MAP_ICON] = AddField(ID_CFG_THUMB_SIZE, IntText(icon.SizX), wxPoint(60, 87), small, page);
    heightField[MAP_ICON] = AddField(ID_CFG_THUMB_SIZE, IntText(icon.SizY), wxPoint(110, 87), small, page);

    // The size rule of the background, environment and reflection blocks.
    auto sizeControls = [&](int r, wxWindowID widthId, wxWindowID heightId, wxWindowID popupId, int y) {
        // A positive SizX is a width in pixels, anything else a size code: 1024 fills the fields
        // and blanks the popup, while -2 leaves the fields empty and shows entry 3, "1/4".
        const SizeDisplay shown = SizeDisplayFor(mapSettings[r].SizX);
        widthField[r] = AddField(widthId, shown.fieldsShown ? IntText(mapSettings[r].SizX) : wxString(),
                                 wxPoint(60, y), small, page);
        heightField[r] = AddField(heightId, shown.fieldsShown ? IntText(mapSettings[r].SizY) : wxString(),
                                  wxPoint(110, y), small, page);
        sizePopup[r] = popup(popupId, m_sizeList, wxPoint(165, y), medium, shown.entry);
    };
    auto layoutControls = [&](int r, wxWindowID fromId, wxWindowID toId, int y) {
        projFromPopup[r] = popup(fromId, m_layoutList, wxPoint(60, y), medium, LayoutEntryFor(mapSettings[r].ProjFrom));
        projToPopup[r] = popup(toId, m_layoutList, wxPoint(165, y), medium, LayoutEntryFor(mapSettings[r].ProjTo));
    };

    MapSettings& bg = mapSettings[MAP_BACKGROUND];
    AddLabel("Background:", wxPoint(30, 117), page);
    formatPopup[MAP_BACKGROUND] = popup(ID_CFG_BG_FORMAT, m_bgFormatList, wxPoint(60, 137), wide, bg.Format);
    sizeControls(MAP_BACKGROUND, ID_CFG_BG_WIDTH, ID_CFG_BG_HEIGHT, ID_CFG_BG_SIZE, 154);
    layoutControls(MAP_BACKGROUND, ID_CFG_BG_PROJ_FROM, ID_CFG_BG_PROJ_TO, 171);
    // Filled with SetValue so that their handlers store the shown four
    // decimals: what OK writes back is what the fields say.
    tone1Field = AddField(ID_CFG_BG_TONE1, wxString(), wxPoint(165, 188), wxSize(30, 15), page);
    tone2Field = AddField(ID_CFG_BG_TONE2, wxString(), wxPoint(200, 188), wxSize(30, 15), page);
    toneGammaField = AddField(ID_CFG_BG_TONE_GAMMA, wxString(), wxPoint(235, 188), wxSize(30, 15), page);
    // The members must be assigned before SetValue runs, because the handler it raises reads the
    // field through tone1Field. With four decimals, a stored 0.123456 becomes 0.1235 here.
    tone1Field->SetValue(wxString::FromCDouble(bg.Tone1Val, 4));
    tone2Field->SetValue(wxString::FromCDouble(bg.Tone2Val, 4));
    toneGammaField->SetValue(wxString::FromCDouble(bg.ToneGVal, 4));
    tonePopup = popup(ID_CFG_BG_TONE_OPERATOR, m_toneList, wxPoint(60, 188), medium, bg.ToneTMO);

    const MapSettings& env = mapSettings[MAP_ENVIRONMENT];
    AddLabel("Enviroment:", wxPoint(30, 218), page);
    formatPopup[MAP_ENVIRONMENT] = popup(ID_CFG_ENV_FORMAT, m_hdrFormatList, wxPoint(60, 238), wide, env.Format);
    sizeControls(MAP_ENVIRONMENT, ID_CFG_ENV_WIDTH, ID_CFG_ENV_HEIGHT, ID_CFG_ENV_SIZE, 255);
    layoutControls(MAP_ENVIRONMENT, ID_CFG_ENV_PROJ_FROM, ID_CFG_ENV_PROJ_TO, 272);
    AddLabel("Blur:", wxPoint(30, 289), page);
    // Six decimals are what ConfigurationText writes for Blur, so the field shows the value at the
    // file's precision.
    blurField = AddField(ID_CFG_ENV_BLUR, wxString::FromCDouble(env.Blur, 6), wxPoint(110, 289), wxSize(100, 15),
                         page);

    const MapSettings& refl = mapSettings[MAP_REFLECTION];
    AddLabel("Reflection:", wxPoint(30, 319), page);
    formatPopup[MAP_REFLECTION] = popup(ID_CFG_REFL_FORMAT, m_hdrFormatList, wxPoint(60, 339), wide, refl.Format);
    sizeControls(MAP_REFLECTION, ID_CFG_REFL_WIDTH, ID_CFG_REFL_HEIGHT, ID_CFG_REFL_SIZE, 356);
    layoutControls(MAP_REFLECTION, ID_CFG_REFL_PROJ_FROM, ID_CFG_REFL_PROJ_TO, 373);
}

// ---- popups ---------------------------------------------------------------------

void MyConfigDialog::OnThumbnailFormatChosen(wxCommandEvent&)
{
    mapSettings[MAP_ICON].Format = formatPopup[MAP_ICON]->selection;
}

void MyConfigDialog::OnBackgroundFormatChosen(wxCommandEvent&)
{
    mapSettings[MAP_BACKGROUND].Format = formatPopup[MAP_BACKGROUND]->selection;
}

void MyConfigDialog::OnEnvironmentFormatChosen(wxCommandEvent&)
{
    mapSettings[MAP_ENVIRONMENT].Format = formatPopup[MAP_ENVIRONMENT]->selection;
}

void MyConfigDialog::OnReflectionFormatChosen(wxCommandEvent&)
{
    mapSettings[MAP_REFLECTION].Format = formatPopup[MAP_REFLECTION]->selection;
}

void MyConfigDialog::OnToneOperatorChosen(wxCommandEvent&)
{
    mapSettings[MAP_BACKGROUND].ToneTMO = tonePopup->selection;
}

// Stores the picked entry's code in SizX, so entry 2, "1/2", gives -1, and leaves SizY alone.
void MyConfigDialog::SizeChosen(int r)
{
    // The blank entry stands for the typed width and height; picking it
    // stores nothing (a SizeCode of 1 would be a 1-pixel-wide target).
    if (!SizeCodeForEntry(sizePopup[r]->selection, mapSettings[r].SizX)) return;
    // The explicit size no longer applies, so its fields are blanked. ChangeValue raises no text
    // event, so WidthTyped and HeightTyped do not run for it.
    widthField[r]->ChangeValue(wxString());
    heightField[r]->ChangeValue(wxString());
}

void MyConfigDialog::OnBackgroundSizeChosen(wxCommandEvent&) { SizeChosen(MAP_BACKGROUND); }

void MyConfigDialog::OnEnvironmentSizeChosen(wxCommandEvent&) { SizeChosen(MAP_ENVIRONMENT); }

void MyConfigDialog::OnReflectionSizeChosen(wxCommandEvent&) { SizeChosen(MAP_REFLECTION); }

void MyConfigDialog::OnLayoutChosen(wxCommandEvent& event)
{
    // 324 .. 329: source and target of the background, environment, reflection.
    const int offset = event.GetId() - ID_CFG_BG_PROJ_FROM;
    if (offset < 0 || offset > ID_CFG_REFL_PROJ_TO - ID_CFG_BG_PROJ_FROM) return;
    // The ids run in from/to pairs in record order: 327 gives offset 3, so record MAP_BACKGROUND +
    // 1 and, being odd, its ProjTo. Renumbering these ids or the records breaks this arithmetic.
    const int r = MAP_BACKGROUND + offset / 2;
    if (offset % 2 == 0)
        mapSettings[r].ProjFrom = LayoutKindForEntry(projFromPopup[r]->selection);
    else
        mapSettings[r].ProjTo = LayoutKindForEntry(projToPopup[r]->selection);
}

// ---- size fields ------------------------------------------------------------------

void MyConfigDialog::WidthTyped(int r)
{
    if (!ready) return;
    const wxString text = widthField[r]->GetValue();
    MapSettings& m = mapSettings[r];
    // ParseFieldInteger writes SizX only on success, so an emptied field or a lone "-" keeps the
    // last width.
    if (text.empty() || !ParseFieldInteger(text, m.SizX)) return;
    sizePopup[r]->SetSelection(0);
    // A height of 0 would be stored as the width by the file; keep the same
    // size now, and keep following the width until a height is typed.
    if (m.SizX > 0 && (m.SizY < 1 || m_heightFollowsWidth[r])) {
        // The flag is needed because the text arrives key by key. Typing 512 over a height of 0
        // gives 5, 51 and 512; after the 5 the height is 5 and no longer below 1, so without the
        // flag it would stay there.
        m_heightFollowsWidth[r] = true;
        m.SizY = m.SizX;
        // SetValue would run HeightTyped, which clears the flag and would end the following at the
        // first digit.
        heightField[r]->ChangeValue(IntText(m.SizY));
    }
}

// Stores a typed height and stops it following the width. A typed 0 stops that only until the next
// positive width, since WidthTyped starts again for any height below 1.
void MyConfigDialog::HeightTyped(int r)
{
    if (!ready) return;
    const wxString text = heightField[r]->GetValue();
    if (text.empty() || !ParseFieldInteger(text, mapSettings[r].SizY)) return;
    m_heightFollowsWidth[r] = false;
    sizePopup[r]->SetSelection(0);
}

void MyConfigDialog::OnBackgroundWidthText(wxCommandEvent&) { WidthTyped(MAP_BACKGROUND); }

void MyConfigDialog::OnBackgroundHeightText(wxCommandEvent&) { HeightTyped(MAP_BACKGROUND); }

void MyConfigDialog::OnEnvironmentWidthText(wxCommandEvent&) { WidthTyped(MAP_ENVIRONMENT); }

void MyConfigDialog::OnEnvironmentHeightText(wxCommandEvent&) { HeightTyped(MAP_ENVIRONMENT); }

void MyConfigDialog::OnReflectionWidthText(wxCommandEvent&) { WidthTyped(MAP_REFLECTION); }

void MyConfigDialog::OnReflectionHeightText(wxCommandEvent&) { HeightTyped(MAP_REFLECTION); }

void MyConfigDialog::OnThumbnailSizeText(wxCommandEvent&)
{
    // Both icon fields carry this id; the icon is square, so the height field
    // always follows the width field.
    if (!ready) return;
    const wxString text = widthField[MAP_ICON]->GetValue();
    if (text.empty()) return;
    MapSettings& icon = mapSettings[MAP_ICON];
    // Parsed into a local so that both sides change together or not at all. The text itself is
    // copied to the other field, so "96x" shows in both while 96 is stored.
    int size = icon.SizX;
    if (ParseFieldInteger(text, size)) icon.SizX = icon.SizY = size;
    // ChangeValue: the copy must not raise this handler again.
    if (heightField[MAP_ICON]->GetValue() != text) heightField[MAP_ICON]->ChangeValue(text);
}

// ---- number fields -----------------------------------------------------------------

namespace {
// Runs at each change of the text, so half-typed input such as an empty field or "-" must leave
// the last good number in place. There is no ready check, which lets the SetValue calls of
// BuildMapPage reach the records.
void StoreNumber(const wxTextCtrl* field, double& value)
{
    const wxString text = field->GetValue();
    if (!text.empty()) ParseFieldNumber(text, value);
}
} // namespace

void MyConfigDialog::OnTone1Text(wxCommandEvent&) { StoreNumber(tone1Field, mapSettings[MAP_BACKGROUND].Tone1Val); }

void MyConfigDialog::OnTone2Text(wxCommandEvent&) { StoreNumber(tone2Field, mapSettings[MAP_BACKGROUND].Tone2Val); }

void MyConfigDialog::OnToneGammaText(wxCommandEvent&)
{
    StoreNumber(toneGammaField, mapSettings[MAP_BACKGROUND].ToneGVal);
}

void MyConfigDialog::OnBlurText(wxCommandEvent&) { StoreNumber(blurField, mapSettings[MAP_ENVIRONMENT].Blur); }
