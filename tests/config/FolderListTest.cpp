// The collection-folder list in the shown configuration dialog: real clicks
// and typing, the double click on the remove icon, painting, the wheel and
// the row-picked notification.
#include "tests/config/ConfigDialogFixture.h"

#include "config/FolderList.h"
#include "widgets/CommandIds.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

namespace {

class FolderListWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetConfiguration();
        g_collectionFolders = {"/sets/one", "/sets/two", "/sets/three"};
        dialog = MakeDialog(true);
        list = dialog->folderList;
    }
    void TearDown() override
    {
        dialog.reset();
        ResetConfiguration();
        InstallUiServices(UiServices());
    }
    static int RowY(int row) { return row * 17 + 8; }

    std::unique_ptr<MyConfigDialog> dialog;
    MyTxtCanvas* list = nullptr;
};

} // namespace

TEST_F(FolderListWindow, ClickOpensTheFieldAndTypingEditsThatFolder)
{
    EXPECT_EQ(list->selected, -1);
    EXPECT_FALSE(list->editField->IsShown());
    Input input;
    input.ClickAt(list, 120, RowY(1));
    EXPECT_EQ(list->selected, 1);
    ASSERT_TRUE(list->editField->IsShown());
    EXPECT_EQ(list->editField->GetPosition(), wxPoint(20, 17 + 2));
    EXPECT_EQ(list->editField->GetValue(), "/sets/two");
    Pump(100);
    input.Type("/x");
    EXPECT_EQ(list->folders[1], "/sets/two/x");
    EXPECT_EQ(list->folders[0], "/sets/one");
}

TEST_F(FolderListWindow, RealDoubleClickOnTheSelectedRowsRemoveIconRemovesOneFolder)
{
    Input input;
    input.ClickAt(list, 120, RowY(0));
    ASSERT_EQ(list->selected, 0);
    Pump(600); // far enough apart not to make a double click
    input.DoubleClickAt(list, 10, RowY(0));
    EXPECT_EQ(list->folders, (std::vector<wxString>{"/sets/two", "/sets/three"}));
    EXPECT_FALSE(list->editField->IsShown());
    // With the field closed, typing reaches no folder.
    input.Type("zz");
    EXPECT_EQ(list->folders, (std::vector<wxString>{"/sets/two", "/sets/three"}));
}

TEST_F(FolderListWindow, RowsAlternateAndTheSelectedRowShowsItsIcons)
{
    Pump(100);
    const int w = list->GetClientSize().x;
    wxImage shot = Grab(list);
    EXPECT_TRUE(SameRgb(PixelAt(shot, w - 40, RowY(0)), g_colourScheme.CE1bg));
    EXPECT_TRUE(SameRgb(PixelAt(shot, w - 40, RowY(1)), g_colourScheme.CE2bg));
    EXPECT_TRUE(SameRgb(PixelAt(shot, w - 40, RowY(2)), g_colourScheme.CE1bg));

    SendMouse(list, wxEVT_LEFT_DOWN, 120, RowY(1));
    list->Update();
    Pump(100);
    shot = Grab(list);
    EXPECT_TRUE(SameRgb(PixelAt(shot, w - 30, RowY(1)), g_colourScheme.Cinputsel));
    EXPECT_TRUE(SameRgb(PixelAt(shot, 0, RowY(1)), g_colourScheme.Cbg));     // square behind the remove icon
    EXPECT_TRUE(SameRgb(PixelAt(shot, w - 2, RowY(1)), g_colourScheme.Cbg)); // and behind the folder icon
    EXPECT_FALSE(SameRgb(PixelAt(shot, 9, RowY(1)), g_colourScheme.Cbg));    // the remove icon itself
    EXPECT_TRUE(SameRgb(PixelAt(shot, w - 40, RowY(0)), g_colourScheme.CE1bg));
}

TEST_F(FolderListWindow, RowPickedIsQueuedAndReachesTheDialog)
{
    int picked = 0;
    dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++picked; }, ID_ROW_PICKED);
    SendMouse(list, wxEVT_LEFT_DOWN, 120, RowY(2));
    EXPECT_EQ(picked, 0);
    Pump(50);
    EXPECT_EQ(picked, 1);
}

TEST_F(FolderListWindow, ChooseIconReplacesTheFolder)
{
    wxString startedAt, message;
    UiServices fakes;
    fakes.chooseFolder = [&](wxWindow*, const wxString& asked, wxString& folder) {
        startedAt = folder;
        message = asked;
        folder = "/chosen";
        return true;
    };
    InstallUiServices(fakes);
    const int w = list->GetClientSize().x;
    SendMouse(list, wxEVT_LEFT_DOWN, 120, RowY(2));
    SendMouse(list, wxEVT_LEFT_DOWN, w - 10, RowY(2));
    EXPECT_EQ(startedAt, "/sets/three");
    EXPECT_EQ(message, "Plugin path");
    EXPECT_EQ(list->folders[2], "/chosen");
    EXPECT_EQ(list->editField->GetValue(), "/chosen");
    // A cancelled chooser changes nothing.
    fakes.chooseFolder = [](wxWindow*, const wxString&, wxString&) { return false; };
    InstallUiServices(fakes);
    SendMouse(list, wxEVT_LEFT_DOWN, w - 10, RowY(2));
    EXPECT_EQ(list->folders[2], "/chosen");
}

TEST_F(FolderListWindow, TheWheelScrollsOnGtk)
{
    std::vector<wxString> many;
    for (int i = 0; i < 15; ++i) many.push_back(wxString::Format("/sets/%d", i));
    list->SetFolders(many);
    auto wheel = [&](int rotation, int lines) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(list);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = lines;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        list->GetEventHandler()->ProcessEvent(event);
        int x = 0, y = 0;
        list->GetViewStart(&x, &y);
        return y;
    };
    EXPECT_EQ(wheel(-120, 3), 3); // GTK: three lines per notch
    EXPECT_EQ(wheel(120, 3), 0);
    EXPECT_EQ(wheel(-60, 3), 0); // half a notch waits for the other half
    EXPECT_EQ(wheel(-60, 3), 3);
    EXPECT_EQ(wheel(120, -1), 0);

    // Rows are found in list coordinates once scrolled.
    wheel(-120, 3);
    SendMouse(list, wxEVT_LEFT_DOWN, 120, 5);
    EXPECT_EQ(list->selected, (3 * 20 + 5) / 17);
}

// The first start by the keyboard alone: Tab reaches the empty list, which
// marks its one row, the plus icon's; Space there adds a folder as Insert
// does and opens its field.
TEST_F(FolderListWindow, DesktopSpaceOnTheFirstStartsEmptyListAddsAFolder)
{
    dialog.reset();
    g_collectionFolders.clear();
    dialog = MakeDialog(true);
    list = dialog->folderList;
    ASSERT_EQ(list->Count(), 0);
    Input keys;
    keys.MoveTo(list, 100, 60);
    if (!UnderWindowManager()) GiveKeyboardTo(dialog->GetTitle());
    // The control before the list in the Tab order, then Tab.
    std::vector<wxWindow*> walk;
    for (wxWindow* child : dialog->GetChildren())
        if (child->IsShownOnScreen() && child->AcceptsFocusFromKeyboard()) walk.push_back(child);
    const auto at = std::find(walk.begin(), walk.end(), static_cast<wxWindow*>(list));
    ASSERT_TRUE(at != walk.begin() && at != walk.end());
    (*(at - 1))->SetFocus();
    Pump(60);
    keys.Char(WXK_TAB);
    ASSERT_EQ(wxWindow::FindFocus(), list);
    Pump(60);
    const wxImage shot = Grab(list);
    EXPECT_TRUE(SameRgb(PixelAt(shot, list->GetClientSize().x - 40, RowY(0)), g_colourScheme.Cinputsel))
        << "the focused row is not marked";
    EXPECT_EQ(list->selected, -1);

    keys.Char(WXK_SPACE);
    EXPECT_EQ(list->folders, (std::vector<wxString>{""}));
    EXPECT_EQ(list->selected, 0);
    EXPECT_TRUE(list->editField->IsShown());
}
