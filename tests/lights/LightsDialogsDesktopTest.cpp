// The location and plate dialogs on a desktop: every shown control inside the
// client area, however late the window manager gives the frame.
#include "lights/CoordinatesDialog.h"
#include "lights/PlateImportDialog.h"
#include "lights/WorldMapDialog.h"
#include "tests/support/FakeUi.h"
#include "tests/support/PlateExifFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <functional>

using namespace testsupport;

namespace {

using LightsDialogsDesktop = SkinnedTest;

// Opens dialogs on screen, lets events run, then turns every string LayoutFaults returns into a
// test failure tagged with the case name. The first test shows three dialogs modelessly, one after
// another. The second runs the plate dialog modally four times, driving it with simulated input
// from a step set up before ShowModal blocks, and also checks the confirmation flag and the
// preview file.
TEST_F(LightsDialogsDesktop, EveryControlLiesInsideTheClientArea)
{
    TestFrame parent;
    TempDir dir;
    FakeUi ui;
    struct Case
    {
        const char* what;
        // A factory rather than a finished dialog, so each one is built only when its turn comes.
        // The lambdas capture parent and dir by reference and must run while both are alive.
        std::function<wxDialog*()> make;
    };
    const Case cases[] = {
        {"coordinates",
         [&] {
             return new MyDegreeDiag(parent.get(), wxID_ANY, 48.5, 9.25, "Degree calculation and kml import",
                                     wxPoint(40, 40), wxSize(520, 170), wxDEFAULT_DIALOG_STYLE, wxEmptyString);
         }},
        {"world map",
         [&] {
             return new MyWorldDialog(parent.get(), wxID_ANY, 0, dir.File("no-map.jpg"), "Location", wxPoint(40, 40),
                                      wxSize(600, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER,
                                      "Location", 0.5f, 0.5f);
         }},
        {"plate import",
         [&] {
             return new MyPlateImportDialog(parent.get(), wxID_ANY, "Import Plate", wxDefaultPosition,
                                            wxSize(520, 600), wxDEFAULT_DIALOG_STYLE, "Import Plate");
         }},
    };
    for (const Case& c : cases) {
        wxDialog* dialog = c.make();
        dialog->Show();
        Pump(300);
        for (const wxString& fault : LayoutFaults(dialog)) ADD_FAILURE() << c.what << ": " << fault;
        // wxWidgets defers deletion of a top-level window until events are processed, so the pump
        // below lets this dialog go before the next is made.
        dialog->Destroy();
        Pump(30);
    }
}

// Each opening is a new dialog the window manager frames anew; its buttons
// must be where a click reaches them.
TEST_F(LightsDialogsDesktop, ImportPlateOpenedAgainAndAgainKeepsItsButtonsInReach)
{
    TestFrame parent;
    TempDir photos;
    FakeUi ui;
    const wxString photo = photos.File("door.jpg");
    ASSERT_TRUE(platefiles::WritePlateJpeg(std::string(photo.fn_str()), 64, 32, platefiles::Rgb(230, 10, 10)));
    struct Case
    {
        const char* what;
        int confirmed;  // the button clicked: OK or Cancel
        bool byReturn;  // Return instead of a click
    };
    const Case cases[] = {{"OK", 1, false}, {"Cancel", 0, false}, {"OK again", 1, false}, {"Return", 1, true}};
    for (const Case& c : cases) {
        // A fresh folder for each opening: a preview left by "OK" would otherwise make the
        // "Cancel" check fail and let "OK again" pass without writing anything.
        TempDir set;
        MyPlateImportDialog dialog(parent.get(), wxID_ANY, "Import Plate", wxDefaultPosition, wxSize(520, 600),
                                   wxDEFAULT_DIALOG_STYLE, "Import Plate");
        dialog.m_setFolder = set.Path();
        dialog.m_plateFile = wxFileName(photo);
        ASSERT_EQ(dialog.LoadPlate(), 1);
        // Starts at the opposite of the expected value, 0 for OK and 1 for Cancel, so the check
        // after ShowModal passes only if closing the dialog really set it.
        dialog.m_confirmed = 1 - c.confirmed;
        std::vector<wxString> faults;
        DuringModal step(
            [&] {
                Pump(300);
                // Measured while the dialog is still open, but reported after ShowModal has
                // returned.
                faults = LayoutFaults(&dialog);
                Input input;
                if (c.byReturn) {
                    input.MoveTo(&dialog, 3, 3);
                    input.Char(WXK_RETURN);
                } else {
                    // The cast gives both branches the common type wxWindow*.
                    input.ClickOn(c.confirmed ? static_cast<wxWindow*>(dialog.m_okButton) : dialog.m_cancelButton);
                }
            },
            300);
        dialog.ShowModal();
        EXPECT_TRUE(step.Ran()) << c.what;
        EXPECT_FALSE(step.Forced()) << c.what;
        EXPECT_EQ(dialog.m_confirmed, c.confirmed) << c.what;
        EXPECT_EQ(wxFileExists(set.File("door_ppreview.jpg")), c.confirmed == 1) << c.what;
        for (const wxString& fault : faults) ADD_FAILURE() << c.what << ": " << fault;
    }
    // ui outlives the loop, so this covers all four openings.
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0);
}

} // namespace
