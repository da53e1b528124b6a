// Start-up with a scratch program folder: skins, the hidden main window, the
// command line and the error report that must never block.
#include "editor/App.h"
#include "editor/MainFrame.h"
#include "settings/ConfigValues.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/SkinBitmaps.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/textctrl.h>

using namespace testsupport;

namespace {

// Counts the error messages logged while it is the active target.
class CountingLog : public wxLog
{
public:
    int errors = 0;
    // Text of the latest error, shown when an expectation on the count fails.
    wxString last;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        // In wxLog a smaller level is more severe, so this takes errors and fatal errors and
        // passes over warnings and messages.
        if (level <= wxLOG_Error) {
            ++errors;
            last = msg;
        }
    }
};

class ScopedLog
{
public:
    // SetActiveTarget returns the target it replaces, which is kept to be put back.
    explicit ScopedLog(wxLog* log) : m_old(wxLog::SetActiveTarget(log)) {}
    // Putting the old target back returns the one in use, normally the log given to the
    // constructor. That log must therefore come from new, and a test may read it until this object
    // goes but must not delete it.
    ~ScopedLog() { delete wxLog::SetActiveTarget(m_old); }

private:
    wxLog* m_old;
};

// Records the frame's visibility after every step, and may act at one step.
class Recorder : public StartupObserver
{
public:
    std::vector<StartupStep> steps;
    // Runs parallel to steps: shown[i] is the visibility after steps[i].
    std::vector<bool> shown;
    std::function<void(StartupStep, MyFrame*)> at;

    void AfterStep(StartupStep step, MyFrame* frame) override
    {
        steps.push_back(step);
        // A null frame counts as not shown, so both vectors grow by one entry per step.
        shown.push_back(frame && frame->IsShown());
        // Called after the recording, so a change of visibility made here would show up from the
        // next step on.
        if (at) at(step, frame);
    }
};

// Gives each test its own scratch program folder. Start runs the start-up in it and leaves the
// window in m_frame, which TearDown destroys.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An existing (empty) configuration file: no first-run dialog.
        wxFFile(m_dir.File("lT.ini"), "w").Close();
    }

    void TearDown() override
    {
        // m_frame is a plain pointer and does not notice a destroyed window. A test that destroys
        // the window itself must start another one or set m_frame to null before it ends.
        if (m_frame) m_frame->Destroy();
        Pump(20);
    }

    // Without this call the scratch folder has no img folder, which is what the tests of missing
    // skins use. The function returns void because the ASSERT macros leave it with a plain return.
    void CopySkins()
    {
        const wxString from = BuiltSkinFolder();
        ASSERT_TRUE(wxFileName::Mkdir(m_dir.File("img")));
        wxArrayString files;
        // Without wxDIR_DIRS the search stays out of subfolders. The paths found include the
        // folder, so the copy below takes just the file name from them.
        wxDir::GetAllFiles(from, &files, "*.png", wxDIR_FILES);
        ASSERT_FALSE(files.empty());
        for (const wxString& f : files) ASSERT_TRUE(wxCopyFile(f, m_dir.File("img/" + wxFileName(f).GetFullName())));
    }

    MyFrame* Start(std::vector<wxString> extraArgs, Recorder* rec = nullptr)
    {
        // The program's own path comes first, as in argv; the arguments under test follow it.
        std::vector<wxString> args = {m_dir.File("lanterra")};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        // Must exist before RunStartup is called, because a modal dialog opened in there would
        // wait for an answer.
        CancelEveryModal closer;  // the first-run configuration, the browser
        m_frame = RunStartup(m_dir.Path(), args, rec);
        return m_frame;
    }

    TempDir m_dir;
    MyFrame* m_frame = nullptr;
};

TEST_F(Startup, AllSkinsLoadAndTheWindowIsShownOnlyAtTheEnd)
{
    CopySkins();
    CountingLog* log = new CountingLog;
    ScopedLog scoped(log);
    Recorder rec;
    MyFrame* frame = Start({}, &rec);

    EXPECT_EQ(log->errors, 0) << log->last;
    for (int i = 0; i < SkinBitmaps::kLoadCount; ++i) EXPECT_TRUE(SkinBitmaps::At(i).IsOk()) << SkinBitmaps::NameAt(i);
    EXPECT_EQ(SkinBitmaps::Get("popupbutton").GetWidth(), 15);

    std::vector<StartupStep> order;
    // Step values start at 1 and run without gaps to SHOW_WINDOW, so the expected list holds each
    // step once, in rising order.
    for (int i = 1; i <= static_cast<int>(StartupStep::SHOW_WINDOW); ++i) order.push_back(static_cast<StartupStep>(i));
    EXPECT_EQ(rec.steps, order);
    // Leaves out the last entry, the one step after which the window is shown. Writing i + 1 <
    // size() also keeps an empty vector from wrapping size() - 1 round to a huge number.
    for (size_t i = 0; i + 1 < rec.shown.size(); ++i)
        EXPECT_FALSE(rec.shown[i]) << "shown after step " << static_cast<int>(rec.steps[i]);
    EXPECT_TRUE(rec.shown.back());

    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Lanterra");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->m_startupDone, 1);
    EXPECT_EQ(frame->m_currentTab, TAB_ICON);
    EXPECT_FLOAT_EQ(frame->m_sunMax, static_cast<float>(g_mapSettings[MAP_ICON].SunMax));
    EXPECT_EQ(frame->GetBackgroundColour(), g_colourScheme.Cbg);
    EXPECT_EQ(frame->GetForegroundColour(), g_colourScheme.Cfg);
    EXPECT_EQ(frame->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(g_colourScheme.Cbg, wxColour(62, 62, 62));
    EXPECT_EQ(g_collectionIndex, 0);
    EXPECT_TRUE(frame->m_setPath.empty());
}

TEST_F(Startup, MissingImgFolderStartsAndReportsOnce)
{
    CountingLog* log = new CountingLog;
    ScopedLog scoped(log);
    MyFrame* frame = Start({});

    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    // One error stands for the whole set of pictures, not one for each; its text carries the
    // number and the folder.
    EXPECT_EQ(log->errors, 1);
    EXPECT_TRUE(log->last.Contains("82 skin pictures")) << log->last;
    EXPECT_TRUE(log->last.Contains(m_dir.File("img/"))) << log->last;
    // A skin that was not loaded can still be asked for and comes back as an invalid bitmap.
    EXPECT_FALSE(SkinBitmaps::Get("butok").IsOk());
}

// The shown top-level windows other than `except`.
int OtherShownWindows(const std::vector<wxWindow*>& except)
{
    int count = 0;
    // The list holds frames and dialogs alike. Hidden windows are not counted, so 0 means that
    // nothing but the excepted windows is on screen.
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && std::find(except.begin(), except.end(), w) == except.end()) ++count;
    return count;
}

TEST_F(Startup, MissingSkinsAreToldInOneMessageAboveTheMainWindow)
{
    wxGUIEventLoop loop;
    // Makes the loop the active one until the test ends. The loop is declared first so that it
    // outlives its activator, and the fake UI likewise outlives the log declared after it.
    wxEventLoopActivator active(&loop);
    FakeUi ui;
    ScopedLog scoped(new ReportLog);
    MyFrame* frame = Start({});
    // ReportLog gathers errors and tells them once events run, so the calls are counted after this
    // pump.
    Pump(100);

    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    ASSERT_EQ(ui.Count(FakeUi::ShowError), 1);
    const FakeUi::Call told = ui.Calls(FakeUi::ShowError)[0];
    EXPECT_EQ(told.parent, frame);
    EXPECT_TRUE(told.text.Contains("82 skin pictures")) << told.text;
    EXPECT_EQ(OtherShownWindows({frame}), 0);
}

TEST_F(Startup, BrowserSwitchReachesTheConfiguration)
{
    // As if the configuration file had said Bstart = 0.
    Recorder rec;
    // Clears the flag right after the configuration step. With -b it must be true again at the
    // end, so the switch has to be applied after the file; without -b the cleared value must last.
    rec.at = [](StartupStep step, MyFrame*) {
        if (step == StartupStep::CONFIGURATION_FILE) g_browserAtStart = false;
    };
    {
        wxLogNull quiet;
        Start({"-b"}, &rec);
    }
    EXPECT_TRUE(g_browserAtStart);
    // The next Start overwrites m_frame, and TearDown would then no longer reach this window.
    m_frame->Destroy();

    {
        wxLogNull quiet;
        Start({}, &rec);
    }
    EXPECT_FALSE(g_browserAtStart);
}

TEST_F(Startup, SetFileFromTheCommandLineIsRemembered)
{
    wxFileName::Mkdir(m_dir.File("my-bright"));
    const wxString set = m_dir.File("my-bright/x.ibl");
    // The temporary wxFFile closes at the end of the statement, so the text is on disk before
    // Start reads it.
    wxFFile(set, "w").Write("Name = x\r\n");
    {
        wxLogNull quiet;
        Start({set});
    }
    EXPECT_EQ(m_frame->m_setPath, set);
    EXPECT_EQ(m_frame->m_setFolder, m_dir.File("my-bright"));
    m_frame->Destroy();

    // A bare name lies in the current folder.
    const wxString oldCwd = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(m_dir.File("my-bright")));
    {
        wxLogNull quiet;
        Start({"x.ibl"});
    }
    // Goes back before the checks, so a failing one cannot leave later tests in the scratch
    // folder.
    wxSetWorkingDirectory(oldCwd);
    // The path stays as it was typed, while the folder is made absolute and so holds after a
    // change of the current folder.
    EXPECT_EQ(m_frame->m_setPath, "x.ibl");
    EXPECT_EQ(m_frame->m_setFolder, m_dir.File("my-bright"));
}

TEST_F(Startup, FileFromTheCommandLineThatIsNoSetIsToldAndNotRemembered)
{
    const wxString notes = m_dir.File("notes.ibl");
    // Neither line has the "key = value" form, unlike the single line "Name = x" that passes as a
    // set in the test above.
    wxFFile(notes, "w").Write("bread\r\nmilk\r\n");
    FakeUi ui;
    {
        wxLogNull quiet;
        Start({notes});
    }
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 1);
    EXPECT_EQ(m_frame->m_hasSetPath, 0);
    EXPECT_TRUE(m_frame->m_setPath.empty());
    EXPECT_TRUE(m_frame->m_setFolder.empty());
}

// The comparison with COMMAND_LINE relies on the step values rising in the order the steps run. In
// a plain start the window stays hidden until SHOW_WINDOW.
TEST_F(Startup, PanoramaArgumentShowsTheWindowBeforeTheImport)
{
    const wxString pano = m_dir.File("pano.hdr");
    wxFFile(pano, "w").Write("#?RADIANCE\n");
    Recorder rec;
    {
        wxLogNull quiet;
        Start({pano}, &rec);
    }
    // From the command line on the window is shown; before it, it stays hidden.
    for (size_t i = 0; i < rec.steps.size(); ++i)
        EXPECT_EQ(rec.shown[i], rec.steps[i] >= StartupStep::COMMAND_LINE) << static_cast<int>(rec.steps[i]);
}

TEST(ReportLogTest, ErrorsAreToldEachTimeAboveTheModalDialogThatRuns)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    TestFrame frame;
    FakeUi ui;
    ScopedLog scoped(new ReportLog);
    wxDialog* dialog = new wxDialog(frame.get(), wxID_ANY, "Asking", wxDefaultPosition, wxSize(300, 200));
    // Starts at -1 so that the check for 0 also fails if the count was never taken.
    int otherWindows = -1;
    DuringModal during([&] {
        // One burst: its identical lines are told once.
        wxLogError("first failure");
        // The three lines before the first pump make one report, "first failure" and "second
        // failure", each once and in the order of first appearance.
        wxLogError("second failure");
        wxLogError("first failure");
        Pump(100);
        // The same cause again later is told again, beside a new one.
        wxLogError("first failure");
        Pump(100);
        wxLogError("second failure");
        wxLogError("later failure");
        Pump(100);
        // A message is no error: it goes to ShowInformation and leaves the error count at 3.
        wxLogMessage("a note");
        Pump(100);
        // Counted while the dialog is still open, since a log window would have to appear beside
        // it.
        otherWindows = OtherShownWindows({frame.get(), dialog});
    });
    dialog->ShowModal();
    // After this the pointer serves merely as an address to compare with the recorded parents.
    dialog->Destroy();

    ASSERT_TRUE(during.Ran());
    EXPECT_EQ(otherWindows, 0);   // no window of the toolkit's log
    const std::vector<FakeUi::Call> errors = ui.Calls(FakeUi::ShowError);
    // Three pumps after errors give three calls; the size is asserted before the entries are
    // indexed.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].text, "first failure\nsecond failure");
    EXPECT_EQ(errors[1].text, "first failure");
    EXPECT_EQ(errors[2].text, "second failure\nlater failure");
    for (const FakeUi::Call& error : errors) EXPECT_EQ(error.parent, dialog);
    const std::vector<FakeUi::Call> notes = ui.Calls(FakeUi::ShowInformation);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].parent, dialog);
    EXPECT_EQ(notes[0].text, "a note");
}

} // namespace

// After start-up with a set the name field has the focus with its text
// selected, so typing replaces the name, also when the read's refresh had
// already put the focus into the field with the caret before the name.
TEST_F(Startup, TheSetsNameHoldsTheFocusSelectedWhateverTheReadLeft)
{
    wxFileName::Mkdir(m_dir.File("harbour"));
    const wxString set = m_dir.File("harbour/harbour.ibl");
    wxFFile(set, "w").Write("[Header]\r\nName = \"Harbour\"\r\n");
    for (const bool caretAtStart : {false, true}) {
        SCOPED_TRACE(caretAtStart ? "the caret put before the name" : "a fast read");
        Recorder rec;
        rec.at = [caretAtStart](StartupStep step, MyFrame* frame) {
            // Acts in the second round alone, and right after the command line step, which is
            // where the set has been read.
            if (step != StartupStep::COMMAND_LINE || !caretAtStart) return;
            frame->m_nameText->SetFocus();
            frame->m_nameText->SetInsertionPoint(0);
        };
        {
            wxLogNull quiet;
            Start({set}, &rec);
        }
        ASSERT_NE(m_frame, nullptr);
        Pump(100);
        EXPECT_EQ(m_frame->m_nameText->GetValue(), "Harbour");
        EXPECT_EQ(wxWindow::FindFocus(), m_frame->m_nameText);
        // Neither -1 can pass for a result. "Harbour" has 7 characters, so a full selection runs
        // from 0 to 7; a bare caret at the start would give 0 and 0.
        long from = -1, to = -1;
        m_frame->m_nameText->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 7);
        m_frame->Destroy();
        // Keeps TearDown from destroying the last round's window a second time.
        m_frame = nullptr;
        Pump(20);
    }
}
