// The GUI test harness itself: the toolkit runs and its assertions fail tests.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <wx/frame.h>

TEST(Harness, ToolkitAssertionBecomesTestFailure)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate"), "deliberate");
}

TEST(Harness, WindowShowsAndPaints)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxPoint(10, 10), wxSize(200, 100));
    frame->Show();
    testsupport::Pump(100);
    EXPECT_TRUE(frame->IsShownOnScreen());
    frame->Destroy();
    testsupport::Pump(20);
}
