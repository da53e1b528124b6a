// What the set browser knows about each set of a collection, and the scan that
// finds the sets and reads their files. Window-free: folders and lines only.
#pragma once
#include "sets/TextFiles.h"

#include <wx/string.h>

#include <vector>

// One set file found in a collection. A folder holding an .ibl and an .sdr
// file gives two summaries with the same setFolder.
struct SetSummary
{
    wxString setFolder; // collection folder + separator + sub-folder name
    wxString setFile;   // setFolder + separator + set file name
    // setFolder joined with the file key's value; empty when the key is
    // missing or its value is not one name inside the set folder.
    wxString iconFile;
    wxString previewFile;
    wxString backgroundFile;
    wxString environmentFile;
    wxString reflectionFile;
    wxString setName = " ";
    wxString setAuthor = " ";
    wxString setComment = " ";
    wxString setLocation;
    double latitude = 0.0;
    double longitude = 0.0;
    // Projection code minus 1, truncated toward zero; -1 without a code.
    int backgroundMap = -1;
    int environmentMap = -1;
    int reflectionMap = -1;
    // 1 when the key names a file inside the set folder (and, after
    // KeepExistingFiles, that file exists).
    int hasIcon = 0;
    int hasPreview = 0;
    int hasBackground = 0;
    int hasEnvironment = 0;
    int hasReflection = 0;
};

// Reads a set file's lines into a summary through the set file's parser: a
// key counts only as a line's own key, and the first line with a key gives
// its value, in whatever section it stands.
SetSummary ReadSetSummary(const TextLines& lines, const wxString& setFolder, const wxString& setFile);

// Clears the has-flag of every named file that is not an existing file.
void KeepExistingFiles(SetSummary& summary);

// One set file of a collection.
struct CollectionEntry
{
    wxString setFolder;
    wxString setFile;
};

// The set files of a collection: in every direct sub-folder (all names, hidden
// ones excepted, sorted) the first ".ibl" file and then the first ".sdr" file
// by name, extensions in any case, each a regular file or a link to one.
// Nothing for a folder that does not exist or cannot be listed; an empty
// folder name lists nothing either.
std::vector<CollectionEntry> ListCollection(const wxString& collectionFolder);

// ListCollection, each set file read (an unreadable one gives the defaults)
// and its files checked for existence.
std::vector<SetSummary> ScanCollectionFolder(const wxString& collectionFolder);
