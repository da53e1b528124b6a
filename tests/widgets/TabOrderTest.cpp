// The order Tab takes through a window's controls, from their places, and the
// colour of the focus mark.
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/FocusMark.h"
#include "widgets/TabOrder.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <algorithm>

using namespace testsupport;

TEST(TabOrder, ShownOrderGoesByLinesThenLeftToRight)
{
    const struct
    {
        const char* what;
        std::vector<wxRect> places;
        std::vector<size_t> order;
    } cases[] = {
        {"made bottom first", {{180, 469, 60, 15}, {180, 401, 60, 15}, {180, 435, 60, 15}}, {1, 2, 0}},
        {"a line right to left", {{242, 401, 138, 15}, {180, 401, 60, 15}, {385, 401, 100, 15}}, {1, 0, 2}},
        // A box 20 high a little lower than the field beside it stands on its line.
        {"one line, tops apart", {{240, 178, 60, 15}, {20, 183, 100, 15}, {240, 195, 60, 15}}, {1, 0, 2}},
        // A tall control stands on the line through its middle, not on every line it spans.
        {"a tall control",
         {{180, 384, 60, 15}, {180, 401, 60, 15}, {180, 418, 60, 15}, {10, 390, 50, 50}},
         {0, 3, 1, 2}},
        {"nothing", {}, {}},
        {"empty places", {{0, 0, 0, 0}, {5, 0, 0, 0}, {0, 10, 0, 0}}, {0, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownOrder(c.places), c.order) << c.what;
}

TEST(TabOrder, TabFollowsThePlacesOfTheControls)
{
    TestFrame frame;
    Input keys;
    // Made bottom line first, right before left.
    auto* low = new wxTextCtrl(frame.get(), wxID_ANY, "", wxPoint(20, 100), wxSize(60, 20));
    auto* right = new wxTextCtrl(frame.get(), wxID_ANY, "", wxPoint(120, 20), wxSize(60, 20));
    auto* left = new wxTextCtrl(frame.get(), wxID_ANY, "", wxPoint(20, 22), wxSize(60, 20));
    OrderTabByPlace(frame.get());
    Pump(60);
    left->SetFocus();
    Pump(40);
    keys.Char(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), right);
    keys.Char(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), low);
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(wxWindow::FindFocus(), left);
}

TEST(FocusMark, TheSelectionColourUnlessTheBackgroundSwallowsIt)
{
    ResetConfiguration();
    const wxColour selection = g_colourScheme.Cinputsel;
    const int r = selection.Red(), g = selection.Green(), b = selection.Blue();
    EXPECT_EQ(FocusMarkColour(wxColour(255 - r, 255 - g, 255 - b)), selection);
    EXPECT_NE(FocusMarkColour(selection), selection);
    EXPECT_NE(FocusMarkColour(wxColour(std::min(255, r + 20), g, b)), selection);
    // Near the background, the mark is black on light and white on dark.
    g_colourScheme.Cinputsel = wxColour(240, 240, 230);
    EXPECT_EQ(FocusMarkColour(wxColour(250, 250, 250)), *wxBLACK);
    g_colourScheme.Cinputsel = wxColour(20, 30, 20);
    EXPECT_EQ(FocusMarkColour(wxColour(10, 10, 10)), *wxWHITE);
    ResetConfiguration();
}
