// The test kit of the GUI tests: event loop, folders, files, frames, input,
// modal dialogs, pixels and placement checks.
#include "tests/support/TestSupport.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>

// The X test extension's calls (its headers are not needed).
extern "C" int XTestFakeButtonEvent(Display* display, unsigned int button, Bool press, unsigned long delayMs);
// Takes a hardware keycode, not a keysym, so ServerInput::Key translates before it calls this.
extern "C" int XTestFakeKeyEvent(Display* display, unsigned int keycode, Bool press, unsigned long delayMs);
extern "C" int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delayMs);
// The void pointers stand in for GTK's own types: C linkage matches these calls by name alone, so
// no GTK header is needed.
extern "C" void gtk_dialog_response(void* dialog, int response);
extern "C" int gtk_widget_get_mapped(void* widget);

#include <algorithm>

namespace testsupport {

// ---- event loop ------------------------------------------------------------------

void Pump(int ms)
{
    wxStopWatch sw;
    // The body runs before the clock is read, so even Pump(0) makes one full turn of the loop, and
    // a slow handler can stretch the call past `ms`.
    do {
        if (wxTheApp) {
            while (wxTheApp->Pending()) wxTheApp->Dispatch();
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        wxYield();
        // The short sleep keeps the loop from spinning at full load while it waits for the X
        // server and for timers.
        wxMilliSleep(5);
    } while (sw.Time() < ms);
}

bool PumpUntil(const std::function<bool()>& done, int mostMs)
{
    wxStopWatch sw;
    // `done` is asked before the first pump, so a condition that already holds costs no time. It
    // is asked again after the last pump, before the limit is looked at, so a late success still
    // counts.
    while (!done()) {
        if (sw.Time() > mostMs) return false;
        Pump(10);
    }
    return true;
}

// ---- pictures and pixels ------------------------------------------------------------

wxBitmap SolidBitmap(int width, int height, const wxColour& colour)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // A bitmap must not be used elsewhere while a memory DC holds it, and `dc` lives until after
    // the return value is made, so it is let go here.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxImage Grab(wxWindow* window)
{
    // Paints what is still invalid right away, so that the copy below does not read stale pixels.
    window->Update();
    const wxSize size = window->GetClientSize();
    wxClientDC source(window);
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends this DC, and with it the hold on the bitmap, before the bitmap is
        // converted.
        wxMemoryDC dc(bitmap);
        dc.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    // The upper bounds are exclusive: an image 10 pixels wide has x from 0 to 9, and x = 10 gives
    // the invalid colour.
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return wxColour();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Every call grabs the whole client area. To compare several pixels of one moment, call Grab once
// and use the overload for images.
wxColour PixelAt(wxWindow* window, int x, int y) { return PixelAt(Grab(window), x, y); }

bool SameRgb(const wxColour& a, const wxColour& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

FrameCount CountFrame(const wxImage& image, const wxColour& colour)
{
    FrameCount count;
    const int w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A 5 by 4 image has 14 ring pixels and 6 inside. An image at most 2 pixels wide or
            // high is all ring, so `inside` stays 0.
            const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool same = SameRgb(PixelAt(image, x, y), colour);
            if (ring && !same) ++count.ringMissing;
            if (!ring && same) ++count.inside;
        }
    return count;
}

FrameCount CountShownFrame(wxWindow* window, const wxColour& colour)
{
    FrameCount count = CountFrame(Grab(window), colour);
    // The condition stores each new count as it tests it, so the result is that of the last grab,
    // also when the time runs out. Only the ring decides when to stop; `inside` comes from the
    // same grab.
    PumpUntil([&] { return (count = CountFrame(Grab(window), colour)).ringMissing == 0; }, 10000);
    return count;
}

// ---- windows --------------------------------------------------------------------------

namespace {

// The viewable window titled `title` at most `depth` levels below `window`:
// without a window manager the toolkit's top-level windows are children of
// the root, under one they lie inside its frames.
Window FindViewableTitled(Display* display, Window window, const wxString& title, int depth)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Called on the root with depth 3, this looks at its children, their children and one level
    // more; the call with depth 0 ends the descent.
    if (depth <= 0 || !XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    // XQueryTree lists children from the bottom of the stack to the top, so of several windows
    // with the same title under one parent, the lowest is met first.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Skipping a window skips all that is inside it too, which loses nothing: a window is
        // viewable only when its ancestors are mapped.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        char* name = nullptr;
        // The title must match in full. A window's own title is tested before its descendants are
        // searched.
        if (XFetchName(display, children[i], &name) && name && wxString::FromUTF8(name) == title) found = children[i];
        if (name) XFree(name);
        if (!found) found = FindViewableTitled(display, children[i], title, depth - 1);
    }
    // Xlib allocates the list and each name, and the caller has to free them. `found` is a plain
    // id, so it outlives both.
    if (children) XFree(children);
    return found;
}

} // namespace

bool ClickCloseBox(const wxString& title)
{
    Display* display = static_cast<Display*>(wxGetX11Display());
    if (!display) return false;
    const Window found = FindViewableTitled(display, DefaultRootWindow(display), title, 3);
    if (!found) return false;
    SendCloseRequest(display, found);
    return true;
}

void SendCloseRequest(_XDisplay* display, unsigned long window)
{
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 makes the server read the data as longs: the first is the protocol asked for, the
    // second the time stamp.
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the program that owns it.
    XSendEvent(display, window, False, NoEventMask, &close);
    // Pushes the request out of Xlib's buffer and waits until the server has handled it; otherwise
    // it could sit there until the next call on this connection.
    XSync(display, False);
}

bool GiveKeyboardTo(const wxString& title)
{
    Display* display = static_cast<Display*>(wxGetX11Display());
    if (!display) return false;
    const Window found = FindViewableTitled(display, DefaultRootWindow(display), title, 3);
    if (!found) return false;
    // The server refuses the focus to a window that is not viewable, which is why the search
    // accepts viewable ones only. Should the window vanish later, the focus falls back to whatever
    // is under the pointer.
    XSetInputFocus(display, found, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    // The toolkit learns of its new focus from an event, so the loop has to turn before the caller
    // sends keys.
    Pump(50);
    return true;
}

TestFrame::TestFrame(const wxSize& size) : m_frame(new wxFrame(nullptr, wxID_ANY, "test", wxPoint(40, 40), size))
{
    m_frame->SetBackgroundColour(wxColour(255, 255, 255));
    // A frame stretches a lone child over its client area; a hidden second
    // child keeps the controls at the size they are given.
    (new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(1, 1)))->Hide();
    // Button events climb from a control to its parents, so this sees those that no handler below
    // has kept. Skip passes them on to any other handler of the frame.
    m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        m_ids.push_back(e.GetId());
        e.Skip();
    });
    m_frame->Show();
    Pump(150);
}

TestFrame::~TestFrame()
{
    m_frame->Destroy();
    // Destroy only queues a top-level window for deletion. The idle turns of this pump delete it
    // while m_ids, which the bound handler writes to, still exists.
    Pump(30);
}

int TestFrame::Count(int id) const
{
    int n = 0;
    for (int i : m_ids) n += i == id;
    return n;
}

namespace {
wxString Describe(wxWindow* w)
{
    const wxRect r = w->GetRect();
    return wxString::Format("%s \"%s\" id %d at %d,%d %dx%d", w->GetClassInfo()->GetClassName(), w->GetLabel(),
                            w->GetId(), r.x, r.y, r.width, r.height);
}

// The part of a child that shows: a label's text (no wider than the label
// when it shortens its text), a control's whole rectangle.
wxRect DrawnRect(wxWindow* w)
{
    // A label 200 wide whose text measures 60 counts as 60 wide. Text of 300 in that label counts
    // as 300, and so can be reported, unless the label shortens its text; then it counts as 200.
    if (auto* label = dynamic_cast<wxStaticText*>(w)) {
        wxSize text = label->GetTextExtent(label->GetLabel());
        if (label->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END))
            text.x = std::min(text.x, label->GetSize().x);
        return wxRect(w->GetPosition(), text);
    }
    return w->GetRect();
}
} // namespace

std::vector<wxString> LayoutFaults(wxWindow* window, const std::function<bool(wxWindow*, wxWindow*)>& mayOverlap)
{
    std::vector<wxWindow*> shown;
    // Only direct children are looked at. Hidden ones take no room, and a dialog owned by the
    // window is placed on the screen, not in its client area.
    for (wxWindow* child : window->GetChildren())
        if (child->IsShown() && !child->IsTopLevel()) shown.push_back(child);
    std::vector<wxString> faults;
    // Children's positions are relative to the client area, so the rectangle starts at 0,0
    // wherever the window stands.
    const wxRect client(wxPoint(0, 0), window->GetClientSize());
    for (wxWindow* w : shown)
        if (!client.Contains(DrawnRect(w))) faults.push_back(Describe(w) + " leaves the window");
    // Each pair comes up once, in the order of the child list, so `mayOverlap` is asked both ways
    // round and need not know that order. Controls that merely touch do not intersect: one at x 0
    // with width 10 and one at x 10 are fine.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            wxWindow* a = shown[i];
            wxWindow* b = shown[j];
            if (!DrawnRect(a).Intersects(DrawnRect(b))) continue;
            if (mayOverlap && (mayOverlap(a, b) || mayOverlap(b, a))) continue;
            faults.push_back(Describe(a) + " overlaps " + Describe(b));
        }
    return faults;
}

// ---- input ------------------------------------------------------------------------------

void Input::MoveTo(wxWindow* window, int x, int y)
{
    // The simulator works in screen coordinates. The position is worked out at each call, so a
    // window that has moved in between is still hit.
    m_sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
    Pump(40);
}

void Input::Down(int button)
{
    m_sim.MouseDown(button);
    Pump(40);
}

void Input::Up(int button)
{
    m_sim.MouseUp(button);
    Pump(60);
}

void Input::ClickAt(wxWindow* window, int x, int y)
{
    MoveTo(window, x, y);
    Down();
    Up();
}

void Input::ClickOn(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    ClickAt(window, size.x / 2, size.y / 2);
}

void Input::DoubleClickAt(wxWindow* window, int x, int y)
{
    MoveTo(window, x, y);
    // The simulator double-clicks wherever the pointer is, so the move has to come first.
    m_sim.MouseDblClick();
    Pump(80);
}

void Input::Drag(wxWindow* window, const wxPoint& from, const std::vector<wxPoint>& path, int button)
{
    MoveTo(window, from.x, from.y);
    Down(button);
    // Each point is pumped on its own, so the window can handle the moves one by one with the
    // button held. With an empty path the button is released where it was pressed.
    for (const wxPoint& p : path) MoveTo(window, p.x, p.y);
    Up(button);
}

void Input::KeyDown(int key)
{
    m_sim.KeyDown(key);
    Pump(30);
}

void Input::KeyUp(int key)
{
    m_sim.KeyUp(key);
    Pump(30);
}

void Input::Char(int key, int modifiers)
{
    m_sim.Char(key, modifiers);
    Pump(100);
}

void Input::Type(const char* text)
{
    m_sim.Text(text);
    Pump(80);
}

void Input::TypeInto(wxTextCtrl* field, const char* text)
{
    ClickOn(field);
    // The click leaves the caret where it landed in the text, so moving it to the end has to
    // follow the click.
    field->SetInsertionPointEnd();
    Type(text);
}

void Input::Retype(wxTextCtrl* field, const char* text)
{
    field->SetValue(wxEmptyString);
    TypeInto(field, text);
}

void Input::TypeOverAndTab(wxTextCtrl* field, const char* text)
{
    field->SetFocus();
    field->SelectAll();
    // Lets the focus change and the selection settle before real keys arrive. An empty `text`
    // types nothing, so the selected content then stays.
    Pump(40);
    Type(text);
    Char(WXK_TAB);
    Pump(60);
}

void SendMouse(wxWindow* window, wxEventType type, int x, int y, bool leftHeld, bool alt)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(leftHeld);
    event.SetAltDown(alt);
    // Runs the handlers before it returns, without pumping and without moving the real pointer.
    // Going through GetEventHandler includes handlers pushed onto the window.
    window->GetEventHandler()->ProcessEvent(event);
}

void SendWheel(wxWindow* window, int x, int y, int rotation)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.m_wheelRotation = rotation;
    // Handlers divide the rotation by this: a rotation of 120 is one step, -240 two steps the
    // other way.
    event.m_wheelDelta = 120;
    window->GetEventHandler()->ProcessEvent(event);
}

void SendKey(wxWindow* window, int key)
{
    // Only the key-down event is sent: no character event and no key-up follow, so a text field
    // gets no text from it.
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(window);
    event.m_keyCode = key;
    window->GetEventHandler()->ProcessEvent(event);
}

void Press(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    Pump(30);
}

void Press(wxWindow* window, int id)
{
    wxWindow* child = window->FindWindow(id);
    // FindWindow searches all levels and also returns `window` itself when the id is its own; that
    // case goes to SendCommand like an id no child has.
    if (child && child != window) {
        Press(child);
        return;
    }
    SendCommand(window, wxEVT_BUTTON, id);
}

bool SendCommand(wxWindow* window, wxEventType type, int id)
{
    wxCommandEvent event(type, id);
    event.SetEventObject(window);
    // Taken before the pump, so it tells of this event alone. A handler that calls Skip counts as
    // not having taken it.
    const bool handled = window->GetEventHandler()->ProcessEvent(event);
    Pump(30);
    return handled;
}

// ---- modal dialogs ----------------------------------------------------------------------

namespace {
// Ends every modal dialog with Cancel; true when there was one.
bool CancelModals()
{
    bool any = false;
    // Nested dialogs are all ended in one pass. EndModal hides a dialog without deleting it, so
    // the list can be walked meanwhile.
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal()) {
            any = true;
            dialog->EndModal(wxID_CANCEL);
        }
    }
    return any;
}
} // namespace

DuringModal::DuringModal(std::function<void()> step, int delayMs, std::function<bool()> ready)
    : m_step(std::move(step)), m_ready(std::move(ready))
{
    // The timer fires once and Notify arms it again while it has to wait. It can fire in any
    // running loop, so without a dialog and without `ready` the step runs at the first firing.
    StartOnce(delayMs);
}

namespace {

// Whether the modal dialog running now is on the screen (mapped by the X
// server, and by the window manager under one), so that real input meets it.
// True when none runs, or for one without a title to find it by.
bool ModalOnScreen()
{
    wxDialog* dialog = RunningModalDialog();
    Display* display = static_cast<Display*>(wxGetX11Display());
    if (!dialog || dialog->GetTitle().empty() || !display) return true;
    return FindViewableTitled(display, DefaultRootWindow(display), dialog->GetTitle(), 3) != 0;
}

} // namespace

void DuringModal::Notify()
{
    // A slow machine maps the dialog late: the step waits for it (at most
    // 20 s, so that a dialog that never shows still ends).
    if ((m_ready && !m_ready()) || (!ModalOnScreen() && ++m_waits < 400)) {
        // 400 turns of 50 ms make the 20 s. m_waits grows only on turns where m_ready already
        // agrees, so long work before the dialog does not use them up.
        StartOnce(50);
        return;
    }
    // Set before the step, so that Ran() is already true for whatever the step itself runs.
    m_ran = true;
    m_step();
    // A step that ended its dialog itself leaves nothing to cancel, so m_forced stays false.
    if (CancelModals()) m_forced = true;
}

// Unlike DuringModal's, this timer repeats, so a dialog opened after another was cancelled is
// caught as well.
CancelEveryModal::CancelEveryModal() { Start(50); }

void CancelEveryModal::Notify() { CancelModals(); }

// The toolkit's message box runs GTK's own loop: the hook alone learns of it.
class MessageBoxes::Hook : public wxModalDialogHook
{
public:
    // The message box entered last, not owned; null between boxes and once Notify has answered it.
    wxMessageDialogBase* open = nullptr;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) open = box;
        // wxID_NONE lets the dialog open as usual; any other value would become ShowModal's result
        // without the dialog being shown.
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (open == dialog) open = nullptr;
    }
};

MessageBoxes::MessageBoxes() : m_hook(std::make_unique<Hook>())
{
    m_hook->Register();
    Start(30);
}

// Defined here because the unique_ptr needs the complete Hook to delete it. The timer stops first,
// since Notify reads the hook.
MessageBoxes::~MessageBoxes()
{
    Stop();
    m_hook->Unregister();
}

void MessageBoxes::Notify()
{
    wxMessageDialogBase* box = m_hook->open;
    // The hook hears of a box before its GTK widget is made and mapped, so early ticks find
    // nothing to answer and leave it to a later one.
    if (!box || !box->GetHandle() || !gtk_widget_get_mapped(box->GetHandle())) return;
    // Forgotten before it is answered, so a tick that comes while the box is closing cannot record
    // or answer it twice.
    m_hook->open = nullptr;
    texts.push_back(box->GetMessage());
    gtk_dialog_response(box->GetHandle(), -5);  // GTK_RESPONSE_OK
}

// With nested dialogs this is the first modal one in the toolkit's window list, which need not be
// the innermost.
wxDialog* RunningModalDialog() { return OpenModal<wxDialog>(); }

wxDialog* OpenModalDialog(const wxString& name)
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(w);
        if (dialog && dialog->IsModal() && dialog->GetName() == name) return dialog;
    }
    return nullptr;
}

// Connects to the display named by the environment. When that fails the pointer is null, Ok() is
// false and the input calls do nothing.
ServerInput::ServerInput() : m_display(XOpenDisplay(nullptr)) {}

ServerInput::~ServerInput()
{
    if (m_display) XCloseDisplay(m_display);
}

void ServerInput::MoveTo(const wxPoint& screen)
{
    if (!m_display) return;
    // Screen -1 stands for the screen the pointer is on now.
    XTestFakeMotionEvent(m_display, -1, screen.x, screen.y, 0);
    XSync(m_display, False);
}

void ServerInput::LeftButton(bool press, unsigned long delayMs)
{
    if (!m_display) return;
    XTestFakeButtonEvent(m_display, 1, press ? True : False, delayMs);
    XSync(m_display, False);
}

void ServerInput::Key(unsigned long keysym, bool press, unsigned long delayMs)
{
    if (!m_display) return;
    // A keysym names a symbol, a keycode a key: 'A' and 'a' give the same key, so a capital needs
    // Shift pressed by a call of its own.
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), press ? True : False, delayMs);
    XSync(m_display, False);
}

} // namespace testsupport

namespace testsupport {

namespace {
std::string Described(const wxWindow* w)
{
    return std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + " " +
           std::string(w->GetName().utf8_str()) + " at " + std::to_string(w->GetPosition().x) + "," +
           std::to_string(w->GetPosition().y);
}
} // namespace

std::vector<wxWindow*> TabWalk(Input& keys, wxWindow* top, int most, bool back, std::vector<std::string>* faults)
{
    std::vector<wxWindow*> walk;
    wxWindow* start = wxWindow::FindFocus();
    if (!start) return walk;
    walk.push_back(start);
    for (int step = 0; step < most; ++step) {
        keys.Char(WXK_TAB, back ? wxMOD_SHIFT : wxMOD_NONE);
        Pump(30);
        wxWindow* focused = wxWindow::FindFocus();
        // With stops A, B and C the third Tab returns to A and the walk is A, B, C. If Tab does
        // not move the focus at all, the walk holds the start alone.
        if (!focused || focused == start || wxGetTopLevelParent(focused) != top) break;
        walk.push_back(focused);
        if (faults && !wxRect(focused->GetParent()->GetClientSize()).Contains(focused->GetRect()))
            faults->push_back("out of view: " + Described(focused));
    }
    return walk;
}

std::vector<std::string> TabWalkFaults(wxWindow* top, const std::vector<wxWindow*>& walk)
{
    std::vector<std::string> faults;
    const auto name = Described;
    // Climbs to the direct child of `top` that holds the window; null for `top` itself and for
    // windows outside it.
    auto stopOf = [top](wxWindow* w) {
        while (w && w->GetParent() != top) w = w->GetParent();
        return w;
    };
    std::vector<wxWindow*> stops;
    for (wxWindow* w : walk) {
        wxWindow* stop = stopOf(w);
        // Neighbours with the same stop merge: two rows of a list and then a button give the list
        // and the button. A stop entered again later is listed again.
        if (stop && (stops.empty() || stops.back() != stop)) stops.push_back(stop);
    }
    for (size_t i = 1; i < stops.size(); ++i) {
        const wxRect a = stops[i - 1]->GetRect(), b = stops[i]->GetRect();
        const int lower = std::max(1, std::min(a.height, b.height));
        // Twice the distance between the vertical centres, which avoids halves. With heights of
        // 20, from y 50 to y 35 the rise is 120 - 90 = 30, at least 20, so the step went up a
        // line. From y 50 to y 45 it is 10: the same line, where only a smaller x is a fault. The
        // order is that of a forward walk.
        const int rise = (2 * a.y + a.height) - (2 * b.y + b.height);
        if (rise >= lower || (std::abs(rise) < lower && b.x < a.x))
            faults.push_back("before the one it came from: " + name(stops[i]) + " after " + name(stops[i - 1]));
    }
    for (wxWindow* child : top->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen() || !child->IsEnabled() ||
            !child->AcceptsFocusFromKeyboard())
            continue;
        // A walk cut short by TabWalk's `most` leaves the remaining controls to be reported here,
        // so that limit must exceed the number of tab stops.
        if (std::find(stops.begin(), stops.end(), child) == stops.end()) faults.push_back("never reached: " + name(child));
    }
    return faults;
}

} // namespace testsupport
