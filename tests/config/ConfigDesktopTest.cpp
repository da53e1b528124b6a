// The configuration dialog (both pages) and the about box on a desktop: every
// shown control inside the client area.
#include "config/AboutDialog.h"
#include "tests/config/ConfigDialogFixture.h"
#include "widgets/ColourSwatch.h"
#include "widgets/FocusMark.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Tab and Shift-Tab walk every control of each page in the order the page
// shows them, from the top left; the colour swatches are among them, show
// the focus mark and open their chooser on Space.
TEST(ConfigDesktop, TabWalksEachPageInTheOrderItShows)
{
    auto dialog = MakeDialog(true);
    if (UnderWindowManager()) {
        ASSERT_TRUE(GiveKeyboardTo(dialog->GetTitle()));
    }
    Input keys;
    keys.MoveTo(dialog.get(), 2, 2);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page == 0 ? "general page" : "map page");
        if (page == 0)
            dialog->ShowGeneralPage();
        else
            dialog->ShowMapPage();
        Pump(200);
        wxWindow* first = nullptr;
        for (wxWindow* child : dialog->GetChildren()) {
            if (!child->IsShownOnScreen() || !child->AcceptsFocusFromKeyboard()) continue;
            const wxPoint at = child->GetPosition();
            if (!first || at.y < first->GetPosition().y ||
                (at.y == first->GetPosition().y && at.x < first->GetPosition().x))
                first = child;
        }
        ASSERT_NE(first, nullptr);
        first->SetFocus();
        Pump(60);
        std::vector<std::string> faults;
        const std::vector<wxWindow*> walk = TabWalk(keys, dialog.get(), 120, false, &faults);
        for (const std::string& fault : TabWalkFaults(dialog.get(), walk)) faults.push_back(fault);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        std::vector<wxWindow*> back = TabWalk(keys, dialog.get(), 120, true);
        if (!back.empty()) std::reverse(back.begin() + 1, back.end());
        EXPECT_EQ(back, walk);
        if (page == 0) {
            for (MyColorButton* swatch : dialog->swatches)
                EXPECT_NE(std::find(walk.begin(), walk.end(), swatch), walk.end());
        }
    }

    dialog->ShowGeneralPage();
    Pump(100);
    MyColorButton* swatch = dialog->swatches[4];
    int asked = 0;
    UiServices fakes;
    fakes.chooseColour = [&](wxWindow*, const wxString& title, wxColour& colour) {
        ++asked;
        EXPECT_EQ(title, "Choose Color");
        colour = wxColour(1, 2, 3);
        return true;
    };
    ScopedUiServices guard(fakes);
    swatch->SetFocus();
    Pump(60);
    ASSERT_EQ(wxWindow::FindFocus(), swatch);
    // The "Select" swatch shows the selection colour itself: its mark, inside
    // the black outline, must stand out from that fill.
    const wxImage marked = Grab(swatch);
    EXPECT_TRUE(SameRgb(PixelAt(marked, 0, 0), *wxBLACK));
    EXPECT_TRUE(SameRgb(PixelAt(marked, 7, 7), swatch->colour));
    for (const wxPoint& at : {wxPoint(1, 1), wxPoint(2, 7), wxPoint(7, 13)})
        EXPECT_FALSE(TooNearToSee(PixelAt(marked, at.x, at.y), swatch->colour)) << at.x << "," << at.y;
    keys.Char(WXK_SPACE);
    Pump(60);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(swatch->colour, wxColour(1, 2, 3));
}

} // namespace
