// What window tests need of the widgets.
#include "tests/support/Widgets.h"

#include "settings/ConfigValues.h"
#include "tests/support/TestSupport.h"
#include "widgets/PopupList.h"
#include "widgets/SkinBitmaps.h"

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <vector>

namespace {
// Controls copy the scheme colours when they are built, as after start-up.
struct DefaultColours : ::testing::Environment
{
    void SetUp() override { SetDefaultColours(); }
};
// GoogleTest takes ownership of the environment. The pointer is there so that the registration
// runs during static initialisation, ahead of RUN_ALL_TESTS.
const auto* const g_colours = ::testing::AddGlobalTestEnvironment(new DefaultColours);
} // namespace

namespace testsupport {

wxString BuiltSkinFolder() { return wxString(LANTERRA_BUILD_DIR) + "/img"; }

bool UseBuiltSkins()
{
    // The lambda runs on the first call and its result is kept for good, an empty one included:
    // after a failed load, later calls return false without trying the disk again.
    static const std::vector<wxBitmap> built = [] {
        std::vector<wxBitmap> loads;
        if (!wxFileName::FileExists(BuiltSkinFolder() + "/popupbutton.png")) return loads;
        if (!SkinBitmaps::Load(BuiltSkinFolder() + "/").empty()) return loads;
        for (int i = 0; i < SkinBitmaps::kLoadCount; ++i) loads.push_back(SkinBitmaps::At(i));
        return loads;
    }();
    if (built.empty()) return false;
    // built[i] was read from load i, so the same index gives its name.
    for (int i = 0; i < SkinBitmaps::kLoadCount; ++i) SkinBitmaps::SetForTest(SkinBitmaps::NameAt(i), built[size_t(i)]);
    return true;
}

void SetSolidSkin(const char* name, const wxColour& colour, int width, int height)
{
    SkinBitmaps::SetForTest(name, SolidBitmap(width, height, colour));
}

extern "C" void g_object_get(void* object, const char* firstProperty, ...);

int FieldScrollOffset(wxTextCtrl* field)
{
    // A one-line field is a GTK entry, which scrolls to keep its cursor shown.
    int offset = -1;
    // The property is an int, written through the pointer; nullptr ends the variable argument
    // list.
    g_object_get(field->GetHandle(), "scroll-offset", &offset, nullptr);
    return offset;
}

void Pick(MyPopup* popup, int entry)
{
    popup->SetSelection(entry);
    wxCommandEvent chosen(wxEVT_COMBOBOX, popup->GetId());
    chosen.SetEventObject(popup);
    // ProcessEvent runs the handlers before it returns, so a test can check their effect straight
    // after Pick.
    popup->GetEventHandler()->ProcessEvent(chosen);
}

void ResetConfiguration()
{
    SetDefaultColours();
    SetConfigurationDefaults();
}

void SkinnedTest::SetUp()
{
    SetDefaultColours();
    // A fatal failure in SetUp makes GoogleTest skip the test body.
    ASSERT_TRUE(UseBuiltSkins()) << "skin pictures not built in " << BuiltSkinFolder();
}

} // namespace testsupport
