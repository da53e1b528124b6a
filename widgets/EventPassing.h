// Handler bodies that hand an event on: to the parent window (alone or after
// a repaint) and, for a dialog, to its close.
#pragma once
#include <wx/event.h>

class wxWindow;

// Marks the event skipped with its propagation level at the maximum, so the
// toolkit runs the next handler and then offers the event to the parent
// window (mouse events do not propagate on their own).
void PropagateToParent(wxEvent& event);

// Repaints `window` (the one whose handler runs), background erased, then
// lets the event travel on to its parent as PropagateToParent does.
void RefreshAndPropagate(wxWindow& window, wxEvent& event);

// Closes the top-level window of the event's object, ignoring vetoes; for a
// modal dialog this ends its modal loop.
void CloseDialog(wxEvent& event);
