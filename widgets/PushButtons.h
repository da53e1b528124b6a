// The picture buttons of the program's commands: a push button with a
// mouse-over picture and a two-state switch.
#pragma once
#include "widgets/SkinnedControl.h"

// Push button drawn from a normal and a mouse-over picture. It keeps the Alt
// (Alt or Shift, see MouseModifiers.h) and Control state of the last mouse
// event over it, the release included, for the owner's click handler.
class ApplyButton : public SkinnedControl
{
public:
    // kind 0 plain; 1 every mouse event also goes on to the parent; 3 plain
    // with the projection icon `mapIcon`; others as 0. A default size takes
    // the normal picture's.
    ApplyButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxBitmap& mouseOverBitmap, int kind,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "button");

    wxBitmap normalPicture;
    wxBitmap mouseOverPicture;
    int altDown = 0;
    int controlDown = 0;
    int mapIcon = -1; // kind 3: 0 "map_sphere", 1 "map_cyl", 2 "map_ang", 3 "map_rect", else none
    int kind = 0;
    int hover = 0;

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;
    void AfterClick() override;

    wxDECLARE_EVENT_TABLE();
};

// Two-state picture button. The pointer entering lights it; leaving darkens it
// unless the owner has latched it on.
class ApplySwitchButton : public SkinnedControl
{
public:
    // kind 0 plain; 1 also records Alt or Shift and passes every mouse event to the parent.
    ApplySwitchButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxBitmap& litBitmap,
                      int kind, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
                      const wxString& name = "button");

    wxBitmap normalPicture;
    wxBitmap litPicture;
    int lit = 0;
    int latched = 0;
    int kind = 0;
    int altDown = 0;

    void OnMouse(wxMouseEvent& event);

protected:
    void Draw(wxDC& dc) override;

    wxDECLARE_EVENT_TABLE();
};

// A page button: a picture button, 50 x 50, borderless, on Cbut, showing a
// thumbnail of its page in the middle. Skinned rather than the toolkit's, so
// that it draws the focus mark every Tab stop draws.
class PageButton : public SkinnedControl
{
public:
    PageButton(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& pos,
               const wxSize& size = wxSize(50, 50));

    void SetBitmapLabel(const wxBitmap& picture);
    const wxBitmap& GetBitmapLabel() const { return m_picture; }

protected:
    void Draw(wxDC& dc) override;

private:
    wxBitmap m_picture;
};

PageButton* NewPageButton(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& pos);

// Name of the projection skin a kind-3 button draws for `mapIcon`, or null.
const char* MapIconSkin(int mapIcon);
