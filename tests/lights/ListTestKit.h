// Helpers of the list tests: a shown frame, solid test skins, real pointer
// input, pixels read back and a log of the command events reaching the frame.
#pragma once
#include "tests/support/TestSupport.h"
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <vector>

namespace listtest {

wxBitmap SolidBitmap(int width, int height, const wxColour& colour);

// What the window shows on screen now, client area only.
using testsupport::Grab;
using testsupport::PixelAt;

// A frame at a fixed place on screen that logs the ids of the button-clicked
// events arriving at it; destroyed with the object.
class TestFrame
{
public:
    explicit TestFrame(const wxSize& size = wxSize(600, 700));
    ~TestFrame();
    wxFrame* operator->() const { return m_frame; }
    wxFrame* get() const { return m_frame; }
    int Count(int id) const;
    void ClearLog() { m_ids.clear(); }

private:
    wxFrame* m_frame;
    std::vector<int> m_ids;
};

// Real pointer input through the X test extension; each step pumps events.
class Mouse
{
public:
    void MoveTo(wxWindow* window, int x, int y); // client coordinates of window
    void ClickAt(wxWindow* window, int x, int y);
    void DoubleClickAt(wxWindow* window, int x, int y);
    void Type(const char* text);

private:
    wxUIActionSimulator m_sim;
};

// Sends a mouse event straight to the window's handlers, as the toolkit would.
void SendMouse(wxWindow* window, wxEventType type, int x, int y, int wheelRotation = 0);

} // namespace listtest
