// Helpers of the import tests: panoramas with a known sun, the dialog as the
// program builds it, and events sent the way its controls send them.
#pragma once
#include "imaging/ImageHandle.h"
#include "import/ImportDialog.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <vector>

namespace importtest {

// A W x H float RGB panorama: a dim sky brighter towards the top, and a
// 5 x 5 sun of 1000 centred on column sunX, row sunY counted from the top.
ImagePtr SunPanorama(int W, int H, int sunX, int sunY);

// Where the sun is: the mean position of the pixels at least half as bright
// (by R + G + B) as the brightest, rows counted from the top; (-1, -1) for an
// image of no known type.
wxPoint BrightestPixel(FIBITMAP* image);

// Writes `image` through FreeImage itself into `dir`, returns the path.
wxString WriteImageFile(const testsupport::TempDir& dir, const wxString& name, FIBITMAP* image,
                        FREE_IMAGE_FORMAT fif);

// Default configuration and colours, the built skins, the configured
// collection `collection` (none when empty) and no plug-in folder.
void ResetImportSettings(const wxString& collection = wxString());

// The dialog as the program's runner builds it, not yet modal; shown at a
// fixed place when `shown`.
std::unique_ptr<ImportDialog> OpenDialog(const wxString& panorama, bool shown = true);

// Presses the tab button of `tab`.
void EnterTab(ImportDialog* dialog, int tab);

// A click of `control` as the control raises it; with `alt` the click of
// an operation button held with Alt.
void Press(wxWindow* control, bool alt = false);
// A real click in the middle of `control` with Shift held, the way to an Alt
// press where the window manager takes Alt with a button.
void ShiftClick(wxWindow* control);
using testsupport::Pick;

// Pixels (R, G, B as bytes) of a 24-bit or 32-bit image at column x, row y
// from the top.
wxColour BytePixel(FIBITMAP* image, int x, int y);
// The float pixel at column x, row y from the top of a float RGB image.
FIRGBF FloatPixel(FIBITMAP* image, int x, int y);

// The set-up of the dialog tests: default settings with the collection
// m_collection, the 256 x 128 panorama "my sky.hdr" (sun at 64, 64) in
// m_files, and the interface services answered here: every file chooser with
// m_answer (requests kept), "Are you sure ?" with m_yes (statements kept),
// messages kept.
class ImportFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A dialog on the panorama, shown, kept in m_dialog.
    ImportDialog* Open();
    void EnterTab(int tab) { importtest::EnterTab(m_dialog.get(), tab); }

    testsupport::TempDir m_files, m_collection;
    wxString m_panorama;
    wxString m_answer;
    bool m_yes = true;
    std::vector<FileRequest> m_requests;
    std::vector<wxString> m_questions, m_messages;
    std::unique_ptr<ImportDialog> m_dialog;
};

} // namespace importtest
