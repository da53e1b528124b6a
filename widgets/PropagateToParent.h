// The shared handler body that passes an event on to the parent window after
// the handlers of the window it arrived at.
#pragma once
#include <wx/event.h>

// Marks the event skipped with its propagation level at the maximum, so the
// toolkit runs the next handler and then offers the event to the parent
// window (mouse events do not propagate on their own).
inline void PropagateToParent(wxEvent& event)
{
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}
