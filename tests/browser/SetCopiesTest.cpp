// Duplicating and deleting sets on disk: the copy's set file, the files it
// takes along, and a delete that touches nothing but the set's own files.
#include "browser/SetCopies.h"
#include "imaging/AtomicFile.h"
#include "tests/support/CollectionFiles.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <unistd.h>

using testsupport::Collection;
using testsupport::CrLfText;
using testsupport::FileBytes;
using testsupport::FolderSnapshot;
using testsupport::SmallFileSystem;
using testsupport::PutFile;

namespace {

// Symbolic links are not followed, so a link counts as there in its own right, even when its
// target is gone. Folders count too, which the checks on removed folders and on the kept link
// need.
bool Exists(const wxString& path) { return wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW); }

} // namespace

// Names come back in the order of their first appearance, without duplicates. A name is dropped
// when it is empty, absolute or leads upwards, and a line gives a name only if its key is a file
// key and it is not commented out.
TEST(SetCopies, OwnFileNamesStayInsideTheFolder)
{
    std::vector<wxString> lines;
    // The second icon.png tests for duplicates, and the lone ".." is a name that has no file part
    // at all. The Comment line has a file key inside its value, which must not be taken for a key.
    for (const char* l : {"ICOfile = \"icon.png\"", "PREVIEWfile = \"p.jpg\"", "BGfile = \"bg.hdr\"",
                          "EVfile = \"../other/env.hdr\"", "REFfile = \"/etc/passwd\"", "BGobject = \"bg_OBJ.obj\"",
                          "PLATEfile = \"plates/p1.jpg\"", "PLATEthumb = \"plates/p1_t.jpg\"",
                          "PLATEpreview = \"\"", "; ICOfile = \"commented.png\"", "Comment = \"ICOfile x.png\"",
                          "ICOfile = \"icon.png\"", "EVfile = \"..\"", "EVobject = \"e.obj\"",
                          "REFobject = \"r.obj\"", "[Plate2]", "PLATEpreview = \"plates/p2_p.jpg\""})
        lines.push_back(l);
    EXPECT_EQ(SetOwnFileNames(TextLines(lines)), (std::vector<wxString>{"icon.png", "p.jpg", "bg.hdr", "bg_OBJ.obj",
                                                            "plates/p1.jpg", "plates/p1_t.jpg", "e.obj", "r.obj",
                                                            "plates/p2_p.jpg"}));
}

// The key alone decides, after leading blanks are skipped: "Name" inside a value, at the start of
// another word or behind a semicolon leaves the line alone. Each matching line is rewritten whole,
// so the indented Name="again" comes out in the standard spacing.
TEST(SetCopies, TheCopyReplacesOnlyNameKeyLines)
{
    const std::vector<wxString> lines = {"[Header]", "Name = \"Beach\"", "Comment = \"Name of the beach\"",
                                         "Location = \"Nameless Bay\"", "  Name=\"again\"", "; Name = x", ""};
    // The new name is built from the file name passed in, extension included, and not from the old
    // value: "Beach.ibl" gives "Beach.ibl_copy". The list also ends with one empty line more than
    // it had, two instead of one.
    EXPECT_EQ(DuplicateSetText(TextLines(lines), "Beach.ibl").Strings(),
              (std::vector<wxString>{"[Header]", "Name = \"Beach.ibl_copy\"", "Comment = \"Name of the beach\"",
                                     "Location = \"Nameless Bay\"", "Name = \"Beach.ibl_copy\"", "; Name = x", "",
                                     ""}));
}

TEST(SetCopies, DuplicateCopiesEveryNamedFileKeepingSubFolders)
{
    Collection c;
    // Two names here must not become sources: gone.hdr is never created, and sub is made as a
    // folder. The umlaut in the Comment shows that bytes outside ASCII reach the copy unchanged.
    const std::string text = CrLfText({"[Header]", "ICOfile = \"icon.png\"", "Name = \"Beach\"",
                                       "Comment = \"Strände\"",
                                       "PREVIEWfile = \"prev.jpg\"", "BGfile = \"bg.hdr\"", "EVfile = \"gone.hdr\"",
                                       "REFfile = \"sub\"", "[Plate1]", "PLATEfile = \"plates/p1.jpg\"",
                                       "PLATEthumb = \"plates/p1_t.jpg\""});
    const wxString set = c.AddSet("Beach", "Beach.ibl", text);
    // notes.txt lies in the folder but no line of the set names it, so it must not be copied.
    for (const char* name : {"icon.png", "prev.jpg", "bg.hdr", "plates/p1.jpg", "plates/p1_t.jpg", "notes.txt"}) {
        // With the full flag, an existing folder is no error, so the call can run for each name;
        // only the plates names need a new folder.
        wxFileName::Mkdir(wxFileName(c.SetFolder("Beach") + "/" + name).GetPath(), wxS_DIR_DEFAULT,
                          wxPATH_MKDIR_FULL);
        PutFile(c.SetFolder("Beach") + "/" + name, std::string("bytes of ") + name);
    }
    wxFileName::Mkdir(c.SetFolder("Beach") + "/sub");

    const wxString destination = c.SetFolder("Beach copy");
    const DuplicatePlan plan = PlanDuplicate(set, destination);
    EXPECT_EQ(plan.copyPath, destination + "/Beach.ibl");
    // The five are the icon, the preview, the background map and the two plate files. The set file
    // is not among them, because its text is rewritten rather than copied and its target is held
    // in copyPath.
    EXPECT_EQ(plan.sources.size(), 5u) << "the missing map and the folder are left out";
    EXPECT_TRUE(plan.existing.empty());
    EXPECT_TRUE(CarryOutDuplicate(plan).empty());

    // The copy: its Name line, every other byte as in the source, one empty line more.
    std::string expected = text;
    // 14 is the length of the text Name = "Beach", quotes included, so exactly that piece is
    // exchanged and the line ending behind it stays.
    expected.replace(expected.find("Name = \"Beach\""), 14, "Name = \"Beach.ibl_copy\"");
    EXPECT_EQ(FileBytes(destination + "/Beach.ibl"), expected + "\r\n");
    for (const char* name : {"icon.png", "prev.jpg", "bg.hdr", "plates/p1.jpg", "plates/p1_t.jpg"})
        EXPECT_EQ(FileBytes(destination + "/" + name), std::string("bytes of ") + name) << name;
    EXPECT_FALSE(Exists(destination + "/notes.txt")) << "only what the set names";
    EXPECT_EQ(FileBytes(set), text) << "the source is untouched";

    // Again: every target is there now and would be replaced.
    const DuplicatePlan again = PlanDuplicate(set, destination);
    // Six are the five sources and the set file itself, which would be replaced as well.
    EXPECT_EQ(again.existing.size(), 6u);
    // A destination below a file cannot be made: the file is in the way.
    PutFile(c.Parent() + "/a file", "x");
    const DuplicatePlan blocked = PlanDuplicate(set, c.Parent() + "/a file/copy");
    // What is reported is the file that stands in the way, not the folder that could not be made
    // below it.
    EXPECT_EQ(blocked.blocked, (std::vector<wxString>{c.Parent() + "/a file"}));
    EXPECT_FALSE(CarryOutDuplicate(blocked).empty());
    EXPECT_EQ(FileBytes(c.Parent() + "/a file"), "x");

    // Folders are compared by where they lead, not by their spelling: a trailing slash or a detour
    // through ".." makes no difference. A folder that does not exist is the same as none.
    EXPECT_TRUE(IsSameFolder(c.SetFolder("Beach"), c.SetFolder("Beach") + "/"));
    EXPECT_TRUE(IsSameFolder(c.SetFolder("Beach"), c.Folder() + "/../collection/Beach"));
    EXPECT_FALSE(IsSameFolder(c.SetFolder("Beach"), destination));
    EXPECT_FALSE(IsSameFolder(c.SetFolder("Beach"), c.SetFolder("nowhere")));
}

namespace {

// A set with an icon, a map in a sub-folder and an object whose material
// library names two textures; every byte of each file its own.
wxString AddObjectSet(const Collection& c)
{
    const wxString set =
        c.AddSet("Cove", "Cove.ibl",
                 CrLfText({"[Header]", "ICOfile = \"icon.png\"", "Name = \"Cove\"", "[Background]",
                           "BGfile = \"maps/bg.hdr\"", "BGobject = \"a b.obj\""}));
    const wxString folder = c.SetFolder("Cove");
    wxFileName::Mkdir(folder + "/maps");
    // Each file gets different contents, so a copy that mixed up two files would show when the
    // bytes are compared.
    PutFile(folder + "/icon.png", "icon bytes");
    PutFile(folder + "/maps/bg.hdr", "map bytes");
    // The library line names two libraries, so the reader has to split it at blanks, while the
    // object's own name, "a b.obj", contains a blank and must stay whole.
    PutFile(folder + "/a b.obj", "mtllib materials.mtl ../up.mtl\nv 0 0 0\n");
    // The -s option puts three numbers before the texture name, and these must not be read as file
    // names. Other.ibl is really there in the folder, so its absence from the copy comes from its
    // name and not from a missing file.
    PutFile(folder + "/materials.mtl", "newmtl m\nmap_Kd -s 1 1 1 wood.png\nbump rope.png\nmap_Ks sub/far.png\n"
                                 "map_Ka Other.ibl\n");
    PutFile(folder + "/wood.png", "wood bytes");
    PutFile(folder + "/rope.png", "rope bytes");
    PutFile(folder + "/Other.ibl", "a set file's name");
    return set;
}

} // namespace

TEST(SetCopies, DuplicateTakesAnObjectsMaterialsAndTextures)
{
    Collection c;
    const wxString set = AddObjectSet(c);
    const wxString destination = c.SetFolder("Cove copy");
    // The set file names only the object; the library is found by reading the object, and the
    // textures by reading the library.
    const DuplicatePlan plan = PlanDuplicate(set, destination);
    EXPECT_TRUE(plan.blocked.empty());
    EXPECT_TRUE(CarryOutDuplicate(plan).empty());
    for (const char* name : {"icon.png", "maps/bg.hdr", "a b.obj", "materials.mtl", "wood.png", "rope.png"})
        EXPECT_EQ(FileBytes(destination + "/" + name), FileBytes(c.SetFolder("Cove") + "/" + name)) << name;
    // Names that leave the folder, and a set file's name, stay behind.
    EXPECT_FALSE(Exists(destination + "/Other.ibl"));
    EXPECT_FALSE(Exists(c.SetFolder("up.mtl")));
}

// A failure at any step of the copy, into a new folder or over an older copy
// beside a user's own file, leaves the destination byte for byte as it was.
TEST(SetCopies, AFailedDuplicateLeavesTheDestinationAsItWas)
{
    Collection c;
    const wxString set = AddObjectSet(c);
    const struct
    {
        // fresh/deeper needs two new folders, so undoing a failed copy has to remove both levels.
        const char* destination;
        bool older; // holds an older copy and a file of the user's
    } cases[] = {{"fresh/deeper", false}, {"older", true}};
    for (const auto& k : cases) {
        const wxString destination = c.SetFolder(k.destination);
        if (k.older) {
            ASSERT_TRUE(CarryOutDuplicate(PlanDuplicate(set, destination)).empty());
            // The bytes are made to differ from the source, otherwise a replaced file that was not
            // put back would look the same as a restored one.
            PutFile(destination + "/wood.png", "an older wood");
            PutFile(destination + "/mine.txt", "the user's");
        }
        // The snapshot covers the whole collection, so it also shows damage to the source set and
        // folders left behind next to it.
        const auto before = FolderSnapshot(c.Folder());
        int steps = 0;
        // Each pass lets a later step fail: the first step, then the second and so on. The loop
        // has no upper limit and ends with the first pass in which the copy succeeds, because it
        // has fewer steps than the failing number.
        for (int failing = 1;; ++failing) {
            int attempts = 0;
            // The hook is asked once before each step and makes it fail by returning true. It
            // refers to attempts, which lives for one pass only.
            g_fileBatchFault = [&](FileBatchStep, size_t) { return ++attempts == failing; };
            const wxString failed = CarryOutDuplicate(PlanDuplicate(set, destination));
            // Cleared before anything else, since the hook must not outlive the variable it counts
            // in, nor act on later copies.
            g_fileBatchFault = nullptr;
            if (failed.empty()) {
                // This is one more than the number of steps. A fresh copy has 7 writes and 7
                // placings, 14 steps, so pass 15 succeeds; over an older copy 7 moves aside make
                // it 21, and pass 22 succeeds.
                steps = failing;
                break;
            }
            // A failed check has to end the test here, because the next pass counts on finding the
            // destination in its starting state.
            ASSERT_EQ(FolderSnapshot(c.Folder()), before) << k.destination << ", step " << failing;
        }
        // Seven files written, each put in place (the older copy's moved aside first).
        EXPECT_EQ(steps, k.older ? 22 : 15) << k.destination;
        EXPECT_EQ(FileBytes(destination + "/wood.png"), "wood bytes");
        if (k.older) {
            EXPECT_EQ(FileBytes(destination + "/mine.txt"), "the user's");
        }
    }
}

// A folder where a file goes is in the way, and no file to replace; a set
// file that cannot be read plans nothing and writes nothing.
TEST(SetCopies, DuplicateFindsWhatIsInTheWayAndASourceThatIsGone)
{
    Collection c;
    const wxString set = AddObjectSet(c);
    const wxString destination = c.SetFolder("mixed");
    wxFileName::Mkdir(destination + "/wood.png", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    PutFile(destination + "/maps", "a file where a folder goes");
    PutFile(destination + "/icon.png", "the user's icon");
    const DuplicatePlan plan = PlanDuplicate(set, destination);
    // The map would go to maps/bg.hdr, but the file called maps is what blocks it, so that path is
    // listed. Targets with nothing in their place appear in neither list.
    EXPECT_EQ(plan.blocked, (std::vector<wxString>{destination + "/maps", destination + "/wood.png"}));
    EXPECT_EQ(plan.existing, (std::vector<wxString>{destination + "/icon.png"}));

    // After the renaming, set still holds the old path, which no longer leads to a file.
    ASSERT_TRUE(wxRenameFile(c.SetFolder("Cove"), c.SetFolder("Cove renamed")));
    const DuplicatePlan gone = PlanDuplicate(set, c.SetFolder("copy"));
    EXPECT_FALSE(gone.readable);
    EXPECT_TRUE(gone.sources.empty());
    EXPECT_FALSE(CarryOutDuplicate(gone).empty());
    EXPECT_FALSE(Exists(c.SetFolder("copy")));
    // A source that goes between the plan and the copy: named, nothing written.
    const wxString moved = c.SetFolder("Cove renamed") + "/Cove.ibl";
    const DuplicatePlan planned = PlanDuplicate(moved, c.SetFolder("copy"));
    ASSERT_TRUE(planned.readable);
    // The other sources are still there, so a copy that wrote files as it went would leave some of
    // them behind.
    ASSERT_TRUE(wxRemoveFile(c.SetFolder("Cove renamed") + "/rope.png"));
    EXPECT_EQ(CarryOutDuplicate(planned), c.SetFolder("Cove renamed") + "/rope.png");
    EXPECT_FALSE(Exists(c.SetFolder("copy")));
}

// On a real small file system that fills up halfway through the copy.
TEST(SetCopies, DuplicateOntoAFullDiskWritesNothing)
{
    Collection c;
    const wxString set = AddObjectSet(c);
    // The map takes 300 KiB: the first copy fits on the 1 MiB disk, but a second map does not fit
    // in the 200 KiB left later.
    const std::string big(300 * 1024, 'm');
    PutFile(c.SetFolder("Cove") + "/maps/bg.hdr", big);
    SmallFileSystem disk(1024 * 1024);
    // Where the small file system cannot be set up, the test is skipped rather than failed.
    if (disk.Path().empty()) GTEST_SKIP() << disk.Reason();
    const wxString destination = disk.Path() + "/Cove";
    ASSERT_TRUE(CarryOutDuplicate(PlanDuplicate(set, destination)).empty());
    PutFile(destination + "/mine.txt", "the user's");
    ASSERT_TRUE(disk.FillLeaving(200 * 1024)); // room for the small files, not for the map
    const auto before = FolderSnapshot(disk.Path());
    // The new map is written while the older one still holds its 300 KiB. Were the old file given
    // up first, there would be room, but a later failure could not bring it back.
    EXPECT_FALSE(CarryOutDuplicate(PlanDuplicate(set, destination)).empty());
    EXPECT_EQ(FolderSnapshot(disk.Path()), before);
    EXPECT_FALSE(CarryOutDuplicate(PlanDuplicate(set, disk.Path() + "/another")).empty());
    EXPECT_EQ(FolderSnapshot(disk.Path()), before) << "the folder made for the copy is gone again";
}

// Sentinel files lie one and two levels above a set folder, and a second set lies beside it. Each
// test tries to reach them through names or paths and then calls ExpectSentinels to see that they
// are intact.
class DeleteSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PutFile(c.Parent() + "/sentinel.txt", "parent");
        PutFile(c.Folder() + "/sentinel.txt", "collection");
        c.AddSet("neighbour", "n.ibl", CrLfText({"Name = \"n\""}));
        PutFile(c.SetFolder("neighbour") + "/n.jpg", "neighbour");
    }

    // Every sentinel and the neighbouring set are as they were.
    void ExpectSentinels()
    {
        EXPECT_EQ(FileBytes(c.Parent() + "/sentinel.txt"), "parent");
        EXPECT_EQ(FileBytes(c.Folder() + "/sentinel.txt"), "collection");
        EXPECT_EQ(FileBytes(c.SetFolder("neighbour") + "/n.jpg"), "neighbour");
        EXPECT_TRUE(Exists(c.SetFolder("neighbour") + "/n.ibl"));
    }

    Collection c;
};

TEST_F(DeleteSafety, OnlyTheSetOwnFilesGoEvenWhenItsNamesPointOutside)
{
    // From the set's folder, ../sentinel.txt is the collection's sentinel and ../../sentinel.txt
    // the parent's. link/n.jpg is different: its text stays inside the folder, and only the disk
    // shows that link leads to the neighbour. BGobject names a folder where a file is expected.
    const wxString set = c.AddSet(
        "victim", "v.ibl",
        CrLfText({"ICOfile = \"icon.png\"", "BGfile = \"../sentinel.txt\"", "EVfile = \"../../sentinel.txt\"",
                  "REFfile = \"/etc/hostname\"", "PREVIEWfile = \"link/n.jpg\"", "BGobject = \"plates\"",
                  "PLATEfile = \"plates/p.jpg\"", "PLATEthumb = \"../neighbour/n.jpg\""}));
    const wxString v = c.SetFolder("victim");
    PutFile(v + "/icon.png", "i");
    wxFileName::Mkdir(v + "/plates");
    PutFile(v + "/plates/p.jpg", "p");
    PutFile(v + "/notes.txt", "mine");
    PutFile(v + "/.keep", "");
    ASSERT_EQ(symlink(std::string(c.SetFolder("neighbour").fn_str()).c_str(), std::string((v + "/link").fn_str()).c_str()), 0);

    const DeleteOutcome out = DeleteSet(set, c.Folder());
    EXPECT_TRUE(out.refusal.empty()) << out.refusal;
    // The plates folder goes because its only file, p.jpg, was the set's own and it is empty
    // afterwards.
    for (const char* gone : {"v.ibl", "icon.png", "plates/p.jpg", "plates"})
        EXPECT_FALSE(Exists(v + "/" + gone)) << gone;
    // These three entries are also why the set's folder has to stay; a hidden, empty file such as
    // .keep counts as content like any other.
    for (const char* kept : {"notes.txt", ".keep", "link"}) EXPECT_TRUE(Exists(v + "/" + kept)) << kept;
    EXPECT_FALSE(out.folderRemoved);
    // Names that lead upwards or are absolute are not listed here, as they are never taken for the
    // set's own files. The name through the link is, because it passes as text and is turned down
    // on disk.
    EXPECT_EQ(out.notRemoved, (std::vector<wxString>{v + "/link/n.jpg"})) << "nothing through a linked folder";
    ExpectSentinels();

    // A set folder that holds only the set's files goes with them.
    const wxString clean = c.AddSet("clean", "c.ibl", CrLfText({"ICOfile = \"i.png\""}));
    PutFile(c.SetFolder("clean") + "/i.png", "i");
    // The collection's path is given with a trailing slash here, which must not lead to a refusal.
    const DeleteOutcome gone = DeleteSet(clean, c.Folder() + "/");
    EXPECT_TRUE(gone.refusal.empty()) << gone.refusal;
    EXPECT_TRUE(gone.folderRemoved);
    EXPECT_TRUE(gone.notRemoved.empty());
    EXPECT_FALSE(Exists(c.SetFolder("clean")));
    ExpectSentinels();
}

TEST_F(DeleteSafety, RefusedOutsideADirectSubFolderOfTheCollection)
{
    const wxString inRoot = c.Folder() + "/root.ibl";
    // Seen from the collection's root, sentinel.txt is a name inside the set's own folder, so only
    // the refusal of the whole delete keeps that file.
    PutFile(inRoot, "ICOfile = \"sentinel.txt\"\r\n");
    const wxString deep = c.AddSet("a/b", "deep.ibl", "");
    const wxString shared = c.AddSet("shared", "s.ibl", "");
    // A second set file in the same folder makes it unclear whose files the others are, so the
    // delete is refused for the folder.
    c.AddSet("shared", "s.sdr", "");
    testsupport::TempDir elsewhere;
    PutFile(elsewhere.File("x.ibl"), "");
    PutFile(elsewhere.File("keep.txt"), "keep");
    // By its path, linked is a direct sub-folder of the collection, but its files lie elsewhere.
    ASSERT_EQ(symlink(std::string(elsewhere.Path().fn_str()).c_str(),
                      std::string(c.SetFolder("linked").fn_str()).c_str()),
              0);
    // This set could be deleted with the right collection; the cases below pass it with a wrong
    // one and with an empty path.
    const wxString outside = c.AddSet("out", "o.ibl", "");

    // The last three cases are a file name without a folder, a set file that does not exist, and a
    // folder given in place of a set file.
    const struct { wxString setFile, collection; } cases[] = {
        {inRoot, c.Folder()},
        {deep, c.Folder()},
        {shared, c.Folder()},
        {c.SetFolder("linked") + "/x.ibl", c.Folder()},
        {elsewhere.File("x.ibl"), c.Folder()},
        {outside, c.SetFolder("neighbour")},
        {outside, wxString()},
        {"bare.ibl", c.Folder()},
        {c.SetFolder("out") + "/missing.ibl", c.Folder()},
        {c.SetFolder("out"), c.Folder()},
    };
    // A refusal comes before any removal, so notRemoved is empty too: it lists files that a delete
    // left behind, and here none was begun.
    for (const auto& k : cases) {
        const DeleteOutcome out = DeleteSet(k.setFile, k.collection);
        EXPECT_FALSE(out.refusal.empty()) << k.setFile;
        EXPECT_TRUE(out.notRemoved.empty());
        EXPECT_FALSE(out.folderRemoved);
    }
    for (const wxString& kept : {inRoot, deep, shared, c.SetFolder("shared") + "/s.sdr", elsewhere.File("x.ibl"),
                                 elsewhere.File("keep.txt"), outside})
        EXPECT_TRUE(Exists(kept)) << kept;
    ExpectSentinels();
}
