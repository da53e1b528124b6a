// The files an object names beside itself: the material libraries of an OBJ
// file and the textures of a material library, which go with the object when
// it is brought into a set's folder.
#pragma once
#include "sets/TextFiles.h"

#include <wx/string.h>

#include <vector>

// The names on the "mtllib" lines of an OBJ file, in order and each once.
// Only plain names count (one path component, no "\"): a library elsewhere is
// no file beside the object. The other names, each once, go to `withPath`.
std::vector<wxString> ObjMaterialLibraries(const TextLines& obj, std::vector<wxString>* withPath = nullptr);

// The texture names of a material library: the name after the options on each
// "map_..." line and on the "bump", "disp", "decal" and "refl" lines (keywords
// in any case), in order and each once, plain names only as above.
std::vector<wxString> MtlTextureFiles(const TextLines& mtl, std::vector<wxString>* withPath = nullptr);

// The "mtllib" lines of the OBJ file at `path`, read in pieces so that a large
// object is not decoded whole. False when the file cannot be read.
bool ReadObjMaterialLines(const wxString& path, TextLines& lines);

// A file the open set names, and what it is in the set ("the background map").
struct SetOwnFile
{
    wxString name;
    wxString role;
};

// Everything bringing the object at `objectPath` into `setFolder` would
// write, worked out before anything is: the object, the libraries it names
// beside itself and their textures beside it, each name once.
struct ObjectBringPlan
{
    std::vector<wxString> sources; // the object first
    std::vector<wxString> names;   // each one's name in the set folder
    // Names of files in the set folder that the copies would replace (a file
    // already there, the same file, is taken as it is).
    std::vector<wxString> replaced;
    // Library and texture names that are not brought: a name holding a path,
    // and a name of a set file (`setFileName` or any ".ibl" or ".sdr" name),
    // which no object may replace or add beside the set's own.
    std::vector<wxString> withPath;
    std::vector<wxString> setFileNames;
    // Libraries and textures named that are no file beside the object (none
    // there, a folder, a FIFO or another special file).
    std::vector<wxString> missing;
    // Material libraries the object names that are not brought (missing, with
    // a path, or named like a set file): the object would point at a file the
    // set's folder does not have, so it may not be brought at all.
    std::vector<wxString> librariesLeft;
    bool objectIsSetFile = false; // the object's own name is such a name: nothing may be brought
    // Files of the plan named like a file the set itself names (its maps,
    // icon, preview, plates, objects): the object may not be brought at all.
    std::vector<SetOwnFile> ownFiles;
};

ObjectBringPlan PlanObjectBring(const wxString& objectPath, const wxString& setFolder, const wxString& setFileName,
                                const std::vector<SetOwnFile>& ownFiles = {});

// Copies the plan's files into `setFolder`, all or nothing: each is written
// beside its target first and all are put in place only once every one was
// written. The name of the file that failed (every file of the folder then
// is as it was), or empty when all were brought.
wxString BringObjectFiles(const ObjectBringPlan& plan, const wxString& setFolder);
