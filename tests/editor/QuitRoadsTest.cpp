// The program itself, started as a process, asked to quit while it reads a
// set of three large maps: with the close box and then Alt-X or Alt-O, and
// with the set and a panorama on the command line. One question comes, while
// the set is read and never over another dialog; Yes ends the program with
// status 0 at once, whatever the read is doing.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

using namespace testsupport;

namespace {

// A flat Radiance file of w x h pixels of one colour: large, yet quick to write.
void PutFlatHdr(const wxString& path, int w, int h, unsigned char red)
{
    std::string bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " +
                        std::to_string(w) + "\n";
    const size_t header = bytes.size();
    bytes.resize(header + size_t(w) * size_t(h) * 4);
    for (size_t i = header; i < bytes.size(); i += 4) {
        bytes[i] = char(red);
        bytes[i + 1] = char(120);
        bytes[i + 2] = char(90);
        bytes[i + 3] = char(129);
    }
    PutFile(path, bytes);
}

// The viewable top-level windows of the display titled `title` (under a
// window manager they lie inside its frames). Windows of the other process
// may go while they are looked at: those errors are ignored.
std::vector<Window> Titled(const char* title)
{
    static std::vector<Window>* found = nullptr;
    std::vector<Window> windows;
    found = &windows;
    Display* display = static_cast<Display*>(wxGetX11Display());
    XSync(display, False);
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Walk
    {
        static void Down(Display* d, Window w, const char* title, int depth)
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (depth <= 0 || !XQueryTree(d, w, &root, &parent, &children, &count)) return;
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
                char* name = nullptr;
                if (XFetchName(d, children[i], &name) && name && std::string(name) == title)
                    found->push_back(children[i]);
                if (name) XFree(name);
                Down(d, children[i], title, depth - 1);
            }
            if (children) XFree(children);
        }
    };
    Walk::Down(display, DefaultRootWindow(display), title, 3);
    XSync(display, False);
    XSetErrorHandler(previous);
    return windows;
}

// Waits (pumping) until `ready` holds, at most `ms`.
bool WaitFor(const std::function<bool()>& ready, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (ready()) return true;
        Pump(50);
    }
    return ready();
}

// The pointer to the middle of `window` and the keyboard to it, as a click
// there would give it; then `key` with `modifiers`.
void KeyTo(Window window, int key, int modifiers)
{
    Display* display = static_cast<Display*>(wxGetX11Display());
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &a))
        XTranslateCoordinates(display, window, DefaultRootWindow(display), a.width / 2, a.height / 2, &x, &y,
                              &child);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(previous);
    Pump(100);
    wxUIActionSimulator().Char(key, modifiers);
    XSync(display, False);
}

// The exit status of `pid` within `ms`; -1 (and the process killed) when it
// did not end, or ended by a signal (128 + the signal).
int ExitStatus(pid_t pid, int ms)
{
    int status = 0;
    for (int waited = 0; waited < ms; waited += 50) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        Pump(50);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

class QuitRoadsDesktop : public ::testing::Test
{
protected:
    // The program folder (the program, its pictures and a configuration
    // file) and a set of three large maps, made once for all roads.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        const wxString program = s_dir->File("lanterra");
        ASSERT_TRUE(wxCopyFile(wxString(LANTERRA_BUILD_DIR) + "/lanterra", program));
        ASSERT_EQ(chmod(program.fn_str(), 0755), 0);
        ASSERT_EQ(symlink((wxString(LANTERRA_BUILD_DIR) + "/img").fn_str(), s_dir->File("img").fn_str()), 0);
        ASSERT_TRUE(wxFileName::Mkdir(s_dir->File("sets")));
        PutFile(s_dir->File("lT.ini"), "QavelDir = " + std::string(s_dir->File("sets").utf8_str()) + "\r\n");
        const char* maps[] = {"bg.hdr", "env.hdr", "refl.hdr"};
        for (int i = 0; i < 3; ++i) PutFlatHdr(s_dir->File(maps[i]), 6144, 3072, static_cast<unsigned char>(100 + 20 * i));
        PutFile(s_dir->File("big.ibl"), "[Header]\r\nName = \"big\"\r\n\r\n[Background]\r\nBGfile = \"bg.hdr\"\r\n"
                                        "BGmap = 1\r\n\r\n[Enviroment]\r\nEVfile = \"env.hdr\"\r\nEVmap = 1\r\n\r\n"
                                        "[Reflection]\r\nREFfile = \"refl.hdr\"\r\nREFmap = 1\r\n");
        PutFlatHdr(s_dir->File("pano.hdr"), 512, 256, 110);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    // A program that a failed step left running goes with the test.
    void TearDown() override
    {
        if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts the program with `args`; waits for its main window and clicks
    // its close box at once, while the set is read.
    pid_t StartAndClose(const std::vector<wxString>& args)
    {
        std::vector<std::string> words = {std::string(s_dir->File("lanterra").fn_str())};
        for (const wxString& arg : args) words.push_back(std::string(arg.fn_str()));
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
        m_pid = pid;
        if (!WaitFor([] { return !Titled("Lanterra").empty(); }, 20000)) return pid;
        m_frame = Titled("Lanterra")[0];
        EXPECT_TRUE(ClickCloseBox("Lanterra"));
        return pid;
    }

    // Waits for the question, makes sure it is the only one and no chooser
    // opened, and answers Yes (its default button) with Return.
    void AnswerYes(const char* road)
    {
        ASSERT_TRUE(WaitFor([] { return Titled("Lanterra").size() >= 2; }, 60000)) << road << ": no question";
        Pump(1000);
        const std::vector<Window> windows = Titled("Lanterra");
        EXPECT_EQ(windows.size(), 2u) << road << ": the main window and one question";
        EXPECT_TRUE(Titled("Load Qavel").empty()) << road;
        for (Window w : windows)
            if (w != m_frame) {
                KeyTo(w, WXK_RETURN, wxMOD_NONE);
                break;
            }
    }

    static TempDir* s_dir;
    Window m_frame = 0;
    pid_t m_pid = 0;
};

TempDir* QuitRoadsDesktop::s_dir = nullptr;

TEST_F(QuitRoadsDesktop, CloseBoxThenAltXOrAltOWhileASetIsReadAsksOnceAndYesEndsTheProgram)
{
    for (const int key : {'X', 'O'}) {
        const std::string road = std::string("close box, then Alt-") + char(key);
        const pid_t pid = StartAndClose({s_dir->File("big.ibl")});
        ASSERT_GT(pid, 0);
        ASSERT_NE(m_frame, 0u) << road << ": no main window";
        KeyTo(m_frame, key, wxMOD_ALT);
        AnswerYes(road.c_str());
        EXPECT_EQ(ExitStatus(pid, 20000), 0) << road;
    }
}

TEST_F(QuitRoadsDesktop, ACloseDuringTheReadBeforeAnImportIsAskedBeforeTheImportDialog)
{
    const pid_t pid = StartAndClose({s_dir->File("big.ibl"), s_dir->File("pano.hdr")});
    ASSERT_GT(pid, 0);
    ASSERT_NE(m_frame, 0u);
    AnswerYes("set and panorama on the command line");
    EXPECT_TRUE(Titled("HDR to Qavel").empty()) << "the import dialog came first";
    EXPECT_EQ(ExitStatus(pid, 3000), 0);
}

} // namespace
