// The object preview of a map: the dome-and-ground mesh with the map on it,
// four sliders that shape the mapping, and the export of the shape as an
// OBJ/MTL object into the set's folder.
#pragma once
#include "views3d/LookAroundCanvas.h"
#include "views3d/ObjectExport.h"

#include <wx/dialog.h>

#include <vector>

class wxTextCtrl;
class ApplyButton;
class MySlider;

enum ObjectDialogId {
    ID_OBJ_EXPORT = 604,
    ID_OBJ_CANCEL = 605,
    ID_OBJ_SLIDE_HORIZON = 606,
    ID_OBJ_SLIDE_HORIZON_TEXT = 607,
    ID_OBJ_BULGE_GROUND = 608,
    ID_OBJ_BULGE_GROUND_TEXT = 609,
    ID_OBJ_VIEW_HEIGHT = 610,
    ID_OBJ_VIEW_HEIGHT_TEXT = 611,
    ID_OBJ_FILE_NAME = 612,
    ID_OBJ_PERSP_SCALE_TEXT = 613,
    ID_OBJ_PERSP_SCALE = 614,
};

// The first `keep` characters of the value in single precision with six
// decimals, but never fewer than its whole part: 12.3456 keeps 4 as "12.3",
// 12345 as "12345".
wxString CutValueText(double value, size_t keep);

// The preview, seen from `viewDistance` above the ground centre, of the square
// float map its opener hands over (null: untextured).
class GLOBJCanvas : public LookAroundCanvas
{
public:
    GLOBJCanvas(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "3DView");

    double viewDistance = 0.0;
    double slideHorizon = 0.0; // S
    double bulgeGround = 0.0;  // H
    double perspScale = 0.0;   // X
    double meshSize = kObjectMeshCells;

    ObjectShape Shape() const { return ObjectShape{slideHorizon, bulgeGround, perspScale}; }

protected:
    void SetUpGL() override;
    void DrawGL() override;

private:
    void DrawScene();
};

class MyObjectDialog : public wxDialog
{
public:
    // The map image goes to the preview, which keeps it while the dialog lives.
    MyObjectDialog(wxWindow* parent, wxWindowID id, ImagePtr image, const wxString& title = "Object Map",
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 500),
                   long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, const wxString& name = "Obj");

    // The opener's start: the folder and map, the names the object must not
    // take, and the view distance; S 0.5, H 0 and X 0. The fields are
    // written so that their handlers set the values.
    void Start(const wxString& folder, const wxString& mapFile, const std::vector<wxString>& ownFiles,
               double distance);

    GLOBJCanvas* canvas = nullptr;
    MySlider* slideSlider = nullptr;
    MySlider* bulgeSlider = nullptr;
    MySlider* heightSlider = nullptr;
    MySlider* perspSlider = nullptr;
    wxTextCtrl* slideText = nullptr;
    wxTextCtrl* bulgeText = nullptr;
    wxTextCtrl* heightText = nullptr;
    wxTextCtrl* perspText = nullptr;
    wxTextCtrl* fileNameText = nullptr;
    ApplyButton* okButton = nullptr;
    ApplyButton* cancelButton = nullptr;

    wxString setFolder;
    wxString objectFileName;
    wxString mapFileName;
    std::vector<wxString> setFiles; // the set's own files, which the export never replaces
    int confirmed = 0;              // 1 once the export wrote both files

    void OnCancel(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnValueText(wxCommandEvent& event);
    void OnFileNameText(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    wxTextCtrl* AddValueText(wxWindowID id, const wxPoint& pos);
    MySlider* AddSlider(wxWindowID id, const wxPoint& pos, int width, wxTextCtrl* text, double offset, double scale,
                        int style);
    void AddLabel(const wxString& text, const wxPoint& pos);
    // The slider, field and view value that an id of either control belongs to.
    struct ValuePair
    {
        MySlider* slider;
        wxTextCtrl* text;
        double* value;
        size_t keep; // characters of the value a slider release leaves in the field
    };
    bool PairOf(wxWindowID id, ValuePair& pair);

    wxDECLARE_EVENT_TABLE();
};
