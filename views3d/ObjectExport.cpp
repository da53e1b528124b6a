// The object mesh and its OBJ/MTL texts. Angles, their sines and cosines, and
// the texture terms S / w, s, s(1 - S), s^4(1 - S), A and B are single
// precision, as the preview has always drawn them; the rest is double.
#include "views3d/ObjectExport.h"

#include "imaging/AtomicFile.h"
#include "sets/Paths.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <cmath>

// Turns the three numbers of a shape into a grid of dome and ground points, and that grid into the
// text of an OBJ file and its MTL file. ObjectMesh is the single source of the geometry:
// ObjectFileLines numbers its points in the order they come, so a change of row or column order
// must reach the face indices too. CheckObjectName judges a name before anything is written;
// WriteObjectFiles repeats only part of those tests, so the set's own files rely on the caller's
// check. Nothing is kept between calls, and the message functions give an empty text for success.
std::vector<ObjectMeshPoint> ObjectMesh(const ObjectShape& shape)
{
    const int n = kObjectMeshCells;
    const int w = n / 2;
    double S = shape.slide;
    // Above 1 the horizon would take a negative v; 0 stands for a sliver.
    if (!(S <= 1.0)) S = 1.0;
    // NaN fails the test above and is 1 by now, so only zero and negative values are left to lift
    // here. With S at 0 the whole dome would share v 1.
    if (!(S > 0.0)) S = 0.0001;
    const double H = shape.bulge;
    const double X = shape.persp;
    const float slidePerRow = float(S / w);

    std::vector<ObjectMeshPoint> mesh;
    mesh.reserve(size_t(n + 1) * size_t(n + 1));
    for (int i = 0; i <= n; ++i) {
        const float t = float(M_PI * i / n);
        const float st = std::sin(t), ct = std::cos(t);
        double v;
        if (i <= w) {
            // Equal steps down the image: S 0.5 gives 0.015625 a row, so the zenith has v 1 and
            // row 32, the horizon, 0.5.
            v = 1.0 - i * slidePerRow;
        } else {
            const float s = float(double(i - w) / w);
            // A falls evenly, B slowly at first. Both leave the horizon at 1 - S and reach 0 at
            // the centre, so X can blend them without opening a seam. Row 48 has s 0.5: with S
            // 0.5, A is 0.25 and B is 0.46875.
            const float A = float(1.0 - (S + float(s * (1.0 - S))));
            const float B = float(1.0 - (S + float(std::pow(s, 4.0) * (1.0 - S))));
            v = (1.0 - X) * A + X * B;
        }
        // Floating-point: the ground radius falls from 1 at the horizon to 0.
        const double a = 1.0 - double(i - w) / w;
        // The squared sine is also 1 at the horizon and 0 at the centre, so H moves only the rings
        // between: at H 1, row 40 goes from 0.75 to about 0.854 and row 56 from 0.25 to about
        // 0.146.
        const double r = a * (1.0 - H) + H * double(st) * double(st);
        for (int j = 0; j <= n; ++j) {
            const float p = float(2.0 * M_PI * j / n);
            const float sp = std::sin(p), cp = std::cos(p);
            ObjectMeshPoint point;
            // Unlike for v, the horizon row belongs to the ground here: its z is then exactly 0,
            // not the rounded cosine of a quarter turn.
            if (i < w) {
                point.x = double(st * cp);
                point.y = double(st * sp);
                point.z = double(ct);
            } else {
                point.x = r * cp;
                point.y = r * sp;
                point.z = 0.0;
            }
            point.u = double(j) / n;
            point.v = v;
            mesh.push_back(point);
        }
    }
    return mesh;
}

wxString StripExtension(const wxString& fileName)
{
    // Only the last dot counts, so "a.b.tif" gives "a.b"; a leading dot stays, as cutting there
    // would leave an empty name.
    const size_t dot = fileName.rfind('.');
    if (dot == wxString::npos || dot == 0) return fileName;
    return fileName.substr(0, dot);
}

wxString DefaultObjectName(const wxString& mapFile) { return StripExtension(mapFile) + "_OBJ.obj"; }

wxString MaterialFileName(const wxString& objectName) { return StripExtension(objectName) + ".mtl"; }

ObjectNameCheck CheckObjectName(const wxString& objectName, const std::vector<wxString>& setFiles)
{
    const wxString material = MaterialFileName(objectName);
    if (!IsSinglePathComponent(objectName) || !IsSinglePathComponent(material))
        return ObjectNameCheck::NotOneComponent;
    if (HoldsBlankOrQuote(objectName)) return ObjectNameCheck::BlankOrQuote;
    // Met by a name that already ends in ".mtl": "sky.mtl" has "sky.mtl" as its material.
    if (material == objectName) return ObjectNameCheck::SameAsMaterial;
    // The material is compared too, because "sky.obj" also writes "sky.mtl".
    for (const wxString& file : setFiles)
        if (!file.empty() && (file == objectName || file == material)) return ObjectNameCheck::SetFile;
    return ObjectNameCheck::Usable;
}

wxString ObjectNameMessage(ObjectNameCheck check, const wxString& objectName)
{
    switch (check) {
    case ObjectNameCheck::Usable: break;
    case ObjectNameCheck::NotOneComponent:
        return wxString::Format("\"%s\" is not a file name of the set's folder: the object name must be a "
                                "name without a folder.",
                                objectName);
    case ObjectNameCheck::SetFile:
        return wxString::Format("The object \"%s\" and its material \"%s\" must not replace one of the set's own "
                                "files: choose another object name.",
                                objectName, MaterialFileName(objectName));
    case ObjectNameCheck::BlankOrQuote:
        return wxString::Format("\"%s\" holds a blank or a double quote, which the object's files cannot name it "
                                "by: choose a name without them (an underscore for a blank).",
                                objectName);
    case ObjectNameCheck::SameAsMaterial:
        return wxString::Format("The object \"%s\" would be its own material file: choose another object name.",
                                objectName);
    }
    return wxString();
}

std::vector<wxString> ObjectFileLines(const wxString& objectName, const ObjectShape& shape)
{
    const int n = kObjectMeshCells;
    const std::vector<ObjectMeshPoint> mesh = ObjectMesh(shape);
    std::vector<wxString> lines;
    // Room for 4225 "v" lines, 4225 "vt" lines, 4096 faces and the few lines around them, so the
    // list never regrows.
    lines.reserve(mesh.size() * 2 + size_t(n) * n + 6);
    lines.push_back("# Lanterra 1.2: export map as object");
    lines.push_back("mtllib " + MaterialFileName(objectName));
    // The file's frame has its second axis up.
    for (const ObjectMeshPoint& p : mesh)
        lines.push_back("v " + DecimalText(p.x) + " " + DecimalText(p.z) + " " + DecimalText(p.y) + " ");
    for (const ObjectMeshPoint& p : mesh) lines.push_back("vt " + DecimalText(p.u) + " " + DecimalText(p.v) + " ");
    lines.push_back("usemtl OBSphere");
    lines.push_back("s 1");
    // OBJ counts from 1. Positions and texture coordinates were written in the same order, so one
    // number serves both: the first face reads "f 66/66 67/67 2/2 1/1".
    const auto idx = [n](int i, int j) { return i * (n + 1) + j + 1; };
    for (int i = 0; i < n; ++i) {
        if (i == n / 2) lines.push_back("usemtl OBGround");
        for (int j = 0; j < n; ++j) {
            // The reverse of the preview's corner order. Swapping two axes above mirrors the frame
            // and flips the winding; the reversal keeps the cells counterclockwise as seen from
            // inside the dome.
            const int c[4] = {idx(i + 1, j), idx(i + 1, j + 1), idx(i, j + 1), idx(i, j)};
            lines.push_back(wxString::Format("f %d/%d %d/%d %d/%d %d/%d", c[0], c[0], c[1], c[1], c[2], c[2], c[3],
                                             c[3]));
        }
    }
    return lines;
}

std::vector<wxString> MaterialFileLines(const wxString& mapFile)
{
    std::vector<wxString> lines;
    lines.push_back("# Lanterra 1.2: export map as object");
    // These names must match the "usemtl" lines of ObjectFileLines, or the faces find no material.
    for (const char* material : {"OBSphere", "OBGround"}) {
        lines.push_back(wxString("newmtl ") + material);
        // Diffuse and specular are zero and the map goes on the ambient term, so lamps in a scene
        // add no shading to the picture.
        for (const char* line :
             {"Ns 96.0", "Ka 1.000000 1.000000 1.000000", "Ke 1.000000 1.000000 1.000000",
              "Kd 0.00000 0.00000 0.00000", "Ks 0.000000 0.000000 0.000000", "Ki 1.000000 1.000000 1.000000",
              "Ni 1.000000", "d 1.000000", "Tr 0", "Tf 1 1 1", "illum 1"})
            lines.push_back(line);
        // Both materials take the map itself, which lies beside the object.
        lines.push_back("map_Ka ./" + mapFile);
        if (material == std::string("OBSphere")) lines.push_back(wxString());
    }
    return lines;
}

ObjectFilesWritten WriteObjectFiles(const wxString& folder, const wxString& objectName, const wxString& mapFile,
                                    const ObjectShape& shape)
{
    const wxString material = MaterialFileName(objectName);
    // Keeps both targets inside the folder and apart from each other. A refused name gives the
    // same None as a failed write.
    if (!IsSinglePathComponent(objectName) || !IsSinglePathComponent(material) || material == objectName)
        return ObjectFilesWritten::None;
    // Both files or neither: an object without its material would show no map.
    FileBatch batch;
    WriteTextFile(batch, JoinPath(folder, material), TextLines(MaterialFileLines(mapFile)));
    WriteTextFile(batch, JoinPath(folder, objectName), TextLines(ObjectFileLines(objectName, shape)));
    return batch.Commit() ? ObjectFilesWritten::Both : ObjectFilesWritten::None;
}

wxString ObjectWriteMessage(ObjectFilesWritten written, const wxString& folder, const wxString& objectName)
{
    const wxString object = JoinPath(folder, objectName);
    switch (written) {
    case ObjectFilesWritten::None:
        return wxString::Format("The object could not be written to\n%s\n\nFiles already there were left as they "
                                "were.",
                                object);
    case ObjectFilesWritten::Both: break;
    }
    return wxString();
}
