// The Escape and Return keys of the program's dialogs.
#include "widgets/DialogKeys.h"

#include "widgets/PopupList.h"
#include "widgets/SkinnedControl.h"
#include "widgets/TabOrder.h"

#include <wx/dialog.h>
#include <wx/weakref.h>

#include <memory>
#include <set>

namespace {

std::set<const wxWindow*>& FieldsCommittedOnReturn()
{
    static std::set<const wxWindow*> fields;
    return fields;
}

bool Clickable(wxWindow* button) { return button && button->IsShown() && button->IsEnabled(); }

void Click(wxWindow* button)
{
    if (auto* skinned = dynamic_cast<SkinnedControl*>(button)) {
        skinned->Click();
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
}

} // namespace

void CommitsOnReturn(wxWindow* field)
{
    if (!field || !FieldsCommittedOnReturn().insert(field).second) return;
    field->Bind(wxEVT_DESTROY, [field](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == field) FieldsCommittedOnReturn().erase(field);
        event.Skip();
    });
}

bool IsCommittedOnReturn(const wxWindow* field) { return field && FieldsCommittedOnReturn().count(field) > 0; }

void InstallDialogKeys(wxDialog* dialog, wxWindow* ok, wxWindow* cancel)
{
    // Weak: a dialog may destroy a child button, never the other way round.
    wxWeakRef<wxWindow> okRef(ok), cancelRef(cancel);
    // Keys reach a dialog only through a focused window of it: one whose
    // children take no focus (the about box, an import dialog without a
    // panorama) takes the focus itself once it is on screen, once a showing.
    auto looked = std::make_shared<bool>(false);
    dialog->Bind(wxEVT_SHOW, [dialog, looked](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) *looked = false;
        else OrderTabByPlace(dialog);
    });
    // A size change lays the controls out again, after this handler.
    dialog->Bind(wxEVT_SIZE, [dialog](wxSizeEvent& event) {
        event.Skip();
        dialog->CallAfter([dialog] { OrderTabByPlace(dialog); });
    });
    dialog->Bind(wxEVT_IDLE, [dialog, looked](wxIdleEvent& event) {
        event.Skip();
        if (*looked || !dialog->IsShownOnScreen()) return;
        *looked = true;
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && wxGetTopLevelParent(focus) == dialog && focus->IsShownOnScreen()) return;
        // Raising asks the display for the keyboard, which the window
        // system gives only a window with a focus of its own: its first
        // control that takes the focus, else the dialog itself. A dialog
        // made focusable while it has such controls would sit in their Tab
        // chain as a stop that no window of the program holds.
        dialog->Raise();
        for (wxWindow* child : dialog->GetChildren()) {
            if (child->IsShownOnScreen() && child->AcceptsFocusFromKeyboard()) {
                child->SetFocus();
                return;
            }
        }
        dialog->SetCanFocus(true);
        dialog->SetFocus();
    });
    dialog->Bind(wxEVT_CHAR_HOOK, [dialog, okRef, cancelRef](wxKeyEvent& event) {
        MyPopup* open = MyPopup::OpenOne();
        if (open && wxGetTopLevelParent(open) == dialog && open->ListKey(event)) return;
        if (event.GetModifiers() != wxMOD_NONE) {
            event.Skip();
            return;
        }
        switch (event.GetKeyCode()) {
        case WXK_ESCAPE:
            if (cancelRef) {
                if (Clickable(cancelRef.get())) Click(cancelRef.get());
            } else {
                dialog->Close();
            }
            return;
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (IsCommittedOnReturn(wxWindow::FindFocus())) break;
            if (okRef && Clickable(okRef.get())) Click(okRef.get());
            return;
        default: break;
        }
        event.Skip();
    });
}
