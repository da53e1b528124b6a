// Helpers of the widget tests: test skins, a shown test window, real mouse
// input and pixels read back from the screen.
#pragma once
#include "tests/support/TestSupport.h"
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <initializer_list>
#include <ostream>

namespace widgettest {

wxBitmap SolidBitmap(int width, int height, const wxColour& colour);

// Fills the named skins with solid pictures of the given colour.
void SetSkin(const char* name, const wxColour& colour, int width = 15, int height = 15);

// What the window shows on screen now, client area only.
using testsupport::Grab;
using testsupport::PixelAt;
wxColour PixelAt(wxWindow* window, int x, int y);

// Plain frame at a fixed place on screen, shown, destroyed with the object.
class TestFrame
{
public:
    explicit TestFrame(const wxSize& size = wxSize(500, 300));
    ~TestFrame();
    wxFrame* operator->() const { return m_frame; }
    wxFrame* get() const { return m_frame; }

private:
    wxFrame* m_frame;
};

// Real pointer input through the X test extension; each step pumps events.
class Mouse
{
public:
    void MoveTo(wxWindow* window, int x, int y); // client coordinates of window
    void Down();
    void Up();
    void ClickAt(wxWindow* window, int x, int y);
    void KeyDown(int key);
    void KeyUp(int key);

private:
    wxUIActionSimulator m_sim;
};

// Sends an event straight to the window's handler, as the toolkit would.
void SendMouse(wxWindow* window, wxEventType type, int x, int y, bool leftHeld = false, bool alt = false);
void SendKey(wxWindow* window, int key);

} // namespace widgettest

inline void PrintTo(const wxColour& c, std::ostream* os)
{
    if (c.IsOk())
        *os << "(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ")";
    else
        *os << "(invalid)";
}

inline bool operator==(const wxColour& a, std::initializer_list<int> rgb)
{
    const int* c = rgb.begin();
    return a.Red() == c[0] && a.Green() == c[1] && a.Blue() == c[2];
}
