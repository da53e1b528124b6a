// The dialogs' key hook under real keys: Escape clicks Cancel or, without
// one, closes as the close box does; Return clicks OK except on a focused
// button, which takes its own; a hidden or disabled button is not clicked.
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/DialogKeys.h"
#include "widgets/DialogPaint.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

using namespace testsupport;

namespace {

constexpr int kOk = 7001;
constexpr int kCancel = 7002;

// A small dialog with a field and skinned OK and Cancel that end it with a
// forced close, as the program's dialogs do.
class KeyedDialog : public wxDialog
{
public:
    explicit KeyedDialog(bool withCancel)
        : wxDialog(nullptr, wxID_ANY, "keys", wxPoint(60, 60), wxSize(300, 120))
    {
        field = new wxTextCtrl(this, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 20), wxTE_PROCESS_ENTER);
        ok = AddDialogButton(this, kOk, "butok", "butok_mo", wxPoint(250, 70));
        cancel = withCancel ? AddDialogButton(this, kCancel, "butcancel", "butcancel_mo", wxPoint(220, 70)) : nullptr;
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            clicked = event.GetId();
            Close(true);
        });
        InstallDialogKeys(this, ok, cancel);
    }
    wxTextCtrl* field;
    ApplyButton* ok;
    ApplyButton* cancel;
    int clicked = 0;
};

} // namespace

using DialogKeyHook = SkinnedTest;

TEST_F(DialogKeyHook, EscapeAndReturnDoWhatTheButtonsDo)
{
    enum Focus { FIELD, CANCEL_BUTTON };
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
    } rows[] = {
        {"Escape in the field", true, FIELD, WXK_ESCAPE, wxMOD_NONE, false, kCancel, true},
        {"Return in the field", true, FIELD, WXK_RETURN, wxMOD_NONE, false, kOk, true},
        {"keypad Enter", true, FIELD, WXK_NUMPAD_ENTER, wxMOD_NONE, false, kOk, true},
        {"Return on the focused Cancel", true, CANCEL_BUTTON, WXK_RETURN, wxMOD_NONE, false, kCancel, true},
        {"Escape without Cancel", false, FIELD, WXK_ESCAPE, wxMOD_NONE, false, 0, true},
        {"Return with OK disabled", true, FIELD, WXK_RETURN, wxMOD_NONE, true, 0, false},
        {"Shift-Escape", true, FIELD, WXK_ESCAPE, wxMOD_SHIFT, false, 0, false},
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
    }
}
