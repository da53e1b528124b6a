// OBJ and MTL texts, names and files of the area-light export.
#include "lights/AreaLightExport.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "sets/Paths.h"
#include "sets/TextFiles.h"
#include "sets/ValueParsers.h"

#include <wx/filefn.h>

#include <cmath>

namespace {

// Turns light planes into an OBJ with one textured quad per plane, an MTL with one material per
// quad, and an EXR texture for each. AreaLightFileNames derives the paths, and
// ExistingAreaLightFiles finds those already on disk. WriteAreaLightFiles builds the texts from
// the image's own size, then puts texts and textures into one FileBatch. A plane's index ties its
// parts together: object, material, vertex numbers and texture name all come from it.
const char* const kHead = "# Lanterra 1.2: export Lights as area objs";
const double kPi = 3.14159265358979323846;

// The point of pixel corner (x, y) on the unit sphere.
wxString VertexLine(int x, int y, int width, int height)
{
    // x runs once round the sphere over the width, y from the top pole to the bottom one over the
    // height. In a 400 x 200 map the corner (0, 100) has theta 0 and phi pi/2, which gives (-1, 0,
    // 0); (100, 100) gives (0, 0, 1), up to rounding. x equal to the width meets x = 0 again, so a
    // plane may end at the right edge.
    const double theta = 2.0 * kPi * x / width;
    const double phi = kPi * y / height;
    return "v " + DecimalText(-std::cos(theta) * std::sin(phi)) + " " + DecimalText(std::cos(phi)) + " " +
           DecimalText(std::sin(theta) * std::sin(phi)) + " ";
}

} // namespace

AreaLightFiles AreaLightFileNames(const wxString& chosenPath)
{
    AreaLightFiles files;
    const size_t slash = chosenPath.rfind('/');
    const wxString fileName = slash == wxString::npos ? chosenPath : chosenPath.substr(slash + 1);
    files.folder = slash == wxString::npos ? wxString() : chosenPath.substr(0, slash);
    // "x.obj" names its OBJ; a bare ".obj" is a name without extension.
    wxString base = chosenPath;
    wxString baseName = fileName;
    // Longer than 4, so that a name is left over. "/a/b.c/Room.OBJ" stays the OBJ path as typed
    // and gives "/a/b.c/Room.mtl"; "room.v2" gives "room.v2.obj" and "room.v2.mtl"; ".obj" gives
    // ".obj.obj".
    if (fileName.length() > 4 && fileName.Right(4).Lower() == ".obj") {
        base = chosenPath.Left(chosenPath.length() - 4);
        baseName = fileName.Left(fileName.length() - 4);
        files.objPath = chosenPath;
    } else {
        files.objPath = chosenPath + ".obj";
    }
    files.mtlPath = base + ".mtl";
    files.mtlName = baseName;
    return files;
}

wxString AreaLightTextureName(int index) { return wxString::Format("test_%d.exr", index); }

AreaLightTexts BuildAreaLightTexts(const std::vector<AreaLightPlane>& planes, int width, int height,
                                   const wxString& mtlName)
{
    AreaLightTexts texts;
    texts.obj.push_back(kHead);
    texts.obj.push_back("mtllib " + mtlName + ".mtl");
    texts.mtl.push_back(kHead);
    // VertexLine divides by both sizes; without them the texts stay at their heads.
    if (width <= 0 || height <= 0) return texts;
    for (size_t n = 0; n < planes.size(); ++n) {
        const int i = static_cast<int>(n);
        const AreaLightPlane& p = planes[n];
        const int x1 = p.x0 + p.dx, y1 = p.y0 + p.dy;
        std::vector<wxString>& obj = texts.obj;
        obj.push_back(wxString::Format("o LightPlane_%d", i));
        obj.push_back(VertexLine(p.x0, p.y0, width, height));
        obj.push_back(VertexLine(x1, p.y0, width, height));
        obj.push_back(VertexLine(x1, y1, width, height));
        obj.push_back(VertexLine(p.x0, y1, width, height));
        obj.push_back("vt 0.000000 0.000000");
        obj.push_back("vt 1.000000 0.000000");
        obj.push_back("vt 1.000000 1.000000");
        obj.push_back("vt 0.000000 1.000000");
        obj.push_back(wxString::Format("usemtl Material_%d", i));
        // OBJ numbers vertices from 1 through the whole file, not per object. With four corners a
        // plane, plane 1 has v = 4 and its face uses 5 to 8. Texture corners are written in step,
        // so both numbers of a pair are equal.
        const int v = 4 * i;
        obj.push_back(wxString::Format("f %d/%d %d/%d %d/%d %d/%d", v + 1, v + 1, v + 2, v + 2, v + 3, v + 3, v + 4,
                                       v + 4));

        std::vector<wxString>& mtl = texts.mtl;
        mtl.push_back(wxString::Format("newmtl Material_%d", i));
        mtl.push_back("Ns 96.078431");
        mtl.push_back("Ka 0.000000 0.000000 0.000000");
        mtl.push_back("Ke 1.000000 1.000000 1.000000");
        mtl.push_back("Kd 0.00000 0.00000 0.00000");
        mtl.push_back("Ks 0.000000 0.000000 0.000000");
        mtl.push_back("Ki 1.000000 1.000000 1.000000");
        mtl.push_back("Ni 1.000000");
        mtl.push_back("d 1.000000");
        mtl.push_back("illum 2");
        // Relative to the MTL, so the textures have to lie in the same folder as that file.
        mtl.push_back("map_Ka ./" + AreaLightTextureName(i));
    }
    return texts;
}

std::vector<wxString> ExistingAreaLightFiles(const AreaLightFiles& files, int count)
{
    std::vector<wxString> existing;
    for (const wxString& path : {files.objPath, files.mtlPath})
        if (wxFileExists(path)) existing.push_back(path);
    for (int i = 0; i < count; ++i) {
        const wxString path = JoinPath(files.folder, AreaLightTextureName(i));
        if (wxFileExists(path)) existing.push_back(path);
    }
    return existing;
}

bool WriteAreaLightFiles(FIBITMAP* image, const std::vector<AreaLightPlane>& planes, const AreaLightFiles& files,
                         wxString* failed, int* error)
{
    const int width = image ? static_cast<int>(FreeImage_GetWidth(image)) : 0;
    const int height = image ? static_cast<int>(FreeImage_GetHeight(image)) : 0;
    // One batch: the OBJ and MTL first, so that a name in the way fails
    // before any texture is cut, then the textures.
    FileBatch batch;
    const AreaLightTexts texts = BuildAreaLightTexts(planes, width, height, files.mtlName);
    WriteTextFile(batch, files.objPath, TextLines(texts.obj));
    WriteTextFile(batch, files.mtlPath, TextLines(texts.mtl));
    for (size_t i = 0; i < planes.size() && !batch.HasFailed(); ++i) {
        const wxString path = JoinPath(files.folder, AreaLightTextureName(static_cast<int>(i)));
        ImagePtr texture = CutPlaneTexture(image, planes[i]);
        // A texture that could not be cut is entered as a failing write, so the whole batch fails
        // under that texture's path instead of leaving a material without its image.
        if (!texture)
            batch.Write(std::string(path.fn_str()), [](std::FILE*) { return false; });
        else
            SaveImage(texture.get(), batch, std::string(path.fn_str()), FIF_EXR);
    }
    if (batch.Commit()) return true;
    if (failed) *failed = wxString(batch.Failed().c_str(), *wxConvFileName);
    if (error) *error = batch.FailedError();
    return false;
}
