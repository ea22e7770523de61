/*
 * Checks the path functions on literal text, root and relative edge cases included.
 */
#include "lib/resolver/path.h"

#include <gtest/gtest.h>

namespace korvo::resolver {
namespace {

TEST(Path, JoinFoldsDotsAndLetsAnAbsoluteTailWin) {
  EXPECT_EQ(join_path("/a/b", "../c/./d"), "/a/c/d");
  EXPECT_EQ(join_path("/a", "/x/y"), "/x/y");
  // The joined text is "//a" at first; normalising folds the double slash.
  EXPECT_EQ(join_path("/", "a"), "/a");
  EXPECT_EQ(join_path("/a", "./b//c/"), "/a/b/c");
  EXPECT_EQ(join_path("/a", "../../.."), "/");
}

TEST(Path, ParentAndFileName) {
  EXPECT_EQ(parent_path("/a/b"), "/a");
  EXPECT_EQ(parent_path("/a"), "/");
  EXPECT_EQ(parent_path("/"), "");
  EXPECT_EQ(parent_path("a"), "");
  EXPECT_EQ(file_name("/a/b.js"), "b.js");
  EXPECT_EQ(file_name("/"), "");
}

TEST(Path, AbsoluteUsesTheCurrentFolder) {
  // Only absoluteness is checked, as the full result depends on where the test runs.
  EXPECT_TRUE(is_absolute_path(absolute_path("x/y")));
  EXPECT_EQ(absolute_path("/q/./r"), "/q/r");
}

}  // namespace
}  // namespace korvo::resolver
