// The browser's previews of the selected set (icon, preview, maps, place)
// and the views it opens on a map: flat at full size, in 3-D and the world map.
#include "browser/BrowserDialog.h"

#include "browser/BrowserModal.h"
#include "browser/BrowserPreviews.h"
#include "config/ConfigFile.h"
#include "imaging/ImageFiles.h"
#include "imaging/ViewImage.h"
#include "lights/WorldMapDialog.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "views3d/SphereView.h"
#include "widgets/FullImageView.h"
#include "widgets/PushButtons.h"

#include <wx/log.h>
#include <wx/utils.h>

namespace {

// The folder is one value for the whole program, built at the first call so that it exists
// whichever function asks first. While it is empty, EarthMapPath uses "img" under the program
// folder.
wxString& ImageFolderSetting()
{
    static wxString folder;
    return folder;
}

wxString EarthMapPath()
{
    const wxString folder = ImageFolderSetting().empty() ? JoinPath(ProgramFolder(), "img") : ImageFolderSetting();
    return JoinPath(folder, "earthmap.jpg");
}

ImagePtr LoadImage(const wxString& path, ImageProblem* problem = nullptr)
{
    return LoadImageFile(std::string(path.fn_str()), nullptr, problem);
}

} // namespace

// To take effect on a browser, this must come before its first place preview and its first world
// map: the one keeps the decoded map, the other the dialog built with the path.
void MyBD::SetImageFolder(const wxString& folder) { ImageFolderSetting() = folder; }

wxBitmap MyBD::LoadPreviewImage(const wxString& path)
{
    // Noted before the load, so it names the last file asked for even when that file could not be
    // read.
    g_lastImagePath = path;
    const ImagePtr image = LoadImage(path);
    // The result replaces the old m_workImage even when the load failed; the caller then gets an
    // invalid bitmap, on which ShowInPreview hides the frame.
    m_workImage = PreviewPicture(image.get());
    return m_workImage.IsOk() ? wxBitmap(m_workImage) : wxBitmap();
}

wxBitmap MyBD::MakeLocationPreview(float latitude, float longitude)
{
    // Decoded once for the browser, not at every press.
    if (!m_earthMapRead) {
        // Set before the load, so a map that cannot be read is tried and warned about once; later
        // presses go on without a map.
        m_earthMapRead = true;
        // The loaded image lives to the end of this statement, long enough to be copied; only the
        // float RGB copy is kept.
        m_earthMap = CopyAsFloatRGB(LoadImage(EarthMapPath()).get());
        if (!m_earthMap) wxLogWarning("The earth map %s could not be read.", EarthMapPath());
    }
    m_workImage = LocationPicture(m_earthMap.get(), latitude, longitude);
    return m_workImage.IsOk() ? wxBitmap(m_workImage) : wxBitmap();
}

// The two view buttons follow `views` alone, whether or not the picture could be loaded. The map
// handlers pass their record's flag, the icon, preview and place handlers pass false.
void MyBD::ShowInPreview(const wxBitmap& bitmap, bool views)
{
    previewFrame->SetPicture(bitmap);
    previewFrame->Show(bitmap.IsOk());
    viewFlatButton->Show(views);
    view3DButton->Show(views);
}

void MyBD::OnShowIcon(wxCommandEvent&)
{
    if (const SetSummary* r = SelectedRecord()) ShowInPreview(LoadPreviewImage(r->iconFile), false);
}

void MyBD::OnShowPreview(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    // A kind for which ViewedMapFile has no file, like 4 for the place.
    m_viewKind = 5;
    ShowInPreview(LoadPreviewImage(r->previewFile), false);
}

void MyBD::OnShowBackground(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    // Remembered for the view buttons: ViewedMapFile turns 1, 2 and 3 back into the background,
    // environment and reflection file.
    m_viewKind = 1;
    ShowInPreview(LoadPreviewImage(r->backgroundFile), r->hasBackground == 1);
}

void MyBD::OnShowEnvironment(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    m_viewKind = 2;
    ShowInPreview(LoadPreviewImage(r->environmentFile), r->hasEnvironment == 1);
}

void MyBD::OnShowReflection(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    m_viewKind = 3;
    ShowInPreview(LoadPreviewImage(r->reflectionFile), r->hasReflection == 1);
}

void MyBD::OnShowLocation(wxCommandEvent&)
{
    const SetSummary* r = SelectedRecord();
    if (!r) return;
    m_viewKind = 4;
    ShowInPreview(MakeLocationPreview(float(r->latitude), float(r->longitude)), false);
}

// Looks the path up at the press, from m_viewKind and the record selected at that moment. Any kind
// but 1, 2 and 3 gives an empty path, on which OnViewFlat and OnView3D return without a message.
wxString MyBD::ViewedMapFile() const
{
    const SetSummary* r = SelectedRecord();
    if (!r) return wxString();
    switch (m_viewKind) {
    case 1: return r->backgroundFile;
    case 2: return r->environmentFile;
    case 3: return r->reflectionFile;
    default: return wxString();
    }
}

void MyBD::OnViewFlat(wxCommandEvent&)
{
    const wxString file = ViewedMapFile();
    if (file.empty()) return;
    ImagePtr image;
    ImageProblem problem = ImageProblem::kNone;
    {
        // The inner block ends the busy cursor before an error box or the viewer appears.
        wxBusyCursor busy;
        image = LoadImage(file, &problem);
        // A float RGB map is handed over as it is, without a second copy.
        if (image && FreeImage_GetImageType(image.get()) != FIT_RGBF) image = CopyAsFloatRGB(image.get());
    }
    // Null after a failed load and after a failed conversion to float RGB alike, so the viewer is
    // never built without an image.
    if (!image) {
        ShowError(this,
                  WithImageProblem(wxString::Format("%s could not be read as an image of a size the view can show.", file),
                                   problem),
                  "View Flat");
        return;
    }
    // The image is moved in, not copied, so `image` must not be used after this. The dialog lives
    // on the stack and is destroyed when the handler returns.
    MyFullDiag viewer(this, wxID_ANY, std::move(image), "View Flat", wxDefaultPosition, wxSize(500, 500),
                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "View Pano");
    RunBrowserModal(viewer);
}

void MyBD::OnView3D(wxCommandEvent&)
{
    const wxString file = ViewedMapFile();
    if (file.empty()) return;
    ImagePtr image;
    ImageProblem problem = ImageProblem::kNone;
    {
        wxBusyCursor busy;
        image = LoadSquareViewImage(std::string(file.fn_str()), kBrowserSphereViewCap, &problem);
    }
    if (!image) {
        ShowError(this, WithImageProblem(wxString::Format("%s could not be read as an image.", file), problem),
                  "View 3D");
        return;
    }
    MyGLDiag viewer(this, wxID_ANY, std::move(image), "View 3D", wxDefaultPosition, wxSize(500, 500),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "View Pano");
    RunBrowserModal(viewer);
}

void MyBD::OnOpenMap(wxCommandEvent&)
{
    // Like every view of the browser, only with a set selected.
    if (!SelectedRecord()) return;
    // Built at the first use, so a browser that never shows the map never
    // decodes it; a child of the browser, it goes with it.
    if (!m_worldDialog)
        m_worldDialog = new MyWorldDialog(this, wxID_ANY, 1, EarthMapPath(), "Location", wxDefaultPosition,
                                          wxSize(600, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "Location",
                                          0.0f, 0.0f);
    // Each showing marks every located set once.
    m_worldDialog->ClearMarkers();
    const std::vector<SetSummary>& records = list->records;
    // A marker's number is the record's index in the whole list, so skipped records leave gaps: if
    // only records 0 and 2 are located, the markers are numbered 0 and 2.
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].latitude != 0.0 && records[i].longitude != 0.0)
            m_worldDialog->AddMarker(int(i), records[i].latitude, records[i].longitude);
    // The place picked there is not used.
    RunBrowserModal(*m_worldDialog);
}
