// The files an object names beside itself: the material libraries of an OBJ
// file and the textures of a material library, which go with the object when
// it is brought into a set's folder.
#pragma once
#include "sets/TextFiles.h"

#include <wx/string.h>

#include <vector>

// The names on the "mtllib" lines of an OBJ file, in order and each once.
// Only plain names count (one path component, no "\"): a library elsewhere is
// no file beside the object.
std::vector<wxString> ObjMaterialLibraries(const TextLines& obj);

// The texture names of a material library: the name after the options on each
// "map_..." line and on the "bump", "disp", "decal" and "refl" lines (keywords
// in any case), in order and each once, plain names only as above.
std::vector<wxString> MtlTextureFiles(const TextLines& mtl);

// The "mtllib" lines of the OBJ file at `path`, read in pieces so that a large
// object is not decoded whole. False when the file cannot be read.
bool ReadObjMaterialLines(const wxString& path, TextLines& lines);
