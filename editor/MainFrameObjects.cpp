// The object of a map with the "object" projection: choosing its file and
// exporting the map as an object into the set's folder.
#include "editor/MainFrame.h"

#include "widgets/SetFolderCopy.h"
#include "imaging/ViewImage.h"
#include "lights/PlateList.h"
#include "sets/ObjectFiles.h"
#include "sets/Paths.h"
#include "views3d/ObjectView.h"
#include "widgets/UiServices.h"

#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

bool IsMapTab(EditorTab tab) { return tab == TAB_BACKGROUND || tab == TAB_ENVIRONMENT || tab == TAB_REFLECTION; }

// The open set's own files, which an exported object must never replace.
std::vector<wxString> OwnFiles(const MyFrame& f)
{
    std::vector<wxString> files = {wxFileName(f.m_setPath).GetFullName(), f.m_header.ICOfile, f.m_header.PREVIEWfile};
    for (const MapRecord& map : f.m_maps) files.push_back(map.file);
    const MyPlateCanvas& plates = *f.m_plateCanvas;
    for (const auto* names : {&plates.files, &plates.thumbs, &plates.previews})
        files.insert(files.end(), names->begin(), names->end());
    return files;
}

// Objects live in the set's folder, which a set has once it was read from its file.
bool HasSetFolder(MyFrame& f)
{
    if (!f.m_setFolder.empty()) return true;
    ShowError(&f, "This set has no folder yet: save it and open it again to give its map an object.", "Object Map");
    return false;
}

// The material libraries the object at `objectPath` names and the textures
// they name, each a plain name of a file beside the object, brought into the
// set's folder as the object was (each asking before it replaces a file).
// The names that could not be copied are told once.
void BringObjectMaterials(MyFrame& f, const wxString& objectPath)
{
    const wxString from = wxFileName(objectPath).GetPath();
    auto besideObject = [&](const wxString& name) {
        const wxString path = JoinPath(from, name);
        return wxFileName::FileExists(path) ? path : wxString();
    };
    std::vector<wxString> failed;
    auto bring = [&](const wxString& source) {
        wxString path, name;
        const BringOutcome outcome = BringIntoFolder(&f, f.m_setFolder, source, path, name);
        if (outcome == BringOutcome::Failed) failed.push_back(name);
        return outcome == BringOutcome::Ready;
    };

    TextLines objLines;
    if (!ReadObjMaterialLines(objectPath, objLines)) return;
    std::vector<wxString> textures;
    for (const wxString& library : ObjMaterialLibraries(objLines)) {
        const wxString source = besideObject(library);
        // A library the user kept in the set's folder keeps its own textures.
        if (source.empty() || !bring(source)) continue;
        TextLines mtlLines;
        if (!ReadTextFile(source, mtlLines)) continue;
        for (const wxString& texture : MtlTextureFiles(mtlLines))
            if (std::find(textures.begin(), textures.end(), texture) == textures.end()) textures.push_back(texture);
    }
    for (const wxString& texture : textures) {
        const wxString source = besideObject(texture);
        if (!source.empty()) bring(source);
    }
    if (failed.empty()) return;
    wxString list;
    for (const wxString& name : failed) list += "\n" + name;
    ShowError(&f, "These files of the object could not be copied into the set's folder:" + list, "Load Object");
}

} // namespace

void MyFrame::OnLoadObject(wxCommandEvent&)
{
    if (IsMapTab(m_currentTab) && HasSetFolder(*this)) {
        FileRequest request;
        request.title = "Load Object";
        request.folder = m_setFolder;
        request.wildcard = "Wavefront obj(*.obj)|*.obj";
        const wxString chosen = ChooseFile(this, request);
        wxString path, name;
        if (!chosen.empty()) {
            switch (BringIntoFolder(this, m_setFolder, chosen, path, name)) {
            case BringOutcome::Ready:
                m_maps[size_t(MapIndexOfTab(m_currentTab))].object = name;
                BringObjectMaterials(*this, chosen);
                break;
            case BringOutcome::Declined: break;
            case BringOutcome::Failed:
                ShowError(this, wxString::Format("The object could not be copied into the set's folder:\n%s", chosen),
                          "Load Object");
                break;
            }
        }
    }
    RefreshEditor();
}

void MyFrame::OnObjectMap(wxCommandEvent&)
{
    if (!IsMapTab(m_currentTab) || !HasSetFolder(*this)) return;
    MapRecord& map = m_maps[size_t(MapIndexOfTab(m_currentTab))];
    const wxString path = SetFileImagePath(m_setFolder, map.file);
    ImagePtr image;
    if (!path.empty()) {
        wxBusyCursor busy;
        image = LoadSquareViewImage(NarrowPath(path), kObjectMapViewCap);
    }
    if (!image) {
        ShowError(this,
                  map.file.empty() ? wxString("This page has no map image to make an object of.")
                                   : wxString::Format("The map image could not be read:\n%s",
                                                      path.empty() ? map.file : path),
                  "Object Map");
        return;
    }
    MyObjectDialog dialog(this, wxID_ANY, std::move(image), "Object Map", wxDefaultPosition, wxSize(800, 500),
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "Obj");
    dialog.Start(m_setFolder, map.file, OwnFiles(*this), m_header.Height);
    dialog.ShowModal();
    // Only a complete export makes the file the map's object.
    if (dialog.confirmed == 1) {
        map.object = dialog.objectFileName;
        m_objectText->SetValue(map.object);
    }
}
