// The browser's writing commands under Xvfb: the sheets through the save
// dialog and the desktop, duplicate and delete through their questions.
#include "browser/BrowserDialog.h"
#include "browser/BrowserModal.h"
#include "browser/CopyDialogs.h"
#include "browser/SetSummary.h"
#include "settings/ConfigValues.h"
#include "tests/support/CollectionFiles.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/IconButton.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <unistd.h>

using namespace testsupport;

namespace {

// Drives the browser's commands in a real MyBD window and checks the files written, what the user
// was asked or told, and the selection left behind. SetUp writes a collection with the sets Beach
// and Dunes, points the settings globals at it, installs a modal runner and then builds the
// browser. FakeUi answers the choosers and replace questions and records its calls, while the
// duplicate and delete dialogs go through the runner to answerDialog. A test selects a set,
// presses a command, then reads the recorded calls and compares folders.
class Commands : public SkinnedTest
{
protected:
    void SetUp() override
    {
        SkinnedTest::SetUp();
        // Has to run before the next two lines, because it empties the collection folders they
        // fill.
        SetConfigurationDefaults();
        g_collectionFolders = {c.Folder()};
        g_currentCollectionFolder = c.Folder();
        // m_set is the full path of Beach's set file, the value m_chosenPath holds while Beach is
        // selected.
        m_set = c.AddSet("Beach", "Beach.ibl",
                         CrLfText({"[Header]", "ICOfile = \"icon.png\"", "Name = \"Beach\"", "Comment = \"warm\""}));
        WriteImage(c.SetFolder("Beach") + "/icon.png", 32, 32, FIF_PNG, 200, 10, 10);
        c.AddSet("Dunes", "Dunes.ibl", CrLfText({"Name = \"Dunes\""}));

        // Replace questions are answered Yes unless a test says otherwise, so tests that expect no
        // question check Questions() as well as the files.
        ui.yes = true;
        // The duplicate and delete questions: shown, then answered by `answerDialog`.
        SetBrowserModalRunner([this](wxDialog& dialog) {
            dialogs.push_back(dialog.GetTitle());
            dialog.Move(60, 60);
            dialog.Show();
            Pump(80);
            if (answerDialog) answerDialog(dialog);
            // The answer must have closed the dialog by itself. With no answerDialog set it is
            // still open here, so a test whose command opens a dialog has to set one.
            EXPECT_FALSE(dialog.IsShown()) << "the answer closes the question";
            dialog.Hide();
            // Returned for OK, Cancel and the close box alike, so the commands have to tell them
            // apart by the dialog's own state, such as m_confirmed.
            return int(wxID_OK);
        });
        // Built after the sets are on disk and the globals are set, so that both sets are in its
        // list from the start. A test that wants a set added later to be listed calls
        // ScanCollection.
        m_browser = new MyBD(nullptr, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600),
                             wxDEFAULT_DIALOG_STYLE, "dialogBox");
        m_browser->Move(20, 20);
        m_browser->Show();
        Pump(120);
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is taken out before the browser and the fixture
        // go away.
        SetBrowserModalRunner(nullptr);
        m_browser->Destroy();
        Pump(20);
        // The globals outlive the test; this empties the folder list, which still names this
        // test's collection.
        SetConfigurationDefaults();
    }

    // `x` apart from an earlier press, which a second one at the same place
    // could turn into a double click.
    void SelectBeach(int x = 150) { input.ClickAt(m_browser->list, x, 30); }

    Collection c;
    wxString m_set;
    MyBD* m_browser = nullptr;
    Input input;
    FakeUi ui;
    // This and the next two are aliases of FakeUi's fields; assigning one sets the answer that the
    // next chooser or question gets.
    wxString& chosenFile = ui.file;
    wxString& chosenFolder = ui.folder;
    bool& answer = ui.yes;
    // Stays set for later dialogs until replaced. Most answers capture the test's locals by
    // reference, so they must not run after the test body ends.
    std::function<void(wxDialog&)> answerDialog;
    // Titles of the dialogs run so far. ui.calls.clear() does not empty this list, unlike the
    // results of the helpers below.
    std::vector<wxString> dialogs;

    // Rebuilt from the recorded calls each time, as are Questions(), Messages() and Launches(), so
    // ui.calls.clear() starts all four afresh.
    std::vector<FileRequest> Requests() const
    {
        std::vector<FileRequest> asked;
        for (const FakeUi::Call& call : ui.Calls(FakeUi::ChooseFile)) asked.push_back(call.request);
        return asked;
    }
    // The texts of the calls of these services, in order.
    std::vector<wxString> Texts(std::initializer_list<FakeUi::Service> services) const
    {
        std::vector<wxString> texts;
        // The calls form the outer loop, so texts of different services come out in the order the
        // user saw them, not grouped by service.
        for (const FakeUi::Call& call : ui.calls)
            for (FakeUi::Service service : services)
                if (call.service == service) texts.push_back(call.text);
        return texts;
    }
    std::vector<wxString> Questions() const { return Texts({FakeUi::AskAreYouSure}); }
    // Errors and information are counted together, so a size of 1 means the user was told one
    // thing in all.
    std::vector<wxString> Messages() const { return Texts({FakeUi::ShowError, FakeUi::ShowInformation}); }
    std::vector<wxString> Launches() const { return Texts({FakeUi::Launch}); }
    // The set files a rebuilt browser lists, relative to the collection.
    std::vector<std::string> ListedSets() const
    {
        // Scans the disk afresh instead of reading the open browser's list, so it shows what the
        // commands really left there.
        std::vector<std::string> sets;
        // Cuts the folder and its separator, which is the extra 1, leaving names such as
        // "Beach/Beach.ibl".
        for (const SetSummary& s : ScanCollectionFolder(c.Folder()))
            sets.push_back(s.setFile.Mid(c.Folder().length() + 1).utf8_string());
        return sets;
    }
    // Every name below `folder`, sub-folders included, sorted.
    static std::vector<std::string> Contents(const wxString& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.ToStdString()))
            names.push_back(entry.path().string());
        // The directory iterator gives no fixed order; sorting makes two listings comparable. Only
        // names are compared, not file contents.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(Commands, ContentSheetAsksWhereWritesOncePageAndOpensItInTheWebBrowser)
{
    SelectBeach();
    // The blanks and the # must be escaped in the address launched later: a bare # would start a
    // fragment and cut the path short.
    const wxString page = c.Parent() + "/my pages #1/Beach.html";
    wxFileName::Mkdir(wxFileName(page).GetPath());
    chosenFile = page;
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].title, "Choose HTML Output Dir for content sheet");
    EXPECT_EQ(Requests()[0].folder, c.Folder());
    EXPECT_EQ(Requests()[0].defaultName, "Beach.html");
    EXPECT_EQ(Requests()[0].mode, FileRequest::SAVE_ASKING_TO_REPLACE);
    const std::string bytes = FileBytes(page);
    // Searching backwards from position 0 can match only at the very start, so a byte-order mark
    // in front would make this fail.
    EXPECT_EQ(bytes.rfind("<!DOCTYPE", 0), 0u) << "no byte-order mark";
    EXPECT_NE(bytes.find("<TITLE>Beach</TITLE>\r\n"), std::string::npos);
    // The tail is 7 characters of closing tag and two line ends of 2 each, 11 in all. A page
    // shorter than that would wrap the unsigned start and make substr throw.
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "</HTML>\r\n\r\n");
    EXPECT_TRUE(wxFileName::FileExists(wxFileName(page).GetPath() + "/html_icon.jpg"));
    ASSERT_EQ(Launches().size(), 1u);
    EXPECT_TRUE(Launches()[0].StartsWith("file:///")) << Launches()[0];
    EXPECT_TRUE(Launches()[0].EndsWith("/my%20pages%20%231/Beach.html")) << Launches()[0];
    EXPECT_TRUE(m_browser->IsShown()) << "the browser stays open";
    // Writing a sheet does not count as choosing a set, so the result keeps its cancelled value.
    EXPECT_EQ(m_browser->m_result, BROWSE_CANCEL);

    // Cancelled: nothing written, nothing opened. A page that cannot be written: one message.
    chosenFile.clear();
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    chosenFile = c.Parent() + "/no such folder/Beach.html";
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    // The launch count is still the one from the first page, so neither the cancelled nor the
    // failed command opened anything.
    EXPECT_EQ(Launches().size(), 1u);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains("no such folder")) << Messages()[0];

    // A folder where the thumbnail goes: neither the page nor any thumbnail
    // changes, and the message names it.
    const wxString blocked = c.Parent() + "/blocked/Beach.html";
    // Makes the folder "blocked" as well. A directory that already has the thumbnail's name cannot
    // be replaced by a file.
    ASSERT_TRUE(wxFileName::Mkdir(c.Parent() + "/blocked/html_icon.jpg", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    PutFile(blocked, "an older page");
    const auto before = FolderSnapshot(c.Parent() + "/blocked");
    chosenFile = blocked;
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    EXPECT_EQ(Launches().size(), 1u);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(Messages()[1].Contains(c.Parent() + "/blocked/html_icon.jpg")) << Messages()[1];
    EXPECT_TRUE(Messages()[1].Contains("Nothing was changed")) << Messages()[1];
    // The older page is in the snapshot too, so this also proves that it was not overwritten
    // before the thumbnail failed.
    EXPECT_EQ(FolderSnapshot(c.Parent() + "/blocked"), before);
    EXPECT_EQ(m_browser->m_chosenPath, m_set) << "a failed command keeps the selection";
}

TEST_F(Commands, ContactSheetTakesEverySetWhateverTheFilterLists)
{
    m_browser->filterField->SetValue("Dun");
    // One flag for each record in list order: Beach is hidden and Dunes listed, yet both must be
    // on the sheet.
    ASSERT_EQ(m_browser->list->ListedFlags(), (std::vector<bool>{false, true}));
    chosenFile = c.Parent() + "/index.html";
    Press(m_browser, ID_BROWSER_CONTACT_SHEET);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].title, "Choose HTML Output Dir for Contact Sheet");
    EXPECT_EQ(Requests()[0].defaultName, "index.html");
    const std::string bytes = FileBytes(chosenFile);
    EXPECT_NE(bytes.find("<b>Beach</b>"), std::string::npos);
    EXPECT_NE(bytes.find("<b>Dunes</b>"), std::string::npos);
    // Contact sheet thumbnails carry a number, starting at 0, where the content sheet has a plain
    // html_icon.jpg.
    EXPECT_NE(bytes.find("<img src=\"html_icon0.jpg\">"), std::string::npos);
    EXPECT_EQ(Launches().size(), 1u);
}

TEST_F(Commands, SheetChooserGivenAFolderWritesItsIndexPage)
{
    const wxString out = c.Parent() + "/html out#1";
    ASSERT_TRUE(wxFileName::Mkdir(out));
    const wxString index = out + "/index.html";
    // A folder with or without its separator, a name that is all extension.
    for (const wxString& typed : {out + "/", out, out + "/.html"}) {
        // Cleared in each round so that the single launch and the absence of questions are judged
        // for this path alone.
        ui.calls.clear();
        // The page of the round before would otherwise be in the way and bring up the replace
        // question.
        if (wxFileName::Exists(index)) wxRemoveFile(index);
        chosenFile = typed;
        Press(m_browser, ID_BROWSER_CONTACT_SHEET);
        EXPECT_NE(FileBytes(index).find("<b>Dunes</b>"), std::string::npos) << typed;
        EXPECT_FALSE(wxFileName::Exists(out + "/.html")) << typed;
        EXPECT_TRUE(Questions().empty()) << typed;
        ASSERT_EQ(Launches().size(), 1u) << typed;
        EXPECT_TRUE(Launches()[0].EndsWith("/index.html")) << Launches()[0];
    }
    // An index page already there is asked about: No keeps it, Yes replaces it.
    PutFile(index, "kept");
    ui.calls.clear();
    answer = false;
    SelectBeach();
    // chosenFile still holds the last path of the loop, the folder with "/.html", so this sheet
    // also goes to index.html and meets the file put there.
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_TRUE(Questions()[0].Contains(index)) << Questions()[0];
    EXPECT_EQ(FileBytes(index), "kept");
    EXPECT_TRUE(Launches().empty());
    answer = true;
    // Beach is still selected after the refused replacement, so the command can be pressed again
    // without another click.
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    EXPECT_NE(FileBytes(index).find("<TITLE>Beach</TITLE>"), std::string::npos);
    EXPECT_FALSE(wxFileName::Exists(out + "/.html"));
}

TEST_F(Commands, DuplicateGoesWhereTheFieldSaysAndSelectsTheCopy)
{
    // No entry of the set names this file, so the copy must leave it behind.
    PutFile(c.SetFolder("Beach") + "/notes.txt", "not the set's");
    SelectBeach();
    answerDialog = [&](wxDialog& d) {
        auto& dup = dynamic_cast<MyDupliDialog&>(d);
        EXPECT_EQ(d.GetName(), "ConfigDialog");
        EXPECT_EQ(dup.m_sourceText->GetLabelText(), m_set);
        EXPECT_EQ(dup.m_destinationField->GetValue(), c.SetFolder("Beach_copy")) << "the field shows where the copy goes";
        // Typed, not chosen: the copy goes into a new folder of the collection.
        dup.m_destinationField->SetValue("Beach copy");
        input.ClickAt(dup.okButton, 10, 10);
        EXPECT_EQ(dup.m_confirmed, 1);
    };
    Press(m_browser, ID_BROWSER_DUPLICATE);
    EXPECT_EQ(dialogs, (std::vector<wxString>{"duplicate"}));
    const wxString copy = c.SetFolder("Beach copy");
    // The new name is built from the set's file name, "Beach.ibl", and not from its Name entry,
    // "Beach".
    EXPECT_NE(FileBytes(copy + "/Beach.ibl").find("Name = \"Beach.ibl_copy\"\r\n"), std::string::npos);
    EXPECT_EQ(FileBytes(copy + "/icon.png"), FileBytes(c.SetFolder("Beach") + "/icon.png"));
    EXPECT_FALSE(wxFileName::FileExists(copy + "/notes.txt"));
    EXPECT_TRUE(Questions().empty());
    EXPECT_TRUE(Messages().empty());
    // The list as the collection now is, the copy selected.
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_EQ(m_browser->m_result, BROWSE_CANCEL);
    // The list was rebuilt by the command itself; the test calls no scan.
    ASSERT_EQ(m_browser->list->setCount, 3);
    EXPECT_EQ(m_browser->m_chosenPath, copy + "/Beach.ibl");
}

TEST_F(Commands, DuplicateByDefaultMakesAFolderOfItsOwnNumberedWhenTaken)
{
    std::vector<std::string> shown;
    answerDialog = [&](wxDialog& d) {
        shown.push_back(dynamic_cast<MyDupliDialog&>(d).m_destinationField->GetValue().utf8_string());
        Press(&d, ID_COPY_OK);
    };
    // The first copy takes Beach_copy. The second finds that folder and this file in the way, so
    // the field offers Beach_copy_3.
    PutFile(c.SetFolder("Beach_copy_2"), "a file, not a folder, takes the name too");
    for (int x : {150, 250}) {
        // The copy is selected after the first round, so Beach has to be picked again; the other x
        // keeps the two clicks from counting as a double click.
        SelectBeach(x);
        Press(m_browser, ID_BROWSER_DUPLICATE);
        EXPECT_TRUE(m_browser->IsShown());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{c.SetFolder("Beach_copy").utf8_string(),
                                                c.SetFolder("Beach_copy_3").utf8_string()}));
    for (const char* copy : {"Beach_copy", "Beach_copy_3"}) {
        EXPECT_NE(FileBytes(c.SetFolder(copy) + "/Beach.ibl").find("Name = \"Beach.ibl_copy\"\r\n"), std::string::npos)
            << copy;
        EXPECT_EQ(FileBytes(c.SetFolder(copy) + "/icon.png"), FileBytes(c.SetFolder("Beach") + "/icon.png")) << copy;
    }
    EXPECT_FALSE(wxFileName::Exists(c.Folder() + "/Beach.ibl")) << "nothing loose in the collection";
    EXPECT_TRUE(Questions().empty());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ListedSets(), (std::vector<std::string>{"Beach/Beach.ibl", "Beach_copy/Beach.ibl",
                                                   "Beach_copy_3/Beach.ibl", "Dunes/Dunes.ibl"}));
}

TEST_F(Commands, DuplicateIntoAFolderNotItsOwnIsRefusedWritingNothing)
{
    c.AddSet("Cove", "Cove.SDR", CrLfText({"Name = \"Cove\""}));
    const wxString link = c.Parent() + "/link to Dunes";
    // A second path to the Dunes folder, lying outside the collection. It must be refused for the
    // set found in it, just as the direct path is.
    ASSERT_EQ(symlink(c.SetFolder("Dunes").fn_str(), link.fn_str()), 0);
    ASSERT_TRUE(wxFileName::Mkdir(c.SetFolder("Beach") + "/old"));
    const std::vector<std::string> listed = ListedSets();
    // Taken after Cove, the link and the "old" folder are made, so that any difference later comes
    // from a duplicate.
    const std::vector<std::string> before = Contents(c.Folder());
    // Several paths reach the same folder in different spellings: "Beach/." is Beach itself,
    // "Dunes/../Beach/copies" lies inside it, and a typed "." is the collection. Comparing the
    // text alone would miss them.
    const struct
    {
        wxString destination;
        bool typed; // into the field, else chosen with the folder button
        // A piece the message must contain: the kind of folder that was hit, the set file already
        // there, or the character that cannot be stored.
        const char* told;
    } cases[] = {
        {c.SetFolder("Beach") + "/.", false, "own folder"},
        // Inside it the copy would be no set of the collection's list.
        {c.SetFolder("Beach") + "/old", false, "own folder"},
        {"Beach/copies/new", true, "own folder"},
        {"Dunes/../Beach/copies", true, "own folder"},
        {c.Folder(), false, "collection folder"},
        {".", true, "collection folder"},
        {c.SetFolder("Dunes"), false, "Dunes.ibl"},
        {link, true, "Dunes.ibl"},
        {"Cove", true, "Cove.SDR"},
        // A name the set file cannot hold as it is.
        {"Beach \"new\"", true, "double quote"},
    };
    // One click serves all the cases, because a refused duplicate leaves Beach selected.
    SelectBeach();
    for (const auto& k : cases) {
        ui.calls.clear();
        answerDialog = [&](wxDialog& d) {
            auto& dup = dynamic_cast<MyDupliDialog&>(d);
            if (k.typed) {
                dup.m_destinationField->SetValue(k.destination);
            } else {
                // Set before the click, since the chooser is answered while the click is being
                // handled.
                chosenFolder = k.destination;
                input.ClickAt(dup.chooseButton, 5, 5);
                EXPECT_EQ(dup.m_destinationField->GetValue(), k.destination);
            }
            input.ClickAt(dup.okButton, 10, 10);
        };
        Press(m_browser, ID_BROWSER_DUPLICATE);
        ASSERT_EQ(Messages().size(), 1u) << k.destination;
        EXPECT_TRUE(Messages()[0].Contains(k.told)) << Messages()[0];
        EXPECT_TRUE(Messages()[0].Contains("Nothing was written")) << Messages()[0];
        EXPECT_TRUE(Questions().empty()) << k.destination;
        // The chooser starts where the new folder would be made.
        if (!k.typed) {
            // at(0) throws when the chooser was never called, so a dead folder button fails here
            // as well.
            EXPECT_EQ(ui.Calls(FakeUi::ChooseFolder).at(0).startFolder, c.Folder());
        }
        EXPECT_EQ(Contents(c.Folder()), before) << k.destination;
        EXPECT_TRUE(m_browser->IsShown()) << "the browser stays for another choice";
    }
    EXPECT_EQ(ListedSets(), listed);
    EXPECT_EQ(listed, (std::vector<std::string>{"Beach/Beach.ibl", "Cove/Cove.SDR", "Dunes/Dunes.ibl"}));
}

TEST_F(Commands, DuplicateAsksBeforeReplacingAFileOfAFolderWithoutASet)
{
    const wxString folder = c.SetFolder("icons");
    // A folder that holds no set is allowed as a destination; only the icon.png put into it
    // clashes with a file of the copy.
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    PutFile(folder + "/icon.png", "an icon kept there");
    SelectBeach();
    answerDialog = [&](wxDialog& d) {
        dynamic_cast<MyDupliDialog&>(d).m_destinationField->SetValue("icons");
        Press(&d, ID_COPY_OK);
    };
    answer = false;
    Press(m_browser, ID_BROWSER_DUPLICATE);
    ASSERT_EQ(Questions().size(), 1u);
    EXPECT_TRUE(Questions()[0].Contains(folder + "/icon.png")) << Questions()[0];
    EXPECT_EQ(FileBytes(folder + "/icon.png"), "an icon kept there");
    // No stops the whole copy, not just the clashing file, so the folder does not end up with half
    // a set.
    EXPECT_FALSE(wxFileName::FileExists(folder + "/Beach.ibl"));
    EXPECT_TRUE(m_browser->IsShown());
    answer = true;
    // The same selection and the same typed name again; only the answer differs.
    Press(m_browser, ID_BROWSER_DUPLICATE);
    EXPECT_EQ(FileBytes(folder + "/icon.png"), FileBytes(c.SetFolder("Beach") + "/icon.png"));
    EXPECT_TRUE(wxFileName::FileExists(folder + "/Beach.ibl"));
    EXPECT_EQ(m_browser->m_chosenPath, folder + "/Beach.ibl");
}

TEST_F(Commands, DuplicateCancelOrCloseBoxCopiesNothingAndAFailedCopyIsTold)
{
    SelectBeach();
    // Round 0 uses the Cancel button and round 1 the close box; both must leave m_confirmed at 0.
    for (int way = 0; way < 2; ++way) {
        answerDialog = [&](wxDialog& d) {
            auto& dup = dynamic_cast<MyDupliDialog&>(d);
            dup.m_destinationField->SetValue(c.SetFolder("copy"));
            if (way == 0)
                input.ClickAt(dup.cancelButton, 10, 10);
            else
                d.Close();
            EXPECT_EQ(dup.m_confirmed, 0);
        };
        Press(m_browser, ID_BROWSER_DUPLICATE);
        EXPECT_FALSE(wxDirExists(c.SetFolder("copy"))) << way;
        EXPECT_TRUE(m_browser->IsShown());
        EXPECT_EQ(m_browser->m_selectedRecord, 0) << "the browser is as it was";
    }
    // A regular file in the middle of the path: no folder can be made below it, so the copy fails
    // before anything is written.
    PutFile(c.Parent() + "/a file", "x");
    answerDialog = [&](wxDialog& d) {
        dynamic_cast<MyDupliDialog&>(d).m_destinationField->SetValue(c.Parent() + "/a file/copy");
        Press(&d, ID_COPY_OK);
    };
    Press(m_browser, ID_BROWSER_DUPLICATE);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains(c.Parent() + "/a file")) << Messages()[0];
    EXPECT_TRUE(Messages()[0].Contains("Nothing was written")) << Messages()[0];
}

// A user's file and a folder named like the set's files: the folder is in
// the way, so nothing is asked and nothing written; a set whose folder was
// renamed meanwhile is told as Edit tells it.
TEST_F(Commands, DuplicateRefusesAFolderInAFilesWayAndASetThatIsGone)
{
    const wxString folder = c.SetFolder("mixed");
    ASSERT_TRUE(wxFileName::Mkdir(folder + "/Beach.ibl", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    PutFile(folder + "/icon.png", "the user's");
    const auto before = FolderSnapshot(c.Folder());
    SelectBeach();
    // The answer reads this variable when the dialog runs, so assigning it later changes what the
    // second dialog gets.
    wxString typed = "mixed";
    answerDialog = [&](wxDialog& d) {
        dynamic_cast<MyDupliDialog&>(d).m_destinationField->SetValue(typed);
        Press(&d, ID_COPY_OK);
    };
    Press(m_browser, ID_BROWSER_DUPLICATE);
    EXPECT_TRUE(Questions().empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains(folder + "/Beach.ibl")) << Messages()[0];
    EXPECT_TRUE(Messages()[0].Contains("Nothing was written")) << Messages()[0];
    EXPECT_EQ(FolderSnapshot(c.Folder()), before);
    EXPECT_TRUE(m_browser->IsShown());

    // Renamed behind the browser's back: its selection still holds the old path, which the message
    // has to name.
    ASSERT_TRUE(wxRenameFile(c.SetFolder("Beach"), c.SetFolder("Renamed")));
    const auto renamed = FolderSnapshot(c.Folder());
    typed = "copy";
    Press(m_browser, ID_BROWSER_DUPLICATE);
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(Messages()[1].Contains("The Qavel\n" + m_set + "\ncannot be read.")) << Messages()[1];
    EXPECT_EQ(FolderSnapshot(c.Folder()), renamed) << "nothing written";
}

// The copy onto a small file system that fills up: told, and the
// destination as it was.
TEST_F(Commands, DuplicateOntoAFullDiskTellsThatNothingChanged)
{
    // Three times the 100 KiB left free below, so the icon cannot fit whatever else is copied
    // first.
    PutFile(c.SetFolder("Beach") + "/icon.png", std::string(300 * 1024, 'i'));
    SmallFileSystem disk(1024 * 1024);
    // Where such a file system cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (disk.Path().empty()) GTEST_SKIP() << disk.Reason();
    PutFile(disk.Path() + "/mine.txt", "the user's");
    ASSERT_TRUE(disk.FillLeaving(100 * 1024));
    // Taken after the filling, so it covers the user's file and the filler; a leftover folder or
    // partial copy would show as a difference.
    const auto before = FolderSnapshot(disk.Path());
    SelectBeach();
    answerDialog = [&](wxDialog& d) {
        dynamic_cast<MyDupliDialog&>(d).m_destinationField->SetValue(disk.Path() + "/Beach");
        Press(&d, ID_COPY_OK);
    };
    Press(m_browser, ID_BROWSER_DUPLICATE);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains("Nothing was changed")) << Messages()[0];
    EXPECT_EQ(FolderSnapshot(disk.Path()), before);
    // A failed command keeps the selection.
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_EQ(m_browser->m_chosenPath, m_set);
    EXPECT_TRUE(m_browser->duplicateButton->IsShown());
}

TEST_F(Commands, DeleteAsksAndTellsWhatStays)
{
    // A file that is not the set's own: Delete must leave it, and with it the folder, and say so.
    PutFile(c.SetFolder("Beach") + "/notes.txt", "mine");
    SelectBeach();
    answerDialog = [&](wxDialog& d) {
        auto& del = dynamic_cast<MyDelDiag&>(d);
        EXPECT_EQ(del.m_folderText->GetLabelText(), c.SetFolder("Beach"));
        input.ClickAt(del.cancelButton, 10, 10);
        EXPECT_EQ(del.m_confirmed, 0);
    };
    Press(m_browser, ID_BROWSER_DELETE);
    EXPECT_EQ(dialogs, (std::vector<wxString>{"Delete"}));
    EXPECT_TRUE(wxFileName::FileExists(m_set));
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_EQ(m_browser->m_chosenPath, m_set) << "cancelled, the set stays selected";

    // The set is still selected after the cancelled dialog, so this second answer, OK, acts on the
    // same one.
    answerDialog = [&](wxDialog& d) { input.ClickAt(dynamic_cast<MyDelDiag&>(d).okButton, 10, 10); };
    Press(m_browser, ID_BROWSER_DELETE);
    EXPECT_FALSE(wxFileName::FileExists(m_set));
    EXPECT_FALSE(wxFileName::FileExists(c.SetFolder("Beach") + "/icon.png"));
    EXPECT_EQ(FileBytes(c.SetFolder("Beach") + "/notes.txt"), "mine");
    // Counts both rounds, so the cancelled one told the user nothing.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains("stays")) << Messages()[0];
    EXPECT_TRUE(wxFileName::FileExists(c.SetFolder("Dunes") + "/Dunes.ibl"));
    // The list as the collection now is, nothing selected.
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_EQ(m_browser->list->setCount, 1);
    // Unlike Duplicate, which selects the copy, Delete leaves no selection, and the delete button
    // is hidden with it.
    EXPECT_EQ(m_browser->m_selectedRecord, -1);
    EXPECT_TRUE(m_browser->m_chosenPath.empty());
    EXPECT_FALSE(m_browser->deleteButton->IsShown());
}

TEST_F(Commands, DeleteOfASetSharingItsFolderIsRefused)
{
    // Even an empty file counts as a set of the folder: the rescan below lists three.
    c.AddSet("Beach", "Beach.sdr", "");
    m_browser->ScanCollection();
    ASSERT_EQ(m_browser->list->setCount, 3);
    SelectBeach();
    // The question is confirmed, so the set's survival comes from the refusal and not from a
    // Cancel.
    answerDialog = [&](wxDialog& d) { Press(&d, ID_COPY_OK); };
    Press(m_browser, ID_BROWSER_DELETE);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains("Nothing was removed")) << Messages()[0];
    EXPECT_TRUE(wxFileName::FileExists(m_set));
    EXPECT_TRUE(wxFileName::FileExists(c.SetFolder("Beach") + "/icon.png"));
}

TEST_F(Commands, WithoutASelectionDuplicateAndDeleteDoNothing)
{
    // Something is selected first, so that the switch of collection has a selection to drop.
    SelectBeach();
    g_collectionFolders.push_back(c.Parent());
    // The popup was filled before this folder was added, so its items and count are extended to
    // match g_collectionFolders; index 1 must name the same folder in both.
    m_browser->collectionPopup->list->items.Add(c.Parent());
    m_browser->collectionPopup->count = 2;
    Pick(m_browser->collectionPopup, 1);
    ASSERT_EQ(m_browser->m_selectedRecord, -1);
    Press(m_browser, ID_BROWSER_DUPLICATE);
    Press(m_browser, ID_BROWSER_DELETE);
    // The commands give up before opening a dialog, so the runner never recorded a title.
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_TRUE(wxFileName::FileExists(m_set));
}

// Two collections: a set selected in the first, then the second shown. No
// command acts on the set of the first; each acts on the set selected there.
TEST_F(Commands, AfterACollectionSwitchTheCommandsActOnNothingOrOnTheSetShown)
{
    Collection other;
    const wxString reef = other.AddSet("Reef", "Reef.ibl", CrLfText({"Name = \"Reef\""}));
    g_collectionFolders.push_back(other.Folder());
    m_browser->collectionPopup->list->items.Add(other.Folder());
    m_browser->collectionPopup->count = 2;
    // Selects Beach while the first collection is still shown; a stale path to it is what the
    // commands below must not use.
    SelectBeach();
    Pick(m_browser->collectionPopup, 1);
    ASSERT_EQ(m_browser->list->setCount, 1);
    chosenFile = c.Parent() + "/sheet.html";
    for (int id : {ID_BROWSER_CONTENT_SHEET, ID_BROWSER_DUPLICATE, ID_BROWSER_DELETE, ID_BROWSER_EDIT})
        Press(m_browser, id);
    // The text after << is evaluated only when the check fails, so at(0) is not reached while the
    // list is empty.
    EXPECT_TRUE(Requests().empty()) << "a content sheet of " << Requests().at(0).defaultName;
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(m_browser->IsShown());
    EXPECT_TRUE(m_browser->m_chosenPath.empty());
    EXPECT_FALSE(wxFileName::Exists(chosenFile));

    // The set shown in the second collection.
    SelectBeach(250);
    Press(m_browser, ID_BROWSER_CONTENT_SHEET);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].defaultName, "Reef.html");
    EXPECT_NE(FileBytes(chosenFile).find("<TITLE>Reef</TITLE>"), std::string::npos);
    answerDialog = [&](wxDialog& d) { Press(&d, ID_COPY_OK); };
    // The copy goes into the collection being shown, as Reef_copy, and not into the one the
    // browser was opened with.
    Press(m_browser, ID_BROWSER_DUPLICATE);
    EXPECT_TRUE(wxFileName::FileExists(other.SetFolder("Reef_copy") + "/Reef.ibl"));
    EXPECT_FALSE(wxDirExists(c.SetFolder("Beach_copy")));
    // Two sets are listed and the copy is selected, so the first row is clicked to get back to the
    // original Reef.
    SelectBeach(150);
    Press(m_browser, ID_BROWSER_DELETE);
    EXPECT_FALSE(wxFileName::Exists(reef));
    EXPECT_TRUE(wxFileName::FileExists(m_set));
    ASSERT_EQ(m_browser->list->setCount, 1);
    // Only the copy is left and sits in the first row. Edit hands it back through m_result and
    // m_chosenPath.
    SelectBeach(250);
    Press(m_browser, ID_BROWSER_EDIT);
    EXPECT_EQ(m_browser->m_result, BROWSE_OPEN);
    EXPECT_EQ(m_browser->m_chosenPath, other.SetFolder("Reef_copy") + "/Reef.ibl");
}

// By the keyboard, bare and under a window manager: after Duplicate the copy
// is selected, after a cancelled Delete the set stays selected, and the list
// keys go on from the list.
using CommandKeysDesktop = Commands;

TEST_F(CommandKeysDesktop, AfterDuplicateOrACancelledDeleteTheKeysGoOnFromTheList)
{
    // The rounds build on each other. Duplicate puts Beach_copy at record 1, between Beach and
    // Dunes, so Down reaches 2; the cancelled Delete stays on record 0, so Down reaches 1.
    const struct
    {
        int command;
        int selected; // record selected afterwards
    } cases[] = {{ID_BROWSER_DUPLICATE, 1}, {ID_BROWSER_DELETE, 0}};
    for (const auto& k : cases) {
        // Focus starts outside the list, so finding it there afterwards is due to the click or the
        // command.
        m_browser->filterField->SetFocus();
        SelectBeach(k.command == ID_BROWSER_DUPLICATE ? 150 : 250);
        answerDialog = [&](wxDialog& d) {
            if (k.command == ID_BROWSER_DUPLICATE)
                Press(&d, ID_COPY_OK);
            else
                input.ClickAt(dynamic_cast<MyDelDiag&>(d).cancelButton, 10, 10);
        };
        input.ClickOn(k.command == ID_BROWSER_DUPLICATE ? m_browser->duplicateButton : m_browser->deleteButton);
        EXPECT_EQ(m_browser->m_selectedRecord, k.selected) << k.command;
        EXPECT_EQ(wxWindow::FindFocus(), m_browser->list) << k.command;
        input.MoveTo(m_browser, 600, 300);
        input.Char(WXK_DOWN);
        // One step from the selected record shows that the key reached the list and went on from
        // the right place.
        EXPECT_EQ(m_browser->m_selectedRecord, k.selected + 1) << k.command;
    }
    EXPECT_EQ(m_browser->list->records[1].setFile, c.SetFolder("Beach_copy") + "/Beach.ibl");
    EXPECT_TRUE(wxFileName::FileExists(m_set));
}

// Delete takes what Duplicate copies: the copy of a set with an object goes
// whole, leaving the collection as it was; what the copy leaves out is told.
TEST_F(Commands, DuplicateThenDeleteOfASetWithAnObjectRoundTrips)
{
    // The files hang together in a chain: the set names a.obj, that names a.mtl, and that names
    // wood.png. gone.obj and lost.mtl are named but never written, so the copy has to report both.
    const wxString cove = c.AddSet("Cove", "Cove.ibl",
                                   CrLfText({"Name = \"Bay\"", "BGobject = \"a.obj\"", "EVobject = \"gone.obj\""}));
    PutFile(c.SetFolder("Cove") + "/a.obj", "mtllib a.mtl lost.mtl\nv 0 0 0\n");
    PutFile(c.SetFolder("Cove") + "/a.mtl", "newmtl m\nmap_Kd wood.png\n");
    PutFile(c.SetFolder("Cove") + "/wood.png", "wood");
    m_browser->ScanCollection();
    const auto before = FolderSnapshot(c.Folder());
    // The filter selects the set, and would hide its copy, named "Cove.ibl_copy".
    m_browser->filterField->SetValue("Bay");
    // No click is needed: the filter leaves a single set, and the browser selects it.
    ASSERT_EQ(m_browser->m_chosenPath, cove);
    answerDialog = [&](wxDialog& d) { Press(&d, ID_COPY_OK); };
    Press(m_browser, ID_BROWSER_DUPLICATE);
    const wxString copy = c.SetFolder("Cove_copy");
    for (const char* name : {"a.obj", "a.mtl", "wood.png"})
        EXPECT_EQ(FileBytes(copy + "/" + name), FileBytes(c.SetFolder("Cove") + "/" + name)) << name;
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].Contains("gone.obj")) << Messages()[0];
    EXPECT_TRUE(Messages()[0].Contains("lost.mtl")) << Messages()[0];
    ASSERT_EQ(m_browser->m_chosenPath, copy + "/Cove.ibl");
    EXPECT_TRUE(m_browser->filterField->GetValue().empty()) << "emptied to show the copy";

    // The copy is the selected set, and the answer set above confirms this dialog too, as both use
    // ID_COPY_OK.
    Press(m_browser, ID_BROWSER_DELETE);
    EXPECT_FALSE(wxDirExists(copy)) << "nothing of the copy stays";
    // Still the one message of the duplicate: a delete that leaves nothing behind tells nothing.
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(FolderSnapshot(c.Folder()), before);
}

// The duplicate and delete questions on a desktop: every control inside the
// client area, and real clicks on the buttons answer.
using CopyDialogsDesktop = Commands;

TEST_F(CopyDialogsDesktop, BothQuestionsFitTheirClientAreaAndAnswerRealClicks)
{
    // A path far wider than the question is shortened to fit and whole in its tooltip.
    const wxString longPath = c.Folder() + "/" + wxString('n', 120) + "/Beach.ibl";
    SelectBeach();
    answerDialog = [&](wxDialog& d) {
        auto& dup = dynamic_cast<MyDupliDialog&>(d);
        // ADD_FAILURE records each fault and goes on, so one run shows them all.
        for (const wxString& fault : LayoutFaults(&d)) ADD_FAILURE() << "duplicate: " << fault;
        // Changes the text while the dialog is on screen; the pump below lets it settle before the
        // layout is checked again.
        dup.ShowSource(longPath);
        Pump(30);
        for (const wxString& fault : LayoutFaults(&d)) ADD_FAILURE() << "long path: " << fault;
        EXPECT_EQ(dup.m_sourceText->GetLabelText(), longPath);
        EXPECT_EQ(dup.m_sourceText->GetToolTipText(), longPath);
        input.ClickAt(dup.cancelButton, 10, 10);
        EXPECT_EQ(dup.m_confirmed, 0);
    };
    Press(m_browser, ID_BROWSER_DUPLICATE);
    EXPECT_TRUE(m_browser->IsShown());

    answerDialog = [&](wxDialog& d) {
        auto& del = dynamic_cast<MyDelDiag&>(d);
        for (const wxString& fault : LayoutFaults(&d)) ADD_FAILURE() << "delete: " << fault;
        input.ClickAt(del.cancelButton, 10, 10);
        EXPECT_EQ(del.m_confirmed, 0);
    };
    // Beach is still selected, since the duplicate was cancelled, so Delete has a set to ask
    // about.
    Press(m_browser, ID_BROWSER_DELETE);
    EXPECT_EQ(dialogs, (std::vector<wxString>{"duplicate", "Delete"}));
    EXPECT_TRUE(wxFileName::FileExists(m_set));
}

// The browser's replace questions in their real box: Escape and the window
// manager's close keep the user's file; Tab to Yes and Return replaces it.
using BrowserQuestionsDesktop = Commands;

TEST_F(BrowserQuestionsDesktop, EachReplaceQuestionKeepsTheFileOnEscapeAndTheClose)
{
    const wxString sheets = c.Parent() + "/sheets";
    ASSERT_TRUE(wxFileName::Mkdir(sheets));
    const wxString icons = c.SetFolder("icons");
    ASSERT_TRUE(wxFileName::Mkdir(icons));
    const struct
    {
        const char* what;
        wxString file;
        // Runs the whole command up to its replace question, so the loop below can treat both
        // kinds alike.
        std::function<void()> command;
    } questions[] = {
        {"contents sheet", sheets + "/index.html",
         [&] {
             // The chooser is given the folder itself, so the page becomes its index.html, the
             // file this row protects.
             chosenFile = sheets;
             Press(m_browser, ID_BROWSER_CONTENT_SHEET);
         }},
        {"duplicate", icons + "/icon.png",
         [&] {
             answerDialog = [&](wxDialog& d) {
                 dynamic_cast<MyDupliDialog&>(d).m_destinationField->SetValue("icons");
                 Press(&d, ID_COPY_OK);
             };
             Press(m_browser, ID_BROWSER_DUPLICATE);
         }},
    };
    const auto& keys = testsupport::kReplaceAnswers;
    int press = 0;
    for (const auto& question : questions) {
        // Once answered Yes, the duplicate leaves Beach.ibl in "icons", and a folder holding a set
        // is refused without a question. A replacing answer therefore has to be the last in
        // kReplaceAnswers.
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(question.what) + ", " + key.what);
            // Written again in each round, since an earlier Yes has put the command's own output
            // there.
            PutFile(question.file, "the user's");
            ui.calls.clear();
            ui.answerBy = key.key;
            // Each click lands 30 pixels further right, at 120, 150, 180 and so on, so that no two
            // make a double click. The counter runs on across both questions.
            SelectBeach(120 + 30 * press++);
            question.command();
            ASSERT_EQ(Questions().size(), 1u);
            EXPECT_EQ(ui.Calls(FakeUi::AskAreYouSure)[0].yes, key.replaces);
            // Compares two truth values: the user's text must survive exactly when the answer does
            // not replace.
            EXPECT_EQ(FileBytes(question.file) == "the user's", !key.replaces);
        }
    }
}
