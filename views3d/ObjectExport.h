// A map as an object: the dome-and-ground mesh that the object preview draws
// and the export writes, the Wavefront OBJ and MTL texts, and the names of
// the two files.
#pragma once
#include <wx/string.h>

#include <vector>

// Cells around and rows from the zenith to the ground centre; the horizon is
// row kObjectMeshCells / 2.
constexpr int kObjectMeshCells = 64;

// One grid point, third axis up, on the unit dome or the ground disc, with
// its texture coordinates.
struct ObjectMeshPoint
{
    double x, y, z;
    double u, v;
};

// How the map lies on the mesh: the dome takes the top `slide` of the image
// (limited to 0..1, 0 taken as 0.0001), the ground the rest; `bulge` 0
// spaces the ground rings evenly, 1 crowds them towards the horizon;
// `persp` 0 maps the ground linearly, 1 squeezes it towards the horizon.
struct ObjectShape
{
    double slide = 0.5;
    double bulge = 0.0;
    double persp = 0.0;
};

// The (n + 1) x (n + 1) grid points, row i (0 zenith .. n ground centre)
// outer, column j inner; column n lies on column 0 and carries the texture's
// other edge.
std::vector<ObjectMeshPoint> ObjectMesh(const ObjectShape& shape);

// A file name without its extension: up to its last dot, when that dot is not
// the first character ("sky.tiff" gives "sky", "abc" stays "abc").
wxString StripExtension(const wxString& fileName);
// "<map name without extension>_OBJ.obj".
wxString DefaultObjectName(const wxString& mapFile);
// The material file of an object file: its name without extension + ".mtl".
wxString MaterialFileName(const wxString& objectName);

// Why an object name cannot be used for the export.
enum class ObjectNameCheck {
    Usable,
    NotOneComponent, // empty, a folder part, "." or ".."
    SetFile,         // the object or its material would replace one of `setFiles`
    SameAsMaterial,  // the object and its material would be one file
    BlankOrQuote,    // a blank or double quote, which OBJ lines and set files cannot hold in a name
};
ObjectNameCheck CheckObjectName(const wxString& objectName, const std::vector<wxString>& setFiles);
// The message that tells the user about a check that failed.
wxString ObjectNameMessage(ObjectNameCheck check, const wxString& objectName);

// The lines of the two files, without line ends. Numbers have six decimals
// and "." whatever the locale; vertex lines use a frame whose second axis is
// up and end with a blank.
std::vector<wxString> ObjectFileLines(const wxString& objectName, const ObjectShape& shape);
std::vector<wxString> MaterialFileLines(const wxString& mapFile);

// What an export wrote: both files or neither.
enum class ObjectFilesWritten { None, Both };

// Writes the object `objectName` and its material into `folder` (UTF-8,
// CR LF), both or neither: each is written beside its target and both are
// put in place together, so a failure leaves the files there as they were.
ObjectFilesWritten WriteObjectFiles(const wxString& folder, const wxString& objectName, const wxString& mapFile,
                                    const ObjectShape& shape);
// The message that tells the user about an export that wrote nothing.
wxString ObjectWriteMessage(ObjectFilesWritten written, const wxString& folder, const wxString& objectName);
