// The location and plate dialogs on a desktop: every shown control inside the
// client area, however late the window manager gives the frame.
#include "lights/CoordinatesDialog.h"
#include "lights/PlateImportDialog.h"
#include "lights/WorldMapDialog.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>

using namespace testsupport;

namespace {

using LightsDialogsDesktop = SkinnedTest;

TEST_F(LightsDialogsDesktop, EveryControlLiesInsideTheClientArea)
{
    TestFrame parent;
    TempDir dir;
    FakeUi ui;
    struct Case
    {
        const char* what;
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
        dialog->Destroy();
        Pump(30);
    }
}

} // namespace
