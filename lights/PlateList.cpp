// The plate list's data and operations: the per-plate arrays, their setters,
// thumbnails loaded from the set folder, and the rows it paints.
#include "lights/PlateList.h"

#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "views3d/PlateView.h"
#include "widgets/CommandIds.h"
#include "widgets/DisplayBitmap.h"
#include "widgets/SkinBitmaps.h"
#include "widgets/SkinnedControl.h"

#include <wx/dcclient.h>

#include <algorithm>

wxImage MakeSquareThumbImage(FIBITMAP* image, int side)
{
    ImagePtr square = MakeCornerThumbnail(image, side);
    return ToWxImage(square.get());
}

wxIMPLEMENT_DYNAMIC_CLASS(MyPlateCanvas, ListCanvas);

wxBEGIN_EVENT_TABLE(MyPlateCanvas, ListCanvas)
    EVT_PAINT(MyPlateCanvas::OnPaint)
wxEND_EVENT_TABLE()

MyPlateCanvas::MyPlateCanvas() = default;

MyPlateCanvas::MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : ListCanvas(parent, id, pos, size, style)
{
    fieldWidth = size.x - 280;
    SetBackgroundColour(g_colourScheme.Cbg);
}

MyPlateCanvas::~MyPlateCanvas()
{
    ClearPlates();
}

// ---------------------------------------------------------------- the plates

void MyPlateCanvas::AddPlate(PlateRecord plate)
{
    files.push_back(plate.file);
    thumbs.push_back(plate.thumbnail);
    comments.push_back(plate.comment);
    previews.push_back(plate.preview);
    roll.push_back(plate.roll);
    u.push_back(plate.u);
    v.push_back(plate.v);
    hFov.push_back(plate.hFov);
    realHFov.push_back(plate.hFov);
    aspect.push_back(0.5);
    multiply.push_back(1.0);
    gamma.push_back(1.0);
    camHeight.push_back(0.0);
    distance.push_back(plate.distance);
    width.push_back(1);
    height.push_back(0);
    thumbBitmaps.emplace_back();
    current = count;
    ++count;
    Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentU(double value) { StoreAt(u, current, value); }

void MyPlateCanvas::SetCurrentV(double value) { StoreAt(v, current, value); }

void MyPlateCanvas::SetCurrentRoll(double value) { StoreAt(roll, current, value); }

void MyPlateCanvas::SetCurrentHFov(double value) { StoreAt(hFov, current, value); }

void MyPlateCanvas::SetCurrentRealHFov(double value) { StoreAt(realHFov, current, value); }

void MyPlateCanvas::SetCurrentMultiply(double value) { StoreAt(multiply, current, value); }

void MyPlateCanvas::SetCurrentGamma(double value) { StoreAt(gamma, current, value); }

void MyPlateCanvas::SetCurrentDistance(double value) { StoreAt(distance, current, value); }

void MyPlateCanvas::SetCurrentWidth(int value) { StoreAt(width, current, value); }

void MyPlateCanvas::SetCurrentHeight(int value) { StoreAt(height, current, value); }

void MyPlateCanvas::SetCurrentFile(const wxString& name)
{
    if (StoreAt(files, current, name)) Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentPreview(const wxString& name)
{
    if (StoreAt(previews, current, name)) Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentComment(const wxString& text)
{
    if (StoreAt(comments, current, text)) Post(ID_PLATES_CHANGED);
}

void MyPlateCanvas::SetCurrentThumb(const wxString& name)
{
    if (!IsPlate(current)) return;
    thumbs[current] = name;
    thumbBitmaps[current] = name.empty() ? wxBitmap() : MakeSquareThumb(JoinPath(plateFolder, name), 128);
    Post(ID_PLATES_CHANGED);
}

wxBitmap MyPlateCanvas::MakeSquareThumb(const wxString& path, int side)
{
    const wxCharBuffer name = path.fn_str();
    if (!name.data() || !*name.data() || side < 1) return wxBitmap();
    ImagePtr image = LoadImageFile(name.data());
    const wxImage square = MakeSquareThumbImage(image.get(), side);
    return square.IsOk() ? wxBitmap(square, -1) : wxBitmap();
}

void MyPlateCanvas::RemovePlate(int index)
{
    if (IsPlate(index)) {
        EraseAt(index, files, thumbs, comments, previews, roll, u, v, hFov, realHFov, aspect, multiply, gamma,
                camHeight, distance, width, height, thumbBitmaps);
        --count;
        // The view mirrors the list plate for plate; left alone it would keep
        // drawing the last plate after the list has lost one.
        if (plateView) plateView->RemovePlate(unsigned(index));
    }
    selection = 0;
    if (count < 1) count = 0;
    Post(ID_PLATES_CHANGED);
    Refresh();
}

void MyPlateCanvas::ClearPlates()
{
    ClearAll(files, thumbs, comments, previews, roll, u, v, hFov, realHFov, aspect, multiply, gamma, camHeight,
             distance, width, height, thumbBitmaps);
    count = 0;
}

void MyPlateCanvas::LayoutEditors() { Refresh(); }

void MyPlateCanvas::HideEditFields()
{
    selection = -1;
    Refresh();
}

void MyPlateCanvas::HideEditors()
{
    selection = -1;
    Refresh();
}

// ---------------------------------------------------------------- events

void MyPlateCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    const int w = GetClientSize().x;
    UpdateVirtualSize(wxSize(w, count * rowHeight + 30));

    const ColourScheme& cs = g_colourScheme;
    dc.SetFont(SkinFont(8));
    const wxBitmap& addIcon = SkinBitmaps::Get("llbuttonoff");

    PaintAddRow(dc, count * rowHeight, w - 20, addIcon, "Add BGPlate", w - 120);

    for (int i = 0; i < count; ++i) {
        const int top = i * rowHeight;
        dc.SetPen(wxPen(cs.CE1bg));
        dc.SetBrush(wxBrush(cs.CE1bg));
        dc.DrawRoundedRectangle(0, top, w - 20, 290, 5);
        // The thumbnail in its frame.
        dc.SetPen(wxPen(cs.Cfg));
        dc.DrawRectangle(12, top + 25, 128, 128);
        if (thumbBitmaps[i].IsOk()) dc.DrawBitmap(thumbBitmaps[i], 12, top + 25, true);
    }
}
