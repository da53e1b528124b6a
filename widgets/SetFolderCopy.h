// Files the user picks from anywhere, brought into the set's folder: the set
// keeps only their bare names, so a file from elsewhere is copied in first.
#pragma once
#include "sets/Paths.h"

#include <wx/string.h>

class wxWindow;

enum class BringOutcome {
    Ready,    // `path` is the file to use, inside `folder` unless the folder is empty
    Declined, // a file of that name lies in the folder and the user kept it
    Failed,   // no name, or the copy could not be written (an old file stays as it was)
};

// `name` becomes the chosen file's name as the set file holds it
// (SetFileKeptName); a file from another folder, or one in `folder` under a
// name the set cannot hold, is copied to `folder` under that name (asking
// before it replaces one there) and `path` names the copy. An empty folder
// (no set folder yet) leaves the file where it lies.
BringOutcome BringIntoFolder(wxWindow* parent, const wxString& folder, const wxString& chosen, wxString& path,
                             wxString& name);
