// The add-lights dialog: its layout, the amount read from the field as the
// user types, the number of lights an amount gives, and OK, Cancel and the
// close box.
#include "lights/AddLightsDialog.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>

using namespace testsupport;

using AddLightsDialog = SkinnedTest;

TEST_F(AddLightsDialog, AmountsGiveANumberOfLights)
{
    MyAddMultibleLightsDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Add Multible Lights");
    EXPECT_EQ(dialog.m_amountText->GetValue(), "16");
    EXPECT_EQ(LightsToAdd(dialog.m_amount), 16);

    struct Case
    {
        const char* text;
        int lights;
    };
    const Case cases[] = {
        {"16", 16}, {"2.5", 3}, {"0", 0}, {"-1", 0}, {"abc", 0}, {"inf", 0}, {"nan", 0},
        {"1e12", kMaxLightsAdded}, {"256.5", kMaxLightsAdded}, {" 7 lights", 7}, {"1e400", 0},
    };
    for (const Case& c : cases) {
        dialog.m_amountText->SetValue(c.text);  // as typing would
        EXPECT_EQ(LightsToAdd(dialog.m_amount), c.lights) << c.text;
    }
    EXPECT_EQ(LightsToAdd(std::numeric_limits<double>::infinity()), 0);
}

TEST_F(AddLightsDialog, LayoutAndButtons)
{
    auto* dialog = new MyAddMultibleLightsDialog(nullptr);
    dialog->Show();
    Pump(100);
    EXPECT_EQ(dialog->GetSize(), wxSize(520, 80));
    const wxSize client = dialog->GetClientSize();
    EXPECT_EQ(dialog->m_amountText->GetPosition(), wxPoint(200, 20));
    EXPECT_EQ(dialog->m_label->GetLabel(), "Amount of Lights to add");
    EXPECT_EQ(dialog->m_okButton->GetPosition(), wxPoint(client.x - 40, client.y - 28));
    EXPECT_EQ(dialog->m_cancelButton->GetPosition(), wxPoint(client.x - 80, client.y - 28));
    // A frame given late (as a window manager does) moves the row with the client area.
    dialog->SetClientSize(wxSize(500, 60));
    Pump(100);
    EXPECT_EQ(dialog->m_okButton->GetPosition(), wxPoint(460, 32));
    EXPECT_EQ(dialog->m_confirmed, 0);
    dialog->Destroy();

    // OK, Cancel and the close box, each ending a modal run.
    struct Case
    {
        int pressed;  // 0: the close box
        int confirmed;
    };
    for (const Case& c : {Case{ID_ADD_LIGHTS_OK, 1}, Case{ID_ADD_LIGHTS_CANCEL, 0}, Case{0, 0}}) {
        MyAddMultibleLightsDialog modal(nullptr);
        DuringModal step([&] {
            if (c.pressed == 0) {
                modal.Close();
                return;
            }
            Press(c.pressed == ID_ADD_LIGHTS_OK ? static_cast<wxWindow*>(modal.m_okButton)
                                                : static_cast<wxWindow*>(modal.m_cancelButton));
        });
        modal.ShowModal();
        EXPECT_TRUE(step.Ran());
        EXPECT_FALSE(step.Forced()) << c.pressed;
        EXPECT_EQ(modal.m_confirmed, c.confirmed) << c.pressed;
    }
}

// On a desktop (also under a window manager): every control inside the client
// area, OK, Cancel reached by real clicks, Return and Escape from the field.
using AddLightsDialogDesktop = SkinnedTest;

TEST_F(AddLightsDialogDesktop, ControlsFitAndAnswerClicksAndKeys)
{
    struct Case
    {
        const char* what;
        int key;  // 0: a click on `button`
        int button;
        int confirmed;
    };
    const Case cases[] = {
        {"click OK", 0, ID_ADD_LIGHTS_OK, 1},
        {"click Cancel", 0, ID_ADD_LIGHTS_CANCEL, 0},
        {"Return", WXK_RETURN, 0, 1},
        {"Escape", WXK_ESCAPE, 0, 0},
    };
    for (const Case& c : cases) {
        MyAddMultibleLightsDialog dialog(nullptr);
        dialog.m_confirmed = 1 - c.confirmed;
        std::vector<wxString> faults;
        DuringModal step(
            [&] {
                Pump(300);
                faults = LayoutFaults(&dialog);
                Input input;
                if (c.key == 0) {
                    input.ClickOn(c.button == ID_ADD_LIGHTS_OK ? static_cast<wxWindow*>(dialog.m_okButton)
                                                               : static_cast<wxWindow*>(dialog.m_cancelButton));
                    return;
                }
                input.ClickOn(dialog.m_amountText);
                input.Char(c.key);
            },
            300);
        dialog.ShowModal();
        EXPECT_TRUE(step.Ran()) << c.what;
        EXPECT_FALSE(step.Forced()) << c.what;
        EXPECT_EQ(dialog.m_confirmed, c.confirmed) << c.what;
        for (const wxString& fault : faults) ADD_FAILURE() << c.what << ": " << fault;
    }
}
