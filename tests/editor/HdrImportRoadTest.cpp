// The road from a panorama to an open set: "New Qavel from HDR" with the real
// import dialog on a float panorama with a known sun, OK, the new set open in
// the main window with its maps, and Save writing a file that reads back the same.
#include "editor/MainFrame.h"
#include "import/ImportDialog.h"
#include "import/ImportRunner.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/ImageFrames.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

using namespace testsupport;

namespace {

// A 512 x 256 float panorama, a sun of 800 around column 128, row 100, saved as EXR.
wxString WritePanorama(const TempDir& dir, const wxString& name)
{
    ImagePtr image(FreeImage_AllocateT(FIT_RGBF, 512, 256));
    for (int line = 0; line < 256; ++line) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), line));
        for (int x = 0; x < 512; ++x) {
            const bool sun = std::abs(x - 128) <= 3 && std::abs(255 - line - 100) <= 3;
            p[x] = sun ? FIRGBF{800, 780, 700} : FIRGBF{0.2f, 0.3f, 0.25f + line / 512.0f};
        }
    }
    const wxString path = dir.File(name);
    EXPECT_TRUE(FreeImage_Save(FIF_EXR, image.get(), path.fn_str(), EXR_FLOAT));
    return path;
}

using HdrImportRoad = SkinnedTest;

} // namespace

TEST_F(HdrImportRoad, APanoramaBecomesAnOpenSetThatSavesAndReadsBackTheSame)
{
    TempDir files, collection;
    const wxString panorama = WritePanorama(files, "alpine dawn.exr");
    SetConfigurationDefaults();
    g_collectionFolders = {collection.Path(), files.Path()};
    g_collectionIndex = 1; // the menu command writes into the first collection

    FakeUi ui;
    ui.file = panorama;
    ui.services.runHdrImport = RunImportDialog;
    ui.Install();
    const auto asked = [&ui] {
        std::vector<wxString> titles;
        for (const FakeUi::Call& call : ui.Calls(FakeUi::ChooseFile)) titles.push_back(call.text);
        return titles;
    };

    ShownFrame frame;
    MyFrame* f = frame.get();
    bool original = false;
    DuringModal ok([&] {
        auto* dialog = dynamic_cast<ImportDialog*>(RunningModalDialog());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetParent(), f);
        EXPECT_EQ(dialog->GetTitle(), "HDR to Qavel");
        original = dialog->m_currentTab == IMPORT_TAB_SOURCE && dialog->m_thumbFrame->IsShown() &&
                   dialog->m_thumbFrame->GetSize() == wxSize(500, 250);
        // Through the tabs and back, then OK.
        for (int id = ID_IMPORT_TAB_ICON; id <= ID_IMPORT_TAB_SOURCE + 4; ++id) {
            wxCommandEvent tab(wxEVT_BUTTON, id);
            dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(tab);
        }
        EXPECT_EQ(dialog->m_currentTab, IMPORT_TAB_REFLECTION);
        wxCommandEvent press(wxEVT_BUTTON, ID_IMPORT_OK);
        dialog->m_okButton->GetEventHandler()->ProcessEvent(press);
    }, 300, [] { return dynamic_cast<ImportDialog*>(RunningModalDialog()) != nullptr; });
    SendCommand(f, wxEVT_MENU, ID_NEW_SET_FROM_HDR);
    EXPECT_TRUE(ok.Ran());
    EXPECT_FALSE(ok.Forced());
    EXPECT_TRUE(original);
    EXPECT_EQ(asked(), std::vector<wxString>{"Load Image"});
    EXPECT_EQ(ui.Count(FakeUi::ShowError) + ui.Count(FakeUi::ShowInformation), 0);
    EXPECT_EQ(g_collectionIndex, 0);

    // The new set is open, tied to its file, with every map loaded.
    const wxString folder = collection.File("alpine_dawn");
    const wxString setFile = folder + "/alpine_dawn.ibl";
    ASSERT_TRUE(wxFileName::FileExists(setFile));
    EXPECT_EQ(f->m_hasSetPath, 1);
    EXPECT_EQ(f->m_setPath, setFile);
    EXPECT_EQ(f->m_setFolder, folder);
    EXPECT_EQ(f->m_header.Name, "alpine_dawn");
    EXPECT_EQ(f->m_header.ICOfile, "alpine_dawn_Thumb.jpg");
    EXPECT_EQ(f->m_header.PREVIEWfile, "alpine_dawn_Prev.jpg");
    EXPECT_EQ(f->m_maps[0].file, "alpine_dawn_Bg.jpg");
    EXPECT_EQ(f->m_maps[1].file, "alpine_dawn_Env.hdr");
    EXPECT_EQ(f->m_maps[2].file, "alpine_dawn_Ref.hdr");
    EXPECT_EQ(f->m_maps[0].height, 256);
    EXPECT_EQ(f->m_maps[1].height, 180);
    EXPECT_FLOAT_EQ(f->m_maps[1].gamma, 2.2f);
    EXPECT_EQ(f->m_header.iconLoaded, 1);
    EXPECT_EQ(f->m_bgImageLoaded, 1);
    EXPECT_EQ(f->m_envImageLoaded, 1);
    EXPECT_EQ(f->m_reflImageLoaded, 1);
    EXPECT_EQ(f->m_maps[1].imageWidth, 360);

    // Save writes there; reading the saved file gives the same set.
    const SetHeader header = f->m_header;
    const MapRecords maps = f->m_maps;
    SendCommand(f, wxEVT_MENU, ID_SAVE_SET);
    EXPECT_EQ(asked().size(), 1u); // no file dialog: the set has its file
    f->ReadSetFile(setFile, folder);
    EXPECT_EQ(f->m_header.Name, header.Name);
    EXPECT_EQ(f->m_header.ICOfile, header.ICOfile);
    EXPECT_EQ(f->m_header.PREVIEWfile, header.PREVIEWfile);
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(f->m_maps[m].file, maps[m].file) << m;
        EXPECT_EQ(f->m_maps[m].height, maps[m].height) << m;
        EXPECT_FLOAT_EQ(f->m_maps[m].gamma, maps[m].gamma) << m;
        EXPECT_EQ(f->m_maps[m].map, maps[m].map) << m;
    }
    EXPECT_EQ(f->m_envImageLoaded, 1);

    SetConfigurationDefaults();
}
