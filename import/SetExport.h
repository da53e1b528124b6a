// The set the import writes: the new set's folder inside a collection, the
// chosen images in their formats, the 600 x 300 preview and the small set
// description file naming them. Free of windows; the dialog asks and tells.
#pragma once
#include "imaging/ImageHandle.h"
#include "imaging/Progress.h"
#include "import/ImportTargets.h"
#include "sets/TextFiles.h"

#include <wx/string.h>

#include <vector>

// What the export writes, and where.
struct SetExportPlan
{
    wxString setName;          // "none" when typed empty
    wxString collectionFolder;
    wxString setFolder;        // collection folder + set name
    wxString setFile;          // set folder + set name + ".ibl"
    ImportTarget icon, background, environment, reflection; // names, formats, export flags
    wxString previewName;
    double lastToneGamma = 0.0;
};

// The plan for a set named `typedName` in `collectionFolder`. False, with the
// reason in `problem`, when a name that would become a file or folder (the
// set name, the name of an exported image or the preview) is not one path
// component, so that nothing is ever written outside the collection, and when
// two of the files it writes would be one (the message names both).
bool PlanSetExport(const wxString& typedName, const wxString& collectionFolder, const ImportTarget& icon,
                   const ImportTarget& background, const ImportTarget& environment, const ImportTarget& reflection,
                   const wxString& previewName, double lastToneGamma, SetExportPlan& plan, wxString& problem);

// The collection entry at `index`; false when there is none.
bool CollectionAt(const std::vector<wxString>& folders, int index, wxString& folder);

// Paths of the files the plan writes, in writing order: icon, environment,
// background, preview, reflection (those exported), then the set file.
std::vector<wxString> PlannedFiles(const SetExportPlan& plan);
// Those of them that exist already as files (or links), which the export
// would replace.
std::vector<wxString> ExistingPlannedFiles(const SetExportPlan& plan);
// What stands in the way of the export: the set folder's path when it is no
// folder, or else every planned file's path that holds a folder (or another
// non-file). The export is refused before anything is written when any does.
std::vector<wxString> PlannedFilesInTheWay(const SetExportPlan& plan);

// What the set file names, as the writing went.
struct WrittenSet
{
    wxString setName;
    bool icon = false, preview = false, background = false, environment = false, reflection = false;
    wxString iconFile, previewFile, backgroundFile, environmentFile, reflectionFile; // relative names
    int backgroundHeight = 0, environmentHeight = 0, reflectionHeight = 0;
    double gamma = 0.0;   // written as EVgamma and REFgamma
};

// The lines of the set description file, in the file's order, written by the
// set model's writer.
TextLines ImportSetFileText(const WrittenSet& set);

// The images the export writes; the caller keeps them.
struct SetExportImages
{
    FIBITMAP* icon = nullptr;
    FIBITMAP* background = nullptr;
    FIBITMAP* environment = nullptr;
    FIBITMAP* reflection = nullptr;
};

// Makes the set folder (the collection folder must exist), writes the
// exported images, the preview made from the background and then the set
// file, replacing files of the same names, all or nothing: each file is
// written beside its target and all are put in place together. Stops at the
// first failure and returns false with `failure` saying what could not be
// written; the set folder then holds what it held before (a folder the
// export made is removed). `lastWritten` receives the path of the last
// image written once the set is complete; the progress moves through each
// file's share of the bar as the file is written.
bool WriteSetExport(const SetExportPlan& plan, const SetExportImages& images, wxString& failure,
                    wxString* lastWritten = nullptr, ProgressSink* progress = nullptr);
