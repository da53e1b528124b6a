// The main window's events, its menus and their shortcuts: each id, raised
// where the program raises it, reaches the frame, and each menu command does
// its work.
#include "editor/HelpPages.h"
#include "lights/AddLightsDialog.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <functional>

using namespace testsupport;

namespace {

// Follows command events from the window that raises them up to the main window, and checks what
// the window does with them. One test queues the events of a table at their sources and counts the
// arrivals with a temporary handler that keeps the frame's own from running. Another sends menu
// ids straight to the frame and reads the effect from the calls FakeUi recorded or from the modal
// dialog that opens. The remaining two compare the menu bar with a table of labels and
// accelerators, and press the shortcuts as simulated keys, counted by the same temporary handler.
enum Source { FRAME, CONTROL, LIGHT_LIST, PLATE_LIST, PLATE_VIEW };

struct Raised
{
    int id;
    // A reference to the toolkit's global tag, so the type is read when a test uses it and not
    // while the static table is being built.
    const wxEventTypeTag<wxCommandEvent>& type;
    Source source;  // the window that raises the event
};

// Each macro expands to the braces of one Raised. Only BUTTON takes a source, since button events
// come from the frame, its controls, the lists and the plate view.
#define MENU(id) {id, wxEVT_MENU, FRAME}
#define BUTTON(id, source) {id, wxEVT_BUTTON, source}
#define TEXT(id) {id, wxEVT_TEXT, CONTROL}

// An id may stand here more than once with different sources: ID_LIST_CHANGED comes from both
// lists, ID_PICK_POSITION from a control and from the light list. A CONTROL row needs a window
// with that very id in the frame; events raised under another window's id name their source
// instead.
const Raised kRaised[] = {
    MENU(ID_NEW_SET_FROM_HDR),
    MENU(ID_BROWSE_SETS),
    MENU(ID_OPEN_SET),
    MENU(ID_SAVE_SET),
    MENU(ID_SAVE_SET_AS),
    MENU(wxID_EXIT),
    MENU(ID_CONFIG),
    MENU(ID_EXPORT_AREA_LIGHTS),
    MENU(ID_ADD_MULTIPLE_LIGHTS),
    MENU(wxID_ABOUT),
    MENU(ID_VISIT_UPDATES),
    MENU(ID_VISIT_FORUM),
    MENU(ID_VISIT_MAIN_SITE),
    {ID_PROJECTION_POPUP, wxEVT_COMBOBOX, CONTROL},
    {ID_COLLECTION_POPUP, wxEVT_COMBOBOX, CONTROL},
    BUTTON(ID_TAB_ICON, CONTROL),
    BUTTON(ID_TAB_PLATES, CONTROL),
    BUTTON(ID_TAB_BACKGROUND, CONTROL),
    BUTTON(ID_TAB_ENVIRONMENT, CONTROL),
    BUTTON(ID_TAB_REFLECTION, CONTROL),
    BUTTON(ID_SUN_COLOUR, FRAME),
    BUTTON(ID_LOAD_MAP_IMAGE, CONTROL),
    BUTTON(ID_LOAD_PREVIEW_IMAGE, CONTROL),
    BUTTON(ID_PICK_POSITION, CONTROL),
    BUTTON(ID_PICK_POSITION, LIGHT_LIST),
    BUTTON(ID_DETECT_LIGHTS, CONTROL),
    BUTTON(ID_SUN_SWITCH, CONTROL),
    BUTTON(ID_SLIDER_SHIFT_U, CONTROL),
    BUTTON(ID_SLIDER_SHIFT_V, CONTROL),
    BUTTON(ID_SLIDER_MULTIPLY, CONTROL),
    BUTTON(ID_SLIDER_GAMMA, CONTROL),
    BUTTON(ID_SLIDER_LAT, CONTROL),
    BUTTON(ID_SLIDER_LON, CONTROL),
    BUTTON(ID_SLIDER_NORTH, CONTROL),
    BUTTON(ID_SLIDER_HEIGHT, CONTROL),
    BUTTON(ID_OPEN_SET_FOLDER, CONTROL),
    BUTTON(ID_APPLY_TO_ALL_MAPS, CONTROL),
    BUTTON(ID_APPLY_TO_LIGHT, CONTROL),
    BUTTON(ID_HISTOGRAM_SWITCH, CONTROL),
    BUTTON(ID_DATE_TIME_NOW, CONTROL),
    BUTTON(ID_LIST_CHANGED, LIGHT_LIST),
    BUTTON(ID_LIST_CHANGED, PLATE_LIST),
    BUTTON(ID_PLATES_CHANGED, PLATE_LIST),
    BUTTON(ID_PLATE_DRAGGED, PLATE_VIEW),
    BUTTON(ID_PLATE_RELOAD, FRAME),
    BUTTON(ID_PLATE_IMPORT, PLATE_LIST),
    BUTTON(ID_PLATE_MATCH_MAPS, PLATE_LIST),
    BUTTON(ID_PLATE_MATCH_PLATE, PLATE_LIST),
    BUTTON(ID_PLATE_ADDED, PLATE_LIST),
    BUTTON(ID_PLATE_ROW_CLICKED, PLATE_LIST),
    BUTTON(ID_MAKE_PREVIEW, CONTROL),
    BUTTON(ID_LOAD_OBJECT, CONTROL),
    BUTTON(ID_OBJECT_MAP, CONTROL),
    BUTTON(ID_WORLD_MAP, CONTROL),
    BUTTON(ID_COORDINATES, CONTROL),
    TEXT(ID_TEXT_NAME),
    TEXT(ID_TEXT_GAMMA),
    TEXT(ID_TEXT_MAP_HEIGHT),
    TEXT(ID_TEXT_MULTIPLY),
    TEXT(ID_TEXT_SHIFT_V),
    TEXT(ID_TEXT_SHIFT_U),
    TEXT(ID_TEXT_YEAR),
    TEXT(ID_TEXT_MONTH),
    TEXT(ID_TEXT_DAY),
    TEXT(ID_TEXT_HOUR),
    TEXT(ID_TEXT_MINUTE),
    TEXT(ID_TEXT_SECOND),
    TEXT(ID_TEXT_NORTH),
    TEXT(ID_TEXT_HEIGHT),
    TEXT(ID_TEXT_LAT),
    TEXT(ID_TEXT_LON),
    TEXT(ID_TEXT_LOCATION),
    TEXT(ID_TEXT_AUTHOR),
    TEXT(ID_TEXT_COMMENT),
    TEXT(ID_TEXT_FILE),
    TEXT(ID_TEXT_LINK),
    TEXT(ID_TEXT_SUN_COLOUR),
    TEXT(ID_TEXT_PICK_V),
    TEXT(ID_TEXT_PICK_U),
    TEXT(ID_TEXT_SUN_MAX),
    TEXT(ID_TEXT_OBJECT),
};

wxWindow* SourceOf(MyFrame* frame, const Raised& r)
{
    switch (r.source) {
    case FRAME: return frame;
    // Searches the frame and its descendants by id and gives null when none carries it, which the
    // caller asserts on.
    case CONTROL: return frame->FindWindow(r.id);
    case LIGHT_LIST: return frame->m_lightCanvas;
    case PLATE_LIST: return frame->m_plateCanvas;
    case PLATE_VIEW: return frame->m_plateView;
    }
    return nullptr;
}

// Catches (type, id) when it reaches the frame, before the frame's own
// handler, so that the handler's work (dialogs, closing) does not run.
class Catcher
{
public:
    Catcher(MyFrame* frame, const wxEventTypeTag<wxCommandEvent>& type, int id)
        : m_frame(frame), m_type(type), m_id(id)
    {
        // Handlers added with Bind are tried before the static event tables, the latest bound
        // first, so this one gets ahead of the frame's.
        m_frame->Bind(m_type, &Catcher::OnEvent, this, m_id);
    }
    // The binding holds a raw pointer to this object, so it must go before the object does, and
    // the frame must outlive the catcher. Unbind finds it by the same type, method, object and id.
    ~Catcher() { m_frame->Unbind(m_type, &Catcher::OnEvent, this, m_id); }
    int count = 0;

private:
    // Without a Skip() the event counts as handled, and the search for further handlers ends here.
    void OnEvent(wxCommandEvent&) { ++count; }
    MyFrame* m_frame;
    wxEventTypeTag<wxCommandEvent> m_type;
    int m_id;
};

using MainFrameEvents = SkinnedTest;

} // namespace

TEST_F(MainFrameEvents, EveryIdRaisedWhereItComesFromReachesTheFrame)
{
    ShownFrame frame;
    for (const Raised& r : kRaised) {
        const wxString row = wxString::Format("id %d", r.id);
        wxWindow* source = SourceOf(frame.get(), r);
        // An ASSERT, because the source is dereferenced below.
        ASSERT_NE(source, nullptr) << row << ": no control carries the id";
        Catcher catcher(frame.get(), r.type, r.id);
        // On the heap because QueueEvent takes ownership and deletes the event once it is
        // processed.
        auto* event = new wxCommandEvent(r.type, r.id);
        event->SetEventObject(source);
        // The event waits in the queue until Pump runs the loop, then climbs from parent to parent
        // as command events do. A window on the way that handles it without skipping it leaves the
        // count at 0.
        source->GetEventHandler()->QueueEvent(event);
        Pump(5);
        EXPECT_EQ(catcher.count, 1) << row << " did not arrive at the frame";
    }
}

// What each menu command does first, seen through the interface services,
// the dialog it opens or the state it changes; the commands whose work is
// not built yet are at least taken by the frame.
TEST_F(MainFrameEvents, EachMenuCommandReachesItsHandler)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    FakeUi ui;
    // Builds the check for one row. The service and the text are captured by value because they
    // are parameters, gone by the time the check runs. Exactly one recorded call is required, so a
    // second question also fails.
    const auto asked = [&ui](FakeUi::Service service, const wxString& text) {
        return [&ui, service, text] {
            return ui.calls.size() == 1 && ui.calls[0].service == service && ui.calls[0].text == text;
        };
    };
    const struct
    {
        int id;
        std::function<bool()> done;  // null: taken, nothing to see yet
        const char* what;
    } rows[] = {
        {ID_NEW_SET_FROM_HDR, asked(FakeUi::RunHdrImport, ""), "runs the import"},
        {ID_BROWSE_SETS, asked(FakeUi::RunSetBrowser, ""), "runs the browser"},
        {ID_OPEN_SET, asked(FakeUi::ChooseFile, "Load Qavel"), "asks for a set"},
        {ID_SAVE_SET, asked(FakeUi::ChooseFile, "Save Qavel as..."), "asks where to save a set without a file"},
        {ID_SAVE_SET_AS, asked(FakeUi::ChooseFile, "Save Qavel as..."), "asks where to save"},
        {wxID_EXIT, asked(FakeUi::AskYesNo, "Really Quit ?"), "asks before quitting"},
        {ID_VISIT_UPDATES, asked(FakeUi::Launch, kUpdatesPageAddress), "opens the updates page"},
        {ID_VISIT_FORUM, asked(FakeUi::Launch, kForumIndexAddress), "opens the forum"},
        {ID_VISIT_MAIN_SITE, asked(FakeUi::Launch, kForumSiteAddress), "opens the main site"},
        {ID_EXPORT_AREA_LIGHTS, nullptr, "area-light export"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The checks count the calls since this point; leftovers from the row before would break
        // their size of 1.
        ui.calls.clear();
        EXPECT_TRUE(SendCommand(f, wxEVT_MENU, row.id));
        if (row.done) {
            EXPECT_TRUE(row.done());
        }
        // Matters most for wxID_EXIT: its question is asked, but the window must stay, as the
        // following rows use the same frame.
        EXPECT_TRUE(f->IsShown());
    }

    // The configuration dialog and the about box open modally.
    const struct
    {
        int id;
        const char* dialog;
    } modal[] = {{ID_CONFIG, "ConfigDialog"}, {wxID_ABOUT, "About"}};
    for (const auto& row : modal) {
        bool seen = false;
        // Set up before the command is sent, because SendCommand comes back only after the modal
        // dialog has ended. The lookup runs inside the dialog's loop.
        DuringModal look([&] { seen = OpenModalDialog(row.dialog) != nullptr; });
        SendCommand(f, wxEVT_MENU, row.id);
        EXPECT_TRUE(seen) << row.dialog;
    }
    bool amountAsked = false;
    DuringModal look([&] { amountAsked = OpenModal<MyAddMultibleLightsDialog>() != nullptr; });
    SendCommand(f, wxEVT_MENU, ID_ADD_MULTIPLE_LIGHTS);
    EXPECT_TRUE(amountAsked) << "adding lights asks for the amount";

    // An id the window does not know goes by.
    EXPECT_FALSE(SendCommand(f, wxEVT_MENU, 4242));
}

TEST_F(MainFrameEvents, MenusCarryTheirLabelsHelpTextsAndShortcuts)
{
    MyFrame* frame = new MyFrame("Lanterra");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The loops below index menus 0 to 3, so a different count has to stop the test here.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"&File", "O&ptions", "&Experimental", "&Help"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    const struct
    {
        size_t menu;
        int id;
        const char* label;
        const char* help;
        int flags;
        int key;
    } rows[] = {
        {0, ID_NEW_SET_FROM_HDR, "&New Qavel from HDR\tAlt-N", "Imports HDR and generates the apropriate files",
         wxACCEL_ALT, 'N'},
        {0, ID_BROWSE_SETS, "&Browse Qavel\tAlt-B", "Opens Qavel Browser for editing", wxACCEL_ALT, 'B'},
        {0, ID_OPEN_SET, " &Open Qavel\tAlt-O", "Opens Qavel for editing", wxACCEL_ALT, 'O'},
        {0, ID_SAVE_SET, "&Save Qavel\tAlt-S", "Saves as Qavel", wxACCEL_ALT, 'S'},
        {0, ID_SAVE_SET_AS, "  &Save Qavel as\tCtrl-S", "Saves current Qavel", wxACCEL_CTRL, 'S'},
        {0, wxID_EXIT, "E&xit\tAlt-X", "Quit this program", wxACCEL_ALT, 'X'},
        {1, ID_CONFIG, "&Config\tAlt-C", "Config Qavel", wxACCEL_ALT, 'C'},
        {2, ID_EXPORT_AREA_LIGHTS, "&Export ObjectLights\tAlt-A", "Export AreaLights as Collada", wxACCEL_ALT, 'A'},
        {2, ID_ADD_MULTIPLE_LIGHTS, "&AddMultibleLights\tAlt-L", "Adds MultibleLights", wxACCEL_ALT, 'L'},
        {3, wxID_ABOUT, "&About...\tF1", "Show about dialog", wxACCEL_NORMAL, WXK_F1},
        {3, ID_VISIT_UPDATES, "&visit Tolvern (updates)\tF2", "check for updates", wxACCEL_NORMAL, WXK_F2},
        {3, ID_VISIT_FORUM, "&visit Qavel / hdri forum\tF3", "Qavel / Lumenbook forum", wxACCEL_NORMAL, WXK_F3},
    };
    // The rows prove only that their own items exist; the count shows there are no others.
    // Separators are left out, which gives 6 + 1 + 2 + 3 = 12.
    size_t items = 0;
    for (size_t m = 0; m < 4; ++m)
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) items += item->IsSeparator() ? 0 : 1;
    EXPECT_EQ(items, 12u);
    for (const auto& row : rows) {
        wxMenuItem* item = bar->GetMenu(row.menu)->FindItem(row.id);
        ASSERT_NE(item, nullptr) << row.label;
        EXPECT_EQ(item->GetItemLabel(), row.label);
        EXPECT_EQ(item->GetHelp(), row.help);
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
        // GetAccel parses the part of the label after the tab, so "Alt-N" gives wxACCEL_ALT and
        // 'N'. It returns a new object that the caller must delete.
        wxAcceleratorEntry* accel = item->GetAccel();
        ASSERT_NE(accel, nullptr) << row.label;
        EXPECT_EQ(accel->GetFlags(), row.flags) << row.label;
        EXPECT_EQ(accel->GetKeyCode(), row.key) << row.label;
        delete accel;
    }
    // The frame handles this id, as the test above shows, but no menu offers it.
    EXPECT_EQ(bar->FindItem(ID_VISIT_MAIN_SITE), nullptr);
    // Destroy only schedules the deletion of a top-level window; Pump lets the event loop carry it
    // out.
    frame->Destroy();
    Pump(20);
}

TEST_F(MainFrameEvents, EachShortcutRunsItsMenuCommand)
{
    ShownFrame frame;
    // Simulated keys go to whatever window has the keyboard, so the frame is raised and the
    // pointer moved over it first.
    frame->Raise();
    Input input;
    input.MoveTo(frame.get(), 300, 200);
    Pump(20);
    const struct
    {
        int key;
        // Tells apart rows with the same key: 's' saves with Alt and saves under a new name with
        // Control.
        int modifiers;
        int id;
    } rows[] = {
        {'n', wxMOD_ALT, ID_NEW_SET_FROM_HDR}, {'b', wxMOD_ALT, ID_BROWSE_SETS},
        {'o', wxMOD_ALT, ID_OPEN_SET},          {'s', wxMOD_ALT, ID_SAVE_SET},
        {'s', wxMOD_CONTROL, ID_SAVE_SET_AS},   {'x', wxMOD_ALT, wxID_EXIT},
        {'c', wxMOD_ALT, ID_CONFIG},            {'a', wxMOD_ALT, ID_EXPORT_AREA_LIGHTS},
        {'l', wxMOD_ALT, ID_ADD_MULTIPLE_LIGHTS}, {WXK_F1, wxMOD_NONE, wxID_ABOUT},
        {WXK_F2, wxMOD_NONE, ID_VISIT_UPDATES}, {WXK_F3, wxMOD_NONE, ID_VISIT_FORUM},
    };
    for (const auto& row : rows) {
        // Stops the command at the frame, so that no dialog opens to take the keys of the next
        // row. Only the way from key to menu id is tested here.
        Catcher catcher(frame.get(), wxEVT_MENU, row.id);
        input.Char(row.key, row.modifiers);
        EXPECT_EQ(catcher.count, 1) << "shortcut of menu id " << row.id;
    }
}
