// The main window's static event table, its menus and their shortcuts: each
// id, raised where the program raises it, reaches the frame, and the table
// sends it to one handler.
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "tests/editor/MainFrameTestKit.h"
#include "tests/support/TestSupport.h"
#include "views3d/PlateView.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

using namespace frametest;
using testsupport::Pump;

namespace {

// The frame's own static table, which its event-table macros keep protected.
struct FrameTable : MyFrame
{
    static const wxEventTable& Get() { return sm_eventTable; }
};

// Handlers the table binds to (type, id); each entry counts once.
std::vector<wxObjectEventFunction> HandlersOf(wxEventType type, int id)
{
    std::vector<wxObjectEventFunction> found;
    for (const wxEventTableEntry* e = FrameTable::Get().entries; e->m_fn; ++e) {
        if (e->m_eventType != type) continue;
        const bool matches = e->m_id == wxID_ANY || (e->m_lastId == wxID_ANY ? e->m_id == id
                                                                               : id >= e->m_id && id <= e->m_lastId);
        if (matches) found.push_back(e->m_fn->GetEvtMethod());
    }
    return found;
}

enum Source { FRAME, CONTROL, LIGHT_LIST, PLATE_LIST, PLATE_VIEW };

struct Binding
{
    int id;
    const wxEventTypeTag<wxCommandEvent>& type;
    wxObjectEventFunction handler;
    Source source;  // the window that raises the event
};

#define MENU(id, fn) {id, wxEVT_MENU, wxCommandEventHandler(MyFrame::fn), FRAME}
#define BUTTON(id, fn, source) {id, wxEVT_BUTTON, wxCommandEventHandler(MyFrame::fn), source}
#define TEXT(id) {id, wxEVT_TEXT, wxCommandEventHandler(MyFrame::OnTextEdited), CONTROL}

const Binding kBindings[] = {
    MENU(ID_NEW_SET_FROM_HDR, OnNewSetFromHdr),
    MENU(ID_BROWSE_SETS, OnBrowseSets),
    MENU(ID_OPEN_SET, OnOpenSet),
    MENU(ID_SAVE_SET, OnSaveSet),
    MENU(ID_SAVE_SET_AS, OnSaveSetAs),
    MENU(wxID_EXIT, OnExit),
    MENU(ID_CONFIG, OnConfig),
    MENU(ID_EXPORT_AREA_LIGHTS, OnExportAreaLights),
    MENU(ID_ADD_MULTIPLE_LIGHTS, OnAddMultipleLights),
    MENU(wxID_ABOUT, OnAbout),
    MENU(ID_VISIT_UPDATES, OnVisitUpdates),
    MENU(ID_VISIT_FORUM, OnVisitForum),
    MENU(ID_VISIT_MAIN_SITE, OnVisitMainSite),
    {ID_PROJECTION_POPUP, wxEVT_COMBOBOX, wxCommandEventHandler(MyFrame::OnProjectionChosen), CONTROL},
    {ID_COLLECTION_POPUP, wxEVT_COMBOBOX, wxCommandEventHandler(MyFrame::OnCollectionChosen), CONTROL},
    BUTTON(ID_TAB_ICON, OnTab, CONTROL),
    BUTTON(ID_TAB_PLATES, OnTab, CONTROL),
    BUTTON(ID_TAB_BACKGROUND, OnTab, CONTROL),
    BUTTON(ID_TAB_ENVIRONMENT, OnTab, CONTROL),
    BUTTON(ID_TAB_REFLECTION, OnTab, CONTROL),
    BUTTON(ID_SUN_COLOUR, OnChooseSunColour, FRAME),
    BUTTON(ID_LOAD_MAP_IMAGE, OnLoadMapImage, CONTROL),
    BUTTON(ID_LOAD_PREVIEW_IMAGE, OnLoadPreviewImage, CONTROL),
    BUTTON(ID_PICK_POSITION, OnPickPosition, CONTROL),
    BUTTON(ID_PICK_POSITION, OnPickPosition, LIGHT_LIST),
    BUTTON(ID_DETECT_LIGHTS, OnDetectLights, CONTROL),
    BUTTON(ID_SUN_SWITCH, OnToggleSun, CONTROL),
    BUTTON(ID_SLIDER_SHIFT_U, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_SHIFT_V, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_MULTIPLY, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_GAMMA, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_LAT, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_LON, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_NORTH, OnSlider, CONTROL),
    BUTTON(ID_SLIDER_HEIGHT, OnSlider, CONTROL),
    BUTTON(ID_OPEN_SET_FOLDER, OnOpenSetFolder, CONTROL),
    BUTTON(ID_APPLY_TO_ALL_MAPS, OnApplyToAllMaps, CONTROL),
    BUTTON(ID_APPLY_TO_LIGHT, OnApplyShiftToLights, CONTROL),
    BUTTON(ID_HISTOGRAM_SWITCH, OnHistogramSwitch, CONTROL),
    BUTTON(ID_DATE_TIME_NOW, OnDateTimeNow, CONTROL),
    BUTTON(ID_LIST_CHANGED, OnListChanged, LIGHT_LIST),
    BUTTON(ID_LIST_CHANGED, OnListChanged, PLATE_LIST),
    BUTTON(ID_PLATES_CHANGED, OnPlatesChanged, PLATE_LIST),
    BUTTON(ID_PLATE_DRAGGED, OnPlateDragged, PLATE_VIEW),
    BUTTON(ID_PLATE_RELOAD, OnPlateReload, FRAME),
    BUTTON(ID_PLATE_IMPORT, OnImportPlate, PLATE_LIST),
    BUTTON(ID_PLATE_MATCH_MAPS, OnMatchMapsToPlate, PLATE_LIST),
    BUTTON(ID_PLATE_MATCH_PLATE, OnMatchPlateToMaps, PLATE_LIST),
    BUTTON(ID_PLATE_ADDED, OnPlateAdded, PLATE_LIST),
    BUTTON(ID_PLATE_ROW_CLICKED, OnPlateRowClicked, PLATE_LIST),
    BUTTON(ID_MAKE_PREVIEW, OnMakePreview, CONTROL),
    BUTTON(ID_LOAD_OBJECT, OnLoadObject, CONTROL),
    BUTTON(ID_OBJECT_MAP, OnObjectMap, CONTROL),
    BUTTON(ID_WORLD_MAP, OnWorldMap, CONTROL),
    BUTTON(ID_COORDINATES, OnEditCoordinates, CONTROL),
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

wxWindow* SourceOf(MyFrame* frame, const Binding& b)
{
    switch (b.source) {
    case FRAME: return frame;
    case CONTROL: return frame->FindWindow(b.id);
    case LIGHT_LIST: return frame->m_lightCanvas;
    case PLATE_LIST: return frame->m_plateCanvas;
    case PLATE_VIEW: return frame->m_plateView;
    }
    return nullptr;
}

// Catches (type, id) when it reaches the frame, before the static table, so
// that the handler's own work (dialogs, closing) does not run in the test.
class Catcher
{
public:
    Catcher(MyFrame* frame, const wxEventTypeTag<wxCommandEvent>& type, int id)
        : m_frame(frame), m_type(type), m_id(id)
    {
        m_frame->Bind(m_type, &Catcher::OnEvent, this, m_id);
    }
    ~Catcher() { m_frame->Unbind(m_type, &Catcher::OnEvent, this, m_id); }
    int count = 0;

private:
    void OnEvent(wxCommandEvent&) { ++count; }
    MyFrame* m_frame;
    wxEventTypeTag<wxCommandEvent> m_type;
    int m_id;
};

class MainFrameEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!LoadSkins()) GTEST_SKIP() << "skin pictures not built in " << SkinFolder();
    }
};

} // namespace

TEST_F(MainFrameEvents, EveryBoundIdIsRaisedWhereItComesFromAndReachesItsOneHandler)
{
    ShownFrame frame;
    for (const Binding& b : kBindings) {
        const wxString row = wxString::Format("id %d", b.id);
        const std::vector<wxObjectEventFunction> handlers = HandlersOf(b.type, b.id);
        ASSERT_EQ(handlers.size(), 1u) << row;
        EXPECT_TRUE(handlers[0] == b.handler) << row << ": another handler";

        wxWindow* source = SourceOf(frame.get(), b);
        ASSERT_NE(source, nullptr) << row << ": no control carries the id";
        Catcher catcher(frame.get(), b.type, b.id);
        auto* event = new wxCommandEvent(b.type, b.id);
        event->SetEventObject(source);
        source->GetEventHandler()->QueueEvent(event);
        Pump(5);
        EXPECT_EQ(catcher.count, 1) << row << " did not arrive at the frame";
    }
    // The preview field has no handler, and nothing else is bound to its id.
    EXPECT_TRUE(HandlersOf(wxEVT_TEXT, ID_TEXT_PREVIEW).empty());
    EXPECT_TRUE(HandlersOf(wxEVT_COMBOBOX, 422).empty());
}

TEST_F(MainFrameEvents, FrameEventsHaveTheirHandlers)
{
    const struct
    {
        wxEventType type;
        wxObjectEventFunction handler;
    } rows[] = {
        {wxEVT_PAINT, wxPaintEventHandler(MyFrame::OnPaint)},
        {wxEVT_SIZE, wxSizeEventHandler(MyFrame::OnSize)},
        {wxEVT_CLOSE_WINDOW, wxCloseEventHandler(MyFrame::OnClose)},
    };
    for (const auto& row : rows) {
        const auto handlers = HandlersOf(row.type, wxID_ANY);
        ASSERT_EQ(handlers.size(), 1u);
        EXPECT_TRUE(handlers[0] == row.handler);
    }
    const wxEventType mouse[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,      wxEVT_LEFT_DCLICK,   wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,      wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
        wxEVT_AUX1_UP,      wxEVT_AUX1_DCLICK,  wxEVT_AUX2_DOWN,     wxEVT_AUX2_UP,     wxEVT_AUX2_DCLICK,
        wxEVT_MOTION,       wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,  wxEVT_MOUSEWHEEL};
    for (wxEventType type : mouse) {
        const auto handlers = HandlersOf(type, wxID_ANY);
        ASSERT_EQ(handlers.size(), 1u) << "mouse event " << type;
        EXPECT_TRUE(handlers[0] == wxMouseEventHandler(MyFrame::OnMouse));
    }
}

TEST_F(MainFrameEvents, MenusCarryTheirLabelsHelpTextsAndShortcuts)
{
    MyFrame* frame = new MyFrame("Lanterra");
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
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
        wxAcceleratorEntry* accel = item->GetAccel();
        ASSERT_NE(accel, nullptr) << row.label;
        EXPECT_EQ(accel->GetFlags(), row.flags) << row.label;
        EXPECT_EQ(accel->GetKeyCode(), row.key) << row.label;
        delete accel;
    }
    EXPECT_EQ(bar->FindItem(ID_VISIT_MAIN_SITE), nullptr);
    frame->Destroy();
    Pump(20);
}

TEST_F(MainFrameEvents, EachShortcutRunsItsMenuCommand)
{
    ShownFrame frame;
    frame->Raise();
    wxUIActionSimulator sim;
    // Keys go to the window under the pointer (no window manager).
    sim.MouseMove(frame->ClientToScreen(wxPoint(300, 200)));
    Pump(60);
    const struct
    {
        int key;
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
        Catcher catcher(frame.get(), wxEVT_MENU, row.id);
        sim.Char(row.key, row.modifiers);
        Pump(100);
        EXPECT_EQ(catcher.count, 1) << "shortcut of menu id " << row.id;
    }
}
