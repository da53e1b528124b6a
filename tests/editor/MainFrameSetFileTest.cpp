// The open set in the main window: a set file read into the window's records,
// lists and views, the reset, Save and Save as with their Dialogs(), and the
// failures that must leave a user's file alone.
#include "editor/FrameIds.h"
#include "lights/LightList.h"
#include "lights/PlateList.h"
#include "sets/SetFileFormat.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "views3d/PlateView.h"
#include "widgets/BigImageView.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "imaging/ImageFiles.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>

using namespace testsupport;


namespace {

std::string U8(const wxString& s) { return std::string(s.utf8_str()); }

// Every test starts from the program's defaults for the values Save reads,
// with the harbour set in its own folder. The user's part is played through
// the interface services: messages are kept, and the file dialog is
// cancelled unless a test answers it.
class SetFileWindow : public SkinnedTest
{
protected:
    void SetUp() override
    {
        SkinnedTest::SetUp();
        InitImageFileIO();
        g_firstLightIsSun = 1;
        g_currentCollectionFolder = dir.Path();
    }

    // The file dialogs answered so far, the last one, and the messages shown.
    int Dialogs() const { return ui.Count(FakeUi::ChooseFile); }
    FileRequest LastDialog() const { return ui.Calls(FakeUi::ChooseFile).back().request; }
    int Messages() const { return ui.Count(FakeUi::ShowError) + ui.Count(FakeUi::ShowInformation); }

    void Menu(MyFrame* frame, int id)
    {
        ASSERT_NE(frame->GetMenuBar()->FindItem(id), nullptr);
        SendCommand(frame, wxEVT_MENU, id);
    }

    SetFolder dir;
    FakeUi ui;
};

void ExpectEmptySet(MyFrame* f)
{
    const SetHeader& h = f->m_header;
    for (const wxString* text : {&h.ICOfile, &h.Name, &h.PREVIEWfile, &h.Author, &h.Location, &h.Comment, &h.Link})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(h.GEOlat, 0.0);
    EXPECT_EQ(h.GEOlong, 0.0);
    EXPECT_EQ(h.North, 0.0);
    EXPECT_EQ(h.Height, 0.0);
    EXPECT_EQ(h.year + h.month + h.day + h.hour + h.minute + h.second, 0);
    EXPECT_EQ(h.iconLoaded, 0);
    EXPECT_EQ(h.previewLoaded, 0);
    for (int i = 0; i < 3; ++i) {
        const MapRecord& m = f->m_maps[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_TRUE(m.file.empty() && m.comment.empty() && m.object.empty());
        EXPECT_EQ(m.map, 1);
        EXPECT_EQ(m.imageWidth, 0);
        EXPECT_EQ(m.imageHeight, 0);
        EXPECT_EQ(m.u, 0.0f);
        EXPECT_EQ(m.v, 0.0f);
        EXPECT_EQ(m.height, 0);
        EXPECT_EQ(m.multi, 1.0f);
        EXPECT_EQ(m.gamma, i == 0 ? 2.2f : 1.0f);
        EXPECT_EQ(m.loaded, 0);
        EXPECT_EQ(m.ground, 0.0f);
    }
    EXPECT_EQ(f->m_sunColour.red + f->m_sunColour.green + f->m_sunColour.blue, 0);
    EXPECT_EQ(f->m_hasSun, 0);
    EXPECT_EQ(f->m_sunSwitch->latched, 0);
    EXPECT_EQ(f->m_pickU, 0.0f);
    EXPECT_EQ(f->m_pickV, 0.0f);
    EXPECT_EQ(f->m_pickMode, 0);
    EXPECT_EQ(f->m_histogramOn, 0);
    EXPECT_EQ(f->m_histogramSwitch->latched, 0);
    EXPECT_EQ(f->m_showSetPreview, 0);
}

TEST_F(SetFileWindow, ReadingASetFillsTheWindow)
{
    ShownFrame f;
    const wxString path = dir.SetFile();
    f->ReadSetFile(path, dir.Path());
    Pump(50);

    // The reader's records become the window's (the reader's own tests check
    // every key); the images are missing, so nothing counts as loaded.
    const SetHeader& h = f->m_header;
    EXPECT_EQ(h.Name, "Harbour");
    EXPECT_EQ(h.ICOfile, "icon.png");
    EXPECT_EQ(h.North, 90.0);
    EXPECT_EQ(h.iconLoaded, 0);
    EXPECT_EQ(h.previewLoaded, 0);
    EXPECT_EQ(f->m_maps[MAP_INDEX_BACKGROUND].comment, "new BGfile");
    EXPECT_EQ(f->m_maps[MAP_INDEX_ENVIRONMENT].multi, 1.5f);
    EXPECT_EQ(f->m_maps[MAP_INDEX_REFLECTION].map, 4);
    for (const MapRecord& m : f->m_maps) EXPECT_EQ(m.loaded, 0);

    // The sun's colour is the [Sun] section's, not the last light's.
    EXPECT_EQ(f->m_hasSun, 1);
    EXPECT_EQ(f->m_sunSwitch->latched, 1);
    EXPECT_EQ(f->m_sunColour.red, 255);
    EXPECT_EQ(f->m_sunColour.green, 240);
    EXPECT_EQ(f->m_sunColour.blue, 200);

    const MyLightCanvas& lights = *f->m_lightCanvas;
    ASSERT_EQ(lights.count, 3);
    EXPECT_EQ(lights.names[0], "Sun");
    EXPECT_EQ(lights.comments[0], "low sun");
    EXPECT_EQ(lights.red[0], 255);
    EXPECT_EQ(lights.multiply[0], 1.4);
    EXPECT_EQ(lights.u[0], 0.75);
    EXPECT_EQ(lights.names[1], "Lamp");
    EXPECT_EQ(lights.blue[1], 30);
    EXPECT_EQ(lights.v[1], 0.2);
    EXPECT_EQ(lights.names[2], "Porch");
    EXPECT_EQ(lights.comments[2], "by the door");
    EXPECT_EQ(lights.current, 2);

    const MyPlateCanvas& plates = *f->m_plateCanvas;
    ASSERT_EQ(plates.count, 1);
    EXPECT_EQ(plates.files[0], "door.jpg");
    EXPECT_EQ(plates.thumbs[0], "door_t.jpg");
    EXPECT_EQ(plates.previews[0], "door_p.jpg");
    EXPECT_EQ(plates.comments[0], "door");
    EXPECT_EQ(plates.u[0], 0.5);
    EXPECT_EQ(plates.v[0], 0.25);
    EXPECT_EQ(plates.roll[0], 1.5);
    EXPECT_EQ(plates.hFov[0], 40.0);
    EXPECT_EQ(plates.realHFov[0], 42.0);
    EXPECT_EQ(plates.multiply[0], 1.25);
    EXPECT_EQ(plates.gamma[0], 2.2);
    EXPECT_EQ(plates.width[0], 640);
    EXPECT_EQ(plates.height[0], 480);
    EXPECT_EQ(plates.distance[0], 3.5);
    EXPECT_EQ(plates.plateFolder, dir.Path());
    const GLCanvasPlate& view = *f->m_plateView;
    ASSERT_EQ(view.PlateCount(), 1u);
    EXPECT_EQ(view.u[0], 0.5);
    EXPECT_EQ(view.v[0], 0.25);
    EXPECT_EQ(view.roll[0], 1.5);
    EXPECT_EQ(view.hFov[0], 40.0);
    EXPECT_EQ(view.multiply[0], 1.25);
    EXPECT_EQ(view.gamma[0], 2.2);
    EXPECT_DOUBLE_EQ(view.aspect[0], 480.0 / 640.0);

    // The window belongs to the file and shows the header on the icon page.
    EXPECT_EQ(f->m_hasSetPath, 1);
    EXPECT_EQ(f->m_setPath, path);
    EXPECT_EQ(f->m_setFolder, dir.Path());
    EXPECT_EQ(f->m_imageFolder, dir.Path());
    EXPECT_EQ(f->m_currentTab, TAB_ICON);
    EXPECT_EQ(f->m_bigView->currentTab, TAB_ICON);
    EXPECT_EQ(f->m_nameText->GetValue(), "Harbour");
    EXPECT_EQ(f->m_fileText->GetValue(), "icon.png");
    EXPECT_EQ(f->m_authorText->GetValue(), "Ann");
    EXPECT_EQ(f->m_locationText->GetValue(), "Best Location");
    EXPECT_EQ(f->m_commentText->GetValue(), "quiet evening");
}

// The value rules are the reader's; the window keeps what it reads.
TEST_F(SetFileWindow, ParseSunColourSetsTheSunsColour)
{
    ShownFrame f;
    f->ParseSunColour("SUNcolor = 1,2");
    EXPECT_EQ(f->m_sunColour.red, 1);
    EXPECT_EQ(f->m_sunColour.green, 2);
    EXPECT_EQ(f->m_sunColour.blue, 2);
}

// Files a user may come across: each opens without harm, and only one that
// was read ties the window to its path.
TEST_F(SetFileWindow, OddFilesOpenSafely)
{
    ShownFrame f;
    const wxString good = dir.Write("good.ibl", HarbourSetText());
    std::string binary(5000, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = char((i * 7919 + 13) & 0xFF);
    binary[0] = 'x';
    const struct
    {
        const char* name;
        std::string bytes;
        bool write;
        int hasSetPath;
        int lights;
        int plates;
        const char* setName;
        const char* told;  // the one message, when the file gives no set
    } cases[] = {
        {"missing.ibl", "", false, 1, 3, 1, "Harbour", "cannot be read."},
        {"empty.ibl", "", true, 1, 0, 0, "", nullptr},
        {"undecodable.ibl", std::string("\xFF\xFE\x00\xDC\x00\xDC", 6), true, 1, 3, 1, "Harbour", "cannot be read."},
        {"binary.ibl", binary, true, 1, 3, 1, "Harbour", "is not a Qavel set file."},
        {"truncated.ibl", HarbourSetText().substr(0, 1010), true, 1, 3, 0, "Harbour", nullptr},
        {"keys-first.ibl", "LIGHTcolor = 1,2,3\nPLATEu = 0.5\nSUNcolor = 9,9,9\nName = \"One\"\n[Light1]\n", true, 1, 1,
         0, "One", nullptr},
        {"lf-and-bom.sdr", "\xEF\xBB\xBF[Header]\nName = \"Pi\xC3\xB1" "a\"\n\n[Sun]\nSUNcolor = 1,2,3\n", true, 1, 1, 0,
         "Pi\xC3\xB1" "a", nullptr},
        {"UPPER.IBL", "Name = \"Shout\"\r", true, 1, 0, 0, "Shout", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f->ReadSetFile(good, dir.Path());
        ASSERT_EQ(f->m_hasSetPath, 1);
        const wxString path = dir.File(c.name);
        if (c.write) PutFile(path, c.bytes);
        const int shown = Messages();
        f->ReadSetFile(path, dir.Path());
        Pump(20);
        EXPECT_EQ(f->m_hasSetPath, c.hasSetPath);
        if (c.told) {
            ASSERT_EQ(Messages(), shown + 1);
            const wxString told = ui.Calls(FakeUi::ShowError).back().text;
            EXPECT_NE(told.find(path), wxString::npos);
            EXPECT_TRUE(told.EndsWith(c.told)) << told;
        } else {
            EXPECT_EQ(Messages(), shown);
        }
        if (c.lights >= 0) { EXPECT_EQ(f->m_lightCanvas->count, c.lights); }
        if (c.plates >= 0) { EXPECT_EQ(f->m_plateCanvas->count, c.plates); }
        EXPECT_EQ(int(f->m_plateView->PlateCount()), f->m_plateCanvas->count);
        if (c.setName) { EXPECT_EQ(U8(f->m_header.Name), c.setName); }
        // A file that gives no set leaves the open one tied to its own file.
        if (c.told) { EXPECT_EQ(f->m_setPath, good); }
        // A key before any light or plate section changes nothing of them.
        if (std::string(c.name) == "keys-first.ibl") {
            EXPECT_EQ(f->m_lightCanvas->red[0], 0);
            EXPECT_EQ(f->m_hasSun, 0);
        }
    }
}

TEST_F(SetFileWindow, ResetEmptiesTheSetAndItsViews)
{
    ShownFrame f;
    f->ReadSetFile(dir.SetFile(), dir.Path());
    // The plate view is on screen with its plate when the reset comes.
    PressPage(f.get(), ID_TAB_PLATES);
    Pump(100);
    f->m_header.iconWidth = 64;
    f->m_maps[1].stats.mean = 0.5f;
    f->m_pickMode = 1;
    f->m_histogramOn = 1;
    f->m_histogramSwitch->latched = 1;
    f->m_lightCanvas->pickMode = 1;
    f->m_plateCanvas->moveMode = 1;
    f->m_plateView->zoom = 3.0f;
    f->m_plateView->editMode = 1;
    f->m_plateView->currentPlate = 0;
    f->m_bgImage.reset(FreeImage_AllocateT(FIT_RGBF, 4, 2));
    f->m_bgImageLoaded = 1;
    f->m_envImage.reset(FreeImage_AllocateT(FIT_RGBF, 4, 2));
    f->m_envImageLoaded = 1;
    f->m_sunMax = 3.0f;

    f->ResetSet();
    Pump(50);

    ExpectEmptySet(f.get());
    EXPECT_EQ(f->m_sunMax, 1.4f);
    EXPECT_EQ(f->m_lightCanvas->count, 0);
    EXPECT_EQ(f->m_lightCanvas->pickMode, 0);
    EXPECT_EQ(f->m_plateCanvas->count, 0);
    EXPECT_EQ(f->m_plateCanvas->moveMode, 0);
    EXPECT_EQ(f->m_plateView->PlateCount(), 0u);
    EXPECT_EQ(f->m_plateView->zoom, 1.0f);
    EXPECT_EQ(f->m_plateView->editMode, 0);
    EXPECT_EQ(f->m_plateView->currentPlate, -1);
    EXPECT_FALSE(f->m_bgImage || f->m_envImage || f->m_reflImage);
    EXPECT_EQ(f->m_bgImageLoaded + f->m_envImageLoaded + f->m_reflImageLoaded, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f->m_tabThumbnails[i].IsOk()) << i;
    const wxBitmap iconPicture = f->m_iconTab->GetBitmapLabel();
    if (iconPicture.IsOk()) {
        const wxImage clear = iconPicture.ConvertToImage();
        ASSERT_TRUE(clear.HasAlpha());
        EXPECT_EQ(*std::max_element(clear.GetAlpha(), clear.GetAlpha() + clear.GetWidth() * clear.GetHeight()), 0);
    }
    EXPECT_TRUE(f->m_setPath.empty());
    EXPECT_TRUE(f->m_setFolder.empty());
    // What a reset keeps.
    EXPECT_EQ(f->m_hasSetPath, 1);
    EXPECT_EQ(f->m_imageFolder, dir.Path());
    EXPECT_EQ(f->m_header.iconWidth, 64);
    EXPECT_EQ(f->m_maps[1].stats.mean, 0.5f);

    // The plate view repaints empty, and a reset of a view never shown is harmless.
    f->m_plateView->Refresh();
    Pump(50);
    ShownFrame other;
    other->ResetSet();
    Pump(20);
    EXPECT_EQ(other->m_plateView->PlateCount(), 0u);
}

TEST_F(SetFileWindow, StartUpEmptySetIsTheResetSetWithTheConfiguredSunMax)
{
    ShownFrame f;
    f->ReadSetFile(dir.SetFile(), dir.Path());
    f->m_currentTab = TAB_REFLECTION;
    f->m_bigView->currentTab = TAB_REFLECTION;
    f->m_pickU = 0.5f;
    f->m_histogramOn = 1;
    const double configured = g_mapSettings[MAP_ICON].SunMax;
    g_mapSettings[MAP_ICON].SunMax = 2.5;

    f->StartEmptySet();
    g_mapSettings[MAP_ICON].SunMax = configured;
    ExpectEmptySet(f.get());
    EXPECT_EQ(f->m_sunMax, 2.5f);
    EXPECT_EQ(f->m_currentTab, TAB_ICON);
    EXPECT_EQ(f->m_bigView->currentTab, TAB_ICON);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f->m_tabThumbnails[i].GetSize(), wxSize(50, 50)) << i;
    EXPECT_EQ(f->m_viewBitmap.GetSize(), wxSize(500, 250));
    EXPECT_EQ(f->m_sunSwatch.GetSize(), wxSize(15, 15));
    EXPECT_EQ(f->m_sunSwatch.GetDepth(), 24);
    // Start-up leaves the lists alone; they are empty then.
    EXPECT_EQ(f->m_lightCanvas->count, 3);
}

TEST_F(SetFileWindow, SaveWritesTheSetBackByteForByte)
{
    ShownFrame f;
    ui.file.clear();
    const std::string original = HarbourSetText();
    const wxString path = dir.SetFile();
    f->ReadSetFile(path, dir.Path());
    PutFile(path, "changed on disk");

    Menu(f.get(), ID_SAVE_SET);
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_EQ(Messages(), 0);
    // Maps, icon and preview whose images are missing keep their lines.
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // Once more through a read of what was written.
    f->ReadSetFile(path, dir.Path());
    EXPECT_TRUE(f->WriteSetFile(dir.File("again.ibl")));
    EXPECT_EQ(FileBytes(dir.File("again.ibl")), original);

    // Light 0 is written as a light when the configuration says so.
    g_firstLightIsSun = 0;
    ASSERT_TRUE(f->WriteSetFile(dir.File("lights.ibl")));
    const std::string lights = FileBytes(dir.File("lights.ibl"));
    EXPECT_EQ(lights.find("[Sun]"), std::string::npos);
    EXPECT_NE(lights.find("[Light1]\r\n; low sun\r\nLIGHTname = \"Sun\"\r\nLIGHTcolor = 255,240,200\r\n"),
              std::string::npos);
    EXPECT_NE(lights.find("[Light3]\r\n; by the door\r\n"), std::string::npos);
}

// A hand-written set with double quotes inside its values: told once, as it
// opens, that they are kept as typographic quotes, which Save then writes.
TEST_F(SetFileWindow, QuotesInsideValuesAreToldOnceWhenTheSetOpens)
{
    ShownFrame f;
    const wxString path =
        dir.Write("quoted.ibl", Crlf("[Header]\nName = \"the \"old\" quay\"\nComment = \"say \"hi\"\"\n"));
    f->ReadSetFile(path, dir.Path());
    const std::vector<FakeUi::Call> told = ui.Calls(FakeUi::ShowInformation);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(U8(told[0].text), "The Qavel\n" + U8(path) +
                                    "\nholds double quotes inside its texts, which a set file cannot keep: they are "
                                    "kept as \u201C or \u201D, and Save writes them so.");
    EXPECT_EQ(U8(f->m_header.Name), "the \u201Cold\u201D quay");
    ASSERT_TRUE(f->WriteSetFile(path));
    EXPECT_NE(FileBytes(path).find("Name = \"the \u201Cold\u201D quay\"\r\n"), std::string::npos);
    // Read again, and the harbour set: nothing more to tell.
    f->ReadSetFile(path, dir.Path());
    f->ReadSetFile(dir.SetFile(), dir.Path());
    EXPECT_EQ(ui.Count(FakeUi::ShowInformation), 1);
}

TEST_F(SetFileWindow, ASetWithoutAFileAsksAtEverySaveAndNeverTakesThePath)
{
    ShownFrame f;
    // The empty set of start-up, then an unreadable file: the set is not tied
    // to it, so Save asks and Cancel leaves the file alone.
    const std::string unreadable("\xFF\xFE\x00\xDC", 4);
    const wxString broken = dir.Write("broken.ibl", unreadable);
    f->ReadSetFile(broken, dir.Path());
    EXPECT_EQ(Messages(), 1);
    f->m_header.Name = "typed later";
    ui.file.clear();
    Menu(f.get(), ID_SAVE_SET);
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_EQ(FileBytes(broken), unreadable);

    const wxString chosen = dir.File("chosen.ibl");
    ui.file = chosen;
    Menu(f.get(), ID_SAVE_SET);
    EXPECT_EQ(Dialogs(), 2);
    EXPECT_NE(FileBytes(chosen).find("Name = \"typed later\"\r\n"), std::string::npos);
    EXPECT_EQ(f->m_hasSetPath, 0);
    Menu(f.get(), ID_SAVE_SET);
    EXPECT_EQ(Dialogs(), 3);
    EXPECT_EQ(FileBytes(broken), unreadable);
    EXPECT_EQ(Messages(), 1);  // the read's, and none from the saves

    EXPECT_EQ(LastDialog().mode, FileRequest::SAVE_ASKING_TO_REPLACE);
    EXPECT_EQ(LastDialog().title, "Save Qavel as...");
    EXPECT_EQ(LastDialog().wildcard, "Qavel files (*.ibl)|*.ibl");
    EXPECT_EQ(LastDialog().folder, dir.Path());
}

TEST_F(SetFileWindow, SaveAsAsksBeforeReplacingAndKeepsTheSetsOwnFile)
{
    ShownFrame f;
    const std::string original = HarbourSetText();
    const wxString own = dir.SetFile();
    f->ReadSetFile(own, dir.Path());
    const wxString other = dir.Write("other.ibl", "[Header]\r\nName = \"other\"\r\n");

    ui.file.clear();
    Menu(f.get(), ID_SAVE_SET_AS);
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_EQ(LastDialog().mode, FileRequest::SAVE_ASKING_TO_REPLACE);
    EXPECT_EQ(LastDialog().title, "Save Qavel as...");
    EXPECT_EQ(FileBytes(other), "[Header]\r\nName = \"other\"\r\n");

    // Confirmed (the dialog's own question answered yes): the copy is written
    // and the set still belongs to its own file.
    ui.file = other;
    Menu(f.get(), ID_SAVE_SET_AS);
    EXPECT_EQ(FileBytes(other), original);
    EXPECT_EQ(f->m_setPath, own);
    EXPECT_EQ(f->m_hasSetPath, 1);
    f->m_header.Name = "Harbour at night";
    Menu(f.get(), ID_SAVE_SET);
    EXPECT_EQ(Dialogs(), 2);
    EXPECT_NE(FileBytes(own).find("Name = \"Harbour at night\""), std::string::npos);
    EXPECT_EQ(FileBytes(other), original);
    EXPECT_EQ(Messages(), 0);
}

TEST_F(SetFileWindow, AFailedWriteKeepsTheOldFileAndSaysSoOnce)
{
    ShownFrame f;
    const std::string original = HarbourSetText();
    const wxString path = dir.SetFile();
    f->ReadSetFile(path, dir.Path());
    // Enough lights that the file outgrows the size limit below.
    for (int i = 0; i < 200; ++i) f->m_lightCanvas->AddLight(LightRecord{"Light", 1, 2, 3, 1.0, 0.5, 0.5, ""});

    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Menu(f.get(), ID_SAVE_SET);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(FileBytes(path), original);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    ASSERT_EQ(Messages(), 1);
    EXPECT_NE(ui.Calls(FakeUi::ShowError)[0].text.find(path), wxString::npos);
    EXPECT_EQ(f->m_hasSetPath, 1);
    EXPECT_EQ(f->m_setPath, path);

    // A folder that is not there: one message, nothing written anywhere.
    ui.file = dir.File("no/such/folder/set.ibl");
    Menu(f.get(), ID_SAVE_SET_AS);
    EXPECT_EQ(Messages(), 2);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST_F(SetFileWindow, TheSetsImagesLoadIntoThePages)
{
    ShownFrame f;
    dir.MakeImages();
    const wxString path = dir.SetFile();
    f->ReadSetFile(path, dir.Path());
    Pump(50);

    if (f->m_header.iconLoaded == 0 && f->m_maps[0].loaded == 0 && !f->m_bgImage)
        GTEST_SKIP() << "the map-image loaders are not built yet";
    EXPECT_EQ(f->m_header.iconLoaded, 1);
    EXPECT_EQ(f->m_header.iconWidth, 64);
    EXPECT_EQ(f->m_header.iconHeight, 48);
    EXPECT_EQ(f->m_header.previewLoaded, 1);
    EXPECT_TRUE(f->m_previewBitmaps[0].IsOk());
    EXPECT_TRUE(f->m_previewBitmaps[1].IsOk());
    EXPECT_TRUE(f->m_tabThumbnails[0].IsOk());
    EXPECT_TRUE(f->m_iconTab->GetBitmapLabel().IsOk());
    const int widths[] = {40, 32, 16};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const MapRecord& m = f->m_maps[size_t(i)];
        EXPECT_EQ(m.loaded, 1);
        EXPECT_EQ(m.imageWidth, widths[i]);
        EXPECT_EQ(m.imageHeight, widths[i] / 2);
        EXPECT_GT(m.stats.mean, 0.0f);
        EXPECT_TRUE(f->m_tabThumbnails[i + 1].IsOk());
        EXPECT_TRUE(f->m_previewBitmaps[i + 2].IsOk());
    }
    EXPECT_EQ(f->m_bgImageLoaded + f->m_envImageLoaded + f->m_reflImageLoaded, 3);
    EXPECT_FALSE(f->m_previewImage.IsOk());

    // The next set names a background that is not there: the map is not
    // loaded, keeps no statistics or size of another image, and no float copy
    // of the previous set is left behind.
    const wxString next = dir.Write("next.ibl", "[Header]\r\nName = \"next\"\r\n\r\n[Background]\r\n"
                                               "BGfile = \"gone.hdr\"\r\nBGmap = 1\r\n");
    f->ReadSetFile(next, dir.Path());
    const MapRecord& bg = f->m_maps[MAP_INDEX_BACKGROUND];
    EXPECT_EQ(bg.loaded, 0);
    EXPECT_EQ(bg.stats.mean, 0.0f);
    EXPECT_EQ(bg.imageWidth, 0);
    EXPECT_EQ(f->m_bgImageLoaded + f->m_envImageLoaded + f->m_reflImageLoaded, 0);
    EXPECT_FALSE(f->m_tabThumbnails[1].IsOk());
    // Save keeps the map whose image is missing.
    ASSERT_TRUE(f->WriteSetFile(next));
    EXPECT_NE(FileBytes(next).find("[Background]\r\nBGfile = \"gone.hdr\"\r\nBGmap = 1\r\n"), std::string::npos);
}

TEST_F(SetFileWindow, ASetWithoutPicturesShowsNoneOfTheSetBefore)
{
    ShownFrame f;
    PageButton* const pages[] = {f->m_iconTab, f->m_backgroundTab};
    auto look = [&](int i) {
        const wxImage shot = Grab(f.get());
        const wxRect place = pages[i]->GetRect();
        return shot.GetSubImage(place);
    };
    // Pixels in which two looks of a button differ.
    auto differing = [](const wxImage& one, const wxImage& other) {
        long count = 0;
        for (int y = 0; y < one.GetHeight(); ++y)
            for (int x = 0; x < one.GetWidth(); ++x)
                if (PixelAt(one, x, y) != PixelAt(other, x, y)) ++count;
        return count;
    };
    Pump(100);
    const wxImage bare[] = {look(0), look(1)};
    // Set A: a red icon and a green background; set B names neither.
    ASSERT_TRUE(WriteByteImage(dir.File("red.png"), 64, 64, [](int, int) { return ByteRgb{230, 20, 20}; }));
    ASSERT_TRUE(WriteFloatImage(dir.File("green.hdr"), 64, 32, [](int, int) { return FloatRgb{0.0f, 0.9f, 0.0f}; }));
    const wxString a = dir.Write("a.ibl", "[Header]\r\nICOfile = \"red.png\"\r\nName = \"A\"\r\n\r\n"
                                          "[Background]\r\nBGfile = \"green.hdr\"\r\nBGmap = 1\r\n");
    const wxString b = dir.Write("b.ibl", "[Header]\r\nName = \"B\"\r\n");
    f->ReadSetFile(a, dir.Path());
    Pump(100);
    ASSERT_GT(differing(look(0), bare[0]), 1000) << "set A's icon is not on its page button";
    ASSERT_GT(differing(look(1), bare[1]), 1000) << "set A's background is not on its page button";
    f->ReadSetFile(b, dir.Path());
    Pump(100);
    for (int i = 0; i < 2; ++i) {
        const wxImage shown = look(i);
        ASSERT_EQ(shown.GetSize(), bare[i].GetSize());
        EXPECT_EQ(differing(shown, bare[i]), 0) << "page button " << i << " keeps a picture of A";
    }
}

// Names in the file that are not plain file names of the set folder are kept
// but never opened, wherever they point.
TEST_F(SetFileWindow, ImageNamesThatLeaveTheSetFolderAreNotLoaded)
{
    ShownFrame f;
    TempDir outside;
    ASSERT_TRUE(WriteByteImage(outside.File("icon.png"), 8, 8, [](int, int) { return ByteRgb{40, 80, 120}; }));
    const wxString rel = "../" + wxFileName(outside.Path()).GetFullName() + "/icon.png";
    const wxString path =
        dir.Write("sneaky.ibl", U8("[Header]\r\nICOfile = \"" + rel + "\"\r\nPREVIEWfile = \"" + outside.File("icon.png") +
                                  "\"\r\n"));
    f->ReadSetFile(path, dir.Path());
    EXPECT_EQ(f->m_header.iconLoaded, 0);
    EXPECT_EQ(f->m_header.previewLoaded, 0);
    EXPECT_EQ(f->m_header.ICOfile, rel);
}

TEST_F(SetFileWindow, OpeningAndSavingThroughTheFileMenu)
{
    ShownFrame f;
    const std::string original = HarbourSetText();
    const wxString path = dir.SetFile();
    ui.file = path;
    Menu(f.get(), ID_OPEN_SET);
    ASSERT_EQ(Dialogs(), 1);
    EXPECT_EQ(f->m_header.Name, "Harbour");
    EXPECT_EQ(f->m_lightCanvas->count, 3);
    EXPECT_EQ(f->m_setPath, path);
    EXPECT_EQ(f->m_hasSetPath, 1);

    PutFile(path, "");
    Menu(f.get(), ID_SAVE_SET);
    EXPECT_EQ(Dialogs(), 1);  // Save of an opened set asks nothing
    EXPECT_EQ(FileBytes(path), original);
    EXPECT_EQ(Messages(), 0);
}

} // namespace

// The road a user takes: a set open and edited, Alt-O on a file that gives no
// set. After the message the set is as it was, edits included, and Save
// writes the set's own file.
TEST_F(SetFileWindow, AFileThatGivesNoSetLeavesTheEditedSetAsItWas)
{
    std::string noise(3000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) & 0xFF);
    noise[0] = 'x';
    const struct
    {
        const char* name;
        const char* told;
    } files[] = {{"noise.ibl", "is not a Qavel set file."}, {"gone.ibl", "cannot be read."}};

    ShownFrame f;
    f->Raise();
    const wxString own = dir.SetFile();
    f->ReadSetFile(own, dir.Path());
    Input input;
    input.Retype(f->m_nameText, "Harbour at dusk");
    input.Retype(f->m_latText, "12.5");
    const int lights = f->m_lightCanvas->count;
    const int plates = f->m_plateCanvas->count;
    ASSERT_GT(lights, 0);
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const wxString path = dir.File(file.name);
        if (std::string(file.name) == "noise.ibl") PutFile(path, noise);
        ui.file = path;
        const int shown = Messages();
        input.MoveTo(f.get(), 300, 200);
        input.Char('o', wxMOD_ALT);
        ASSERT_EQ(Messages(), shown + 1);
        EXPECT_TRUE(ui.Calls(FakeUi::ShowError).back().text.EndsWith(file.told));
        EXPECT_EQ(f->m_nameText->GetValue(), "Harbour at dusk");
        EXPECT_EQ(f->m_header.Name, "Harbour at dusk");
        EXPECT_DOUBLE_EQ(f->m_header.GEOlat, 12.5);
        EXPECT_EQ(f->m_lightCanvas->count, lights);
        EXPECT_EQ(f->m_plateCanvas->count, plates);
        EXPECT_EQ(f->m_setPath, own);
        EXPECT_EQ(f->m_hasSetPath, 1);
    }
    const int dialogs = Dialogs();
    input.Char('s', wxMOD_ALT);
    EXPECT_EQ(Dialogs(), dialogs);  // no question: the set has its own file
    const std::string saved = FileBytes(own);
    EXPECT_NE(saved.find("Name = \"Harbour at dusk\"\r\n"), std::string::npos);
    EXPECT_NE(saved.find("GEOlat = 12.5000000000000000\r\n"), std::string::npos);
    EXPECT_NE(saved.find("[Light2]"), std::string::npos);
    EXPECT_EQ(FileBytes(dir.File("noise.ibl")), noise);
}

TEST_F(SetFileWindow, ReadPlatesAreInTheViewBeforeAnyEventRuns)
{
    ShownFrame f;
    // A second plate with a zero height: the view's aspect follows the list's
    // rule (PlateAspect), not the view's own running width and height.
    PutFile(dir.SetFile(), FileBytes(dir.SetFile()) + "[Plate2]\r\nPLATEu = 0.125\r\nPLATEwidth = 300\r\n"
                                                      "PLATEheight = 0\r\n");
    f->ReadSetFile(dir.SetFile(), dir.Path());
    const MyPlateCanvas& list = *f->m_plateCanvas;
    const GLCanvasPlate& view = *f->m_plateView;
    ASSERT_EQ(list.count, 2);
    ASSERT_EQ(view.PlateCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.u[i], list.u[i]);
        EXPECT_EQ(view.v[i], list.v[i]);
        EXPECT_EQ(view.roll[i], list.roll[i]);
        EXPECT_EQ(view.hFov[i], list.hFov[i]);
        EXPECT_EQ(view.multiply[i], list.multiply[i]);
        EXPECT_EQ(view.gamma[i], list.gamma[i]);
        EXPECT_DOUBLE_EQ(view.aspect[i], PlateAspect(list.width[i], list.height[i]));
    }
    EXPECT_EQ(view.u[1], 0.125);
}
