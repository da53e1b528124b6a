// The one path join.
#include "sets/Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, JoinPathUsesTheSeparatorAndKeepsBareNamesRelative)
{
    EXPECT_EQ(g_pathSeparator, "/");
    EXPECT_EQ(JoinPath("/sets/a", "icon.jpg"), "/sets/a/icon.jpg");
    EXPECT_EQ(JoinPath("/sets/a/", "icon.jpg"), "/sets/a/icon.jpg");
    EXPECT_EQ(JoinPath("/", "icon.jpg"), "/icon.jpg");
    EXPECT_EQ(JoinPath("", "icon.jpg"), "icon.jpg");
}

} // namespace
