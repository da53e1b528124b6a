// A map's object from the main window: the object dialog run modally on a set
// read from its file, the export into the set's folder and the object path it
// leaves, and an object picked from another folder copied in.
#include "editor/FrameIds.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "imaging/AtomicFile.h"
#include "views3d/ObjectView.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <functional>

using namespace testsupport;
using testsupport::FileBytes;
using testsupport::Pump;
using testsupport::PutFile;
using testsupport::TempDir;

namespace {

class ObjectCommands : public SkinnedTest
{
protected:
    void SetUp() override
    {
        SkinnedTest::SetUp();
        ImagePtr map(FreeImage_AllocateT(FIT_RGBF, 64, 32));
        for (int y = 0; y < 32; ++y) {
            FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(map.get(), y));
            for (int x = 0; x < 64; ++x) row[x] = y < 16 ? FIRGBF{0, 0, 1} : FIRGBF{1, 0, 0};
        }
        ASSERT_TRUE(FreeImage_Save(FIF_HDR, map.get(), set.File("sky.hdr").fn_str(), 0));
        PutFile(set.File("harbour.ibl"), "[Header]\r\nName = \"Harbour\"\r\nHeight = 12345.000000\r\n\r\n"
                                         "[Background]\r\nBGfile = \"sky.hdr\"\r\nBGmap = 5\r\n\r\n");
    }
    void TearDown() override { InstallUiServices(UiServices()); }

    // The set read from its file, on its background page.
    void Open(MyFrame* f)
    {
        f->ReadSetFile(set.File("harbour.ibl"), set.Path());
        PressPage(f, ID_TAB_BACKGROUND);
        ASSERT_EQ(f->m_setFolder, set.Path());
    }

    TempDir set;
};

MyObjectDialog* OpenObjectDialog()
{
    for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<MyObjectDialog*>(w);
        if (dialog && dialog->IsModal()) return dialog;
    }
    return nullptr;
}

// Presses the frame's button `id`; `step` acts inside the modal loop of the
// object dialog, which is ended if the step leaves it open. The dialog seen,
// or null when none opened.
bool RunObjectMap(MyFrame* f, std::function<void(MyObjectDialog*)> step)
{
    bool ran = false;
    wxTheApp->CallAfter([&] {
        Pump(100);
        MyObjectDialog* dialog = OpenObjectDialog();
        ran = dialog != nullptr;
        if (dialog) step(dialog);
        Pump(50);
        if ((dialog = OpenObjectDialog())) dialog->EndModal(wxID_ABORT);
    });
    wxCommandEvent click(wxEVT_BUTTON, ID_OBJECT_MAP);
    click.SetEventObject(f);
    f->GetEventHandler()->ProcessEvent(click);
    Pump(150);
    return ran;
}

} // namespace

TEST_F(ObjectCommands, ExportIntoTheSetFolderSetsTheObjectPath)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    Open(f);
    // The folder images are read from may differ from the set's own.
    TempDir elsewhere;
    f->m_imageFolder = elsewhere.Path();

    wxString distance, name;
    unsigned previewWidth = 0, previewHeight = 0;
    const bool ran = RunObjectMap(f, [&](MyObjectDialog* dialog) {
        // The preview holds the map as the 128 square of the 64 x 32 file.
        if (FIBITMAP* preview = dialog->canvas->Image()) {
            previewWidth = FreeImage_GetWidth(preview);
            previewHeight = FreeImage_GetHeight(preview);
        }
        distance = dialog->heightText->GetValue();
        name = dialog->fileNameText->GetValue();
        Press(dialog, ID_OBJ_EXPORT);
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(previewWidth, 128u);
    EXPECT_EQ(previewHeight, 128u);
    EXPECT_EQ(distance, "12345.000000");
    EXPECT_EQ(name, "sky_OBJ.obj");
    EXPECT_EQ(FileBytes(set.File("sky_OBJ.obj")).rfind("# Lanterra 1.2: export map as object\r\nmtllib sky_OBJ.mtl\r\n", 0),
              0u);
    EXPECT_NE(FileBytes(set.File("sky_OBJ.mtl")).find("map_Ka ./sky.hdr\r\n"), std::string::npos);
    EXPECT_EQ(f->m_maps[0].object, "sky_OBJ.obj");
    EXPECT_EQ(f->m_objectText->GetValue(), "sky_OBJ.obj");
    EXPECT_TRUE(FileBytes(elsewhere.File("sky_OBJ.obj")).empty());

    // Cancel writes nothing and keeps the object path.
    ASSERT_TRUE(RunObjectMap(f, [&](MyObjectDialog* dialog) {
        dialog->fileNameText->SetValue("other.obj");
        Press(dialog, ID_OBJ_CANCEL);
    }));
    EXPECT_TRUE(FileBytes(set.File("other.obj")).empty());
    EXPECT_EQ(f->m_maps[0].object, "sky_OBJ.obj");
    EXPECT_EQ(testsupport::AssertCount(), 0);
}

TEST_F(ObjectCommands, NoDialogWithoutAMapPageAReadableMapOrASetFolder)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    int errors = 0;
    UiServices fakes;
    fakes.showMessage = [&](wxWindow*, MessageKind kind, const wxString&, const wxString&) {
        errors += kind == MessageKind::Error;
    };
    InstallUiServices(fakes);

    // A new set has no folder to write into.
    PressPage(f, ID_TAB_BACKGROUND);
    EXPECT_FALSE(RunObjectMap(f, [](MyObjectDialog*) {}));
    EXPECT_EQ(errors, 1);

    Open(f);
    PressPage(f, ID_TAB_ICON);
    EXPECT_FALSE(RunObjectMap(f, [](MyObjectDialog*) {}));
    EXPECT_EQ(errors, 1) << "the icon page has no map";

    PressPage(f, ID_TAB_BACKGROUND);
    PutFile(set.File("sky.hdr"), "no longer an image");
    EXPECT_FALSE(RunObjectMap(f, [](MyObjectDialog*) {}));
    EXPECT_EQ(errors, 2);
    f->m_maps[0].file.clear();
    EXPECT_FALSE(RunObjectMap(f, [](MyObjectDialog*) {}));
    EXPECT_EQ(errors, 3) << "no map on the page";
    EXPECT_TRUE(f->m_maps[0].object.empty());
}

TEST_F(ObjectCommands, LoadObjectBringsAFileFromElsewhereIntoTheSetFolder)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    Open(f);
    TempDir elsewhere;
    PutFile(elsewhere.File("boat.obj"), "# boat\r\n");
    PutFile(set.File("inside.obj"), "# inside\r\n");

    wxString chosen;
    FileRequest asked;
    int questions = 0;
    bool answer = false;
    UiServices fakes;
    fakes.chooseFile = [&](wxWindow*, const FileRequest& request) {
        asked = request;
        return chosen;
    };
    fakes.askAreYouSure = [&](wxWindow*, const wxString&) {
        ++questions;
        return answer;
    };
    int errors = 0;
    fakes.showMessage = [&](wxWindow*, MessageKind kind, const wxString&, const wxString&) {
        errors += kind == MessageKind::Error;
    };
    InstallUiServices(fakes);

    chosen = elsewhere.File("boat.obj");
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(asked.title, "Load Object");
    EXPECT_EQ(asked.folder, set.Path());
    EXPECT_EQ(asked.wildcard, "Wavefront obj(*.obj)|*.obj");
    EXPECT_EQ(FileBytes(set.File("boat.obj")), "# boat\r\n");
    EXPECT_EQ(f->m_maps[0].object, "boat.obj");
    EXPECT_EQ(f->m_objectText->GetValue(), "boat.obj");
    EXPECT_EQ(questions, 0);

    // A file of that name in the set's folder is replaced only on Yes.
    PutFile(elsewhere.File("boat.obj"), "# a newer boat\r\n");
    f->m_maps[0].object = "";
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(FileBytes(set.File("boat.obj")), "# boat\r\n");
    EXPECT_TRUE(f->m_maps[0].object.empty());
    answer = true;
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(FileBytes(set.File("boat.obj")), "# a newer boat\r\n");
    EXPECT_EQ(f->m_maps[0].object, "boat.obj");

    // One already in the set's folder is taken as it is; Cancel keeps the object.
    chosen = set.File("inside.obj");
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(f->m_maps[0].object, "inside.obj");
    chosen.clear();
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(f->m_maps[0].object, "inside.obj");
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(errors, 0);

    // A file named like a set file never joins the set's own as its object.
    PutFile(elsewhere.File("other.SDR"), "# an object?\r\n");
    chosen = elsewhere.File("other.SDR");
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(wxFileName::Exists(set.File("other.SDR")));
    EXPECT_EQ(f->m_maps[0].object, "inside.obj");
}

TEST_F(ObjectCommands, LoadObjectBringsItsMaterialsAndTexturesAllOrNone)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    Open(f);
    // The object in a folder of its own, with files above and below it that
    // its names reach by a path.
    TempDir elsewhere;
    const wxString from = elsewhere.File("boat");
    ASSERT_TRUE(wxFileName::Mkdir(from + "/sub", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    PutFile(from + "/boat.obj", "mtllib boat.mtl\r\nv 0 0 0\r\n");
    // The library names itself too, and a texture named like the set file.
    PutFile(from + "/boat.mtl", "newmtl hull\r\nmap_Kd -s 2 2 wood.png\r\nbump sky.hdr\r\n"
                                "map_Ks ../outside-the-set.png\r\nmap_d sub/alpha.png\r\nmap_Ke boat.mtl\r\n"
                                "decal harbour.ibl\r\n");
    PutFile(from + "/wood.png", "wood");
    PutFile(from + "/sky.hdr", "another sky");
    PutFile(from + "/harbour.ibl", "not the set file");
    PutFile(from + "/sub/alpha.png", "alpha");
    PutFile(elsewhere.File("outside-the-set.png"), "outside");
    PutFile(elsewhere.File("hidden.mtl"), "map_Kd wood.png\r\n");
    const wxString aboveSet = wxFileName(set.Path()).GetPath() + "/outside-the-set.png";
    ASSERT_FALSE(wxFileName::Exists(aboveSet));
    const std::string setFile = FileBytes(set.File("harbour.ibl"));
    const std::string sky = FileBytes(set.File("sky.hdr"));
    wxArrayString before;
    wxDir::GetAllFiles(set.Path(), &before, "*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    before.Sort();

    std::vector<wxString> asked, told;
    bool answer = false;
    UiServices fakes;
    fakes.chooseFile = [&](wxWindow*, const FileRequest&) { return from + "/boat.obj"; };
    fakes.askAreYouSure = [&](wxWindow*, const wxString& question) {
        asked.push_back(question);
        return answer;
    };
    fakes.showMessage = [&](wxWindow*, MessageKind, const wxString& text, const wxString&) { told.push_back(text); };
    InstallUiServices(fakes);

    auto contents = [&] {
        wxArrayString names;
        wxDir::GetAllFiles(set.Path(), &names, "*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        names.Sort();
        return names;
    };
    // A texture named like the set's background map: refused, naming the file
    // and what it is, before any question; nothing copied.
    answer = true;
    Press(f, ID_LOAD_OBJECT);
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("sky.hdr is the set's background map")) << told[0];
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(FileBytes(set.File("sky.hdr")), sky);
    EXPECT_TRUE(f->m_maps[0].object.empty());
    EXPECT_TRUE(f->m_objectText->GetValue().empty());

    // Without it, a file of the folder the set does not name is asked about.
    PutFile(from + "/boat.mtl", "newmtl hull\r\nmap_Kd -s 2 2 wood.png\r\n"
                                "map_Ks ../outside-the-set.png\r\nmap_d sub/alpha.png\r\nmap_Ke boat.mtl\r\n"
                                "decal harbour.ibl\r\nmap_bump gone.png\r\nmap_Ns sub\r\n");
    PutFile(set.File("wood.png"), "old wood");
    before = contents();
    told.clear();
    answer = false;
    // No: nothing brought, nothing set, nothing told.
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(asked.size(), 1u) << "one question, about files of the set only";
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked[0].Contains("wood.png")) << asked[0];
    EXPECT_FALSE(asked[0].Contains("boat.mtl")) << asked[0];
    EXPECT_FALSE(asked[0].Contains("harbour.ibl")) << asked[0];
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(FileBytes(set.File("wood.png")), "old wood");
    EXPECT_TRUE(f->m_maps[0].object.empty());
    EXPECT_TRUE(told.empty());

    // Yes: everything beside the object, the set's map and file never.
    answer = true;
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(f->m_maps[0].object, "boat.obj");
    EXPECT_EQ(f->m_objectText->GetValue(), "boat.obj");
    EXPECT_EQ(FileBytes(set.File("boat.obj")), FileBytes(from + "/boat.obj"));
    EXPECT_EQ(FileBytes(set.File("boat.mtl")), FileBytes(from + "/boat.mtl"));
    EXPECT_EQ(FileBytes(set.File("wood.png")), "wood");
    EXPECT_EQ(FileBytes(set.File("sky.hdr")), sky);
    EXPECT_EQ(FileBytes(set.File("harbour.ibl")), setFile);
    // Nothing outside the folder or named by a path; every texture left out
    // is told once, a missing one and a folder too.
    EXPECT_FALSE(wxFileName::Exists(aboveSet));
    if (wxFileName::Exists(aboveSet)) wxRemoveFile(aboveSet);
    EXPECT_FALSE(wxFileName::Exists(set.File("alpha.png")));
    EXPECT_FALSE(wxFileName::DirExists(set.File("sub")));
    ASSERT_EQ(told.size(), 1u);
    for (const char* name : {"../outside-the-set.png", "sub/alpha.png", "harbour.ibl", "gone.png", "\nsub"})
        EXPECT_TRUE(told[0].Contains(name)) << name << " in " << told[0];

    // A material library that would not come along: the object is refused.
    for (const char* libraries : {"boat.mtl missing.mtl", "../hidden.mtl", "harbour.ibl", "boat.mtl sub"}) {
        SCOPED_TRACE(libraries);
        f->m_maps[0].object.clear();
        PutFile(from + "/boat.obj", std::string("mtllib ") + libraries + "\r\n");
        before = contents();
        told.clear();
        Press(f, ID_LOAD_OBJECT);
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_EQ(contents(), before);
        EXPECT_TRUE(f->m_maps[0].object.empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].Contains("Nothing was copied")) << told[0];
    }
}

TEST_F(ObjectCommands, LoadObjectFailingHalfWayLeavesEveryFileOfTheSet)
{
    ShownFrame frame;
    MyFrame* f = frame.get();
    Open(f);
    TempDir elsewhere;
    PutFile(elsewhere.File("boat.obj"), "mtllib boat.mtl\r\n");
    PutFile(elsewhere.File("boat.mtl"), "map_Kd wood.png\r\nmap_Ks rope.png\r\n");
    PutFile(elsewhere.File("wood.png"), "new wood");
    PutFile(elsewhere.File("rope.png"), "new rope");
    PutFile(set.File("boat.obj"), "old boat");
    PutFile(set.File("boat.mtl"), "old mtl");
    auto contents = [&] {
        wxArrayString names;
        wxDir::GetAllFiles(set.Path(), &names, "*", wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
        names.Sort();
        std::vector<std::string> listed;
        for (const wxString& name : names)
            listed.push_back(name.utf8_string() + "=" + (wxFileName::DirExists(name) ? "dir" : FileBytes(name)));
        return listed;
    };

    std::vector<wxString> told;
    UiServices fakes;
    fakes.chooseFile = [&](wxWindow*, const FileRequest&) { return elsewhere.File("boat.obj"); };
    fakes.askAreYouSure = [&](wxWindow*, const wxString&) { return true; };
    fakes.showMessage = [&](wxWindow*, MessageKind, const wxString& text, const wxString&) { told.push_back(text); };
    InstallUiServices(fakes);

    // A target that cannot be replaced (a folder), after two that could; then
    // the same with the third failing as it is put in place.
    ASSERT_TRUE(wxFileName::Mkdir(set.File("wood.png")));
    const std::vector<std::string> before = contents();
    Press(f, ID_LOAD_OBJECT);
    EXPECT_EQ(contents(), before);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("wood.png could not be copied")) << told[0];
    EXPECT_TRUE(f->m_maps[0].object.empty());

    ASSERT_TRUE(wxFileName::Rmdir(set.File("wood.png")));
    const std::vector<std::string> before2 = contents();
    told.clear();
    g_fileBatchFault = [](FileBatchStep step, size_t i) { return step != FileBatchStep::Write && i == 3; };
    Press(f, ID_LOAD_OBJECT);
    g_fileBatchFault = nullptr;
    EXPECT_EQ(contents(), before2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("rope.png could not be copied")) << told[0];
    EXPECT_TRUE(f->m_maps[0].object.empty());

    // Once nothing is in the way, all of them come.
    told.clear();
    Press(f, ID_LOAD_OBJECT);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(FileBytes(set.File("boat.obj")), "mtllib boat.mtl\r\n");
    EXPECT_EQ(FileBytes(set.File("rope.png")), "new rope");
    EXPECT_EQ(f->m_maps[0].object, "boat.obj");
}
