// Long work on the GUI thread: its repaints, the input it drops, the modal
// dialogs counted and the close it holds.
#include "widgets/LongWork.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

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

// Takes the keys, buttons, wheel and menu commands that reach any window, so
// that neither a handler nor the toolkit's own handling (an accelerator, a
// native button) acts on them.
class InputDrop : public wxEventFilter
{
public:
    InputDrop() { wxEvtHandler::AddFilter(this); }
    ~InputDrop() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) return Event_Skip;
        if (dynamic_cast<wxKeyEvent*>(&event) || dynamic_cast<wxMouseEvent*>(&event) || type == wxEVT_MENU ||
            type == wxEVT_CONTEXT_MENU)
            return Event_Processed;
        return Event_Skip;
    }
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

// The input that waited during the work reaches the windows now and is taken
// there, before the event loop could hand it to a handler.
void DropWaitingInput()
{
    InputDrop drop;
    YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

// The main event loop, or, before it runs (start-up) and where none runs (a
// test driving the toolkit itself), any loop that is not a modal one.
bool InMainLoop()
{
    wxEventLoopBase* main = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
    return !main || wxEventLoopBase::GetActive() == main;
}

void AskHeldClose(wxIdleEvent& event)
{
    event.Skip();
    if (!g_heldClose || CloseMustWait() || !InMainLoop()) return;
    wxWindow* window = g_heldClose;
    g_heldClose = nullptr;
    window->Close();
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
    if (!g_idleBound) {
        wxTheApp->Bind(wxEVT_IDLE, &AskHeldClose);
        g_idleBound = true;
    }
    wxWakeUpIdle();
}
