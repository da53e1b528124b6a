// What every window's edit fields do with what the user types: texts that go
// into a set file keep only what the file can hold, and a committed field
// shows what is kept from its beginning.
#pragma once
#include <wx/string.h>

#include <functional>
#include <memory>

class wxTextCtrl;

// For a field whose text goes into a set file: a double quote or line break
// typed or pasted is replaced at once as the file keeps it (KeepableSetText),
// the insertion point staying where it was, and the user is told once the
// event has passed. Returns the text the field holds.
wxString KeepSetFileTextIn(wxTextCtrl* field);

// Shows `stored` in the field when it holds other text, from its beginning
// (the sign and leading digits of a number in a narrow field), and tells
// `message` once the focus has settled when it is not empty.
void ShowKeptValue(wxTextCtrl* field, const wxString& stored, const wxString& message = wxString());

// Calls `end` when the field loses the focus, and on Return when `onReturn`,
// while `alive` holds true. A window's fields lose the focus while it is
// destroyed, after its own destructor has run: its owner clears `alive` there.
void OnFieldEditEnd(wxTextCtrl* field, std::shared_ptr<const bool> alive, std::function<void()> end,
                    bool onReturn = false);

// Scrolls a field to the beginning of its text.
void ShowFieldStart(wxTextCtrl* field);
