// Reworking a target in the import dialog under Xvfb: the size row, the
// apply and source buttons, the icon pick, reprojection, the blur row and
// AntiSpot, the tone operators against values worked out here, and the
// hue and saturation transfer.
#include "tests/import/ImportTestKit.h"
#include "tests/support/TestSupport.h"

#include "imaging/Reprojection.h"
#include "imaging/ToneMapping.h"
#include "imaging/ToneOperators.h"
#include "import/ImportRework.h"
#include "settings/ConfigValues.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace importtest;

namespace {

int Width(FIBITMAP* image) { return int(FreeImage_GetWidth(image)); }
int Height(FIBITMAP* image) { return int(FreeImage_GetHeight(image)); }

class ReworkDialogTest : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        d = Open();
    }
    void Fields(const char* width, const char* height)
    {
        d->m_widthText->ChangeValue(width);
        d->m_heightText->ChangeValue(height);
    }

    ImportDialog* d = nullptr;
};

} // namespace

TEST_F(ReworkDialogTest, SizeRowAndScaleButton)
{
    // On the Icon tab the size items count from the background (scaled to
    // 160 x 80 here, the panorama being 256 x 128) and set the crop side.
    EnterTab(IMPORT_TAB_BACKGROUND);
    Fields("160", "80");
    Press(d->m_scaleButton);
    EnterTab(IMPORT_TAB_ICON);
    Pick(d->m_sizePopup, 5); // "1/16"
    EXPECT_EQ(d->m_iconCropSide, 10);
    EXPECT_EQ(d->m_widthText->GetValue(), "10");
    EXPECT_EQ(d->m_heightText->GetValue(), "10");
    EXPECT_EQ(d->m_iconTarget.width, 10);
    EXPECT_EQ(d->m_thumbFrame->boxSide, 10);
    EXPECT_EQ(d->m_sizePopup->selection, 0);
    EXPECT_EQ(Width(d->m_iconImage.get()), 128); // not cut again until a crop

    // Elsewhere they count from the tab's own image and only fill the fields.
    EnterTab(IMPORT_TAB_ENVIRONMENT);
    Pick(d->m_sizePopup, 2); // "1/2" of 360 x 180
    EXPECT_EQ(d->m_widthText->GetValue(), "180");
    EXPECT_EQ(d->m_heightText->GetValue(), "90");
    EXPECT_EQ(Width(d->m_environmentImage.get()), 360);

    const struct
    {
        const char *width, *height;
        int w, h;
    } scales[] = {{"abc", "20", 360, 180}, {"0", "20", 360, 180}, {"10.9", "5", 10, 5}, {"40", "30", 40, 30}};
    for (const auto& s : scales) {
        Fields(s.width, s.height);
        Press(d->m_scaleButton);
        EXPECT_EQ(Width(d->m_environmentImage.get()), s.w) << s.width;
        EXPECT_EQ(Height(d->m_environmentImage.get()), s.h) << s.width;
        EXPECT_EQ(d->m_environmentTarget.width, s.w) << s.width;
    }
    EXPECT_TRUE(m_messages.empty());

    // A size FreeImage cannot make keeps the image and says so once.
    FIBITMAP* kept = d->m_environmentImage.get();
    Fields("100000", "50000");
    Press(d->m_scaleButton);
    EXPECT_EQ(d->m_environmentImage.get(), kept);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(ReworkDialogTest, ApplyAndSourceButtonsRemakeFromThePanorama)
{
    // After tone mapping, the apply button gives back a float of the stored size.
    EnterTab(IMPORT_TAB_BACKGROUND);
    Fields("64", "32");
    Press(d->m_scaleButton);
    Press(d->m_applySizeButton);
    EXPECT_EQ(FreeImage_GetImageType(d->m_backgroundImage.get()), FIT_RGBF);
    EXPECT_EQ(Width(d->m_backgroundImage.get()), 64);
    EXPECT_EQ(Height(d->m_backgroundImage.get()), 32);
    // The source button gives the whole panorama.
    Press(d->m_iconCropButton);
    EXPECT_EQ(Width(d->m_backgroundImage.get()), 256);
    EXPECT_EQ(FloatPixel(d->m_backgroundImage.get(), 64, 64).red, 1000.0f);

    // "Original" reloads the panorama, even after a single image was written elsewhere.
    m_answer = m_files.File("icon.png");
    EnterTab(IMPORT_TAB_ICON);
    Press(d->m_exportSingleButton);
    EXPECT_EQ(g_lastImagePath, m_files.File("icon.png"));
    EnterTab(IMPORT_TAB_SOURCE);
    FIBITMAP* before = d->m_sourceImage.get();
    Press(d->m_applySizeButton);
    EXPECT_NE(d->m_sourceImage.get(), before);
    EXPECT_EQ(Width(d->m_sourceImage.get()), 256);
    EXPECT_EQ(d->m_sourceTarget.width, 256);
    EXPECT_TRUE(m_messages.empty());

    // A panorama gone from disk: the source stays, and the user is told.
    wxRemoveFile(m_panorama);
    before = d->m_sourceImage.get();
    Press(d->m_applySizeButton);
    EXPECT_EQ(d->m_sourceImage.get(), before);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(ReworkDialogTest, TheIconIsCutWhereTheUserPicks)
{
    EnterTab(IMPORT_TAB_ICON);
    // The frame shows the source at 256 x 128: a press and release on the sun.
    ASSERT_EQ(d->m_thumbFrame->GetSize(), wxSize(256, 128));
    Fields("32", "32");
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(wxPoint(64, 64));
        mouse.SetEventObject(d->m_thumbFrame);
        d->m_thumbFrame->GetEventHandler()->ProcessEvent(mouse);
    }
    EXPECT_EQ(d->m_iconCropSide, 32);
    const wxPoint sun = BrightestPixel(d->m_iconImage.get());
    EXPECT_NEAR(sun.x, 64, 4);
    EXPECT_NEAR(sun.y, 64, 4);
    EXPECT_EQ(d->m_thumbFrame->boxSide, 32);
    EXPECT_DOUBLE_EQ(d->m_thumbFrame->scaleX, 1.0);

    // A side of letters reads 0 and is taken as 1: still an icon.
    Fields("abc", "abc");
    Press(d->m_thumbFrame);
    EXPECT_EQ(d->m_iconCropSide, 1);
    ASSERT_TRUE(d->m_iconImage);
    EXPECT_EQ(Width(d->m_iconImage.get()), 128);

    // On another tab a click on the large view changes nothing.
    EnterTab(IMPORT_TAB_BACKGROUND);
    FIBITMAP* icon = d->m_iconImage.get();
    Press(d->m_thumbFrame);
    EXPECT_EQ(d->m_iconImage.get(), icon);
}

TEST_F(ReworkDialogTest, ReprojectionOnOneTabOrOnAllFourOutputs)
{
    FIBITMAP* before[kImportTabCount];
    for (int tab = 0; tab < kImportTabCount; ++tab) before[tab] = d->ImageOf(tab).get();
    // The layouts offered, in their order.
    const char* const layouts[] = {"Long/Lat", "Angular", "MirrorBall", "C_VCross", "C_HCross"};
    for (MyPopup* popup : {d->m_projectionFromPopup, d->m_projectionToPopup}) {
        ASSERT_EQ(popup->count, 5);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(popup->GetString(i), layouts[i]) << i;
    }
    // The same layout on both sides does nothing; an Alt press on "Original" neither.
    Press(d->m_reprojectButton);
    Pick(d->m_projectionToPopup, 1); // Angular
    Press(d->m_reprojectButton, true);
    for (int tab = 0; tab < kImportTabCount; ++tab) EXPECT_EQ(d->ImageOf(tab).get(), before[tab]) << tab;
    EXPECT_EQ(d->m_previewShown, 0);

    // From "Original" the four outputs change and the source stays.
    Press(d->m_reprojectButton);
    EXPECT_EQ(d->m_sourceImage.get(), before[IMPORT_TAB_SOURCE]);
    for (int tab = 1; tab < kImportTabCount; ++tab) EXPECT_NE(d->ImageOf(tab).get(), before[tab]) << tab;
    // The sun a quarter along the equator of the reflection looks straight ahead: the disc's middle.
    const wxPoint sun = BrightestPixel(d->m_reflectionImage.get());
    EXPECT_NEAR(sun.x, 64, 3);
    EXPECT_NEAR(sun.y, 32, 3);
    // The size fields still stand for the panorama.
    EXPECT_EQ(d->m_widthText->GetValue(), "256");
    EXPECT_EQ(d->m_heightText->GetValue(), "128");

    // On a tab, that tab's image alone; Alt shows it only.
    EnterTab(IMPORT_TAB_REFLECTION);
    Pick(d->m_projectionFromPopup, 1);
    Pick(d->m_projectionToPopup, 0);
    FIBITMAP* reflection = d->m_reflectionImage.get();
    Press(d->m_reprojectButton, true);
    EXPECT_EQ(d->m_reflectionImage.get(), reflection);
    EXPECT_TRUE(d->m_discardReprojectButton->IsShown());
    Press(d->m_reprojectButton);
    EXPECT_NE(d->m_reflectionImage.get(), reflection);
    EXPECT_EQ(d->m_previewShown, 0);
}

// The environment is blurred as a lat-long map: reprojected from another
// layout it is made anew from the source, the map the first generation makes
// for that layout, whether from "Original" or on its own tab; from lat-long the
// blurred map itself is reprojected.
TEST_F(ReworkDialogTest, TheEnvironmentIsReprojectedAsALatLongBlur)
{
    auto same = [](FIBITMAP* a, FIBITMAP* b) {
        if (!a || !b || Width(a) != Width(b) || Height(a) != Height(b)) return false;
        for (int line = 0; line < Height(a); ++line)
            if (std::memcmp(FreeImage_GetScanLine(a, line), FreeImage_GetScanLine(b, line),
                            sizeof(FIRGBF) * Width(a)) != 0)
                return false;
        return true;
    };
    const double radius = g_mapSettings[MAP_ENVIRONMENT].Blur;
    const ImagePtr blurred = ReprojectImage(d->m_environmentImage.get(), REPROJ_LONGLAT, REPROJ_ANGULAR);
    Pick(d->m_projectionToPopup, 1);
    Press(d->m_reprojectButton);
    EXPECT_TRUE(same(d->m_environmentImage.get(), blurred.get()));

    const ImagePtr disc = ReprojectImage(d->m_sourceImage.get(), REPROJ_LONGLAT, REPROJ_ANGULAR);
    m_dialog.reset();
    d = nullptr;
    const wxString path = WriteImageFile(m_files, "disc.hdr", disc.get(), FIF_HDR);
    for (int tab : {IMPORT_TAB_SOURCE, IMPORT_TAB_ENVIRONMENT}) {
        SCOPED_TRACE(tab);
        m_dialog = OpenDialog(path);
        d = m_dialog.get();
        const ImagePtr expected = MakeEnvironmentInLayouts(d->m_sourceImage.get(), 360, 180, radius, REPROJ_ANGULAR,
                                                           REPROJ_LONGLAT, nullptr);
        EnterTab(tab);
        Pick(d->m_projectionFromPopup, 1);
        Pick(d->m_projectionToPopup, 0);
        FIBITMAP* before = d->m_environmentImage.get();
        Press(d->m_reprojectButton, true);
        EXPECT_EQ(d->m_environmentImage.get(), before);
        Press(d->m_reprojectButton);
        EXPECT_TRUE(same(d->m_environmentImage.get(), expected.get()));
        EXPECT_EQ(Width(d->m_environmentImage.get()), 360);
        m_dialog.reset();
        d = nullptr;
    }
}

// A real click with Shift held, as under a window manager that takes Alt
// with a button: the result is shown with its discard button and the image
// kept; the discard button ends the preview and a plain click keeps the result.
TEST_F(ReworkDialogTest, DesktopShiftWithAClickOnAnOperationShowsAPreviewOnly)
{
    d->Raise();
    Pick(d->m_projectionFromPopup, 1);
    Pick(d->m_projectionToPopup, 0);
    const struct
    {
        const char* what;
        int tab;
        ApplyButton* ImportDialog::*button;
        ApplyButton* ImportDialog::*discard;
    } rows[] = {
        {"reprojection", IMPORT_TAB_REFLECTION, &ImportDialog::m_reprojectButton, &ImportDialog::m_discardReprojectButton},
        {"blur", IMPORT_TAB_REFLECTION, &ImportDialog::m_blurButton, &ImportDialog::m_discardBlurButton},
        {"tone mapping", IMPORT_TAB_BACKGROUND, &ImportDialog::m_toneButton, &ImportDialog::m_discardToneButton},
    };
    testsupport::Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EnterTab(row.tab);
        ApplyButton* button = d->*row.button;
        FIBITMAP* image = d->ImageOf(row.tab).get();
        ASSERT_TRUE(button->IsShownOnScreen());
        ShiftClick(button);
        EXPECT_EQ(d->ImageOf(row.tab).get(), image);
        EXPECT_EQ(d->m_previewShown, 1);
        ASSERT_TRUE((d->*row.discard)->IsShown());
        input.ClickOn(d->*row.discard);
        EXPECT_EQ(d->m_previewShown, 0);
        input.ClickOn(button);
        testsupport::Pump(60);
        EXPECT_NE(d->ImageOf(row.tab).get(), image);
    }
}

// A discard button pressed from the keyboard hides itself: the focus goes on
// to a control of the dialog, so that the keys go on working.
TEST_F(ReworkDialogTest, TheFocusGoesOnFromAPressedDiscardButton)
{
    d->Raise();
    Pick(d->m_projectionFromPopup, 1);
    Pick(d->m_projectionToPopup, 0);
    const struct
    {
        const char* what;
        int tab;
        ApplyButton* ImportDialog::*button;
        ApplyButton* ImportDialog::*discard;
    } rows[] = {
        {"reprojection", IMPORT_TAB_REFLECTION, &ImportDialog::m_reprojectButton, &ImportDialog::m_discardReprojectButton},
        {"scaling", IMPORT_TAB_ENVIRONMENT, &ImportDialog::m_scaleButton, &ImportDialog::m_discardScaleButton},
        {"tone mapping", IMPORT_TAB_BACKGROUND, &ImportDialog::m_toneButton, &ImportDialog::m_discardToneButton},
    };
    testsupport::Input input;
    input.MoveTo(d, 5, 5);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EnterTab(row.tab);
        Press(d->*row.button, true);
        ApplyButton* discard = d->*row.discard;
        ASSERT_TRUE(discard->IsShownOnScreen());
        discard->SetFocus();
        testsupport::Pump(50);
        ASSERT_EQ(wxWindow::FindFocus(), discard);
        input.Char(' ');
        testsupport::Pump(50);
        EXPECT_EQ(d->m_previewShown, 0);
        EXPECT_FALSE(discard->IsShown());
        wxWindow* focus = wxWindow::FindFocus();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(wxGetTopLevelParent(focus), d);
        EXPECT_TRUE(focus->IsShownOnScreen());
    }
    // Escape is the close button's.
    input.Char(WXK_ESCAPE);
    testsupport::Pump(100);
    EXPECT_FALSE(d->m_sourceImage);
}

TEST_F(ReworkDialogTest, BlurRowAndAntiSpot)
{
    // The radius starts as the field shows it.
    EXPECT_DOUBLE_EQ(d->m_blurRadius, 30.0);
    EnterTab(IMPORT_TAB_REFLECTION);
    const float peak = FloatPixel(d->m_reflectionImage.get(), 32, 32).red;
    Press(d->m_blurButton);
    EXPECT_LT(FloatPixel(d->m_reflectionImage.get(), 32, 32).red, peak / 10);

    // Slider release and typed radius keep field, slider and radius together.
    d->m_blurSlider->value = 12.5;
    Press(d->m_blurSlider);
    EXPECT_EQ(d->m_blurRadiusText->GetValue(), "12.500");
    EXPECT_DOUBLE_EQ(d->m_blurRadius, 12.5);
    d->m_blurSlider->value = 123.456789;
    Press(d->m_blurSlider);
    EXPECT_DOUBLE_EQ(d->m_blurRadius, 123.45); // as far as the field shows it
    d->m_blurRadiusText->SetValue("7");
    EXPECT_DOUBLE_EQ(d->m_blurRadius, 7.0);
    EXPECT_DOUBLE_EQ(d->m_blurSlider->value, 7.0);

    // "Bloom" steps the mode 0, 1, 2, 0; the adaptive modes blur too.
    for (int expected : {1, 2, 0}) {
        Press(d->m_bloomCheck);
        EXPECT_EQ(d->m_blurMode, expected);
        EXPECT_EQ(d->m_bloomCheck->state, expected);
    }
    Press(d->m_bloomCheck);
    FIBITMAP* plain = d->m_reflectionImage.get();
    Press(d->m_blurButton);
    EXPECT_NE(d->m_reflectionImage.get(), plain);

    // AntiSpot on the Enviroment tab; its preview has no discard button.
    EnterTab(IMPORT_TAB_ENVIRONMENT);
    EXPECT_TRUE(d->m_antiSpotLabel->IsShown());
    EXPECT_FALSE(d->m_toneMappingLabel->IsShown());
    FIBITMAP* environment = d->m_environmentImage.get();
    Press(d->m_toneButton, true);
    EXPECT_EQ(d->m_environmentImage.get(), environment);
    EXPECT_EQ(d->m_previewShown, 1);
    EXPECT_FALSE(d->m_discardToneButton->IsShown());
    Press(d->m_toneButton);
    EXPECT_NE(d->m_environmentImage.get(), environment);
    EXPECT_EQ(d->m_previewShown, 0);
    EXPECT_TRUE(m_messages.empty());
}

namespace {

// Hable's curve from its definition.
double Hable(double x)
{
    const float a = 0.15f, b = 0.5f, c = 0.1f, dd = 0.2f, e = 0.02f, f = 0.3f;
    return (x * (a * x + double(c) * b) + double(dd) * e) / (x * (a * x + b) + double(dd) * f) - double(e) / f;
}
double AccCh5(double t) { return t * (t + 0.15) / (t * (t + 0.3) + 0.5); }
double HeilBurgessDawson(double x)
{
    x = std::max(0.0, x - 0.004);
    return x * (6.2 * x + 0.5) / (x * (6.2 * x + 1.7) + 0.06);
}
int Byte(double x) { return int(std::min(1.0, std::max(0.0, x)) * 255); }
// Duiker's film code of x (p1 1, gamma 1) looked up in the entries of the
// built-in film table that the fixture's values reach.
int Duiker(double x)
{
    const float grey = 0.18f;
    const double c = (std::log10(x * 0.4 / grey) / double(0.002f) + 444) / 1023;
    const double v = (c * 0.99609375 + 0.001953125) * 255;
    const int i = int(v);
    const double f = v - i;
    auto entry = [](int index) {
        switch (index) {
        case 79: return 107;
        case 80: return 109;
        case 153: return 240;
        case 154: return 241;
        default: ADD_FAILURE() << "film entry " << index; return 0;
        }
    };
    return Byte((entry(i) * (1 - f) + entry(i + 1) * f) / 256);
}

} // namespace

TEST_F(ReworkDialogTest, EachToneOperatorMapsTheBackgroundAsDefined)
{
    InitFilmResponseTable();
    // A 4 x 2 background of grey A = 0.25 with one pixel B = (1, 0.5, 0.25).
    ImagePtr fixture(FreeImage_AllocateT(FIT_RGBF, 4, 2));
    for (int line = 0; line < 2; ++line) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(fixture.get(), line));
        for (int x = 0; x < 4; ++x) p[x] = {0.25f, 0.25f, 0.25f};
    }
    reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(fixture.get(), 1))[0] = {1.0f, 0.5f, 0.25f}; // top-left
    EnterTab(IMPORT_TAB_BACKGROUND);

    const double a = 0.25;
    const struct
    {
        int op;
        const char* name; // as the popup shows it
        const char *p1, *p2, *g;
        int bpp;
        int aR, aG, aB; // grey pixel, -1 unchecked
        int bR, bG, bB; // bright pixel
    } cases[] = {
        {0, "straight", "2", "0", "2", 32, Byte(0.5), Byte(0.5), Byte(0.5), 255, Byte(std::sqrt(0.5)), Byte(0.5)},
        {3, "straight L", "1", "0", "2", 32, Byte(a), Byte(a), Byte(a), -1, -1, -1},
        {4, "Hable", "1", "0", "1", 32, Byte(Hable(a) / Hable(1)), Byte(Hable(a) / Hable(1)),
         Byte(Hable(a) / Hable(1)), 255, Byte(Hable(0.5) / Hable(1)), Byte(Hable(a) / Hable(1))},
        {5, "Heil/Burgess-Dawson", "1", "0", "1", 32, Byte(HeilBurgessDawson(a)), Byte(HeilBurgessDawson(a)),
         Byte(HeilBurgessDawson(a)), Byte(HeilBurgessDawson(1)), Byte(HeilBurgessDawson(0.5)),
         Byte(HeilBurgessDawson(a))},
        {6, "Acc Hable", "1", "0", "1", 32, Byte(Hable(a) / Hable(1)), Byte(Hable(a) / Hable(0.5)), 255, 255, 255, 255},
        {8, "Acc ch5", "1", "0", "1", 32, Byte(AccCh5(a) / AccCh5(1)), Byte(AccCh5(a) / AccCh5(0.5)), 255, 255, 255,
         255},
        {1, "Drago", "1", "0", "1", 24, -1, -1, -1, -1, -1, -1},
        {2, "Reinhard", "1", "0", "1", 24, -1, -1, -1, -1, -1, -1},
        {7, "Duiker", "1", "0", "1", 32, Duiker(a), Duiker(a), Duiker(a), Duiker(1), -1, -1},
    };
    ASSERT_EQ(d->m_tonePopup->count, kToneOperatorCount);
    for (const auto& c : cases) {
        d->m_backgroundImage.reset(FreeImage_Clone(fixture.get()));
        EXPECT_EQ(d->m_tonePopup->GetString(c.op), c.name);
        Pick(d->m_tonePopup, c.op);
        EXPECT_EQ(d->m_backgroundTarget.toneOperator, c.op);
        d->m_tone1Text->ChangeValue(c.p1);
        d->m_tone2Text->ChangeValue(c.p2);
        d->m_toneGammaText->ChangeValue(c.g);
        Press(d->m_toneButton);
        // Kept at 24 bits; written as the operator's own depth.
        FIBITMAP* toned = d->m_backgroundImage.get();
        ASSERT_EQ(FreeImage_GetBPP(toned), 24u) << c.op;
        ImagePtr widened;
        EXPECT_EQ(FreeImage_GetBPP(d->ImageAsMade(IMPORT_TAB_BACKGROUND, widened)), unsigned(c.bpp)) << c.op;
        EXPECT_EQ(Width(toned), 4);
        const wxColour grey = BytePixel(toned, 3, 1), bright = BytePixel(toned, 0, 0);
        const int got[6] = {grey.Red(), grey.Green(), grey.Blue(), bright.Red(), bright.Green(), bright.Blue()};
        const int want[6] = {c.aR, c.aG, c.aB, c.bR, c.bG, c.bB};
        for (int i = 0; i < 6; ++i) {
            if (want[i] >= 0) {
                EXPECT_NEAR(got[i], want[i], 1) << "operator " << c.op << " value " << i;
            }
        }
    }

    // Tone mapping stored on the Background tab sets the gamma the set file
    // carries; a preview and the icon's tone mapping leave it.
    d->m_toneGammaText->ChangeValue("1.8");
    Press(d->m_toneButton);
    EXPECT_DOUBLE_EQ(d->m_lastToneGamma, 1.8);
    d->m_toneGammaText->ChangeValue("3");
    FIBITMAP* kept = d->m_backgroundImage.get();
    Press(d->m_toneButton, true);
    EXPECT_EQ(d->m_backgroundImage.get(), kept);
    EXPECT_TRUE(d->m_discardToneButton->IsShown());
    EnterTab(IMPORT_TAB_ICON);
    Press(d->m_toneButton);
    EXPECT_EQ(FreeImage_GetImageType(d->m_iconImage.get()), FIT_BITMAP);
    EXPECT_EQ(d->m_iconTarget.toneOperator, 7);
    EXPECT_DOUBLE_EQ(d->m_lastToneGamma, 1.8);
}

TEST_F(ReworkDialogTest, TheTransferCarriesTheBackgroundsHueOntoTheSource)
{
    EnterTab(IMPORT_TAB_BACKGROUND);
    ASSERT_TRUE(d->m_transferButton->IsShown());
    // A grey background with "Saturation" off: hue 0 everywhere, each pixel
    // keeping its saturation and value.
    ImagePtr grey(FreeImage_Allocate(256, 128, 24));
    for (int line = 0; line < 128; ++line) memset(FreeImage_GetScanLine(grey.get(), line), 100, 256 * 3);
    d->m_backgroundImage = std::move(grey);
    Press(d->m_saturationCheck);
    EXPECT_EQ(d->m_saturationOn, 0);
    EXPECT_EQ(d->m_saturationCheck->state, 0);
    d->m_gammaText->SetValue("0");
    const FIRGBF sky = FloatPixel(d->m_sourceImage.get(), 200, 100);
    Press(d->m_transferButton);
    EXPECT_DOUBLE_EQ(d->m_gamma, 1.0); // 0 is taken as 1 and stays so
    const FIRGBF now = FloatPixel(d->m_sourceImage.get(), 200, 100);
    const float value = std::max({sky.red, sky.green, sky.blue});
    const float low = std::min({sky.red, sky.green, sky.blue});
    EXPECT_NEAR(now.red, value, 1e-5);
    EXPECT_NEAR(now.green, low, 1e-5);
    EXPECT_NEAR(now.blue, low, 1e-5);
    EXPECT_EQ(FloatPixel(d->m_sourceImage.get(), 64, 64).red, 1000.0f);

    // "Hue" off and "Saturation" on again, a mid-tone background and the
    // gamma the field gives: the source takes the saturation alone, from the
    // background's bytes raised to 2.2 (the transfer's own tests hold it
    // against the formula).
    Press(d->m_hueCheck);
    EXPECT_EQ(d->m_hueOn, 0);
    EXPECT_EQ(d->m_hueCheck->state, 0);
    Press(d->m_saturationCheck);
    ImagePtr orange(FreeImage_Allocate(256, 128, 24));
    for (int line = 0; line < 128; ++line) {
        BYTE* p = FreeImage_GetScanLine(orange.get(), line);
        for (int x = 0; x < 256; ++x, p += 3) {
            p[FI_RGBA_RED] = 200;
            p[FI_RGBA_GREEN] = 100;
            p[FI_RGBA_BLUE] = 50;
        }
    }
    ImagePtr expected(FreeImage_Clone(d->m_sourceImage.get()));
    ASSERT_TRUE(TransferHueSaturation(expected.get(), orange.get(), 2.2, false, true));
    d->m_backgroundImage = std::move(orange);
    d->m_gammaText->SetValue("2.2");
    Press(d->m_transferButton);
    for (const wxPoint& at : {wxPoint(200, 100), wxPoint(10, 5), wxPoint(64, 64)}) {
        const FIRGBF got = FloatPixel(d->m_sourceImage.get(), at.x, at.y);
        const FIRGBF want = FloatPixel(expected.get(), at.x, at.y);
        EXPECT_FLOAT_EQ(got.red, want.red) << at.x;
        EXPECT_FLOAT_EQ(got.green, want.green) << at.x;
        EXPECT_FLOAT_EQ(got.blue, want.blue) << at.x;
    }
    // Pressed again, "Hue" is on.
    Press(d->m_hueCheck);
    EXPECT_EQ(d->m_hueOn, 1);
    EXPECT_EQ(d->m_hueCheck->state, 1);
}

namespace {

class IconBoxTest : public ImportFixture
{
};

} // namespace

// The large view shows the source, and the box cuts from the source: the first
// box is drawn the size it cuts, whatever the background's size (here half
// the source's, both shown at 500 x 250).
TEST_F(IconBoxTest, TheFirstBoxIsDrawnTheSizeItCutsWhateverTheBackgroundsSize)
{
    g_mapSettings[MAP_BACKGROUND].SizX = -1;
    ImagePtr pano = SunPanorama(1000, 500, 500, 250);
    m_panorama = WriteImageFile(m_files, "wide sky.hdr", pano.get(), FIF_HDR);
    ImportDialog* d = Open();
    ASSERT_EQ(Width(d->m_backgroundImage.get()), 500);
    EnterTab(IMPORT_TAB_ICON);
    MyThumbFrame* frame = d->m_thumbFrame;
    ASSERT_EQ(frame->GetSize(), wxSize(500, 250));
    // The first icon is 128 source pixels around the centre: 64 shown pixels.
    EXPECT_EQ(ThumbCropBox(frame->centreX, frame->centreY, frame->boxSide, frame->scaleX, frame->scaleY),
              wxRect(218, 93, 64, 64));
}
