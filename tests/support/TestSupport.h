// The test kit of every GUI test binary: the event loop, temporary folders and
// whole files (TempFiles.h, all that window-free tests use), a shown host
// frame, real pointer and key input, events sent as the toolkit sends them,
// modal dialogs that never block, screen grabs and pixels, and the placement
// checks of a window's controls.
//
// Use (everything is in namespace testsupport):
//
//     #include "tests/support/TestSupport.h"   // this file: wx only
//     #include "tests/support/TempFiles.h"     // folders and files alone, for tests without windows
//     #include "tests/support/Widgets.h"         // skins, default colours, SkinnedTest
//     #include "tests/support/FakeUi.h"        // the interface services answered by the test
//     #include "tests/support/SetFolder.h"     // a set folder on disk, image files
//     using namespace testsupport;
//
//     TEST_F(SkinnedTest, Something)           // default colours, the built skins
//     {
//         TestFrame frame;                     // shown at (40, 40); logs button ids
//         auto* control = new MyControl(frame.get(), ...);
//         Input input;                         // real pointer and keys
//         input.ClickAt(control, 5, 5);
//         EXPECT_EQ(frame.Count(id), 1);
//         EXPECT_EQ(PixelAt(control, 3, 3), wxColour(20, 40, 200));
//     }
//
// Windows a test builds itself get Pump() after each step that should be seen
// on screen. Dialogs that run modally are answered with DuringModal; the
// interface services (choosers, questions, messages, runners) with FakeUi.
#pragma once
#include "tests/support/TempFiles.h"

#include <wx/bitmap.h>
#include <wx/toplevel.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

class wxDialog;
class wxTextCtrl;
class wxWindow;
struct _XDisplay;

namespace testsupport {

// ---- event loop (folders and files: TempFiles.h) -------------------------------

// Runs pending events, paints and idle handlers for about `ms` milliseconds.
void Pump(int ms = 50);
// Runs them until `done` says so (checked between turns of the loop), for at
// most `mostMs`: a limit only a fault reaches, never a wait for time; true
// when done.
bool PumpUntil(const std::function<bool()>& done, int mostMs = 20000);

// Number of toolkit assertions that failed since the start of the test binary.
int AssertCount();

// Whether the binary runs under a window manager (LANTERRA_TEST_WM, which
// the test main starts); without one a window's client area is its size.
bool UnderWindowManager();

// ---- pictures and pixels ------------------------------------------------------------

// A 24-bit bitmap of one colour.
wxBitmap SolidBitmap(int width, int height, const wxColour& colour);

// What the window shows now (client area, children included), read through
// its own DC from the X server once pending paints are done.
wxImage Grab(wxWindow* window);
// Pixel (x, y) of an image, or of what the window shows; an invalid colour
// outside it.
wxColour PixelAt(const wxImage& image, int x, int y);
wxColour PixelAt(wxWindow* window, int x, int y);
// Red, green and blue alike (alpha aside).
bool SameRgb(const wxColour& a, const wxColour& b);
// Where `image` has pixels of `colour`: how many of its outermost ring of pixels are not, and how many
// inside that ring are (a focus mark drawn whole gives 0 and 0 on a picture
// without that colour).
struct FrameCount
{
    int ringMissing = 0;
    int inside = 0;
};
FrameCount CountFrame(const wxImage& image, const wxColour& colour);
// The same of what `window` shows once the toolkit's overlay scroll bars,
// drawn over a scrolled window's right and bottom edges for a moment after
// the pointer moves or the window scrolls, have faded: grabbed again until
// the ring is whole, for at most ten seconds.
FrameCount CountShownFrame(wxWindow* window, const wxColour& colour);

// ---- windows --------------------------------------------------------------------------

// A plain white frame shown at (40, 40) that keeps its children at the size
// they are given and logs the ids of the button-clicked events reaching it;
// destroyed with the object.
class TestFrame
{
public:
    explicit TestFrame(const wxSize& size = wxSize(600, 700));
    ~TestFrame();
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;
    wxFrame* operator->() const { return m_frame; }
    wxFrame* get() const { return m_frame; }
    // Button-clicked events with `id` that reached the frame.
    int Count(int id) const;
    void ClearLog() { m_ids.clear(); }

private:
    wxFrame* m_frame;
    std::vector<int> m_ids;
};

// Where the shown children of `window` are wrong: one line for each child that
// does not lie wholly inside the client area and for each pair that overlaps,
// except the pairs `mayOverlap` allows. A label counts with its text only
// (its window may reach under the field beside it). Empty when sound.
std::vector<wxString> LayoutFaults(wxWindow* window,
                                   const std::function<bool(wxWindow*, wxWindow*)>& mayOverlap = {});

// ---- input ------------------------------------------------------------------------------

// Real pointer and keys through the X test extension; every step pumps. Keys
// go to the window under the pointer without a window manager, to the focused
// window under one (a click focuses).
class Input
{
public:
    void MoveTo(wxWindow* window, int x, int y);  // client coordinates of window
    void Down(int button = wxMOUSE_BTN_LEFT);
    void Up(int button = wxMOUSE_BTN_LEFT);
    // Press and release at (x, y), or in the middle of the window.
    void ClickAt(wxWindow* window, int x, int y);
    void ClickOn(wxWindow* window);
    void DoubleClickAt(wxWindow* window, int x, int y);
    // Press at `from`, move through `path` and release at its end.
    void Drag(wxWindow* window, const wxPoint& from, const std::vector<wxPoint>& path,
              int button = wxMOUSE_BTN_LEFT);
    void KeyDown(int key);
    void KeyUp(int key);
    // One key with modifiers (wxMOD_ALT, wxMOD_CONTROL...), pressed and released.
    void Char(int key, int modifiers = wxMOD_NONE);
    void Type(const char* text);
    // Clicks into the field and types `text` key by key after what it holds.
    void TypeInto(wxTextCtrl* field, const char* text);
    // The same into the field emptied first (through SetValue, so its
    // handler sees the empty text too).
    void Retype(wxTextCtrl* field, const char* text);
    // Focuses the field, types `text` over its selected text and leaves it by
    // Tab, so that its edit ends as a user's does.
    void TypeOverAndTab(wxTextCtrl* field, const char* text);

private:
    wxUIActionSimulator m_sim;
};

// Real input the X server makes at a moment of the test's choosing, also
// from inside work that holds the event loop: through a connection of its
// own, `delayMs` after the call (the server's delay, which holds up neither
// the toolkit's connection nor the test); no pumping. Each call returns once
// the server has made the event. Keys go where Input's keys go.
class ServerInput
{
public:
    ServerInput();
    ~ServerInput();
    ServerInput(const ServerInput&) = delete;
    ServerInput& operator=(const ServerInput&) = delete;
    bool Ok() const { return m_display != nullptr; }
    // The pointer to `screen` (screen coordinates) at once.
    void MoveTo(const wxPoint& screen);
    void LeftButton(bool press, unsigned long delayMs = 0);
    // `keysym` as X names keys (0xff0d Return...).
    void Key(unsigned long keysym, bool press, unsigned long delayMs = 0);

private:
    ::_XDisplay* m_display;
};

// Sends an event straight to the window's handlers, as the toolkit would.
void SendMouse(wxWindow* window, wxEventType type, int x, int y, bool leftHeld = false, bool alt = false);
void SendWheel(wxWindow* window, int x, int y, int rotation);
void SendKey(wxWindow* window, int key);
// What a window manager sends when the user clicks the close box of the
// shown top-level window titled `title`: the toolkit reads it at its next
// turn and closes the window as it would for a real click. False when no
// such window is mapped.
bool ClickCloseBox(const wxString& title);
// What a window manager sends on Alt-F4 or a click on a window's close button.
void SendCloseRequest(_XDisplay* display, unsigned long window);
// The keyboard to the shown top-level window titled `title`, as a window
// manager gives it to the window the user clicks (without one it stays where
// an earlier window took it). False when no such window is mapped.
bool GiveKeyboardTo(const wxString& title);
// A button-clicked event from `button`, as a click would raise it.
void Press(wxWindow* button);
// The same from the child of `window` with `id`, or from `window` itself
// when no child has it (a notice a child would post).
void Press(wxWindow* window, int id);
// A command event (menu item, button, combo box) of `id` with `window` as its
// object; true when a handler took it.
bool SendCommand(wxWindow* window, wxEventType type, int id);

// ---- the keyboard ----------------------------------------------------------------------

// Presses Tab (Shift-Tab with `back`) from where the focus is, up to `most`
// times, until the focus comes back to the window it started in or leaves
// `top`; each window that had the focus, from the start, in turn (the start
// not repeated). Each that was not wholly inside its parent's client area
// when it took the focus is told in `faults`.
std::vector<wxWindow*> TabWalk(Input& keys, wxWindow* top, int most, bool back = false,
                               std::vector<std::string>* faults = nullptr);
// What a Tab walk through `top` did wrong, one line each (empty when
// nothing): a step to a child of `top` that stands before the one it came
// from (on a line above, or further left on the same line), and a shown
// control of `top` that takes the focus from the keyboard the walk never
// reached.
// A control inside a child (a list's row) counts as that child.
std::vector<std::string> TabWalkFaults(wxWindow* top, const std::vector<wxWindow*>& walk);

// ---- modal dialogs ----------------------------------------------------------------------

// Runs `step` once from inside the next modal loop (a timer fires there,
// `delayMs` after the object is made); whatever the step did, no modal dialog
// stays open after it. So a test that opens a modal dialog can never block.
// The step waits until the modal dialog is on the screen and, with `ready`,
// until `ready` says so (a dialog that does long work before it goes modal:
// slow builds must not run the step too early).
class DuringModal : public wxTimer
{
public:
    explicit DuringModal(std::function<void()> step, int delayMs = 100, std::function<bool()> ready = {});
    void Notify() override;
    bool Ran() const { return m_ran; }
    // A modal dialog was still open after the step and had to be cancelled.
    bool Forced() const { return m_forced; }

private:
    std::function<void()> m_step;
    std::function<bool()> m_ready;
    bool m_ran = false;
    bool m_forced = false;
    int m_waits = 0;
};

// Cancels every modal dialog as soon as it runs, for as long as it lives, as
// a user pressing Cancel would.
class CancelEveryModal : public wxTimer
{
public:
    CancelEveryModal();
    void Notify() override;
};

// Every message box the program shows while the object lives, met as a user
// meets it: once the box is on screen its text is kept and its OK pressed.
// A box that opens while keys are typed takes them from the field, as it
// would from the user.
class MessageBoxes : public wxTimer
{
public:
    MessageBoxes();
    ~MessageBoxes() override;
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
    void Notify() override;
    std::vector<wxString> texts;

private:
    class Hook;
    std::unique_ptr<Hook> m_hook;
};

// The modal dialog running now, the one with the window name `name`, or one
// of class `Dialog`; null when there is none.
wxDialog* RunningModalDialog();
wxDialog* OpenModalDialog(const wxString& name);
template <class Dialog>
Dialog* OpenModal()
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<Dialog*>(w);
        if (dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

} // namespace testsupport

inline void PrintTo(const wxColour& c, std::ostream* os)
{
    if (c.IsOk())
        *os << "(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ")";
    else
        *os << "(invalid)";
}

inline bool operator==(const wxColour& a, std::initializer_list<int> rgb)
{
    const int* c = rgb.begin();
    return a.Red() == c[0] && a.Green() == c[1] && a.Blue() == c[2];
}
