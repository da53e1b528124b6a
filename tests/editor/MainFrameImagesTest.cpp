// Map images in the editor under Xvfb, on image files the tests write: page
// thumbnails, previews at the fitted size, statistics of the whole image,
// images picked from other folders, the preview maker and the histogram.
#include "lights/LightList.h"
#include "sets/Paths.h"
#include "settings/ConfigValues.h"
#include "tests/editor/ShownFrame.h"
#include "tests/support/FakeUi.h"
#include "tests/support/SetFolder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "widgets/BigImageView.h"
#include "widgets/ImageFrames.h"
#include "widgets/PushButtons.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "imaging/MapImages.h"
#include "imaging/ImageFiles.h"

using namespace testsupport;

namespace {

// FreeImage's loading and saving calls used here take a plain char path, so the name is converted
// to the file system's encoding. Returning a std::string by value keeps the bytes alive after the
// temporary buffer of fn_str() is gone.
std::string Narrow(const wxString& path) { return std::string(path.fn_str()); }

// A float panorama: a gradient across, brighter at the top, a hot spot.
void WriteFloatMap(const wxString& path, int w, int h)
{
    // Rows count from the top here, so row 0 gets the largest s and the most green. A failed
    // ASSERT leaves just this helper: the calling test records the failure and runs on.
    ASSERT_TRUE(WriteFloatImage(path, w, h, [w, h](int x, int row) {
        // The spot is the unique maximum: its channels average 30, while the gradient sums to 0.9
        // + 0.4t + 0.8s, which stays below 2.1 and so averages under 0.7. For 1200 x 600 it sits
        // at x = 400, row = 150.
        if (row == h / 4 && x == w / 3) return FloatRgb{40.0f, 30.0f, 20.0f};
        const float t = float(x) / w, s = float(h - 1 - row) / h;
        return FloatRgb{0.2f + t, 0.1f + 0.8f * s, 0.6f * (1.0f - t)};
    })) << path;
}

// A 24-bit picture (JPEG, PNG): red across, green upwards.
void WriteBytes(const wxString& path, int w, int h)
{
    ASSERT_TRUE(WriteByteImage(path, w, h, [w, h](int x, int row) {
        // Whole-number division keeps the ramps just short of 255: at w = 554 the last column
        // gives 255 * 553 / 554 = 254. Blue is constant, so a swapped channel order would show up
        // in the checks on red and green.
        return ByteRgb{static_cast<unsigned char>(255 * x / w), static_cast<unsigned char>(255 * (h - 1 - row) / h), 90};
    })) << path;
}

void WriteGreyPng(const wxString& path, int w, int h, BYTE value)
{
    ImagePtr image(FreeImage_Allocate(w, h, 8));
    RGBQUAD* palette = FreeImage_GetPalette(image.get());
    // An identity grey palette makes the stored index equal the brightness, so a pixel of value
    // 170 reads back as 170 in the three channels.
    for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    for (int y = 0; y < h; ++y) std::fill_n(FreeImage_GetScanLine(image.get(), y), w, value);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, image.get(), Narrow(path).c_str(), 0)) << path;
}

// The statistics by their definition, straight from the file as it reads back.
MapStats ExpectedStats(const wxString& path)
{
    // Reading the written file back, instead of repeating the generating formula, puts the losses
    // of JPEG or HDR encoding into the expected values too. The conversion to RGBF then brings
    // byte images to the range 0 to 1, so one loop serves both kinds.
    ImagePtr loaded = LoadImageFile(Narrow(path));
    ImagePtr f(FreeImage_ConvertToRGBF(loaded.get()));
    const int w = int(FreeImage_GetWidth(f.get())), h = int(FreeImage_GetHeight(f.get()));
    MapStats s;
    double red = 0, green = 0, blue = 0, mean = 0;
    float high = 0, low = 0;
    for (int row = 0; row < h; ++row) {
        // FreeImage stores its scanlines bottom up, so h - 1 - row makes row 0 the top of the
        // picture. Without the flip peakV would be mirrored.
        const FIRGBF* p = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(f.get(), h - 1 - row));
        for (int x = 0; x < w; ++x) {
            const double sum = double(p[x].red) + p[x].green + p[x].blue;
            // Per-pixel results in single precision, as the editor keeps them.
            const float e = float(255.0 * double(float(sum)) / 3.0);
            // A black pixel has no colour shares and would divide by zero. It is skipped here but
            // still counted in the w * h divisor below, so with black pixels in the image the
            // three shares add up to less than 1.
            if (sum > 0) {
                red += p[x].red / sum;
                green += p[x].green / sum;
                blue += p[x].blue / sum;
            }
            mean += sum / (3.0 * w * h);
            // The strict comparison keeps the first of several equal maxima, going from the top
            // left row by row, so the peak position is well defined. An entirely black image never
            // gets in here and leaves the peak as MapStats starts it.
            if (e > high) {
                high = e;
                s.peakU = double(x) / w;
                s.peakV = double(row) / h;
            }
            // The minimum has to be seeded from the first pixel: starting from 0 it could not rise
            // to the darkest value of an image without black.
            if ((row == 0 && x == 0) || e < low) low = e;
        }
    }
    s.redShare = float(red / (double(w) * h));
    s.greenShare = float(green / (double(w) * h));
    s.blueShare = float(blue / (double(w) * h));
    // The mean stays on the 0 to 1 scale of the channels, while maximum and minimum are on the 255
    // scale of e. A uniform grey of 170 thus has a mean of 0.667 but a maximum of 170.
    s.mean = s.mean2 = float(mean);
    s.maximum = high;
    s.minimum = low;
    return s;
}

void ExpectStats(const MapStats& got, const MapStats& want)
{
    EXPECT_NEAR(got.redShare, want.redShare, 1e-5);
    EXPECT_NEAR(got.greenShare, want.greenShare, 1e-5);
    EXPECT_NEAR(got.blueShare, want.blueShare, 1e-5);
    // The tolerance grows with the mean but has a floor of 1e-5, so a very dark map is not held to
    // a precision that single floats cannot keep. The minimum below is handled alike, with 1e-3.
    EXPECT_NEAR(got.mean, want.mean, 1e-5 * std::max(1.0f, want.mean));
    EXPECT_EQ(got.mean2, got.mean);
    EXPECT_NEAR(got.maximum, want.maximum, 1e-3 * want.maximum);
    EXPECT_NEAR(got.minimum, want.minimum, 1e-3 * std::max(1.0f, want.minimum));
    // The peak is a pixel index divided by the image size, so it has no tolerance beyond rounding:
    // a neighbouring pixel already counts as wrong.
    EXPECT_DOUBLE_EQ(got.peakU, want.peakU);
    EXPECT_DOUBLE_EQ(got.peakV, want.peakV);
}

bool IsBlack(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
}

void SaveShot(wxWindow* window, const char* name)
{
    // Screenshots are optional: with the variable unset the function does nothing, and a normal
    // run leaves no pictures behind. When it is set, a failed save fails the test.
    const char* folder = std::getenv("LANTERRA_SHOTS");
    if (!folder) return;
    EXPECT_TRUE(Grab(window).SaveFile(wxFileName(folder, name).GetFullPath(), wxBITMAP_TYPE_PNG));
}

// The fixture replaces the dialogs by FakeUi: a test sets ui.file to the path the file dialog is
// to return and ui.yes to the answer to a question, then reads the recorded calls. Both settings
// stay in force until they are changed.
class MainFrameImages : public SkinnedTest
{
protected:
    // Picks `path` with the load button of `page`.
    void LoadOnPage(MyFrame* frame, int page, const wxString& path)
    {
        // The page comes first because the one load button acts for the page that is showing, and
        // the answer must be in place before the press that opens the file dialog.
        PressPage(frame, page);
        ui.file = path;
        Press(frame->m_loadMapImageButton);
    }
    // The statements of the "Are you sure ?" questions so far.
    std::vector<wxString> Asked() const
    {
        // The calls add up over the whole test, so the expected counts are running totals and not
        // the questions since the last step.
        std::vector<wxString> texts;
        for (const FakeUi::Call& call : ui.Calls(FakeUi::AskAreYouSure)) texts.push_back(call.text);
        return texts;
    }

    FakeUi ui;
};

} // namespace

TEST_F(MainFrameImages, PickedMapsShowThumbnailFittedPreviewAndWholeImageStatistics)
{
    TempDir set;
    WriteFloatMap(set.File("env.hdr"), 1200, 600);
    WriteBytes(set.File("bg.jpg"), 554, 277);
    WriteBytes(set.File("icon.png"), 128, 128);
    ShownFrame frame;
    // With the image folder set to where the files already lie, the picks below need no copying
    // into the set.
    frame->m_imageFolder = set.Path();

    LoadOnPage(frame.get(), ID_TAB_ENVIRONMENT, set.File("env.hdr"));
    EXPECT_EQ(ui.calls.back().request.title, "Load Image");
    // The two arrays are indexed differently. In m_maps, 0 is the background, 1 the environment
    // and 2 the reflection; in m_previewBitmaps, 0 is the icon, 1 the set preview, 2 the
    // background and 3 the environment.
    const MapRecord& env = frame->m_maps[1];
    EXPECT_EQ(env.file, "env.hdr");
    EXPECT_EQ(env.loaded, 1);
    EXPECT_EQ(env.imageWidth, 1200);
    EXPECT_EQ(env.imageHeight, 600);
    ExpectStats(env.stats, ExpectedStats(set.File("env.hdr")));
    EXPECT_GT(env.stats.maximum, 255.0f * 20.0f);  // the hot spot, seen in the full image only
    // The preview is fitted to a width of 500: 1200 x 600 shrinks by 500 / 1200 to 500 x 250.
    // Smaller images, such as the 128 x 128 icon below, keep their size.
    EXPECT_EQ(frame->m_previewBitmaps[3].GetSize(), wxSize(500, 250));
    ASSERT_EQ(frame->m_envImageLoaded, 1);
    // The kept copy is reduced to the preview size but stays in floats, since retoning and the
    // histogram work from it and bytes would have cut off values above 1.
    EXPECT_EQ(FreeImage_GetImageType(frame->m_envImage.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(frame->m_envImage.get()), 500u);
    EXPECT_EQ(FreeImage_GetHeight(frame->m_envImage.get()), 250u);
    EXPECT_FALSE(frame->m_previewImage.IsOk());  // the hand-over image is emptied
    EXPECT_TRUE(frame->m_bigView->IsShown());
    EXPECT_EQ(frame->m_bigView->GetRect(), wxRect(90, 40, 500, 250));
    EXPECT_EQ(frame->m_mapHeightText->GetValue(), "600");
    const wxImage envThumb = frame->m_environmentTab->GetBitmapLabel().ConvertToImage();
    ASSERT_EQ(envThumb.GetSize(), wxSize(50, 50));
    EXPECT_FALSE(IsBlack(envThumb, 25, 12));
    EXPECT_TRUE(IsBlack(envThumb, 25, 40));  // a 2:1 thumbnail fills the top half

    // 554 x 277 fits to 499 x 249: the fit truncates.
    LoadOnPage(frame.get(), ID_TAB_BACKGROUND, set.File("bg.jpg"));
    const MapRecord& bg = frame->m_maps[0];
    EXPECT_EQ(bg.loaded, 1);
    // Exact arithmetic would give 500 x 250, as 277 is half of 554. A scale factor rounded
    // slightly low puts both products just under the whole number, and truncation then takes a
    // pixel off each.
    EXPECT_EQ(frame->m_previewBitmaps[2].GetSize(), wxSize(499, 249));
    EXPECT_EQ(FreeImage_GetWidth(frame->m_bgImage.get()), 499u);
    ExpectStats(bg.stats, ExpectedStats(set.File("bg.jpg")));
    const wxImage bgPreview = frame->m_previewBitmaps[2].ConvertToImage();
    // At x = 5 of 499 the ramp gives a red of about 2 and at x = 490 about 250, so the limits of
    // 30 and 220 leave room for JPEG loss and resampling while a mirrored image still fails.
    EXPECT_LT(bgPreview.GetRed(5, 124), 30);  // upright: red grows to the right,
    EXPECT_GT(bgPreview.GetRed(490, 124), 220);
    EXPECT_GT(bgPreview.GetGreen(250, 3), 220);  // green upwards
    EXPECT_LT(bgPreview.GetGreen(250, 245), 30);
    EXPECT_TRUE(frame->m_colourBar->IsShown());
    EXPECT_FALSE(frame->m_makePreviewButton->IsShown());

    LoadOnPage(frame.get(), ID_TAB_ICON, set.File("icon.png"));
    EXPECT_EQ(frame->m_header.ICOfile, "icon.png");
    EXPECT_EQ(frame->m_header.iconLoaded, 1);
    EXPECT_EQ(frame->m_header.iconWidth, 128);
    EXPECT_EQ(frame->m_previewBitmaps[0].GetSize(), wxSize(128, 128));
    EXPECT_EQ(frame->m_bigView->GetRect(), wxRect(90, 40, 128, 128));
    EXPECT_EQ(frame->m_sizeXValue->GetLabel(), "128");
    EXPECT_TRUE(frame->m_makePreviewButton->IsShown());
    EXPECT_EQ(g_lastImagePath, set.File("icon.png"));

    // The plates page stores nothing.
    LoadOnPage(frame.get(), ID_TAB_PLATES, set.File("env.hdr"));
    // A picture was picked on the plates page, so the icon name and the environment map are
    // checked for having stayed as the earlier picks left them.
    EXPECT_EQ(frame->m_header.ICOfile, "icon.png");
    EXPECT_EQ(frame->m_maps[1].file, "env.hdr");
}

TEST_F(MainFrameImages, GreyscaleAndUndecodableFiles)
{
    TempDir set;
    WriteGreyPng(set.File("grey.png"), 300, 150, 170);
    // The PNG signature is intact, so the file is recognised as a PNG and fails later. The four
    // bytes after it, the text " not", are read as a chunk length of over 500 million, far past
    // the end of the file.
    PutFile(set.File("broken.png"), "\x89PNG\r\n\x1a\n not really a picture");
    WriteFloatMap(set.File("env.pfm"), 64, 32);
    ShownFrame frame;
    frame->m_imageFolder = set.Path();

    // Called directly, LoadThumbnail and LoadPreview leave their result in m_previewImage, where
    // it can be inspected. The route over the load button empties that image once the page has
    // taken it.
    ASSERT_TRUE(frame->LoadThumbnail(set.File("grey.png")));
    ASSERT_EQ(frame->m_previewImage.GetSize(), wxSize(50, 50));
    // 300 x 150 shrinks to 50 x 25 within the square thumbnail, so row 10 lies in the picture and
    // row 30 in the black area below. The tolerance of 1 allows for resampling.
    EXPECT_NEAR(frame->m_previewImage.GetGreen(20, 10), 170, 1);
    EXPECT_TRUE(IsBlack(frame->m_previewImage, 20, 30));
    ASSERT_TRUE(frame->LoadPreview(set.File("grey.png"), TAB_ICON));
    EXPECT_EQ(frame->m_previewImage.GetSize(), wxSize(300, 150));
    // The image is smaller than the fitting width and is not scaled, so the value must match
    // exactly here.
    EXPECT_EQ(frame->m_previewImage.GetRed(100, 100), 170);
    EXPECT_NEAR(frame->m_loadStats.mean, 170.0 / 255.0, 1e-5);
    EXPECT_NEAR(frame->m_loadStats.redShare, 1.0 / 3.0, 1e-5);

    EXPECT_FALSE(frame->LoadThumbnail(set.File("broken.png")));
    // A failed load still leaves a black 50 x 50 image, so the picture of the previous file cannot
    // be taken for this one.
    ASSERT_EQ(frame->m_previewImage.GetSize(), wxSize(50, 50));
    EXPECT_TRUE(IsBlack(frame->m_previewImage, 10, 10));
    EXPECT_FALSE(frame->LoadThumbnail(set.File("missing.png")));

    // A map that does not decode is not loaded and takes neither the size
    // nor the statistics of the image before it.
    LoadOnPage(frame.get(), ID_TAB_REFLECTION, set.File("env.pfm"));
    ASSERT_EQ(frame->m_maps[2].loaded, 1);
    EXPECT_GT(frame->m_maps[2].stats.mean, 0.0f);
    // This bitmap shares its data with the tab's thumbnail, and IsSameAs compares that shared
    // data. Later on, even an identical thumbnail that was built anew would be noticed.
    const wxBitmap thumbnail = frame->m_tabThumbnails[3];
    const float mean = frame->m_maps[2].stats.mean;
    ASSERT_TRUE(thumbnail.IsOk());

    // A pick that does not decode is told once and changes nothing: nothing
    // is copied in, and the page shows the map the set still has.
    TempDir elsewhere;
    // The two names stand for two ways to fail: a known signature with damaged contents, and 3000
    // equal bytes that match no format at all.
    for (const char* name : {"broken.png", "noise.hdr"}) {
        SCOPED_TRACE(name);
        const wxString picked = elsewhere.File(name);
        PutFile(picked, std::string(name) == "broken.png" ? FileBytes(set.File("broken.png")) : std::string(3000, '\x5a'));
        // The count is taken anew in each round, so exactly one more message is required per
        // failed pick.
        const int told = ui.Count(FakeUi::ShowError);
        LoadOnPage(frame.get(), ID_TAB_REFLECTION, picked);
        ASSERT_EQ(ui.Count(FakeUi::ShowError), told + 1);
        // The loader's reason follows: a chunk running past the end, no format it reads.
        const char* why = std::string(name) == "broken.png" ? "data missing (the file ends early)"
                                                           : "a format the program does not read";
        EXPECT_EQ(ui.Calls(FakeUi::ShowError).back().text, "The image\n" + picked + "\ncannot be read: " + why + ".");
        // The set folder already holds its own broken.png, written at the start, so the absence of
        // a copy can be checked for noise.hdr alone.
        if (std::string(name) == "noise.hdr") {
            EXPECT_FALSE(wxFileExists(set.File(name)));
        }
        const MapRecord& refl = frame->m_maps[2];
        EXPECT_EQ(refl.loaded, 1);
        EXPECT_EQ(refl.file, "env.pfm");
        EXPECT_EQ(refl.imageWidth, 64);
        // Exact equality is right here: the number must be the untouched old one, not one computed
        // again.
        EXPECT_EQ(refl.stats.mean, mean);
        EXPECT_EQ(frame->m_reflImageLoaded, 1);
        EXPECT_TRUE(frame->m_tabThumbnails[3].IsSameAs(thumbnail));
    }
    // The same on the icon page and for the set preview.
    const int told = ui.Count(FakeUi::ShowError);
    LoadOnPage(frame.get(), ID_TAB_ICON, elsewhere.File("noise.hdr"));
    EXPECT_TRUE(frame->m_header.ICOfile.empty());
    EXPECT_EQ(frame->m_header.iconLoaded, 0);
    ui.file = elsewhere.File("noise.hdr");
    Press(frame->m_loadPreviewButton);
    EXPECT_TRUE(frame->m_header.PREVIEWfile.empty());
    // One message for the icon and one for the set preview, counted together.
    EXPECT_EQ(ui.Count(FakeUi::ShowError), told + 2);
    EXPECT_FALSE(wxFileExists(set.File("noise.hdr")));
}

TEST_F(MainFrameImages, ImagesFromAnotherFolderAreCopiedIntoTheSet)
{
    TempDir set, elsewhere;
    WriteBytes(elsewhere.File("sky.jpg"), 200, 100);
    WriteBytes(elsewhere.File("look.png"), 100, 50);
    ShownFrame frame;
    frame->m_imageFolder = set.Path();

    LoadOnPage(frame.get(), ID_TAB_BACKGROUND, elsewhere.File("sky.jpg"));
    EXPECT_TRUE(Asked().empty());
    ASSERT_TRUE(wxFileExists(set.File("sky.jpg")));
    EXPECT_EQ(FileBytes(set.File("sky.jpg")), FileBytes(elsewhere.File("sky.jpg")));
    EXPECT_EQ(frame->m_maps[0].file, "sky.jpg");
    EXPECT_EQ(frame->m_maps[0].loaded, 1);
    // The remembered path is that of the copy in the set, not of the file that was picked.
    EXPECT_EQ(g_lastImagePath, set.File("sky.jpg"));

    // A different file of that name in the set: asked first; No keeps the
    // set's file and the map as they were.
    WriteBytes(elsewhere.File("sky.jpg"), 300, 100);
    const std::string setFile = FileBytes(set.File("sky.jpg"));
    ui.yes = false;
    LoadOnPage(frame.get(), ID_TAB_BACKGROUND, elsewhere.File("sky.jpg"));
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "sky.jpg already exists in the set's folder and will be replaced.");
    EXPECT_EQ(FileBytes(set.File("sky.jpg")), setFile);
    EXPECT_EQ(frame->m_maps[0].imageWidth, 200);
    ui.yes = true;
    LoadOnPage(frame.get(), ID_TAB_BACKGROUND, elsewhere.File("sky.jpg"));
    EXPECT_EQ(Asked().size(), 2u);
    EXPECT_EQ(FileBytes(set.File("sky.jpg")), FileBytes(elsewhere.File("sky.jpg")));
    EXPECT_EQ(frame->m_maps[0].imageWidth, 300);

    // Picking the set's own file copies nothing and asks nothing.
    LoadOnPage(frame.get(), ID_TAB_BACKGROUND, set.File("sky.jpg"));
    EXPECT_EQ(Asked().size(), 2u);

    // The set preview the same way.
    PressPage(frame.get(), ID_TAB_ICON);
    ui.file = elsewhere.File("look.png");
    Press(frame->m_loadPreviewButton);
    EXPECT_TRUE(wxFileExists(set.File("look.png")));
    EXPECT_EQ(frame->m_header.PREVIEWfile, "look.png");
    EXPECT_EQ(frame->m_header.previewLoaded, 1);
    EXPECT_EQ(frame->m_showSetPreview, 1);
    EXPECT_EQ(frame->m_previewBitmaps[1].GetSize(), wxSize(100, 50));

    // Cancel changes nothing.
    ui.file.clear();
    Press(frame->m_loadPreviewButton);
    EXPECT_EQ(frame->m_header.PREVIEWfile, "look.png");
}

// A picked file whose name holds double quotes, from elsewhere or from the
// set's own folder, is copied under the name the set file keeps (the quotes
// typographic): saved and reopened, the set finds each file it names.
TEST_F(MainFrameImages, APickedFileIsCopiedUnderTheNameTheSetKeeps)
{
    SetFolder set;
    TempDir elsewhere;
    WriteBytes(elsewhere.File("ic \"q\".jpg"), 64, 32);
    WriteBytes(set.File("bg \"n\".jpg"), 200, 100);
    // The set file encloses its values in double quotes, so the names kept in it use the
    // typographic pair U+201C and U+201D instead. FromUTF8 makes the conversion independent of the
    // locale the test runs in.
    const wxString icon = wxString::FromUTF8("ic \u201Cq\u201D.jpg"), background = wxString::FromUTF8("bg \u201Cn\u201D.jpg");
    {
        // The first frame lives in its own block and is gone before the second opens, so what the
        // second one shows can come just from the files on disk.
        ShownFrame frame;
        frame->ReadSetFile(set.SetFile(), set.Path());
        LoadOnPage(frame.get(), ID_TAB_ICON, elsewhere.File("ic \"q\".jpg"));
        LoadOnPage(frame.get(), ID_TAB_BACKGROUND, set.File("bg \"n\".jpg"));
        EXPECT_EQ(frame->m_header.ICOfile, icon);
        EXPECT_EQ(frame->m_maps[MAP_INDEX_BACKGROUND].file, background);
        EXPECT_EQ(FileBytes(set.File(icon)), FileBytes(elsewhere.File("ic \"q\".jpg")));
        // The picked file already lies in the set folder, yet a copy under the changed name is
        // made beside it and the original remains.
        EXPECT_EQ(FileBytes(set.File(background)), FileBytes(set.File("bg \"n\".jpg")));
        ASSERT_TRUE(frame->WriteSetFile(set.SetFile()));
    }
    ShownFrame reopened;
    reopened->ReadSetFile(set.SetFile(), set.Path());
    EXPECT_EQ(reopened->m_header.ICOfile, icon);
    EXPECT_EQ(reopened->m_header.iconLoaded, 1);
    EXPECT_EQ(reopened->m_maps[MAP_INDEX_BACKGROUND].file, background);
    // The loaded flag shows that the name in the set file leads to a real file; a matching name
    // alone would not prove that.
    EXPECT_EQ(reopened->m_maps[MAP_INDEX_BACKGROUND].loaded, 1);
}

TEST_F(MainFrameImages, MadePreviewStaysInTheSetFolderAndAsksBeforeReplacing)
{
    TempDir parent;
    // The set folder lies one level down in the temporary folder, so a path starting with ../
    // still ends in a place this test owns and can look at.
    const wxString setFolder = JoinPath(parent.Path(), "set");
    ASSERT_TRUE(wxMkdir(setFolder));
    WriteBytes(JoinPath(setFolder, "sky_Bg.jpg"), 400, 200);
    // A readable background really exists outside the set. Otherwise the last part could pass
    // merely because there was no source image.
    WriteBytes(parent.File("x_Bg.jpg"), 400, 200);
    ShownFrame frame;
    frame->m_imageFolder = setFolder;
    LoadOnPage(frame.get(), ID_TAB_BACKGROUND, JoinPath(setFolder, "sky_Bg.jpg"));
    ASSERT_EQ(frame->m_maps[0].loaded, 1);
    PressPage(frame.get(), ID_TAB_ICON);

    Press(frame->m_makePreviewButton);
    // The name is derived from the background's: _Bg gives way to _Prev, so sky_Bg.jpg leads to
    // sky_Prev.jpg.
    const wxString made = JoinPath(setFolder, "sky_Prev.jpg");
    ASSERT_TRUE(wxFileExists(made));
    ImagePtr preview = LoadImageFile(Narrow(made));
    ASSERT_TRUE(preview);
    // The file is made 600 wide even though its source has just 400, and the page then shows it at
    // the fitted 500 x 250.
    EXPECT_EQ(FreeImage_GetWidth(preview.get()), 600u);
    EXPECT_EQ(FreeImage_GetHeight(preview.get()), 300u);
    EXPECT_EQ(frame->m_header.PREVIEWfile, "sky_Prev.jpg");
    EXPECT_EQ(frame->m_header.previewLoaded, 1);
    EXPECT_EQ(frame->m_showSetPreview, 1);
    EXPECT_EQ(frame->m_currentTab, TAB_ICON);
    EXPECT_EQ(frame->m_previewText->GetValue(), "sky_Prev.jpg");
    EXPECT_EQ(frame->m_previewBitmaps[1].GetSize(), wxSize(500, 250));
    EXPECT_TRUE(Asked().empty());

    // It exists now: asked, and No leaves it.
    PutFile(made, "keep me");
    ui.yes = false;
    Press(frame->m_makePreviewButton);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "sky_Prev.jpg already exists in the set's folder and will be replaced.");
    EXPECT_EQ(FileBytes(made), "keep me");

    // A background name that leads out of the set folder writes nothing.
    frame->m_maps[0].file = "../x_Bg.jpg";
    frame->m_maps[0].loaded = 1;
    Press(frame->m_makePreviewButton);
    EXPECT_FALSE(wxFileExists(parent.File("x_Prev.jpg")));
    EXPECT_EQ(frame->m_header.PREVIEWfile, "sky_Prev.jpg");
    // The answer is still No, which would also have kept the file from being written. The
    // unchanged count shows that it did not get as far as a question.
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(MainFrameImages, WithTheHistogramOnTheLightListGetsItsClicksAndNeitherCoversTheOther)
{
    ShownFrame frame;
    PressPage(frame.get(), ID_TAB_ENVIRONMENT);
    MyLightCanvas* list = frame->m_lightCanvas;
    // With two lights the "Add Light" button lies where the histogram shows.
    list->AddLight(LightRecord());
    list->AddLight(LightRecord());
    // The height is taken before the histogram appears, as the measure for the check after it is
    // switched off again.
    const int fullHeight = list->GetSize().y;
    Press(frame->m_histogramSwitch);
    ASSERT_TRUE(frame->m_histogram->IsShown());
    Pump(100);
    const wxRect histogram = frame->m_histogram->GetRect();
    EXPECT_FALSE(list->GetRect().Intersects(histogram));
    // GetBottom() is the last row inside the rectangle, so adding 1 means the list ends exactly
    // where the histogram starts, with neither gap nor overlap.
    EXPECT_EQ(list->GetRect().GetBottom() + 1, histogram.y);

    // The histogram is drawn whole: its panel's top right, above any bin,
    // shows the panel colour and not the list.
    const wxImage shot = Grab(frame.get());
    EXPECT_EQ(PixelAt(shot, histogram.x + 330, histogram.y + 4), g_colourScheme.CE1bg);

    // A real click on "Add Light", scrolled into view, adds a light.
    list->Scroll(0, 1000);
    Pump(60);
    // Each light takes 130 pixels, so after two of them a point 10 pixels into the button lies at
    // 270 in the scrolled contents. The conversion turns that into the window position the mouse
    // needs.
    const wxPoint add = list->CalcScrolledPosition(wxPoint(50, 2 * 130 + 10));
    // Were the point below the visible part, the click would land on another window and the count
    // would say nothing about the button.
    ASSERT_LT(add.y, list->GetClientSize().y);
    Input mouse;
    mouse.ClickAt(list, add.x, add.y);
    EXPECT_EQ(list->count, 3);

    // Switched off, the list takes its whole column again.
    Press(frame->m_histogramSwitch);
    EXPECT_EQ(list->GetSize().y, fullHeight);
    // Without a histogram the list starts 190 from the right edge and ends 50 above the bottom:
    // 800 - 190 = 610 and 600 - 50 - 200 = 350.
    EXPECT_EQ(LightListPlace(800, 600, wxRect()), wxRect(610, 200, 180, 350));
    // The histogram spans x from 401 to 751 and cuts into the column at 610, so the list ends at
    // its top: 418 - 200 = 218. In a window 1000 wide the column starts at 810, clear of the
    // histogram, and keeps its full height.
    EXPECT_EQ(LightListPlace(800, 600, wxRect(401, 418, 351, 110)), wxRect(610, 200, 180, 218));
    EXPECT_EQ(LightListPlace(1000, 600, wxRect(401, 418, 351, 110)), wxRect(810, 200, 180, 350));
}

TEST_F(MainFrameImages, HistogramAndRetoneOfTheLightingMaps)
{
    TempDir set;
    WriteFloatMap(set.File("env.exr"), 1000, 500);
    ShownFrame frame;
    frame->m_imageFolder = set.Path();
    LoadOnPage(frame.get(), ID_TAB_ENVIRONMENT, set.File("env.exr"));
    ASSERT_EQ(frame->m_envImageLoaded, 1);

    Press(frame->m_histogramSwitch);
    EXPECT_EQ(frame->m_histogramOn, 1);
    EXPECT_EQ(frame->m_histogramSwitch->latched, 1);
    EXPECT_TRUE(frame->m_histogram->IsShown());
    long total = 0;
    int tallest = 0;
    for (int c : frame->m_histogram->meanCounts) {
        total += c;
        tallest = std::max(tallest, c);
    }
    EXPECT_EQ(total, 25 * 500);  // every tenth of 250 rows, all within range
    // maxCount must equal the tallest bin found by the loop.
    EXPECT_EQ(frame->m_histogram->maxCount, float(tallest));

    // Retoning keeps the histogram in step: a gain of 0 puts everything in bin 0.
    frame->m_maps[1].multi = 0.0f;
    frame->RetonePreview(frame->m_maps[1].gamma, 0.0f, TAB_ENVIRONMENT);
    EXPECT_EQ(frame->m_histogram->meanCounts[0], 25 * 500);
    ASSERT_EQ(frame->m_previewImage.GetSize(), wxSize(500, 250));
    EXPECT_TRUE(IsBlack(frame->m_previewImage, 100, 100));

    // The preview has just been turned black by the gain of 0, so the right colours can come back
    // only if retoning starts from the kept float image and not from the previous result.
    frame->RetonePreview(2.0f, 1.5f, TAB_ENVIRONMENT);
    // Scanline 249 is the top row of the 250 rows stored bottom up, and so matches y = 0 of the
    // wxImage.
    const FIRGBF* top = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(frame->m_envImage.get(), 249));
    // A gamma of 2.0 is applied as the exponent 1 / 2.0 = 0.5, which is what RetoneChannel is
    // given here.
    EXPECT_EQ(frame->m_previewImage.GetRed(40, 0), RetoneChannel(top[40].red, 0.5f, 1.5f));
    EXPECT_EQ(frame->m_previewImage.GetBlue(40, 0), RetoneChannel(top[40].blue, 0.5f, 1.5f));

    Press(frame->m_histogramSwitch);
    EXPECT_EQ(frame->m_histogramOn, 0);
    EXPECT_FALSE(frame->m_histogram->IsShown());
    EXPECT_EQ(frame->m_histogramSwitch->lit, 0);
}

TEST_F(MainFrameImages, OpenedSetShowsItsMapsThumbnailsAndHistogram)
{
    TempDir set;
    WriteFloatMap(set.File("lake_Env.hdr"), 1024, 512);
    WriteBytes(set.File("lake_Bg.jpg"), 1000, 500);
    WriteBytes(set.File("lake_Icon.png"), 200, 200);
    // The entries hold bare file names, which are looked up in the folder passed to ReadSetFile
    // below.
    PutFile(set.File("lake.ibl"),
              "[Header]\r\nICOfile = \"lake_Icon.png\"\r\nName = \"Lake\"\r\n\r\n"
              "[Background]\r\nBGfile = \"lake_Bg.jpg\"\r\nBGmap = 1\r\n\r\n"
              "[Enviroment]\r\nEVfile = \"lake_Env.hdr\"\r\nEVmap = 1\r\nEVmulti = 1.0\r\nEVgamma = 1.0\r\n\r\n");
    ShownFrame frame;
    frame->ReadSetFile(set.File("lake.ibl"), set.Path());
    Pump(100);

    EXPECT_EQ(frame->m_header.iconLoaded, 1);
    EXPECT_EQ(frame->m_previewBitmaps[0].GetSize(), wxSize(200, 200));
    EXPECT_EQ(frame->m_maps[0].loaded, 1);
    EXPECT_EQ(frame->m_previewBitmaps[2].GetSize(), wxSize(500, 250));
    EXPECT_EQ(frame->m_maps[1].loaded, 1);
    EXPECT_EQ(frame->m_maps[1].imageWidth, 1024);
    ExpectStats(frame->m_maps[1].stats, ExpectedStats(set.File("lake_Env.hdr")));
    ExpectStats(frame->m_maps[0].stats, ExpectedStats(set.File("lake_Bg.jpg")));
    EXPECT_EQ(FreeImage_GetWidth(frame->m_envImage.get()), 500u);
    for (PageButton* tab : {frame->m_iconTab, frame->m_backgroundTab, frame->m_environmentTab}) {
        const wxImage thumb = tab->GetBitmapLabel().ConvertToImage();
        ASSERT_EQ(thumb.GetSize(), wxSize(50, 50));
        // The point (45, 10) lies inside the square icon and also in the upper half that a 2:1 map
        // fills, so one test position suits the three tabs.
        EXPECT_FALSE(IsBlack(thumb, 45, 10));
    }
    SaveShot(frame.get(), "opened-icon.png");

    PressPage(frame.get(), ID_TAB_ENVIRONMENT);
    Press(frame->m_histogramSwitch);
    // Events are processed before the shot, so that the page and the histogram have been painted
    // by then.
    Pump(200);
    EXPECT_TRUE(frame->m_bigView->IsShown());
    EXPECT_TRUE(frame->m_histogram->IsShown());
    EXPECT_GT(frame->m_histogram->maxCount, 0.0f);
    SaveShot(frame.get(), "opened-environment.png");
    PressPage(frame.get(), ID_TAB_BACKGROUND);
    Pump(200);
    SaveShot(frame.get(), "opened-background.png");
}
