// The browser dialog under Xvfb: what it lists, the selection and its
// details, the filter, the collection switch, the ways it closes and what it
// leaves for the main window.
#include "browser/BrowserDialog.h"
#include "browser/BrowserModal.h"
#include "settings/ConfigValues.h"
#include "tests/support/CollectionFiles.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/Checkbox.h"
#include "widgets/IconButton.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/log.h>

#include <algorithm>

using namespace testsupport;

namespace {

// Counts warnings and errors logged while it is the active target.
class CountingLog : public wxLog
{
public:
    std::vector<wxString> messages;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        // Lower wxWidgets levels are graver, so this keeps fatal errors, errors and warnings and
        // drops plain messages, status and debug output. The base method is not called, so nothing
        // collected here is shown as well.
        if (level <= wxLOG_Warning) messages.push_back(msg);
    }
};

// Most tests show the browser modelessly through Open() and read its fields while it lives. The
// modal tests let RunSetBrowserDialog build it instead and leave m_dialog null. The collections
// are global settings, so the defaults are restored both before and after each test.
class Browser : public SkinnedTest
{
protected:
    void SetUp() override
    {
        SkinnedTest::SetUp();
        SetConfigurationDefaults();
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only queues the deletion, and the events pumped next
        // carry it out, before the settings are reset. A test that destroys the dialog itself must
        // clear m_dialog or call Open() again, or this would touch a deleted window.
        if (m_dialog) m_dialog->Destroy();
        Pump(20);
        SetConfigurationDefaults();
    }

    // The current folder becomes the first one whatever `index` says, so the two agree only for
    // index 0. A test that wants them at odds sets the globals itself.
    void UseCollections(std::vector<wxString> folders, int index = 0)
    {
        g_collectionFolders = std::move(folders);
        g_collectionIndex = index;
        g_currentCollectionFolder = g_collectionFolders.empty() ? wxString() : g_collectionFolders.front();
    }

    // The browser as the main window builds it, shown at a fixed place.
    MyBD* Open()
    {
        // Show() returns at once, unlike ShowModal(), so the test goes on beside the open dialog.
        // The name "dialogBox" is also the one by which the modal tests look up their browser.
        m_dialog = new MyBD(nullptr, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600),
                            wxDEFAULT_DIALOG_STYLE, "dialogBox");
        m_dialog->SetBackgroundColour(g_colourScheme.Cbg);
        m_dialog->Move(20, 20);
        m_dialog->Show();
        Pump(150);
        return m_dialog;
    }

    // A real click in listed row `row`.
    void ClickRow(int row) { m_input.ClickAt(m_dialog->list, 150, kBrowseRowHeight * row + 30); }

    Input m_input;
    // The browser that TearDown() still has to destroy, or null. wxWidgets deletes the window
    // itself, so it is never freed with delete.
    MyBD* m_dialog = nullptr;
};

// Builds the text of a set file with CRLF line ends. The default comment "c" matters to the filter
// tests: a filter of "c" lists such a set by its comment whatever its name is.
std::string NamedSet(const char* name, const char* comment = "c")
{
    return "Name = \"" + std::string(name) + "\"\r\nComment = \"" + comment + "\"\r\n";
}

} // namespace

TEST_F(Browser, EmptyCollectionShowsWhyAndCancelCancels)
{
    Collection c;
    UseCollections({c.Folder()});
    MyBD* b = Open();
    // The folder exists but holds no sets, so the list explains itself by naming the folder it
    // looked in.
    EXPECT_EQ(b->list->setCount, 0);
    EXPECT_TRUE(b->list->emptyText.Contains(c.Folder())) << b->list->emptyText;
    for (wxWindow* w : std::vector<wxWindow*>{b->newButton, b->contactSheetButton, b->okButton, b->cancelButton,
                                              b->list, b->previewFrame, b->thumbnailFrame})
        EXPECT_TRUE(w->IsShown()) << w->GetId();
    // These act on a selected set or on one of its files, and nothing is selected here.
    for (wxWindow* w : std::vector<wxWindow*>{b->editButton, b->duplicateButton, b->deleteButton,
                                              b->contentSheetButton, b->openMapButton, b->iconButton,
                                              b->previewButton, b->backgroundButton, b->environmentButton,
                                              b->reflectionButton, b->locationButton, b->viewFlatButton,
                                              b->view3DButton})
        EXPECT_FALSE(w->IsShown()) << w->GetId();
    // OK and Cancel sit inside the client area's bottom-right corner.
    const wxRect client(wxPoint(0, 0), b->GetClientSize());
    // GetRect() is relative to the parent's client area, hence a client rectangle that starts at
    // 0, 0. Contains() wants the whole button inside, not just a corner.
    EXPECT_TRUE(client.Contains(b->okButton->GetRect()));
    EXPECT_TRUE(client.Contains(b->cancelButton->GetRect()));

    m_input.ClickAt(b->cancelButton, 10, 10);
    // Cancel hides the modeless dialog without deleting it, so its result can still be read.
    EXPECT_EQ(b->m_result, BROWSE_CANCEL);
    EXPECT_FALSE(b->IsShown());
}

TEST_F(Browser, MissingOrUnsetCollectionListsNothingAndSaysSo)
{
    Collection c;
    UseCollections({c.Folder() + "/gone"});
    MyBD* b = Open();
    EXPECT_EQ(b->list->setCount, 0);
    EXPECT_TRUE(b->list->emptyText.Contains("does not exist")) << b->list->emptyText;
    // m_dialog still points at this window, but Open() below replaces the pointer before
    // TearDown() can use it.
    b->Destroy();
    Pump(20);

    // No collections at all is a different case from a missing folder: the popup has no entries
    // either, and the list still has to say something.
    UseCollections({});
    b = Open();
    EXPECT_EQ(b->list->setCount, 0);
    EXPECT_EQ(b->collectionPopup->count, 0);
    EXPECT_FALSE(b->list->emptyText.empty());
}

TEST_F(Browser, CollectionIndexPopupAndListedFolderAgree)
{
    Collection first, second;
    first.AddSet("a", "a.ibl", NamedSet("in first"));
    second.AddSet("b", "b.ibl", NamedSet("in second"));
    // With two folders, 7 and -1 are out of range and fall back to index 0. A valid index counts
    // when the current folder is not in the list, as with 1 and "/elsewhere". A current folder
    // that is in the list beats the index: index 0 with the second folder ends at 1.
    const struct { int index; wxString current; int wantIndex; wxString wantFolder; } cases[] = {
        {7, "", 0, first.Folder()},
        {-1, "/elsewhere", 0, first.Folder()},
        {1, "/elsewhere", 1, second.Folder()},
        {0, second.Folder(), 1, second.Folder()},
    };
    for (const auto& c : cases) {
        // Set directly, because UseCollections() would overwrite the current folder with the first
        // one.
        g_collectionFolders = {first.Folder(), second.Folder()};
        g_collectionIndex = c.index;
        g_currentCollectionFolder = c.current;
        MyBD* b = Open();
        EXPECT_EQ(g_collectionIndex, c.wantIndex) << c.index;
        EXPECT_EQ(g_currentCollectionFolder, c.wantFolder) << c.index;
        EXPECT_EQ(b->collectionPopup->selection, c.wantIndex);
        EXPECT_EQ(b->collectionPopup->label->GetLabel(), c.wantFolder);
        ASSERT_EQ(b->list->setCount, 1);
        // Each collection holds one set, so the folder of record 0 tells which collection was
        // really scanned, whatever the globals and the popup say.
        EXPECT_TRUE(b->list->records[0].setFolder.StartsWith(c.wantFolder));
        b->Destroy();
        // Cleared before the next round, and for TearDown() after the last one, because the window
        // is deleted while events are pumped.
        m_dialog = nullptr;
        Pump(20);
    }
}

TEST_F(Browser, PressOnARowSelectsItAndShowsItsDetailsLiterally)
{
    Collection c;
    const char* longName = "Beach & Sun at 100% with %s in its name!x"; // 41 characters
    // Of the files named here, icon.png and bg.jpg are written below and gone.hdr is not.
    // Background and reflection share bg.jpg with different map values, so their buttons differ
    // only by projection icon. The latitude is 0 on purpose: a zero in one coordinate must not
    // count as having no place.
    c.AddSet("a", "a.ibl", std::string("Name = \"") + longName + "\"\r\n" + CrLfText({
        "ICOfile = \"icon.png\"", "BGfile = \"bg.jpg\"", "BGmap = 3", "EVfile = \"gone.hdr\"",
        "REFfile = \"bg.jpg\"", "REFmap = 1", "Author = \"Ann\"", "Comment = \"warm\"", "GEOlat = 0",
        "GEOlong = 7.5"}));
    WriteImage(c.SetFolder("a") + "/icon.png", 128, 128, FIF_PNG, 200, 0, 0);
    WriteImage(c.SetFolder("a") + "/bg.jpg", 64, 32, FIF_JPEG, 0, 200, 0);
    // Nearly the reverse of the first set: an empty name, a location, and no files or coordinates.
    // Whatever is left over from the first set would show when this one is selected.
    c.AddSet("b", "b.ibl", CrLfText({"Name = \"\"", "Comment = \"no name\"", "Location = \"Kyoto\""}));
    UseCollections({c.Folder()});
    MyBD* b = Open();
    ASSERT_EQ(b->list->setCount, 2);

    ClickRow(0);
    // The dialog and its list each keep the selected record, and the path and folder are stored
    // beside them. All four have to change together.
    EXPECT_EQ(b->m_selectedRecord, 0);
    EXPECT_EQ(b->list->selectedRecord, 0);
    EXPECT_EQ(b->m_chosenPath, c.SetFolder("a") + "/a.ibl");
    EXPECT_EQ(b->m_chosenFolder, c.SetFolder("a"));
    const wxString name = wxString::FromUTF8(longName);
    // Names are broken after 40 characters, so the 41st, "x", stands alone on the second line.
    // GetLabelText() strips mnemonic marks, so the "&" comes back only if it was escaped when the
    // label was set. "100%" and "%s" would be garbled if the name were used as a format string.
    EXPECT_EQ(b->nameText->GetLabelText(), name.Left(40) + "\n" + name.Mid(40));
    EXPECT_TRUE(b->nameText->IsShown());
    EXPECT_EQ(b->authorText->GetLabelText(), "Ann");
    EXPECT_TRUE(b->authorCaption->IsShown());
    // The set has no Location line, so the text is hidden, while the location button further down
    // is shown because of the coordinates. The two do not depend on each other.
    EXPECT_FALSE(b->locationText->IsShown());
    EXPECT_EQ(b->commentText->GetLabelText(), "warm");
    const wxBitmap thumbnail = b->thumbnailFrame->Picture();
    ASSERT_TRUE(thumbnail.IsOk());
    EXPECT_EQ(thumbnail.GetSize(), wxSize(128, 128));
    EXPECT_FALSE(b->previewFrame->IsShown());
    // Buttons for the files that exist, with the maps' projection icons.
    EXPECT_TRUE(b->iconButton->IsShown());
    EXPECT_EQ(b->iconButton->mapIcon, 3);
    EXPECT_FALSE(b->previewButton->IsShown());
    EXPECT_TRUE(b->backgroundButton->IsShown());
    // The projection icon is one less than the map value in the file: BGmap = 3 gives 2, and
    // REFmap = 1 gives 0 below.
    EXPECT_EQ(b->backgroundButton->mapIcon, 2);
    EXPECT_FALSE(b->environmentButton->IsShown()) << "its file does not exist";
    EXPECT_TRUE(b->reflectionButton->IsShown());
    EXPECT_EQ(b->reflectionButton->mapIcon, 0);
    EXPECT_TRUE(b->locationButton->IsShown()) << "longitude 7.5 is a place";
    for (wxWindow* w : std::vector<wxWindow*>{b->editButton, b->duplicateButton, b->deleteButton,
                                              b->contentSheetButton})
        EXPECT_TRUE(w->IsShown()) << w->GetId();
    // The selected row is drawn in the selection colour.
    EXPECT_EQ(PixelAt(Grab(b->list), 300, 5), g_colourScheme.Cinputsel);

    ClickRow(1);
    EXPECT_EQ(b->m_selectedRecord, 1);
    EXPECT_FALSE(b->nameText->IsShown()) << "an empty name hides the name of the set before";
    EXPECT_TRUE(b->locationText->IsShown());
    EXPECT_EQ(b->locationText->GetLabelText(), "Kyoto");
    // The second set has no icon, so the frame must drop the picture of the first one and hold an
    // invalid bitmap.
    EXPECT_FALSE(b->thumbnailFrame->Picture().IsOk());
    EXPECT_FALSE(b->locationButton->IsShown());
    EXPECT_FALSE(b->iconButton->IsShown());

    // Below the last row nothing is selected.
    m_input.ClickAt(b->list, 150, 300);
    // The click selects nothing new, and it does not clear the selection either: the second set
    // stays selected.
    EXPECT_EQ(b->m_selectedRecord, 1);
}

TEST_F(Browser, FilterFieldAndSwitchesChooseTheListedSets)
{
    Collection c;
    c.AddSet("1", "s.ibl", NamedSet("Skyline", "city"));
    c.AddSet("2", "s.ibl", NamedSet("Blue", "sky at 100%"));
    c.AddSet("3", "s.ibl", NamedSet("Dunes", "sand"));
    UseCollections({c.Folder()});
    MyBD* b = Open();
    // One flag for each record, in record order, copied to ints so that the expected lists read as
    // 1 for listed and 0 for filtered out.
    const auto listed = [&] {
        std::vector<bool> flags = b->list->ListedFlags();
        return std::vector<int>(flags.begin(), flags.end());
    };
    EXPECT_EQ(listed(), (std::vector<int>{1, 1, 1}));
    m_input.ClickAt(b->filterField, 20, 7);
    m_input.Type("SK");
    EXPECT_EQ(b->list->filterText, "SK");
    // Upper or lower case makes no difference, and name and comment both count: "SK" finds
    // "Skyline" by its name and "Blue" by its comment "sky at 100%".
    EXPECT_EQ(listed(), (std::vector<int>{1, 1, 0}));
    m_input.ClickAt(b->commentFilterBox, 5, 7);
    EXPECT_EQ(b->commentFilterBox->state, 0);
    EXPECT_EQ(b->list->commentFilter, 0);
    // With comments switched off, "Blue" has nothing left that matches.
    EXPECT_EQ(listed(), (std::vector<int>{1, 0, 0}));
    // A click in the second row now names the third record.
    b->filterField->SetValue("");
    Press(b, ID_BROWSER_FILTER_NAME);
    EXPECT_EQ(b->list->nameFilter, 0);
    // With both switches off there is nothing to search in, so even an empty filter lists no set.
    EXPECT_EQ(listed(), (std::vector<int>{0, 0, 0}));
    Press(b, ID_BROWSER_FILTER_COMMENT);
    // SetValue() applies the filter just as typing does. Only comments count now: "sky at 100%"
    // and "sand" contain an "s" and "city" does not, so "Skyline" is left out although its name
    // has one.
    b->filterField->SetValue("s");
    EXPECT_EQ(listed(), (std::vector<int>{0, 1, 1}));
    ClickRow(1);
    // The rows now hold records 1 and 2, so row 1 is record 2. A selection is kept as a record
    // number, not as a row.
    EXPECT_EQ(b->m_selectedRecord, 2);
}

// What the browser shows selected is what every command acts on: a switch
// of the collection clears the selection with the commands' target.
TEST_F(Browser, CollectionSwitchRescansAndClearsEveryCommandsTarget)
{
    Collection first, second;
    first.AddSet("a", "a.ibl", NamedSet("A"));
    const wxString x = second.AddSet("x", "x.ibl", NamedSet("X"));
    second.AddSet("y", "y.ibl", NamedSet("Y"));
    UseCollections({first.Folder(), second.Folder()});
    MyBD* b = Open();
    ClickRow(0);
    // The set stays listed by its comment.
    Press(b, ID_BROWSER_FILTER_NAME);
    // "A" has no "c" in its name, but its default comment is "c". The set stays listed and so
    // stays selected, which gives the switch below a selection to clear.
    b->filterField->SetValue("c");
    ASSERT_EQ(b->m_selectedRecord, 0);

    // Picking the collection already shown changes nothing.
    Pick(b->collectionPopup, 0);
    EXPECT_EQ(b->m_selectedRecord, 0);
    EXPECT_EQ(b->m_result, BROWSE_CANCEL);

    Pick(b->collectionPopup, 1);
    EXPECT_EQ(g_currentCollectionFolder, second.Folder());
    EXPECT_EQ(g_collectionIndex, 1);
    // The result changes at the moment of the switch, before any button is pressed, so that
    // closing the browser later still reports it.
    EXPECT_EQ(b->m_result, BROWSE_REOPEN);
    EXPECT_EQ(b->list->setCount, 2);
    EXPECT_EQ(b->m_selectedRecord, -1);
    EXPECT_EQ(b->list->selectedRecord, -1);
    EXPECT_TRUE(b->m_chosenPath.empty());
    EXPECT_TRUE(b->m_chosenFolder.empty());
    // The name switch was turned off above. Changing the collection turns both switches on again
    // but keeps the filter text.
    EXPECT_EQ(b->nameFilterBox->state, 1);
    EXPECT_EQ(b->commentFilterBox->state, 1);
    EXPECT_EQ(b->list->nameFilter, 1);
    EXPECT_EQ(b->list->filterText, "c") << "the filter text stays";
    EXPECT_TRUE(b->nameText->GetLabelText().empty()) << "no details of the set before";
    for (wxWindow* w : std::vector<wxWindow*>{b->editButton, b->duplicateButton, b->deleteButton,
                                              b->contentSheetButton, b->iconButton, b->viewFlatButton})
        EXPECT_FALSE(w->IsShown()) << w->GetId();
    // The click recorded in the old list names nothing in the new one.
    SendMouse(b, wxEVT_LEFT_DOWN, 600, 300);
    EXPECT_EQ(b->m_selectedRecord, -1);

    // Edit acts on nothing: the browser stays.
    Press(b, ID_BROWSER_EDIT);
    EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(b->m_result, BROWSE_REOPEN);
    // The emptied filter lists both sets, so row 0 is "x".
    b->filterField->SetValue("");
    ClickRow(0);
    Press(b, ID_BROWSER_EDIT);
    // Opening a set replaces the pending BROWSE_REOPEN: the result is a single value and the last
    // command decides it.
    EXPECT_EQ(b->m_result, BROWSE_OPEN);
    EXPECT_EQ(b->m_chosenPath, x);
    EXPECT_EQ(b->m_chosenFolder, second.SetFolder("x"));
}

// Both collections are empty, so no command here ever has a set to act on.
TEST_F(Browser, WithoutASetOkAndEditStayAndCancelAsksToReopenAfterASwitch)
{
    Collection first, second;
    UseCollections({first.Folder(), second.Folder()});
    MyBD* b = Open();
    Pick(b->collectionPopup, 1);
    for (int button : {ID_BROWSER_EDIT, ID_BROWSER_OK}) {
        Press(b, button);
        EXPECT_TRUE(b->IsShown()) << button;
    }
    Press(b, ID_BROWSER_CANCEL);
    // Cancel keeps the BROWSE_REOPEN left by the switch instead of setting BROWSE_CANCEL.
    EXPECT_EQ(b->m_result, BROWSE_REOPEN);
    EXPECT_TRUE(b->m_chosenPath.empty());
    b->Destroy();
    m_dialog = nullptr;
    Pump(20);
    b = Open();
    // New needs no selected set, so it must work in an empty collection, where Edit and OK do
    // nothing.
    Press(b, ID_BROWSER_NEW);
    EXPECT_EQ(b->m_result, BROWSE_NEW);
}

// In a long list scrolled to its end, a filter shows its matches from the
// top, the first of them selected; the scrolled height is that of the rows.
TEST_F(Browser, EndThenAFilterShowsItsMatchesFromTheTop)
{
    Collection c;
    // The numbers in the folder names are padded with zeros, s000 to s119, so that sorting by name
    // gives the same order as sorting by number.
    for (int i = 0; i < 120; ++i) c.AddSet(wxString::Format("s%03d", i), "s.ibl", NamedSet(wxString::Format("Set %d", i)));
    UseCollections({c.Folder()});
    MyBD* b = Open();
    m_input.ClickAt(b->list, 150, 30);
    m_input.Char(WXK_END);
    // Without a scrolled view the checks below would pass without proving anything, so the test
    // stops here.
    ASSERT_GT(b->list->GetViewStart().y, 0);
    m_input.ClickAt(b->filterField, 20, 7);
    // Each key filters anew. "S" to "Set " still match all 120 names, and only the "5" narrows the
    // list. That hides the set selected by End, so the selection has to move to a match.
    m_input.Type("Set 5");
    Pump(50);
    // "Set 5" and "Set 50" to "Set 59", in record order.
    const std::vector<int> rows = b->list->ListedRecords();
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(b->list->GetViewStart().y, 0);
    // The virtual height is never less than the visible height, hence the maximum. A height left
    // over from 120 rows would let the view scroll into empty space.
    EXPECT_EQ(b->list->GetVirtualSize().y, std::max(11 * kBrowseRowHeight, b->list->GetClientSize().y));
    EXPECT_EQ(b->m_selectedRecord, rows.front());
    EXPECT_EQ(b->m_chosenPath, b->list->records[size_t(rows.front())].setFile);
    const wxImage shot = Grab(b->list);
    EXPECT_EQ(PixelAt(shot, 300, 5), g_colourScheme.Cinputsel) << "the first match, selected, at the top";
    EXPECT_EQ(PixelAt(shot, 300, kBrowseRowHeight + 5), g_colourScheme.CE2bg) << "the second match under it";
    // The wheel cannot take the view below the rows.
    for (int i = 0; i < 10; ++i) SendWheel(b, 500, 450, -120);
    // Adding 19 before dividing by 20 rounds up to whole scroll units of 20 pixels: with 70 pixels
    // hidden, (70 + 19) / 20 gives 4 units, where 70 / 20 would give 3.
    EXPECT_LE(b->list->GetViewStart().y, std::max(0, (11 * kBrowseRowHeight - b->list->GetClientSize().y + 19) / 20));

    // A filter that hides the selected set and lists nothing clears it.
    m_input.Type("x");
    EXPECT_EQ(b->m_selectedRecord, -1);
    EXPECT_TRUE(b->m_chosenPath.empty());
    EXPECT_FALSE(b->editButton->IsShown());
}

TEST_F(Browser, CloseBoxRunsTheClosingStepsOfCancel)
{
    Collection c;
    c.AddSet("a", "a.ibl", CrLfText({"Name = \"A\"", "ICOfile = \"i.png\""}));
    WriteImage(c.SetFolder("a") + "/i.png", 8, 8, FIF_PNG, 1, 2, 3);
    UseCollections({c.Folder()});
    MyBD* b = Open();
    // The scan loaded the icon, so there is a thumbnail for the closing steps to release.
    ASSERT_EQ(b->list->thumbnails.size(), 1u);
    ClickRow(0);
    // Close() sends the same close event as the title bar's box. The handler hides the dialog and
    // does not delete it, so the checks below can still read its fields.
    b->Close();
    EXPECT_FALSE(b->IsShown());
    EXPECT_EQ(b->m_result, BROWSE_CANCEL);
    EXPECT_TRUE(b->list->thumbnails.empty());
    EXPECT_FALSE(b->thumbnailFrame->Picture().IsOk());
}

TEST_F(Browser, WheelOverTheDialogScrollsTheListFourUnitsPerEvent)
{
    Collection c;
    for (int i = 0; i < 30; ++i) c.AddSet(wxString::Format("s%02d", i), "s.ibl", NamedSet("set"));
    UseCollections({c.Folder()});
    MyBD* b = Open();
    // The event is built by hand so that one event can carry several notches, and it goes to the
    // dialog, not to the list.
    const auto wheel = [&](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(b);
        event.SetPosition(wxPoint(500, 450));
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        b->GetEventHandler()->ProcessEvent(event);
    };
    wheel(-360); // three notches in one event
    // The distance is fixed for each event, and only the sign of the rotation counts: three
    // notches scroll four units, as the single notch below does.
    EXPECT_EQ(b->list->GetViewStart().y, 4);
    wheel(-120);
    EXPECT_EQ(b->list->GetViewStart().y, 8);
    wheel(120);
    EXPECT_EQ(b->list->GetViewStart().y, 4);
    // Scrolled, a click names the row under it in the content.
    m_input.ClickAt(b->list, 150, 10);
    // A scroll unit is 20 pixels, so a click 10 pixels down the view lies at 4 * 20 + 10 = 90 in
    // the content, which is in the second row.
    EXPECT_EQ(b->list->clickY, 4 * 20 + 10);
    EXPECT_EQ(b->m_selectedRecord, 1);
}

TEST_F(Browser, UnreadableIconsAreReportedOnceForTheWholeScan)
{
    Collection c;
    // Three cases: an icon file that does not exist, one that exists but holds no picture, and a
    // set that names no icon, which is nothing to report.
    c.AddSet("a", "a.ibl", CrLfText({"Name = \"A\"", "ICOfile = \"missing.png\""}));
    c.AddSet("b", "b.ibl", CrLfText({"Name = \"B\"", "ICOfile = \"text.png\""}));
    c.AddSet("c", "c.ibl", CrLfText({"Name = \"C\""}));
    PutFile(c.SetFolder("b") + "/text.png", "no picture");
    UseCollections({c.Folder()});
    // Must be in place before Open(), because the scan reports its unreadable icons while the
    // browser is being built.
    FakeUi ui;
    auto* log = new CountingLog;
    // Catches whatever wxWidgets itself logs about the bad images. SetActiveTarget() hands back
    // the previous target without deleting it, so the test has to restore that one and free its
    // own.
    wxLog* old = wxLog::SetActiveTarget(log);
    Open();
    // Told above the browser, through the program's own message.
    ASSERT_EQ(ui.Count(FakeUi::ShowInformation), 1);
    const FakeUi::Call told = ui.Calls(FakeUi::ShowInformation)[0];
    EXPECT_EQ(told.parent, m_dialog);
    EXPECT_TRUE(told.text.Contains(c.SetFolder("a") + "/missing.png")) << told.text;
    EXPECT_TRUE(told.text.Contains(c.SetFolder("b") + "/text.png")) << told.text;

    // A rebuilt browser tells only what is new.
    m_dialog->Destroy();
    Pump(20);
    Open();
    // The dialog is a new object, so what has already been told must be remembered outside it.
    EXPECT_EQ(ui.Count(FakeUi::ShowInformation), 1);
    c.AddSet("d", "d.ibl", CrLfText({"Name = \"D\"", "ICOfile = \"gone.png\""}));
    m_dialog->Destroy();
    Pump(20);
    Open();
    ASSERT_EQ(ui.Count(FakeUi::ShowInformation), 2);
    const wxString second = ui.Calls(FakeUi::ShowInformation)[1].text;
    // The count covers the new icon alone, although those of "a" and "b" are still unreadable.
    EXPECT_TRUE(second.Contains("1 icons could not be read")) << second;
    EXPECT_TRUE(second.Contains(c.SetFolder("d") + "/gone.png")) << second;
    // The old target goes back before the counting one is deleted, so that nothing can be logged
    // to a freed object.
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(log->messages.empty());
    delete log;
}

TEST_F(Browser, DoubleClickInTheModalLoopOpensThatRowSet)
{
    Collection c;
    c.AddSet("a", "a.ibl", NamedSet("A"));
    const wxString second = c.AddSet("b", "b.ibl", NamedSet("B"));
    UseCollections({c.Folder()});
    SetBrowserOutcome outcome;
    {
        // RunSetBrowserDialog() blocks until the dialog closes, so the step has to be set up
        // before that call and runs inside its modal loop. An ASSERT in the lambda leaves only the
        // lambda, not the test.
        DuringModal step([&] {
            MyBD* b = dynamic_cast<MyBD*>(OpenModalDialog("dialogBox"));
            ASSERT_NE(b, nullptr);
            // Before any click on the list, presses on the dialog do nothing.
            m_input.ClickAt(b, 600, 300);
            m_input.DoubleClickAt(b, 600, 300);
            EXPECT_TRUE(b->IsModal());
            EXPECT_EQ(b->m_selectedRecord, -1);
            // 100 pixels down the list is in the second row, so the set opened below must be "b".
            m_input.DoubleClickAt(b->list, 150, 100);
        });
        outcome = RunSetBrowserDialog(nullptr);
        EXPECT_FALSE(step.Forced()) << "the double click ended the modal loop";
    }
    Pump(50); // the deferred destruction
    EXPECT_NE(outcome.modalCode, 0);
    EXPECT_EQ(outcome.result, BROWSE_OPEN);
    // The outcome holds its own copies of path and folder, so it can be checked after the dialog
    // is gone.
    EXPECT_EQ(outcome.chosenPath, second);
    EXPECT_EQ(outcome.chosenFolder, c.SetFolder("b"));
}

// The browser at first start, on a desktop (also under a window manager): it
// opens inside the screen's work area over a main window not yet shown, its
// controls inside its client area, and its Cancel answers a real click.
using BrowserDesktop = Browser;

// The alias gives these tests a suite name of their own, so they can be run apart from the others
// with the same fixture.
TEST_F(BrowserDesktop, AtFirstStartItOpensInsideTheWorkAreaAndAnswersAClick)
{
    Collection c;
    c.AddSet("a", "a.ibl", NamedSet("A"));
    UseCollections({c.Folder()});
    auto* mainWindow = new wxFrame(nullptr, wxID_ANY, "Lanterra", wxPoint(20, 20), wxSize(800, 600));
    // Filled in while the dialog is open and checked after the modal loop has ended, when the
    // window can no longer be measured.
    wxRect place, area;
    bool sheetsApart = false;
    std::vector<wxString> faults, smallLabels;
    // The last argument is a condition that becomes true once the modal browser is open.
    DuringModal step(
        [&] {
            MyBD* b = dynamic_cast<MyBD*>(OpenModalDialog("dialogBox"));
            Pump(300);
            place = b->GetScreenRect();
            area = wxDisplay(0u).GetClientArea();
            // As a selected set shows it: "Content Sheet" ends before "Contact Sheet".
            for (wxWindow* w : std::vector<wxWindow*>{b->editButton, b->duplicateButton, b->deleteButton,
                                                      b->contentSheetButton})
                w->Show();
            Pump(50);
            // These buttons are hidden without a selection, so they were shown by hand above. An
            // overlap of the two sheet buttons would otherwise go unseen.
            sheetsApart = b->contentSheetButton->GetRect().GetRight() < b->contactSheetButton->GetPosition().x;
            faults = LayoutFaults(b, [](wxWindow*, wxWindow*) { return true; });
            // Every label in the same font, none narrowed to fit.
            for (MyIcns* icns : {b->editButton, b->duplicateButton, b->deleteButton, b->contentSheetButton,
                                 b->contactSheetButton})
                if (icns->label->GetFont() != b->newButton->label->GetFont()) smallLabels.push_back(icns->label->GetLabel());
            m_input.ClickOn(b->cancelButton);
        },
        300, [] { return OpenModalDialog("dialogBox") != nullptr; });
    const SetBrowserOutcome outcome = RunSetBrowserDialog(mainWindow);
    EXPECT_TRUE(step.Ran());
    EXPECT_FALSE(step.Forced()) << "Cancel did not answer the click";
    EXPECT_TRUE(area.Contains(place)) << place.x << "," << place.y << " " << place.width << "x" << place.height
                                      << " in " << area.x << "," << area.y << " " << area.width << "x" << area.height;
    for (const wxString& fault : faults) ADD_FAILURE() << fault;
    for (const wxString& label : smallLabels) ADD_FAILURE() << label << " in a font of its own";
    EXPECT_TRUE(sheetsApart);
    EXPECT_EQ(outcome.result, BROWSE_CANCEL);
    mainWindow->Destroy();
    Pump(20);
}

// The browser by the keyboard: the filter has the focus at the start, the
// list keys select from there and from the list, typing on the list goes on
// into the filter, and Return opens the selected set.
TEST_F(Browser, ArrowsSelectTypingFiltersAndReturnOpensTheSelectedSet)
{
    Collection c;
    c.AddSet("1", "s.ibl", NamedSet("Alpha"));
    c.AddSet("2", "s.ibl", NamedSet("Beta"));
    const wxString cedar = c.AddSet("3", "s.ibl", NamedSet("Cedar"));
    c.AddSet("4", "s.ibl", NamedSet("Delta"));
    UseCollections({c.Folder()});
    SetBrowserOutcome outcome;
    {
        DuringModal step([&] {
            MyBD* b = dynamic_cast<MyBD*>(OpenModalDialog("dialogBox"));
            ASSERT_NE(b, nullptr);
            Pump(100);
            EXPECT_EQ(wxWindow::FindFocus(), b->filterField);
            m_input.MoveTo(b, 600, 300); // keys go under the pointer without a window manager
            // Four sets and nothing selected at first. The first Down takes row 0 and the next row
            // 1, Page Down stops at the last row, 3, Up goes to 2, Page Up returns to 0 and Down
            // ends at 1. The filter field keeps the focus, so these keys must reach the list from
            // there.
            const struct
            {
                int key;
                int selected;
            } steps[] = {{WXK_DOWN, 0}, {WXK_DOWN, 1}, {WXK_PAGEDOWN, 3}, {WXK_UP, 2}, {WXK_PAGEUP, 0}, {WXK_DOWN, 1}};
            for (const auto& s : steps) {
                m_input.Char(s.key);
                EXPECT_EQ(b->m_selectedRecord, s.selected) << "key " << s.key;
            }
            EXPECT_EQ(b->list->selectedRecord, 1);
            // A click in the fourth row moves the focus to the list, so the keys that follow start
            // from there.
            m_input.ClickAt(b->list, 150, kBrowseRowHeight * 3 + 30);
            EXPECT_EQ(wxWindow::FindFocus(), b->list);
            EXPECT_EQ(CountShownFrame(b->list, g_colourScheme.Cinputsel).ringMissing, 0) << "the focus mark";
            m_input.Char(WXK_HOME);
            EXPECT_EQ(b->m_selectedRecord, 0);
            m_input.Char(WXK_END);
            EXPECT_EQ(b->m_selectedRecord, 3);
            m_input.Type("ce");
            EXPECT_EQ(b->filterField->GetValue(), "ce");
            // After "c" alone all four sets are still listed, because each has the comment "c".
            // The "e" leaves only "Cedar".
            EXPECT_EQ(b->list->ListedFlags(), (std::vector<bool>{false, false, true, false}));
            // BackSpace on the list edits the filter as well; Space types no blank.
            for (const auto& key : {std::make_pair(WXK_BACK, "c"), std::make_pair(WXK_SPACE, "c")}) {
                b->list->SetFocus();
                Pump(40);
                ASSERT_EQ(wxWindow::FindFocus(), b->list);
                m_input.Char(key.first);
                EXPECT_EQ(b->filterField->GetValue(), key.second) << "key " << key.first;
            }
            m_input.Type("e");
            EXPECT_EQ(b->filterField->GetValue(), "ce");
            m_input.Char(WXK_DOWN);
            // "Cedar" is the only row again, so Down can land nowhere else. The selection is still
            // given as record 2, not as row 0.
            EXPECT_EQ(b->m_selectedRecord, 2);
            m_input.Char(WXK_RETURN);
        });
        outcome = RunSetBrowserDialog(nullptr);
        EXPECT_TRUE(step.Ran());
        EXPECT_FALSE(step.Forced()) << "Return left the browser open";
    }
    Pump(50);
    EXPECT_EQ(outcome.result, BROWSE_OPEN);
    EXPECT_EQ(outcome.chosenPath, cedar);
}

// Return without a selected set leaves the browser open; typing a set's whole
// name selects it, so Return opens it. Bare and under a window manager.
TEST_F(BrowserDesktop, ReturnWithoutASetStaysAndATypedNameSelectsItsSet)
{
    Collection c;
    c.AddSet("1", "s.ibl", NamedSet("Alpha"));
    const wxString cedar = c.AddSet("2", "s.ibl", NamedSet("Cedar"));
    UseCollections({c.Folder()});
    SetBrowserOutcome outcome;
    {
        DuringModal step([&] {
            MyBD* b = dynamic_cast<MyBD*>(OpenModalDialog("dialogBox"));
            ASSERT_NE(b, nullptr);
            Pump(100);
            ASSERT_EQ(wxWindow::FindFocus(), b->filterField);
            m_input.MoveTo(b, 600, 300);
            m_input.Char(WXK_RETURN);
            EXPECT_TRUE(b->IsModal()) << "Return closed the browser on no set";
            // This is the result the browser starts with; a Return that does nothing must not
            // change it.
            EXPECT_EQ(b->m_result, BROWSE_CANCEL);
            m_input.Type("Cedar");
            // "C" alone still lists both sets, as it matches their comment "c". "Ce" hides
            // "Alpha", and the one set left is selected without an arrow key or a click.
            EXPECT_EQ(b->m_selectedRecord, 1);
            EXPECT_TRUE(b->editButton->IsShown());
            m_input.Char(WXK_RETURN);
        });
        outcome = RunSetBrowserDialog(nullptr);
        EXPECT_TRUE(step.Ran());
        EXPECT_FALSE(step.Forced()) << "Return left the browser open";
    }
    Pump(50);
    EXPECT_EQ(outcome.result, BROWSE_OPEN);
    EXPECT_EQ(outcome.chosenPath, cedar);
}
