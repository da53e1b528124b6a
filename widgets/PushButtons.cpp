// The push and switch picture buttons.
#include "widgets/PushButtons.h"

#include "settings/ConfigValues.h"
#include "widgets/MouseModifiers.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dc.h>
#include <wx/utils.h>

namespace {
// Transparent parts of a picture show the button's background colour.
void DrawPicture(wxDC& dc, const wxWindow& window, const wxBitmap& picture)
{
    // Clearing comes first so that a picture with transparent parts, or an invalid one, which is
    // not drawn at all, still leaves the whole client area painted.
    dc.SetBackground(wxBrush(window.GetBackgroundColour()));
    dc.Clear();
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0, true);
}
} // namespace

PageButton::PageButton(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& pos,
                       const wxSize& size)
    : SkinnedControl(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "button"), m_picture(picture)
{
}

void PageButton::SetBitmapLabel(const wxBitmap& picture)
{
    // The button keeps its size whatever the new picture measures; Draw centres the picture at the
    // next paint.
    m_picture = picture;
    Refresh();
}

void PageButton::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!m_picture.IsOk()) return;
    const wxSize size = GetClientSize();
    // Half the spare room goes on each side: a picture 40 wide in a 50-wide button starts at x =
    // 5, and one 60 wide starts at -5 and loses both edges.
    dc.DrawBitmap(m_picture, (size.x - m_picture.GetWidth()) / 2, (size.y - m_picture.GetHeight()) / 2, true);
}

PageButton* NewPageButton(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& pos)
{
    auto* button = new PageButton(parent, id, picture, pos);
    // The colour is read from the scheme once, here; nothing in this function updates the button
    // when the scheme changes later.
    button->SetBackgroundColour(g_colourScheme.Cbut);
    return button;
}

const char* MapIconSkin(int mapIcon)
{
    static const char* const kSkins[4] = {"map_sphere", "map_cyl", "map_ang", "map_rect"};
    // The default mapIcon of -1 fails the range test, and ApplyButton::Draw takes the null as "no
    // icon".
    return (mapIcon >= 0 && mapIcon < 4) ? kSkins[mapIcon] : nullptr;
}

// This table is searched before SkinnedControl's, so OnMouse sees each mouse event first and has
// to skip it, or OnButtonMouse would get no press or release to make a click from.
wxBEGIN_EVENT_TABLE(ApplyButton, SkinnedControl)
    EVT_MOUSE_EVENTS(ApplyButton::OnMouse)
wxEND_EVENT_TABLE()

ApplyButton::ApplyButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxBitmap& mouseOverBitmap,
                         int kind_, const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), style, validator, name),
      normalPicture(bitmap), mouseOverPicture(mouseOverBitmap), kind(kind_)
{
}

void ApplyButton::OnMouse(wxMouseEvent& event)
{
    // Recorded before the event moves on to the base class, which turns a release into the click;
    // the owner's click handler therefore reads the modifiers of that release.
    altDown = AltOrShiftDown(event) ? 1 : 0;
    controlDown = event.ControlDown() ? 1 : 0;
    // Motion without a held button lights the button too, so a missed enter event is made up for
    // by the next move. Testing hover keeps further motion from repainting.
    if (IsPointerOver(event) && hover == 0) {
        hover = 1;
        Refresh();
    } else if (event.Leaving() && hover == 1) {
        hover = 0;
        Refresh();
    }
    // Both branches skip the event, so the base class can still make the click; kind 1 also lets
    // it climb to the parent.
    if (kind == 1)
        PropagateToParent(event);
    else
        event.Skip();
}

// Click calls this after the owner's handler, and only while the button still exists, so members
// may be used here.
void ApplyButton::AfterClick()
{
    // The click may have opened a window of its own (a chooser), which took
    // the leave event when the pointer moved off meanwhile.
    if (hover == 1 && !GetScreenRect().Contains(wxGetMousePosition())) {
        hover = 0;
        Refresh();
    }
}

void ApplyButton::Draw(wxDC& dc)
{
    DrawPicture(dc, *this, hover == 1 ? mouseOverPicture : normalPicture);
    if (kind != 3) return;
    // The icon goes on after the picture, so it stays visible in both the normal and the
    // mouse-over state.
    if (const char* skin = MapIconSkin(mapIcon)) {
        const wxBitmap& icon = SkinBitmaps::Get(skin);
        if (icon.IsOk()) dc.DrawBitmap(icon, 4, 12, true);
    }
}

wxBEGIN_EVENT_TABLE(ApplySwitchButton, SkinnedControl)
    EVT_MOUSE_EVENTS(ApplySwitchButton::OnMouse)
wxEND_EVENT_TABLE()

ApplySwitchButton::ApplySwitchButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                     const wxBitmap& litBitmap, int kind_, const wxPoint& pos, const wxSize& size,
                                     long style, const wxValidator& validator, const wxString& name)
    : SkinnedControl(parent, id, pos, SizeOrBitmap(size, bitmap), style, validator, name),
      normalPicture(bitmap), litPicture(litBitmap), kind(kind_)
{
}

void ApplySwitchButton::OnMouse(wxMouseEvent& event)
{
    // Entering sets lit whatever latched says. On leaving, latched == 1 keeps lit at 1; after the
    // owner clears latched, the next leave event darkens the button.
    if (IsPointerOver(event) && lit == 0) {
        lit = 1;
        Refresh();
    } else if (event.Leaving() && latched != 1 && lit == 1) {
        lit = 0;
        Refresh();
    }
    if (kind == 1) {
        // Set before the event is passed up, so a parent's handler can read the state belonging to
        // this event. Other kinds leave altDown untouched.
        altDown = AltOrShiftDown(event) ? 1 : 0;
        PropagateToParent(event);
    } else {
        event.Skip();
    }
}

// The choice rests on lit alone; latched has no effect on drawing.
void ApplySwitchButton::Draw(wxDC& dc) { DrawPicture(dc, *this, lit == 1 ? litPicture : normalPicture); }
