// Duplicating and deleting a set on disk, window-free: the files a set names,
// the copy's set file, and a delete that removes only the set's own files
// inside a direct sub-folder of the collection.
#pragma once
#include "sets/TextFiles.h"

#include <wx/string.h>

#include <vector>

// The files a set file names on any of its lines, as relative names inside
// its folder (icon, preview, maps and their objects, plates with their
// thumbnails and previews), each once. Absolute names and names that lead out
// of the folder are no files of the set.
std::vector<wxString> SetOwnFileNames(const TextLines& lines);

// Every file a set takes with it, as names inside its folder: the files it
// names that are there, and beside each object the material libraries and
// textures the object names (plain names, never a set file's name). What a
// duplicate copies and a delete removes.
struct SetFilesOnDisk
{
    std::vector<wxString> names;
    std::vector<wxString> objectFiles; // the names of `names` that an object brings, not the set itself
    std::vector<wxString> missing;     // named, but no file there
};
SetFilesOnDisk ListSetFiles(const wxString& setFolder, const wxString& setFileName, const TextLines& lines);

// The copy's lines: every line as it is, a "Name" key line replaced by
// Name = "<fileName>_copy", and one empty line at the end.
TextLines DuplicateSetText(const TextLines& lines, const wxString& fileName);

// True when both name the same existing folder (symbolic links followed).
bool IsSameFolder(const wxString& a, const wxString& b);

// Where a duplicate goes unless the user says otherwise: a new folder of the
// collection named after the set's folder, "<folder>_copy", then
// "<folder>_copy_2", "<folder>_copy_3", ... while the name is taken.
wxString DefaultDuplicateFolder(const wxString& setFolder, const wxString& collectionFolder);

// Why a copy of the set in `setFolder` may not go into `destination`: the
// set's own folder or any folder inside it, the collection folder itself, or a folder holding a set
// file of another set would mix the copy with what lies there. Empty when the
// destination is a folder of its own.
wxString DuplicateRefusal(const wxString& setFolder, const wxString& destination, const wxString& collectionFolder);

// What a duplicate into a folder writes: the copy of the set file and every
// named file that exists, each at its own name (sub-folders kept), and with
// an object the material libraries and textures it names beside itself, as
// Load Object brings them.
struct DuplicatePlan
{
    bool readable = false;          // the set file was read; nothing else is planned when not
    wxString destination;
    wxString copyPath;              // destination + the set file's name
    TextLines copyText;             // the copy's lines
    std::vector<wxString> sources;  // named files that exist
    std::vector<wxString> targets;  // where each goes
    std::vector<wxString> existing; // files (or links), the copy's path included, that would be replaced
    std::vector<wxString> blocked;  // a folder (or other non-file) where a file goes, or a file where a folder does
    std::vector<wxString> missing;  // files the set or its objects name that are not there: the copy goes without them
};
DuplicatePlan PlanDuplicate(const wxString& setFile, const wxString& destination);

// Writes the plan all or nothing: the folders it needs, the copy of the set
// file and every file. Empty when all were written; otherwise the path that
// failed (a source that could no longer be read, or a target or folder that
// could not be written), and the destination holds what it held before.
wxString CarryOutDuplicate(const DuplicatePlan& plan);

// What a delete did.
struct DeleteOutcome
{
    wxString refusal;                 // why nothing was removed; empty when it went ahead
    std::vector<wxString> notRemoved; // files of the set that stay
    bool folderRemoved = false;
};

// Removes a set: its set file and the files it takes with it (ListSetFiles),
// except a library or texture that another file of the folder names, then
// the sub-folders and the folder when that leaves them empty. Refused, with
// nothing removed, unless the set file lies directly in a folder (no link)
// that is a direct sub-folder of `collectionFolder`, and that folder holds no
// other set file.
DeleteOutcome DeleteSet(const wxString& setFile, const wxString& collectionFolder);
