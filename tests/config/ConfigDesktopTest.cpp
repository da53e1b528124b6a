// The configuration dialog (both pages) and the about box on a desktop: every
// shown control inside the client area.
#include "config/AboutDialog.h"
#include "tests/config/ConfigDialogFixture.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

TEST(ConfigDesktop, EveryPageAndTheAboutBoxKeepTheirControlsInside)
{
    auto dialog = MakeDialog(true);
    for (int page = 0; page < 2; ++page) {
        if (page == 0)
            dialog->ShowGeneralPage();
        else
            dialog->ShowMapPage();
        Pump(200);
        for (const wxString& fault : LayoutFaults(dialog.get())) ADD_FAILURE() << "page " << page << ": " << fault;
    }
    dialog->Hide();

    MyAboutDialog::SetPictureFolder(wxString(LANTERRA_BUILD_DIR) + "/img");
    auto* about = new MyAboutDialog(nullptr, wxID_ANY, "About Lanterra", wxDefaultPosition, wxSize(350, 450),
                                    wxSTAY_ON_TOP, "About");
    about->Show();
    Pump(300);
    for (const wxString& fault : LayoutFaults(about)) ADD_FAILURE() << "about: " << fault;
    // The whole 350 x 450 picture shows: a window manager must not take a
    // title bar or a border out of it.
    const wxSize client = about->GetClientSize();
    EXPECT_GE(client.x, 350);
    EXPECT_GE(client.y, 450);
    about->Destroy();
    Pump(30);
}

} // namespace
