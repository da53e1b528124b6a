// Helpers of the widget tests.
#include "tests/widgets/WidgetTestKit.h"

#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "widgets/SkinBitmaps.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <gtest/gtest.h>

namespace {
// The controls copy the scheme colours when they are built, as after start-up.
struct DefaultColours : ::testing::Environment
{
    void SetUp() override { SetDefaultColours(); }
};
// Registered during static initialisation, so SetUp runs once inside RUN_ALL_TESTS, before the
// first test builds a control. googletest takes ownership of the environment, hence no delete.
const auto* const g_colours = ::testing::AddGlobalTestEnvironment(new DefaultColours);
} // namespace

namespace widgettest {

wxBitmap SolidBitmap(int width, int height, const wxColour& colour)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // The bitmap has to leave the DC before it is handed out: wxWidgets does not let a bitmap be
    // selected into a second DC while a first one still holds it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void SetSkin(const char* name, const wxColour& colour, int width, int height)
{
    SkinBitmaps::SetForTest(name, SolidBitmap(width, height, colour));
}

wxColour PixelAt(wxWindow* window, int x, int y) { return PixelAt(Grab(window), x, y); }

TestFrame::TestFrame(const wxSize& size)
    : m_frame(new wxFrame(nullptr, wxID_ANY, "widgets", wxPoint(40, 40), size))
{
    m_frame->SetBackgroundColour(wxColour(255, 255, 255));
    // A frame stretches a lone child over its client area; a hidden second
    // child keeps the controls at the size they are given.
    (new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(1, 1)))->Hide();
    m_frame->Show();
    testsupport::Pump(150);
}

TestFrame::~TestFrame()
{
    // Destroy() on a frame queues it for deletion in idle time, so the pump below lets the event
    // loop delete it before the next test shows its own frame.
    m_frame->Destroy();
    testsupport::Pump(30);
}

void Mouse::MoveTo(wxWindow* window, int x, int y)
{
    // The simulator expects screen coordinates, so the client position is converted at the moment
    // of the move. Down() and Up() act wherever this step left the pointer.
    m_sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
    testsupport::Pump(40);
}

void Mouse::Down()
{
    m_sim.MouseDown();
    testsupport::Pump(40);
}

void Mouse::Up()
{
    m_sim.MouseUp();
    testsupport::Pump(40);
}

void Mouse::ClickAt(wxWindow* window, int x, int y)
{
    MoveTo(window, x, y);
    Down();
    Up();
}

void Mouse::KeyDown(int key)
{
    m_sim.KeyDown(key);
    testsupport::Pump(30);
}

void Mouse::KeyUp(int key)
{
    m_sim.KeyUp(key);
    testsupport::Pump(30);
}

void SendMouse(wxWindow* window, wxEventType type, int x, int y, bool leftHeld, bool alt)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.SetLeftDown(leftHeld);
    event.SetAltDown(alt);
    // ProcessEvent runs the handlers before it returns, so the caller can check the result without
    // pumping. The real pointer stays where it is.
    window->GetEventHandler()->ProcessEvent(event);
}

void SendKey(wxWindow* window, int key)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.SetEventObject(window);
    // wxKeyEvent has no setter for the key code, so the public member is written directly.
    event.m_keyCode = key;
    window->GetEventHandler()->ProcessEvent(event);
}

} // namespace widgettest
