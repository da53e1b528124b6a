// Helpers of the import tests.
#include "tests/import/ImportTestKit.h"

#include "tests/imaging/FloatImageFixtures.h"

#include "settings/ConfigValues.h"
#include "widgets/PushButtons.h"

#include <algorithm>

namespace importtest {

// Builds the inputs of the import tests, drives the dialog and reads pixels back from the images.
// The fixture's SetUp resets the global settings, writes a panorama to disk and installs interface
// services that record each call and answer from the fixture's members. Open then shows a dialog
// on that file, and tests work it through EnterTab, Press or ShiftClick. TearDown undoes this,
// since settings and services are global and would carry over into the next test.
ImagePtr SunPanorama(int W, int H, int sunX, int sunY) { return fixtures::SunPanorama(W, H, sunX, sunY); }

wxPoint BrightestPixel(FIBITMAP* image)
{
    ImagePtr floats(FreeImage_ConvertToRGBF(image));
    if (!floats) return wxPoint(-1, -1);
    const int W = int(FreeImage_GetWidth(floats.get())), H = int(FreeImage_GetHeight(floats.get()));
    auto sum = [&](int x, int line) {
        const FIRGBF& p = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats.get(), line))[x];
        return p.red + p.green + p.blue;
    };
    // Two passes: the first finds the peak, the second averages the positions that reach half of
    // it. A 5 x 5 sun centred on column 64 covers 62 to 66, so the mean is 64. In an all-black
    // image every pixel qualifies and the result is the middle.
    float most = -1;
    for (int line = 0; line < H; ++line)
        for (int x = 0; x < W; ++x) most = std::max(most, sum(x, line));
    double sx = 0, sy = 0;
    int n = 0;
    for (int line = 0; line < H; ++line)
        for (int x = 0; x < W; ++x)
            if (sum(x, line) >= 0.5f * most) {
                sx += x;
                // FreeImage stores the bottom row as scanline 0, so the line is flipped to count
                // from the top.
                sy += H - 1 - line;
                ++n;
            }
    return n ? wxPoint(int(sx / n + 0.5), int(sy / n + 0.5)) : wxPoint(-1, -1);
}

wxString WriteImageFile(const testsupport::TempDir& dir, const wxString& name, FIBITMAP* image,
                        FREE_IMAGE_FORMAT fif)
{
    const wxString path = dir.File(name);
    // Without EXR_FLOAT FreeImage would store EXR pixels as 16-bit halves and lose precision.
    FreeImage_Save(fif, image, path.fn_str(), fif == FIF_EXR ? EXR_FLOAT : 0);
    return path;
}

void ResetImportSettings(const wxString& collection)
{
    testsupport::UseBuiltSkins();
    SetDefaultColours();
    SetConfigurationDefaults();
    // Set after the defaults so that they cannot replace it.
    if (!collection.empty()) g_collectionFolders = {collection};
    g_collectionIndex = 0;
    g_importFolder.clear();
    g_lastImagePath.clear();
}

std::unique_ptr<ImportDialog> OpenDialog(const wxString& panorama, bool shown)
{
    auto dialog = std::make_unique<ImportDialog>(nullptr, wxID_ANY, panorama, "HDR to Qavel", wxDefaultPosition,
                                                 wxSize(540, 600), wxDEFAULT_DIALOG_STYLE, "MAKE Qavel");
    dialog->SetBackgroundColour(g_colourScheme.Cbg);
    dialog->SetForegroundColour(g_colourScheme.Cfg);
    if (shown) {
        dialog->Move(30, 30);
        dialog->Show();
        testsupport::Pump(150);
    }
    return dialog;
}

// Relies on the tab buttons having consecutive ids in tab order.
void EnterTab(ImportDialog* dialog, int tab) { Press(dialog->FindWindow(ID_IMPORT_TAB_SOURCE + tab)); }

void Press(wxWindow* control, bool alt)
{
    // Written on every press, so an earlier Alt press does not linger; other controls ignore
    // `alt`.
    if (auto* button = dynamic_cast<ApplyButton*>(control)) button->altDown = alt ? 1 : 0;
    wxCommandEvent click(wxEVT_BUTTON, control->GetId());
    click.SetEventObject(control);
    // Handlers run before this returns, so results can be checked at once.
    control->GetEventHandler()->ProcessEvent(click);
}

void ShiftClick(wxWindow* control)
{
    testsupport::Input input;
    input.MoveTo(control, control->GetSize().x / 2, control->GetSize().y / 2);
    input.KeyDown(WXK_SHIFT);
    input.Down();
    input.Up();
    input.KeyUp(WXK_SHIFT);
    testsupport::Pump(60);
}

wxColour BytePixel(FIBITMAP* image, int x, int y)
{
    const int H = int(FreeImage_GetHeight(image));
    const int step = int(FreeImage_GetBPP(image) / 8);
    // The step is 3 or 4 bytes, for 24 or 32 bits.
    const BYTE* p = FreeImage_GetScanLine(image, H - 1 - y) + x * step;
    return wxColour(p[FI_RGBA_RED], p[FI_RGBA_GREEN], p[FI_RGBA_BLUE]);
}

FIRGBF FloatPixel(FIBITMAP* image, int x, int y)
{
    const int H = int(FreeImage_GetHeight(image));
    return reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, H - 1 - y))[x];
}

void ImportFixture::SetUp()
{
    ResetImportSettings(m_collection.Path());
    ImagePtr pano = SunPanorama(256, 128, 64, 64);
    m_panorama = WriteImageFile(m_files, "my sky.hdr", pano.get(), FIF_HDR);
    UiServices fakes;
    fakes.chooseFile = [this](wxWindow*, const FileRequest& request) {
        m_requests.push_back(request);
        // Read at call time, so a test may change the answer after SetUp.
        return m_answer;
    };
    fakes.askAreYouSure = [this](wxWindow*, const wxString& statement) {
        m_questions.push_back(statement);
        return m_yes;
    };
    fakes.showMessage = [this](wxWindow*, MessageKind, const wxString& text, const wxString&) {
        m_messages.push_back(text);
    };
    InstallUiServices(fakes);
}

void ImportFixture::TearDown()
{
    // The dialog goes first, while the recording services are still installed; their lambdas hold
    // `this` and must not outlive the fixture.
    m_dialog.reset();
    InstallUiServices(UiServices());
    ResetImportSettings();
}

ImportDialog* ImportFixture::Open()
{
    // A second call destroys the earlier dialog, leaving pointers to it dangling.
    m_dialog = OpenDialog(m_panorama);
    return m_dialog.get();
}

} // namespace importtest
