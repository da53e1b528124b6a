// The object of a map with the "object" projection: choosing its file and
// exporting the map as an object into the set's folder.
#include "editor/MainFrame.h"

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

// The files the open set names, each with what it is in the set; the object
// of the page being given one is left out, as that is the file replaced.
std::vector<SetOwnFile> NamedFiles(const MyFrame& f, int exceptObjectOf = -1)
{
    static const char* const kMaps[] = {"background", "environment", "reflection"};
    std::vector<SetOwnFile> files = {{f.m_header.ICOfile, "the set's icon"},
                                     {f.m_header.PREVIEWfile, "the set's preview"}};
    for (size_t i = 0; i < f.m_maps.size(); ++i) {
        files.push_back({f.m_maps[i].file, wxString::Format("the set's %s map", kMaps[i])});
        if (int(i) != exceptObjectOf)
            files.push_back({f.m_maps[i].object, wxString::Format("the object of the %s map", kMaps[i])});
    }
    const MyPlateCanvas& plates = *f.m_plateCanvas;
    for (const auto& [names, role] : {std::pair{&plates.files, "a plate's image"},
                                      std::pair{&plates.thumbs, "a plate's thumbnail"},
                                      std::pair{&plates.previews, "a plate's preview"}})
        for (const wxString& name : *names) files.push_back({name, role});
    files.erase(std::remove_if(files.begin(), files.end(), [](const SetOwnFile& o) { return o.name.empty(); }),
                files.end());
    return files;
}

// The open set's own files, which an exported object must never replace.
std::vector<wxString> OwnFiles(const MyFrame& f)
{
    std::vector<wxString> files = {wxFileName(f.m_setPath).GetFullName()};
    for (const SetOwnFile& own : NamedFiles(f)) files.push_back(own.name);
    return files;
}

// Objects live in the set's folder, which a set has once it was read from its file.
bool HasSetFolder(MyFrame& f)
{
    if (!f.m_setFolder.empty()) return true;
    ShowError(&f, "This set has no folder yet: save it and open it again to give its map an object.", "Object Map");
    return false;
}

wxString NameLines(const std::vector<wxString>& names)
{
    wxString list;
    for (const wxString& name : names) list += "\n" + name;
    return list;
}

// Brings the chosen object with its material libraries and their textures
// into the set's folder and makes it the page's object: all of them after
// one question about the files they would replace, or, on No, none.
void LoadObject(MyFrame& f, const wxString& chosen)
{
    const wxString object = wxFileName(chosen).GetFullName();
    const int page = MapIndexOfTab(f.m_currentTab);
    const ObjectBringPlan plan =
        PlanObjectBring(chosen, f.m_setFolder, wxFileName(f.m_setPath).GetFullName(), NamedFiles(f, page));
    if (!wxFileName::FileExists(chosen) || plan.objectIsSetFile) {
        ShowError(&f,
                  plan.objectIsSetFile ? wxString::Format("%s is named like a set file and cannot become an object.",
                                                          object)
                                       : wxString::Format("The object could not be read:\n%s", chosen),
                  "Load Object");
        return;
    }
    // A file of the set itself would be lost to the object's, while the
    // editor still showed the old one: the object cannot come in.
    if (!plan.ownFiles.empty()) {
        wxString clashes;
        for (const SetOwnFile& own : plan.ownFiles) clashes += "\n" + own.name + " is " + own.role + ".";
        ShowError(&f,
                  "The object brings files named like files of the set, which it may not replace:" + clashes +
                      "\nNothing was copied.",
                  "Load Object");
        return;
    }
    // Brought without its material library, the object would point at a file
    // the set's folder does not have.
    if (!plan.librariesLeft.empty()) {
        ShowError(&f,
                  "The object's material libraries cannot all be brought into the set's folder (missing, no "
                  "file, named with a path or like a set file):" +
                      NameLines(plan.librariesLeft) + "\nNothing was copied.",
                  "Load Object");
        return;
    }
    if (!plan.replaced.empty() &&
        !AskAreYouSure(&f, "These files already exist in the set's folder and will be replaced:" +
                               NameLines(plan.replaced)))
        return;
    const wxString failed = BringObjectFiles(plan, f.m_setFolder);
    if (!failed.empty()) {
        ShowError(&f,
                  wxString::Format("%s could not be copied into the set's folder. No file of the set was changed "
                                   "and the object was not loaded.",
                                   failed),
                  "Load Object");
        return;
    }
    f.m_maps[size_t(page)].object = object;
    if (plan.sources.empty()) return; // the object was in the set's folder already
    wxString skipped;
    if (!plan.withPath.empty())
        skipped += "\n\nNamed with a path (only files beside the object are brought):" + NameLines(plan.withPath);
    if (!plan.setFileNames.empty())
        skipped += "\n\nNamed like a set file, they would replace or join the set's own:" + NameLines(plan.setFileNames);
    if (!plan.missing.empty())
        skipped += "\n\nMissing beside the object, or no file (a folder, a FIFO):" + NameLines(plan.missing);
    if (!skipped.empty())
        ShowInformation(&f, "These files of the object's materials were not brought into the set's folder." + skipped,
                        "Load Object");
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
        if (!chosen.empty()) LoadObject(*this, chosen);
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
