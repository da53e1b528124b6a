// Reading a set's images: a file named by several pages is decoded once and
// each page keeps its own float copy; the window shows which file it reads
// and a bar meanwhile; a set on the command line is read in a window already
// shown.
#include "editor/App.h"
#include "editor/MainFrame.h"
#include "imaging/ImageFiles.h"
#include "imaging/MapFileImages.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/ImageReadCounter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "settings/ConfigValues.h"
#include "widgets/ProgressBar.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <cstring>
#include <random>
#include <string>

using testsupport::TempDir;
using SetImagesRead = testsupport::SkinnedTest;

namespace {

// A w x h float sky with noise, saved as OpenEXR; its size in bytes.
long long PutSky(const wxString& path, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(0.0f, 0.5f);
    ImagePtr sky(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y) {
        FIRGBF* p = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(sky.get(), y));
        for (int x = 0; x < w; ++x) p[x] = FIRGBF{noise(rng), 0.3f + noise(rng), 0.6f};
    }
    const std::string narrow(path.fn_str());
    EXPECT_TRUE(SaveImage(sky.get(), narrow, FIF_EXR));
    return static_cast<long long>(wxFileName::GetSize(path).GetValue());
}

std::string SetNaming(const std::string& icon, const std::string& bg, const std::string& env, const std::string& refl)
{
    return "[Header]\r\nICOfile = \"" + icon + "\"\r\nName = \"Sky\"\r\nPREVIEWfile = \"" + icon +
           "\"\r\n\r\n[Background]\r\nBGfile = \"" + bg + "\"\r\nBGmap = 1\r\n\r\n[Enviroment]\r\nEVfile = \"" + env +
           "\"\r\nEVmap = 1\r\nEVmulti = 1.0\r\nEVgamma = 1.0\r\n\r\n[Reflection]\r\nREFfile = \"" + refl +
           "\"\r\nREFmap = 1\r\nREFmulti = 1.0\r\nREFgamma = 1.0\r\n";
}

} // namespace

TEST_F(SetImagesRead, AFileNamedByEveryPageIsDecodedOnce)
{
    InitImageFileIO();
    TempDir dir;
    const long long size = PutSky(dir.File("sky.exr"), 320, 160, 3);
    testsupport::PutFile(dir.File("set.ibl"), SetNaming("sky.exr", "sky.exr", "sky.exr", "sky.exr"));
    testsupport::ShownFrame f;

    testsupport::ImageReadCounter counter;
    f->ReadSetFile(dir.File("set.ibl"), dir.Path());
    EXPECT_EQ(counter.decodesOf(size), 1);

    EXPECT_EQ(f->m_header.iconLoaded, 1);
    EXPECT_EQ(f->m_header.previewLoaded, 1);
    EXPECT_EQ(f->m_header.iconWidth, 320);
    for (const MapRecord& map : f->m_maps) {
        EXPECT_EQ(map.loaded, 1);
        EXPECT_EQ(map.imageWidth, 320);
        EXPECT_EQ(map.imageHeight, 160);
        EXPECT_EQ(map.stats.mean, f->m_maps[0].stats.mean);
        EXPECT_GT(map.stats.mean, 0.0f);
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(f->m_tabThumbnails[i].IsOk()) << i;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(f->m_previewBitmaps[i].IsOk()) << i;
    // Each page works on a float copy of its own.
    ASSERT_TRUE(f->m_bgImage && f->m_envImage && f->m_reflImage);
    EXPECT_NE(f->m_bgImage.get(), f->m_envImage.get());
    EXPECT_NE(f->m_envImage.get(), f->m_reflImage.get());
    EXPECT_EQ(FreeImage_GetWidth(f->m_envImage.get()), 320u);
}

TEST_F(SetImagesRead, TheWindowShowsWhichFileItReadsAndABar)
{
    InitImageFileIO();
    TempDir dir;
    PutSky(dir.File("a.exr"), 512, 256, 1);
    PutSky(dir.File("b.exr"), 512, 256, 2);
    PutSky(dir.File("c.exr"), 512, 256, 3);
    testsupport::PutFile(dir.File("set.ibl"), SetNaming("a.exr", "a.exr", "b.exr", "c.exr"));
    testsupport::ShownFrame f;

    struct Seen
    {
        wxString label;
        double percent;
        bool labelShown, barShown;
        wxColour barPixel;
        int labelInk;  // pixels of the label's place not in the window's background
    };
    std::vector<Seen> seen;
    std::vector<wxString> faults;
    bool layoutChecked = false;
    MyFrame* frame = f.get();
    f->readProgressObserver = [&](const wxString& label, double percent) {
        const wxImage shot = testsupport::Grab(frame);
        const wxPoint bar = frame->m_readBar->GetPosition();
        const wxRect text = frame->m_readLabel->GetRect();
        int ink = 0;
        for (int y = text.y; y < text.GetBottom(); ++y)
            for (int x = text.x; x < text.GetRight(); ++x) ink += testsupport::PixelAt(shot, x, y) != g_colourScheme.Cbg;
        // The label and the bar lie over no other control (the title beside them).
        if (percent > 50.0 && !layoutChecked) {
            faults = testsupport::LayoutFaults(frame);
            layoutChecked = true;
        }
        seen.push_back({label, percent, !frame->m_readLabel->GetLabel().empty(), frame->m_readBar->IsShown(),
                        testsupport::PixelAt(shot, bar.x + 1, bar.y + 4), ink});
    };
    f->ReadSetFile(dir.File("set.ibl"), dir.Path());
    f->readProgressObserver = nullptr;

    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(layoutChecked);
    for (const wxString& fault : faults) ADD_FAILURE() << fault;
    std::vector<wxString> labels;
    for (const Seen& s : seen)
        if (labels.empty() || labels.back() != s.label) labels.push_back(s.label);
    EXPECT_EQ(labels, (std::vector<wxString>{"Loading a.exr (icon, preview, background)",
                                             "Loading b.exr (environment)", "Loading c.exr (reflection)"}));
    bool barDrawn = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].labelShown && seen[i].barShown) << i;
        EXPECT_GT(seen[i].labelInk, 20) << i;
        if (i > 0) {
            EXPECT_GE(seen[i].percent, seen[i - 1].percent) << i;
        }
        if (seen[i].percent >= 1.0 && seen[i].barPixel == wxColour(120, 160, 200)) barDrawn = true;
    }
    EXPECT_TRUE(barDrawn);
    EXPECT_DOUBLE_EQ(seen.back().percent, 100.0);
    // Once read, the label and the bar are gone.
    EXPECT_TRUE(f->m_readLabel->GetLabel().empty());
    EXPECT_FALSE(f->m_readBar->IsShown());
    for (const MapRecord& map : f->m_maps) EXPECT_EQ(map.loaded, 1);
}

// Three OpenEXR maps, sized from their headers, are read side by side: each
// page holds what a read of its file alone gives.
TEST_F(SetImagesRead, MapsReadSideBySideEqualThoseReadOneByOne)
{
    InitImageFileIO();
    TempDir dir;
    const char* names[] = {"a.exr", "b.exr", "c.exr"};
    for (unsigned i = 0; i < 3; ++i) PutSky(dir.File(names[i]), 600 + 40 * i, 300 + 20 * i, 7 + i);
    testsupport::PutFile(dir.File("set.ibl"), SetNaming("a.exr", "a.exr", "b.exr", "c.exr"));
    testsupport::ShownFrame f;
    f->ReadSetFile(dir.File("set.ibl"), dir.Path());

    FIBITMAP* pages[] = {f->m_bgImage.get(), f->m_envImage.get(), f->m_reflImage.get()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const MapFileImages alone = ReadMapFile(std::string(dir.File(names[i]).fn_str()));
        ASSERT_TRUE(alone.decoded && alone.hasStats);
        const MapRecord& map = f->m_maps[i];
        EXPECT_EQ(map.loaded, 1);
        EXPECT_EQ(map.imageWidth, alone.width);
        EXPECT_EQ(map.stats.mean, alone.stats.mean);
        EXPECT_EQ(map.stats.maximum, alone.stats.maximum);
        EXPECT_EQ(map.stats.peakU, alone.stats.peakU);
        ASSERT_TRUE(pages[i]);
        FIBITMAP* preview = alone.preview.get();
        ASSERT_EQ(FreeImage_GetWidth(pages[i]), FreeImage_GetWidth(preview));
        ASSERT_EQ(FreeImage_GetHeight(pages[i]), FreeImage_GetHeight(preview));
        for (unsigned y = 0; y < FreeImage_GetHeight(preview); ++y)
            ASSERT_EQ(0, std::memcmp(FreeImage_GetScanLine(pages[i], y), FreeImage_GetScanLine(preview, y),
                                     FreeImage_GetLine(preview)))
                << y;
    }
}

namespace {

// Watches the set read of start-up from the step before the command line.
class ReadWatcher : public StartupObserver
{
public:
    void AfterStep(StartupStep step, MyFrame* frame) override
    {
        if (step != StartupStep::FIRST_REFRESH || !frame) return;
        frame->readProgressObserver = [this, frame](const wxString&, double) {
            shownWhileReading.push_back(frame->IsShown());
        };
    }
    std::vector<bool> shownWhileReading;
};

} // namespace

TEST_F(SetImagesRead, ASetOnTheCommandLineIsReadInTheShownWindow)
{
    InitImageFileIO();
    TempDir dir;
    PutSky(dir.File("sky.exr"), 64, 32, 4);
    // A configuration file, so that start-up opens no configuration dialog.
    testsupport::PutFile(dir.File("lT.ini"), "");
    testsupport::PutFile(dir.File("set.ibl"), SetNaming("sky.exr", "sky.exr", "sky.exr", "sky.exr"));
    ReadWatcher watcher;
    MyFrame* frame = nullptr;
    {
        wxLogNull quiet;
        frame = RunStartup(dir.Path(), {dir.File("lanterra"), dir.File("set.ibl")}, &watcher);
    }
    ASSERT_TRUE(frame);
    frame->readProgressObserver = nullptr;
    EXPECT_FALSE(watcher.shownWhileReading.empty());
    for (bool shown : watcher.shownWhileReading) EXPECT_TRUE(shown);
    EXPECT_EQ(frame->m_maps[0].loaded, 1);
    // A field has the focus: what the user types is not lost.
    testsupport::Pump(100);
    wxWindow* focus = wxWindow::FindFocus();
    auto* field = dynamic_cast<wxTextCtrl*>(focus);
    ASSERT_NE(field, nullptr) << (focus ? wxString(focus->GetClassInfo()->GetClassName()) : wxString("no focus"));
    EXPECT_EQ(wxGetTopLevelParent(field), frame);
    testsupport::Input input;
    input.MoveTo(frame, 300, 10);
    input.Type("q");
    EXPECT_TRUE(field->GetValue().Contains("q")) << field->GetValue();
    frame->Destroy();
    testsupport::Pump(20);
}

// A close during the read is asked at the read's next step, not once the
// read has ended (it may never end): Yes ends the program there; No lets the
// read go on, and nothing is asked again after it. Another close while the
// question is open is the same request.
TEST_F(SetImagesRead, ACloseDuringTheReadIsAskedWhileItRuns)
{
    InitImageFileIO();
    TempDir dir;
    PutSky(dir.File("a.exr"), 256, 128, 1);
    PutSky(dir.File("b.exr"), 256, 128, 2);
    PutSky(dir.File("c.exr"), 256, 128, 3);
    testsupport::PutFile(dir.File("set.ibl"), SetNaming("a.exr", "a.exr", "b.exr", "c.exr"));
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        testsupport::ShownFrame f;
        MyFrame* frame = f.get();
        int steps = 0, ended = 0;
        std::vector<int> askedAt;
        testsupport::FakeUi ui;
        ui.services.askYesNo = [&](wxWindow* parent, const wxString& question) {
            EXPECT_EQ(parent, frame);
            EXPECT_EQ(question, "Really Quit ?");
            askedAt.push_back(steps);
            frame->Close();
            testsupport::Pump(20);
            return yes;
        };
        ui.Install();
        frame->endProgram = [&] { ++ended; };
        frame->readProgressObserver = [&](const wxString&, double) {
            if (++steps == 1) frame->Close();
        };
        frame->ReadSetFile(dir.File("set.ibl"), dir.Path());
        testsupport::Pump(200);
        frame->readProgressObserver = nullptr;
        EXPECT_EQ(askedAt, std::vector<int>{1}) << "asked once, at the step after the close";
        EXPECT_GT(steps, 1) << "the read went on after the question";
        EXPECT_EQ(ended, yes ? 1 : 0);
        ASSERT_TRUE(f.get()) << "the window stays until the program ends";
        for (const MapRecord& map : frame->m_maps) EXPECT_EQ(map.loaded, 1);
    }
}
