// The plate list's data: thumbnails made from small images, the sixteen
// arrays under add, setters, removal and reset, and the rows it paints.
#include "imaging/ImageHandle.h"
#include "lights/PlateList.h"
#include "settings/ConfigValues.h"
#include "tests/support/FakeUi.h"
#include "tests/support/Widgets.h"
#include "tests/support/TestSupport.h"
#include "views3d/PlateView.h"
#include "widgets/Checkbox.h"
#include "widgets/CommandIds.h"
#include "widgets/PushButtons.h"
#include "widgets/Slider.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filefn.h>

#include <functional>

using namespace testsupport;

namespace {

// A 24-bit image whose upper half (as seen) is `top` and lower half `bottom`.
ImagePtr TwoBands(int w, int h, RGBQUAD top, RGBQUAD bottom)
{
    ImagePtr dib(FreeImage_Allocate(w, h, 24));
    for (int y = 0; y < h; ++y) {
        BYTE* row = FreeImage_GetScanLine(dib.get(), y);
        // Scan line 0 is the bottom row.
        const RGBQUAD& c = y >= h / 2 ? top : bottom;
        for (int x = 0; x < w; ++x) {
            row[3 * x + FI_RGBA_RED] = c.rgbRed;
            row[3 * x + FI_RGBA_GREEN] = c.rgbGreen;
            row[3 * x + FI_RGBA_BLUE] = c.rgbBlue;
        }
    }
    return dib;
}

RGBQUAD Rgb(int r, int g, int b)
{
    RGBQUAD q{};
    q.rgbRed = BYTE(r);
    q.rgbGreen = BYTE(g);
    q.rgbBlue = BYTE(b);
    return q;
}

wxColour At(const wxImage& image, int x, int y) { return PixelAt(image, x, y); }

void SavePng(FIBITMAP* dib, const wxString& path) { ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib, path.fn_str())); }

int OpenFileCount()
{
    wxDir dir("/proc/self/fd");
    int n = 0;
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name)) ++n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- thumbnails

TEST(PlateThumbnail, SitsTopLeftOnBlackInItsOwnColours)
{
    ImagePtr wide = TwoBands(200, 100, Rgb(200, 20, 10), Rgb(10, 180, 30));
    const wxImage t = MakeSquareThumbImage(wide.get(), 128);
    ASSERT_TRUE(t.IsOk());
    EXPECT_EQ(t.GetWidth(), 128);
    EXPECT_EQ(t.GetHeight(), 128);
    EXPECT_EQ(At(t, 5, 5), wxColour(200, 20, 10));      // the upper band stays on top
    EXPECT_EQ(At(t, 127, 20), wxColour(200, 20, 10));
    EXPECT_EQ(At(t, 5, 60), wxColour(10, 180, 30));
    EXPECT_EQ(At(t, 5, 64), wxColour(0, 0, 0));         // rows 64..127 black
    EXPECT_EQ(At(t, 127, 127), wxColour(0, 0, 0));

    // 8-bit grey comes back as grey RGB.
    ImagePtr grey(FreeImage_Allocate(200, 100, 8));
    RGBQUAD* palette = FreeImage_GetPalette(grey.get());
    for (int i = 0; i < 256; ++i) palette[i] = Rgb(i, i, i);
    for (int y = 0; y < 100; ++y) memset(FreeImage_GetScanLine(grey.get(), y), 100, 200);
    const wxImage g = MakeSquareThumbImage(grey.get(), 128);
    ASSERT_TRUE(g.IsOk());
    EXPECT_EQ(At(g, 60, 30), wxColour(100, 100, 100));
    EXPECT_EQ(At(g, 60, 100), wxColour(0, 0, 0));

    // Float RGB is brought to bytes, channels in order; a tall image fills
    // the left columns.
    ImagePtr hdr(FreeImage_AllocateT(FIT_RGBF, 100, 200));
    for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(hdr.get(), y));
        for (int x = 0; x < 100; ++x) row[x] = FIRGBF{0.8f, 0.3f, 0.05f};
    }
    const wxImage f = MakeSquareThumbImage(hdr.get(), 128);
    ASSERT_TRUE(f.IsOk());
    const wxColour c = At(f, 30, 60);
    EXPECT_GT(c.Red(), c.Green());
    EXPECT_GT(c.Green(), c.Blue());
    EXPECT_EQ(At(f, 100, 60), wxColour(0, 0, 0));

    EXPECT_FALSE(MakeSquareThumbImage(nullptr, 128).IsOk());
    EXPECT_FALSE(MakeSquareThumbImage(wide.get(), 0).IsOk());
}

TEST(PlateThumbnail, FilesThatCannotBeReadGiveAnEmptyBitmapAndStayClosed)
{
    TempDir dir;
    ImagePtr wide = TwoBands(200, 100, Rgb(200, 20, 10), Rgb(10, 180, 30));
    SavePng(wide.get(), dir.File("plate.png"));
    const wxBitmap good = MyPlateCanvas::MakeSquareThumb(dir.File("plate.png"), 128);
    ASSERT_TRUE(good.IsOk());
    EXPECT_EQ(good.GetSize(), wxSize(128, 128));

    wxFFile(dir.File("garbage.png"), "wb").Write(wxString("not an image at all"));
    wxFFile(dir.File("empty.jpg"), "wb").Close();
    const int before = OpenFileCount();
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(MyPlateCanvas::MakeSquareThumb(dir.File("garbage.png"), 128).IsOk());
        EXPECT_FALSE(MyPlateCanvas::MakeSquareThumb(dir.File("empty.jpg"), 128).IsOk());
        EXPECT_FALSE(MyPlateCanvas::MakeSquareThumb(dir.File("missing.png"), 128).IsOk());
        EXPECT_FALSE(MyPlateCanvas::MakeSquareThumb(dir.Path(), 128).IsOk());
    }
    EXPECT_EQ(OpenFileCount(), before);
}

// ---------------------------------------------------------------- the list

namespace {
struct PlateListTest : ::testing::Test
{
    TestFrame frame;
    MyPlateCanvas* list = nullptr;

    void SetUp() override
    {
        list = new MyPlateCanvas(frame.get(), wxID_ANY, wxPoint(10, 10), wxSize(450, 400), wxBORDER_NONE);
        list->SetForegroundColour(g_colourScheme.Cfg);
        list->SetBackgroundColour(g_colourScheme.Cbg);
        Pump(60);
        frame.ClearLog();
    }

    int Posted()
    {
        Pump(40);
        const int n = frame.Count(ID_PLATES_CHANGED);
        frame.ClearLog();
        return n;
    }

    void ExpectArraysHold(size_t n)
    {
        EXPECT_EQ(size_t(list->count), n);
        for (size_t size : {list->files.size(), list->thumbs.size(), list->comments.size(), list->previews.size(),
                            list->roll.size(), list->u.size(), list->v.size(), list->hFov.size(),
                            list->realHFov.size(), list->aspect.size(), list->multiply.size(), list->gamma.size(),
                            list->camHeight.size(), list->distance.size(), list->width.size(),
                            list->height.size(), list->thumbBitmaps.size()})
            EXPECT_EQ(size, n);
    }

    // Plate k gets values made from k in every field.
    void Fill(int k)
    {
        list->SetCurrentFile(wxString::Format("f%d", k));
        list->SetCurrentPreview(wxString::Format("p%d", k));
        list->SetCurrentComment(wxString::Format("c%d", k));
        list->SetCurrentU(0.1 * k);
        list->SetCurrentV(0.2 * k);
        list->SetCurrentRoll(k);
        list->SetCurrentHFov(10.0 * k);
        list->SetCurrentRealHFov(11.0 * k);
        list->SetCurrentMultiply(2.0 * k);
        list->SetCurrentGamma(3.0 * k);
        list->SetCurrentDistance(4.0 * k);
        list->SetCurrentWidth(100 * k);
        list->SetCurrentHeight(50 * k);
        list->camHeight[list->current] = 5.0 * k;
        list->aspect[list->current] = 0.01 * k;
        list->thumbs[list->current] = wxString::Format("t%d", k);
    }

    void ExpectPlate(int i, int k)
    {
        EXPECT_EQ(list->files[i], wxString::Format("f%d", k)) << i;
        EXPECT_EQ(list->thumbs[i], wxString::Format("t%d", k)) << i;
        EXPECT_EQ(list->previews[i], wxString::Format("p%d", k)) << i;
        EXPECT_EQ(list->comments[i], wxString::Format("c%d", k)) << i;
        EXPECT_DOUBLE_EQ(list->u[i], 0.1 * k) << i;
        EXPECT_DOUBLE_EQ(list->v[i], 0.2 * k) << i;
        EXPECT_DOUBLE_EQ(list->roll[i], k) << i;
        EXPECT_DOUBLE_EQ(list->hFov[i], 10.0 * k) << i;
        EXPECT_DOUBLE_EQ(list->realHFov[i], 11.0 * k) << i;
        EXPECT_DOUBLE_EQ(list->multiply[i], 2.0 * k) << i;
        EXPECT_DOUBLE_EQ(list->gamma[i], 3.0 * k) << i;
        EXPECT_DOUBLE_EQ(list->distance[i], 4.0 * k) << i;
        EXPECT_DOUBLE_EQ(list->camHeight[i], 5.0 * k) << i;
        EXPECT_DOUBLE_EQ(list->aspect[i], 0.01 * k) << i;
        EXPECT_EQ(list->width[i], 100 * k) << i;
        EXPECT_EQ(list->height[i], 50 * k) << i;
    }
};
} // namespace

TEST_F(PlateListTest, StartsEmptyWithOnlyTheAddBar)
{
    ExpectArraysHold(0);
    // No row is open and no editor shows; the "Add BGPlate" bar is all there is.
    EXPECT_EQ(list->selection, -1);
    for (int which = 0; which < PE_COUNT; ++which) EXPECT_FALSE(list->Editor(which)->IsShown()) << which;
    list->Refresh();
    Pump(100);
    const wxImage shown = Grab(list);
    EXPECT_EQ(PixelAt(shown, 200, 10), g_colourScheme.CE1bg);
    EXPECT_EQ(PixelAt(shown, 200, 40), g_colourScheme.Cbg);
}

TEST_F(PlateListTest, AddPlateTakesTheRecordAndTheListsDefaults)
{
    PlateRecord r;
    r.file = "a.jpg";
    r.thumbnail = "a_t.jpg";
    r.preview = "a_p.jpg";
    r.roll = 5;
    r.u = 0.25;
    r.v = 0.75;
    r.hFov = 45;
    r.distance = 3;
    r.comment = "c";
    list->AddPlate(r);
    ExpectArraysHold(1);
    EXPECT_EQ(list->current, 0);
    EXPECT_EQ(list->files[0], "a.jpg");
    EXPECT_EQ(list->thumbs[0], "a_t.jpg");
    EXPECT_EQ(list->previews[0], "a_p.jpg");
    EXPECT_EQ(list->comments[0], "c");
    EXPECT_DOUBLE_EQ(list->roll[0], 5);
    EXPECT_DOUBLE_EQ(list->u[0], 0.25);
    EXPECT_DOUBLE_EQ(list->v[0], 0.75);
    EXPECT_DOUBLE_EQ(list->hFov[0], 45);
    EXPECT_DOUBLE_EQ(list->realHFov[0], 45);
    EXPECT_DOUBLE_EQ(list->distance[0], 3);
    EXPECT_DOUBLE_EQ(list->aspect[0], 0.5);
    EXPECT_DOUBLE_EQ(list->multiply[0], 1.0);
    EXPECT_DOUBLE_EQ(list->gamma[0], 1.0);
    EXPECT_DOUBLE_EQ(list->camHeight[0], 0.0);
    EXPECT_EQ(list->width[0], 1);
    EXPECT_EQ(list->height[0], 0);
    EXPECT_FALSE(list->thumbBitmaps[0].IsOk());
    EXPECT_EQ(Posted(), 1);

    list->AddPlate(PlateRecord());
    EXPECT_EQ(list->current, 1);
    ExpectArraysHold(2);
}

TEST_F(PlateListTest, SettersWriteTheCurrentPlateAndOnlyTextsPost)
{
    list->AddPlate(PlateRecord());
    list->AddPlate(PlateRecord());
    Posted();
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::function<bool()> written;
        int posts;
    };
    const Case cases[] = {
        {"u", [&] { list->SetCurrentU(0.5); }, [&] { return list->u[1] == 0.5; }, 0},
        {"v", [&] { list->SetCurrentV(0.4); }, [&] { return list->v[1] == 0.4; }, 0},
        {"roll", [&] { list->SetCurrentRoll(-30); }, [&] { return list->roll[1] == -30; }, 0},
        {"hfov", [&] { list->SetCurrentHFov(60); }, [&] { return list->hFov[1] == 60; }, 0},
        {"realhfov", [&] { list->SetCurrentRealHFov(65); }, [&] { return list->realHFov[1] == 65; }, 0},
        {"multi", [&] { list->SetCurrentMultiply(1.5); }, [&] { return list->multiply[1] == 1.5; }, 0},
        {"gamma", [&] { list->SetCurrentGamma(2.2); }, [&] { return list->gamma[1] == 2.2; }, 0},
        {"distance", [&] { list->SetCurrentDistance(7); }, [&] { return list->distance[1] == 7; }, 0},
        {"width", [&] { list->SetCurrentWidth(3000); }, [&] { return list->width[1] == 3000; }, 0},
        {"height", [&] { list->SetCurrentHeight(2000); }, [&] { return list->height[1] == 2000; }, 0},
        {"file", [&] { list->SetCurrentFile("x.jpg"); }, [&] { return list->files[1] == "x.jpg"; }, 1},
        {"preview", [&] { list->SetCurrentPreview("x_p.jpg"); }, [&] { return list->previews[1] == "x_p.jpg"; }, 1},
        {"comment", [&] { list->SetCurrentComment("note"); }, [&] { return list->comments[1] == "note"; }, 1},
        {"thumb", [&] { list->SetCurrentThumb("missing.png"); }, [&] { return list->thumbs[1] == "missing.png"; }, 1},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_TRUE(c.written()) << c.name;
        EXPECT_EQ(Posted(), c.posts) << c.name;
    }
    // Plate 0 kept the values AddPlate gave it.
    EXPECT_DOUBLE_EQ(list->u[0], 0.0);
    EXPECT_EQ(list->files[0], "");
    EXPECT_EQ(list->width[0], 1);
    EXPECT_FALSE(list->thumbBitmaps[1].IsOk());

    // Without a current plate (before any, or after a reset) nothing is written.
    list->ClearPlates();
    EXPECT_EQ(list->current, 1);
    for (const Case& c : cases) c.set();
    ExpectArraysHold(0);
    EXPECT_EQ(Posted(), 0);
    list->current = -1;
    for (const Case& c : cases) c.set();
    ExpectArraysHold(0);
}

TEST_F(PlateListTest, SetCurrentThumbLoadsFromTheSetFolder)
{
    TempDir dir;
    ImagePtr wide = TwoBands(200, 100, Rgb(200, 20, 10), Rgb(10, 180, 30));
    SavePng(wide.get(), dir.File("thumb.png"));
    list->plateFolder = dir.Path();
    list->AddPlate(PlateRecord());
    list->AddPlate(PlateRecord());
    // The plate import points current at the plate it works on.
    list->current = 0;
    list->SetCurrentThumb("thumb.png");
    EXPECT_EQ(list->thumbs[0], "thumb.png");
    ASSERT_TRUE(list->thumbBitmaps[0].IsOk());
    EXPECT_EQ(list->thumbBitmaps[0].GetSize(), wxSize(128, 128));
    EXPECT_FALSE(list->thumbBitmaps[1].IsOk());

    // The row shows it inside its frame, the picture's lower half black.
    list->Refresh();
    Pump(100);
    const wxImage shown = Grab(list);
    EXPECT_EQ(PixelAt(shown, 12 + 20, 25 + 10), wxColour(200, 20, 10));
    EXPECT_EQ(PixelAt(shown, 12 + 20, 25 + 50), wxColour(10, 180, 30));
    EXPECT_EQ(PixelAt(shown, 12 + 20, 25 + 100), wxColour(0, 0, 0));
    EXPECT_EQ(PixelAt(shown, 12 + 20, 293 + 25 + 10), g_colourScheme.CE1bg);  // plate 1: empty frame

    list->SetCurrentThumb("nothing-here.png");
    EXPECT_EQ(list->thumbs[0], "nothing-here.png");
    EXPECT_FALSE(list->thumbBitmaps[0].IsOk());
}

TEST_F(PlateListTest, RemovingTheMiddlePlateMovesEveryFieldTogether)
{
    TempDir dir;
    ImagePtr wide = TwoBands(200, 100, Rgb(200, 20, 10), Rgb(10, 180, 30));
    SavePng(wide.get(), dir.File("thumb.png"));
    list->plateFolder = dir.Path();
    auto* view = new GLCanvasPlate(frame.get(), wxID_ANY, wxPoint(470, 10), wxSize(100, 50));
    list->plateView = view;
    for (int k = 1; k <= 3; ++k) {
        list->AddPlate(PlateRecord());
        view->AddPlate();
        view->SetPlateU(unsigned(k - 1), 0.1 * k);
        Fill(k);
    }
    list->current = 2;
    list->SetCurrentThumb("thumb.png");
    list->thumbs[2] = "t3";
    Posted();

    list->RemovePlate(1);
    ExpectArraysHold(2);
    ExpectPlate(0, 1);
    ExpectPlate(1, 3);
    EXPECT_FALSE(list->thumbBitmaps[0].IsOk());
    EXPECT_TRUE(list->thumbBitmaps[1].IsOk());
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(list->current, 2);  // not adjusted: the setters now write nothing
    EXPECT_EQ(Posted(), 1);
    // The view loses the same plate.
    ASSERT_EQ(view->PlateCount(), 2u);
    EXPECT_DOUBLE_EQ(view->u[1], 0.3);

    // Outside the list: nothing removed, the rest as for a removal.
    list->selection = 1;
    list->RemovePlate(5);
    list->RemovePlate(-1);
    ExpectArraysHold(2);
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(Posted(), 2);

    list->RemovePlate(0);
    list->RemovePlate(0);
    ExpectArraysHold(0);
    EXPECT_EQ(view->PlateCount(), 0u);
}

TEST_F(PlateListTest, ClearingKeepsTheIndicesAndStartsAfresh)
{
    list->AddPlate(PlateRecord());
    list->AddPlate(PlateRecord());
    list->selection = 1;
    list->moveMode = 1;
    list->ClearPlates();
    ExpectArraysHold(0);
    EXPECT_EQ(list->current, 1);
    EXPECT_EQ(list->selection, 1);
    EXPECT_EQ(list->moveMode, 1);
    Posted();

    PlateRecord r;
    r.hFov = 30;
    list->AddPlate(r);
    ExpectArraysHold(1);
    EXPECT_EQ(list->current, 0);
    EXPECT_DOUBLE_EQ(list->realHFov[0], 30);
    EXPECT_FALSE(list->thumbBitmaps[0].IsOk());
    EXPECT_EQ(Posted(), 1);
}

TEST_F(PlateListTest, RowsAndTheAddButtonFollowTheCount)
{
    list->AddPlate(PlateRecord());
    list->Refresh();
    Pump(100);
    const int w = list->GetClientSize().x;
    const wxImage shown = Grab(list);
    EXPECT_EQ(PixelAt(shown, 160, 100), g_colourScheme.CE1bg);       // the row, between thumbnail and labels
    EXPECT_EQ(PixelAt(shown, 200, 293 + 10), g_colourScheme.CE1bg);  // "Add BGPlate"
    EXPECT_EQ(PixelAt(shown, 200, 293 + 40), g_colourScheme.Cbg);
    EXPECT_EQ(PixelAt(shown, w - 10, 100), g_colourScheme.Cbg);      // right margin

    list->AddPlate(PlateRecord());
    list->AddPlate(PlateRecord());
    list->Refresh();
    Pump(100);
    EXPECT_EQ(list->GetVirtualSize().y, 3 * 293 + 30);
    EXPECT_EQ(list->GetVirtualSize().x, list->GetClientSize().x);
}

// ---------------------------------------------------------------- editing

namespace {
struct PlateEditingTest : PlateListTest
{
    GLCanvasPlate* view = nullptr;
    Input mouse;

    // n plates in the list and the view; plate k has u = 0.25 k.
    void MakePlates(int n)
    {
        view = new GLCanvasPlate(frame.get(), wxID_ANY, wxPoint(470, 10), wxSize(100, 50));
        list->plateView = view;
        for (int k = 0; k < n; ++k) {
            list->AddPlate(PlateRecord());
            view->AddPlate();
            list->SetCurrentU(0.25 * k);
            list->SetCurrentFile(wxString::Format("plate%d.jpg", k));
            view->SetPlateU(unsigned(k), 0.25 * k);
        }
        list->Refresh();
        Pump(80);
        frame.ClearLog();
    }

    // The pointer onto row `row` (away from its spots), which opens it.
    void OpenRow(int row)
    {
        mouse.MoveTo(list, 160, 293 * row + 100 - (row == 0 ? 0 : 1));
        mouse.MoveTo(list, 161, 293 * row + 100);
    }
};
} // namespace

TEST_F(PlateEditingTest, EditorsFollowThePointerAndShowThePlateUnderIt)
{
    MakePlates(2);
    OpenRow(0);
    EXPECT_EQ(list->selection, 0);
    OpenRow(1);
    ASSERT_EQ(list->selection, 1);
    for (int which = 0; which < PE_COUNT; ++which) {
        // A list 450 wide: names and values from x 240, the name column 170 wide, values 60.
        wxRect place = PlateEditorPlace(which, 240, 170, 60);
        EXPECT_EQ(list->Editor(which)->GetPosition(), list->CalcScrolledPosition(wxPoint(place.x, 293 + place.y)))
            << which;
        // The row reaches past the bottom of the list: what lies out of view
        // waits hidden until a scroll brings it in.
        const bool inView = wxRect(list->GetClientSize()).Contains(list->Editor(which)->GetRect());
        EXPECT_EQ(list->Editor(which)->IsShown(), inView) << which;
    }
    EXPECT_EQ(list->uEdit->GetValue(), "0.250000");
    EXPECT_EQ(list->fileEdit->GetValue(), "plate1.jpg");
    EXPECT_DOUBLE_EQ(list->uSlider->value, 0.25);
    // Scrolled to the row, its controls come into view.
    list->Scroll(-1, 29);
    Pump(100);
    for (int which = 0; which < PE_COUNT; ++which)
        EXPECT_EQ(list->Editor(which)->IsShown(),
                  wxRect(list->GetClientSize()).Contains(list->Editor(which)->GetRect()))
            << which;
    ASSERT_TRUE(list->uSlider->IsShown());
    // The marker sits a quarter along the slider's 81-pixel travel: columns
    // 30 to 34 differ from the track (whose colour the theme may shade).
    const wxImage shown = Grab(list->uSlider);
    ASSERT_EQ(shown.GetWidth(), 105);
    const wxColour track = PixelAt(shown, 0, 7);
    std::vector<int> marked;
    for (int x = 0; x < shown.GetWidth(); ++x)
        if (PixelAt(shown, x, 7) != track) marked.push_back(x);
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.front(), 30);
    EXPECT_LE(marked.back(), 34);
    // Filled without a text-changed event: nothing was posted.
    EXPECT_EQ(Posted(), 0);
}

TEST_F(PlateEditingTest, ADoubleClickOnRemoveTakesOnePlate)
{
    MakePlates(3);
    OpenRow(0);
    mouse.DoubleClickAt(list, 20, 10);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->files[0], "plate1.jpg");
    EXPECT_EQ(view->PlateCount(), 2u);
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 1);

    // On the last plate the second half must not add an empty one either.
    list->RemovePlate(1);
    OpenRow(1);
    OpenRow(0);
    // Sent as GTK delivers a double click: down, up, double click, up.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
        SendMouse(list, type, 20, 10);
    Pump(60);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(frame.Count(ID_PLATE_ADDED), 0);
}

TEST_F(PlateEditingTest, TheAddBarAddsOnePlatePerDoubleClickAndOnlyInsideIt)
{
    MakePlates(0);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
        SendMouse(list, type, 100, 10);
    Pump(60);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(frame.Count(ID_PLATE_ADDED), 1);
    // Past the bar's right end or below its 26 pixels: nothing, however pressed.
    frame.ClearLog();
    int x = 0, y = 0;
    list->GetViewStart(&x, &y);
    const int top = 293 - 10 * y;
    for (const wxPoint at : {wxPoint(175, top + 10), wxPoint(100, top + 26)}) {
        SendMouse(list, wxEVT_LEFT_DOWN, at.x, at.y);
        SendMouse(list, wxEVT_LEFT_UP, at.x, at.y);
    }
    Pump(60);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(frame.Count(ID_PLATE_ADDED), 0);
}

TEST_F(PlateEditingTest, NumberFieldsTakeWholeNumbersAndSlidersWriteThem)
{
    MakePlates(2);
    OpenRow(0);
    view->currentPlate = -1;
    list->uEdit->SetValue("0.5x");
    EXPECT_DOUBLE_EQ(list->u[0], 0.0);
    EXPECT_DOUBLE_EQ(view->u[0], 0.0);
    EXPECT_EQ(view->currentPlate, -1);
    list->uEdit->SetValue("0.5");
    EXPECT_DOUBLE_EQ(list->u[0], 0.5);
    EXPECT_DOUBLE_EQ(view->u[0], 0.5);
    EXPECT_EQ(view->currentPlate, 0);
    // Fields the view does not draw make the plate current only.
    view->currentPlate = -1;
    list->distanceEdit->SetValue("12.5");
    EXPECT_DOUBLE_EQ(list->distance[0], 12.5);
    EXPECT_EQ(view->currentPlate, 0);

    // A drag of the roll slider past its right end.
    wxUIActionSimulator sim;
    const wxPoint from = list->rollSlider->ClientToScreen(wxPoint(50, 7));
    sim.MouseMove(from);
    Pump(40);
    sim.MouseDown();
    Pump(40);
    sim.MouseMove(from + wxPoint(40, 0));
    Pump(40);
    sim.MouseMove(from + wxPoint(120, 0));
    Pump(40);
    sim.MouseUp();
    Pump(60);
    EXPECT_EQ(list->rollEdit->GetValue(), "180.000000");
    EXPECT_DOUBLE_EQ(list->roll[0], 180.0);
    EXPECT_DOUBLE_EQ(view->roll[0], 180.0);
    EXPECT_EQ(list->selection, 0);  // the row stayed open through the drag
}

TEST_F(PlateEditingTest, TypingANameStoresItAndTellsTheOwnerAsAnEditOfTheOpenRow)
{
    MakePlates(1);
    OpenRow(0);
    int edits = 0, notices = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        if (e.GetId() != ID_PLATES_CHANGED) return;
        ++notices;
        edits += e.GetInt() == kPlateEditedInRow;
    });
    list->fileEdit->SetFocus();
    list->fileEdit->SetInsertionPointEnd();
    mouse.Type("ab");
    Pump(60);
    EXPECT_EQ(list->files[0], "plate0.jpgab");
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(list->selection, 0);
    // Names the setters write are no edits in the row.
    list->SetCurrentFile("x.jpg");
    Pump(40);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(edits, 2);
}

TEST_F(PlateEditingTest, MoveModeEndsTogetherWithTheViewsEditMode)
{
    MakePlates(3);
    OpenRow(1);
    mouse.ClickAt(list, 137, 293 + 10);
    Pump(60);
    EXPECT_EQ(list->moveMode, 1);
    EXPECT_EQ(list->moveRow, 1);
    EXPECT_EQ(list->selection, -1);
    EXPECT_EQ(view->editMode, 1);
    EXPECT_EQ(view->currentPlate, 1);
    EXPECT_EQ(frame.Count(ID_PICK_POSITION), 1);
    // While on, rows do not open and nothing can be added.
    OpenRow(0);
    EXPECT_EQ(list->selection, -1);

    // The view moves plate 1; the move icon ends the move.
    view->u[1] = 0.7;
    view->v[1] = 0.35;
    mouse.ClickAt(list, 137, 10);
    Pump(60);
    EXPECT_EQ(list->moveMode, 0);
    EXPECT_EQ(list->moveRow, -1);
    EXPECT_EQ(view->editMode, -1);
    EXPECT_EQ(view->currentPlate, -1);
    EXPECT_EQ(frame.Count(ID_PICK_POSITION), 2);  // the owner's pick ends too
    // The moved plate is copied back, not the one added last.
    EXPECT_DOUBLE_EQ(list->u[1], 0.7);
    EXPECT_DOUBLE_EQ(list->v[1], 0.35);
    EXPECT_DOUBLE_EQ(list->u[2], 0.5);

    // A double click on the icon switches it on once.
    OpenRow(0);
    mouse.DoubleClickAt(list, 137, 10);
    Pump(60);
    EXPECT_EQ(list->moveMode, 1);
    EXPECT_EQ(view->currentPlate, 0);
}

TEST_F(PlateEditingTest, RemovingAPlateTakesTheBoxesOfItsRowAtOnce)
{
    MakePlates(1);
    OpenRow(0);
    ASSERT_TRUE(list->applyToMapsBox->IsShown());
    mouse.ClickAt(list, 20, 10);
    Pump(60);
    ASSERT_EQ(list->count, 0);
    // Only the add bar is left; no owner's refresh has come yet.
    EXPECT_FALSE(list->applyToMapsBox->IsShown());
    EXPECT_FALSE(list->applyToPlateBox->IsShown());
    const wxImage shown = Grab(list);
    for (int y : {165, 168, 187, 190})
        for (int x : {30, 60, 100}) EXPECT_EQ(PixelAt(shown, x, y), g_colourScheme.Cbg) << x << "," << y;
}

// The owner closes the open row when another set opens: every control of it
// goes, the two boxes too.
TEST_F(PlateEditingTest, ClosingTheOpenRowHidesEveryControlOfIt)
{
    MakePlates(1);
    OpenRow(0);
    ASSERT_TRUE(list->applyToMapsBox->IsShown());
    list->HideEditors();
    list->ClearPlates();
    Pump(60);
    for (wxWindow* child : list->GetChildren()) EXPECT_FALSE(child->IsShown()) << child->GetClassInfo()->GetClassName();
    EXPECT_FALSE(list->applyToMapsBox->IsShown());
    EXPECT_FALSE(list->applyToPlateBox->IsShown());
}

TEST_F(PlateEditingTest, AFileButtonGoesOutWhenThePointerLeftItDuringItsChooser)
{
    MakePlates(1);
    list->thumbButton->normalPicture = SolidBitmap(15, 15, wxColour(0, 0, 200));
    list->thumbButton->mouseOverPicture = SolidBitmap(15, 15, wxColour(200, 0, 0));
    OpenRow(0);
    // The chooser is a window of its own: the pointer leaves the button
    // while it is open, and the choice is cancelled.
    UiServices fakes;
    fakes.chooseFile = [&](wxWindow* parent, const FileRequest&) {
        wxDialog chooser(parent, wxID_ANY, "Load Thumb", wxPoint(600, 500), wxSize(200, 100));
        wxTheApp->CallAfter([&] {
            Pump(100);
            mouse.MoveTo(list, 100, 120);
            Pump(100);
            chooser.EndModal(wxID_CANCEL);
        });
        chooser.ShowModal();
        return wxString();
    };
    ScopedUiServices guard(fakes);
    const wxRect button = PlateEditorPlace(PE_THUMB_BUTTON, 240, 170, 60);
    mouse.ClickAt(list, button.x + 7, button.y + 7);
    Pump(100);
    ASSERT_TRUE(list->thumbButton->IsShown());
    EXPECT_EQ(list->thumbButton->hover, 0);
    EXPECT_EQ(PixelAt(list->thumbButton, 7, 7), wxColour(0, 0, 200));
}

TEST_F(PlateEditingTest, AMoveGoesOnWhenThePointerLeavesTheListForTheViewAbove)
{
    MakePlates(2);
    // The plate view right above the list, as in the main window.
    list->Move(10, 200);
    view->SetSize(10, 10, 450, 180);
    Pump(60);
    OpenRow(0);
    mouse.ClickAt(list, 137, 10);
    Pump(60);
    ASSERT_EQ(list->moveMode, 1);
    ASSERT_EQ(view->currentPlate, 0);
    frame.ClearLog();

    // Straight up from the icon, over the list's top edge and the gap, into
    // the view, which drags the plate there.
    for (int y = 0; y >= -100; y -= 10) mouse.MoveTo(list, 137, y);
    EXPECT_EQ(list->moveMode, 1);
    EXPECT_EQ(view->editMode, 1);
    mouse.Drag(view, wxPoint(127, 90), {wxPoint(160, 80), wxPoint(200, 60)});
    Pump(60);
    EXPECT_GT(view->u[0], 0.05);
    EXPECT_EQ(frame.Count(ID_PLATE_DRAGGED), 1);
    EXPECT_EQ(frame.Count(ID_PICK_POSITION), 0);

    // Back down to the icon, which ends the move with the dragged place.
    const double u = view->u[0];
    for (int y = -100; y <= 10; y += 10) mouse.MoveTo(list, 137, y);
    EXPECT_EQ(list->moveMode, 1);
    mouse.ClickAt(list, 137, 10);
    Pump(60);
    EXPECT_EQ(list->moveMode, 0);
    EXPECT_EQ(view->editMode, -1);
    EXPECT_DOUBLE_EQ(list->u[0], u);
}

TEST_F(PlateEditingTest, LoadThumbAndLoadPreviewBringTheFileIntoTheSetFolder)
{
    TempDir set, elsewhere;
    ImagePtr red = TwoBands(64, 64, Rgb(220, 0, 0), Rgb(220, 0, 0));
    ImagePtr green = TwoBands(64, 64, Rgb(0, 200, 0), Rgb(0, 200, 0));
    list->plateFolder = set.Path();
    MakePlates(1);
    OpenRow(0);

    wxString chosen, title;
    int questions = 0;
    bool answer = false;
    UiServices fakes;
    fakes.chooseFile = [&](wxWindow*, const FileRequest& request) {
        title = request.title;
        return chosen;
    };
    fakes.askAreYouSure = [&](wxWindow*, const wxString&) {
        ++questions;
        return answer;
    };
    ScopedUiServices guard(fakes);

    struct Case
    {
        const char* title;
        ApplyButton* button;
        std::vector<wxString>& names;
        wxTextCtrl* field;
    } cases[] = {{"Load Thumb", list->thumbButton, list->thumbs, list->thumbEdit},
                 {"Load Preview", list->previewButton, list->previews, list->previewEdit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        questions = 0;
        answer = false;
        auto press = [&] {
            wxCommandEvent click(wxEVT_BUTTON, c.button->GetId());
            click.SetEventObject(c.button);
            c.button->GetEventHandler()->ProcessEvent(click);
        };
        SavePng(red.get(), elsewhere.File("t.png"));
        if (wxFileExists(set.File("t.png"))) wxRemoveFile(set.File("t.png"));
        c.names[0] = "old.png";
        c.field->ChangeValue("old.png");

        chosen = elsewhere.File("t.png");
        press();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(c.names[0], "t.png");
        EXPECT_EQ(c.field->GetValue(), "t.png");  // the open row shows the new name
        EXPECT_EQ(testsupport::FileBytes(set.File("t.png")), testsupport::FileBytes(elsewhere.File("t.png")));
        EXPECT_EQ(questions, 0);
        EXPECT_EQ(Posted(), 0);

        // Another file of that name: asked first, and No leaves everything.
        SavePng(green.get(), elsewhere.File("t.png"));
        const std::string before = testsupport::FileBytes(set.File("t.png"));
        c.names[0] = "kept";
        press();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(testsupport::FileBytes(set.File("t.png")), before);
        EXPECT_EQ(c.names[0], "kept");
        answer = true;
        press();
        EXPECT_EQ(questions, 2);
        EXPECT_EQ(testsupport::FileBytes(set.File("t.png")), testsupport::FileBytes(elsewhere.File("t.png")));
        EXPECT_EQ(c.names[0], "t.png");

        // A file already in the set folder is taken where it is.
        chosen = set.File("t.png");
        c.names[0] = "";
        press();
        EXPECT_EQ(questions, 2);
        EXPECT_EQ(c.names[0], "t.png");

        // Cancel changes nothing.
        chosen = "";
        c.names[0] = "kept";
        press();
        EXPECT_EQ(c.names[0], "kept");
    }
    ASSERT_TRUE(list->thumbBitmaps[0].IsOk());
}

// The arrows open the plate above or below with the focus kept in the same
// control, scrolled into view where the row reaches past the list; Home and
// End stay a field's; no row opens while a plate is moved.
TEST_F(PlateEditingTest, ArrowsOpenTheNextPlateWithTheFocusKept)
{
    MakePlates(3);
    OpenRow(0);
    mouse.ClickOn(list->uEdit);
    ASSERT_EQ(wxWindow::FindFocus(), list->uEdit);
    // Off the list beside row 0 (leaving the list opens the row beside the
    // pointer), so that no hover opens a row meanwhile; keys go to the frame.
    mouse.MoveTo(frame.get(), 590, 100);
    ASSERT_EQ(list->selection, 0);
    const struct
    {
        int key;
        int selection;
        const char* u;
    } steps[] = {{WXK_DOWN, 1, "0.250000"}, {WXK_DOWN, 2, "0.500000"}, {WXK_DOWN, 2, "0.500000"},
                 {WXK_PAGEUP, 1, "0.250000"}, {WXK_UP, 0, "0.000000"}, {WXK_END, 0, "0.000000"},
                 {WXK_PAGEDOWN, 1, "0.250000"}};
    for (const auto& step : steps) {
        mouse.Char(step.key);
        EXPECT_EQ(list->selection, step.selection) << "key " << step.key;
        EXPECT_EQ(list->uEdit->GetValue(), step.u) << "key " << step.key;
        EXPECT_EQ(wxWindow::FindFocus(), list->uEdit) << "key " << step.key;
    }
    // The distance field lies low in its row: the next row's comes into view.
    for (wxWindow* control : {static_cast<wxWindow*>(list->distanceEdit), static_cast<wxWindow*>(list->fileButton)}) {
        control->SetFocus();
        Pump(40);
        const int from = list->selection;
        mouse.Char(from == 2 ? WXK_UP : WXK_DOWN);
        Pump(60);
        EXPECT_NE(list->selection, from);
        EXPECT_EQ(wxWindow::FindFocus(), control);
        EXPECT_TRUE(control->IsShown());
        EXPECT_TRUE(wxRect(list->GetClientSize()).Contains(control->GetRect())) << control->GetRect().y;
    }
    EXPECT_EQ(list->fileEdit->GetValue(), wxString::Format("plate%d.jpg", list->selection));

    list->moveMode = 1;
    const int moving = list->selection;
    mouse.Char(WXK_DOWN);
    mouse.Char(WXK_UP);
    EXPECT_EQ(list->selection, moving);
    list->moveMode = 0;
}

// On the list itself Insert adds a plate as the "Add BGPlate" bar does and
// Delete removes the open row's plate; the row of the plate to edit opens and
// the list keeps the focus and its mark. In a field both keys are the field's.
// A plate removed while one of its fields holds a text it cannot read: the
// text goes with the plate, and no message speaks of another plate's value.
TEST_F(PlateEditingTest, APlateRemovedWithAnUnreadableFieldDropsItWithoutAMessage)
{
    FakeUi ui;
    MakePlates(3);
    OpenRow(0);
    ASSERT_EQ(list->selection, 0);
    ASSERT_TRUE(list->uEdit->IsShown());
    list->uEdit->SetFocus();
    list->uEdit->SelectAll();
    Pump(40);
    mouse.Type("abc");
    Pump(40);
    ASSERT_EQ(list->uEdit->GetValue(), "abc");
    mouse.ClickAt(list, 20, 10);
    Pump(60);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(ui.Count(FakeUi::ShowError), 0) << ui.calls.back().text;
    EXPECT_EQ(list->files[0], "plate1.jpg");
    EXPECT_DOUBLE_EQ(list->u[0], 0.25);
}

TEST_F(PlateEditingTest, InsertAndDeleteOnTheListAddAndRemovePlates)
{
    MakePlates(3);
    // A removal by the pointer leaves no row open: Down starts at the first plate.
    OpenRow(0);
    mouse.ClickAt(list, 20, 10);
    Pump(60);
    ASSERT_EQ(list->count, 2);
    ASSERT_FALSE(list->uEdit->IsShown());
    list->SetFocusIgnoringChildren(); // the press gave it to the file field
    Pump(60);
    ASSERT_TRUE(list->HasFocus());
    mouse.MoveTo(frame.get(), 590, 100);
    EXPECT_EQ(CountShownFrame(list, g_colourScheme.Cinputsel).ringMissing, 0) << "the focus mark";
    mouse.Char(WXK_DOWN);
    EXPECT_EQ(list->selection, 0);
    EXPECT_TRUE(list->uEdit->IsShown());
    EXPECT_EQ(list->fileEdit->GetValue(), "plate1.jpg");

    frame.ClearLog();
    mouse.Char(WXK_INSERT);
    Pump(60);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(frame.Count(ID_PLATE_ADDED), 1);
    EXPECT_EQ(list->selection, 2);
    EXPECT_TRUE(list->fileEdit->IsShown());
    EXPECT_EQ(list->fileEdit->GetValue(), "");
    EXPECT_TRUE(list->HasFocus());

    mouse.Char(WXK_UP);
    ASSERT_EQ(list->selection, 1);
    frame.ClearLog();
    mouse.Char(WXK_DELETE);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->files[0], "plate1.jpg");
    EXPECT_EQ(frame.Count(ID_LIST_CHANGED), 1);
    EXPECT_EQ(list->selection, 1);
    EXPECT_TRUE(list->fileEdit->IsShown());
    EXPECT_EQ(list->fileEdit->GetValue(), "");
    EXPECT_TRUE(list->HasFocus());

    // In a field with its text selected the keys edit the text alone.
    list->commentEdit->SetFocus();
    Pump(40);
    ASSERT_EQ(wxWindow::FindFocus(), list->commentEdit);
    list->commentEdit->SetValue("note");
    list->commentEdit->SelectAll();
    mouse.Char(WXK_INSERT);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->commentEdit->GetValue(), "note");
    mouse.Char(WXK_DELETE);
    Pump(60);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(list->selection, 1);
    EXPECT_EQ(list->commentEdit->GetValue(), "");
    EXPECT_EQ(list->comments[1], "");
}

// In a list lower than a row, Tab reaches every control of the open row in
// the order the row shows them (a box before the fields of its line), each
// scrolled into view and shown as it takes the focus, so that the values low
// in the row are edited by the keyboard alone.
TEST_F(PlateEditingTest, TabReachesEveryControlOfTheRowInViewInTheOrderShown)
{
    list->SetSize(450, 200);
    MakePlates(2);
    mouse.MoveTo(frame.get(), 590, 100);
    list->SetFocusIgnoringChildren();
    Pump(60);
    mouse.Char(WXK_DOWN);
    Pump(60);
    ASSERT_EQ(list->selection, 0);

    const int shown[] = {PE_FILE,  PE_FILE_BUTTON, PE_THUMB, PE_THUMB_BUTTON, PE_PREVIEW, PE_PREVIEW_BUTTON,
                         PE_COMMENT, PE_U, PE_U_SLIDER, PE_V, PE_V_SLIDER, PE_ROLL, PE_ROLL_SLIDER, PE_HFOV,
                         PE_HFOV_SLIDER, PE_APPLY_TO_MAPS, PE_REAL_HFOV, PE_REAL_HFOV_SLIDER, PE_APPLY_TO_PLATE,
                         PE_CAM_HEIGHT, PE_CAM_HEIGHT_SLIDER, PE_MULTIPLY, PE_MULTIPLY_SLIDER, PE_GAMMA,
                         PE_GAMMA_SLIDER, PE_DISTANCE};
    std::vector<wxWindow*> expected;
    for (int which : shown)
        if (list->Editor(which)->AcceptsFocusFromKeyboard()) expected.push_back(list->Editor(which));
    ASSERT_GT(expected.size(), 15u);
    std::vector<wxWindow*> reached;
    for (int tabs = 0; tabs < 40; ++tabs) {
        mouse.Char(WXK_TAB);
        Pump(40);
        wxWindow* focused = wxWindow::FindFocus();
        if (!focused || focused->GetParent() != list) break;
        reached.push_back(focused);
        EXPECT_TRUE(focused->IsShown()) << reached.size();
        EXPECT_TRUE(wxRect(list->GetClientSize()).Contains(focused->GetRect()))
            << reached.size() << " at " << focused->GetRect().y;
        if (focused == list->gammaEdit) mouse.Type("2.5");
        if (focused == list->distanceEdit) mouse.Type("7");
    }
    EXPECT_EQ(reached, expected);
    EXPECT_DOUBLE_EQ(list->gamma[0], 2.5);
    EXPECT_DOUBLE_EQ(list->distance[0], 7.0);

    // Shift-Tab walks back up the row to the list.
    for (int tabs = 0; tabs < 40 && !list->HasFocus(); ++tabs) {
        mouse.Char(WXK_TAB, wxMOD_SHIFT);
        Pump(40);
        wxWindow* focused = wxWindow::FindFocus();
        ASSERT_TRUE(focused == list || focused->GetParent() == list);
        if (focused != list) {
            EXPECT_TRUE(wxRect(list->GetClientSize()).Contains(focused->GetRect()));
        }
    }
    EXPECT_TRUE(list->HasFocus());
}

// The keys act on the marked row while the pointer rests over another, also
// when the controls the keys move leave it over the list.
TEST_F(PlateEditingTest, KeysActOnTheMarkedRowWhileThePointerRestsOnAnother)
{
    MakePlates(3);
    const wxColour mark = g_colourScheme.Cinputsel;
    auto marked = [&](int row) {
        const wxImage seen = Grab(list);
        const int top = row * 293 - list->CalcUnscrolledPosition(wxPoint(0, 0)).y;
        return top >= 0 && SameRgb(PixelAt(seen, 200, top), mark);
    };
    // On row 0's Pos U field.
    mouse.MoveTo(list, 160, 100);
    mouse.MoveTo(list, 250, 100);
    ASSERT_EQ(list->selection, 0);
    EXPECT_TRUE(marked(0));
    list->SetFocusIgnoringChildren();
    Pump(60);
    mouse.Char(WXK_DOWN);
    Pump(100);
    ASSERT_EQ(list->selection, 1);
    EXPECT_TRUE(marked(1));
    mouse.Char(WXK_DELETE);
    Pump(100);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->files[0], "plate0.jpg");
    EXPECT_EQ(list->files[1], "plate2.jpg");
}
