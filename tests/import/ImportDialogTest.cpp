// The import dialog under Xvfb: its controls per tab against the visibility
// table, its layout, the tab strip, previews and their discard, the Export
// box, its paint, and the runner's empty and failed runs.
#include "tests/import/ImportTestKit.h"

#include "import/GenerationWindow.h"
#include "import/ImportRunner.h"
#include "settings/ConfigValues.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/LongWork.h"
#include "widgets/PopupList.h"
#include "widgets/ProgressBar.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include "tests/support/Widgets.h"

#include <wx/bmpbuttn.h>
#include <wx/eventfilter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <wx/log.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <sys/stat.h>

using namespace importtest;
using testsupport::Pump;

namespace {

using ImportDialogTest = ImportFixture;

int Width(FIBITMAP* image) { return int(FreeImage_GetWidth(image)); }
int Height(FIBITMAP* image) { return int(FreeImage_GetHeight(image)); }

// Every control of every row is shown exactly as the table says.
void ExpectRowsAsTable(ImportDialog* d)
{
    const bool pair = Width(d->m_sourceImage.get()) == Width(d->m_backgroundImage.get()) ||
                      Height(d->m_sourceImage.get()) == Height(d->m_backgroundImage.get());
    for (int row = 0; row < kImportRowCount; ++row) {
        const bool shown = ShownOnTab(ImportRow(row), d->m_currentTab, d->m_pluginCount, pair);
        for (wxWindow* control : d->RowControls(ImportRow(row))) {
            ASSERT_TRUE(control) << "row " << row;
            EXPECT_EQ(control->IsShown(), shown) << "row " << row << " tab " << d->m_currentTab;
        }
    }
}

// The same size and pixels.
bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

} // namespace

TEST_F(ImportDialogTest, EachTabShowsTheControlsOfTheTable)
{
    // Two plug-ins, so that their row shows where the table has it.
    testsupport::TempDir plugins;
    for (const char* name : {"a.exe", "b.exe"}) {
        testsupport::PutFile(plugins.File(name), "#!/bin/sh\n");
        chmod(plugins.File(name).fn_str(), 0755);
    }
    g_pluginFolder = plugins.Path();
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    ASSERT_TRUE(d->m_okButton);
    EXPECT_EQ(d->m_pluginCount, 2);
    EXPECT_EQ(d->m_currentTab, IMPORT_TAB_SOURCE);
    ExpectRowsAsTable(d);

    for (int tab : {1, 2, 3, 4, 0, 2}) {
        importtest::EnterTab(d, tab);
        EXPECT_EQ(d->m_currentTab, tab);
        ExpectRowsAsTable(d);
        // The large view is unlocked for the icon's pick only; the icon view shows on its tab alone.
        EXPECT_EQ(d->m_thumbFrame->locked, tab == IMPORT_TAB_ICON ? 0 : 1) << tab;
        EXPECT_EQ(d->m_iconView->IsShown(), tab == IMPORT_TAB_ICON) << tab;
        for (wxWindow* discard : {d->m_discardBlurButton, d->m_discardToneButton, d->m_discardPluginButton,
                                  d->m_discardReprojectButton, d->m_discardScaleButton})
            EXPECT_FALSE(discard->IsShown());
        const wxStaticText* captions[] = {d->m_tabLabelSource, d->m_tabLabelIcon, d->m_tabLabelBackground,
                                          d->m_tabLabelEnvironment, d->m_tabLabelReflection};
        for (int t = 0; t < kImportTabCount; ++t)
            EXPECT_EQ(captions[t]->GetForegroundColour(), t == tab ? g_colourScheme.Cinputsel : g_colourScheme.Cfg);
    }

    // A background of another size hides the ToneHDR row; the same width alone shows it.
    d->m_backgroundImage.reset(FreeImage_AllocateT(FIT_RGBF, 100, 50));
    importtest::EnterTab(d, IMPORT_TAB_BACKGROUND);
    EXPECT_FALSE(d->m_transferButton->IsShown());
    d->m_backgroundImage.reset(FreeImage_AllocateT(FIT_RGBF, 256, 50));
    importtest::EnterTab(d, IMPORT_TAB_BACKGROUND);
    EXPECT_TRUE(d->m_transferButton->IsShown());
    ExpectRowsAsTable(d);

    // Without plug-ins the "Filter" label stays and the popup and button go.
    g_pluginFolder.clear();
    auto bare = OpenDialog(m_panorama);
    EXPECT_EQ(bare->m_pluginCount, 0);
    EXPECT_EQ(bare->m_pluginPopup->GetString(0), "none");
    importtest::EnterTab(bare.get(), IMPORT_TAB_ICON);
    EXPECT_TRUE(bare->m_filterLabel->IsShown());
    EXPECT_FALSE(bare->m_pluginPopup->IsShown());
    EXPECT_FALSE(bare->m_pluginButton->IsShown());
}

TEST_F(ImportDialogTest, ControlsStandAtTheirPlacesWithTheirIds)
{
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    const int x1 = 180 + d->m_toneMappingLabel->GetSize().x;
    const int x2 = x1 + d->m_bloomCheck->GetSize().x + 155;
    // The discard buttons end inside the right edge.
    const int x3 = std::min(x2 + 53, d->GetClientSize().x - d->m_discardScaleButton->GetSize().x);
    EXPECT_EQ(d->m_bloomCheck->GetSize().x, d->m_bloomCheck->label->GetSize().x + 20);
    const struct
    {
        wxWindow* control;
        int x, y;
    } places[] = {
        {d->m_backgroundFormatPopup, x1, 396}, {d->m_iconFormatPopup, x1, 396}, {d->m_hdrFormatPopup, x1, 396},
        {d->m_sizePopup, 360, 414},            {d->m_projectionFromPopup, x1, 432}, {d->m_tonePopup, x1, 468},
        {d->m_fileNameText, x1, 378},          {d->m_widthText, x1, 414},    {d->m_heightText, 306, 414},
        {d->m_toneButton, x2, 468},            {d->m_reprojectButton, x2, 432}, {d->m_scaleButton, x2, 414},
        {d->m_discardScaleButton, x3, 414},    {d->m_discardBlurButton, x3, 486},
        {d->m_applySizeButton, 157, 360},      {d->m_iconCropButton, 230, 360}, {d->m_exportCheck, 15, 360},
        {d->m_blurSlider, 292, 486},           {d->m_thumbFrame, 20, 100},   {d->m_tabButtonReflection, 280, 28},
        {d->m_progressBar, 120, 6},
    };
    for (const auto& p : places) EXPECT_EQ(p.control->GetPosition(), wxPoint(p.x, p.y)) << p.control->GetId();

    // OK and close sit inside the client area, the set name above its bottom.
    const wxSize client = d->GetClientSize();
    for (wxWindow* w : {static_cast<wxWindow*>(d->m_okButton), static_cast<wxWindow*>(d->m_closeButton),
                        static_cast<wxWindow*>(d->m_setNameText)}) {
        const wxRect r = w->GetRect();
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.GetRight(), client.x + 15) << w->GetId(); // the OK button may overhang its panel
        EXPECT_LE(r.GetBottom(), client.y - 1) << w->GetId();
    }
    EXPECT_EQ(d->m_okButton->GetPosition().y, client.y - 28);
    EXPECT_EQ(d->m_setNameText->GetPosition().y, client.y - 31);

    // Only the icon and HDR format popups share an id.
    std::map<int, int> ids;
    for (wxWindow* child : d->GetChildren())
        if (child->GetId() >= ID_IMPORT_TAB_SOURCE && child->GetId() <= ID_IMPORT_GAMMA) ++ids[child->GetId()];
    for (const auto& id : ids) EXPECT_EQ(id.second, id.first == ID_IMPORT_FORMAT ? 2 : 1) << id.first;
    for (int id = ID_IMPORT_TAB_SOURCE; id <= ID_IMPORT_GAMMA; ++id) EXPECT_EQ(ids.count(id), 1u) << id;

    // The popups' lists and first values.
    EXPECT_EQ(d->m_sizePopup->count, 12);
    EXPECT_EQ(d->m_sizePopup->GetString(6), "4096x2048");
    EXPECT_EQ(d->m_projectionToPopup->count, 5);
    EXPECT_EQ(d->m_tonePopup->selection, g_mapSettings[MAP_BACKGROUND].ToneTMO);
    EXPECT_EQ(d->m_backgroundFormatPopup->GetString(2), "Truevision Targa (tga,targa)");
    EXPECT_EQ(d->m_hdrFormatPopup->GetString(1), "ILM OpenEXR (exr)");
    EXPECT_EQ(d->m_sourceFormatLabel->GetLabel(), "hdr");
    EXPECT_EQ(d->m_gammaText->GetValue(), "2.200");
    EXPECT_EQ(d->m_blurRadiusText->GetValue(), "30.00");
    EXPECT_EQ(d->m_setNameText->GetValue(), "my_sky");
}

TEST_F(ImportDialogTest, TabsKeepEachTargetsImageAndRecord)
{
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    FIBITMAP* images[kImportTabCount];
    ImportTarget records[kImportTabCount];
    for (int tab = 0; tab < kImportTabCount; ++tab) {
        images[tab] = d->ImageOf(tab).get();
        records[tab] = d->TargetOf(tab);
    }
    EXPECT_EQ(records[IMPORT_TAB_ICON].baseName, "my_sky_Thumb");

    for (int tab : {4, 3, 2, 1, 0, 1}) {
        importtest::EnterTab(d, tab);
        EXPECT_EQ(d->m_fileNameText->GetValue(), records[tab].baseName) << tab;
        EXPECT_EQ(d->m_widthText->GetValue(), wxString::Format("%i", records[tab].width)) << tab;
        EXPECT_EQ(d->m_heightText->GetValue(), wxString::Format("%i", records[tab].height)) << tab;
        EXPECT_EQ(d->m_exportCheck->state, tab == 0 ? 0 : 1) << tab;
    }
    for (int tab = 0; tab < kImportTabCount; ++tab) {
        EXPECT_EQ(d->ImageOf(tab).get(), images[tab]) << tab;
        EXPECT_EQ(d->TargetOf(tab).baseName, records[tab].baseName) << tab;
        EXPECT_EQ(d->TargetOf(tab).width, records[tab].width) << tab;
        EXPECT_EQ(d->TargetOf(tab).formatIndex, records[tab].formatIndex) << tab;
    }

    // A name typed on a tab is that target's; typed on "Original" it is nobody's.
    d->m_fileNameText->SetValue("sky icon");
    importtest::EnterTab(d, IMPORT_TAB_SOURCE);
    d->m_fileNameText->SetValue("lost");
    EXPECT_EQ(d->m_iconTarget.baseName, "sky icon");
    for (int tab = 0; tab < kImportTabCount; ++tab) {
        if (tab != IMPORT_TAB_ICON) {
            EXPECT_EQ(d->TargetOf(tab).baseName, records[tab].baseName) << tab;
        }
    }
}

TEST_F(ImportDialogTest, TheExportBoxTogglesTheCurrentTargetsFlag)
{
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    importtest::EnterTab(d, IMPORT_TAB_ENVIRONMENT);
    Press(d->m_exportCheck);
    EXPECT_EQ(d->m_environmentTarget.exportFlag, 0);
    EXPECT_EQ(d->m_exportCheck->state, 0);
    importtest::EnterTab(d, IMPORT_TAB_ICON);
    EXPECT_EQ(d->m_exportCheck->state, 1);
    Press(d->m_exportCheck);
    Press(d->m_exportCheck);
    EXPECT_EQ(d->m_iconTarget.exportFlag, 1);
    importtest::EnterTab(d, IMPORT_TAB_ENVIRONMENT);
    EXPECT_EQ(d->m_exportCheck->state, 0);
    EXPECT_EQ(d->m_backgroundTarget.exportFlag, 1);
    EXPECT_EQ(d->m_reflectionTarget.exportFlag, 1);
}

TEST_F(ImportDialogTest, APreviewShowsWithoutKeepingAndGoesOnDiscardOrTabEntry)
{
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    for (int tab : {IMPORT_TAB_BACKGROUND, IMPORT_TAB_REFLECTION}) {
        importtest::EnterTab(d, tab);
        FIBITMAP* kept = d->ImageOf(tab).get();
        const wxSize shown = d->m_thumbFrame->GetSize();
        d->m_widthText->ChangeValue("100");
        d->m_heightText->ChangeValue("20");
        Press(d->m_scaleButton, true);
        EXPECT_EQ(d->ImageOf(tab).get(), kept);
        EXPECT_EQ(Width(kept), tab == IMPORT_TAB_BACKGROUND ? 256 : 128);
        EXPECT_EQ(d->m_previewShown, 1);
        EXPECT_TRUE(d->m_discardScaleButton->IsShown());
        EXPECT_EQ(d->m_thumbFrame->GetSize(), wxSize(100, 20));
        // The discard button puts the kept image back.
        Press(d->m_discardScaleButton);
        EXPECT_EQ(d->m_previewShown, 0);
        EXPECT_FALSE(d->m_discardScaleButton->IsShown());
        EXPECT_EQ(d->m_thumbFrame->GetSize(), shown);
        // Entering the tab that is current discards too.
        Press(d->m_scaleButton, true);
        importtest::EnterTab(d, tab);
        EXPECT_EQ(d->m_previewShown, 0);
        EXPECT_FALSE(d->m_discardScaleButton->IsShown());
        EXPECT_EQ(d->m_thumbFrame->GetSize(), shown);
    }
    // On the Icon tab the preview shows in the icon view, and its discard shows the kept icon again.
    importtest::EnterTab(d, IMPORT_TAB_ICON);
    FIBITMAP* icon = d->m_iconImage.get();
    Pump(100);
    const wxImage keptIcon = testsupport::Grab(d->m_iconView);
    Press(d->m_toneButton, true);
    EXPECT_EQ(d->m_iconImage.get(), icon);
    EXPECT_EQ(d->m_previewShown, 1);
    Pump(100);
    EXPECT_FALSE(SameImage(testsupport::Grab(d->m_iconView), keptIcon));
    EXPECT_TRUE(d->m_discardToneButton->IsShown());
    // A second preview ends the first: one discard button, the new one's.
    Press(d->m_blurButton, true);
    EXPECT_EQ(d->m_iconImage.get(), icon);
    EXPECT_EQ(d->m_previewShown, 1);
    EXPECT_FALSE(d->m_discardToneButton->IsShown());
    EXPECT_TRUE(d->m_discardBlurButton->IsShown());
    Press(d->m_discardBlurButton);
    EXPECT_FALSE(d->m_discardBlurButton->IsShown());
    EXPECT_EQ(d->m_previewShown, 0);
    Pump(100);
    EXPECT_TRUE(SameImage(testsupport::Grab(d->m_iconView), keptIcon));
    importtest::EnterTab(d, IMPORT_TAB_REFLECTION);

    // After a stored operation the tab buttons stand at their places, resized to their pictures.
    d->m_widthText->ChangeValue("100");
    d->m_heightText->ChangeValue("20");
    Press(d->m_scaleButton);
    EXPECT_EQ(Width(d->m_reflectionImage.get()), 100);
    EXPECT_EQ(d->m_tabButtonReflection->GetPosition(), wxPoint(280, 28));
    EXPECT_EQ(d->m_tabButtonSource->GetPosition(), wxPoint(20, 28));
    EXPECT_EQ(d->m_tabButtonReflection->GetSize(), wxSize(50, 50));
}

TEST_F(ImportDialogTest, PaintDrawsTheRowBarsAndTheButtonPanel)
{
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    importtest::EnterTab(d, IMPORT_TAB_BACKGROUND);
    d->Refresh();
    Pump(200);
    const wxImage shot = testsupport::Grab(d);
    const wxSize client = d->GetClientSize();
    const ColourScheme& c = g_colourScheme;
    EXPECT_EQ(testsupport::PixelAt(shot, 150, 366), c.CE1bg);                 // behind "Export "
    // A bar 15 pixels high behind each row from "Filename" down, left of the
    // labels; the "Format" row's bar starts at 397.
    for (int y : {378, 397, 414, 432, 450, 468, 486, 504}) {
        EXPECT_EQ(testsupport::PixelAt(shot, 164, y), c.CE1bg) << y;
        EXPECT_EQ(testsupport::PixelAt(shot, 164, y + 14), c.CE1bg) << y;
    }
    for (int y : {395, 396, 519}) EXPECT_EQ(testsupport::PixelAt(shot, 164, y), c.Cbg) << y;
    EXPECT_EQ(testsupport::PixelAt(shot, 161, 385), c.Cbg);                  // the bars start at 162
    EXPECT_EQ(testsupport::PixelAt(shot, 470, client.y - 3), c.COk);         // the panel
    EXPECT_EQ(testsupport::PixelAt(shot, client.x - 382, client.y - 3), c.Cbg); // it starts 380 from the right
    EXPECT_EQ(testsupport::PixelAt(shot, 8, 300), c.Cbg);
}

TEST_F(ImportDialogTest, DuringTheGenerationTheMainWindowsCloseComesThroughAsLongWorkOnADesktop)
{
    // The generation lets the windows repaint. The main window's close box
    // reaches it then, marked as long work, so that the window holds the
    // close for later instead of losing it to a disabled window.
    testsupport::TestFrame frame;
    frame->SetTitle("main window");
    int closes = 0;
    bool closedDuringWork = false;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        ++closes;
        closedDuringWork = LongWork::Runs() && CloseMustWait();
        if (event.CanVeto()) event.Veto();
    });
    Pump(100);
    ASSERT_TRUE(testsupport::ClickCloseBox("main window"));
    {
        ImportDialog dialog(frame.get(), wxID_ANY, m_panorama, "HDR to Qavel", wxDefaultPosition, wxSize(540, 600),
                            wxDEFAULT_DIALOG_STYLE, "MAKE Qavel");
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(closedDuringWork);
        EXPECT_TRUE(dialog.m_okButton);
        EXPECT_TRUE(frame->IsEnabled());
    }
    EXPECT_FALSE(CloseMustWait());
}

TEST_F(ImportDialogTest, TheRunnerAsksForThePanoramaAndShowsNothingAfterAFailure)
{
    // Cancelled "Load Image" dialog: an empty dialog that its close box ends.
    g_importFolder = m_files.Path();

    bool empty = false;
    testsupport::DuringModal closeBox([&] {
        wxDialog* shown = testsupport::RunningModalDialog();
        ASSERT_TRUE(shown);
        empty = shown->GetName() == "MAKE Qavel" && !shown->FindWindow(ID_IMPORT_OK);
        shown->Close();
    });
    HdrImportOutcome outcome = RunImportDialog(nullptr, wxString());
    EXPECT_TRUE(closeBox.Ran());
    EXPECT_FALSE(closeBox.Forced());
    EXPECT_TRUE(empty);
    EXPECT_EQ(outcome.done, 0);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "Load Image");
    EXPECT_EQ(m_requests[0].folder, m_files.Path());
    EXPECT_EQ(m_requests[0].wildcard, "all files (*.*)|*.*");
    EXPECT_TRUE(m_messages.empty());

    // A file that is no picture: one message, and no dialog is shown at all.
    testsupport::PutFile(m_files.File("notes.hdr"), "#?RADIANCE\nno picture here\n");
    m_answer = m_files.File("notes.hdr");
    testsupport::DuringModal never([] {});
    outcome = RunImportDialog(nullptr, wxString());
    EXPECT_EQ(outcome.done, 0);
    EXPECT_EQ(outcome.modalCode, wxID_CANCEL);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains("notes.hdr"));
    Pump(150);
    EXPECT_FALSE(never.Ran() && never.Forced());
    // The folder of a confirmed choice is where the next one starts.
    EXPECT_EQ(g_importFolder, m_files.Path());
}

TEST_F(ImportDialogTest, TheCloseButtonEndsTheRunWithoutASet)
{
    // The first generation runs before the dialog goes modal.
    testsupport::DuringModal click(
        [] {
            auto* shown = testsupport::OpenModal<ImportDialog>();
            ASSERT_TRUE(shown);
            Pump(100);
            testsupport::Input().ClickOn(shown->m_closeButton);
        },
        100, [] { return testsupport::OpenModal<ImportDialog>() != nullptr; });
    const HdrImportOutcome outcome = RunImportDialog(nullptr, m_panorama);
    EXPECT_TRUE(click.Ran());
    EXPECT_FALSE(click.Forced()) << "the click left the dialog open";
    EXPECT_EQ(outcome.done, 0);
    EXPECT_TRUE(outcome.resultPath.empty());
    EXPECT_EQ(testsupport::EntriesIn(m_collection.Path()), 0u);
    EXPECT_TRUE(m_messages.empty());
}

namespace {

// Counts what reaches the toolkit's log while it is the active target.
class CountingLog : public wxLog
{
public:
    CountingLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CountingLog() override { wxLog::SetActiveTarget(m_previous); }
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++count; }

private:
    wxLog* m_previous;
};

} // namespace

TEST_F(ImportDialogTest, ASetFolderThatCannotBeMadeIsToldOnceForEachTry)
{
    // A file where the set folder would go: the folder cannot be made.
    testsupport::PutFile(m_collection.File("my_sky"), "not a folder");
    ImportDialog* d = Open();
    CountingLog log;
    Press(d->m_okButton);
    Press(d->m_okButton);
    Pump(50);
    EXPECT_EQ(log.count, 0);
    ASSERT_EQ(m_messages.size(), 2u);
    for (const wxString& message : m_messages) EXPECT_TRUE(message.Contains("could not be made")) << message;
    EXPECT_EQ(d->m_done, 0);
}

// The dialog on a desktop (also under a window manager): on every tab, with
// the discard buttons shown, every control inside the client area; the close
// button answers a real click.
using ImportDialogDesktop = ImportFixture;

TEST_F(ImportDialogDesktop, EveryTabFitsTheClientAreaAndTheCloseButtonAnswersAClick)
{
    ImportDialog* d = Open();
    Pump(300);
    for (int tab : {IMPORT_TAB_SOURCE, IMPORT_TAB_ICON, IMPORT_TAB_BACKGROUND, IMPORT_TAB_ENVIRONMENT,
                    IMPORT_TAB_REFLECTION}) {
        EnterTab(tab);
        for (wxWindow* discard : {d->m_discardBlurButton, d->m_discardToneButton, d->m_discardPluginButton,
                                  d->m_discardReprojectButton, d->m_discardScaleButton})
            discard->Show();
        Pump(50);
        // Overlaps are the fixed places' own; the client area is the point here.
        for (const wxString& fault : testsupport::LayoutFaults(d, [](wxWindow*, wxWindow*) { return true; }))
            ADD_FAILURE() << "tab " << tab << ": " << fault;
    }
    testsupport::Input input;
    input.ClickOn(d->m_closeButton);
    Pump(100);
    EXPECT_FALSE(d->IsShown());
}

// Tab and Shift-Tab walk every control of each tab in the order the tab
// shows them, from the tab buttons at the top to the set's name at the bottom.
TEST_F(ImportDialogDesktop, TabWalksEachTabInTheOrderItShows)
{
    ImportDialog* d = Open();
    Pump(300);
    if (testsupport::UnderWindowManager()) {
        ASSERT_TRUE(testsupport::GiveKeyboardTo(d->GetTitle()));
    }
    testsupport::Input keys;
    keys.MoveTo(d, 2, 2);
    for (int tab : {IMPORT_TAB_SOURCE, IMPORT_TAB_ICON, IMPORT_TAB_BACKGROUND}) {
        SCOPED_TRACE(tab);
        EnterTab(tab);
        Pump(100);
        d->m_tabButtonSource->SetFocus();
        Pump(60);
        ASSERT_EQ(wxWindow::FindFocus(), d->m_tabButtonSource);
        std::vector<std::string> faults;
        const std::vector<wxWindow*> walk = testsupport::TabWalk(keys, d, 120, false, &faults);
        for (const std::string& fault : testsupport::TabWalkFaults(d, walk)) faults.push_back(fault);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        EXPECT_EQ(walk.back(), static_cast<wxWindow*>(d->m_okButton));
        std::vector<wxWindow*> back = testsupport::TabWalk(keys, d, 120, true);
        if (!back.empty()) std::reverse(back.begin() + 1, back.end());
        EXPECT_EQ(back, walk);
    }
}

// An export onto an existing set, its question answered in the real box by
// a user's keys: Escape, the window manager's close, the close button and
// Return on No (the box's first button) leave the set as it was; Tab to Yes
// and Return replaces it.
TEST_F(ImportDialogDesktop, TheQuestionBeforeReplacingASetKeepsItOnEscapeAndTheClose)
{
    using testsupport::QuestionKey;
    const wxString folder = m_collection.File("my_sky");
    ASSERT_TRUE(wxMkdir(folder));
    const std::string old = "[Header]\r\nName = \"old\"\r\n[Sun]\r\n";
    testsupport::PutFile(folder + "/my_sky.ibl", old);
    UiServices services = InstallUiServices(UiServices());
    services.askAreYouSure = nullptr;
    InstallUiServices(services);
    ImportDialog* d = Open();
    const struct
    {
        const char* what;
        QuestionKey key;
        bool replaces;
    } rows[] = {{"Escape", QuestionKey::Escape, false},         {"Alt-F4", QuestionKey::AltF4, false},
                {"close button", QuestionKey::CloseBox, false}, {"Return", QuestionKey::Return, false},
                {"Tab, Return", QuestionKey::TabThenReturn, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::AnswerQuestionByKey(
            [&] {
                Press(d->m_okButton);
                return d->m_done == 1;
            },
            row.key);
        Pump(50);
        EXPECT_EQ(d->m_done, row.replaces ? 1 : 0);
        EXPECT_EQ(testsupport::FileBytes(folder + "/my_sky.ibl") == old, !row.replaces);
    }
}

TEST_F(ImportDialogDesktop, TheRunnersDialogAnswersARealClick)
{
    testsupport::TestFrame frame;
    int clicks = 0;
    testsupport::DuringModal step(
        [&] {
            auto* dialog = dynamic_cast<ImportDialog*>(testsupport::RunningModalDialog());
            Pump(300);
            dialog->m_closeButton->Bind(wxEVT_LEFT_DOWN, [&clicks](wxMouseEvent& e) {
                ++clicks;
                e.Skip();
            });
            testsupport::Input().ClickOn(dialog->m_closeButton);
        },
        300, [] { return dynamic_cast<ImportDialog*>(testsupport::RunningModalDialog()) != nullptr; });
    RunImportDialog(frame.get(), m_panorama);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(step.Forced());
}

// An OK click made the moment the dialog draws its first results, by the X
// server's clock: the dialog that looks ready takes it, and the set is made.
TEST_F(ImportDialogDesktop, AnOkClickAsSoonAsTheResultsShowMakesTheSet)
{
    testsupport::TestFrame frame;
    testsupport::ServerInput server;
    ASSERT_TRUE(server.Ok());
    // At the first paint of the large view, a click in the middle of OK.
    class ClickAtFirstDraw : public wxEventFilter
    {
    public:
        explicit ClickAtFirstDraw(testsupport::ServerInput& server) : m_server(server) { wxEvtHandler::AddFilter(this); }
        ~ClickAtFirstDraw() override { wxEvtHandler::RemoveFilter(this); }
        int FilterEvent(wxEvent& event) override
        {
            auto* view = dynamic_cast<wxWindow*>(event.GetEventObject());
            if (clicked || event.GetEventType() != wxEVT_PAINT || !view || view->GetId() != ID_IMPORT_THUMB_FRAME)
                return Event_Skip;
            wxWindow* ok = view->GetParent()->FindWindow(ID_IMPORT_OK);
            if (!ok || !ok->IsShownOnScreen()) return Event_Skip;
            clicked = true;
            m_server.MoveTo(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
            m_server.LeftButton(true);
            m_server.LeftButton(false);
            return Event_Skip;
        }
        bool clicked = false;

    private:
        testsupport::ServerInput& m_server;
    } click(server);
    // Only when the click was lost: the dialog is closed, and the test fails.
    testsupport::DuringModal lost([] {}, 20000);
    const HdrImportOutcome outcome = RunImportDialog(frame.get(), m_panorama);
    EXPECT_TRUE(click.clicked);
    EXPECT_FALSE(lost.Ran()) << "the click was dropped";
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(wxFileExists(outcome.resultPath)) << outcome.resultPath;
    EXPECT_TRUE(m_messages.empty());
}

// The "importing" window with every step line and a full bar: all inside its
// client area, the bar over no line. The lines stand 15 px apart, a little
// less than their text's height, with their ink apart.
TEST_F(ImportDialogDesktop, TheImportingWindowHoldsEveryStepAndItsBar)
{
    GenerationWindow window(nullptr);
    window.Loading();
    for (GenerationStep step : {STEP_ICON, STEP_BACKGROUND, STEP_ENVIRONMENT, STEP_REFLECTION})
        window.Generating(step);
    window.Bar()->Begin();
    window.Bar()->Step(100.0);
    Pump(200);
    EXPECT_EQ(window.Window()->GetChildren().GetCount(), 7u);
    auto twoLines = [](wxWindow* a, wxWindow* b) {
        return dynamic_cast<wxStaticText*>(a) && dynamic_cast<wxStaticText*>(b);
    };
    for (const wxString& fault : testsupport::LayoutFaults(window.Window(), twoLines)) ADD_FAILURE() << fault;
}

// Each step's line is on the screen as soon as the step is named, with no
// turn of the event loop between (the generation holds it): the first one
// too, in a window that has only just been mapped.
TEST_F(ImportDialogDesktop, EachStepLineIsOnScreenAsSoonAsItIsNamed)
{
    GenerationWindow window(nullptr);
    // Pixels of the line's text at height y, as the X server holds them.
    auto inked = [&](int y) {
        const wxImage image = testsupport::Grab(window.Window());
        int n = 0;
        for (int line = y + 3; line < y + 10; ++line)
            for (int x = 30; x < 150; ++x)
                if (!testsupport::SameRgb(testsupport::PixelAt(image, x, line), g_colourScheme.Cbg)) ++n;
        return n;
    };
    const struct
    {
        const char* what;
        int y;
        std::function<void()> name;
    } steps[] = {
        {"Load Original", 40, [&] { window.Loading(); }},
        {"Generate Thumb", 70, [&] { window.Generating(STEP_ICON); }},
        {"Generate Background", 85, [&] { window.Generating(STEP_BACKGROUND); }},
        {"Generate Enviroment", 100, [&] { window.Generating(STEP_ENVIRONMENT); }},
        {"Generate Reflection", 115, [&] { window.Generating(STEP_REFLECTION); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // A look before the first line would give the new window its turn.
        if (&step != steps) {
            EXPECT_EQ(inked(step.y), 0) << "drawn before it was named";
        }
        step.name();
        EXPECT_GT(inked(step.y), 20) << "not on the screen when named";
        wxMilliSleep(100); // the step's work
    }
}

// The bar of the "importing" window follows the read of a big panorama: it
// moves while only the loading line is shown.
TEST_F(ImportDialogDesktop, TheBarFollowsTheReadOfABigPanorama)
{
    testsupport::TempDir dir;
    const ImagePtr big = SunPanorama(4096, 2048, 1024, 1024);
    const wxString path = WriteImageFile(dir, "big.hdr", big.get(), FIF_HDR);
    // Every size the bar takes while only the loading line is shown.
    struct BarSizes : wxEventFilter
    {
        std::set<int> widths;
        int FilterEvent(wxEvent& event) override
        {
            auto* bar = event.GetEventType() == wxEVT_SIZE ? dynamic_cast<WaitButton*>(event.GetEventObject()) : nullptr;
            wxWindow* window = bar ? bar->GetParent() : nullptr;
            if (!window || window->GetLabel() != "importing") return Event_Skip;
            int lines = 0;
            for (wxWindow* child : window->GetChildren()) lines += dynamic_cast<wxStaticText*>(child) != nullptr;
            const int width = static_cast<wxSizeEvent&>(event).GetSize().x;
            if (lines == 2 && width > 0) widths.insert(width);
            return Event_Skip;
        }
    } sizes;
    wxEvtHandler::AddFilter(&sizes);
    auto dialog = OpenDialog(path, false);
    wxEvtHandler::RemoveFilter(&sizes);
    const std::set<int> widths = sizes.widths;
    ASSERT_TRUE(dialog->m_sourceImage);
    EXPECT_GE(widths.size(), 2u) << "the bar stood still while the panorama was read";
}

// Return in a number field takes the value and ends the typing: the dialog
// stays open and writes nothing; Return elsewhere is OK, which writes the set.
TEST_F(ImportDialogTest, ReturnInANumberFieldTakesTheValueAndLeavesTheSetUnwritten)
{
    ImportDialog* d = Open();
    const struct
    {
        const char* what;
        int tab;
        wxTextCtrl* ImportDialog::*field;
        const char* text;
        double ImportDialog::*value;
        double expected;
    } rows[] = {
        {"Qavel Gamma", IMPORT_TAB_SOURCE, &ImportDialog::m_gammaText, "2.4", &ImportDialog::m_gamma, 2.4},
        {"blur radius", IMPORT_TAB_ENVIRONMENT, &ImportDialog::m_blurRadiusText, "3", &ImportDialog::m_blurRadius, 3.0},
    };
    testsupport::Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EnterTab(row.tab);
        Pump(100);
        wxTextCtrl* field = d->*row.field;
        ASSERT_TRUE(field->IsShownOnScreen());
        input.Retype(field, row.text);
        input.Char(WXK_RETURN);
        Pump(100);
        EXPECT_TRUE(d->IsShown());
        EXPECT_EQ(d->m_done, 0);
        EXPECT_EQ(testsupport::EntriesIn(m_collection.Path()), 0u) << "Return wrote the set";
        EXPECT_TRUE(m_questions.empty());
        EXPECT_DOUBLE_EQ(d->*row.value, row.expected);
    }
    // With the focus on a button, Return is OK.
    d->m_exportCheck->SetFocus();
    Pump(50);
    input.Char(WXK_RETURN);
    Pump(200);
    EXPECT_EQ(d->m_done, 1);
    EXPECT_GT(testsupport::EntriesIn(m_collection.Path()), 0u);
}

// A number field left by Tab shows the number the dialog reads from it, told
// when that is not what was typed, and from the beginning of its text, also
// when Tab only passed it.
TEST_F(ImportDialogTest, NumberFieldsShowWhatTheyKeepFromTheirBeginning)
{
    ImportDialog* d = Open();
    EnterTab(IMPORT_TAB_BACKGROUND);
    Pump(100);
    ASSERT_TRUE(d->m_tone1Text->IsShownOnScreen());
    const struct
    {
        wxTextCtrl* ImportDialog::*field;
        const char* typed;
        const char* shown;
        size_t told;  // messages so far
    } rows[] = {
        {&ImportDialog::m_tone1Text, "abc", "0.000", 1},
        {&ImportDialog::m_tone2Text, "12,5", "12.000", 2},
        {&ImportDialog::m_toneGammaText, "1e30", "1000000000.000", 3},
        {&ImportDialog::m_tone2Text, "0.25", "0.25", 3},
    };
    testsupport::Input input;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        wxTextCtrl* field = d->*row.field;
        input.TypeOverAndTab(field, row.typed);
        EXPECT_EQ(field->GetValue(), row.shown);
        EXPECT_EQ(m_messages.size(), row.told);
        EXPECT_EQ(testsupport::FieldScrollOffset(field), 0);
    }
    // Tab through the three without typing.
    d->m_tone1Text->SetFocus();
    Pump(40);
    for (int i = 0; i < 3; ++i) {
        input.Char(WXK_TAB);
        Pump(40);
    }
    for (wxTextCtrl* field : {d->m_tone1Text, d->m_tone2Text, d->m_toneGammaText})
        EXPECT_EQ(testsupport::FieldScrollOffset(field), 0) << field->GetValue();
    EXPECT_EQ(m_messages.size(), 3u);
}
