// The main window's side of the back plates: events from the plate list and
// the 3-D plate view, plate import, texture reload and brightness matching.
#include "editor/MainFrame.h"

#include "imaging/ColourMeasures.h"
#include "imaging/ImageFiles.h"
#include "imaging/PlateImages.h"
#include "lights/PlateImportDialog.h"
#include "lights/PlateList.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "views3d/PlateView.h"
#include "widgets/UiServices.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace {

bool IsPlateOf(const MyPlateCanvas& list, int i) { return i >= 0 && i < list.count; }

// The plate view is hidden while a command shows dialogs over it and shown
// again however the command ends.
class ViewHiddenMeanwhile
{
public:
    explicit ViewHiddenMeanwhile(wxWindow* view) : m_view(view), m_wasShown(view && view->IsShown())
    {
        if (m_wasShown) m_view->Hide();
    }
    ~ViewHiddenMeanwhile()
    {
        if (m_wasShown) m_view->Show();
    }

private:
    wxWindow* m_view;
    bool m_wasShown;
};

} // namespace

// ---------------------------------------------------------------- plate events

void MyFrame::OnPlateRowClicked(wxCommandEvent&) { RefreshEditor(); }

void MyFrame::OnPlateAdded(wxCommandEvent&)
{
    m_plateView->AddPlate();
    // The view's defaults would stand until the next change otherwise.
    MirrorPlates(*m_plateCanvas, *m_plateView);
    RefreshEditor();
}

void MyFrame::OnPlateDragged(wxCommandEvent&)
{
    CopyDraggedPlate(*m_plateView, *m_plateCanvas);
    RefreshEditor();
}

void MyFrame::OnPlatesChanged(wxCommandEvent& event)
{
    MirrorPlates(*m_plateCanvas, *m_plateView);
    // A name typed into the open row: refreshing the editor would close the
    // row under the user's hands at every key.
    if (event.GetInt() == kPlateEditedInRow) {
        m_plateView->Refresh(false);
        return;
    }
    RefreshEditor();
}

// ---------------------------------------------------------------- plate actions

void MyFrame::LoadPlateTexture()
{
    const int i = m_plateCanvas->current;
    if (!IsPlateOf(*m_plateCanvas, i)) return;
    const wxString path = SetFileImagePath(m_imageFolder, m_plateCanvas->files[size_t(i)]);
    if (path.empty()) return;
    m_plateView->LoadPlateTexture(unsigned(i), path);
    m_plateView->Refresh(false);
}

void MyFrame::OnImportPlate(wxCommandEvent&)
{
    MyPlateCanvas& list = *m_plateCanvas;
    const int s = list.selection;
    if (!IsPlateOf(list, s)) return;
    bool accepted = false;
    {
        ViewHiddenMeanwhile hidden(m_plateView);
        // The plate, its thumbnail and its preview go into the set's folder:
        // a set that has none yet gets one first.
        if (m_imageFolder.empty()) {
            wxString folder = m_plateImportFolder;
            if (!ChooseFolder(this, "Choose the folder of the set, where the plate goes", folder) || folder.empty())
                return;
            m_imageFolder = folder;
            list.plateFolder = folder;
        }

        FileRequest request;
        request.title = "Load Plate";
        request.folder = m_plateImportFolder.empty() ? m_imageFolder : m_plateImportFolder;
        request.wildcard = "all files (*.*)|*.*";
        const wxString chosen = ChooseFile(this, request);
        if (chosen.empty()) return;
        const wxFileName chosenName(chosen);
        // The next import starts here; the set's images stay in their folder.
        m_plateImportFolder = chosenName.GetPath();

        MyPlateImportDialog dialog(this, wxID_ANY, "Import Plate", wxDefaultPosition, wxSize(520, 600),
                                   wxDEFAULT_DIALOG_STYLE, "Import Plate");
        dialog.SetBackgroundColour(g_colourScheme.Cbg);
        dialog.SetForegroundColour(g_colourScheme.Cfg);
        dialog.m_setFolder = m_imageFolder;
        dialog.m_plateFile = chosenName;
        if (dialog.LoadPlate() != 1) {
            ShowError(this,
                      WithImageProblem(wxString::Format("%s could not be read as an image.", chosen), dialog.m_readProblem),
                      "Import Plate");
            return;
        }
        dialog.ShowModal();
        // The modal run may have seen the list change under it.
        accepted = dialog.m_confirmed == 1 && dialog.m_plateWidth > 1 && dialog.m_plateHeight > 1 &&
                   IsPlateOf(list, s);
        if (accepted) {
            const size_t k = size_t(s);
            list.selection = s;
            list.current = s;
            list.files[k] = SetFileKeptName(chosenName.GetFullName());  // the name of the copy
            list.width[k] = dialog.m_plateWidth;
            list.height[k] = dialog.m_plateHeight;
            list.distance[k] = dialog.m_distance;
            if (dialog.m_makeThumb == 1) {
                list.thumbs[k] = dialog.m_thumbName;
                list.thumbBitmaps[k] = MyPlateCanvas::MakeSquareThumb(JoinPath(m_imageFolder, dialog.m_thumbName), 128);
            }
            if (dialog.m_makePreview == 1) list.previews[k] = dialog.m_previewName;
            if (dialog.m_fov > 0.0) list.hFov[k] = list.realHFov[k] = dialog.m_fov;
        }
    }

    if (accepted) {
        // From the copy in the set's folder, which the set finds when reopened.
        LoadPlateTexture();
        MirrorPlates(list, *m_plateView);
        Refresh();
        m_plateView->Show();
        m_plateView->Render();
        m_plateView->Refresh(false);
        list.Refresh();
        RefreshEditor();
        return;
    }
    list.Refresh();
    Refresh();
}

void MyFrame::OnPlateReload(wxCommandEvent&)
{
    LoadPlateTexture();
    Refresh();
    m_plateView->Hide();
    m_plateView->Show();
    m_plateView->Render();
    m_plateView->Refresh(false);
    m_plateCanvas->Refresh();
    RefreshEditor();
}

namespace {

// The two brightness measures of plate i: m, the reflection map's mean in the
// plate's window (each pixel times `gain`), and p, the plate's own mean (each
// pixel times k). False, with the user told, when a file cannot be read.
bool MeasurePlateAndMap(MyFrame& f, int i, float gain, float k, double& m, double& p, const wxString& caption)
{
    const MyPlateCanvas& list = *f.m_plateCanvas;
    const size_t s = size_t(i);
    const MapRecord& refl = f.m_maps[MAP_INDEX_REFLECTION];
    const wxString mapPath = SetFileImagePath(f.m_imageFolder, refl.file);
    const wxString platePath = SetFileImagePath(f.m_imageFolder, list.files[s]);
    wxBusyCursor busy;
    // The loader's reason, when it refused a file, in brackets.
    auto why = [](ImageProblem problem) {
        return problem == ImageProblem::kNone ? wxString() : wxString(" (") + ImageProblemText(problem) + ")";
    };
    ImageProblem problem = ImageProblem::kNotOpened;
    ImagePtr map = mapPath.empty() ? nullptr : LoadImageFile(NarrowPath(mapPath), nullptr, &problem);
    if (!map) {
        ShowError(&f, "The reflection map could not be read" + why(problem) + ": nothing was matched.", caption);
        return false;
    }
    problem = ImageProblem::kNotOpened;
    ImagePtr plate = platePath.empty() ? nullptr : LoadImageFile(NarrowPath(platePath), nullptr, &problem);
    if (!plate) {
        ShowError(&f, "The plate image could not be read" + why(problem) + ": nothing was matched.", caption);
        return false;
    }
    // The window the view draws the plate in: its real height / width.
    m = MeasureWindowBrightness(map.get(), refl.gamma, gain, float(list.roll[s]), list.u[s], list.v[s],
                                list.hFov[s], PlateAspect(list.width[s], list.height[s]));
    map.reset();
    p = PlateMeanValue(plate.get(), k, float(list.gamma[s]));
    return true;
}

} // namespace

void MyFrame::OnMatchMapsToPlate(wxCommandEvent&)
{
    const int i = m_plateCanvas->selection;
    if (!IsPlateOf(*m_plateCanvas, i)) return;
    double m = 0.0, p = 0.0;
    if (!MeasurePlateAndMap(*this, i, 1.0f, float(m_plateCanvas->multiply[size_t(i)]), m, p, "Apply to Maps"))
        return;
    float ratio = 1.0f;
    if (!BrightnessRatio(p, m, ratio)) {
        ShowError(this, "The plate or its window on the reflection map is black: the multipliers are kept.",
                  "Apply to Maps");
        return;
    }
    MapRecord& env = m_maps[MAP_INDEX_ENVIRONMENT];
    MapRecord& refl = m_maps[MAP_INDEX_REFLECTION];
    env.gamma = refl.gamma;
    refl.multi = env.multi = ratio;
    RefreshEditor();
}

void MyFrame::OnMatchPlateToMaps(wxCommandEvent&)
{
    const int i = m_plateCanvas->selection;
    if (!IsPlateOf(*m_plateCanvas, i)) return;
    double m = 0.0, p = 0.0;
    if (!MeasurePlateAndMap(*this, i, m_maps[MAP_INDEX_REFLECTION].multi, 1.0f, m, p, "Apply to Plate")) return;
    float ratio = 1.0f;
    if (!BrightnessRatio(m, p, ratio)) {
        ShowError(this, "The plate or its window on the reflection map is black: the multiplier is kept.",
                  "Apply to Plate");
        return;
    }
    m_plateCanvas->multiply[size_t(i)] = ratio;
    MirrorPlates(*m_plateCanvas, *m_plateView);
    RefreshEditor();
}
