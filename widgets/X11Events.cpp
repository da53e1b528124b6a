// Reads from the toolkit's own X connection: a property change stamps the
// server's time, and the display's converter of client messages sees a close
// request before the toolkit's queue holds it.
#include "widgets/X11Events.h"

#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace {

Display* ToolkitDisplay()
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    return info.type == wxDisplayX11 ? static_cast<Display*>(info.dpy) : nullptr;
}

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

WireToEvent g_clientMessageConverter = nullptr;
std::function<bool(unsigned long)> g_takeClose;
Atom g_protocols = 0;
Atom g_deleteWindow = 0;

Bool ConvertClientMessage(Display* display, XEvent* event, xEvent* wire)
{
    const Bool kept = g_clientMessageConverter(display, event, wire);
    if (!kept || event->type != ClientMessage || event->xclient.format != 32) return kept;
    if (event->xclient.message_type != g_protocols || Atom(event->xclient.data.l[0]) != g_deleteWindow) return kept;
    return g_takeClose && g_takeClose(event->xclient.window) ? False : kept;
}

} // namespace

uint32_t XServerTimeNow()
{
    Display* display = ToolkitDisplay();
    if (!display) return 0;
    // A window of its own that nobody else uses, so the one event waited for
    // is the stamp's own.
    static Window stamp = 0;
    static Atom property = 0;
    if (!stamp) {
        XSetWindowAttributes attributes = {};
        attributes.event_mask = PropertyChangeMask;
        stamp = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                              CWEventMask, &attributes);
        property = XInternAtom(display, "LANTERRA_TIME_STAMP", False);
    }
    XChangeProperty(display, stamp, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent changed;
    XWindowEvent(display, stamp, PropertyChangeMask, &changed);
    return static_cast<uint32_t>(changed.xproperty.time);
}

bool XTimeAfter(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier) > 0; }

bool WatchCloseRequests(std::function<bool(unsigned long window)> take)
{
    Display* display = ToolkitDisplay();
    if (!display) return false;
    g_takeClose = std::move(take);
    if (!g_clientMessageConverter) {
        // The atoms now: the converter runs inside the display's reading.
        g_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        g_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        g_clientMessageConverter = XESetWireToEvent(display, ClientMessage, &ConvertClientMessage);
    }
    return true;
}
