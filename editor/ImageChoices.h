// The question the main window's image commands ask before they replace a
// file of the set's folder, replaceable so that tests can answer it.
#pragma once
#include <wx/string.h>

#include <functional>

class wxWindow;

// True when the existing file at `path` may be replaced.
using ReplaceQuestion = std::function<bool(wxWindow* parent, const wxString& path)>;

// A Yes / No message box naming the file; No is the default.
bool AskToReplace(wxWindow* parent, const wxString& path);

// Puts another answer in place of the message box (tests do); an empty
// function brings the message box back.
void SetReplaceQuestion(ReplaceQuestion question);
