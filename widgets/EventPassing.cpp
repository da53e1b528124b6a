// Passing events on to the parent window and closing dialogs from a handler.
#include "widgets/EventPassing.h"

#include <wx/toplevel.h>
#include <wx/window.h>

void PropagateToParent(wxEvent& event)
{
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}

void RefreshAndPropagate(wxWindow& window, wxEvent& event)
{
    window.Refresh();
    PropagateToParent(event);
}

void CloseDialog(wxEvent& event)
{
    if (auto* window = wxDynamicCast(event.GetEventObject(), wxWindow))
        if (wxWindow* top = wxGetTopLevelParent(window)) top->Close(true);
}
