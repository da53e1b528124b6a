// The full-size image view: the image an opener hands over shown
// one pixel per screen pixel in a scrolled area, moved by the scroll bars or
// by dragging with a button held.
#pragma once
#include "imaging/ImageHandle.h"
#include "widgets/SkinnedControl.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

// The upright 8-bit copy of an image: display row y is scan line h - 1 - y,
// each channel trunc(v x 255) limited to 0..255, NaN 0. Images that are not
// float RGB are converted to it first. An invalid wxImage for no image or one
// that cannot be converted.
wxImage FullViewImage(FIBITMAP* image);

// The image itself: draws its bitmap and passes every mouse event up.
class FullImg : public SkinnedControl
{
public:
    FullImg(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
            const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

private:
    wxBitmap m_bitmap;

    wxDECLARE_EVENT_TABLE();
};

class MyFullCan : public wxScrolledWindow
{
public:
    // An empty canvas, for creation by class name.
    MyFullCan();
    // Converts `image` once and frees it; without an image the canvas stays empty.
    MyFullCan(wxWindow* parent, wxWindowID id, ImagePtr image, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL,
              const wxString& name = "scrolledWindow");

    wxBitmap bitmap;               // the display copy, at the screen's depth
    FullImg* imageButton = nullptr; // shows bitmap at (0, 0) of the scrolled area

    void OnPassUp(wxMouseEvent& event);
    void OnExitCommand(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(MyFullCan);
    wxDECLARE_EVENT_TABLE();
};

class MyFullDiag : public wxDialog
{
public:
    // The image goes to the canvas, which keeps only its display copy.
    MyFullDiag(wxWindow* parent, wxWindowID id, ImagePtr image, const wxString& title = "View Flat",
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 500),
               long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER,
               const wxString& name = "View Pano");

    MyFullCan* canvas = nullptr;
    int dragX = 0; // last drag position, canvas client pixels
    int dragY = 0;

    void OnExit(wxCommandEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);

private:
    // A drag scrolls from a position seen in the view: a left press, or the
    // first step of a drag that began elsewhere or with another button.
    bool m_dragAnchored = false;

    wxDECLARE_EVENT_TABLE();
};
