// The area-light export: the OBJ and MTL texts of one textured quad per
// light on the unit sphere, the files' names from the path the user chose,
// and the writing of both files and the lights' EXR textures.
#pragma once
#include "imaging/FreeImageInclude.h"
#include "imaging/LightDetection.h"

#include <wx/string.h>

#include <vector>

// The files of one export: the OBJ and MTL paths, the MTL's name as the OBJ
// file names it (no folder, no extension) and the folder of the textures.
struct AreaLightFiles
{
    wxString objPath;
    wxString mtlPath;
    wxString mtlName;
    wxString folder;
};

// A chosen path that ends in ".obj", in any case, is the OBJ file and its MTL
// file takes the place of that extension; any other path gets ".obj" and
// ".mtl" appended. Only the file name's own extension counts, never a dot in
// the folders above it.
AreaLightFiles AreaLightFileNames(const wxString& chosenPath);

// "test_<i>.exr": a texture's file name inside the export's folder.
wxString AreaLightTextureName(int index);

struct AreaLightTexts
{
    std::vector<wxString> obj;
    std::vector<wxString> mtl;
};

// The lines of both files for the planes of a `width` x `height` map: after
// the heads, per plane i the object "LightPlane_i" with its four corners on
// the unit sphere (y up, latitude from the top), texture corners, material
// "Material_i" and one face, and in the MTL the material with its texture.
AreaLightTexts BuildAreaLightTexts(const std::vector<AreaLightPlane>& planes, int width, int height,
                                   const wxString& mtlName);

// The paths of the export's files that exist already (OBJ, MTL, textures of
// `count` lights).
std::vector<wxString> ExistingAreaLightFiles(const AreaLightFiles& files, int count);

// Writes the OBJ and MTL files (UTF-8, CR LF) and the textures of the planes
// cut from `image` (float RGB) as OpenEXR, all or nothing: every file is
// written beside its target and all are put in place together. False, with
// every file as it was, the path that failed in `failed` and the system's
// error of that step in `error` (errno, 0 for none), when any of them could
// not be written.
bool WriteAreaLightFiles(FIBITMAP* image, const std::vector<AreaLightPlane>& planes, const AreaLightFiles& files,
                         wxString* failed = nullptr, int* error = nullptr);
