// The import dialog's tabs: entering a tab, which controls it shows, the
// pictures of each target, previews and their discard, and the Export box.
#include "import/ImportDialog.h"

#include "import/ImportRework.h"
#include "widgets/Checkbox.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Indexed by tab number, so the order must match the arrays in TabButtonOf and TabLabelOf: source,
// icon, background, environment, reflection.
const wxPoint kTabButtonPlaces[kImportTabCount] = {{20, 28}, {100, 28}, {160, 28}, {220, 28}, {280, 28}};
const wxPoint kLargeViewPlace(20, 100);
const wxPoint kIconViewPlace(20, 390);

} // namespace

// A null button counts as Alt not held, so callers need no test of their own.
bool AltHeld(const ApplyButton* button) { return button && button->altDown == 1; }

namespace {

// `out` is written only once both conversions have succeeded. On failure it keeps its former
// bitmap, so a caller that ignores the result goes on showing the earlier picture.
bool ShowInBitmap(FIBITMAP* picture, wxBitmap* out)
{
    const wxImage shown = ToWxImage(picture);
    if (!shown.IsOk()) return false;
    const wxBitmap bitmap(shown);
    if (!bitmap.IsOk()) return false;
    *out = bitmap;
    return true;
}

} // namespace

bool MakeTargetDisplay(FIBITMAP* image, wxBitmap* out, int width, int height)
{
    // The scaled image is a temporary that lives until the end of this statement, long enough for
    // the bitmap to be made from its raw pointer.
    return ShowInBitmap(TargetDisplayImage(image, width, height).get(), out);
}

void MakeTargetDisplays(FIBITMAP* image, wxBitmap* view, wxBitmap* thumb)
{
    // The order of the two sizes matters: ShowTargetDisplays takes entry 0 as the view and entry 1
    // as the 50-pixel tab picture.
    ShowTargetDisplays(TargetDisplayImages(image, {{0, 0}, {50, 50}}), view, thumb);
}

// `pictures` must hold at least two entries, as both are read without a look at the size. Each is
// converted on its own, so one that fails leaves the other's bitmap updated.
void ShowTargetDisplays(const std::vector<ImagePtr>& pictures, wxBitmap* view, wxBitmap* thumb)
{
    ShowInBitmap(pictures[0].get(), view);
    ShowInBitmap(pictures[1].get(), thumb);
}

// Gives the dialog's own record, not a copy, so what callers write through it stays. Any number
// other than the four output tabs falls to the source; the lookups of images, thumbs and views
// below do the same.
ImportTarget& ImportDialog::TargetOf(int tab)
{
    switch (tab) {
    case IMPORT_TAB_ICON: return m_iconTarget;
    case IMPORT_TAB_BACKGROUND: return m_backgroundTarget;
    case IMPORT_TAB_ENVIRONMENT: return m_environmentTarget;
    case IMPORT_TAB_REFLECTION: return m_reflectionTarget;
    default: return m_sourceTarget;
    }
}

ImagePtr& ImportDialog::ImageOf(int tab)
{
    switch (tab) {
    case IMPORT_TAB_ICON: return m_iconImage;
    case IMPORT_TAB_BACKGROUND: return m_backgroundImage;
    case IMPORT_TAB_ENVIRONMENT: return m_environmentImage;
    case IMPORT_TAB_REFLECTION: return m_reflectionImage;
    default: return m_sourceImage;
    }
}

// Gives the tab's image, or for a 24-bit background whose tone operator makes alpha, a 32-bit copy
// of it. The returned pointer is borrowed, either from the dialog or from `widened`, so the caller
// must keep `widened` alive while using it. The stored image stays at 24 bits.
FIBITMAP* ImportDialog::ImageAsMade(int tab, ImagePtr& widened)
{
    FIBITMAP* image = ImageOf(tab).get();
    if (tab != IMPORT_TAB_BACKGROUND || !m_backgroundWithAlpha || !image || FreeImage_GetBPP(image) != 24)
        return image;
    widened = ImageWithAlpha(image, true);
    return widened.get();
}

wxBitmap& ImportDialog::ThumbOf(int tab)
{
    switch (tab) {
    case IMPORT_TAB_ICON: return m_thumbIcon;
    case IMPORT_TAB_BACKGROUND: return m_thumbBackground;
    case IMPORT_TAB_ENVIRONMENT: return m_thumbEnvironment;
    case IMPORT_TAB_REFLECTION: return m_thumbReflection;
    default: return m_thumbSource;
    }
}

wxBitmap& ImportDialog::ViewOf(int tab)
{
    switch (tab) {
    case IMPORT_TAB_ICON: return m_viewIcon;
    case IMPORT_TAB_BACKGROUND: return m_viewBackground;
    case IMPORT_TAB_ENVIRONMENT: return m_viewEnvironment;
    case IMPORT_TAB_REFLECTION: return m_viewReflection;
    default: return m_viewSource;
    }
}

// Null for a number outside the tabs. RemakeTabButton and EnterTab use the result untested, so
// they rely on a valid tab.
PageButton* ImportDialog::TabButtonOf(int tab) const
{
    PageButton* const buttons[kImportTabCount] = {m_tabButtonSource, m_tabButtonIcon, m_tabButtonBackground,
                                                      m_tabButtonEnvironment, m_tabButtonReflection};
    return tab >= 0 && tab < kImportTabCount ? buttons[tab] : nullptr;
}

wxStaticText* ImportDialog::TabLabelOf(int tab) const
{
    wxStaticText* const labels[kImportTabCount] = {m_tabLabelSource, m_tabLabelIcon, m_tabLabelBackground,
                                                   m_tabLabelEnvironment, m_tabLabelReflection};
    return tab >= 0 && tab < kImportTabCount ? labels[tab] : nullptr;
}

// Environment and Reflection share one popup, which is why EnterTab must set its selection anew
// from the tab's record on each change. The source has no format to choose and gives null.
MyPopup* ImportDialog::FormatPopupOf(int tab) const
{
    switch (tab) {
    case IMPORT_TAB_ICON: return m_iconFormatPopup;
    case IMPORT_TAB_BACKGROUND: return m_backgroundFormatPopup;
    case IMPORT_TAB_ENVIRONMENT:
    case IMPORT_TAB_REFLECTION: return m_hdrFormatPopup;
    default: return nullptr;
    }
}

// Ties each row of the visibility table to its windows. A new ImportRow value needs a case here as
// well as a line in the table at the same position; without the case the list is empty and nothing
// is shown or hidden.
std::vector<wxWindow*> ImportDialog::RowControls(ImportRow row) const
{
    switch (row) {
    case ROW_SOURCE_FORMAT: return {m_sourceFormatLabel};
    case ROW_GAMMA: return {m_gammaLabel, m_gammaText};
    case ROW_WIDTH: return {m_widthText};
    case ROW_HEIGHT: return {m_heightText};
    case ROW_SIZE_POPUP: return {m_sizePopup};
    case ROW_SCALE: return {m_scaleButton};
    case ROW_APPLY_SIZE: return {m_applySizeButton};
    case ROW_SOURCE_BUTTON: return {m_iconCropButton};
    case ROW_ICON_FORMAT: return {m_iconFormatPopup};
    case ROW_BACKGROUND_FORMAT: return {m_backgroundFormatPopup};
    case ROW_HDR_FORMAT: return {m_hdrFormatPopup};
    case ROW_REPROJECT:
        return {m_reprojectLabel, m_projectionFromPopup, m_reprojectToLabel, m_projectionToPopup, m_reprojectButton};
    case ROW_FILTER_LABEL: return {m_filterLabel};
    case ROW_PLUGIN: return {m_pluginPopup, m_pluginButton};
    case ROW_TONE: return {m_toneMappingLabel, m_tonePopup, m_tone1Text, m_tone2Text, m_toneGammaText};
    case ROW_TONE_BUTTON: return {m_toneButton};
    case ROW_ANTISPOT_LABEL: return {m_antiSpotLabel};
    case ROW_BLUR: return {m_blurLabel, m_blurSlider, m_blurRadiusText, m_bloomCheck, m_blurButton};
    case ROW_TONE_HDR: return {m_toneHdrLabel, m_hueCheck, m_saturationCheck, m_transferButton};
    case ROW_EXPORT_CHECK: return {m_exportCheck};
    case ROW_EXPORT_SINGLE: return {m_exportSingleButton};
    case ROW_LOAD_SINGLE: return {m_loadSingleButton};
    case kImportRowCount: break;
    }
    return {};
}

bool ImportDialog::ColoursPair() const { return CanTransferColour(m_sourceImage.get(), m_backgroundImage.get()); }

void ImportDialog::ShowTabControls()
{
    // Asked once before the loop, since the answer depends on the two images and not on the row.
    const bool pair = ColoursPair();
    for (int row = 0; row < kImportRowCount; ++row) {
        const bool shown = ShownOnTab(ImportRow(row), m_currentTab, m_pluginCount, pair);
        for (wxWindow* control : RowControls(ImportRow(row)))
            if (control) control->Show(shown);
    }
}

// The tab buttons' ids must run on from ID_IMPORT_TAB_SOURCE in tab order, as the difference is
// the tab number. An id outside that run is turned away by EnterTab's range test.
void ImportDialog::OnTab(wxCommandEvent& event) { EnterTab(event.GetId() - ID_IMPORT_TAB_SOURCE); }

void ImportDialog::EnterTab(int tab)
{
    if (tab < 0 || tab >= kImportTabCount || !m_okButton) return;
    // This has to come before m_currentTab changes: DiscardPreview restores the picture of the
    // current tab, and would otherwise redraw the new tab and leave the preview in the old one's
    // view.
    DiscardPreview();
    // The tab changes before the file-name field is written: its handler
    // stores the text into the current tab's record.
    m_currentTab = tab;
    const ImportTarget& target = TargetOf(tab);
    WriteSizeFields(target.width, target.height);
    if (MyPopup* formats = FormatPopupOf(tab)) {
        formats->SetSelection(target.formatIndex);
        formats->Refresh();
    }
    m_fileNameText->SetValue(target.baseName);
    // The Icon tab shows the source large and unlocked, with the icon itself in the small view
    // below. The other tabs show their own picture, locked.
    ShowInLargeView(tab == IMPORT_TAB_ICON ? m_viewSource : ViewOf(tab), tab == IMPORT_TAB_ICON);
    if (tab == IMPORT_TAB_ICON) ShowIconView();
    else m_iconView->Hide();
    for (int t = 0; t < kImportTabCount; ++t) {
        TabLabelOf(t)->SetForegroundColour(t == tab ? g_colourScheme.Cinputsel : g_colourScheme.Cfg);
        TabLabelOf(t)->Refresh();
    }
    ShowExportState();
    m_exportCheck->Update();
    ShowTabControls();
}

// ChangeValue sends no text event, unlike the SetValue used for the file name, so filling these
// fields does not set off a handler as if the user had typed.
void ImportDialog::WriteSizeFields(int w, int h)
{
    m_widthText->ChangeValue(wxString::Format("%i", w));
    m_heightText->ChangeValue(wxString::Format("%i", h));
}

// The frame takes the bitmap's own size, so positions on it can be scaled to the picture without
// margins. `unlocked` is the reverse of the frame's `locked` number: true stores 0.
void ImportDialog::ShowInLargeView(const wxBitmap& view, bool unlocked)
{
    m_thumbFrame->SetBitmapLabel(view);
    m_thumbFrame->SetSize(kLargeViewPlace.x, kLargeViewPlace.y, view.GetWidth(), view.GetHeight());
    m_thumbFrame->locked = unlocked ? 0 : 1;
    m_thumbFrame->Show();
    m_thumbFrame->Refresh();
}

void ImportDialog::ShowIconView()
{
    m_iconView->SetBitmapLabel(m_viewIcon);
    m_iconView->SetSize(kIconViewPlace.x, kIconViewPlace.y, m_viewIcon.GetWidth(), m_viewIcon.GetHeight());
    m_iconView->Show();
    m_iconView->Refresh();
}

// Remakes the thumb from the tab's stored image, not from a preview. The button is then sized from
// the bitmap itself rather than from the 50 x 50 asked for.
void ImportDialog::RemakeTabButton(int tab)
{
    wxBitmap& thumb = ThumbOf(tab);
    MakeTargetDisplay(ImageOf(tab).get(), &thumb, 50, 50);
    PageButton* button = TabButtonOf(tab);
    button->SetBitmapLabel(thumb);
    button->SetSize(kTabButtonPlaces[tab].x, kTabButtonPlaces[tab].y, thumb.GetWidth(), thumb.GetHeight());
    button->Show();
    button->Refresh();
}

// The record's exportFlag is what counts and the check box only mirrors it, so a change goes into
// the record first and is then shown from here.
void ImportDialog::ShowExportState()
{
    m_exportCheck->state = TargetOf(m_currentTab).exportFlag;
    m_exportCheck->Refresh();
}

// Brings back, where the table allows, the two buttons that RefreshAllTargets hides.
void ImportDialog::ShowSingleImageButtons()
{
    const bool pair = ColoursPair();
    m_exportSingleButton->Show(ShownOnTab(ROW_EXPORT_SINGLE, m_currentTab, m_pluginCount, pair));
    m_loadSingleButton->Show(ShownOnTab(ROW_LOAD_SINGLE, m_currentTab, m_pluginCount, pair));
}

void ImportDialog::ShowToneHdrRow()
{
    const bool shown = ShownOnTab(ROW_TONE_HDR, m_currentTab, m_pluginCount, ColoursPair());
    for (wxWindow* control : RowControls(ROW_TONE_HDR)) control->Show(shown);
}

void ImportDialog::HideDiscardButtons()
{
    // All five are hidden whichever preview is up, so callers need not know which operation made
    // it.
    for (ApplyButton* button : {m_discardBlurButton, m_discardToneButton, m_discardPluginButton,
                                m_discardReprojectButton, m_discardScaleButton}) {
        // A button hidden with the focus would take the keyboard away with
        // it: the focus goes on to the next control first.
        if (button->IsShown() && wxWindow::FindFocus() == button) button->Navigate();
        button->Hide();
    }
}

// Shows the current tab's stored image after it has changed. The preview flag is simply cleared
// instead of calling DiscardPreview, because the view is remade below in any case.
void ImportDialog::RefreshTarget()
{
    m_previewShown = 0;
    HideDiscardButtons();
    const int tab = m_currentTab;
    ImportTarget& target = TargetOf(tab);
    FIBITMAP* image = ImageOf(tab).get();
    // The icon's record holds the side that a pick cuts, not the size of its image: the first icon
    // is made at 128 while the record takes the configured size. Reading the image here would
    // overwrite that choice.
    if (tab != IMPORT_TAB_ICON && image) {
        target.width = static_cast<int>(FreeImage_GetWidth(image));
        target.height = static_cast<int>(FreeImage_GetHeight(image));
    }
    RemakeTabButton(tab);
    if (tab == IMPORT_TAB_ICON) {
        MakeTargetDisplay(image, &m_viewIcon, 128, 128);
        ShowIconView();
        ShowInLargeView(m_viewSource, true);
    } else {
        MakeTargetDisplay(image, &ViewOf(tab), 0, 0);
        ShowInLargeView(ViewOf(tab), false);
    }
    WriteSizeFields(target.width, target.height);
    ShowExportState();
    ShowSingleImageButtons();
    if (tab == IMPORT_TAB_SOURCE) m_gammaLabel->Show();
    // A new background may have gained or lost the match with the source's size that this row
    // depends on.
    if (tab == IMPORT_TAB_BACKGROUND) ShowToneHdrRow();
}

void ImportDialog::RefreshAllTargets()
{
    m_previewShown = 0;
    HideDiscardButtons();
    MakeTargetDisplay(m_iconImage.get(), &m_viewIcon, 128, 128);
    // Only the bitmap is replaced. ShowIconView would also show the window, which EnterTab keeps
    // hidden outside the Icon tab.
    m_iconView->SetBitmapLabel(m_viewIcon);
    RemakeTabButton(IMPORT_TAB_ICON);
    for (int tab : {IMPORT_TAB_BACKGROUND, IMPORT_TAB_ENVIRONMENT, IMPORT_TAB_REFLECTION}) {
        FIBITMAP* image = ImageOf(tab).get();
        TargetOf(tab).width = static_cast<int>(FreeImage_GetWidth(image));
        TargetOf(tab).height = static_cast<int>(FreeImage_GetHeight(image));
        MakeTargetDisplay(image, &ViewOf(tab), 0, 0);
        RemakeTabButton(tab);
    }
    // The fields stand for the tab shown, the "Original" one the panorama.
    WriteSizeFields(TargetOf(m_currentTab).width, TargetOf(m_currentTab).height);
    m_exportSingleButton->Hide();
    m_loadSingleButton->Hide();
}

// A preview changes only the view bitmap, so discarding it means drawing the view again from the
// stored image. Without a preview up this does nothing, which lets EnterTab call it every time.
void ImportDialog::DiscardPreview()
{
    if (m_previewShown != 1) return;
    const int tab = m_currentTab;
    if (tab == IMPORT_TAB_ICON) {
        MakeTargetDisplay(m_iconImage.get(), &m_viewIcon, 128, 128);
        ShowIconView();
    } else if (tab != IMPORT_TAB_SOURCE) {
        MakeTargetDisplay(ImageOf(tab).get(), &ViewOf(tab), 0, 0);
        ShowInLargeView(ViewOf(tab), false);
    }
    HideDiscardButtons();
    m_previewShown = 0;
}

void ImportDialog::OnDiscardButton(wxCommandEvent&) { DiscardPreview(); }

// Shows `result` without storing it: the tab's image stays as it was, which is what DiscardPreview
// goes back to. On a null result the user is told and a preview already up stays, with its discard
// button.
void ImportDialog::ShowPreview(FIBITMAP* result, ApplyButton* discard)
{
    if (!result) {
        Fail("The preview could not be made.");
        return;
    }
    // One preview at a time: the new one takes the place of any shown, whose
    // discard button goes with it.
    HideDiscardButtons();
    if (discard) discard->Show();
    m_previewShown = 1;
    if (m_currentTab == IMPORT_TAB_ICON) {
        MakeTargetDisplay(result, &m_viewIcon, 128, 128);
        ShowIconView();
        m_tabButtonIcon->Refresh();
    } else {
        MakeTargetDisplay(result, &ViewOf(m_currentTab), 0, 0);
        ShowInLargeView(ViewOf(m_currentTab), false);
    }
}

void ImportDialog::OnExportCheck(wxCommandEvent&)
{
    if (m_currentTab == IMPORT_TAB_SOURCE) return;
    ImportTarget& target = TargetOf(m_currentTab);
    // Any value other than 1 counts as off and becomes 1, so the flag is 0 or 1 after a click.
    target.exportFlag = target.exportFlag == 1 ? 0 : 1;
    ShowExportState();
    m_exportCheck->Update();
}
