// Reworking the current tab's target: size and scale, remaking from the
// source, the icon crop, reprojection, blur and hot spots, tone mapping and
// the hue and saturation transfer, each stored or shown as a preview.
#include "import/ImportDialog.h"

#include "imaging/LatLongBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneOperators.h"
#include "import/ImportRework.h"
#include "sets/ValueParsers.h"
#include "widgets/Checkbox.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/ProgressBar.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"

#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// FreeImage gives sizes as unsigned; as int they can be compared and passed on with the signed
// sizes used here.
int Width(FIBITMAP* image) { return static_cast<int>(FreeImage_GetWidth(image)); }
int Height(FIBITMAP* image) { return static_cast<int>(FreeImage_GetHeight(image)); }

} // namespace

ProgressSink* ImportDialog::Progress() const { return m_progressBar; }

// Puts a result into whichever tab is current at this moment, so callers must not change tabs
// between computing and storing. The move frees the image it replaces. A null result changes
// nothing and returns false.
bool ImportDialog::StoreResult(ImagePtr result, const wxString& operation)
{
    if (!result) {
        Fail(wxString::Format("The %s could not be done; the image stays as it was.", operation));
        return false;
    }
    ImageOf(m_currentTab) = std::move(result);
    // A new background is taken as it is, without the widening ImageAsMade does. OnToneMap sets
    // the flag again afterwards where it applies.
    if (m_currentTab == IMPORT_TAB_BACKGROUND) m_backgroundWithAlpha = false;
    RefreshTarget();
    return true;
}

void ImportDialog::OnSizeChoice(wxCommandEvent&)
{
    const int tab = m_currentTab;
    if (!ShownOnTab(ROW_SIZE_POPUP, tab, m_pluginCount, true)) return;
    // The search starts at label 1, and adding 1 turns its result back into an item number: a
    // match at index 2 is item 3, size code -2. A result of -1 becomes item 0.
    const int item = LastNameIn(m_sizePopup->GetString(m_sizePopup->selection), m_sizeLabels + 1,
                                kImportSizeLabelCount - 1) + 1;
    // The Icon tab has no case of its own and falls to the background, whose size then serves as
    // the reference.
    FIBITMAP* reference = tab == IMPORT_TAB_ENVIRONMENT ? m_environmentImage.get()
                          : tab == IMPORT_TAB_REFLECTION ? m_reflectionImage.get()
                                                         : m_backgroundImage.get();
    int w = 0, h = 0;
    if (!reference || !SizeOfChoice(item, Width(reference), Height(reference), w, h)) return;
    WriteSizeFields(w, h);
    // Back to the first item once a size was taken; from here the fields carry the size. A choice
    // that gave no size returned earlier and leaves the popup alone.
    m_sizePopup->SetSelection(0);
    if (tab != IMPORT_TAB_ICON) return;
    // On the Icon tab the width is the side of the square a pick cuts.
    m_iconCropSide = w;
    // Overwrites the pair written above with a square: a choice of 256 x 128 leaves 256 in both
    // fields. The crop side, the target and the frame's box take the same number, so the next pick
    // cuts what the box shows.
    WriteSizeFields(w, w);
    m_iconTarget.width = m_iconTarget.height = w;
    m_thumbFrame->boxSide = w;
    RefreshTarget();
}

void ImportDialog::OnScale(wxCommandEvent&)
{
    if (!ShownOnTab(ROW_SCALE, m_currentTab, m_pluginCount, true)) return;
    // Text that gives no number reads as 0, and the test below then drops the request without a
    // message.
    const int w = FieldInteger(m_widthText->GetValue());
    const int h = FieldInteger(m_heightText->GetValue());
    // The rescale keeps the image's depth.
    ImagePtr widened;
    FIBITMAP* image = ImageAsMade(m_currentTab, widened);
    if (w < 1 || h < 1 || !image) return;
    const bool preview = AltHeld(m_scaleButton);
    ImagePtr scaled = WhileBusy([&] { return ScaleImage(image, w, h); });
    if (preview) ShowPreview(scaled.get(), m_discardScaleButton);
    else StoreResult(std::move(scaled), "scaling");
}

// Makes the tab's image anew from the panorama, so earlier rework on it is lost. The size comes
// from the target, not from what is typed in the fields; scaling to typed numbers is OnScale's
// work.
void ImportDialog::OnApplySize(wxCommandEvent&)
{
    const int tab = m_currentTab;
    if (!m_sourceImage) return;
    if (tab == IMPORT_TAB_SOURCE) {
        // The panorama the dialog was opened with, read afresh.
        ImagePtr reloaded = WhileBusy([this] { return LoadPanorama(m_sourcePath); });
        if (!reloaded) {
            Fail(wxString::Format("The panorama\n%s\ncould not be read again; it stays as it was.", m_sourcePath));
            return;
        }
        g_lastImagePath = m_sourcePath;
        // Replaced only after the reading succeeded, so a failed read leaves the old panorama
        // usable. Colours carried onto it by OnTransferColour are gone after this.
        m_sourceImage = std::move(reloaded);
        m_sourceTarget.width = Width(m_sourceImage.get());
        m_sourceTarget.height = Height(m_sourceImage.get());
        MakeTargetDisplay(m_sourceImage.get(), &m_viewSource, 0, 0);
        RemakeTabButton(IMPORT_TAB_SOURCE);
        ShowInLargeView(m_viewSource, false);
        return;
    }
    if (tab == IMPORT_TAB_ICON) {
        CropIconAtPick();
        RefreshTarget();
        return;
    }
    const ImportTarget& target = TargetOf(tab);
    StoreResult(WhileBusy([&] { return RemakeFromSource(m_sourceImage.get(), target.width, target.height); }),
                "remake from the panorama");
}

// Unlike OnApplySize, this gives the tab the panorama at its full size: with a 4096 x 2048
// panorama and a 1024 x 512 target, the tab gets 4096 x 2048. The icon is cut again at the last
// pick instead.
void ImportDialog::OnResetFromSource(wxCommandEvent&)
{
    const int tab = m_currentTab;
    if (!ShownOnTab(ROW_SOURCE_BUTTON, tab, m_pluginCount, true) || !m_sourceImage) return;
    if (tab == IMPORT_TAB_ICON) {
        CropIconAtPick();
        RefreshTarget();
        return;
    }
    StoreResult(WhileBusy([this] { return CopyAsFloatRGB(m_sourceImage.get()); }), "copy of the panorama");
}

// Returns false with the old icon kept. Only a failed cut is told to the user; a missing panorama
// or a pick that gives no source point passes silently.
bool ImportDialog::CropIconAtPick()
{
    FIBITMAP* source = m_sourceImage.get();
    if (!source) return false;
    const int W = Width(source), H = Height(source);
    const wxSize frame = m_thumbFrame->GetClientSize();
    int px = 0, py = 0;
    // Translates the pick from frame pixels into panorama pixels, since the icon is cut from the
    // full-size source and not from the displayed view.
    if (!PickedSourcePoint(W, H, frame.x, frame.y, m_thumbFrame->centreX, m_thumbFrame->centreY, px, py))
        return false;
    ImagePtr icon = CropIconImage(source, px, py, m_iconCropSide);
    if (!icon) {
        Fail("The icon could not be cut from the panorama; it stays as it was.");
        return false;
    }
    m_iconImage = std::move(icon);
    // Frame pixels per panorama pixel. The cast matters: a 500 pixel frame over a 4000 pixel
    // panorama gives 0.125, where integer division would give 0. At that scale a side of 128 spans
    // 16 frame pixels.
    m_thumbFrame->scaleX = double(frame.x) / W;
    m_thumbFrame->scaleY = double(frame.y) / H;
    m_thumbFrame->boxSide = m_iconCropSide;
    return true;
}

void ImportDialog::OnPickIconCentre(wxCommandEvent&)
{
    if (m_currentTab != IMPORT_TAB_ICON) return;
    // A side of letters reads 0; the square is at least one pixel.
    m_iconCropSide = std::max(1, FieldInteger(m_widthText->GetValue()));
    m_iconTarget.width = m_iconTarget.height = m_iconCropSide;
    // The return value is not needed: after a failure m_iconImage is still the old icon, and the
    // displays below are made from that.
    CropIconAtPick();
    MakeTargetDisplay(m_iconImage.get(), &m_viewIcon, 128, 128);
    ShowIconView();
    RemakeTabButton(IMPORT_TAB_ICON);
    // The large view goes on showing the panorama rather than the icon, because that is where the
    // next centre is picked.
    ShowInLargeView(m_viewSource, true);
}

void ImportDialog::OnReproject(wxCommandEvent&)
{
    const int from = LastNameIn(m_projectionFromPopup->GetString(m_projectionFromPopup->selection), kReprojectionNames, 5);
    const int to = LastNameIn(m_projectionToPopup->GetString(m_projectionToPopup->selection), kReprojectionNames, 5);
    // An unknown layout, or the same one on both sides, leaves nothing to do and is passed over
    // without a message.
    if (from < 0 || to < 0 || from == to) return;
    const int tab = m_currentTab;
    // The environment is blurred as a lat-long map, so from another layout it
    // is made anew from the source rather than reprojected blurred.
    auto reproject = [&](int output) {
        if (output != IMPORT_TAB_ENVIRONMENT) return ReprojectImage(ImageOf(output).get(), from, to, Progress());
        return ReprojectEnvironment(m_sourceImage.get(), m_environmentImage.get(),
                                    g_mapSettings[MAP_ENVIRONMENT].Blur, from, to, Progress());
    };
    if (AltHeld(m_reprojectButton)) {
        // The source itself is never reprojected, so it has no preview.
        if (tab == IMPORT_TAB_SOURCE) return;
        ImagePtr preview = WhileBusy([&] { return reproject(tab); });
        ShowPreview(preview.get(), m_discardReprojectButton);
        return;
    }
    if (tab != IMPORT_TAB_SOURCE) {
        StoreResult(WhileBusy([&] { return reproject(tab); }), "reprojection");
        return;
    }
    // From the "Original" tab the four outputs are reprojected, the source is not.
    bool failed = false;
    // Each output is taken on its own, so one failure does not cost the others their result.
    // Failures are gathered into one message after the loop, and all displays are refreshed either
    // way because some images may have changed.
    for (int output : {IMPORT_TAB_ICON, IMPORT_TAB_BACKGROUND, IMPORT_TAB_ENVIRONMENT, IMPORT_TAB_REFLECTION}) {
        ImagePtr result = WhileBusy([&] { return reproject(output); });
        if (result) ImageOf(output) = std::move(result);
        else failed = true;
        if (result && output == IMPORT_TAB_BACKGROUND) m_backgroundWithAlpha = false;
    }
    if (failed) Fail("The reprojection could not be done for every image; those images stay as they were.");
    RefreshAllTargets();
}

void ImportDialog::OnBlurSlider(wxCommandEvent&)
{
    m_blurRadius = m_blurSlider->value;
    // The field's handler reads the shown digits back into the radius.
    m_blurRadiusText->SetValue(FixedDecimalPrefix(m_blurSlider->value, 6));
}

void ImportDialog::OnBlurRadiusText(wxCommandEvent&)
{
    m_blurRadius = FieldNumber(m_blurRadiusText->GetValue());
    // The pointer is null until the slider is built, and a text event can come before that.
    if (!m_blurSlider) return;
    m_blurSlider->value = m_blurRadius;
    m_blurSlider->Refresh();
}

void ImportDialog::OnBloom(wxCommandEvent&)
{
    // Steps 0, 1, 2 and back to 0. OnBlur takes 0 as the plain lat-long blur and hands 1 and 2 to
    // the adaptive one.
    m_blurMode = (m_blurMode + 1) % 3;
    m_bloomCheck->state = m_blurMode;
    m_bloomCheck->Refresh();
}

void ImportDialog::OnBlur(wxCommandEvent&)
{
    if (!ShownOnTab(ROW_BLUR, m_currentTab, m_pluginCount, true)) return;
    // The kept image is blurred, not a preview on screen. Trying a radius with Alt and then
    // pressing plainly blurs once, while two plain presses blur twice.
    FIBITMAP* image = ImageOf(m_currentTab).get();
    if (!image) return;
    const bool preview = AltHeld(m_blurButton);
    ImagePtr blurred = WhileBusy([&] {
        return m_blurMode == 0 ? BlurLatLongWithProgress(image, m_blurRadius, Progress())
                               : BlurAdaptiveWithProgress(image, m_blurRadius, m_blurMode, Progress());
    });
    if (preview) {
        ShowPreview(blurred.get(), m_discardBlurButton);
        return;
    }
    // The kept image is put back on screen first. If the blur gave nothing, StoreResult only
    // reports it, and the screen already matches what is kept.
    DiscardPreview();
    StoreResult(std::move(blurred), "blur");
}

void ImportDialog::OnAntiSpot(wxCommandEvent&)
{
    if (m_currentTab != IMPORT_TAB_ENVIRONMENT || !m_environmentImage) return;
    const bool preview = AltHeld(m_toneButton);
    ImagePtr filtered = WhileBusy([this] { return ApplyAntiSpot(m_environmentImage.get()); });
    if (preview) {
        // No discard button is handed over for this preview, unlike those of the other operations.
        ShowPreview(filtered.get(), nullptr);
        return;
    }
    DiscardPreview();
    StoreResult(std::move(filtered), "AntiSpot");
}

int ImportDialog::ToneOperatorFromPopup() const
{
    return LastNameIn(m_tonePopup->GetString(m_tonePopup->selection), kToneOperatorNames, kToneOperatorCount);
}

void ImportDialog::OnToneChoice(wxCommandEvent&)
{
    const int op = ToneOperatorFromPopup();
    if (op >= 0) TargetOf(m_currentTab).toneOperator = op;
}

void ImportDialog::OnToneMap(wxCommandEvent& event)
{
    const int tab = m_currentTab;
    if (tab == IMPORT_TAB_ENVIRONMENT) {
        OnAntiSpot(event);
        return;
    }
    if (!ShownOnTab(ROW_TONE_BUTTON, tab, m_pluginCount, true)) return;
    FIBITMAP* image = ImageOf(tab).get();
    if (!image) return;
    const float p1 = ToFloat(FieldNumber(m_tone1Text->GetValue()));
    const float p2 = ToFloat(FieldNumber(m_tone2Text->GetValue()));
    const float g = ToFloat(FieldNumber(m_toneGammaText->GetValue()));
    ImportTarget& target = TargetOf(tab);
    const int op = ToneOperatorFromPopup();
    // The popup's choice is recorded even for a preview; when it gives none, the operator already
    // in the target is used.
    if (op >= 0) target.toneOperator = op;
    const bool preview = AltHeld(m_toneButton);
    // The background is kept at 24 bits, as the first generation keeps it.
    const bool background = tab == IMPORT_TAB_BACKGROUND;
    ImagePtr toned = WhileBusy(
        [&] { return ApplyToneOperator(image, target.toneOperator, p1, p2, g, background ? 24 : 32); });
    if (preview) {
        ShowPreview(toned.get(), m_discardToneButton);
        return;
    }
    // The flag has to be set after StoreResult, which clears it for the background. With a 32-bit
    // operator the image is kept at 24 bits and the flag lets ImageAsMade widen it again. The
    // gamma is remembered for PlanSetExport. A preview or a failed run leaves both alone.
    if (StoreResult(std::move(toned), "tone mapping") && background) {
        m_backgroundWithAlpha = ToneOperatorBits(target.toneOperator) == 32;
        m_lastToneGamma = FieldNumber(m_toneGammaText->GetValue());
    }
}

// Changes the panorama in place, not the background on screen. Later remakes, crops and copies
// from the source take the new colours, and a second press works on the panorama already changed.
void ImportDialog::OnTransferColour(wxCommandEvent&)
{
    if (m_currentTab != IMPORT_TAB_BACKGROUND) return;
    // 0 (or a negative gamma, which would turn black into infinity) counts as 1, and stays so.
    m_gamma = TransferGamma(m_gamma);
    if (!CanTransferColour(m_sourceImage.get(), m_backgroundImage.get())) return;
    if (!WhileBusy([this] {
            return TransferHueSaturation(m_sourceImage.get(), m_backgroundImage.get(), m_gamma, m_hueOn == 1,
                                         m_saturationOn == 1);
        })) {
        Fail("The colours of the background could not be carried onto the panorama.");
        return;
    }
    // The panorama's tab is not the current one, so only its stored view and tab picture are
    // remade. Update paints the button at once instead of at the next paint event.
    MakeTargetDisplay(m_sourceImage.get(), &m_viewSource, 0, 0);
    RemakeTabButton(IMPORT_TAB_SOURCE);
    m_tabButtonSource->Update();
}

void ImportDialog::OnHueSwitch(wxCommandEvent&)
{
    // Kept strictly at 0 or 1, because OnTransferColour tests for 1 and the checkbox draws the
    // same number as its state.
    m_hueOn = m_hueOn == 1 ? 0 : 1;
    m_hueCheck->state = m_hueOn;
    m_hueCheck->Refresh();
}

void ImportDialog::OnSaturationSwitch(wxCommandEvent&)
{
    m_saturationOn = m_saturationOn == 1 ? 0 : 1;
    m_saturationCheck->state = m_saturationOn;
    m_saturationCheck->Refresh();
}

// Stored as typed; a 0 or negative value is turned into 1 only when OnTransferColour uses it.
void ImportDialog::OnImportGammaText(wxCommandEvent&) { m_gamma = FieldNumber(m_gammaText->GetValue()); }

void ImportDialog::OnFileNameText(wxCommandEvent&)
{
    if (m_currentTab == IMPORT_TAB_SOURCE) return;
    // Filling the field from code with SetValue also lands here, so m_currentTab must already be
    // the new tab by then, or the name would go to the previous tab's target.
    TargetOf(m_currentTab).baseName = m_fileNameText->GetValue();
}
