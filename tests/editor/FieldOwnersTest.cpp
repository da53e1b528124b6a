// Every window whose fields end their edits when they lose the focus, destroyed
// with an edited field focused: the field loses the focus after the owner's
// destructor has run, and its edit end must reach nothing of the owner (the
// sanitizer pass reports any use of it).
#include "config/ConfigDialog.h"
#include "import/ImportDialog.h"
#include "lights/CoordinatesDialog.h"
#include "tests/config/ConfigDialogFixture.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <functional>

using namespace testsupport;

namespace {

// The owner made and shown, and the field of it to edit.
struct Made
{
    wxWindow* owner;
    wxTextCtrl* field;
};

} // namespace

using FieldOwners = SkinnedTest;

TEST_F(FieldOwners, DestroyedWithAnEditedFocusedFieldItsEditEndReachesNothing)
{
    FakeUi ui;
    TestFrame host;
    TempDir dir;
    const wxString panorama = dir.Path() + "/sky.hdr";
    ASSERT_TRUE(WriteFloatImage(panorama, 256, 128, [](int x, int row) {
        return FloatRgb{0.1f + 0.001f * x, 0.2f, 0.3f + 0.002f * row};
    }));
    const struct
    {
        const char* what;
        std::function<Made()> make;
    } owners[] = {
        {"the configuration",
         [] {
             MyConfigDialog* dialog = MakeDialog(true).release();
             return Made{dialog, dialog->gammaField};
         }},
        {"the import",
         [&] {
             auto* dialog = new ImportDialog(nullptr, wxID_ANY, panorama, "HDR to Qavel", wxPoint(30, 30),
                                             wxSize(540, 600), wxDEFAULT_DIALOG_STYLE, "MAKE Qavel");
             dialog->Show();
             return Made{dialog, dialog->m_setNameText};
         }},
        {"the coordinates",
         [&] {
             auto* dialog = new MyDegreeDiag(host.get(), wxID_ANY, 45.5, 7.25, "Degree calculation and kml import",
                                             wxPoint(40, 40), wxSize(520, 170), wxDEFAULT_DIALOG_STYLE,
                                             wxEmptyString);
             dialog->Show();
             return Made{dialog, dialog->m_lonDegreesEdit};
         }},
    };
    for (const auto& o : owners) {
        SCOPED_TRACE(o.what);
        const Made made = o.make();
        Pump(150);
        ASSERT_TRUE(made.field->IsShownOnScreen());
        Input keys;
        keys.TypeInto(made.field, "5");
        Pump(40);
        ASSERT_EQ(wxWindow::FindFocus(), made.field);
        delete made.owner;
        Pump(60);
    }
}
