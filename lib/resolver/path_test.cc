#include "lib/resolver/path.h"

#include <gtest/gtest.h>

namespace korvo::resolver {
namespace {

TEST(Path, NormalizeFoldsDotsAndSlashes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/b/../c", "/a/c"}, {"/a/./b/", "/a/b"},   {"//a//b", "/a/b"}, {"/..", "/"},
      {"/a/../..", "/"},     {"a/../..", ".."},     {"", "."},          {"./a", "a"},
      {"/", "/"},            {"a/b/../../c", "c"}, {"../a/..", ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_path(c.in), c.out) << c.in;
}

TEST(Path, JoinLetsAnAbsoluteTailWin) {
  EXPECT_EQ(join_path("/a/b", "../c/./d"), "/a/c/d");
  EXPECT_EQ(join_path("/a", "/x/y"), "/x/y");
  EXPECT_EQ(join_path("/", "a"), "/a");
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
  EXPECT_TRUE(is_absolute_path(absolute_path("x/y")));
  EXPECT_EQ(absolute_path("/q/./r"), "/q/r");
}

}  // namespace
}  // namespace korvo::resolver
