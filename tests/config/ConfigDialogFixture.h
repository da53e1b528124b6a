// The configuration dialog as both its callers build it, for the tests of
// the dialog and its pages.
#pragma once
#include "config/ConfigDialog.h"
#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/PopupList.h"

#include <memory>

namespace testsupport {

// The dialog with the built skins, shown at a fixed place on screen when
// `shown` (real pointer input needs it on screen).
inline std::unique_ptr<MyConfigDialog> MakeDialog(bool shown = false)
{
    UseBuiltSkins();
    auto dialog = std::make_unique<MyConfigDialog>(nullptr, wxID_ANY, "Lanterra Config", wxDefaultPosition,
                                                   wxSize(320, 580),
                                                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxBORDER_NONE,
                                                   "ConfigDialog");
    dialog->SetBackgroundColour(g_colourScheme.Cbg);
    dialog->SetForegroundColour(g_colourScheme.Cfg);
    if (shown) {
        dialog->Move(40, 40);
        dialog->Show();
        Pump(200);
    }
    return dialog;
}

} // namespace testsupport
