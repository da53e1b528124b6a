// The set the import writes: the set file's lines, the names that may become
// files, and the export through the dialog's OK button into a real
// collection folder, with its failures.
#include "tests/import/ImportTestKit.h"

#include "imaging/AtomicFile.h"
#include "imaging/FloatToBytes.h"
#include "imaging/ImageFiles.h"
#include "imaging/Thumbnails.h"
#include "imaging/ToneOperators.h"
#include "import/SetExport.h"
#include "sets/TextFiles.h"
#include "settings/ConfigValues.h"
#include "widgets/Checkbox.h"
#include "widgets/PopupList.h"
#include "widgets/PushButtons.h"
#include "widgets/UiServices.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/mount.h>

using namespace importtest;
using testsupport::FileBytes;
using testsupport::FolderSnapshot;

namespace {

// Splits a set file's bytes at CR LF. The blank line that ends a set file comes out as a last
// empty string, which is why the expected lists end in "".
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    // After the last CR LF nothing may be left over. A lone LF does not split, so it would show up
    // inside a line of the comparison.
    EXPECT_EQ(start, bytes.size()) << "a line without CR LF";
    return lines;
}

// Gives the names directly inside the folder, subfolders included but not entered. A set is used
// because a directory lists its entries in no fixed order. A folder that cannot be opened gives an
// empty set.
std::set<wxString> FilesIn(const wxString& folder)
{
    std::set<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.IsOpened() && dir.GetFirst(&name); more; more = dir.GetNext(&name)) names.insert(name);
    return names;
}

// The format is an index into the list of the target's kind: 0 is jpg for the icon and the
// background but hdr for the environment and the reflection.
ImportTarget Target(const char* name, int format, int flag)
{
    ImportTarget t;
    t.baseName = name;
    t.formatIndex = format;
    t.exportFlag = flag;
    return t;
}

} // namespace

// Each flag of the written set decides whether its lines appear, so the set file names just the
// images that were exported. The header and the name are there in every case.
TEST(SetFileLines, FollowWhatWasWritten)
{
    WrittenSet all;
    all.setName = "sky";
    all.icon = all.preview = all.background = all.environment = all.reflection = true;
    all.iconFile = "sky_Thumb.jpg";
    all.previewFile = "sky_Prev.jpg";
    all.backgroundFile = "sky_Bg.jpg";
    all.environmentFile = "sky_Env.hdr";
    all.reflectionFile = "sky_Ref.exr";
    all.backgroundHeight = 128;
    all.environmentHeight = 180;
    all.reflectionHeight = 64;
    // One gamma serves both maps: it is repeated in the environment and reflection blocks, while
    // the background block has no gamma line.
    all.gamma = 2.2;
    // The comparison is exact, down to the two blanks before "=" in the gamma lines and the
    // spelling of the section names.
    const std::vector<wxString> expected = {
        "[Header]", "ICOfile = \"sky_Thumb.jpg\"", "Name = \"sky\"", "PREVIEWfile = \"sky_Prev.jpg\"",
        "[Background]", "BGfile = \"sky_Bg.jpg\"", "BGheight = 128",
        "[Enviroment]", "EVfile = \"sky_Env.hdr\"", "EVheight = 180", "EVgamma  = 2.200000",
        "[Reflection]", "REFfile = \"sky_Ref.exr\"", "REFheight = 64", "REFgamma  = 2.200000", ""};
    EXPECT_EQ(ImportSetFileText(all).Strings(), expected);

    // Nothing but the preview: the name is there all the same.
    WrittenSet none;
    // Without the icon flag its line is left out altogether, not written with an empty name, and
    // no section follows the header.
    none.setName = "none";
    none.preview = true;
    none.previewFile = "_Prev.png";
    EXPECT_EQ(ImportSetFileText(none).Strings(),
              (std::vector<wxString>{"[Header]", "Name = \"none\"", "PREVIEWfile = \"_Prev.png\"", ""}));

    WrittenSet background;
    background.setName = "b";
    background.background = true;
    background.backgroundFile = "b_Bg.tga";
    background.backgroundHeight = 7;
    EXPECT_EQ(ImportSetFileText(background).Strings(),
              (std::vector<wxString>{"[Header]", "Name = \"b\"", "[Background]", "BGfile = \"b_Bg.tga\"",
                                     "BGheight = 7", ""}));
}

// The set file's bytes as the import writes them, for sets that differ in
// every value the file carries: the texts as they stand (quotes and accents
// included), the heights and the gamma in their number forms.
TEST(SetFileLines, BytesOfATableOfSets)
{
    // Sets the name and the five flags only; the file names, heights and gamma are filled in
    // afterwards by each case that needs them. The name is decoded from UTF-8 so that accents do
    // not depend on the locale.
    auto set = [](const char* name, bool icon, bool preview, bool background, bool environment, bool reflection) {
        WrittenSet s;
        s.setName = wxString::FromUTF8(name);
        s.icon = icon;
        s.preview = preview;
        s.background = background;
        s.environment = environment;
        s.reflection = reflection;
        return s;
    };
    // The straight double quotes around "am" would end the quoted value early in the file. In the
    // expected bytes they have become an opening and a closing curly quote.
    WrittenSet accents = set("Strände \"am\" Meer", true, true, true, true, true);
    accents.iconFile = wxString::FromUTF8("Île_Thumb.png");
    accents.previewFile = "_Prev.png";
    accents.backgroundFile = "a b.tif";
    // A percent sign in a file name must come through as it is; it would be damaged if the name
    // were ever used as a format string.
    accents.environmentFile = "e%s.pfm";
    accents.reflectionFile = "r.exr";
    // Heights are written as plain integers without a range check: the largest 32-bit value, 0 and
    // -1 all come out as given.
    accents.backgroundHeight = 2147483647;
    accents.environmentHeight = 0;
    accents.reflectionHeight = -1;
    // A negative zero keeps its sign in the text, "-0.000000".
    accents.gamma = -0.0;
    WrittenSet iconOnly = set("i", true, false, false, false, false);
    iconOnly.iconFile = "i.jpg";
    WrittenSet environment = set("", false, false, false, true, false);
    environment.environmentFile = "env.hdr";
    environment.environmentHeight = 4096;
    // Large values are written in full digits and not with an exponent: 1e20 becomes 1 and twenty
    // zeros, followed by six decimals.
    environment.gamma = 1e20;
    WrittenSet reflection = set("r", false, true, false, false, true);
    reflection.previewFile = "p.jpg";
    reflection.reflectionFile = "ref.hdr";
    reflection.reflectionHeight = 3;
    // Seven decimals given, six written: the expected text is 0.123456, not 0.123457.
    reflection.gamma = 0.1234565;
    const struct
    {
        // A reference, not a copy, so the sets above have to outlive the table.
        const WrittenSet& set;
        // Non-ASCII characters are spelled as UTF-8 bytes. One literal is split before "am"
        // because a hex escape takes every hex digit that follows, and "a" is one.
        const char* bytes;
    } cases[] = {
        {accents, "[Header]\r\nICOfile = \"\xC3\x8Ele_Thumb.png\"\r\nName = \"Str\xC3\xA4nde \xE2\x80\x9C" "am\xE2\x80\x9D Meer\"\r\n"
                  "PREVIEWfile = \"_Prev.png\"\r\n[Background]\r\nBGfile = \"a b.tif\"\r\nBGheight = 2147483647\r\n"
                  "[Enviroment]\r\nEVfile = \"e%s.pfm\"\r\nEVheight = 0\r\nEVgamma  = -0.000000\r\n"
                  "[Reflection]\r\nREFfile = \"r.exr\"\r\nREFheight = -1\r\nREFgamma  = -0.000000\r\n\r\n"},
        {iconOnly, "[Header]\r\nICOfile = \"i.jpg\"\r\nName = \"i\"\r\n\r\n"},
        {environment, "[Header]\r\nName = \"\"\r\n[Enviroment]\r\nEVfile = \"env.hdr\"\r\nEVheight = 4096\r\n"
                      "EVgamma  = 100000000000000000000.000000\r\n\r\n"},
        {reflection, "[Header]\r\nName = \"r\"\r\nPREVIEWfile = \"p.jpg\"\r\n[Reflection]\r\nREFfile = \"ref.hdr\"\r\n"
                     "REFheight = 3\r\nREFgamma  = 0.123456\r\n\r\n"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        ASSERT_TRUE(EncodeTextLines(ImportSetFileText(c.set).Strings(), bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
}

// The set name becomes a folder below the collection and an image name becomes a file in it, so
// neither may hold a separator. "." and ".." are refused as set names too, since they would mean
// the collection itself and its parent. An empty set name is planned as "none", but an exported
// image must have a name.
TEST(SetExportPlan, NamesThatWouldLeaveTheCollectionAreRefused)
{
    const struct
    {
        const char* setName;
        const char* iconName;
        int iconFlag;
        bool planned;
        const char* folder;
    } cases[] = {
        {"sky", "sky_Thumb", 1, true, "/c/sky"},
        {"", "x_Thumb", 1, true, "/c/none"},
        {"../evil", "x_Thumb", 1, false, ""},
        {"a/b", "x_Thumb", 1, false, ""},
        {"..", "x_Thumb", 1, false, ""},
        {".", "x_Thumb", 1, false, ""},
        {"sky", "../x", 1, false, ""},
        {"sky", "sub/x", 1, false, ""},
        {"sky", "", 1, false, ""},
        {"sky", "../x", 0, true, "/c/sky"}, // an image not exported names no file
    };
    for (const auto& c : cases) {
        SetExportPlan plan;
        wxString problem;
        // Only the icon varies here. The other three targets get distinct plain names, so that a
        // refusal can come from the set name or the icon name alone.
        const bool planned =
            PlanSetExport(c.setName, "/c", Target(c.iconName, 0, c.iconFlag), Target("b", 0, 1), Target("e", 0, 1),
                          Target("r", 0, 1), "p", 2.2, plan, problem);
        EXPECT_EQ(planned, c.planned) << c.setName << " " << c.iconName;
        if (planned) {
            EXPECT_EQ(plan.setFolder, c.folder);
        } else {
            // A refused plan has to carry a text, since that is what the user is told.
            EXPECT_FALSE(problem.empty());
        }
    }
    wxString folder;
    // The index must lie between 0 and the number of folders less one. With an empty list even 0
    // is refused.
    EXPECT_FALSE(CollectionAt({}, 0, folder));
    EXPECT_FALSE(CollectionAt({"/a"}, 1, folder));
    EXPECT_FALSE(CollectionAt({"/a"}, -1, folder));
    EXPECT_TRUE(CollectionAt({"/a", "/b"}, 1, folder));
    EXPECT_EQ(folder, "/b");
}

// Two targets that would write one file: refused, both named; the same base
// name in another format, or for an image not exported, is no collision.
TEST(SetExportPlan, TargetsThatWouldWriteOneFileAreRefused)
{
    const struct
    {
        // The file name is the base name plus the extension of the chosen format, and that whole
        // name is compared. "same" at index 0 and at index 1 gives "same.hdr" and "same.exr",
        // which can stand side by side.
        ImportTarget icon, background, environment, reflection;
        // The preview has no format of its own: it takes the icon's. "sky_Prev" with an icon of
        // format 0 is therefore "sky_Prev.jpg", and it can collide with the icon or with the
        // background.
        const char* preview;
        const char* collision; // "" when planned
    } cases[] = {
        {Target("i", 0, 1), Target("b", 0, 1), Target("same", 0, 1), Target("same", 0, 1), "p",
         "The environment and the reflection would both be written to \"same.hdr\""},
        {Target("i", 0, 1), Target("b", 0, 1), Target("same", 0, 1), Target("same", 1, 1), "p", ""},
        {Target("i", 0, 1), Target("b", 0, 1), Target("same", 0, 1), Target("same", 0, 0), "p", ""},
        {Target("sky_Prev", 0, 1), Target("b", 0, 1), Target("e", 0, 1), Target("r", 0, 1), "sky_Prev",
         "The icon and the preview would both be written to \"sky_Prev.jpg\""},
        {Target("sky_Prev", 0, 0), Target("b", 0, 1), Target("e", 0, 1), Target("r", 0, 1), "sky_Prev", ""},
        {Target("x", 1, 1), Target("x", 1, 1), Target("e", 0, 1), Target("r", 0, 1), "p",
         "The icon and the background would both be written to \"x.png\""},
        {Target("x", 1, 1), Target("x", 0, 1), Target("e", 0, 1), Target("r", 0, 1), "p", ""},
        {Target("i", 0, 1), Target("p", 0, 1), Target("e", 0, 1), Target("r", 0, 1), "p",
         "The preview and the background would both be written to \"p.jpg\""},
    };
    for (const auto& c : cases) {
        SetExportPlan plan;
        wxString problem;
        const bool planned = PlanSetExport("sky", "/c", c.icon, c.background, c.environment, c.reflection, c.preview,
                                           2.2, plan, problem);
        // An empty collision text stands for a plan that must succeed, so its first character
        // decides what is expected.
        EXPECT_EQ(planned, !*c.collision) << c.collision << " / " << problem;
        if (*c.collision) {
            // Only the start is compared, which leaves room for more text after the two targets
            // and the file name.
            EXPECT_TRUE(problem.StartsWith(c.collision)) << problem;
        }
    }
}

namespace {

// Tests that write into the fixture's real collection folder. The default name is the one the
// import proposes for the fixture's panorama, so a plain call gives the folder of an import whose
// set name was not edited.
class SetExportTest : public ImportFixture
{
protected:
    wxString SetFolder(const wxString& name = "my_sky") const { return m_collection.File(name); }
};

// The image file at path: its format by content, pixel type and size.
struct OnDisk
{
    FREE_IMAGE_FORMAT fif;
    FREE_IMAGE_TYPE type;
    int width, height;
};
// Asks the file's content for its format, so a JPEG saved under a .png name would be caught. A
// file that is missing, unknown or unreadable gives an unknown type and size 0, which makes the
// caller's comparison fail instead of the test crash.
OnDisk Read(const wxString& path)
{
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.fn_str(), 0);
    // FreeImage_Load is skipped for an unknown format; the pointer then stays empty and the next
    // line returns.
    ImagePtr image(fif == FIF_UNKNOWN ? nullptr : FreeImage_Load(fif, path.fn_str(), 0));
    if (!image) return {fif, FIT_UNKNOWN, 0, 0};
    return {fif, FreeImage_GetImageType(image.get()), int(FreeImage_GetWidth(image.get())),
            int(FreeImage_GetHeight(image.get()))};
}

} // namespace

TEST_F(SetExportTest, ADefaultImportWritesEveryFileAndTheSetFile)
{
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    Press(d->m_okButton);
    // The export can be refused without a crash, so the first message is printed to tell why. The
    // checks below need the written files, hence the assert.
    ASSERT_EQ(d->m_done, 1) << (m_messages.empty() ? wxString() : m_messages[0]);
    EXPECT_FALSE(d->IsShown());
    EXPECT_EQ(d->m_resultFolder, SetFolder());
    EXPECT_EQ(d->m_resultPath, SetFolder() + "/my_sky.ibl");
    // After a successful export the dialog has released all its images; the paths of the result
    // stay readable.
    for (int tab = 0; tab < kImportTabCount; ++tab) EXPECT_FALSE(d->ImageOf(tab)) << tab;

    // Comparing the whole set of names also catches leftovers, such as a temporary file that was
    // not put in place or removed.
    EXPECT_EQ(FilesIn(SetFolder()), (std::set<wxString>{"my_sky.ibl", "my_sky_Thumb.jpg", "my_sky_Prev.jpg",
                                                       "my_sky_Bg.jpg", "my_sky_Env.hdr", "my_sky_Ref.hdr"}));
    const struct
    {
        const char* name;
        FREE_IMAGE_FORMAT fif;
        FREE_IMAGE_TYPE type;
        int width, height;
    } files[] = {
        {"my_sky_Thumb.jpg", FIF_JPEG, FIT_BITMAP, 128, 128}, {"my_sky_Prev.jpg", FIF_JPEG, FIT_BITMAP, 600, 300},
        {"my_sky_Bg.jpg", FIF_JPEG, FIT_BITMAP, 256, 128},    {"my_sky_Env.hdr", FIF_HDR, FIT_RGBF, 360, 180},
        {"my_sky_Ref.hdr", FIF_HDR, FIT_RGBF, 128, 64},
    };
    for (const auto& f : files) {
        const OnDisk got = Read(SetFolder() + "/" + f.name);
        EXPECT_EQ(got.fif, f.fif) << f.name;
        EXPECT_EQ(got.type, f.type) << f.name;
        EXPECT_EQ(got.width, f.width) << f.name;
        EXPECT_EQ(got.height, f.height) << f.name;
    }
    const std::string bytes = FileBytes(d->m_resultPath);
    // The set file starts with its first section at once, with no UTF-8 byte order mark before it.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    const std::vector<std::string> expected = {
        "[Header]", "ICOfile = \"my_sky_Thumb.jpg\"", "Name = \"my_sky\"", "PREVIEWfile = \"my_sky_Prev.jpg\"",
        "[Background]", "BGfile = \"my_sky_Bg.jpg\"", "BGheight = 128",
        "[Enviroment]", "EVfile = \"my_sky_Env.hdr\"", "EVheight = 180", "EVgamma  = 2.200000",
        "[Reflection]", "REFfile = \"my_sky_Ref.hdr\"", "REFheight = 64", "REFgamma  = 2.200000", ""};
    EXPECT_EQ(Lines(bytes), expected);
    // The export moves on the path of the last image as a single image's export does; with
    // everything exported it ends on the reflection.
    EXPECT_EQ(g_lastImagePath, SetFolder() + "/my_sky_Ref.hdr");
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(m_messages.empty());
}

// Each row is one import with its own mix of formats. Entry 0 of the background and of the
// reflection is not among the rows; the default import above writes those two.
TEST_F(SetExportTest, EveryFormatOfEveryKindIsWrittenAsChosen)
{
    const struct
    {
        int icon, background, environment, reflection;
    } rows[] = {{1, 1, 1, 1}, {0, 2, 2, 2}, {1, 3, 0, 1}};
    // These lists follow the order of the popups' entries, so one index picks the format expected
    // in the file and, below, its extension.
    const FREE_IMAGE_FORMAT ldr[] = {FIF_JPEG, FIF_PNG, FIF_TARGA, FIF_TIFF};
    const FREE_IMAGE_FORMAT hdr[] = {FIF_HDR, FIF_EXR, FIF_PFM};
    const char* ldrExt[] = {"jpg", "png", "tga", "tiff"};
    const char* hdrExt[] = {"hdr", "exr", "pfm"};
    int n = 0;
    for (const auto& r : rows) {
        auto dialog = OpenDialog(m_panorama);
        ImportDialog* d = dialog.get();
        const struct
        {
            int tab;
            MyPopup* popup;
            int entry;
        } picks[] = {{IMPORT_TAB_ICON, d->m_iconFormatPopup, r.icon},
                     {IMPORT_TAB_BACKGROUND, d->m_backgroundFormatPopup, r.background},
                     {IMPORT_TAB_ENVIRONMENT, d->m_hdrFormatPopup, r.environment},
                     {IMPORT_TAB_REFLECTION, d->m_hdrFormatPopup, r.reflection}};
        for (const auto& p : picks) {
            importtest::EnterTab(d, p.tab);
            Pick(p.popup, p.entry);
        }
        // A new set name for each row gives it a fresh folder, so no question about replacing an
        // earlier set comes up.
        const wxString name = wxString::Format("set%d", n++);
        d->m_setNameText->SetValue(name);
        Press(d->m_okButton);
        ASSERT_EQ(d->m_done, 1);
        // The set name decides the folder and the .ibl file only. The images keep the base names
        // they got from the panorama.
        const wxString base = SetFolder(name) + "/my_sky_";
        const struct
        {
            wxString path;
            FREE_IMAGE_FORMAT fif;
            bool floats;
        } files[] = {{base + "Thumb." + ldrExt[r.icon], ldr[r.icon], false},
                     {base + "Prev." + ldrExt[r.icon], ldr[r.icon], false},
                     {base + "Bg." + ldrExt[r.background], ldr[r.background], false},
                     {base + "Env." + hdrExt[r.environment], hdr[r.environment], true},
                     {base + "Ref." + hdrExt[r.reflection], hdr[r.reflection], true}};
        for (const auto& f : files) {
            const OnDisk got = Read(f.path);
            EXPECT_EQ(got.fif, f.fif) << f.path;
            EXPECT_EQ(got.type, f.floats ? FIT_RGBF : FIT_BITMAP) << f.path;
        }
        EXPECT_TRUE(wxFileName::FileExists(SetFolder(name) + "/" + name + ".ibl"));
    }
}

TEST_F(SetExportTest, FlagsNamesGammaAndAnLdrMapDecideWhatIsWritten)
{
    // The environment replaced by a JPEG picture, the icon and reflection
    // not exported, the background tone mapped with gamma 1.8, no set name.
    ImagePtr photo(FreeImage_Allocate(40, 20, 24));
    // The answer is the path that the dialog's file choice will return, so it has to be set before
    // the load button is pressed.
    m_answer = WriteImageFile(m_files, "photo.jpg", photo.get(), FIF_JPEG);
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    importtest::EnterTab(d, IMPORT_TAB_ENVIRONMENT);
    Press(d->m_loadSingleButton);
    // The loaded picture stays a byte image in the dialog; it becomes a float map only when it is
    // written.
    ASSERT_EQ(FreeImage_GetImageType(d->m_environmentImage.get()), FIT_BITMAP);
    importtest::EnterTab(d, IMPORT_TAB_ICON);
    // The export box starts ticked, so one press takes the image out of the export. The same goes
    // for the reflection below.
    Press(d->m_exportCheck);
    importtest::EnterTab(d, IMPORT_TAB_REFLECTION);
    Press(d->m_exportCheck);
    importtest::EnterTab(d, IMPORT_TAB_BACKGROUND);
    // The gamma field alone changes nothing in the set; pressing the tone button stores the value
    // that the set file will carry.
    d->m_toneGammaText->ChangeValue("1.8");
    Press(d->m_toneButton);
    d->m_setNameText->SetValue("");
    Press(d->m_okButton);
    ASSERT_EQ(d->m_done, 1);

    const wxString folder = SetFolder("none");
    // The preview is written although the icon is not: the icon's flag does not cover it. The file
    // names still come from the panorama, not from the set name or the loaded picture.
    EXPECT_EQ(FilesIn(folder),
              (std::set<wxString>{"none.ibl", "my_sky_Prev.jpg", "my_sky_Bg.jpg", "my_sky_Env.hdr"}));
    // The picture is written as a map that reads back as floats.
    const OnDisk env = Read(folder + "/my_sky_Env.hdr");
    EXPECT_EQ(env.type, FIT_RGBF);
    EXPECT_EQ(env.width, 40);
    EXPECT_EQ(Read(folder + "/my_sky_Prev.jpg").width, 600);
    // The environment block shows two values from different places: the height 20 from the loaded
    // picture and the gamma 1.8 from the background's tone mapping.
    const std::vector<std::string> expected = {
        "[Header]", "Name = \"none\"", "PREVIEWfile = \"my_sky_Prev.jpg\"", "[Background]",
        "BGfile = \"my_sky_Bg.jpg\"", "BGheight = 128", "[Enviroment]", "EVfile = \"my_sky_Env.hdr\"",
        "EVheight = 20", "EVgamma  = 1.800000", ""};
    EXPECT_EQ(Lines(FileBytes(folder + "/none.ibl")), expected);
    // The path ends on the preview although the environment was written as well, since the
    // reflection, which is last otherwise, is switched off.
    EXPECT_EQ(g_lastImagePath, folder + "/my_sky_Prev.jpg");
}

TEST_F(SetExportTest, AStraightBackgroundKeptAt24BitsIsWrittenAsItsOperatorsRgbaImage)
{
    // The straight operator at p1 1 gives trunc(255 c) of the panorama as
    // read, in an image of alpha 255; PNG takes 32 bits, JPEG 24.
    ImagePtr source = LoadPanorama(m_panorama);
    ASSERT_TRUE(source);
    const int W = int(FreeImage_GetWidth(source.get())), H = int(FreeImage_GetHeight(source.get()));
    ImagePtr rgba(FreeImage_Allocate(W, H, 32));
    for (int y = 0; y < H; ++y) {
        const float* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(source.get(), y));
        // Both images are walked by the same scan line index, so the bottom-up order of
        // FreeImage's lines needs no turning.
        BYTE* o = FreeImage_GetScanLine(rgba.get(), y);
        for (int x = 0; x < W; ++x, in += 3, o += 4) {
            // The FI_RGBA constants give each channel's place within the pixel, which depends on
            // the platform's byte order.
            o[FI_RGBA_RED] = FloatToByte(in[0]);
            o[FI_RGBA_GREEN] = FloatToByte(in[1]);
            o[FI_RGBA_BLUE] = FloatToByte(in[2]);
            o[FI_RGBA_ALPHA] = 255;
        }
    }
    // The reference preview is made from the 32-bit image, so the export has to widen the kept
    // 24-bit background before it makes its own.
    ImagePtr preview = MakeSetPreview(rgba.get());
    // Saves an image with the same writer the export uses and returns the file's bytes. Comparing
    // whole files checks depth, alpha and encoding at once. The format comes from the argument, so
    // the file needs no extension, and a name can be written over in the next round.
    auto reference = [&](FIBITMAP* image, const char* name, FREE_IMAGE_FORMAT fif) {
        const wxString path = m_files.File(name);
        EXPECT_TRUE(SaveImage(image, std::string(path.fn_str()), fif));
        return FileBytes(path);
    };
    const struct
    {
        int format;
        const char* extension;
        FREE_IMAGE_FORMAT fif;
    } rows[] = {{1, "png", FIF_PNG}, {0, "jpg", FIF_JPEG}, {2, "tga", FIF_TARGA}};
    for (const auto& r : rows) {
        // The settings are global and are read when the dialog makes its first images, so they
        // have to be in place before it is opened.
        MapSettings& bg = g_mapSettings[MAP_BACKGROUND];
        bg.ToneTMO = TONE_STRAIGHT;
        bg.Tone1Val = 1.0;
        bg.Tone2Val = 0.0;
        bg.Format = r.format;
        // The icon's format is set along with the background's because it decides how the preview
        // is written.
        g_mapSettings[MAP_ICON].Format = r.format;
        auto dialog = OpenDialog(m_panorama);
        ImportDialog* d = dialog.get();
        // Guards the premise of the test: the dialog keeps 24 bits, so the alpha in the files
        // below must have been added on writing.
        ASSERT_EQ(FreeImage_GetBPP(d->m_backgroundImage.get()), 24u) << r.extension;

        const std::string background = reference(rgba.get(), "bg", r.fif);
        importtest::EnterTab(d, IMPORT_TAB_BACKGROUND);
        m_answer = m_files.File(wxString("single.") + r.extension);
        Press(d->m_exportSingleButton);
        // The single export and the set export have to agree byte for byte on the same background.
        EXPECT_EQ(FileBytes(m_answer), background) << r.extension;

        const wxString name = wxString("set_") + r.extension;
        d->m_setNameText->SetValue(name);
        Press(d->m_okButton);
        ASSERT_EQ(d->m_done, 1) << r.extension;
        const wxString files = SetFolder(name) + "/my_sky_";
        EXPECT_EQ(FileBytes(files + "Bg." + r.extension), background) << r.extension;
        EXPECT_EQ(FileBytes(files + "Prev." + r.extension), reference(preview.get(), "prev", r.fif)) << r.extension;
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(SetExportTest, AnExistingSetIsReplacedOnlyAfterTheQuestion)
{
    const wxString folder = SetFolder();
    wxMkdir(folder);
    // The old set file has a section that the import does not write, so an untouched file and a
    // replaced one are easy to tell apart.
    testsupport::PutFile(folder + "/my_sky.ibl", "[Header]\r\nName = \"old\"\r\n[Sun]\r\n");
    testsupport::PutFile(folder + "/keep.txt", "mine");

    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    // With "no" as the answer the export stops: the dialog stays open with its images, and the
    // folder holds what it held before, down to the old file's bytes.
    m_yes = false;
    Press(d->m_okButton);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(m_questions[0].Contains("my_sky.ibl"));
    EXPECT_EQ(d->m_done, 0);
    EXPECT_TRUE(d->m_sourceImage);
    EXPECT_EQ(FilesIn(folder), (std::set<wxString>{"my_sky.ibl", "keep.txt"}));
    EXPECT_EQ(FileBytes(folder + "/my_sky.ibl"), "[Header]\r\nName = \"old\"\r\n[Sun]\r\n");

    m_yes = true;
    // The same dialog is used again, which shows that a refused question leaves it ready for
    // another try. The question is asked anew.
    Press(d->m_okButton);
    EXPECT_EQ(m_questions.size(), 2u);
    EXPECT_EQ(d->m_done, 1);
    EXPECT_EQ(FileBytes(folder + "/keep.txt"), "mine");
    // The third line is the name because the icon line now comes before it; in the old file the
    // name was the second line.
    EXPECT_EQ(Lines(FileBytes(folder + "/my_sky.ibl"))[2], "Name = \"my_sky\"");
}

TEST_F(SetExportTest, AnExportThatCannotBeCompleteIsRefusedAndTold)
{
    const struct
    {
        const char* what;
        // Runs after the dialog has opened, so each obstacle is met by the OK button and not by
        // the opening.
        std::function<void(ImportDialog*)> prepare;
        // Empty where the case has no such path. For "../../ref" it is the collection's parent:
        // one step up leaves the set folder, the second leaves the collection.
        wxString outside; // a path that must not appear
    } cases[] = {
        {"no collection", [](ImportDialog*) { g_collectionFolders.clear(); }, ""},
        {"index past the list", [](ImportDialog*) { g_collectionIndex = 3; }, ""},
        {"collection gone",
         [this](ImportDialog*) { g_collectionFolders = {m_collection.File("gone")}; }, m_collection.File("gone")},
        {"a set name with a separator", [](ImportDialog* d) { d->m_setNameText->SetValue("../evil"); },
         m_collection.Path() + "/../evil"},
        {"an image name with a separator",
         [this](ImportDialog* d) {
             importtest::EnterTab(d, IMPORT_TAB_REFLECTION);
             d->m_fileNameText->SetValue("../../ref");
         },
         m_collection.Path() + "/../ref.hdr"},
        {"the set folder is a file",
         [this](ImportDialog*) { testsupport::PutFile(SetFolder(), "in the way"); }, ""},
        {"an image cannot be written",
         [this](ImportDialog*) {
             wxMkdir(SetFolder());
             // A folder bearing the environment's file name stands in the way of that image, so
             // the set file must not appear either: it would name a map that does not exist.
             wxMkdir(SetFolder() + "/my_sky_Env.hdr");
         },
         SetFolder() + "/my_sky.ibl"},
    };
    for (const auto& c : cases) {
        // The first cases change the global folder list and index. Without this reset a later case
        // would fail for the reason of an earlier one.
        ResetImportSettings(m_collection.Path());
        m_messages.clear();
        auto dialog = OpenDialog(m_panorama, false);
        ImportDialog* d = dialog.get();
        c.prepare(d);
        Press(d->m_okButton);
        EXPECT_EQ(d->m_done, 0) << c.what;
        // One message for each failure, neither silence nor a second box.
        EXPECT_EQ(m_messages.size(), 1u) << c.what;
        EXPECT_TRUE(d->m_sourceImage && d->m_environmentImage) << c.what; // ready to try again
        if (!c.outside.empty()) {
            EXPECT_FALSE(wxFileName::Exists(c.outside)) << c.what;
        }
        EXPECT_FALSE(wxFileName::Exists(SetFolder() + "/my_sky.ibl")) << c.what;
        // Two of the cases leave a file or a folder where the set goes. It is cleared away so that
        // the next case meets its own obstacle only.
        if (wxFileName::DirExists(SetFolder())) wxFileName::Rmdir(SetFolder(), wxPATH_RMDIR_RECURSIVE);
        if (wxFileName::FileExists(SetFolder())) wxRemoveFile(SetFolder());
    }
}

// A failure at any step of the export, into a new set folder or over an
// older set beside a user's own file, leaves the collection byte for byte as
// it was; the next try asks about nothing that the failed one left.
TEST_F(SetExportTest, AFailedExportLeavesTheCollectionAsItWas)
{
    // The second round builds on the first: the set that finally succeeded there is the older set
    // here, with its environment replaced by a marker text and a user's file put beside it.
    for (bool older : {false, true}) {
        if (older) {
            testsupport::PutFile(SetFolder() + "/my_sky_Env.hdr", "an older map");
            testsupport::PutFile(SetFolder() + "/keep.txt", "mine");
        }
        const auto before = FolderSnapshot(m_collection.Path());
        auto dialog = OpenDialog(m_panorama, false);
        ImportDialog* d = dialog.get();
        int steps = 0;
        // Each turn lets the export fail one step later than the turn before, until no step is
        // left to fail and it completes. The limit of 40 only keeps the loop from running on if
        // that never happens.
        for (int failing = 1; failing < 40; ++failing) {
            m_questions.clear();
            m_messages.clear();
            int attempts = 0;
            // Called before each step of the file batch; answering true makes that step fail. The
            // counter starts anew for each press, so exactly the step numbered by the loop is hit.
            g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
            Press(d->m_okButton);
            // The hook is global and refers to a local counter, so it is removed right after the
            // press.
            g_fileBatchFault = nullptr;
            // A new set must raise no question, even after several failures; if one left a file
            // behind, the next press would ask about it.
            EXPECT_EQ(m_questions.size(), older ? 1u : 0u) << failing;
            if (d->m_done) {
                steps = failing;
                break;
            }
            ASSERT_EQ(m_messages.size(), 1u) << failing;
            EXPECT_TRUE(m_messages[0].Contains("nothing was changed")) << m_messages[0];
            // An assert, because every later turn is compared with the same snapshot and would
            // fail as well once something has changed.
            ASSERT_EQ(FolderSnapshot(m_collection.Path()), before) << (older ? "older, " : "new, ") << failing;
        }
        // Six files written and put in place, the older set's moved aside first.
        EXPECT_EQ(steps, older ? 19 : 13);
        // A width of 360 shows that the marker text in the older environment has been replaced by
        // a real map.
        EXPECT_EQ(Read(SetFolder() + "/my_sky_Env.hdr").width, 360);
        if (older) {
            EXPECT_EQ(FileBytes(SetFolder() + "/keep.txt"), "mine");
        }
    }
}

// A folder where a file of the set goes: refused before the question, and
// nothing written.
TEST_F(SetExportTest, AFolderInAFilesWayIsRefusedBeforeAnythingIsWritten)
{
    wxMkdir(SetFolder());
    wxMkdir(SetFolder() + "/my_sky_Prev.jpg");
    // The set file is there so that the question about replacing it would be due. That no question
    // is recorded shows the check for folders in the way comes first.
    testsupport::PutFile(SetFolder() + "/my_sky.ibl", "[Header]\r\n");
    const auto before = FolderSnapshot(m_collection.Path());
    auto dialog = OpenDialog(m_panorama, false);
    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_done, 0);
    EXPECT_TRUE(m_questions.empty());
    ASSERT_EQ(m_messages.size(), 1u);
    // The message has to name the path in the way, so that the user knows what to move.
    EXPECT_TRUE(m_messages[0].Contains(SetFolder() + "/my_sky_Prev.jpg")) << m_messages[0];
    EXPECT_TRUE(m_messages[0].Contains("Nothing was written")) << m_messages[0];
    EXPECT_EQ(FolderSnapshot(m_collection.Path()), before);
}

// On a real small file system that fills up halfway through the images.
TEST_F(SetExportTest, AnExportOntoAFullDiskWritesNothing)
{
    testsupport::SmallFileSystem disk(2 * 1024 * 1024);
    // Such a file system cannot be set up everywhere; the test is then skipped with the reason and
    // not counted as failed.
    if (disk.Path().empty()) GTEST_SKIP() << disk.Reason();
    ResetImportSettings(disk.Path());
    ASSERT_TRUE(disk.FillLeaving(24 * 1024)); // the icon fits, the maps do not
    // Taken after the filling, so that the filler is part of what must stay unchanged.
    const auto before = FolderSnapshot(disk.Path());
    auto dialog = OpenDialog(m_panorama, false);
    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_done, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains("could not be written: no space left on the disk.")) << m_messages[0];
    EXPECT_EQ(FolderSnapshot(disk.Path()), before) << "not even the set folder stays";
    m_messages.clear();
    // The disk is still full, so this try cannot succeed either. It is made to see whether the
    // first one left files that would call for a question.
    Press(dialog->m_okButton);
    EXPECT_TRUE(m_questions.empty()) << "nothing of the failed try is left to replace";
    // The same disk read-only: the set folder cannot be made, and the message says why.
    m_messages.clear();
    const std::string point(disk.Path().fn_str());
    // Remounts the file system in place with the read-only flag, keeping its contents. The errno
    // text is printed if the system refuses.
    ASSERT_EQ(0, ::mount("tmpfs", point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr)) << std::strerror(errno);
    Press(dialog->m_okButton);
    EXPECT_EQ(dialog->m_done, 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains("could not be made: the disk is read-only.")) << m_messages[0];
    EXPECT_EQ(FolderSnapshot(disk.Path()), before);
}

namespace {

// Records the steps of a progress bar.
struct StepLog : ProgressSink
{
    void Begin() override { ++begun; }
    void Step(double percent) override { steps.push_back(percent); }
    void End() override { ++ended; }
    int begun = 0, ended = 0;
    // The percentages in the order they were reported, kept so that both their order and their
    // spacing can be checked.
    std::vector<double> steps;
};

} // namespace

// The bar moves within each big file as it is written, not once per file.
TEST_F(SetExportTest, TheBarMovesWhileABigFileIsWritten)
{
    // Makes a float image with fine noise over a slow gradient. Smooth images could compress to
    // very little and be written in a few pieces, leaving no steps to count.
    auto grain = [](int W, int H) {
        ImagePtr image = NewImage(FIT_RGBF, W, H);
        for (int line = 0; line < H; ++line) {
            FIRGBF* row = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), line));
            for (int x = 0; x < W; ++x) {
                // A hash of the position gives the same noise on each run. The products may
                // overflow: unsigned arithmetic wraps by definition.
                unsigned h = unsigned(x) * 2654435761u ^ unsigned(line) * 2246822519u;
                h ^= h >> 15;
                // The noise lies between 0 and just under 0.25, which keeps all three channels
                // within 0 and 1: red stays below 0.2 + 0.5 + 0.25.
                const float n = float(h % 1000) / 4000.0f;
                row[x] = {0.2f + 0.5f * x / W + n, 0.3f + n, 0.6f - n};
            }
        }
        return image;
    };

    ImportTarget targets[4];
    const char* const names[4] = {"big_Thumb", "big_Bg", "big_Env", "big_Ref"};
    for (int i = 0; i < 4; ++i) {
        targets[i].baseName = names[i];
        targets[i].exportFlag = 1;
    }
    SetExportPlan plan;
    wxString problem;
    ASSERT_TRUE(PlanSetExport("big", m_collection.Path(), targets[0], targets[1], targets[2], targets[3], "big_Prev",
                              2.2, plan, problem))
        << problem;
    // These own the pixels. The structure below takes bare pointers, so they must live until the
    // export has returned.
    const ImagePtr icon = grain(128, 128), background = grain(2048, 1024), environment = grain(360, 180),
                   reflection = grain(1024, 512);
    SetExportImages images;
    images.icon = icon.get();
    images.background = background.get();
    images.environment = environment.get();
    images.reflection = reflection.get();
    StepLog log;
    wxString failure;
    ASSERT_TRUE(WriteSetExport(plan, images, failure, nullptr, &log)) << failure;
    // One begin and one end for the whole export: the files share a single bar and do not each
    // start their own.
    EXPECT_EQ(log.begun, 1);
    EXPECT_EQ(log.ended, 1);
    // Each planned file has an equal part of the bar. With five files a part would be 20, and a
    // step at 45 would fall to file 2, counted from 0.
    const double share = 100.0 / double(PlannedFiles(plan).size());
    // The steps inside the share of one file (the background's, the largest).
    std::vector<int> perFile(PlannedFiles(plan).size() + 1, 0);
    for (size_t i = 0; i < log.steps.size(); ++i) {
        if (i) {
            // The bar may stand still but must not go back, also when one file ends and the next
            // begins.
            EXPECT_GE(log.steps[i], log.steps[i - 1]);
        }
        EXPECT_LT(log.steps[i], 100.0);
        ++perFile[size_t(log.steps[i] / share)];
    }
    // A bar moved once per file would give a largest count of about 1; ten steps within one part
    // show that it follows the writing itself.
    EXPECT_GE(*std::max_element(perFile.begin(), perFile.end()), 10);
}

// The set's name typed key by key with double quotes, the real message box
// in place of the fake: nothing opens while the user types, the quotes are
// replaced where they stand, the edit's end tells it once, and the set, its
// folder and its file hold the name the field shows.
TEST_F(SetExportTest, AQuoteTypedIntoTheSetNameIsKeptWhereItStandsAndNamesTheSet)
{
    // Installing services hands back the ones they replace. Empty services are put in for a moment
    // to get hold of the fixture's, which are installed again at once.
    UiServices withBoxes = InstallUiServices(UiServices());
    InstallUiServices(withBoxes);
    // Only the fake message box is taken out; the other fakes, such as the file and question
    // answers, stay in use.
    withBoxes.showMessage = nullptr;
    ScopedUiServices guard(withBoxes);
    // Collects the texts of the real boxes that open, so the test can tell when each one came.
    testsupport::MessageBoxes boxes;
    auto dialog = OpenDialog(m_panorama);
    ImportDialog* d = dialog.get();
    testsupport::Input input;
    input.Retype(d->m_setNameText, "a\"b\"c");
    testsupport::Pump(60);
    // The first quote becomes an opening one and the second a closing one. The escape takes four
    // hex digits exactly, so the "c" after it is a letter of the name.
    const wxString kept = wxString::FromUTF8("a\u201Cb\u201Dc");
    // The text after the check is evaluated only when the check fails, so the front of an empty
    // list is never read.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(d->m_setNameText->GetValue(), kept);
    // Each quote is replaced by one character, so the caret still stands behind the fifth. Setting
    // the whole text anew could have moved it and put later keys in the wrong place.
    EXPECT_EQ(d->m_setNameText->GetInsertionPoint(), 5);
    // Tab takes the focus from the field and so ends the edit. Two quotes were replaced, yet one
    // message is expected.
    input.Char(WXK_TAB);
    testsupport::Pump(100);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              wxString::FromUTF8("A set file cannot keep a double quote in a text: it is kept as \u201C or \u201D."));

    Press(d->m_okButton);
    ASSERT_EQ(d->m_done, 1);
    // The curly quotes are in the folder's and the file's name too, so the set on disk is called
    // what the field showed.
    EXPECT_EQ(d->m_resultPath, SetFolder(kept) + "/" + kept + ".ibl");
    const std::vector<std::string> lines = Lines(FileBytes(d->m_resultPath));
    // The file's lines are bytes, so the name is turned to UTF-8 before it is looked for.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Name = \"" + std::string(kept.utf8_str()) + "\""), lines.end());
}
