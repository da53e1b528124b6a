// The object of a map with the "object" projection: choosing its file and
// exporting the map as an object into the set's folder.
#include "editor/MainFrame.h"

#include "widgets/SetFolderCopy.h"
#include "imaging/ViewImage.h"
#include "lights/PlateList.h"
#include "sets/Paths.h"
#include "views3d/ObjectView.h"
#include "widgets/UiServices.h"

#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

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
            case BringOutcome::Ready: m_maps[size_t(MapIndexOfTab(m_currentTab))].object = name; break;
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
