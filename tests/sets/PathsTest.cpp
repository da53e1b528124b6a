// The one path join and the names the program gives the set's files.
#include "sets/Paths.h"

#include <gtest/gtest.h>

namespace {

// Checks the path helpers as plain string functions: joining, judging whether a name stays inside
// a folder, and deriving the preview's name. An empty folder adds no separator, since "/icon.jpg"
// would point at the root.
TEST(Paths, JoinPathUsesTheSeparatorAndKeepsBareNamesRelative)
{
    EXPECT_EQ(g_pathSeparator, "/");
    EXPECT_EQ(JoinPath("/sets/a", "icon.jpg"), "/sets/a/icon.jpg");
    EXPECT_EQ(JoinPath("/sets/a/", "icon.jpg"), "/sets/a/icon.jpg");
    EXPECT_EQ(JoinPath("/", "icon.jpg"), "/icon.jpg");
    EXPECT_EQ(JoinPath("", "icon.jpg"), "icon.jpg");
}

// A component has no slash, while an inner path may have several parts. Every part must be
// non-empty and neither "." nor "..", so "plates/" fails on its empty last part and "..." passes.
TEST(Paths, NamesThatStayInsideTheSetFolder)
{
    const struct
    {
        const char* name;
        bool component, inner;
    } cases[] = {
        {"icon.jpg", true, true},    {"with blank.jpg", true, true}, {"plates/p1.jpg", false, true},
        {"a/b/c.jpg", false, true},  {"", false, false},             {".", false, false},
        {"..", false, false},        {"../x.jpg", false, false},     {"plates/../../x.jpg", false, false},
        {"/etc/passwd", false, false}, {"plates/", false, false},    {"a//b", false, false},
        {"./x.jpg", false, false},   {"...", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSinglePathComponent(c.name), c.component) << c.name;
        EXPECT_EQ(IsInnerRelativePath(c.name), c.inner) << c.name;
    }
}

// The last four characters go first, whatever they are, then the text from "_Bg" on unless it
// starts the name: "sky_Bg.hdr" becomes "sky_Bg", then "sky". "sky.tiff" therefore keeps its dot.
TEST(Paths, PreviewNameFromTheBackgroundFileName)
{
    const struct
    {
        const char* background;
        const char* preview;
    } cases[] = {
        {"sky_Bg.hdr", "sky_Prev.jpg"}, {"_Bgx.hdr", "_Bgx_Prev.jpg"}, {"sky.hdr", "sky_Prev.jpg"},
        {"a.tif", "a_Prev.jpg"},        {"abc", "_Prev.jpg"},          {"sky.tiff", "sky._Prev.jpg"},
        {"abcd.hdr", "abcd_Prev.jpg"},  {"x_Bg_Bg.jpg", "x_Prev.jpg"}, {"", "_Prev.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(PreviewNameFromBackground(c.background), c.preview) << c.background;
}

} // namespace
