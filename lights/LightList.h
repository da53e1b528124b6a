// The main window's light list: a scrolled panel that owns the open set's
// lights as parallel arrays and edits one light at a time in six text fields.
#pragma once
#include "sets/LightRecords.h"
#include "widgets/ListCanvas.h"

#include <wx/textctrl.h>

#include <memory>
#include <vector>

class MyBigFrame;

// The colour field's text: for "," and then " ", when the text holds that
// separator, red is the number at the start of the part before its first
// occurrence, green of the part after the first and blue of the part after
// the last (truncated toward zero, not clamped to 0..255). False, with the
// colour untouched, for an empty text.
bool ParseLightColourText(const wxString& text, int& red, int& green, int& blue);

// What a press at content x and row offset dy hits. Below the last light only
// the add area counts; on a row the remove, position and colour spots, tested
// in that order.
enum class LightSpot { None, Add, Remove, Position, Colour };
LightSpot LightSpotAt(int x, int dy, bool belowLastRow, int valueWidth);

class MyLightCanvas : public ListCanvas
{
public:
    static constexpr int kRowHeight = 130;

    MyLightCanvas();
    MyLightCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~MyLightCanvas() override;

    void AddLight(LightRecord light);
    // Each writes one field of light `current`; without such a light (before
    // the first AddLight, after ClearLights) they change nothing.
    void SetCurrentName(const wxString& name);
    void SetCurrentColour(int r, int g, int b);
    void SetCurrentMultiply(double value);
    void SetCurrentU(double value);
    void SetCurrentV(double value);
    void SetCurrentComment(const wxString& text);
    // Copies light i's position and colour; an index outside the list leaves
    // the outputs as they are.
    void GetLight(int i, double& outU, double& outV, int& outRed, int& outGreen, int& outBlue) const;
    void RemoveLight(int i);
    // Empties the list for a new set: no current light, no open row, no pick.
    void ClearLights();
    void HideEditors();
    // Ends a position pick started from this list: no target, normal icons.
    void EndPickMode();

    int relayout = 1;        // 1: the next paint moves the edit fields onto the selected row
    int count = 0;
    int current = -1;        // the setters' light: the one added last
    int pickLight = -1;      // the light whose position is being picked, -1 for none
    int pickMode = 0;        // 1 while a pick started from this list is on
    MyBigFrame* bigView = nullptr;  // the main window's big image view, not owned

    wxTextCtrl* nameEdit = nullptr;
    wxTextCtrl* colourEdit = nullptr;
    wxTextCtrl* multiplyEdit = nullptr;
    wxTextCtrl* uEdit = nullptr;
    wxTextCtrl* vEdit = nullptr;
    wxTextCtrl* commentEdit = nullptr;

    // One entry per light, light i at index i of every array.
    std::vector<int> red, green, blue;
    std::vector<wxString> names, comments;
    std::vector<double> multiply, u, v;

    int selection = -1;      // the row whose edit fields are shown, -1 for none
    int valueWidth = 80;

private:
    bool IsLight(int i) const { return i >= 0 && i < count; }
    bool HasSelectedLight() const { return IsLight(selection); }
    void CreateEditors();
    void ShowEditorsOn(int row);
    void PlaceEditors(int row);
    void UpdateRowsSize();
    void ChooseLightColour();
    void MoveBigViewMarker(int index, bool horizontal);

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnColourText(wxCommandEvent& event);
    void OnMultiplyText(wxCommandEvent& event);
    void OnUText(wxCommandEvent& event);
    void OnVText(wxCommandEvent& event);
    void OnCommentText(wxCommandEvent& event);
    // The end of an edit of a number or colour field: it shows what the
    // light keeps, telling what it could not keep.
    void EndFieldEdit(wxTextCtrl* field);
    // Cleared by the destructor: the fields' edit ends then reach nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    void OnPickPosition(wxCommandEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    // The list keys (ListCanvas::OnRowKeys): the row fields move to another
    // light with the focused field kept; Insert adds a light as the "Add
    // Light" bar does, Delete removes the open row's as its remove icon does.
    int RowCount() const override { return count; }
    int OpenRow() const override;
    int RowsAPage() const override;
    bool RowsMayOpen() const override { return pickMode == 0; }
    std::vector<wxWindow*> RowControls() const override;
    void OpenRowByKey(int row, wxWindow* focused) override;
    void AddRowAtEnd() override;
    void RemoveOpenRow() override;

    ClickPair m_clicks;  // a double click acts only when its press did not

    wxDECLARE_DYNAMIC_CLASS(MyLightCanvas);
    wxDECLARE_EVENT_TABLE();
};
