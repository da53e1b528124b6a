// The dialogs' keys under real keys: Escape clicks Cancel or, without one,
// closes as the close box does; Return clicks OK whatever has the focus, but
// for a field that commits on Return; Space clicks the focused button; Tab
// walks the skinned controls in their order with a focus mark; an open popup
// list takes the keys before the dialog does.
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "settings/ConfigValues.h"
#include "widgets/Checkbox.h"
#include "widgets/DialogKeys.h"
#include "widgets/FocusMark.h"
#include "widgets/DialogPaint.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

using namespace testsupport;

namespace {

constexpr int kOk = 7001;
constexpr int kCancel = 7002;
constexpr int kBox = 7003;
constexpr int kPopup = 7004;
const wxString kItems[] = {"one", "two", "three", "four"};

// A small dialog with a field and skinned OK and Cancel that end it with a
// forced close, as the program's dialogs do.
class KeyedDialog : public wxDialog
{
public:
    explicit KeyedDialog(bool withCancel)
        : wxDialog(nullptr, wxID_ANY, "keys", wxPoint(60, 60), wxSize(300, 120))
    {
        field = new wxTextCtrl(this, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 20), wxTE_PROCESS_ENTER);
        committing = new wxTextCtrl(this, wxID_ANY, "", wxPoint(140, 10), wxSize(60, 20), wxTE_PROCESS_ENTER);
        CommitsOnReturn(committing);
        committing->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ++committed; });
        box = new MyCheckbox(this, kBox, wxNullBitmap, "Box", wxPoint(10, 40), wxSize(60, 15));
        popup = new MyPopup(this, kPopup, wxNullBitmap, 8, 4, kItems, wxPoint(80, 40), wxSize(100, 15));
        popup->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { ++picks; });
        cancel = withCancel ? AddDialogButton(this, kCancel, "butcancel", "butcancel_mo", wxPoint(220, 70)) : nullptr;
        ok = AddDialogButton(this, kOk, "butok", "butok_mo", wxPoint(250, 70));
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            if (event.GetId() == kBox) {
                box->state = 1 - box->state;
                return;
            }
            clicked = event.GetId();
            Close(true);
        });
        InstallDialogKeys(this, ok, cancel);
    }
    wxTextCtrl* field;
    wxTextCtrl* committing;
    MyCheckbox* box;
    MyPopup* popup;
    ApplyButton* ok;
    ApplyButton* cancel;
    int clicked = 0;
    int committed = 0;
    int picks = 0;
};

} // namespace

using DialogKeyHook = SkinnedTest;

TEST_F(DialogKeyHook, EscapeAndReturnDoWhatTheButtonsDo)
{
    enum Focus { FIELD, COMMITTING_FIELD, CANCEL_BUTTON, CLICKED_BOX };
    const struct
    {
        const char* what;
        bool withCancel;
        Focus focus;
        int key;
        int modifiers;
        bool disableOk;
        int clicked;   // the button the key clicked, 0 for none
        bool closed;   // the dialog ended by itself
        int committed; // text-enter events of the committing field
        int boxState;  // the check box after the key
    } rows[] = {
        {"Escape in the field", true, FIELD, WXK_ESCAPE, wxMOD_NONE, false, kCancel, true, 0, 0},
        {"Return in the field", true, FIELD, WXK_RETURN, wxMOD_NONE, false, kOk, true, 0, 0},
        {"keypad Enter", true, FIELD, WXK_NUMPAD_ENTER, wxMOD_NONE, false, kOk, true, 0, 0},
        {"Return on the focused Cancel", true, CANCEL_BUTTON, WXK_RETURN, wxMOD_NONE, false, kOk, true, 0, 0},
        {"Space on the focused Cancel", true, CANCEL_BUTTON, WXK_SPACE, wxMOD_NONE, false, kCancel, true, 0, 0},
        {"Return after a click on the box", true, CLICKED_BOX, WXK_RETURN, wxMOD_NONE, false, kOk, true, 0, 1},
        {"Space after a click on the box", true, CLICKED_BOX, WXK_SPACE, wxMOD_NONE, false, 0, false, 0, 0},
        {"Return in a field that commits", true, COMMITTING_FIELD, WXK_RETURN, wxMOD_NONE, false, 0, false, 1, 0},
        {"Escape in a field that commits", true, COMMITTING_FIELD, WXK_ESCAPE, wxMOD_NONE, false, kCancel, true, 0, 0},
        {"Escape without Cancel", false, FIELD, WXK_ESCAPE, wxMOD_NONE, false, 0, true, 0, 0},
        {"Return with OK disabled", true, FIELD, WXK_RETURN, wxMOD_NONE, true, 0, false, 0, 0},
        {"Shift-Escape", true, FIELD, WXK_ESCAPE, wxMOD_SHIFT, false, 0, false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyedDialog dialog(row.withCancel);
        if (row.disableOk) dialog.ok->Disable();
        DuringModal step(
            [&] {
                Pump(200);
                Input input;
                if (row.focus == FIELD) {
                    input.ClickOn(dialog.field);
                } else if (row.focus == COMMITTING_FIELD) {
                    input.ClickOn(dialog.committing);
                } else if (row.focus == CLICKED_BOX) {
                    input.ClickAt(dialog.box, 5, 7);
                } else {
                    // Focused without a click, which would already press it.
                    input.MoveTo(&dialog, 20, 40);
                    dialog.cancel->SetFocus();
                    Pump(50);
                }
                input.Char(row.key, row.modifiers);
            },
            300);
        dialog.ShowModal();
        EXPECT_TRUE(step.Ran());
        EXPECT_EQ(step.Forced(), !row.closed);
        EXPECT_EQ(dialog.clicked, row.clicked);
        EXPECT_EQ(dialog.committed, row.committed);
        EXPECT_EQ(dialog.box->state, row.boxState);
    }
}

TEST_F(DialogKeyHook, TabWalksTheControlsInTheirOrderAndMarksTheFocusedOne)
{
    KeyedDialog dialog(true);
    DuringModal step([&] {
    Pump(200);
    Input input;
    input.ClickOn(dialog.field);
    Pump(100);
    ASSERT_EQ(wxWindow::FindFocus(), dialog.field);
    // The committing field, the box, the popup, Cancel, OK, and round again.
    const std::vector<wxWindow*> order = {dialog.committing, dialog.box, dialog.popup, dialog.cancel, dialog.ok,
                                          dialog.field};
    for (wxWindow* next : order) {
        input.Char(WXK_TAB);
        Pump(50);
        EXPECT_EQ(wxWindow::FindFocus(), next) << "after Tab, expected " << next->GetClassInfo()->GetClassName();
    }
    input.Char(WXK_TAB, wxMOD_SHIFT);
    input.Char(WXK_TAB, wxMOD_SHIFT);
    Pump(50);
    ASSERT_EQ(wxWindow::FindFocus(), dialog.cancel);
    // The mark: a frame in the selection colour round the focused control only.
    for (SkinnedControl* control : {static_cast<SkinnedControl*>(dialog.cancel), static_cast<SkinnedControl*>(dialog.ok)}) {
        const wxSize size = control->GetClientSize();
        const bool focused = control == dialog.cancel;
        SCOPED_TRACE(focused ? "focused" : "not focused");
        EXPECT_EQ(SameRgb(PixelAt(control, 0, 0), g_colourScheme.Cinputsel), focused);
        EXPECT_EQ(SameRgb(PixelAt(control, size.x - 1, size.y / 2), g_colourScheme.Cinputsel), focused);
    }
    // A hidden control is passed over.
    dialog.box->Hide();
    input.ClickOn(dialog.committing);
    input.Char(WXK_TAB);
    Pump(50);
    EXPECT_EQ(wxWindow::FindFocus(), dialog.popup);
    }, 300);
    dialog.ShowModal();
    EXPECT_TRUE(step.Ran());
}

TEST_F(DialogKeyHook, AnOpenPopupListTakesTheKeysBeforeTheDialog)
{
    enum Open { BY_CLICK, BY_SPACE };
    const struct
    {
        const char* what;
        Open open;
        std::vector<int> keys;
        bool listShown; // after the keys
        int selection;
        int picks;
    } rows[] = {
        {"Escape after a click", BY_CLICK, {WXK_ESCAPE}, false, 0, 0},
        {"Return after a click", BY_CLICK, {WXK_RETURN}, false, 0, 0},
        {"Escape after Space", BY_SPACE, {WXK_ESCAPE}, false, 0, 0},
        {"Space, Down, Down, Return", BY_SPACE, {WXK_DOWN, WXK_DOWN, WXK_RETURN}, false, 2, 1},
        {"Space, End, Up, Space", BY_SPACE, {WXK_END, WXK_UP, WXK_SPACE}, false, 2, 1},
        {"Space, Down: still open", BY_SPACE, {WXK_DOWN}, true, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        KeyedDialog dialog(true);
        bool shownAfterKeys = false;
        DuringModal step(
            [&] {
                Pump(200);
                Input input;
                if (row.open == BY_CLICK) {
                    input.ClickOn(dialog.popup);
                } else {
                    // Focused without a click, which would open the list.
                    input.MoveTo(&dialog, 20, 60);
                    dialog.popup->SetFocus();
                    Pump(50);
                    ASSERT_EQ(wxWindow::FindFocus(), dialog.popup);
                    input.Char(WXK_SPACE);
                }
                Pump(100);
                ASSERT_TRUE(dialog.popup->list->IsShown());
                for (int key : row.keys) input.Char(key);
                Pump(100);
                shownAfterKeys = dialog.popup->list->IsShown();
                // A list closed by the keys leaves them, and the mark, with the popup.
                if (!shownAfterKeys) {
                    EXPECT_EQ(wxWindow::FindFocus(), dialog.popup);
                    EXPECT_TRUE(SameRgb(PixelAt(dialog.popup, 0, 0),
                                        FocusMarkColour(dialog.popup->GetBackgroundColour())));
                }
                dialog.popup->list->Hide();
            },
            300);
        dialog.ShowModal();
        EXPECT_TRUE(step.Ran());
        EXPECT_TRUE(step.Forced()) << "the key went on to the dialog";
        EXPECT_EQ(dialog.clicked, 0);
        EXPECT_EQ(shownAfterKeys, row.listShown);
        EXPECT_EQ(dialog.popup->selection, row.selection);
        EXPECT_EQ(dialog.picks, row.picks);
    }
}

TEST_F(DialogKeyHook, ArrowsOnAClosedPopupChooseTheNextItem)
{
    KeyedDialog dialog(true);
    DuringModal step([&] {
    Pump(200);
    Input input;
    input.ClickOn(dialog.committing);
    input.Char(WXK_TAB);
    input.Char(WXK_TAB);
    ASSERT_EQ(wxWindow::FindFocus(), dialog.popup);
    input.Char(WXK_DOWN);
    input.Char(WXK_DOWN);
    EXPECT_EQ(dialog.popup->selection, 2);
    input.Char(WXK_HOME);
    EXPECT_EQ(dialog.popup->selection, 0);
    EXPECT_EQ(dialog.picks, 3);
    EXPECT_FALSE(dialog.popup->list->IsShown());
    EXPECT_EQ(dialog.popup->GetString(-1), "one");
    }, 300);
    dialog.ShowModal();
    EXPECT_TRUE(step.Ran());
}

// A size change that lays the controls out again orders Tab by their new
// places: a dialog whose second field moves from the right of the first to
// above it on a narrow size, where Tab leads from the first to the third.
TEST_F(DialogKeyHook, ASizeChangeOrdersTabByTheNewPlaces)
{
    wxDialog dialog(nullptr, wxID_ANY, "sized", wxPoint(60, 60), wxSize(300, 120));
    auto* first = new wxTextCtrl(&dialog, wxID_ANY, "", wxPoint(10, 50), wxSize(100, 20));
    auto* second = new wxTextCtrl(&dialog, wxID_ANY, "", wxPoint(150, 50), wxSize(100, 20));
    auto* third = new wxTextCtrl(&dialog, wxID_ANY, "", wxPoint(10, 80), wxSize(100, 20));
    InstallDialogKeys(&dialog, nullptr, nullptr);
    dialog.Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        event.Skip();
        second->Move(event.GetSize().x < 200 ? wxPoint(10, 10) : wxPoint(150, 50));
    });
    dialog.Show();
    Pump(200);
    Input keys;
    const auto after = [&](wxTextCtrl* from) {
        keys.ClickOn(from);
        keys.Char(WXK_TAB);
        Pump(50);
        return wxWindow::FindFocus();
    };
    EXPECT_EQ(after(first), second) << "wide: the one to its right";
    dialog.SetSize(180, 120);
    Pump(200);
    ASSERT_EQ(second->GetPosition(), wxPoint(10, 10));
    EXPECT_EQ(after(first), third) << "narrow: the one below it";
    EXPECT_EQ(after(second), first);
}
