// The main window's light and location commands: light detection and export,
// adding lights, the sun's colour and the location dialogs.
#include "editor/MainFrame.h"

#include "imaging/ImageProblem.h"
#include "imaging/LightDetection.h"
#include "imaging/Reprojection.h"
#include "lights/AddLightsDialog.h"
#include "lights/AreaLightExport.h"
#include "lights/CoordinatesDialog.h"
#include "lights/LightList.h"
#include "lights/WorldMapDialog.h"
#include "sets/Paths.h"
#include "sets/ValueParsers.h"
#include "settings/ConfigValues.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <algorithm>
#include <vector>

namespace {

// The float map the light commands work on: the reflection's on its page,
// the environment's on its page, each only while loaded; kind is its tab.
FIBITMAP* LightMap(MyFrame& f, int& kind)
{
    // Both the flag and the pointer are tested, so a caller never gets a null image together with
    // a set kind. On any other page, or while the page's map is not loaded, kind keeps the
    // caller's value and the null result makes the command do nothing.
    if (f.m_currentTab == TAB_REFLECTION && f.m_reflImageLoaded == 1 && f.m_reflImage) {
        kind = TAB_REFLECTION;
        return f.m_reflImage.get();
    }
    if (f.m_currentTab == TAB_ENVIRONMENT && f.m_envImageLoaded == 1 && f.m_envImage) {
        kind = TAB_ENVIRONMENT;
        return f.m_envImage.get();
    }
    return nullptr;
}

// The kind is the one LightMap reported, so the detection runs with the gamma of the same map its
// pixels come from. Any other kind gets 1.0.
double MapGamma(const MyFrame& f, int kind)
{
    if (kind == TAB_REFLECTION) return f.m_maps[MAP_INDEX_REFLECTION].gamma;
    if (kind == TAB_ENVIRONMENT) return f.m_maps[MAP_INDEX_ENVIRONMENT].gamma;
    return 1.0;
}

// Detected colour, position and multiplier into the list's lights.
std::vector<DetectedLight> RecomputeLights(MyFrame& f, FIBITMAP* image, int mode, int kind)
{
    MyLightCanvas& list = *f.m_lightCanvas;
    std::vector<DetectedLight> lights = DetectLightsOnMap(image, list.count, mode, MapGamma(f, kind));
    // The detection may return fewer lights than the list holds, and only those are copied: with 5
    // in the list and 3 detected, lights 0 to 2 are overwritten and 3 and 4 keep their values. The
    // lower limit of 0 keeps a negative count from turning into a huge size_t.
    const size_t n = std::min(lights.size(), size_t(std::max(list.count, 0)));
    for (size_t i = 0; i < n; ++i) {
        list.red[i] = lights[i].red;
        list.green[i] = lights[i].green;
        list.blue[i] = lights[i].blue;
        list.u[i] = lights[i].u;
        list.v[i] = lights[i].v;
        list.multiply[i] = lights[i].multiplier;
    }
    // Trimmed to what was copied, so element i of the result is light i of the list. DetectLights
    // relies on this when it writes multipliers back by index.
    lights.resize(n);
    return lights;
}

} // namespace

void MyFrame::OnEditCoordinates(wxCommandEvent&)
{
    MyDegreeDiag dialog(this, wxID_ANY, m_header.GEOlat, m_header.GEOlong, "Degree calculation and kml import",
                        wxDefaultPosition, wxSize(520, 170), wxDEFAULT_DIALOG_STYLE, wxEmptyString);
    dialog.ShowModal();
    // The header takes the coordinates only after a confirmed dialog; otherwise the set stays as
    // it was and no refresh runs.
    if (dialog.m_confirmed != 1) return;
    m_header.GEOlat = dialog.m_lat;
    m_header.GEOlong = dialog.m_lon;
    RefreshEditor();
}

void MyFrame::OnAddMultipleLights(wxCommandEvent&)
{
    if (!m_lightCanvas) return;
    MyAddMultibleLightsDialog dialog(this);
    dialog.ShowModal();
    if (dialog.m_confirmed != 1) return;
    const int added = LightsToAdd(dialog.m_amount);
    for (int i = 0; i < added; ++i) {
        // A fresh record for each pass: the added lights share the name and keep the record's
        // defaults for everything else.
        LightRecord light;
        light.name = "Light";
        m_lightCanvas->AddLight(light);
    }
    // The markers catch up at the next editor refresh.
    m_lightCanvas->Refresh();
    // Refresh only marks the list for painting; Update paints it at once instead of waiting for
    // the event loop.
    m_lightCanvas->Update();
}

void MyFrame::OnWorldMap(wxCommandEvent&)
{
    // The dialog works in fractions of the full range, not degrees: latitude 45 goes in as 45 /
    // 180 = 0.25 and longitude 90 as 90 / 360 = 0.25.
    MyWorldDialog dialog(this, wxID_ANY, 0, JoinPath(PictureFolder(), "earthmap.jpg"), "Location", wxDefaultPosition,
                         wxSize(600, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "Location",
                         ToFloat(m_header.GEOlat / 180.0), ToFloat(m_header.GEOlong / 360.0));
    dialog.ShowModal();
    if (dialog.confirmed != 1) return;
    // The way back uses the same factors, v for latitude and u for longitude, so 0.25 gives 45 and
    // 90 again. Latitude is limited because it ends at the poles, while longitude runs round in a
    // circle and is wrapped.
    m_header.GEOlat = LimitLatitude(double(dialog.v) * 180.0);
    m_header.GEOlong = WrapLongitude(double(dialog.u) * 360.0);
    RefreshEditor();
}

void MyFrame::OnChooseSunColour(wxCommandEvent&)
{
    // The mask keeps the low byte of each channel, so a stored 300 would open the dialog at 44.
    // The stored colour itself changes only once the user has chosen.
    wxColour colour(static_cast<unsigned char>(m_sunColour.red & 255), static_cast<unsigned char>(m_sunColour.green & 255),
                    static_cast<unsigned char>(m_sunColour.blue & 255));
    if (!ChooseColour(this, "Choose Sun Color", colour)) return;
    m_sunColour.red = colour.Red();
    m_sunColour.green = colour.Green();
    m_sunColour.blue = colour.Blue();
    // The view holds its own copies of the colour and position, so they are handed over here. Its
    // hidden flag follows the sun switch: choosing a colour does not show a sun that is switched
    // off.
    if (m_bigView) {
        m_bigView->crossColour = m_sunColour;
        m_bigView->sunU = m_pickU;
        m_bigView->sunV = m_pickV;
        m_bigView->markersHidden = m_hasSun == 1 ? 0 : 1;
    }
    RefreshEditor();
}

void MyFrame::OnApplyShiftToLights(wxCommandEvent&)
{
    if (!m_lightCanvas) return;
    // Only the map pages have a shift; elsewhere the lights stay.
    if (m_currentTab == TAB_BACKGROUND || m_currentTab == TAB_ENVIRONMENT || m_currentTab == TAB_REFLECTION) {
        const MapRecord& map = m_maps[size_t(MapIndexOfTab(m_currentTab))];
        MyLightCanvas& list = *m_lightCanvas;
        // Both sums are formed before WrapUV writes its results into the same two elements. The
        // map's shift stays as it is, so running the command again adds it again.
        for (size_t i = 0; i < size_t(std::max(list.count, 0)); ++i)
            WrapUV(list.u[i] + map.u, list.v[i] + map.v, list.u[i], list.v[i]);
    }
    if (m_bigView) m_bigView->Refresh();
    if (m_applyToLightCheck) m_applyToLightCheck->Refresh();
    m_lightCanvas->HideEditors();
    RefreshEditor();
}

void MyFrame::OnExportAreaLights(wxCommandEvent&)
{
    int kind = 0;
    // The largest channel: the measured brightness of the texture under each plane.
    if (FIBITMAP* image = LightMap(*this, kind)) ExportAreaLights(image, m_sunMax, LIGHTS_SCALE_TO_TOTAL, kind);
}

void MyFrame::ExportAreaLights(FIBITMAP* image, double, int mode, int kind)
{
    if (!m_lightCanvas || !image) return;
    FileRequest request;
    request.title = "Save Area Light Objects";
    request.folder = g_currentCollectionFolder;
    request.wildcard = "Wavefront OBJ (*.obj)|*.obj;*.obj";
    request.mode = FileRequest::SAVE;
    const wxString chosen = ChooseFile(this, request);
    if (chosen.empty()) return;

    const AreaLightFiles files = AreaLightFileNames(chosen);
    // The OBJ file names its material file on a line that ends at a blank.
    if (files.mtlName.empty() || HoldsBlankOrQuote(files.mtlName)) {
        ShowError(this,
                  wxString::Format("\"%s\" holds a blank or a double quote, which the object file cannot name its "
                                   "material file by: choose a name without them (an underscore for a blank).",
                                   files.mtlName),
                  "Export ObjectLights");
        return;
    }
    // Checked with the list's count before the detection runs. The detection result is cut to that
    // count, so no more planes are written than were asked about here.
    const std::vector<wxString> existing = ExistingAreaLightFiles(files, std::max(m_lightCanvas->count, 0));
    if (!existing.empty() &&
        !AskAreYouSure(this, wxString::Format("%d files of the export already exist and will be replaced, %s "
                                              "among them.",
                                              int(existing.size()), existing.front())))
        return;

    // Comes after every cancel point, since it overwrites the lights in the list. Unlike
    // DetectLights, the export leaves the measured multipliers without normalising them.
    const std::vector<DetectedLight> lights = RecomputeLights(*this, image, mode, kind);
    std::vector<AreaLightPlane> planes;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    // One plane for each detected light, in list order, placed by the cell, column and row the
    // detection found within the image's size.
    for (const DetectedLight& light : lights)
        planes.push_back(PlaneAroundLight(light.cell, light.column, light.row, width, height));
    wxString failed;
    int error = 0;
    if (!WriteAreaLightFiles(image, planes, files, &failed, &error))
        ShowError(this,
                  WithWriteError(wxString::Format("The area lights could not be written to %s: %s could not be "
                                                  "written.",
                                                  files.objPath, failed),
                                 error) +
                      "\nNothing was changed.",
                  "Export ObjectLights");
    // Reached after a failed write too, because the list already holds the newly measured lights.
    m_lightCanvas->Refresh();
    RefreshEditor();
}

void MyFrame::OnDetectLights(wxCommandEvent&)
{
    if (!m_lightCanvas) return;
    // Done before the count is tested, so the command closes open editors even when the list is
    // empty.
    m_lightCanvas->HideEditors();
    if (m_lightCanvas->count <= 0) return;
    UpdateLightMarkers();
    // The mode comes from the modifier keys the button recorded. Control is tested first and wins
    // when Alt is down as well.
    int mode = LIGHTS_RELATIVE_LUMINANCE;
    if (m_detectLightsButton && m_detectLightsButton->controlDown == 1)
        mode = LIGHTS_SCALE_TO_MAXIMUM;
    else if (m_detectLightsButton && m_detectLightsButton->altDown == 1)
        mode = LIGHTS_SCALE_TO_TOTAL;
    int kind = 0;
    if (FIBITMAP* image = LightMap(*this, kind)) DetectLights(image, m_sunMax, mode, kind);
}

void MyFrame::DetectLights(FIBITMAP* image, double target, int mode, int kind)
{
    if (!m_lightCanvas) return;
    const std::vector<DetectedLight> lights = RecomputeLights(*this, image, mode, kind);
    std::vector<double> multipliers;
    // The multipliers are gathered into their own vector because the normalising works on all of
    // them together. The results then replace the raw values RecomputeLights has just put into the
    // list.
    for (const DetectedLight& light : lights) multipliers.push_back(light.multiplier);
    NormaliseLightMultipliers(multipliers, mode, target);
    for (size_t i = 0; i < multipliers.size(); ++i) m_lightCanvas->multiply[i] = multipliers[i];
    m_lightCanvas->Refresh();
    RefreshEditor();
}
