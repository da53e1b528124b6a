// The object dialog under Xvfb on a two-colour map (top half red, bottom half
// blue): the dome and the ground in the preview, the gain shown at once, the
// slider and field pairs, and the export that writes only what it may.
#include "tests/support/GLWindowGrab.h"
#include "tests/support/TestSupport.h"
#include "views3d/ObjectView.h"

#include "imaging/ViewImage.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using testsupport::GLWindowGrab;
using testsupport::Pump;
using testsupport::PumpUntil;

namespace {

ImagePtr TwoColourMap()
{
    const int side = 128;
    ImagePtr img(FreeImage_AllocateT(FIT_RGBF, side, side));
    for (int line = 0; line < side; ++line) {
        FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(img.get(), line));
        // Scan line 0 is the bottom row.
        for (int x = 0; x < side; ++x) row[x] = line < side / 2 ? FIRGBF{0, 0, 0.8f} : FIRGBF{0.8f, 0, 0};
    }
    return img;
}

// Share of the pixels in a 21 x 21 block round (x, y) that are mainly red or
// mainly blue (the wire frame takes the rest), and their mean level.
struct Block
{
    double red = 0, blue = 0, level = 0;
};
Block BlockAt(GLOBJCanvas* view, int x, int y)
{
    const GLWindowGrab grab(view);
    Block b;
    int n = 0, coloured = 0;
    for (int dy = -10; dy <= 10; ++dy) {
        for (int dx = -10; dx <= 10; ++dx, ++n) {
            const testsupport::Rgb p = grab.At(x + dx, y + dy);
            if (p[0] > 120 && p[1] < 60 && p[2] < 60) b.red += 1, b.level += p[0], ++coloured;
            if (p[2] > 120 && p[0] < 60 && p[1] < 60) b.blue += 1, b.level += p[2], ++coloured;
        }
    }
    if (coloured) b.level /= coloured;
    b.red /= n;
    b.blue /= n;
    return b;
}

struct ObjectFixture
{
    testsupport::TempDir dir;
    MyObjectDialog* dialog = nullptr;

    explicit ObjectFixture(double height = 5.0)
    {
        testsupport::PutFile(dir.File("sky.hdr"), "the map");
        dialog = new MyObjectDialog(nullptr, wxID_ANY, TwoColourMap(), "Object Map", wxPoint(0, 0));
        dialog->Start(dir.Path(), "sky.hdr", {"sky.hdr", "set.ibl", "icon.jpg"}, height);
        dialog->Show();
        EXPECT_TRUE(PumpUntil([&] { return dialog->canvas->IsGLReady(); }));
        Pump(50);
    }
    ~ObjectFixture()
    {
        dialog->Destroy();
        Pump(20);
    }
    void Press(wxWindowID id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
        Pump(30);
    }
    bool Exists(const wxString& name) { return !testsupport::FileBytes(dir.File(name)).empty(); }
};

} // namespace

TEST(ObjectDialog, StartsFromTheMapAndShowsDomeAndGround)
{
    ObjectFixture f(12345.0);
    GLOBJCanvas* view = f.dialog->canvas;
    EXPECT_TRUE(view->Image()) << "the preview keeps the image itself";
    EXPECT_DOUBLE_EQ(view->slideHorizon, 0.5);
    EXPECT_EQ(f.dialog->slideText->GetValue(), "0.50");
    EXPECT_EQ(view->bulgeGround, 0.0);
    EXPECT_EQ(view->perspScale, 0.0);
    EXPECT_DOUBLE_EQ(view->viewDistance, 12345.0) << "the whole height";
    EXPECT_DOUBLE_EQ(f.dialog->heightSlider->value, 12345.0);
    EXPECT_EQ(f.dialog->fileNameText->GetValue(), "sky_OBJ.obj");
    EXPECT_EQ(f.dialog->objectFileName, "sky_OBJ.obj");
    EXPECT_EQ(f.dialog->confirmed, 0);

    // From 5 above the ground: ahead the dome, which carries the top half;
    // looking 60 degrees down the ground, which carries the bottom half.
    f.dialog->heightText->SetValue("5");
    Pump(100);
    const Block ahead = BlockAt(view, 250, 125);
    EXPECT_GT(ahead.red, 0.5);
    EXPECT_EQ(ahead.blue, 0.0);
    view->pitch = 60.0f;
    view->Refresh(false);
    Pump(100);
    const Block down = BlockAt(view, 250, 125);
    EXPECT_GT(down.blue, 0.5);
    EXPECT_EQ(down.red, 0.0);

    // A wheel step brightens the picture at once: 0.8 * 255 = 204, then 244.
    EXPECT_NEAR(down.level, 204, 3);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(wheel);
    Pump(150);
    EXPECT_NEAR(BlockAt(view, 250, 125).level, 244, 3);
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST(ObjectDialog, SlidersAndFieldsKeepEachOtherInStep)
{
    ObjectFixture f;
    struct Case
    {
        wxWindowID slider;
        double value;
        wxString text;    // left in the field after the release
        double readBack;  // the value then in force
    } cases[] = {
        {ID_OBJ_VIEW_HEIGHT, 12.3456, "12.3", 12.3},
        {ID_OBJ_VIEW_HEIGHT, 0.25, "0.25", 0.25},
        {ID_OBJ_SLIDE_HORIZON, 0.123456789, "0.123457", 0.123457},
        {ID_OBJ_BULGE_GROUND, 1.0, "1.000000", 1.0},
        {ID_OBJ_PERSP_SCALE, 0.5, "0.500000", 0.5},
    };
    for (const Case& c : cases) {
        MySlider* const slider = c.slider == ID_OBJ_VIEW_HEIGHT    ? f.dialog->heightSlider
                                 : c.slider == ID_OBJ_SLIDE_HORIZON ? f.dialog->slideSlider
                                 : c.slider == ID_OBJ_BULGE_GROUND  ? f.dialog->bulgeSlider
                                                                    : f.dialog->perspSlider;
        slider->value = c.value;
        wxCommandEvent release(wxEVT_BUTTON, c.slider);
        release.SetEventObject(slider);
        f.dialog->GetEventHandler()->ProcessEvent(release);
        wxTextCtrl* text = wxDynamicCast(slider->label, wxTextCtrl);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->GetValue(), c.text);
        EXPECT_NEAR(slider->value, c.readBack, 1e-9) << c.text;
        const ObjectShape shape = f.dialog->canvas->Shape();
        const double inForce = c.slider == ID_OBJ_VIEW_HEIGHT    ? f.dialog->canvas->viewDistance
                               : c.slider == ID_OBJ_SLIDE_HORIZON ? shape.slide
                               : c.slider == ID_OBJ_BULGE_GROUND  ? shape.bulge
                                                                  : shape.persp;
        EXPECT_NEAR(inForce, c.readBack, 1e-9) << c.text;
    }
    // Typed text: read as far as it forms a number, none gives 0.
    f.dialog->bulgeText->SetValue("0.75 or so");
    EXPECT_DOUBLE_EQ(f.dialog->canvas->bulgeGround, 0.75);
    EXPECT_DOUBLE_EQ(f.dialog->bulgeSlider->value, 0.75);
    f.dialog->bulgeText->SetValue("high");
    EXPECT_EQ(f.dialog->canvas->bulgeGround, 0.0);

    // The slide slider's far end is 1: the horizon never takes a negative v.
    MySlider* slide = f.dialog->slideSlider;
    EXPECT_NEAR(slide->offset + slide->scale, 1.0, 1e-12);
}

TEST(ObjectDialog, ExportWritesOnlyNamesItMayWrite)
{
    ObjectFixture f;
    std::vector<wxString> errors, questions;
    bool answer = false;
    UiServices fakes;
    fakes.showMessage = [&](wxWindow*, MessageKind, const wxString& text, const wxString&) { errors.push_back(text); };
    fakes.askAreYouSure = [&](wxWindow*, const wxString& statement) {
        questions.push_back(statement);
        return answer;
    };
    ScopedUiServices guard(fakes);

    // One of the set's own files, or a name with a folder: a message, nothing written.
    for (const char* name : {"sky.hdr", "../sky_OBJ.obj", "set.mtl", ""}) {
        f.dialog->fileNameText->SetValue(name);
        f.Press(ID_OBJ_EXPORT);
    }
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(testsupport::FileBytes(f.dir.File("sky.hdr")), "the map");
    EXPECT_FALSE(f.Exists("sky.mtl"));
    EXPECT_FALSE(testsupport::FileBytes(f.dir.Path() + "/../sky_OBJ.obj").size());
    EXPECT_EQ(f.dialog->confirmed, 0);
    EXPECT_TRUE(f.dialog->IsShown());
    EXPECT_TRUE(questions.empty());

    // An existing object is replaced only after a question.
    testsupport::PutFile(f.dir.File("sky_OBJ.obj"), "an older object");
    f.dialog->fileNameText->SetValue("sky_OBJ.obj");
    f.Press(wxID_OK);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].StartsWith("sky_OBJ.obj already exists")) << questions[0];
    EXPECT_EQ(testsupport::FileBytes(f.dir.File("sky_OBJ.obj")), "an older object");
    EXPECT_FALSE(f.Exists("sky_OBJ.mtl"));
    EXPECT_EQ(f.dialog->confirmed, 0);

    // A folder holding the object's name: refused before any question or
    // write, the material not written either.
    answer = true;
    ASSERT_TRUE(wxFileName::Mkdir(f.dir.File("half_OBJ.obj")));
    f.dialog->fileNameText->SetValue("half_OBJ.obj");
    const size_t asked = questions.size();
    f.Press(ID_OBJ_EXPORT);
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_NE(errors[4].find("half_OBJ.obj in the set's folder is a folder"), wxString::npos) << errors[4];
    EXPECT_EQ(questions.size(), asked);
    EXPECT_FALSE(f.Exists("half_OBJ.mtl"));
    EXPECT_EQ(f.dialog->confirmed, 0);

    f.dialog->fileNameText->SetValue("sky_OBJ.obj");
    f.Press(ID_OBJ_EXPORT);
    EXPECT_EQ(f.dialog->confirmed, 1);
    EXPECT_FALSE(f.dialog->IsShown()) << "the export closes the dialog";
    EXPECT_EQ(testsupport::FileBytes(f.dir.File("sky_OBJ.obj")).rfind("# Lanterra 1.2: export map as object\r\n", 0),
              0u);
    EXPECT_NE(testsupport::FileBytes(f.dir.File("sky_OBJ.mtl")).find("map_Ka ./sky.hdr\r\n"), std::string::npos);
    EXPECT_EQ(errors.size(), 5u);
}

TEST(ObjectDialog, ModalRunEndsByOkCancelOrTheCloseBox)
{
    struct Case
    {
        const char* what;
        int action; // 0 OK button, 1 Cancel button, 2 close box
        int confirmed;
    } cases[] = {{"OK", 0, 1}, {"Cancel", 1, 0}, {"close box", 2, 0}};
    for (const Case& c : cases) {
        ObjectFixture f;
        f.dialog->Hide();
        Pump(30);
        wxTimer safety;
        safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { f.dialog->EndModal(wxID_ABORT); });
        safety.StartOnce(10000);
        f.dialog->CallAfter([&] {
            Pump(200);
            if (c.action == 2) {
                f.dialog->Close();
                return;
            }
            wxWindow* button = c.action == 0 ? static_cast<wxWindow*>(f.dialog->okButton) : f.dialog->cancelButton;
            wxUIActionSimulator sim;
            sim.MouseMove(button->ClientToScreen(wxPoint(11, 11)));
            Pump(30);
            sim.MouseClick();
        });
        const int code = f.dialog->ShowModal();
        EXPECT_NE(code, wxID_ABORT) << c.what << ": the run did not end by itself";
        EXPECT_EQ(f.dialog->confirmed, c.confirmed) << c.what;
        EXPECT_EQ(f.Exists("sky_OBJ.obj"), c.confirmed == 1) << c.what;
        EXPECT_EQ(f.Exists("sky_OBJ.mtl"), c.confirmed == 1) << c.what;
    }
}

// On a desktop (also under a window manager): the name field and the buttons
// on the bottom strip lie inside the client area, and a real click on Cancel
// ends the modal run.
TEST(ObjectDialogDesktop, EveryControlFitsTheClientAreaAndCancelAnswersAClick)
{
    ObjectFixture f;
    f.dialog->Hide();
    Pump(30);
    testsupport::DuringModal step([&] {
        Pump(200);
        for (const wxString& fault : testsupport::LayoutFaults(f.dialog)) ADD_FAILURE() << fault;
        EXPECT_EQ(f.dialog->okButton->GetPosition().y, f.dialog->GetClientSize().y - 26)
            << "on the strip painted along the bottom";
        testsupport::Input input;
        input.ClickOn(f.dialog->cancelButton);
    });
    f.dialog->ShowModal();
    EXPECT_TRUE(step.Ran());
    EXPECT_FALSE(step.Forced()) << "the click did not end the run";
    EXPECT_EQ(f.dialog->confirmed, 0);
}
