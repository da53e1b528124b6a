// GoogleTest main for tests that need the toolkit: starts wx without its event
// loop, turns toolkit assertions into test failures and logs to stderr.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <atomic>

namespace {
std::atomic<int> g_asserts{0};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ++g_asserts;
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
} // namespace

int testsupport::AssertCount() { return g_asserts.load(); }

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::SetTimestamp("");
    wxTheApp->CallOnInit();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
