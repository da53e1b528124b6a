// The main window's plate list: a scrolled panel that owns the open set's back
// plates as parallel arrays with one 128 x 128 thumbnail per plate.
#pragma once
#include "sets/LightRecords.h"
#include "widgets/ListCanvas.h"

#include <wx/bitmap.h>
#include <wx/image.h>

#include <vector>

class GLCanvasPlate;
struct FIBITMAP;

// The picture of a plate thumbnail: FreeImage's thumbnail of `image` (longer
// side `side`, converted to 8 bits per channel) in the top-left corner of a
// black side x side RGB image. Invalid without an image or for side < 1.
wxImage MakeSquareThumbImage(FIBITMAP* image, int side);

class MyPlateCanvas : public ListCanvas
{
public:
    MyPlateCanvas();
    MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~MyPlateCanvas() override;

    // Appends a plate and makes it the current one; posts ID_PLATES_CHANGED.
    void AddPlate(PlateRecord plate);
    // Each writes one field of plate `current`; without such a plate they
    // change nothing. The number setters post nothing.
    void SetCurrentU(double value);
    void SetCurrentV(double value);
    void SetCurrentRoll(double value);
    void SetCurrentHFov(double value);
    void SetCurrentRealHFov(double value);
    void SetCurrentMultiply(double value);
    void SetCurrentGamma(double value);
    void SetCurrentDistance(double value);
    void SetCurrentWidth(int value);
    void SetCurrentHeight(int value);
    // The text setters post ID_PLATES_CHANGED.
    void SetCurrentFile(const wxString& name);
    void SetCurrentPreview(const wxString& name);
    void SetCurrentComment(const wxString& text);
    // Stores the name and loads the thumbnail from plateFolder; a file that
    // cannot be read leaves the thumbnail empty.
    void SetCurrentThumb(const wxString& name);

    // A side x side thumbnail of the image file at path; an empty bitmap when
    // the file cannot be opened, recognised or decoded.
    static wxBitmap MakeSquareThumb(const wxString& path, int side);

    void RemovePlate(int index);
    // Empties the plates; the current index, selection and move mode stay.
    void ClearPlates();

    // The main window's calls around the plates page.
    void LayoutEditors();
    void HideEditFields();
    void HideEditors();

    int relayout = 1;        // 1: the next paint with a valid selection lays the editors out again
    int count = 0;
    int current = -1;        // the setters' plate: the one added last
    int moveRow = -1;        // the selection when the move mode last switched
    int moveMode = 0;        // 1 while the selected plate is moved in the plate view
    int fieldX = 240;        // left edge of a row's value column
    int fieldWidth = 170;    // its width: the list's width at construction less 280
    std::vector<wxBitmap> thumbBitmaps;  // one per plate; empty until loaded
    wxString plateFolder;    // the open set's folder, base of the thumbnail names
    GLCanvasPlate* plateView = nullptr;  // the main window's plate view, not owned

    // One entry per plate, plate i at index i of every array.
    std::vector<wxString> files, thumbs, comments, previews;
    std::vector<double> roll, u, v, hFov, realHFov, aspect, multiply, gamma, camHeight, distance;
    std::vector<int> width, height;

    int selection = -1;      // the row whose editors are shown, -1 for none
    int valueWidth = 60;
    int rowHeight = 293;

private:
    bool IsPlate(int i) const { return i >= 0 && i < count; }
    void OnPaint(wxPaintEvent& event);

    wxDECLARE_DYNAMIC_CLASS(MyPlateCanvas);
    wxDECLARE_EVENT_TABLE();
};
