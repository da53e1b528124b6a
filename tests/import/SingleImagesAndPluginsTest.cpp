// The import dialog's format popups, single images saved and loaded through
// the file chooser, and real plug-in programs (small shell scripts) run over
// the current target.
#include "tests/import/ImportTestKit.h"

#include "import/PluginRunWindow.h"
#include "settings/ConfigValues.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <fstream>

#include <sys/stat.h>

using namespace importtest;
using testsupport::FileBytes;
using testsupport::PutFile;

namespace {

int Width(FIBITMAP* image) { return int(FreeImage_GetWidth(image)); }

FREE_IMAGE_FORMAT FormatOnDisk(const wxString& path) { return FreeImage_GetFileType(path.fn_str(), 0); }

class SingleImagesTest : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        g_importFolder = m_files.Path();
    }
};

} // namespace

TEST_F(SingleImagesTest, ExportWritesTheChosenFormatUnderTheChosenNameAndAsksBeforeReplacing)
{
    ImportDialog* d = Open();
    EnterTab(IMPORT_TAB_ICON);
    EXPECT_EQ(d->m_iconFormatPopup->count, 2); // JPEG and PNG only
    EnterTab(IMPORT_TAB_BACKGROUND);
    Pick(d->m_backgroundFormatPopup, 1);
    EXPECT_EQ(d->m_backgroundTarget.formatIndex, 1);

    m_answer = m_files.File("x.jpg");
    Press(d->m_exportSingleButton);
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_EQ(m_requests[0].title, "Export single Image");
    EXPECT_EQ(m_requests[0].wildcard, "png (*.png)|*.png");
    EXPECT_EQ(m_requests[0].folder, m_files.Path());
    EXPECT_EQ(m_requests[0].mode, FileRequest::SAVE);
    EXPECT_EQ(FormatOnDisk(m_answer), FIF_PNG); // PNG under exactly the chosen name
    EXPECT_EQ(g_lastImagePath, m_answer);
    EXPECT_TRUE(m_questions.empty());

    // A file that is there already is replaced only on Yes.
    const std::string before = FileBytes(m_answer);
    Pick(d->m_backgroundFormatPopup, 3);
    m_yes = false;
    Press(d->m_exportSingleButton);
    EXPECT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(FileBytes(m_answer), before);
    m_yes = true;
    Press(d->m_exportSingleButton);
    EXPECT_EQ(FormatOnDisk(m_answer), FIF_TIFF);

    // The maps in their HDR formats, the dialog's image untouched.
    EnterTab(IMPORT_TAB_REFLECTION);
    FIBITMAP* reflection = d->m_reflectionImage.get();
    Pick(d->m_hdrFormatPopup, 2);
    m_answer = m_files.File("ref");
    Press(d->m_exportSingleButton);
    EXPECT_EQ(m_requests.back().wildcard, "pfm (*.pfm)|*.pfm");
    EXPECT_EQ(FormatOnDisk(m_answer), FIF_PFM);
    EXPECT_EQ(d->m_reflectionImage.get(), reflection);

    // Cancelled: nothing.
    m_answer.clear();
    Press(d->m_exportSingleButton);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(g_importFolder, m_files.Path());
}

TEST_F(SingleImagesTest, EachMapTabExportsInItsOwnFormat)
{
    // The two map tabs share one format popup: entering a tab shows its own choice again.
    ImportDialog* d = Open();
    EnterTab(IMPORT_TAB_ENVIRONMENT);
    Pick(d->m_hdrFormatPopup, 1);
    EnterTab(IMPORT_TAB_REFLECTION);
    Pick(d->m_hdrFormatPopup, 2);
    const struct
    {
        int tab;
        const char* file;
        FREE_IMAGE_FORMAT fif;
    } exports[] = {{IMPORT_TAB_ENVIRONMENT, "env", FIF_EXR},
                   {IMPORT_TAB_REFLECTION, "ref", FIF_PFM},
                   {IMPORT_TAB_ENVIRONMENT, "env again", FIF_EXR}};
    for (const auto& e : exports) {
        EnterTab(e.tab);
        m_answer = m_files.File(e.file);
        Press(d->m_exportSingleButton);
        EXPECT_EQ(FormatOnDisk(m_answer), e.fif) << e.file;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SingleImagesTest, LoadReplacesTheTabsImageOnlyWithAnImage)
{
    ImagePtr photo(FreeImage_Allocate(40, 30, 24));
    const wxString jpeg = WriteImageFile(m_files, "photo.jpg", photo.get(), FIF_JPEG);
    // A JPEG signature with nothing decodable behind it, and a text file.
    PutFile(m_files.File("broken.jpg"), std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + std::string(64, 'x'));
    PutFile(m_files.File("notes.txt"), "just words");
    // A TIFF of doubles decodes, but into pixels nothing can show or convert.
    ImagePtr doubles(FreeImage_AllocateT(FIT_DOUBLE, 8, 4));
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, doubles.get(), m_files.File("doubles.tif").fn_str(), 0));

    ImportDialog* d = Open();
    EnterTab(IMPORT_TAB_ENVIRONMENT);
    FIBITMAP* environment = d->m_environmentImage.get();
    for (const wxString& bad : {m_files.File("broken.jpg"), m_files.File("notes.txt"), m_files.File("doubles.tif")}) {
        m_answer = bad;
        Press(d->m_loadSingleButton);
        EXPECT_EQ(d->m_environmentImage.get(), environment) << bad;
        EXPECT_EQ(g_lastImagePath, bad);
    }
    EXPECT_EQ(m_messages.size(), 3u);
    EXPECT_EQ(m_requests.back().title, "Load single Image");
    EXPECT_EQ(m_requests.back().mode, FileRequest::OPEN);

    // A picture stays as it is; the target and fields follow its size.
    m_answer = jpeg;
    Press(d->m_loadSingleButton);
    ASSERT_NE(d->m_environmentImage.get(), environment);
    EXPECT_EQ(FreeImage_GetImageType(d->m_environmentImage.get()), FIT_BITMAP);
    EXPECT_EQ(Width(d->m_environmentImage.get()), 40);
    EXPECT_EQ(d->m_environmentTarget.width, 40);
    EXPECT_EQ(d->m_environmentTarget.height, 30);
    EXPECT_EQ(d->m_widthText->GetValue(), "40");
    EXPECT_EQ(d->m_environmentTarget.formatIndex, 0);
    EXPECT_EQ(g_importFolder, m_files.Path());
    EXPECT_EQ(m_messages.size(), 3u);
}

namespace {

class PluginsTest : public SingleImagesTest
{
protected:
    void SetUp() override
    {
        SingleImagesTest::SetUp();
        m_plugins = m_pluginRoot.File("plug ins");
        wxMkdir(m_plugins);
        g_pluginFolder = m_plugins;
        // Float pictures of 2 x 1 and 3 x 1 some plug-ins hand back.
        for (int width : {2, 3}) {
            ImagePtr small(FreeImage_AllocateT(FIT_RGBF, width, 1));
            FreeImage_Save(FIF_PFM, small.get(), (m_plugins + wxString::Format("/small%d.data", width)).fn_str(), 0);
        }
        Script("copy.exe", "cp \"$1\" \"$2\"");
        Script("none.exe", "exit 0");
        Script("fails.exe", "echo broken > \"$2\"; exit 3");
        Script("half.exe", "cp \"$(dirname \"$0\")/small2.data\" \"$2\"");
        // One name inside the other, and results that tell the two apart.
        Script("blur.exe", "cp \"$(dirname \"$0\")/small3.data\" \"$2\"");
        Script("ablur.exe", "cp \"$(dirname \"$0\")/small2.data\" \"$2\"");
        Script("args.exe", "printf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/args.txt\"; cp \"$1\" \"$2\"");
    }
    void Script(const char* name, const std::string& body)
    {
        const wxString path = m_plugins + "/" + name;
        PutFile(path, "#!/bin/sh\n" + body + "\n");
        chmod(path.fn_str(), 0755);
    }
    // Picks the plug-in of that name.
    void Choose(ImportDialog* d, const wxString& name)
    {
        int entry = -1;
        for (int i = 0; i < d->m_pluginPopup->count; ++i)
            if (d->m_pluginPopup->GetString(i) == name) entry = i;
        ASSERT_GE(entry, 0) << name;
        Pick(d->m_pluginPopup, entry);
    }
    // Picks it and presses the run button.
    void Run(ImportDialog* d, const wxString& name, bool alt = false)
    {
        Choose(d, name);
        Press(d->m_pluginButton, alt);
    }

    testsupport::TempDir m_pluginRoot;
    wxString m_plugins;
};

} // namespace

TEST_F(PluginsTest, APluginReplacesTheTargetOnlyWithAFreshResult)
{
    ImportDialog* d = Open();
    ASSERT_EQ(d->m_pluginCount, 7);
    EXPECT_EQ(d->m_pluginNames[0], "ablur.exe"); // sorted by name
    EnterTab(IMPORT_TAB_REFLECTION);
    ASSERT_TRUE(d->m_pluginButton->IsShown());

    // The command: the program, then the hand-over files, all in the plug-in folder.
    FIBITMAP* before = d->m_reflectionImage.get();
    const float sky = FloatPixel(before, 32, 32).red;
    Run(d, "args.exe");
    std::ifstream args((m_plugins + "/args.txt").fn_str());
    std::string line;
    for (const wxString& expected : {m_plugins + "/args.exe", m_plugins + "/test.pfm", m_plugins + "/out.pfm"}) {
        ASSERT_TRUE(std::getline(args, line));
        EXPECT_EQ(wxString::FromUTF8(line), expected);
    }
    ASSERT_NE(d->m_reflectionImage.get(), before);
    EXPECT_EQ(Width(d->m_reflectionImage.get()), 128);
    EXPECT_FLOAT_EQ(FloatPixel(d->m_reflectionImage.get(), 32, 32).red, sky);

    // A smaller result changes the size, and the fields follow.
    Run(d, "half.exe");
    EXPECT_EQ(Width(d->m_reflectionImage.get()), 2);
    EXPECT_EQ(d->m_reflectionTarget.width, 2);
    EXPECT_EQ(d->m_widthText->GetValue(), "2");
    EXPECT_TRUE(m_messages.empty());

    // Nothing fresh: the image stays, and the user hears it once per run;
    // the earlier run's result is never taken for this one's.
    Run(d, "copy.exe");
    FIBITMAP* copied = d->m_reflectionImage.get();
    for (const char* name : {"none.exe", "fails.exe"}) {
        Run(d, name);
        EXPECT_EQ(d->m_reflectionImage.get(), copied) << name;
    }
    EXPECT_EQ(m_messages.size(), 2u);

    // The exact name runs: "ablur.exe" is not "blur.exe", nor the other way round.
    Run(d, "ablur.exe");
    EXPECT_EQ(Width(d->m_reflectionImage.get()), 2);
    Run(d, "blur.exe");
    EXPECT_EQ(Width(d->m_reflectionImage.get()), 3);
    Run(d, "ablur.exe");
    EXPECT_EQ(Width(d->m_reflectionImage.get()), 2);
    EnterTab(IMPORT_TAB_BACKGROUND);
    Run(d, "copy.exe");
    EXPECT_EQ(Width(d->m_backgroundImage.get()), 256);

    // With Alt the result is only shown.
    FIBITMAP* background = d->m_backgroundImage.get();
    Run(d, "half.exe", true);
    EXPECT_EQ(d->m_backgroundImage.get(), background);
    EXPECT_EQ(d->m_previewShown, 1);
    EXPECT_TRUE(d->m_discardPluginButton->IsShown());
}

// Shift with a real click on the run button, as under a window manager that
// takes Alt with a button: the result is only shown.
TEST_F(PluginsTest, DesktopShiftWithAClickOnRunOnlyShowsTheResult)
{
    ImportDialog* d = Open();
    d->Raise();
    EnterTab(IMPORT_TAB_BACKGROUND);
    Run(d, "copy.exe");
    FIBITMAP* background = d->m_backgroundImage.get();
    Choose(d, "half.exe");
    ASSERT_TRUE(d->m_pluginButton->IsShownOnScreen());
    ShiftClick(d->m_pluginButton);
    EXPECT_EQ(d->m_backgroundImage.get(), background);
    EXPECT_EQ(d->m_previewShown, 1);
    EXPECT_TRUE(d->m_discardPluginButton->IsShown());
}

TEST_F(PluginsTest, TheListHoldsTheFirstHundredPluginsByName)
{
    for (int i = 0; i < 94; ++i) Script(wxString::Format("p%03d.exe", i).c_str(), "exit 0");
    ImportDialog* d = Open();
    // 7 + 94 programs in the folder, the first 100 of them by name offered.
    EXPECT_EQ(d->m_pluginCount, 100);
    ASSERT_EQ(d->m_pluginPopup->count, 100);
    EXPECT_EQ(d->m_pluginPopup->GetString(0), "ablur.exe");
    EXPECT_EQ(d->m_pluginPopup->GetString(99), "p092.exe");
}

// A slow plug-in shows its window with its name and the seconds gone; Escape
// there stops it at once and the image stays. The dialog's close box clicked
// meanwhile is held until the run is over, then done once.
TEST_F(PluginsTest, ASlowPluginShowsItsRunAndEscapeStopsIt)
{
    Script("slow.exe", "sleep 120");
    ImportDialog* d = Open();
    EnterTab(IMPORT_TAB_REFLECTION);
    Choose(d, "slow.exe");
    FIBITMAP* before = d->m_reflectionImage.get();
    int closesAfter = 0; // closes asked of the dialog once the run is over
    d->Bind(wxEVT_CLOSE_WINDOW, [&closesAfter, d](wxCloseEvent& event) {
        if (!d->m_pluginRunning) ++closesAfter;
        event.Skip();
    });
    // Without a window manager keys go to the window under the pointer: the
    // run's window opens over the dialog's middle.
    testsupport::Input().MoveTo(d, d->GetClientSize().x / 2, d->GetClientSize().y / 2);
    testsupport::ServerInput server;
    ASSERT_TRUE(server.Ok());

    wxWindow* runWindow = nullptr;
    wxString shownName, shownSeconds;
    bool closedDuringRun = false, closeSent = false, closeTried = false;
    wxStopWatch clock;
    long escapeAt = -1;
    wxTimer closeBox, escape;
    closeBox.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        closeSent = testsupport::ClickCloseBox("HDR to Qavel");
        closeTried = true;
    });
    // Escape once the close box was clicked and the run window tells its
    // first second gone.
    escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (escapeAt >= 0 || !closeTried) return;
        for (wxWindow* window : wxTopLevelWindows)
            if (window->IsShown() && window->GetLabel() == "importing") runWindow = window;
        if (!runWindow || runWindow->GetChildren().size() < 2) return;
        wxWindowList& lines = runWindow->GetChildren();
        shownSeconds = lines[1]->GetLabel();
        if (!shownSeconds.StartsWith("running ") || shownSeconds == "running 0 s") return;
        shownName = lines[0]->GetLabel();
        closedDuringRun = !d->IsShown();
        escapeAt = clock.Time();
        server.Key(0xff1b, true);
        server.Key(0xff1b, false);
    });
    closeBox.StartOnce(300);
    escape.Start(50);
    Press(d->m_pluginButton);
    const long ended = clock.Time();
    escape.Stop();

    ASSERT_TRUE(runWindow) << "no run window";
    EXPECT_EQ(shownName, "slow.exe");
    long seconds = 0;  // 1 but where the machine held the run up for a second
    EXPECT_TRUE(shownSeconds.StartsWith("running ") && shownSeconds.EndsWith(" s") &&
                shownSeconds.Mid(8).BeforeFirst(' ').ToLong(&seconds) && seconds >= 1)
        << shownSeconds;
    ASSERT_GE(escapeAt, 0);
    EXPECT_LT(ended - escapeAt, 60000) << "Escape did not stop the plug-in, which sleeps for two minutes";
    EXPECT_EQ(d->m_reflectionImage.get(), before);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].Find("stopped"), wxNOT_FOUND) << m_messages[0];
    EXPECT_TRUE(closeSent);
    EXPECT_FALSE(closedDuringRun);
    testsupport::Pump(200);
    EXPECT_FALSE(d->IsShown()) << "the close was lost";
    EXPECT_EQ(d->m_closeHeld, false);
    EXPECT_EQ(closesAfter, 1);
}

// The run window shows the plug-in's whole name in its 14-point font: the
// label is as large as its text, and a long name widens the window.
TEST_F(PluginsTest, DesktopTheRunWindowShowsThePluginsWholeName)
{
    ImportDialog* d = Open();
    for (const wxString name : {"slowplug", "a rather long plug-in name of the studio.sh"}) {
        PluginRunWindow window(d, name);
        window.Show();
        testsupport::Pump(100);
        wxStaticText* label = window.NameLabel();
        ASSERT_EQ(label->GetLabel(), name);
        const wxSize text = label->GetTextExtent(name);
        EXPECT_GE(label->GetSize().x, text.x) << name;
        EXPECT_GE(label->GetSize().y, text.y) << name;
        for (const wxString& fault : testsupport::LayoutFaults(&window)) ADD_FAILURE() << fault << " (" << name << ")";
        window.Hide();
    }
}
