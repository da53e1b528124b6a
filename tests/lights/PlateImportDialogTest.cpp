// The plate import dialog under Xvfb, on photographs the tests write: the
// lens from EXIF, the names and sizes it starts with, and the files OK writes
// into the set folder.
#include "imaging/AtomicFile.h"
#include "imaging/ImageFiles.h"
#include "lights/PlateImportDialog.h"
#include "tests/support/PlateExifFiles.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "widgets/Checkbox.h"
#include "widgets/ImageFrames.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>


using platefiles::Rgb;
using namespace testsupport;

namespace {

// FreeImage and the file helpers take narrow paths, so the name goes over in the file system's
// encoding.
std::string Narrow(const wxString& path) { return std::string(path.fn_str()); }

// A picture file's pixel (x, row from the top) as 8-bit RGB.
RGBQUAD PixelOf(const wxString& path, int x, int row)
{
    // A picture that cannot be read gives zeros, which IsBlack accepts and IsRed refuses; a red
    // check on the same file shows that it was read.
    RGBQUAD q{};
    ImagePtr image = LoadImageFile(Narrow(path));
    if (!image) return q;
    // The conversion returns a new bitmap with an owner of its own, and fixes three bytes a pixel
    // whatever depth the file had.
    ImagePtr bytes(FreeImage_ConvertTo24Bits(image.get()));
    if (!bytes) return q;
    const BYTE* p = FreeImage_GetScanLine(bytes.get(), int(FreeImage_GetHeight(bytes.get())) - 1 - row) + 3 * x;
    q.rgbRed = p[FI_RGBA_RED];
    q.rgbGreen = p[FI_RGBA_GREEN];
    q.rgbBlue = p[FI_RGBA_BLUE];
    return q;
}

// The bounds leave room for JPEG loss and scaling around the 230, 10, 10 the plates are painted
// with.
bool IsRed(RGBQUAD q) { return q.rgbRed > 200 && q.rgbGreen < 40 && q.rgbBlue < 40; }
bool IsBlack(RGBQUAD q) { return q.rgbRed < 10 && q.rgbGreen < 10 && q.rgbBlue < 10; }

// Each test gets two empty folders, a parent frame and a fake for questions and errors, which
// answers No until a test sets `yes`. The dialog is a plain pointer because wxWidgets windows are
// deleted through Destroy.
struct PlateImportTest : ::testing::Test
{
    TempDir set, elsewhere;
    TestFrame parent;
    FakeUi ui;
    MyPlateImportDialog* dialog = nullptr;

    // Runs before the members are destructed, so the dialog goes while its parent frame and
    // folders still exist. A test that destroys the dialog itself must open another or set the
    // pointer to null, or it is destroyed twice.
    void TearDown() override
    {
        if (dialog) dialog->Destroy();
        // Destroy on a dialog only queues the deletion; pumping events lets it happen.
        Pump(20);
    }

    int Questions() const { return ui.Count(FakeUi::AskAreYouSure); }
    int Errors() const { return ui.Count(FakeUi::ShowError); }

    // Opens the dialog on `path` with `set` as the set folder and shows it.
    int Open(const wxString& path)
    {
        dialog = new MyPlateImportDialog(parent.get(), wxID_ANY, "Import Plate", wxDefaultPosition, wxSize(520, 600),
                                         wxDEFAULT_DIALOG_STYLE, "Import Plate");
        // LoadPlate takes no arguments, so the folder and the plate's name must be in place before
        // it runs.
        dialog->m_setFolder = set.Path();
        dialog->m_plateFile = wxFileName(path);
        const int loaded = dialog->LoadPlate();
        // Shown without a modal loop, so that control returns to the test, which then presses the
        // buttons itself.
        dialog->Show();
        Pump(60);
        return loaded;
    }

    // Writes a red JPEG and returns its path. The focal lengths become the EXIF values the dialog
    // reads; -1 stands for a photo without them.
    wxString Photo(const wxString& folder, const char* name, int w, int h, int focal = -1, int longFocal = -1)
    {
        const wxString path = JoinPath(folder, name);
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(platefiles::WritePlateJpeg(Narrow(path), w, h, Rgb(230, 10, 10), focal, longFocal));
        return path;
    }

    static wxString JoinPath(const wxString& folder, const char* name) { return folder + "/" + name; }
};

} // namespace

TEST_F(PlateImportTest, LoadShowsThePlateWithItsLensNamesAndSize)
{
    ASSERT_EQ(Open(Photo(elsewhere.Path(), "door.jpg", 400, 300, 50, 85)), 1);
    EXPECT_EQ(dialog->m_plateWidth, 400);
    EXPECT_EQ(dialog->m_plateHeight, 300);
    // The angle a 36 mm wide frame sees at 50 mm: 2 * atan(18 / 50) = 39.598 degrees.
    EXPECT_NEAR(dialog->m_fov, 39.60, 0.005);
    EXPECT_TRUE(dialog->m_fovEdit->GetValue().StartsWith(" 39.59")) << dialog->m_fovEdit->GetValue();
    EXPECT_NEAR(dialog->m_fovSlider->value, dialog->m_fov, 1e-9);
    // The second focal length passed to Photo, 85, arrives as the distance.
    EXPECT_DOUBLE_EQ(dialog->m_distance, 85.0);
    EXPECT_EQ(dialog->m_distanceEdit->GetValue(), " 85.000000");
    // Both names come from the plate's own without its extension; the format's extension is added
    // only on OK.
    EXPECT_EQ(dialog->m_thumbNameEdit->GetValue(), "door_pthumb");
    EXPECT_EQ(dialog->m_previewNameEdit->GetValue(), "door_ppreview");
    EXPECT_EQ(dialog->m_sizeEdit->GetValue(), "400");
    EXPECT_EQ(dialog->m_imageView->boxSide, 400);
    // 400 x 300 fitted into 500 x 250.
    EXPECT_EQ(dialog->m_imageView->GetSize(), wxSize(333, 250));
    // The picture drawn is scaled to the view's size: 250 / 300 is the tighter ratio, and 400 *
    // 250 / 300 = 333.
    EXPECT_EQ(dialog->m_viewImage.GetSize(), wxSize(333, 250));

    // A photo without the tag keeps 18 degrees.
    dialog->Destroy();
    // Open replaces the pointer, so TearDown deals with the second dialog only.
    ASSERT_EQ(Open(Photo(elsewhere.Path(), "plain.jpg", 64, 32)), 1);
    EXPECT_DOUBLE_EQ(dialog->m_fov, 18.0);
    EXPECT_DOUBLE_EQ(dialog->m_distance, 0.0);
}

TEST_F(PlateImportTest, OkWithoutAClickWritesAThumbnailOfThePlateItsPreviewAndTheCopy)
{
    // Left half red (as seen from the top, the upper half): the picture must
    // come out upright too.
    const wxString source = JoinPath(elsewhere.Path(), "door.jpg");
    const RGBQUAD green = Rgb(10, 200, 10);
    // Red fills the upper 50 rows and green the lower 50, so a picture written upside down would
    // swap the colours checked below.
    ASSERT_TRUE(platefiles::WritePlateJpeg(Narrow(source), 300, 100, Rgb(230, 10, 10), -1, -1, &green));
    ASSERT_EQ(Open(source), 1);
    // The thumbnail as PNG under a typed name.
    dialog->m_thumbFormatPopup->selection = 1;
    // Writing `selection` directly sends no event, so the test sends the one a user's choice would
    // cause.
    wxCommandEvent pick(wxEVT_COMBOBOX, dialog->m_thumbFormatPopup->GetId());
    dialog->m_thumbFormatPopup->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(dialog->m_thumbFormat, 1);
    // The two formats are separate: the thumbnail turns to PNG while the preview stays JPEG.
    EXPECT_EQ(dialog->m_previewFormat, 0);
    dialog->m_thumbNameEdit->SetValue("pl_pthumb");

    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_confirmed, 1);
    EXPECT_EQ(Errors(), 0);
    // The set folder was empty, so there was nothing to ask about.
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(dialog->m_thumbName, "pl_pthumb.png");
    EXPECT_EQ(dialog->m_previewName, "door_ppreview.jpg");
    // The plate is copied byte for byte, not encoded again.
    EXPECT_EQ(FileBytes(set.File("door.jpg")), FileBytes(source));

    // The thumbnail: the whole plate fitted into 128 x 128 on black, not black.
    const wxString thumb = set.File("pl_pthumb.png");
    ImagePtr t = LoadImageFile(Narrow(thumb));
    ASSERT_TRUE(t);
    EXPECT_EQ(FreeImage_GetWidth(t.get()), 128u);
    EXPECT_EQ(FreeImage_GetHeight(t.get()), 128u);
    // 300 x 100 becomes 128 x 43, centred on about rows 43 to 85. Row 55 is in the red half, 72 in
    // the green and 5 in the black above.
    EXPECT_TRUE(IsRed(PixelOf(thumb, 64, 55)));
    EXPECT_FALSE(IsRed(PixelOf(thumb, 64, 72)));
    EXPECT_FALSE(IsBlack(PixelOf(thumb, 64, 72)));
    EXPECT_TRUE(IsBlack(PixelOf(thumb, 64, 5)));

    // The preview: 600 x 200 centred at rows 50 to 249 of 600 x 300, upright.
    const wxString preview = set.File("door_ppreview.jpg");
    EXPECT_TRUE(IsBlack(PixelOf(preview, 300, 20)));
    // The halves meet at row 150, so 80 is red and 220 green.
    EXPECT_TRUE(IsRed(PixelOf(preview, 300, 80)));
    EXPECT_FALSE(IsRed(PixelOf(preview, 300, 220)));
    EXPECT_TRUE(IsBlack(PixelOf(preview, 300, 280)));
}

TEST_F(PlateImportTest, FilesOfTheSetAreReplacedOnlyWhenTheUserSaysSo)
{
    // The set's own image of the plate's name, and a preview of the name OK writes.
    PutFile(set.File("bg.jpg"), "the set's background");
    PutFile(set.File("bg_ppreview.jpg"), "an older preview");
    const wxString source = Photo(elsewhere.Path(), "bg.jpg", 80, 40);
    ASSERT_EQ(Open(source), 1);
    // The thumbnail box off: only the preview and the copy are written.
    Press(dialog->m_makeThumbBox);
    // The box starts ticked, so one press turns it off.
    EXPECT_EQ(dialog->m_makeThumb, 0);

    Press(dialog->m_okButton);
    EXPECT_EQ(Questions(), 1);  // declined at the first file
    EXPECT_EQ(dialog->m_confirmed, 0);
    // After a No the dialog stays open, so the same one can be tried again.
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(FileBytes(set.File("bg.jpg")), "the set's background");
    EXPECT_EQ(FileBytes(set.File("bg_ppreview.jpg")), "an older preview");
    EXPECT_FALSE(wxFileExists(set.File("bg_pthumb.jpg")));

    ui.yes = true;
    Press(dialog->m_okButton);
    // The count runs on from the first press: one declined, then one each for the preview and the
    // copy.
    EXPECT_EQ(Questions(), 3);
    EXPECT_EQ(dialog->m_confirmed, 1);
    EXPECT_EQ(FileBytes(set.File("bg.jpg")), FileBytes(source));
    EXPECT_NE(FileBytes(set.File("bg_ppreview.jpg")), "an older preview");
    EXPECT_FALSE(wxFileExists(set.File("bg_pthumb.jpg")));
}

// The preview, the thumbnail and the copy come together: a failure at any
// step leaves the set's folder as it was and the dialog open naming no
// written file, and says so.
TEST_F(PlateImportTest, AFailedWriteLeavesTheSetFolderAsItWas)
{
    PutFile(set.File("door_ppreview.jpg"), "an older preview");
    PutFile(set.File("notes.txt"), "the user's");
    ASSERT_EQ(Open(Photo(elsewhere.Path(), "door.jpg", 80, 40)), 1);
    // The older preview raises a question on every press; without a Yes no file step would be
    // reached.
    ui.yes = true;
    const auto before = testsupport::FolderSnapshot(set.Path());
    int steps = 0;
    // Each press makes a later step fail, until one press has fewer steps than `failing` and goes
    // through. The bound ends the loop if none does; `steps` then stays 0 and the check after it
    // fails.
    for (int failing = 1; failing < 12; ++failing) {
        int attempts = 0;
        // Called before each file step; true makes that step fail. The count starts again for each
        // press.
        g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
        Press(dialog->m_okButton);
        // The hook is global and refers to locals of this loop pass, so it must be gone before
        // they are.
        g_fileBatchFault = nullptr;
        if (dialog->m_confirmed == 1) {
            steps = failing;
            break;
        }
        // The fake keeps its calls across presses, so one error a press adds up to `failing`.
        ASSERT_EQ(Errors(), failing);
        EXPECT_TRUE(ui.Calls(FakeUi::ShowError).back().text.Contains("Nothing was changed")) << failing;
        EXPECT_EQ(dialog->m_previewName, "door_ppreview") << failing << ": no written file named";
        ASSERT_TRUE(testsupport::FolderSnapshot(set.Path()) == before) << failing;
    }
    // 3 + 1 + 3 = 7 steps can fail, so the eighth press is the first to succeed.
    EXPECT_EQ(steps, 8) << "three files written, the older preview moved aside, three put in place";
    EXPECT_EQ(dialog->m_previewName, "door_ppreview.jpg");
    EXPECT_NE(FileBytes(set.File("door_ppreview.jpg")), "an older preview");
}

// A folder at the thumbnail's name: refused before any question, nothing written.
TEST_F(PlateImportTest, AFolderAtAFilesNameIsRefusedWithoutAQuestion)
{
    ASSERT_TRUE(wxMkdir(set.File("door_pthumb.jpg")));
    PutFile(set.File("door_ppreview.jpg"), "an older preview");
    ASSERT_EQ(Open(Photo(elsewhere.Path(), "door.jpg", 80, 40)), 1);
    ui.yes = true;
    // Taken after the folder and the older preview are made, so any difference comes from OK.
    const auto before = testsupport::FolderSnapshot(set.Path());
    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_confirmed, 0);
    ASSERT_EQ(Errors(), 1);
    // The message names the file in the way, and the Yes given for the preview does not let the
    // rest go ahead.
    EXPECT_TRUE(ui.Calls(FakeUi::ShowError)[0].text.Contains("door_pthumb.jpg in the set's folder is a folder"))
        << ui.Calls(FakeUi::ShowError)[0].text;
    EXPECT_EQ(Questions(), 1) << "the preview, a file, is asked about; the folder is not";
    EXPECT_TRUE(testsupport::FolderSnapshot(set.Path()) == before);
}

TEST_F(PlateImportTest, TypedNamesMustBeOnePlainNameOfTheirOwn)
{
    const wxString source = Photo(elsewhere.Path(), "door.jpg", 80, 40);
    ASSERT_EQ(Open(source), 1);
    int told = 0;
    // In turn: a way out of the set folder, no name, a subfolder, and the name the preview already
    // has. Each must bring exactly one error and leave the dialog unconfirmed.
    for (const char* name : {"../door", "", "sub/door", "door_ppreview"}) {
        dialog->m_thumbNameEdit->SetValue(name);
        Press(dialog->m_okButton);
        EXPECT_EQ(Errors(), ++told) << name;
        EXPECT_EQ(dialog->m_confirmed, 0) << name;
    }
    // Nothing was written anywhere.
    EXPECT_EQ(wxFindFirstFile(set.File("*")), "");
    EXPECT_FALSE(wxFileExists(elsewhere.File("door_pthumb.jpg")));
    EXPECT_FALSE(wxFileExists(JoinPath(wxFileName(set.Path()).GetPath(), "door.jpg.jpg")));
}

TEST_F(PlateImportTest, APlateInTheSetFolderStaysWhileOneFromAFolderSpeltOtherwiseIsCopied)
{
    // Already in the set folder, reached through another spelling.
    const wxString inside = Photo(set.Path(), "door.jpg", 80, 40);
    const std::string before = FileBytes(inside);
    // The "/./" makes the path differ as text from the set folder's, though it is the same file.
    ASSERT_EQ(Open(set.Path() + "/./door.jpg"), 1);
    // With both boxes off the copy is the only thing left to do, and the plate is already in its
    // place.
    Press(dialog->m_makeThumbBox);
    Press(dialog->m_makePreviewBox);
    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_confirmed, 1);
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(FileBytes(inside), before);
    dialog->Destroy();
    // A failing ASSERT before the next Open would otherwise leave TearDown a deleted dialog.
    dialog = nullptr;

    // Folders that differ only in case are two folders here.
    ASSERT_TRUE(wxMkdir(elsewhere.File("Set")) && wxMkdir(elsewhere.File("set")));
    const wxString other = Photo(elsewhere.File("set"), "door.jpg", 80, 40);
    ASSERT_EQ(Open(other), 1);
    // Open has put `set` here; OK uses the folder held when it is pressed.
    dialog->m_setFolder = elsewhere.File("Set");
    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_confirmed, 1);
    // A comparison that ignored case would take the plate as already in the set and copy nothing.
    EXPECT_EQ(FileBytes(elsewhere.File("Set/door.jpg")), FileBytes(other));
    EXPECT_TRUE(wxFileExists(elsewhere.File("Set/door_pthumb.jpg")));
}

TEST_F(PlateImportTest, AnUnreadablePlateOrCancelWritesNothing)
{
    PutFile(elsewhere.File("junk.jpg"), "not a picture at all");
    // -1 is the answer for a file that exists but holds no picture; the fields then keep their
    // starting values, 128 for the size.
    ASSERT_EQ(Open(elsewhere.File("junk.jpg")), -1);
    EXPECT_EQ(dialog->m_plateWidth, 0);
    EXPECT_EQ(dialog->m_thumbNameEdit->GetValue(), "");
    EXPECT_EQ(dialog->m_sizeEdit->GetValue(), "128");
    Press(dialog->m_okButton);
    // OK with no plate loaded still closes as confirmed, but has nothing to write.
    EXPECT_EQ(dialog->m_confirmed, 1);
    EXPECT_EQ(wxFindFirstFile(set.File("*")), "");
    dialog->Destroy();

    ASSERT_EQ(Open(Photo(elsewhere.Path(), "door.jpg", 80, 40)), 1);
    Press(dialog->m_cancelButton);
    EXPECT_EQ(dialog->m_confirmed, 0);
    EXPECT_EQ(wxFindFirstFile(set.File("*")), "");
}

TEST_F(PlateImportTest, FieldsAndSliderKeepTheFieldOfView)
{
    ASSERT_EQ(Open(Photo(elsewhere.Path(), "door.jpg", 80, 40, 24)), 1);
    // 2 * atan(18 / 24) = 73.74 degrees, from the focal length of 24.
    EXPECT_NEAR(dialog->m_fov, 73.74, 0.005);
    // SetValue sends a text event, as typing does. The number at the front counts, the rest is
    // ignored, and the slider follows.
    dialog->m_fovEdit->SetValue("45.5 deg");
    EXPECT_DOUBLE_EQ(dialog->m_fov, 45.5);
    EXPECT_DOUBLE_EQ(dialog->m_fovSlider->value, 45.5);
    dialog->m_fovSlider->value = 90.0;
    // The slider's value was written directly, so the press stands in for the event of a user's
    // drag.
    Press(dialog->m_fovSlider);
    EXPECT_DOUBLE_EQ(dialog->m_fov, 90.0);
    // Text that comes from the slider has no leading space, unlike the " 39.59" and " 85.000000"
    // written on loading.
    EXPECT_EQ(dialog->m_fovEdit->GetValue(), "90.000000");
    dialog->m_distanceEdit->SetValue("x");
    EXPECT_DOUBLE_EQ(dialog->m_distance, 0.0);
    dialog->m_sizeEdit->SetValue("64");
    EXPECT_EQ(dialog->m_thumbSize, 64);
    // The size field also sets the side of the box on the picture.
    EXPECT_EQ(dialog->m_imageView->boxSide, 64);
}
