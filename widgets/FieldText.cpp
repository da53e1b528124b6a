// Edit fields: set-file texts, kept values, their beginning and what the
// user is told once an edit ends.
#include "widgets/FieldText.h"

#include "sets/ValueParsers.h"
#include "widgets/UiServices.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

// The toolkit's calls used here, as its C libraries export them (their
// development headers are not part of the build).
extern "C" {
struct _GtkWindow;
GtkWidget* gtk_window_get_focus(_GtkWindow* window);
int gtk_window_is_active(_GtkWindow* window);
int gtk_window_has_toplevel_focus(_GtkWindow* window);
int gtk_widget_is_ancestor(GtkWidget* widget, GtkWidget* ancestor);
}

namespace {

// The modal dialogs running now, the innermost last. A message that belongs
// to a window waits while a dialog it does not belong to runs (a file
// chooser opened while a field held a text it could not keep).
std::vector<wxDialog*> g_modalDialogs;

struct PendingTell
{
    wxWeakRef<wxWindow> owner;
    MessageKind kind;
    wxString text;
};
std::vector<PendingTell> g_waiting;

void TellNowOrWait(const PendingTell& tell);

class ModalStack : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        g_modalDialogs.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        for (auto it = g_modalDialogs.end(); it != g_modalDialogs.begin();)
            if (*--it == dialog) {
                g_modalDialogs.erase(it);
                break;
            }
        if (g_waiting.empty() || !wxTheApp) return;
        // After the dialog's loop has handed back to the one below it.
        wxTheApp->CallAfter([] {
            std::vector<PendingTell> waiting;
            waiting.swap(g_waiting);
            for (const PendingTell& tell : waiting) TellNowOrWait(tell);
        });
    }
};

struct ModalStacking
{
    ModalStack hook;
    ModalStacking() { hook.Register(); }
    ~ModalStacking() { hook.Unregister(); }
} g_modalStacking;

void TellNowOrWait(const PendingTell& tell)
{
    if (!tell.owner || tell.owner->IsBeingDeleted()) return;
    wxWindow* top = wxGetTopLevelParent(tell.owner);
    if (!g_modalDialogs.empty() && g_modalDialogs.back() != top) {
        g_waiting.push_back(tell);
        return;
    }
    if (tell.kind == MessageKind::Error)
        ShowError(top, tell.text, "Qavel");
    else
        ShowInformation(top, tell.text, "Qavel");
}

// What a field replaced since its edit began, told when the edit ends.
struct KeptTextNotice : wxClientData
{
    bool quote = false;
    bool lineBreak = false;
};

void TellKeptText(wxTextCtrl* field)
{
    auto* notice = static_cast<KeptTextNotice*>(field->GetClientObject());
    if (!notice || (!notice->quote && !notice->lineBreak)) return;
    wxString told;
    if (notice->quote)
        told += wxString::FromUTF8("A set file cannot keep a double quote in a text: it is kept as \u201C or \u201D.");
    if (notice->lineBreak)
        told += wxString(told.empty() ? "" : "\n") + "A set file cannot keep a line break in a text: it is kept as a blank.";
    notice->quote = notice->lineBreak = false;
    TellAboutField(field, MessageKind::Information, told);
}

} // namespace

void TellAboutField(wxWindow* field, MessageKind kind, const wxString& text)
{
    if (text.empty()) return;
    PendingTell tell{field, kind, text};
    field->CallAfter([tell] { TellNowOrWait(tell); });
}

wxString KeepSetFileTextIn(wxTextCtrl* field)
{
    const wxString text = field->GetValue();
    if (!HoldsUnkeepableSetText(text)) return text;
    auto* notice = static_cast<KeptTextNotice*>(field->GetClientObject());
    if (!notice) {
        notice = new KeptTextNotice;
        field->SetClientObject(notice);
        field->Bind(wxEVT_KILL_FOCUS, [field](wxFocusEvent& event) {
            event.Skip();
            TellKeptText(field);
        });
        field->Bind(wxEVT_TEXT_ENTER, [field](wxCommandEvent& event) {
            event.Skip();
            TellKeptText(field);
        });
    }
    notice->quote = notice->quote || text.find('"') != wxString::npos;
    notice->lineBreak = notice->lineBreak || text.find_first_of("\r\n") != wxString::npos;
    const wxString kept = KeepableTypedText(text);
    // The caret stays after what was typed: a CR LF pasted is one blank.
    const long at = field->GetInsertionPoint();
    const long lost = long(text.length()) - long(kept.length());
    field->ChangeValue(kept);
    field->SetInsertionPoint(std::clamp<long>(at - lost, 0, long(kept.length())));
    return kept;
}

// Whether the field stays its window's focus while the window itself lost
// the keyboard (another window, a chooser, the pointer leaving a bare
// display): the window gives it back with its caret and selection.
static bool KeepsItsWindowsFocus(wxTextCtrl* field)
{
    wxWindow* top = wxGetTopLevelParent(field);
    if (!top || !top->GetHandle() || !field->GetHandle()) return false;
    auto* window = reinterpret_cast<_GtkWindow*>(top->GetHandle());
    GtkWidget* focus = gtk_window_get_focus(window);
    const bool windowLostIt = !gtk_window_has_toplevel_focus(window) || !gtk_window_is_active(window);
    return windowLostIt && focus &&
           (focus == field->GetHandle() || gtk_widget_is_ancestor(focus, field->GetHandle()));
}

void ShowFieldStart(wxTextCtrl* field)
{
    if (KeepsItsWindowsFocus(field)) return;
    // GTK scrolls an entry to its insertion point.
    field->SetInsertionPoint(0);
    field->ShowPosition(0);
}

void ShowKeptValue(wxTextCtrl* field, const wxString& stored, const wxString& message)
{
    if (field->GetValue() != stored) field->ChangeValue(stored);
    ShowFieldStart(field);
    if (!message.empty()) TellAboutField(field, MessageKind::Error, message);
}

void OnFieldEditEnd(wxTextCtrl* field, std::shared_ptr<const bool> alive, std::function<void()> end, bool onReturn)
{
    field->Bind(wxEVT_KILL_FOCUS, [alive, end](wxFocusEvent& event) {
        event.Skip();
        if (*alive) end();
    });
    if (!onReturn) return;
    field->Bind(wxEVT_TEXT_ENTER, [alive, end](wxCommandEvent& event) {
        event.Skip();
        if (*alive) end();
    });
}
