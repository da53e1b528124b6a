// The full-size image view dialog, its scrolled canvas and the image window.
#include "widgets/FullImageView.h"

#include "imaging/Thumbnails.h"
#include "settings/ConfigValues.h"
#include "widgets/DialogKeys.h"
#include "widgets/EventPassing.h"
#include "widgets/WindowPlacement.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

wxImage FullViewImage(FIBITMAP* image)
{
    if (!image) return wxImage();
    ImagePtr converted;
    FIBITMAP* rgbf = image;
    if (FreeImage_GetImageType(image) != FIT_RGBF) {
        converted = CopyAsFloatRGB(image);
        rgbf = converted.get();
        if (!rgbf) return wxImage();
    }
    const int w = int(FreeImage_GetWidth(rgbf));
    const int h = int(FreeImage_GetHeight(rgbf));
    if (w <= 0 || h <= 0) return wxImage();
    wxImage out(w, h, false);
    if (!out.IsOk()) return wxImage();
    // Through float RGB whatever the file held, as every view shows it.
    if (!CopyTopDownRGB(rgbf, out.GetData())) return wxImage();
    return out;
}

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(FullImg, SkinnedControl)
    EVT_MOUSE_EVENTS(FullImg::OnMouse)
wxEND_EVENT_TABLE()

FullImg::FullImg(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                 long style, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), style, validator, name), m_bitmap(bitmap)
{
    // Not a button: a press must not take the focus or the capture from the drag.
    SetClickable(false);
}

void FullImg::OnMouse(wxMouseEvent& event) { PropagateToParent(event); }

void FullImg::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, false);
}

// ---------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(MyFullCan, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyFullCan, wxScrolledWindow)
    EVT_BUTTON(wxID_EXIT, MyFullCan::OnExitCommand)
    EVT_MOUSE_EVENTS(MyFullCan::OnPassUp)
    EVT_SIZE(MyFullCan::OnSize)
    EVT_PAINT(MyFullCan::OnPaint)
wxEND_EVENT_TABLE()

MyFullCan::MyFullCan() = default;

MyFullCan::MyFullCan(wxWindow* parent, wxWindowID id, ImagePtr source, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name)
    : wxScrolledWindow(parent, id, pos, size, style, name)
{
    SetScrollRate(1, 1);
    SetScrollbars(1, 1, 1, 1, 0, 0);
    const wxImage image = FullViewImage(source.get());
    source.reset();
    if (!image.IsOk()) return;
    SetVirtualSize(image.GetWidth(), image.GetHeight());
    bitmap = wxBitmap(image, -1);
    imageButton = new FullImg(this, 800, bitmap, wxPoint(0, 0), wxSize(bitmap.GetWidth(), bitmap.GetHeight()),
                              wxBORDER_NONE, wxDefaultValidator, "button");
    imageButton->SetBackgroundColour(g_colourScheme.Cbg);
    imageButton->Show();
    imageButton->Refresh();
}

void MyFullCan::OnPassUp(wxMouseEvent& event) { PropagateToParent(event); }

void MyFullCan::OnExitCommand(wxCommandEvent& event) { PropagateToParent(event); }

void MyFullCan::OnSize(wxSizeEvent& event)
{
    Layout();
    AdjustScrollbars();
    event.Skip();
}

void MyFullCan::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

// ---------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MyFullDiag, wxDialog)
    EVT_BUTTON(wxID_EXIT, MyFullDiag::OnExit)
    EVT_MOUSE_EVENTS(MyFullDiag::OnMouse)
    EVT_PAINT(MyFullDiag::OnPaint)
wxEND_EVENT_TABLE()

MyFullDiag::MyFullDiag(wxWindow* parent, wxWindowID id, ImagePtr image, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_colourScheme.Cbg);
    const int scrollBarHeight = std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this));
    const int scrollBarWidth = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    canvas = new MyFullCan(this, wxID_ANY, std::move(image), wxPoint(0, 0), wxSize(1, 1), wxHSCROLL | wxVSCROLL,
                           "scrolledWindow");
    // A dialog stretches a lone child over its client area; a sizer holding
    // only a spacer keeps the canvas at the size set here.
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(GetSize().x, GetSize().y);
    SetSizer(sizer);
    // Sized from the client area (under a window manager the outer size holds
    // the decorations) whenever it changes: at the frame's arrival and on a resize.
    LayOutOnEverySize(this, [this, scrollBarWidth, scrollBarHeight] {
        const wxSize client = GetClientSize();
        canvas->SetSize(wxSize(std::max(1, client.x - scrollBarWidth), std::max(1, client.y - scrollBarHeight)));
    });
    canvas->Show();
    InstallDialogKeys(this, nullptr, nullptr);
}

void MyFullDiag::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

void MyFullDiag::OnExit(wxCommandEvent&)
{
    // The canvas goes with the dialog; destroying it here could pull it away
    // from under its own event handling (it passes this command up).
    Close(true);
}

void MyFullDiag::OnMouse(wxMouseEvent& event)
{
    // Pointer position in the canvas's client area, whichever window the
    // event started in (the image scrolls under the pointer while dragging).
    wxWindow* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!source) source = this;
    const wxPoint at = canvas->ScreenToClient(source->ClientToScreen(event.GetPosition()));
    const bool held = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() || event.Aux1IsDown() ||
                      event.Aux2IsDown();

    if (event.LeftDown() || event.LeftDClick()) {
        dragX = at.x;
        dragY = at.y;
        m_dragAnchored = true;
    } else if (event.GetEventType() == wxEVT_MOTION && held) {
        if (m_dragAnchored) {
            int originX = 0, originY = 0;
            canvas->GetViewStart(&originX, &originY);
            const wxSize range = canvas->GetVirtualSize() - canvas->GetClientSize();
            // Scroll(-1, ...) would mean "keep x": stay inside the range ourselves.
            const int x = std::clamp(originX + at.x - dragX, 0, std::max(0, range.x));
            const int y = std::clamp(originY + at.y - dragY, 0, std::max(0, range.y));
            if (x != originX || y != originY) canvas->Scroll(x, y);
        }
        dragX = at.x;
        dragY = at.y;
        m_dragAnchored = true;
    } else if (!held) {
        m_dragAnchored = false;
    }
}
