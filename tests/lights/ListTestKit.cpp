// Helpers of the list tests.
#include "tests/lights/ListTestKit.h"

#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <gtest/gtest.h>

namespace {
// The lists copy the scheme colours when they are built, as after start-up.
struct DefaultColours : ::testing::Environment
{
    void SetUp() override { SetDefaultColours(); }
};
const auto* const g_colours = ::testing::AddGlobalTestEnvironment(new DefaultColours);
} // namespace

namespace listtest {

using testsupport::Pump;

wxBitmap SolidBitmap(int width, int height, const wxColour& colour)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

TestFrame::TestFrame(const wxSize& size)
    : m_frame(new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(20, 20), size))
{
    // A frame stretches a lone child over its client area; a hidden second
    // child keeps the lists at the size they are given.
    (new wxWindow(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(1, 1)))->Hide();
    m_frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { m_ids.push_back(e.GetId()); });
    m_frame->Show();
    Pump(150);
}

TestFrame::~TestFrame()
{
    m_frame->Destroy();
    Pump(30);
}

int TestFrame::Count(int id) const
{
    int n = 0;
    for (int i : m_ids) n += i == id;
    return n;
}

void Mouse::MoveTo(wxWindow* window, int x, int y)
{
    m_sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
    Pump(40);
}

void Mouse::ClickAt(wxWindow* window, int x, int y)
{
    MoveTo(window, x, y);
    m_sim.MouseClick();
    Pump(60);
}

void Mouse::DoubleClickAt(wxWindow* window, int x, int y)
{
    MoveTo(window, x, y);
    m_sim.MouseDblClick();
    Pump(80);
}

void Mouse::Type(const char* text)
{
    m_sim.Text(text);
    Pump(60);
}

void SendMouse(wxWindow* window, wxEventType type, int x, int y, int wheelRotation)
{
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(wxPoint(x, y));
    event.m_wheelRotation = wheelRotation;
    event.m_wheelDelta = 120;
    window->GetEventHandler()->ProcessEvent(event);
}

} // namespace listtest
