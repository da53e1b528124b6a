// The X11 side of long work and of closes that arrive during modal dialogs:
// the server's clock and a look at the window manager's close requests
// before the toolkit sees (and, outside a modal grab, drops) them.
#pragma once

#include <cstdint>
#include <functional>

// The X server's time now in milliseconds, the clock input events are
// stamped with; 0 when the display is none of X.
uint32_t XServerTimeNow();

// True when `later` lies after `earlier` on the server's clock, which wraps.
bool XTimeAfter(uint32_t later, uint32_t earlier);

// From now on `take` sees the X window of each close request (the window
// manager's WM_DELETE_WINDOW) as it is read from the display, before the
// toolkit: true takes the request away from the toolkit. `take` runs inside
// the display's reading and must not talk to the display. False (and nothing
// installed) when the display is none of X. Installed once; a second call
// replaces `take`.
bool WatchCloseRequests(std::function<bool(unsigned long window)> take);
