// The main window's light commands: detection from the button with Alt and
// Control as real key presses, the area-light export through the save
// chooser and its replace question, adding several lights through the
// dialog, the shift applied to the lights and the sun colour; the replace
// questions of the exports answered in their real box by a user's keys.
#include "editor/FrameIds.h"
#include "lights/AddLightsDialog.h"
#include "lights/LightList.h"
#include "lights/PlateImportDialog.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/PlateExifFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/BigImageView.h"
#include "widgets/PushButtons.h"
#include "views3d/ObjectView.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

using namespace testsupport;

namespace {

using LightCommands = SkinnedTest;

// 8 x 4 map: (2, 1, 0.5) at column 1, row 1 and (1, 1, 1) at column 6, row 2.
ImagePtr TwoLightMap()
{
    ImagePtr map(FreeImage_AllocateT(FIT_RGBF, 8, 4));
    auto put = [&](int x, int row, FIRGBF c) {
        reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(map.get(), 3 - row))[x] = c;
    };
    put(1, 1, FIRGBF{2.0f, 1.0f, 0.5f});
    put(6, 2, FIRGBF{1.0f, 1.0f, 1.0f});
    return map;
}

// The environment page with the map above as its float copy and `lights` lights.
void ShowEnvironment(MyFrame* f, int lights)
{
    MapRecord& map = f->m_maps[MAP_INDEX_ENVIRONMENT];
    map.file = "env.hdr";
    map.loaded = 1;
    map.gamma = 1.0f;
    f->m_previewBitmaps[TAB_ENVIRONMENT + 1] = wxBitmap(wxImage(500, 250));
    f->m_envImage = TwoLightMap();
    f->m_envImageLoaded = 1;
    for (int i = 0; i < lights; ++i) f->m_lightCanvas->AddLight(LightRecord());
    PressPage(f, ID_TAB_ENVIRONMENT);
}

// A real click on the detection button with `key` (0 for none) held.
void ClickDetect(MyFrame* f, int key)
{
    wxWindow* button = f->m_detectLightsButton;
    ASSERT_TRUE(button->IsShown());
    Input input;
    const wxSize size = button->GetSize();
    input.MoveTo(button, size.x / 2, size.y / 2);
    if (key) input.KeyDown(key);
    input.Down();
    input.Up();
    if (key) input.KeyUp(key);
    Pump(30);
}

} // namespace

TEST_F(LightCommands, DetectionButtonModesFromAltAndControl)
{
    ShownFrame f;
    ShowEnvironment(f.get(), 2);
    f->m_sunMax = 1.4f;

    ClickDetect(f.get(), WXK_CONTROL);  // scale to a maximum
    MyLightCanvas* list = f->m_lightCanvas;
    EXPECT_DOUBLE_EQ(list->u[0], 1.0 / 8);
    EXPECT_DOUBLE_EQ(list->v[0], 1.0 / 4);
    EXPECT_DOUBLE_EQ(list->u[1], 6.0 / 8);
    EXPECT_DOUBLE_EQ(list->v[1], 2.0 / 4);
    EXPECT_EQ(list->red[0], 255);
    EXPECT_EQ(list->green[0], 127);
    EXPECT_EQ(list->blue[0], 63);
    EXPECT_NEAR(list->multiply[0], 1.4, 1e-6);
    EXPECT_NEAR(list->multiply[1], 0.7, 1e-6);
    ASSERT_EQ(f->m_bigView->markerU.size(), 2u);
    EXPECT_DOUBLE_EQ(f->m_bigView->markerU[1], 6.0 / 8);  // the markers follow

    ClickDetect(f.get(), WXK_ALT);  // scale to a total
    EXPECT_NEAR(list->multiply[0] + list->multiply[1], 1.4, 1e-6);
    EXPECT_NEAR(list->multiply[0], 1.4 * 2 / 3, 1e-6);

    ClickDetect(f.get(), 0);  // relative luminance, no target
    // The white light's luminance as a share of the orange one's.
    EXPECT_DOUBLE_EQ(list->multiply[0], 1.0);
    EXPECT_NEAR(list->multiply[1], 1.0 / (0.2125 * 2.0 + 0.7154 * 1.0 + 0.0721 * 0.5), 1e-6);

    // Other pages leave the lights alone.
    PressPage(f.get(), ID_TAB_BACKGROUND);
    list->u[0] = 0.5;
    SendCommand(f.get(), wxEVT_BUTTON, ID_DETECT_LIGHTS);
    EXPECT_EQ(list->u[0], 0.5);
}

// Shift with a real click counts as Alt: under a window manager, which takes
// Alt with a button for itself, it is the way to the total.
TEST_F(LightCommands, DesktopShiftOnTheDetectionButtonScalesToATotal)
{
    ShownFrame f;
    f->Raise();
    ShowEnvironment(f.get(), 2);
    f->m_sunMax = 1.4f;
    ClickDetect(f.get(), WXK_SHIFT);
    MyLightCanvas* list = f->m_lightCanvas;
    EXPECT_NEAR(list->multiply[0] + list->multiply[1], 1.4, 1e-6);
    EXPECT_NEAR(list->multiply[0], 1.4 * 2 / 3, 1e-6);
    // Control still wins: the largest becomes the maximum.
    wxWindow* button = f->m_detectLightsButton;
    Input input;
    input.MoveTo(button, button->GetSize().x / 2, button->GetSize().y / 2);
    input.KeyDown(WXK_SHIFT);
    input.KeyDown(WXK_CONTROL);
    input.Down();
    input.Up();
    input.KeyUp(WXK_CONTROL);
    input.KeyUp(WXK_SHIFT);
    Pump(30);
    EXPECT_NEAR(list->multiply[0], 1.4, 1e-6);
    EXPECT_NEAR(list->multiply[1], 0.7, 1e-6);
}

TEST_F(LightCommands, AreaLightExportWritesAsksBeforeReplacingAndTellsAFailure)
{
    ShownFrame f;
    ShowEnvironment(f.get(), 2);
    TempDir dir;
    FakeUi ui;
    ui.file = dir.File("lights");
    auto exportLights = [&] {
        SendCommand(f.get(), wxEVT_MENU, ID_EXPORT_AREA_LIGHTS);
        Pump(30);
    };

    exportLights();
    ASSERT_EQ(ui.Count(FakeUi::ChooseFile), 1);
    const FileRequest request = ui.Calls(FakeUi::ChooseFile)[0].request;
    EXPECT_EQ(request.title, "Save Area Light Objects");
    EXPECT_EQ(request.wildcard, "Wavefront OBJ (*.obj)|*.obj;*.obj");
    EXPECT_EQ(ui.Count(FakeUi::AskAreYouSure), 0);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0);
    for (const char* name : {"lights.obj", "lights.mtl", "test_0.exr", "test_1.exr"})
        EXPECT_TRUE(wxFileExists(dir.File(name))) << name;
    // The lights as measured, the largest channel, not normalised.
    MyLightCanvas* list = f->m_lightCanvas;
    EXPECT_DOUBLE_EQ(list->multiply[0], 2.0);
    EXPECT_DOUBLE_EQ(list->multiply[1], 1.0);
    EXPECT_DOUBLE_EQ(list->u[1], 6.0 / 8);

    // Again into the same folder: asked once; No changes nothing.
    testsupport::PutFile(dir.File("lights.obj"), "mine");
    list->u[1] = 0.5;
    exportLights();
    EXPECT_EQ(ui.Count(FakeUi::AskAreYouSure), 1);
    EXPECT_EQ(FileBytes(dir.File("lights.obj")), "mine");
    EXPECT_EQ(list->u[1], 0.5);
    ui.yes = true;
    exportLights();
    EXPECT_EQ(ui.Count(FakeUi::AskAreYouSure), 2);
    EXPECT_EQ(FileBytes(dir.File("lights.obj")).rfind("# Lanterra", 0), 0u);

    // A folder that cannot be written: told once.
    ui.file = dir.File("missing/lights.obj");
    exportLights();
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 1);

    // A name the OBJ file's material line cannot hold: told, nothing written.
    for (const char* name : {"my lights.obj", "   .obj"}) {
        ui.file = dir.File(name);
        exportLights();
        EXPECT_FALSE(wxFileExists(dir.File(name))) << name;
    }
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 3);
    EXPECT_FALSE(wxFileExists(dir.File("my lights.mtl")));

    // Cancel writes nothing and tells nothing.
    ui.file.clear();
    exportLights();
    EXPECT_EQ(ui.Count(FakeUi::ChooseFile), 7);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 3);
}

TEST_F(LightCommands, AddMultipleLightsThroughTheDialog)
{
    ShownFrame f;
    MyLightCanvas* list = f->m_lightCanvas;
    FakeUi ui;
    struct Case
    {
        const char* amount;
        int button;
        int count;  // lights afterwards
        bool told;  // what it takes told, the dialog left open (then cancelled)
    };
    const Case cases[] = {
        {"3", ID_ADD_LIGHTS_OK, 3, false},  // on an empty list: "Sun" and two "Light"
        {"3", ID_ADD_LIGHTS_CANCEL, 3, false},
        // No whole number from 1 to 256: told, the dialog open.
        {"2.5", ID_ADD_LIGHTS_OK, 3, true},
        {"0", ID_ADD_LIGHTS_OK, 3, true},
        {"-1", ID_ADD_LIGHTS_OK, 3, true},
        {"abc", ID_ADD_LIGHTS_OK, 3, true},
        {"inf", ID_ADD_LIGHTS_OK, 3, true},
        {"nan", ID_ADD_LIGHTS_OK, 3, true},
        {"1e12", ID_ADD_LIGHTS_OK, 3, true},
        {"256.5", ID_ADD_LIGHTS_OK, 3, true},
        {"256", ID_ADD_LIGHTS_OK, 3 + kMaxLightsAdded, false},
    };
    for (const Case& c : cases) {
        const int told = ui.Count(FakeUi::ShowError);
        bool open = false;
        wxWindow* shown = nullptr;
        DuringModal step([&] {
            auto* dialog = OpenModal<MyAddMultibleLightsDialog>();
            if (!dialog) return;
            shown = dialog;
            dialog->m_amountText->SetValue(c.amount);
            Press(dialog, c.button);
            open = dialog->IsModal();
            if (open) Press(dialog, ID_ADD_LIGHTS_CANCEL);
        });
        SendCommand(f.get(), wxEVT_MENU, ID_ADD_MULTIPLE_LIGHTS);
        EXPECT_TRUE(step.Ran()) << c.amount;
        EXPECT_FALSE(step.Forced()) << c.amount;
        EXPECT_EQ(list->count, c.count) << c.amount;
        EXPECT_EQ(open, c.told) << c.amount;
        ASSERT_EQ(ui.Count(FakeUi::ShowError), told + (c.told ? 1 : 0)) << c.amount;
        if (c.told) {
            EXPECT_TRUE(ui.calls.back().text.StartsWith(wxString::Format("\"%s\" is no amount of lights: give a whole "
                                                                          "number from 1 to 256.",
                                                                          c.amount)))
                << ui.calls.back().text;
            EXPECT_EQ(ui.calls.back().parent, shown);
        }
    }
    EXPECT_EQ(list->names[0], "Sun");
    EXPECT_EQ(list->names[1], "Light");
    EXPECT_EQ(list->red[2] + list->green[2] + list->blue[2], 0);
    EXPECT_EQ(list->multiply[2], 0.0);
}

TEST_F(LightCommands, ShiftAppliedToTheLightsWraps)
{
    ShownFrame f;
    ShowEnvironment(f.get(), 2);
    MyLightCanvas* list = f->m_lightCanvas;
    list->u = {0.9, 0.1};
    list->v = {0.2, 0.3};
    f->m_maps[MAP_INDEX_ENVIRONMENT].u = 0.25f;
    f->m_maps[MAP_INDEX_ENVIRONMENT].v = -0.5f;
    SendCommand(f.get(), wxEVT_BUTTON, ID_APPLY_TO_LIGHT);
    EXPECT_NEAR(list->u[0], 0.15, 1e-7);
    EXPECT_NEAR(list->u[1], 0.35, 1e-7);
    EXPECT_NEAR(list->v[0], 0.7, 1e-7);
    EXPECT_NEAR(list->v[1], 0.8, 1e-7);
    EXPECT_EQ(list->selection, -1);

    // The plates page has no shift: the lights stay.
    PressPage(f.get(), ID_TAB_PLATES);
    SendCommand(f.get(), wxEVT_BUTTON, ID_APPLY_TO_LIGHT);
    EXPECT_NEAR(list->u[0], 0.15, 1e-7);
}

TEST_F(LightCommands, SunColourFromTheChooser)
{
    ShownFrame f;
    f->m_sunColour = ColourTriple{300, 20, 30};
    f->m_hasSun = 1;
    f->m_pickU = 0.25f;
    f->m_pickV = 0.5f;
    FakeUi ui;
    ui.colour = wxColour(1, 2, 3);
    SendCommand(f.get(), wxEVT_BUTTON, ID_SUN_COLOUR);
    ASSERT_EQ(ui.Count(FakeUi::ChooseColour), 1);
    EXPECT_EQ(ui.Calls(FakeUi::ChooseColour)[0].text, "Choose Sun Color");
    EXPECT_EQ(ui.Calls(FakeUi::ChooseColour)[0].startColour, wxColour(300 % 256, 20, 30));
    EXPECT_EQ(f->m_sunColour.red, 1);
    EXPECT_EQ(f->m_sunColour.blue, 3);
    EXPECT_EQ(f->m_bigView->crossColour.green, 2);
    EXPECT_DOUBLE_EQ(f->m_bigView->sunU, 0.25);

    ui.colour = wxColour();  // Cancel
    SendCommand(f.get(), wxEVT_BUTTON, ID_SUN_COLOUR);
    EXPECT_EQ(f->m_sunColour.red, 1);
}

// Each question before a file of the user's is replaced, in its real box:
// Escape and the window manager's close (Alt-F4 under one, its close request
// on a bare display) leave the file's bytes as they were; Tab to Yes and
// Return replaces it, so the command did come to its question.
TEST_F(LightCommands, DesktopEveryReplaceQuestionKeepsTheFileOnEscapeAndTheClose)
{
    ShownFrame f;
    ShowEnvironment(f.get(), 2);
    TempDir photos;
    const wxString photo = photos.File("door.jpg");
    ASSERT_TRUE(platefiles::WritePlateJpeg(std::string(photo.fn_str()), 64, 32, platefiles::Rgb(230, 10, 10)));
    // The folder the command writes into, a new one for each answer.
    std::unique_ptr<TempDir> folder;
    const struct
    {
        const char* what;
        const char* file;  // the user's file in the folder that the command would replace
        std::function<void()> command;
    } questions[] = {
        {"area-light export", "lights.mtl",
         [&] {
             SendCommand(f.get(), wxEVT_MENU, ID_EXPORT_AREA_LIGHTS);
             Pump(30);
         }},
        {"plate import", "door_ppreview.jpg",
         [&] {
             MyPlateImportDialog plate(f.get(), wxID_ANY, "Import Plate", wxDefaultPosition, wxSize(520, 600),
                                       wxDEFAULT_DIALOG_STYLE, "Import Plate");
             plate.m_setFolder = folder->Path();
             plate.m_plateFile = wxFileName(photo);
             ASSERT_EQ(plate.LoadPlate(), 1);
             plate.Show();
             Pump(60);
             Press(plate.m_okButton);
         }},
        {"object export", "sky_OBJ.obj",
         [&] {
             ImagePtr map(FreeImage_AllocateT(FIT_RGBF, 16, 8));
             auto* object = new MyObjectDialog(f.get(), wxID_ANY, std::move(map), "Object Map", wxPoint(0, 0));
             PutFile(folder->File("sky.hdr"), "the map");
             object->Start(folder->Path(), "sky.hdr", {"sky.hdr"}, 5.0);
             object->Show();
             Pump(60);
             Press(object, ID_OBJ_EXPORT);
             object->Destroy();
             Pump(30);
         }},
    };
    const auto& keys = testsupport::kReplaceAnswers;
    for (const auto& question : questions) {
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(question.what) + ", " + key.what);
            folder = std::make_unique<TempDir>();
            FakeUi ui;
            ui.file = folder->File("lights.obj");
            ui.answerBy = key.key;
            PutFile(folder->File(question.file), "the user's");
            question.command();
            ASSERT_EQ(ui.Count(FakeUi::AskAreYouSure), 1);
            EXPECT_EQ(ui.Calls(FakeUi::AskAreYouSure)[0].yes, key.replaces);
            EXPECT_EQ(FileBytes(folder->File(question.file)) == "the user's", !key.replaces);
        }
    }
}
