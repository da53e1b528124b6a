// Edit fields: set-file texts, kept values and their beginning.
#include "widgets/FieldText.h"

#include "sets/ValueParsers.h"
#include "widgets/UiServices.h"

#include <wx/textctrl.h>

wxString KeepSetFileTextIn(wxTextCtrl* field)
{
    const wxString text = field->GetValue();
    if (!HoldsUnkeepableSetText(text)) return text;
    const bool quote = text.find('"') != wxString::npos;
    const bool lineBreak = text.find_first_of("\r\n") != wxString::npos;
    const wxString kept = KeepableSetText(text);
    const long at = field->GetInsertionPoint();
    field->ChangeValue(kept);
    field->SetInsertionPoint(std::min<long>(at, long(kept.length())));
    wxString told;
    if (quote) told += wxString::FromUTF8("A set file cannot keep a double quote in a text: it is kept as \u201C or \u201D.");
    if (lineBreak) told += wxString(told.empty() ? "" : "\n") + "A set file cannot keep a line break in a text: it is kept as a blank.";
    field->CallAfter([field, told] { ShowInformation(wxGetTopLevelParent(field), told, "Qavel"); });
    return kept;
}

void ShowFieldStart(wxTextCtrl* field)
{
    // GTK scrolls an entry to its insertion point.
    field->SetInsertionPoint(0);
    field->ShowPosition(0);
}

void ShowKeptValue(wxTextCtrl* field, const wxString& stored, const wxString& message)
{
    if (field->GetValue() != stored) field->ChangeValue(stored);
    ShowFieldStart(field);
    if (message.empty()) return;
    field->CallAfter([field, message] { ShowError(wxGetTopLevelParent(field), message, "Qavel"); });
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
