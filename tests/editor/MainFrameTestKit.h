// Shared set-up of the main-window tests: the real skins, a main window built
// and shown as start-up leaves it, and pixels read back from the screen.
#pragma once
#include "editor/MainFrame.h"

#include <wx/image.h>

namespace frametest {

// Folder of the skin pictures the build generates.
wxString SkinFolder();

// Loads the generated skins once per test binary; false when they are missing.
bool LoadSkins();

// A main window as start-up leaves it with an empty set: default colours,
// background Cbg, icon page refreshed, shown, first size event handled.
class ShownFrame
{
public:
    ShownFrame();
    ~ShownFrame();
    MyFrame* operator->() const { return m_frame; }
    MyFrame* get() const { return m_frame; }

private:
    MyFrame* m_frame;
};

// Presses page button `id` as a click would.
void PressPage(MyFrame* frame, int id);

// What the window shows now, client area, children included.
wxImage Grab(wxWindow* window);

// Top-left corner of `w` in its parent's client area.
wxPoint PositionOf(wxWindow* w);

} // namespace frametest
