// What window tests need of the widgets: the default interface colours (set
// before every test binary runs), the skin pictures the build draws, solid
// test skins, SkinnedTest (the fixture of tests that build windows from the
// real skins) and a pick from a popup list.
#pragma once
#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/string.h>

class MyPopup;
class wxTextCtrl;

namespace testsupport {

// Folder of the skin pictures the build draws ("<build>/img").
wxString BuiltSkinFolder();

// Puts every skin the build drew in place (loaded from disk once per test
// binary, then restored from memory, so a test that replaced or lost skins
// does not reach the next); false when the pictures are missing.
bool UseBuiltSkins();

// Fills every load of skin `name` with a solid picture of `colour`.
void SetSolidSkin(const char* name, const wxColour& colour, int width = 15, int height = 15);

// What the popup does on a pick: the selection, then its combo-box event.
void Pick(MyPopup* popup, int entry);

// How many pixels of a one-line field's text are scrolled off its left edge:
// 0 when it shows the beginning of its text.
int FieldScrollOffset(wxTextCtrl* field);

// Default colours and configuration values, as start-up sets them.
void ResetConfiguration();

// Fixture of tests that build windows from the real skins: the default
// colours and the built skins before each test (a missing picture fails it).
class SkinnedTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

} // namespace testsupport
