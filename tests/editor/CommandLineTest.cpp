// The command-line scan as a table: argument lists against the files that exist.
#include "editor/App.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The folder is compared only for OPEN_SET entries. IMPORT_HDR rows carry "" there, and that value
// is never checked.
struct Expected
{
    CommandLineAction::Kind kind;
    const char* path;
    const char* folder;
};

// One row of the table. The first entry of args is the program's own path, so a row's real
// arguments start at the second one.
struct Case
{
    const char* what;
    std::vector<wxString> args;
    std::vector<Expected> actions;
    bool browserSwitch;
    bool setGiven;
};

// Stands in for the disk. Lookups match the whole string including case, so "x.ibl" and "/x.ibl"
// are two files, and a path left out, such as "/sets/missing.ibl", does not exist.
const std::set<wxString> kFiles = {
    "x.ibl",        "/sets/x.ibl",  "/sets/y.ibl", "/sets/my-bright/z.ibl", "/s/a.IBL", "/s/a.Ibl",
    "/s/a.sdr",     "/s/pano.hdr",  "/s/pano.HDR", "/s/pano.exr",           "/s/pano.pfm", "/x.ibl",
    "rel/dir/r.ibl", "/s/x.iblhdr", "/s/dot.ibl/plain", "/s/x.ibl~",        "/s/-b",
};

// Handed to the scan as the current folder; it is the expected folder only for a set named without
// any folder.
const char* const kCwd = "/home/user/work";

TEST(CommandLine, ScanTable)
{
    using K = CommandLineAction::Kind;
    const K OPEN = CommandLineAction::OPEN_SET, IMPORT = CommandLineAction::IMPORT_HDR;
    // Order within args matters for the flags but not for the actions: "/sets/x.ibl -b" still
    // opens the set but ends with setGiven false, while "-b /sets/x.ibl" ends with both flags
    // true. A panorama counts as a given set too. A name that exists as a file is not read as a
    // switch, hence the "/s/-b" row.
    const std::vector<Case> cases = {
        {"no arguments", {"/usr/bin/lanterra"}, {}, false, false},
        {"set, then -b: the later switch clears the set-given flag",
         {"prog", "/sets/x.ibl", "-b"}, {{OPEN, "/sets/x.ibl", "/sets"}}, true, false},
        {"-b, then set", {"prog", "-b", "/sets/x.ibl"}, {{OPEN, "/sets/x.ibl", "/sets"}}, true, true},
        {"program folder containing -b is not examined", {"/a/my-build/prog"}, {}, false, false},
        {"existing set whose path contains -b is a set",
         {"prog", "/sets/my-bright/z.ibl"}, {{OPEN, "/sets/my-bright/z.ibl", "/sets/my-bright"}}, false, true},
        {"an existing file named -b is a file", {"prog", "/s/-b"}, {}, false, false},
        {"-b inside another switch", {"prog", "--bright"}, {}, true, false},
        {"extension case: IBL opens, Ibl and sdr do not",
         {"prog", "/s/a.IBL", "/s/a.Ibl", "/s/a.sdr"}, {{OPEN, "/s/a.IBL", "/s"}}, false, true},
        {"panoramas: lower case only",
         {"prog", "/s/pano.HDR", "/s/pano.hdr", "/s/pano.exr", "/s/pano.pfm"},
         {{IMPORT, "/s/pano.hdr", ""}, {IMPORT, "/s/pano.exr", ""}, {IMPORT, "/s/pano.pfm", ""}}, false, true},
        {"missing file", {"prog", "/sets/missing.ibl"}, {}, false, false},
        {"two sets in turn", {"prog", "/sets/x.ibl", "/sets/y.ibl"},
         {{OPEN, "/sets/x.ibl", "/sets"}, {OPEN, "/sets/y.ibl", "/sets"}}, false, true},
        {"bare name lies in the current folder", {"prog", "x.ibl"}, {{OPEN, "x.ibl", kCwd}}, false, true},
        {"set at the root", {"prog", "/x.ibl"}, {{OPEN, "/x.ibl", "/"}}, false, true},
        {"relative folder as written", {"prog", "rel/dir/r.ibl"}, {{OPEN, "rel/dir/r.ibl", "rel/dir"}}, false, true},
        {"both rules apply to one extension", {"prog", "/s/x.iblhdr"},
         {{OPEN, "/s/x.iblhdr", "/s"}, {IMPORT, "/s/x.iblhdr", ""}}, false, true},
        {"extension is taken from the file name, not a folder", {"prog", "/s/dot.ibl/plain"}, {}, false, false},
        {"extension only has to contain ibl", {"prog", "/s/x.ibl~"}, {{OPEN, "/s/x.ibl~", "/s"}}, false, true},
        {"set, then panorama", {"prog", "/sets/x.ibl", "/s/pano.hdr"},
         {{OPEN, "/sets/x.ibl", "/sets"}, {IMPORT, "/s/pano.hdr", ""}}, false, true},
    };

    const auto exists = [](const wxString& p) { return kFiles.count(p) > 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLinePlan plan = ScanCommandLine(c.args, exists, kCwd);
        EXPECT_EQ(plan.browserSwitch, c.browserSwitch);
        EXPECT_EQ(plan.setGiven, c.setGiven);
        // Must stop the test on a mismatch, because the loop below indexes the plan by the
        // expected count and would run past the end of a shorter plan.
        ASSERT_EQ(plan.actions.size(), c.actions.size());
        for (size_t i = 0; i < c.actions.size(); ++i) {
            EXPECT_EQ(plan.actions[i].kind, c.actions[i].kind) << i;
            EXPECT_EQ(plan.actions[i].path, c.actions[i].path) << i;
            if (c.actions[i].kind == OPEN) {
                EXPECT_EQ(plan.actions[i].folder, c.actions[i].folder) << i;
            }
        }
    }
}

TEST(CommandLine, EmptyArgumentListIsHarmless)
{
    // Here even the program's name is absent, so the scan may not assume a first entry. The file
    // check says yes to everything, so an empty plan cannot come from files being missing.
    const CommandLinePlan plan = ScanCommandLine({}, [](const wxString&) { return true; }, kCwd);
    EXPECT_TRUE(plan.actions.empty());
    EXPECT_FALSE(plan.browserSwitch);
    EXPECT_FALSE(plan.setGiven);
}

} // namespace
