// Back plates in the main window on a set read from its folder: a photo
// imported from elsewhere, saved and reopened; the brightness matching in both
// directions; a drag in the plate view followed by the list; the import of a
// set without a folder.
#include "editor/FrameIds.h"
#include "lights/LightList.h"
#include "lights/PlateImportDialog.h"
#include "lights/PlateList.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/PlateExifFiles.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/Checkbox.h"
#include "widgets/CommandIds.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <algorithm>

#include "imaging/ImageFiles.h"

using namespace testsupport;

namespace {

class PlateWindow : public SkinnedTest
{
protected:
    SetFolder dir;
    TempDir elsewhere;
    FakeUi ui;

    void SetUp() override
    {
        SkinnedTest::SetUp();
        InitImageFileIO();
    }

    // The harbour set read into the frame, plates page shown, plate 0 open.
    void Open(MyFrame* f)
    {
        f->ReadSetFile(dir.SetFile(), dir.Path());
        Pump(40);
        PressPage(f, ID_TAB_PLATES);
        f->m_plateCanvas->selection = 0;
    }

    // Answers the import dialog with OK once it runs.
    static std::unique_ptr<DuringModal> PressOkInTheImport()
    {
        return std::make_unique<DuringModal>([] {
            if (auto* dialog = OpenModal<MyPlateImportDialog>()) Press(dialog->m_okButton);
        });
    }

    // A match box pressed in the open row 0 (every refresh closes the row).
    static void Match(MyFrame* f, int id)
    {
        f->m_plateCanvas->selection = 0;
        SendCommand(f, wxEVT_BUTTON, id);
    }

    static void WriteFlat(const wxString& path, int w, int h, float value)
    {
        ASSERT_TRUE(WriteFloatImage(path, w, h, [value](int, int) { return FloatRgb{value, value, value}; }));
    }
};

} // namespace

// A photo from elsewhere imported, saved and read again: the set names the
// files on disk, also where the photo's or the typed thumbnail's name holds
// double quotes, which the set file keeps as typographic ones.
TEST_F(PlateWindow, APhotoFromElsewhereIsImportedSavedAndFoundAgain)
{
    dir.MakeImages();
    const struct
    {
        const char* photo;
        const char* thumbTyped;  // null: the dialog's own name
        const char* file;
        const char* thumb;
        const char* preview;
    } rows[] = {
        {"quay.jpg", nullptr, "quay.jpg", "quay_pthumb.jpg", "quay_ppreview.jpg"},
        {"pier \"n\".jpg", "th \"q\" ", "pier \u201Cn\u201D.jpg", "th \u201Cq\u201D .jpg",
         "pier \u201Cn\u201D_ppreview.jpg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.photo);
        const wxString photo = elsewhere.File(wxString::FromUTF8(row.photo));
        const wxString file = wxString::FromUTF8(row.file), thumb = wxString::FromUTF8(row.thumb),
                       preview = wxString::FromUTF8(row.preview);
        ASSERT_TRUE(platefiles::WritePlateJpeg(std::string(photo.fn_str()), 200, 100, platefiles::Rgb(200, 30, 30), 50));
        {
            ShownFrame f;
            Open(f.get());
            ui.file = photo;
            ui.calls.clear();
            const char* thumbTyped = row.thumbTyped;
            DuringModal ok([thumbTyped] {
                auto* dialog = OpenModal<MyPlateImportDialog>();
                if (!dialog) return;
                if (thumbTyped) dialog->m_thumbNameEdit->SetValue(wxString::FromUTF8(thumbTyped));
                Press(dialog->m_okButton);
            });
            SendCommand(f.get(), wxEVT_BUTTON, ID_PLATE_IMPORT);
            Pump(60);
            ASSERT_TRUE(ok.Ran());
            EXPECT_FALSE(ok.Forced());
            ASSERT_EQ(ui.Count(FakeUi::ChooseFile), 1);
            EXPECT_EQ(ui.Calls(FakeUi::ChooseFile)[0].request.title, "Load Plate");

            const MyPlateCanvas& list = *f->m_plateCanvas;
            EXPECT_EQ(list.files[0], file);
            EXPECT_EQ(list.width[0], 200);
            EXPECT_EQ(list.height[0], 100);
            EXPECT_NEAR(list.hFov[0], 39.60, 0.005);
            EXPECT_EQ(list.realHFov[0], list.hFov[0]);
            EXPECT_EQ(list.thumbs[0], thumb);
            EXPECT_EQ(list.previews[0], preview);
            EXPECT_TRUE(list.thumbBitmaps[0].IsOk());
            for (const wxString& name : {file, thumb, preview}) EXPECT_TRUE(wxFileExists(dir.File(name))) << name;
            // The set's images stay where they are; the texture comes from the copy.
            EXPECT_EQ(f->m_imageFolder, dir.Path());
            // The view was told: the plate's own shape and field of view.
            const GLCanvasPlate& view = *f->m_plateView;
            EXPECT_DOUBLE_EQ(view.aspect[0], 0.5);
            EXPECT_NEAR(view.hFov[0], 39.60, 0.005);
            EXPECT_TRUE(view.plateTextures[0].HasImage());
            EXPECT_TRUE(view.IsShown());

            ASSERT_TRUE(f->WriteSetFile(dir.SetFile()));
        }
        ShownFrame g;
        g->ReadSetFile(dir.SetFile(), dir.Path());
        Pump(40);
        const MyPlateCanvas& list = *g->m_plateCanvas;
        ASSERT_EQ(list.count, 1);
        EXPECT_EQ(list.files[0], file);
        EXPECT_EQ(list.thumbs[0], thumb);
        EXPECT_TRUE(list.thumbBitmaps[0].IsOk());
        ASSERT_EQ(g->m_plateView->PlateCount(), 1u);
        EXPECT_DOUBLE_EQ(g->m_plateView->aspect[0], 0.5);
        EXPECT_TRUE(g->m_plateView->plateTextures[0].HasImage());
        // The next row starts from the harbour set again.
        dir.Write("harbour.ibl", HarbourSetText());
    }
}

TEST_F(PlateWindow, MatchingSetsTheMultipliersFromTheRatioOfTheMeans)
{
    dir.MakeImages();
    ShownFrame f;
    Open(f.get());
    // A flat reflection map of 0.25 and a flat plate of 0.5, gamma 1.
    WriteFlat(dir.File("refl.hdr"), 64, 32, 0.25f);
    WriteFlat(dir.File("flat.hdr"), 40, 30, 0.5f);
    MyPlateCanvas& list = *f->m_plateCanvas;
    list.files[0] = "flat.hdr";
    list.gamma[0] = 1.0;
    list.multiply[0] = 1.0;
    MapRecord& env = f->m_maps[MAP_INDEX_ENVIRONMENT];
    MapRecord& refl = f->m_maps[MAP_INDEX_REFLECTION];
    ASSERT_NE(env.gamma, refl.gamma);

    Match(f.get(), ID_PLATE_MATCH_MAPS);
    EXPECT_FLOAT_EQ(refl.multi, 2.0f);
    EXPECT_FLOAT_EQ(env.multi, 2.0f);
    EXPECT_EQ(env.gamma, refl.gamma);

    refl.multi = 4.0f;
    Match(f.get(), ID_PLATE_MATCH_PLATE);
    EXPECT_FLOAT_EQ(float(list.multiply[0]), 2.0f);
    EXPECT_DOUBLE_EQ(f->m_plateView->multiply[0], list.multiply[0]);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0);

    // A black plate, then a plate that is not there: one message each and
    // every multiplier kept.
    WriteFlat(dir.File("flat.hdr"), 40, 30, 0.0f);
    for (const char* file : {"flat.hdr", "gone.hdr"}) {
        list.files[0] = file;
        Match(f.get(), ID_PLATE_MATCH_MAPS);
        Match(f.get(), ID_PLATE_MATCH_PLATE);
    }
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 4);
    EXPECT_FLOAT_EQ(refl.multi, 4.0f);
    EXPECT_FLOAT_EQ(env.multi, 2.0f);
    EXPECT_FLOAT_EQ(float(list.multiply[0]), 2.0f);
}

TEST_F(PlateWindow, ADragInTheViewIsCopiedIntoTheList)
{
    ShownFrame f;
    Open(f.get());
    MyPlateCanvas& list = *f->m_plateCanvas;
    GLCanvasPlate& view = *f->m_plateView;
    // The move icon of row 0 hands the plate to the view.
    Press(&list, ID_PICK_POSITION);
    Pump(40);
    ASSERT_EQ(view.editMode, 1);
    ASSERT_EQ(view.currentPlate, 0);

    SendMouse(&view, wxEVT_LEFT_DOWN, 250, 125);
    SendMouse(&view, wxEVT_MOTION, 300, 150, true);
    SendMouse(&view, wxEVT_LEFT_UP, 350, 175);
    Pump(60);
    EXPECT_NEAR(view.u[0], 0.5 + 100.0 / view.GetSize().x, 0.01);
    EXPECT_DOUBLE_EQ(list.u[0], view.u[0]);
    EXPECT_DOUBLE_EQ(list.v[0], view.v[0]);
    EXPECT_DOUBLE_EQ(list.roll[0], view.roll[0]);
    EXPECT_DOUBLE_EQ(list.hFov[0], view.hFov[0]);
}

TEST_F(PlateWindow, ASetWithoutAFolderGetsOneBeforeTheImportWrites)
{
    ShownFrame f;
    MyPlateCanvas& list = *f->m_plateCanvas;
    PressPage(f.get(), ID_TAB_PLATES);
    list.AddPlate(PlateRecord());
    f->m_plateView->AddPlate();
    Pump(40);
    list.selection = 0;
    ASSERT_TRUE(f->m_imageFolder.empty());
    const wxString photo = elsewhere.File("quay.jpg");
    ASSERT_TRUE(platefiles::WritePlateJpeg(std::string(photo.fn_str()), 60, 40, platefiles::Rgb(200, 30, 30)));
    ui.file = photo;

    // Declined: no file dialog, nothing written.
    SendCommand(f.get(), wxEVT_BUTTON, ID_PLATE_IMPORT);
    EXPECT_EQ(ui.Count(FakeUi::ChooseFolder), 1);
    EXPECT_EQ(ui.Count(FakeUi::ChooseFile), 0);
    EXPECT_EQ(list.files[0], "");

    TempDir chosen;
    ui.folder = chosen.Path();
    auto ok = PressOkInTheImport();
    SendCommand(f.get(), wxEVT_BUTTON, ID_PLATE_IMPORT);
    Pump(60);
    ASSERT_TRUE(ok->Ran());
    EXPECT_EQ(list.files[0], "quay.jpg");
    EXPECT_TRUE(wxFileExists(chosen.File("quay.jpg")));
    EXPECT_TRUE(wxFileExists(chosen.File("quay_pthumb.jpg")));
    EXPECT_EQ(f->m_imageFolder, chosen.Path());
    EXPECT_EQ(list.plateFolder, chosen.Path());
}

// The plate move runs on the window's pick, and the user sees one mode: a
// page change, the pick switch and a light's pick icon each end it, with the
// move icon out, the switch dark, the view out of its edit mode and the rows
// opening under the pointer again; ending a move never turns a pick on.
TEST_F(PlateWindow, AMoveEndsWithAPageChangeThePickSwitchOrALightsPickIcon)
{
    ShownFrame f;
    f->Raise();
    Open(f.get());
    MyPlateCanvas& list = *f->m_plateCanvas;
    GLCanvasPlate& view = *f->m_plateView;
    ApplySwitchButton& pickSwitch = *f->m_pickSwitch;
    Input input;
    // Below the open row's mark along the row's top.
    const wxRect icon(125, 2, 20, 18);
    auto iconLook = [&] { return Grab(&list).GetSubImage(icon); };
    auto sameLook = [](const wxImage& a, const wxImage& b) {
        return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    input.MoveTo(&list, 160, 100);
    const wxImage unlit = iconLook();
    // Clicks on the icon far enough apart not to make a double click.
    auto clickIcon = [&] {
        Pump(600);
        input.ClickAt(&list, 137, 10);
    };
    auto startMove = [&] {
        clickIcon();
        Pump(60);
        ASSERT_EQ(list.moveMode, 1);
        ASSERT_EQ(view.editMode, 1);
        ASSERT_EQ(f->m_pickMode, 1);
        EXPECT_EQ(pickSwitch.latched, 1);
        EXPECT_FALSE(sameLook(iconLook(), unlit)) << "the move icon lit";
    };
    auto expectEnded = [&](const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(list.moveMode, 0);
        EXPECT_EQ(view.editMode, -1);
        EXPECT_EQ(view.currentPlate, -1);
        EXPECT_EQ(f->m_pickMode, 0);
        EXPECT_EQ(pickSwitch.lit, 0);
        EXPECT_EQ(pickSwitch.latched, 0);
        EXPECT_TRUE(sameLook(iconLook(), unlit)) << "the move icon out";
        // Rows open under the pointer again.
        input.MoveTo(&list, 160, 120);
        input.MoveTo(&list, 161, 121);
        EXPECT_EQ(list.selection, 0);
    };

    // A page change, and the big view clicked there.
    startMove();
    PressPage(f.get(), ID_TAB_BACKGROUND);
    input.ClickOn(f->m_bigView);
    PressPage(f.get(), ID_TAB_PLATES);
    expectEnded("page change");

    // The pick switch (a click's event: this set has no sun, so the switch
    // is hidden); the move starts again after it and its own icon ends it
    // without leaving a pick on.
    startMove();
    Press(&pickSwitch);
    Pump(60);
    expectEnded("pick switch");
    startMove();
    clickIcon();
    Pump(60);
    expectEnded("its own icon after the switch");

    // A light's pick icon ends the move and starts that light's pick.
    MyLightCanvas& lights = *f->m_lightCanvas;
    ASSERT_TRUE(lights.IsShown());
    startMove();
    input.MoveTo(&lights, 100, 15);
    input.ClickAt(&lights, lights.valueWidth + 77, 10);
    Pump(60);
    EXPECT_EQ(list.moveMode, 0);
    EXPECT_EQ(view.editMode, -1);
    EXPECT_TRUE(sameLook(iconLook(), unlit));
    EXPECT_EQ(f->m_pickMode, 1);
    EXPECT_EQ(lights.pickMode, 1);
    EXPECT_EQ(lights.pickLight, 0);
    EXPECT_EQ(f->m_bigView->lightIndex, 0);
    EXPECT_EQ(pickSwitch.latched, 1);
}

// The plates page by the keyboard alone: Tab from the light list reaches the
// plate list and then the open row's controls and on out of the list;
// Shift-Tab comes back to the list; the arrows open a row, which stays open
// (the toolkit's layout of editors shown for the first time repeats the
// window's size event); Insert and Delete add and remove plates in the list
// and the plate view.
TEST_F(PlateWindow, DesktopThePlatesPageByTheKeyboardAlone)
{
    dir.MakeImages();
    ShownFrame f;
    Open(f.get());
    MyPlateCanvas* list = f->m_plateCanvas;
    list->HideEditors();
    ASSERT_EQ(list->count, 1);
    if (UnderWindowManager()) {
        ASSERT_TRUE(GiveKeyboardTo(f->GetTitle()));
    }
    Input keys;
    keys.MoveTo(f.get(), 5, 5);
    f->m_nameText->SetFocus();
    Pump(60);

    for (int tabs = 0; tabs < 60 && wxWindow::FindFocus() != list; ++tabs) keys.Char(WXK_TAB);
    ASSERT_EQ(wxWindow::FindFocus(), list);
    keys.Char(WXK_DOWN);
    Pump(100);
    EXPECT_EQ(list->selection, 0);
    EXPECT_TRUE(list->fileEdit->IsShown());
    EXPECT_EQ(list->fileEdit->GetValue(), "door.jpg");
    keys.Char(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), list->fileEdit);
    keys.Char(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), list->fileButton);
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(wxWindow::FindFocus(), list);

    keys.Char(WXK_INSERT);
    Pump(100);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(f->m_plateView->PlateCount(), 2u);
    EXPECT_EQ(list->selection, 1);
    EXPECT_TRUE(list->fileEdit->IsShown());
    keys.Char(WXK_TAB);
    ASSERT_EQ(wxWindow::FindFocus(), list->fileEdit);
    keys.Type("quay.jpg");
    EXPECT_EQ(list->files[1], "quay.jpg");
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(wxWindow::FindFocus(), list);
    keys.Char(WXK_UP);
    EXPECT_EQ(list->fileEdit->GetValue(), "door.jpg");
    keys.Char(WXK_DELETE);
    Pump(100);
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->files[0], "quay.jpg");
    EXPECT_EQ(f->m_plateView->PlateCount(), 1u);
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(wxWindow::FindFocus(), list);

    // The row's file button: Space imports a photo into the plate, and the
    // refresh after it closes the row; the keyboard stays with the list.
    const wxString photo = elsewhere.File("pier.jpg");
    ASSERT_TRUE(platefiles::WritePlateJpeg(std::string(photo.fn_str()), 200, 100, platefiles::Rgb(20, 30, 200), 50));
    ui.file = photo;
    keys.Char(WXK_TAB);
    keys.Char(WXK_TAB);
    ASSERT_EQ(wxWindow::FindFocus(), static_cast<wxWindow*>(list->fileButton));
    {
        auto ok = PressOkInTheImport();
        keys.Char(WXK_SPACE);
        Pump(100);
        EXPECT_TRUE(ok->Ran());
    }
    EXPECT_EQ(list->files[0], "pier.jpg");
    EXPECT_FALSE(list->fileButton->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), list);
    keys.Char(WXK_DOWN);
    Pump(60);

    // Tab goes through the row's controls in view and on out of the list,
    // past the plate view, which has no keys; Shift-Tab comes back into the
    // row at its last control.
    int tabs = 0;
    do {
        keys.Char(WXK_TAB);
    } while (++tabs < 40 && (wxWindow::FindFocus() == list || wxWindow::FindFocus()->GetParent() == list));
    EXPECT_NE(wxWindow::FindFocus(), static_cast<wxWindow*>(f->m_plateView));
    EXPECT_EQ(wxWindow::FindFocus()->GetParent(), f.get());
    EXPECT_GT(tabs, 10);
    keys.Char(WXK_TAB, wxMOD_SHIFT);
    Pump(40);
    EXPECT_EQ(wxWindow::FindFocus(), list->distanceEdit);
}

// Tab and Shift-Tab walk every control of the main window in the order it
// shows them, each in view: the plates page with a plate row open (its
// controls inside the list's turn) and a map page with six lights.
TEST_F(PlateWindow, DesktopTabWalksTheWindowInTheOrderItShows)
{
    dir.MakeImages();
    ShownFrame f;
    Open(f.get());
    if (UnderWindowManager()) {
        ASSERT_TRUE(GiveKeyboardTo(f->GetTitle()));
    }
    Input keys;
    keys.MoveTo(f.get(), 5, 5);
    auto walkFrom = [&](wxWindow* first, const char* page) {
        SCOPED_TRACE(page);
        first->SetFocus();
        Pump(60);
        std::vector<std::string> faults;
        const std::vector<wxWindow*> walk = TabWalk(keys, f.get(), 150, false, &faults);
        for (const std::string& fault : TabWalkFaults(f.get(), walk)) faults.push_back(fault);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        // Back the same way.
        std::vector<wxWindow*> back = TabWalk(keys, f.get(), 150, true);
        if (!back.empty()) std::reverse(back.begin() + 1, back.end());
        EXPECT_EQ(back, walk);
        return walk;
    };
    MyPlateCanvas* plates = f->m_plateCanvas;
    plates->SetFocusIgnoringChildren();
    Pump(40);
    keys.Char(WXK_DOWN);
    Pump(100);
    ASSERT_TRUE(plates->fileEdit->IsShown());
    const std::vector<wxWindow*> platesWalk = walkFrom(f->m_nameText, "plates page");
    const auto at = [&](const std::vector<wxWindow*>& walk, wxWindow* w) {
        return std::find(walk.begin(), walk.end(), w) - walk.begin();
    };
    EXPECT_LT(at(platesWalk, plates), at(platesWalk, plates->distanceEdit));
    EXPECT_LT(at(platesWalk, plates->distanceEdit), long(platesWalk.size()));

    MyLightCanvas* lights = f->m_lightCanvas;
    while (lights->count < 6) {
        lights->SetFocusIgnoringChildren();
        Pump(20);
        keys.Char(WXK_INSERT);
        Pump(60);
    }
    PressPage(f.get(), ID_TAB_ENVIRONMENT);
    Pump(100);
    const std::vector<wxWindow*> lightsWalk = walkFrom(f->m_nameText, "environment page");
    EXPECT_LT(at(lightsWalk, lights), at(lightsWalk, lights->commentEdit));
    EXPECT_LT(at(lightsWalk, lights->commentEdit), long(lightsWalk.size()));
}
