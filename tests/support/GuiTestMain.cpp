// GoogleTest main for tests that need the toolkit: starts wx without its event
// loop, turns toolkit assertions into test failures and logs to stderr. With
// LANTERRA_TEST_WM=openbox the tests run under that window manager, started
// here on the display and ended after the last test.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {
std::atomic<int> g_asserts{0};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ++g_asserts;
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Each test starts with the real pointer resting in the screen's corner,
// off every window the tests place, not where the test before left it (a
// control made under it would light or open for the pointer's sake).
class PointerAtRest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        wxUIActionSimulator().MouseMove(1, 1);
        testsupport::Pump(20);
    }
};
} // namespace

// Whether a window manager runs on the display: it names its check window
// on the root window.
static bool WindowManagerRuns(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &after, &data);
    const bool runs = got == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return runs;
}

// The window manager the environment asks for, started and waited for
// (at most 10 s); 0 when none is asked for.
static pid_t StartWindowManager()
{
    const char* wm = std::getenv("LANTERRA_TEST_WM");
    if (!wm || !*wm) return 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(wm), nullptr};
    // Its notices (a missing menu file) are not the tests' output, and it
    // holds none of the test's output pipes: a test binary that aborts leaves
    // it behind, and the test runner would wait for it to close them.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, wm, &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        fprintf(stderr, "cannot start the window manager %s\n", wm);
        XCloseDisplay(display);
        std::exit(1);
    }
    bool runs = false;
    for (int i = 0; i < 200 && !(runs = WindowManagerRuns(display)); ++i) usleep(50000);
    XCloseDisplay(display);
    if (!runs) {
        fprintf(stderr, "the window manager %s did not come up\n", wm);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::exit(1);
    }
    usleep(200000); // its first settling of the screen
    return pid;
}

static void StopWindowManager(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A test that reaches the program's end through exit() is named; _Exit and
// signals are caught by the runner (tests/support/run-gtest.sh).
static std::atomic<bool> g_testsEnded{false};
static void NameTheTestThatExited()
{
    if (g_testsEnded) return;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    fprintf(stderr, "the program's end was reached during %s.%s\n", test ? test->test_suite_name() : "no test",
            test ? test->name() : "");
    std::fflush(nullptr);
    std::_Exit(1);
}

int testsupport::AssertCount() { return g_asserts.load(); }

bool testsupport::UnderWindowManager() { return std::getenv("LANTERRA_TEST_WM") && *std::getenv("LANTERRA_TEST_WM"); }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A listing runs no test: no display, no window manager.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    const pid_t windowManager = StartWindowManager();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::SetTimestamp("");
    wxTheApp->CallOnInit();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    std::atexit(NameTheTestThatExited);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PointerAtRest);
    int rc = RUN_ALL_TESTS();
    g_testsEnded = true;
    wxTheApp->OnExit();
    wxEntryCleanup();
    StopWindowManager(windowManager);
    return rc;
}
