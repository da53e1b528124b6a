// The collection scan: which folders and files are sets, what is read from a
// set file, and the icon thumbnails.
#include "browser/BrowserDialog.h"
#include "browser/SetSummary.h"
#include "tests/support/CollectionFiles.h"
#include "tests/support/Fifos.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using testsupport::Collection;
using testsupport::CrLfText;

namespace {

// The tests climb from text to disk: Read hands lines straight to ReadSetSummary under the made-up
// folder /c/set, the listing tests give ListCollection real folders, and the scan tests check
// ScanCollectionFolder, whose records show both steps at work. The has... flags change meaning on
// the way: after ReadSetSummary a flag says that a usable name was given, after a scan that the
// file is really there. The last test draws small PNG files and checks single pixels of the
// thumbnails made from them.
const wxString kFolder = "/c/set";

SetSummary Read(std::initializer_list<const char*> lines)
{
    std::vector<wxString> text;
    // The literals are decoded as UTF-8 explicitly. A plain conversion from const char* follows
    // the current locale and could lose the accented letters used below.
    for (const char* line : lines) text.push_back(wxString::FromUTF8(line));
    return ReadSetSummary(TextLines(text), kFolder, kFolder + "/s.ibl");
}

} // namespace

TEST(SetSummaryRead, DefaultsWithoutKeys)
{
    const SetSummary s = Read({"[Header]", "; nothing here"});
    EXPECT_EQ(s.setFolder, kFolder);
    EXPECT_EQ(s.setFile, kFolder + "/s.ibl");
    // Name, author and comment default to one blank, not to an empty string, so a missing key can
    // be told from an explicit Author = "", which gives "". The location has no such mark and
    // starts empty.
    EXPECT_EQ(s.setName, " ");
    EXPECT_EQ(s.setAuthor, " ");
    EXPECT_EQ(s.setComment, " ");
    EXPECT_EQ(s.setLocation, "");
    EXPECT_EQ(s.latitude, 0.0);
    EXPECT_EQ(s.longitude, 0.0);
    // -1 means that no map code was given; 0 is already a real code, the one that BGmap = 1 gives.
    EXPECT_EQ(s.backgroundMap, -1);
    EXPECT_EQ(s.environmentMap, -1);
    EXPECT_EQ(s.reflectionMap, -1);
    EXPECT_TRUE(s.iconFile.empty());
    EXPECT_EQ(s.hasIcon + s.hasPreview + s.hasBackground + s.hasEnvironment + s.hasReflection, 0);
}

TEST(SetSummaryRead, KeysCountOnlyAsTheLineOwnKeyAndTheFirstLineWins)
{
    // Name appears in a comment, inside the value of Comment and as part of the icon's file name,
    // and none of these may count. The first real key is the indented one, so "Beach" wins over
    // the later "second". Location has no blanks around its equals sign, and Height is a key that
    // changes none of the checked fields.
    const SetSummary s = Read({
        "; Name = \"from a comment\"",
        "Comment = \"Name of the beach\"",
        "  Name = \"Beach\"",
        "Name = \"second\"",
        "ICOfile = \"Name.png\"",
        "GEOlat = 12.5",
        "GEOlat = 40",
        "Location=\"Ünïcødé & Co\"",
        "Author = \"\"",
        "GEOlong = east",
        "Height = 3",
    });
    EXPECT_EQ(s.setName, "Beach");
    EXPECT_EQ(s.setComment, "Name of the beach");
    EXPECT_EQ(s.iconFile, kFolder + "/Name.png");
    // Nothing was created at /c/set/Name.png, so the flag rests on the name alone here. Only the
    // scan looks at the disk.
    EXPECT_EQ(s.hasIcon, 1);
    EXPECT_EQ(s.latitude, 12.5);
    // "east" holds no number, so the longitude keeps its default instead of making the read fail.
    EXPECT_EQ(s.longitude, 0.0);
    EXPECT_EQ(s.setLocation, wxString::FromUTF8("Ünïcødé & Co"));
    EXPECT_EQ(s.setAuthor, "") << "an explicit empty value is kept";
}

TEST(SetSummaryRead, MapCodesAreTheProjectionLessOneTruncated)
{
    // The order of the two steps matters: one is subtracted first, then the result is cut towards
    // zero. So 4.9 gives 3.9 and then 3, while 0.5 gives -0.5 and then 0; cutting first would make
    // that -1. Text without a number and a value too large for a double both leave the default -1.
    const struct { const char* line; int code; } cases[] = {
        {"BGmap = 1", 0}, {"BGmap = 4", 3}, {"BGmap = 4.9", 3}, {"BGmap = 0", -1},
        {"BGmap = 0.5", 0}, {"BGmap = -3", -4}, {"BGmap = x", -1}, {"BGmap = 1e999", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Read({c.line}).backgroundMap, c.code) << c.line;
    const SetSummary s = Read({"EVmap = 2", "REFmap = 3"});
    EXPECT_EQ(s.backgroundMap, -1);
    EXPECT_EQ(s.environmentMap, 1);
    EXPECT_EQ(s.reflectionMap, 2);
}

TEST(SetSummaryRead, FileNamesBecomePathsOnlyInsideTheSetFolder)
{
    // Only a bare file name is joined to the set folder. Even sub/icon.png, which would stay below
    // that folder, gives an empty path, just as an absolute path, a parent step and an empty value
    // do.
    const struct { const char* value; const char* path; } cases[] = {
        {"icon.png", "/c/set/icon.png"},
        {"with blank.jpg", "/c/set/with blank.jpg"},
        {"/etc/passwd", ""},
        {"../other/icon.png", ""},
        {"..", ""},
        {"sub/icon.png", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const wxString line = wxString("BGfile = \"") + c.value + "\"";
        const SetSummary s = ReadSetSummary(TextLines({line}), kFolder, kFolder + "/s.ibl");
        EXPECT_EQ(s.backgroundFile, c.path) << c.value;
        // The expected flag is derived from the expected path: its first character is the
        // terminating zero when the path is empty, which gives 0.
        EXPECT_EQ(s.hasBackground, *c.path ? 1 : 0) << c.value;
    }
    const SetSummary s = Read({"PREVIEWfile = \"p.jpg\"", "EVfile = \"e.hdr\"", "REFfile = \"r.hdr\""});
    EXPECT_EQ(s.previewFile, "/c/set/p.jpg");
    EXPECT_EQ(s.environmentFile, "/c/set/e.hdr");
    EXPECT_EQ(s.reflectionFile, "/c/set/r.hdr");
    EXPECT_EQ(s.hasPreview + s.hasEnvironment + s.hasReflection, 3);
}

TEST(CollectionListing, EveryFolderSortedBothExtensionsInAnyCase)
{
    Collection c;
    const std::string set = CrLfText({"Name = \"x\""});
    c.AddSet("b", "x.sdr", set);
    c.AddSet("b", "x.ibl", set);
    c.AddSet("a", "y.ibl", set);
    c.AddSet("c.d", "Z.IBL", set);
    c.AddSet("e f", "w.Sdr", set);
    c.AddSet(wxString::FromUTF8("Ünïcødé"), wxString::FromUTF8("ß.ibl"), set);
    c.AddSet("two", "b.ibl", set);
    c.AddSet("two", "a.ibl", set);
    // From here on nothing may be listed: two files with other extensions, a set in a hidden
    // folder, a set two levels down, and a set file lying directly in the collection.
    c.AddSet("notes", "x.ibl.bak", set);
    c.AddSet("notes", "readme.txt", set);
    c.AddSet(".hidden", "h.ibl", set);
    c.AddSet("deep/er", "d.ibl", set);
    testsupport::PutFile(c.Folder() + "/loose.ibl", set);

    const std::vector<CollectionEntry> entries = ListCollection(c.Folder());
    // The order is by folder, then by file name. The sets were added out of order, x.sdr before
    // x.ibl and b before a, so that creation order cannot pass for sorting. The folder that starts
    // with a non-ASCII letter comes after "two".
    const std::vector<std::pair<wxString, wxString>> expected = {
        {"a", "y.ibl"}, {"b", "x.ibl"}, {"b", "x.sdr"}, {"c.d", "Z.IBL"}, {"e f", "w.Sdr"},
        {"two", "a.ibl"}, {wxString::FromUTF8("Ünïcødé"), wxString::FromUTF8("ß.ibl")},
    };
    // This must stop the test on a mismatch, because the loop indexes entries by the length of
    // expected.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].setFolder, c.SetFolder(expected[i].first)) << i;
        EXPECT_EQ(entries[i].setFile, c.SetFolder(expected[i].first) + "/" + expected[i].second) << i;
    }
    // A folder with both kinds gives two records that name the same folder.
    EXPECT_EQ(entries[1].setFolder, entries[2].setFolder);

    // A trailing separator on the collection changes no path.
    EXPECT_EQ(ListCollection(c.Folder() + "/")[0].setFile, c.SetFolder("a") + "/y.ibl");
}

// All three cases give the same empty list, so a caller cannot tell from the result whether a
// collection is empty or does not exist.
TEST(CollectionListing, EmptyMissingAndUnnamedCollectionsListNothing)
{
    Collection c;
    EXPECT_TRUE(ListCollection(c.Folder()).empty());
    EXPECT_TRUE(ListCollection(c.Folder() + "/missing").empty());
    // An empty name is no folder: never the current directory.
    EXPECT_TRUE(ListCollection(wxString()).empty());
    EXPECT_TRUE(ScanCollectionFolder(wxString()).empty());
}

TEST(CollectionScan, FlagsSayTheFileExistsAndUnreadableSetsKeepTheirDefaults)
{
    Collection c;
    // The three image keys cover the three outcomes: missing.png is never created, bg.jpg is
    // written below as a real picture, and "folder" exists but is a directory.
    c.AddSet("a", "a.ibl",
             CrLfText({"ICOfile = \"missing.png\"", "BGfile = \"bg.jpg\"", "EVfile = \"folder\"", "Name = \"A\""}));
    testsupport::WriteImage(c.SetFolder("a") + "/bg.jpg", 4, 2, FIF_JPEG, 9, 9, 9);
    wxFileName::Mkdir(c.SetFolder("a") + "/folder");
    // A set file no user can read, root neither: a link to a file that opens
    // but fails every read (the first page of the reader's own memory, which
    // is never mapped).
    wxFileName::Mkdir(c.SetFolder("b"));
    const wxString unreadable = c.SetFolder("b") + "/b.ibl";
    ASSERT_EQ(symlink("/proc/self/mem", unreadable.fn_str()), 0);

    const std::vector<SetSummary> sets = ScanCollectionFolder(c.Folder());
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].setName, "A");
    EXPECT_EQ(sets[0].hasIcon, 0);
    // The scan clears the flag but leaves the path in place, so code that uses the icon must ask
    // hasIcon and not whether iconFile is empty.
    EXPECT_EQ(sets[0].iconFile, c.SetFolder("a") + "/missing.png");
    EXPECT_EQ(sets[0].hasBackground, 1);
    EXPECT_EQ(sets[0].hasEnvironment, 0) << "a folder is no map file";
    EXPECT_EQ(sets[1].setName, " ") << "a file that cannot be read has no lines";
    // The unreadable set is not dropped from the result: its record still carries the path, with
    // the name left at its default.
    EXPECT_EQ(sets[1].setFile, unreadable);
}

// A FIFO where a set file or one of its images is expected is passed over: the
// scan neither waits on it nor takes it for the set.
TEST(CollectionScan, FifosAreSkippedWithoutWaiting)
{
    Collection c;
    const std::string set = CrLfText({"ICOfile = \"icon.png\"", "BGfile = \"bg.jpg\"", "Name = \"B\""});
    // This readable set sits beside the FIFO a.ibl, which sorts before it. If the FIFO were taken
    // for a set, it would come first and the size check would fail.
    c.AddSet("a", "b.ibl", set);
    // The text file is there to create the folder. Its only set name, x.ibl, will be a FIFO, so
    // the folder must give no record.
    c.AddSet("only", "readme.txt", "");
    std::vector<std::string> fifos;
    for (const wxString& path : {c.SetFolder("a") + "/a.ibl", c.SetFolder("a") + "/icon.png",
                                 c.SetFolder("only") + "/x.ibl"}) {
        fifos.push_back(path.ToStdString());
        ASSERT_TRUE(testsupport::MakeFifo(fifos.back()));
    }
    testsupport::WriteImage(c.SetFolder("a") + "/bg.jpg", 4, 2, FIF_JPEG, 9, 9, 9);

    std::vector<SetSummary> sets;
    // Opening a FIFO for reading normally blocks until another process opens it for writing, so a
    // scan that tried would hang. The result leaves the lambda through the captured sets, which is
    // why that is declared outside.
    EXPECT_TRUE(testsupport::EndsWithoutWaitingOnFifos([&] { sets = ScanCollectionFolder(c.Folder()); }, fifos));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].setFile, c.SetFolder("a") + "/b.ibl");
    EXPECT_EQ(sets[0].setName, "B");
    EXPECT_EQ(sets[0].hasIcon, 0) << "a FIFO is no icon";
    EXPECT_EQ(sets[0].hasBackground, 1);
}

TEST(IconThumbnails, TopLeftUprightTrueColoursAndNothingForUnreadableFiles)
{
    testsupport::TempDir dir;
    // 100 x 50: red top half, blue bottom half (scan line 0 is the bottom row).
    {
        ImagePtr image(FreeImage_Allocate(100, 50, 24));
        for (int y = 0; y < 50; ++y) {
            BYTE* p = FreeImage_GetScanLine(image.get(), y);
            // A 24-bit image has three bytes per pixel. The channels are reached through the
            // FI_RGBA indices because their order in memory depends on the platform.
            for (int x = 0; x < 100; ++x, p += 3) {
                const bool top = y >= 25;
                p[FI_RGBA_RED] = top ? 255 : 0;
                p[FI_RGBA_GREEN] = 0;
                p[FI_RGBA_BLUE] = top ? 0 : 255;
            }
        }
        FreeImage_Save(FIF_PNG, image.get(), dir.File("wide.png").fn_str(), 0);
    }
    // The picture is halved to 50 x 25 and placed in a 50 x 50 square. Rows 0 to 24 hold it, with
    // the change from red to blue near row 12, and the rest is black. The samples at rows 3 and 21
    // keep clear of that edge, where scaling may blend the colours.
    const wxImage wide = IconThumbnailImage(dir.File("wide.png"), 50);
    ASSERT_TRUE(wide.IsOk());
    EXPECT_EQ(wide.GetSize(), wxSize(50, 50));
    EXPECT_EQ(testsupport::PixelAt(wide, 20, 3), wxColour(255, 0, 0)) << "upright: red on top";
    EXPECT_EQ(testsupport::PixelAt(wide, 20, 21), wxColour(0, 0, 255));
    EXPECT_EQ(testsupport::PixelAt(wide, 20, 30), wxColour(0, 0, 0)) << "below the picture stays black";
    EXPECT_EQ(testsupport::PixelAt(wide, 49, 49), wxColour(0, 0, 0));

    // A palettised icon smaller than the side keeps its colours, at the top left.
    {
        ImagePtr image(FreeImage_Allocate(20, 10, 8));
        RGBQUAD* palette = FreeImage_GetPalette(image.get());
        palette[1].rgbRed = 10;
        palette[1].rgbGreen = 200;
        palette[1].rgbBlue = 30;
        // Each pixel holds the index 1, not a colour, so the thumbnail is only right if the
        // palette entry set above is looked up.
        for (int y = 0; y < 10; ++y) std::fill_n(FreeImage_GetScanLine(image.get(), y), 20, BYTE(1));
        FreeImage_Save(FIF_PNG, image.get(), dir.File("palette.png").fn_str(), 0);
    }
    const wxImage small = IconThumbnailImage(dir.File("palette.png"), 50);
    ASSERT_TRUE(small.IsOk());
    // (19, 9) is the last pixel of the 20 x 10 picture, and column 20 is the first one beyond it.
    // Together they show that a small icon is neither scaled nor moved.
    EXPECT_EQ(testsupport::PixelAt(small, 19, 9), wxColour(10, 200, 30));
    EXPECT_EQ(testsupport::PixelAt(small, 20, 5), wxColour(0, 0, 0)) << "not enlarged";

    testsupport::PutFile(dir.File("text.png"), "not an image");
    for (const wxString& path : {dir.File("missing.png"), dir.File("text.png"), wxString()}) {
        EXPECT_FALSE(IconThumbnailImage(path, 50).IsOk()) << path;
        const wxBitmap bitmap = MyBD::LoadIconThumbnail(path, 50);
        // IsOk is asked first because wxBitmap does not allow GetWidth on an invalid bitmap. A
        // valid bitmap would pass only with no width.
        EXPECT_FALSE(bitmap.IsOk() && bitmap.GetWidth() > 0) << path;
    }
}
