// What every window's edit fields do with what the user types: texts that go
// into a set file keep only what the file can hold, and a committed field
// shows what is kept from its beginning.
#pragma once
#include "widgets/UiServices.h"

#include <wx/string.h>

#include <functional>
#include <memory>

class wxTextCtrl;

// For a field whose text goes into a set file: a double quote or line break
// typed or pasted is replaced at once as the file keeps it (KeepableSetText),
// the caret staying after it. No box opens while the user types: the user is
// told once, when the edit ends (the field loses the focus or takes Return).
// Returns the text the field holds.
wxString KeepSetFileTextIn(wxTextCtrl* field);

// Tells `text` above the field's window once the focus has settled and no
// modal dialog the field does not belong to runs (a message waits for the end
// of a file chooser opened from the field's window). Dropped when the field
// is destroyed first; nothing for an empty text.
void TellAboutField(wxWindow* field, MessageKind kind, const wxString& text);

// Shows `stored` in the field when it holds other text, from its beginning
// (the sign and leading digits of a number in a narrow field), and tells
// `message` as an error through TellAboutField when it is not empty.
void ShowKeptValue(wxTextCtrl* field, const wxString& stored, const wxString& message = wxString());

// Calls `end` when the field loses the focus, and on Return when `onReturn`,
// while `alive` holds true. A window's fields lose the focus while it is
// destroyed, after its own destructor has run: its owner clears `alive` there.
void OnFieldEditEnd(wxTextCtrl* field, std::shared_ptr<const bool> alive, std::function<void()> end,
                    bool onReturn = false);

// Scrolls a field to the beginning of its text.
void ShowFieldStart(wxTextCtrl* field);
