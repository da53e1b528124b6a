// Long work on the GUI thread: its repaints, the input it drops, the modal
// dialogs counted and the close it holds.
#include "widgets/LongWork.h"

#include "widgets/X11Events.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// The toolkit's calls used here, as its C libraries export them (their
// development headers are not part of the build).
extern "C" {
struct _GdkWindow;
union _GdkEvent;
_GdkWindow* gtk_widget_get_window(GtkWidget* widget);
unsigned long gdk_x11_window_get_xid(_GdkWindow* window);
_GdkEvent* gtk_get_current_event(void);
int gdk_event_get_event_type(const _GdkEvent* event);
uint32_t gdk_event_get_time(const _GdkEvent* event);
_GdkWindow* gdk_event_get_window(const _GdkEvent* event);
void gdk_event_put(const _GdkEvent* event);
void gdk_event_free(_GdkEvent* event);
struct _GdkDisplay;
_GdkDisplay* gdk_display_get_default(void);
_GdkEvent* gdk_display_get_event(_GdkDisplay* display);
int gdk_event_get_button(const _GdkEvent* event, unsigned int* button);
int gdk_event_get_keycode(const _GdkEvent* event, uint16_t* keycode);
}

namespace {

int g_work = 0;
int g_modals = 0;
wxWeakRef<wxWindow> g_heldClose;
bool g_idleBound = false;

// Counts the modal runs of every toolkit dialog. Registered before any
// dialog can run, so enter and exit always pair.
class ModalCounter : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override
    {
        ++g_modals;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (g_modals > 0) --g_modals;
        if (g_modals == 0 && g_heldClose) wxWakeUpIdle();
    }
};

struct ModalCounting
{
    ModalCounter counter;
    ModalCounting() { counter.Register(); }
    ~ModalCounting() { counter.Unregister(); }
} g_modalCounting;

// Takes the keys, buttons, wheel and menu commands made up to `end` (X
// server time) that reach any window, so that neither a handler nor the
// toolkit's own handling (an accelerator, a native button) acts on them.
// Input made after `end` is taken too, to arrive once the work is over: the
// toolkit's event goes back to its queue then. A release whose press was
// dropped is dropped with it.
class InputDrop : public wxEventFilter
{
public:
    // `dropped`: the presses dropped already, whose releases go with them.
    InputDrop(uint32_t end, std::set<int> dropped) : m_end(end), m_dropped(std::move(dropped))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~InputDrop() override
    {
        wxEvtHandler::RemoveFilter(this);
        for (_GdkEvent* later : m_later) {
            gdk_event_put(later);
            gdk_event_free(later);
        }
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) return Event_Skip;
        auto* mouse = dynamic_cast<wxMouseEvent*>(&event);
        auto* key = dynamic_cast<wxKeyEvent*>(&event);
        if (!mouse && !key) return type == wxEVT_MENU || type == wxEVT_CONTEXT_MENU ? Event_Processed : Event_Skip;
        // Buttons and keys by one number each: buttons below 0.
        int press = 0;
        bool down = false, up = false;
        if (mouse) {
            press = -mouse->GetButton();
            down = mouse->ButtonDown() || mouse->ButtonDClick();
            up = mouse->ButtonUp();
        } else {
            // The hardware key code: a key is one number in both drops.
            press = static_cast<int>(key->GetRawKeyFlags()) + 1;
            down = type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK;
            up = type == wxEVT_KEY_UP;
        }
        const bool later = m_end != 0 && XTimeAfter(static_cast<uint32_t>(event.GetTimestamp()), m_end);
        if (later && !(up && m_dropped.erase(press))) KeepForLater();
        else if (down) m_dropped.insert(press);
        return Event_Processed;
    }

private:
    // The toolkit's event behind the one taken; several of ours come from one.
    void KeepForLater()
    {
        _GdkEvent* current = gtk_get_current_event();
        if (!current) return;
        if (!m_later.empty()) {
            const _GdkEvent* last = m_later.back();
            if (gdk_event_get_event_type(last) == gdk_event_get_event_type(current) &&
                gdk_event_get_time(last) == gdk_event_get_time(current) &&
                gdk_event_get_window(last) == gdk_event_get_window(current)) {
                gdk_event_free(current);
                return;
            }
        }
        m_later.push_back(current);
    }

    uint32_t m_end;
    std::set<int> m_dropped;
    std::vector<_GdkEvent*> m_later;
};

// One turn of the event loop for the window system's events of `categories`;
// the others wait in the toolkit's queue.
void YieldFor(long categories)
{
    if (!wxTheApp) return;
    if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) {
        if (!active->IsYielding()) active->YieldFor(categories);
        return;
    }
    wxAppTraits* traits = wxTheApp->GetTraits();
    if (!traits) return;
    std::unique_ptr<wxEventLoopBase> loop(traits->CreateEventLoop());
    if (!loop) return;
    wxEventLoopActivator activator(loop.get());
    loop->YieldFor(categories);
}

// GDK's types of input events (GdkEventType).
enum GdkInputType
{
    GDK_INPUT_MOTION = 3,
    GDK_INPUT_PRESS = 4,
    GDK_INPUT_PRESS_TRIPLE = 6,
    GDK_INPUT_RELEASE = 7,
    GDK_INPUT_KEY_PRESS = 8,
    GDK_INPUT_KEY_RELEASE = 9,
    GDK_INPUT_SCROLL = 31,
    GDK_INPUT_TOUCH_FIRST = 37,
    GDK_INPUT_TOUCH_LAST = 40,
};

// Drops the input made up to `end` that waits in the display's queue before
// any widget sees it: the toolkit's own widgets outside our windows' event
// handling (the menu bar) would act on it. Everything else goes back in its
// order. Returns the presses dropped (buttons below 0, keys by hardware code
// above 0); a release of one of them is dropped with it.
std::set<int> DropQueuedInput(uint32_t end)
{
    std::set<int> dropped;
    _GdkDisplay* display = gdk_display_get_default();
    if (!display || end == 0) return dropped;
    std::vector<_GdkEvent*> kept;
    while (_GdkEvent* event = gdk_display_get_event(display)) {
        const int type = gdk_event_get_event_type(event);
        const bool buttonEvent = type >= GDK_INPUT_PRESS && type <= GDK_INPUT_RELEASE;
        const bool keyEvent = type == GDK_INPUT_KEY_PRESS || type == GDK_INPUT_KEY_RELEASE;
        const bool input = buttonEvent || keyEvent || type == GDK_INPUT_MOTION || type == GDK_INPUT_SCROLL ||
                           (type >= GDK_INPUT_TOUCH_FIRST && type <= GDK_INPUT_TOUCH_LAST);
        int press = 0;
        unsigned int button = 0;
        uint16_t keycode = 0;
        if (buttonEvent && gdk_event_get_button(event, &button)) press = -static_cast<int>(button);
        if (keyEvent && gdk_event_get_keycode(event, &keycode)) press = keycode + 1;
        const bool down = (type >= GDK_INPUT_PRESS && type <= GDK_INPUT_PRESS_TRIPLE) || type == GDK_INPUT_KEY_PRESS;
        const bool up = type == GDK_INPUT_RELEASE || type == GDK_INPUT_KEY_RELEASE;
        if (!input || (XTimeAfter(gdk_event_get_time(event), end) && !(up && press && dropped.erase(press)))) {
            kept.push_back(event);
            continue;
        }
        if (down && press) dropped.insert(press);
        gdk_event_free(event);
    }
    for (_GdkEvent* event : kept) {
        gdk_event_put(event);
        gdk_event_free(event);
    }
    return dropped;
}

// The input that waited during the work is dropped in the display's queue,
// and what reaches the windows while they repaint is taken there, before the
// event loop could hand it to a handler.
void DropWaitingInput()
{
    const uint32_t end = XServerTimeNow();
    InputDrop drop(end, DropQueuedInput(end));
    YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

// The main event loop, or, before it runs (start-up) and where none runs (a
// test driving the toolkit itself), any loop that is not a modal one.
bool InMainLoop()
{
    wxEventLoopBase* main = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
    return !main || wxEventLoopBase::GetActive() == main;
}

// The windows whose closes are caught while a modal dialog runs, and the
// closes caught and not yet handed to them.
std::vector<wxWeakRef<wxWindow>> g_closesWatched;
std::vector<wxWeakRef<wxWindow>> g_closesCaught;

// The X window of a shown top-level window, 0 before it has one. Reads only
// what the toolkit holds: no request to the display.
unsigned long XWindowOf(wxWindow* window)
{
    _GdkWindow* shown = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    return shown ? gdk_x11_window_get_xid(shown) : 0;
}

bool TakeCloseRequest(unsigned long xWindow)
{
    // Outside a modal dialog the toolkit delivers the close itself.
    if (g_modals == 0) return false;
    for (wxWindow* window : g_closesWatched) {
        if (!window || XWindowOf(window) != xWindow) continue;
        g_closesCaught.push_back(window);
        wxWakeUpIdle();
        return true;
    }
    return false;
}

void OnAppIdle(wxIdleEvent& event)
{
    event.Skip();
    // At the idle time of whatever loop runs: the close handler holds the
    // close while the dialog runs.
    std::vector<wxWeakRef<wxWindow>> caught;
    caught.swap(g_closesCaught);
    for (wxWindow* window : caught)
        if (window) window->Close();
    if (!g_heldClose || CloseMustWait() || !InMainLoop()) return;
    wxWindow* window = g_heldClose;
    g_heldClose = nullptr;
    window->Close();
}

void BindAppIdle()
{
    if (g_idleBound || !wxTheApp) return;
    wxTheApp->Bind(wxEVT_IDLE, &OnAppIdle);
    g_idleBound = true;
}

} // namespace

LongWork::LongWork() { ++g_work; }

LongWork::~LongWork()
{
    // Still counted as working while the input is dropped: a close that comes
    // with it is held like the others.
    if (g_work == 1) DropWaitingInput();
    --g_work;
    if (g_work == 0 && g_heldClose) wxWakeUpIdle();
}

bool LongWork::Runs() { return g_work > 0; }

void LetWindowsDraw() { YieldFor(wxEVT_CATEGORY_UI); }

int RunningModalDialogs() { return g_modals; }

bool CloseMustWait() { return LongWork::Runs() || g_modals > 0; }

void HoldClose(wxWindow* window)
{
    if (!window || !wxTheApp) return;
    g_heldClose = window;
    BindAppIdle();
    wxWakeUpIdle();
}

void CatchClosesDuringModalDialogs(wxWindow* window)
{
    if (!window || !wxTheApp || !window->GetHandle()) return;
    if (!WatchCloseRequests(&TakeCloseRequest)) return;
    // Windows destroyed since are left out.
    g_closesWatched.erase(std::remove_if(g_closesWatched.begin(), g_closesWatched.end(),
                                         [](const wxWeakRef<wxWindow>& watched) { return !watched; }),
                          g_closesWatched.end());
    g_closesWatched.emplace_back(window);
    BindAppIdle();
}
