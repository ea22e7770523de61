/*
 * Fixes the edge cases of the value notations through tables of input and expected result, where
 * std::nullopt means that the text is to be treated as an ordinary value. Views are compared by
 * their characters, not by where they point.
 */
#include "lib/shared/css_value.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korvo {
namespace {

// In "red\t\n!important  " the "!" is at 5. Going back over the two white space characters gives
// 3, and "!" plus nine letters ends at 15; the trailing spaces belong to neither offset.
TEST(SplitImportant, OnlyTheLastBangCounts) {
  const struct {
    std::string_view in;
    std::optional<ImportantMarker> out;
  } cases[] = {
      {"red !important", ImportantMarker{3, 14}},
      {"red!IMPORTANT", ImportantMarker{3, 13}},
      {"red !", ImportantMarker{3, 5}},
      {"!", ImportantMarker{0, 1}},
      {"red\t\n!important  ", ImportantMarker{3, 15}},
      {"red !ImPoRtAnT\xE3\x80\x80", ImportantMarker{3, 14}},  // trailing U+3000 is trimmed
      {"red ! important", std::nullopt},
      {"red !importantx", std::nullopt},
      {"red !important x", std::nullopt},
      {"a!b", std::nullopt},
      {"a !important !b", std::nullopt},  // an earlier marker does not count
      {"red", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(split_important(c.in), c.out) << c.in;
}

// Without a marker the value comes back as given, so " red " keeps its spaces, while " red
// !important " loses them on both sides.
TEST(StripImportant, TrimsOnlyWhenAMarkerWasFound) {
  EXPECT_EQ(strip_important(" red !important "), "red");
  EXPECT_EQ(strip_important(" red "), " red ");
  EXPECT_EQ(strip_important("red!"), "red");
  EXPECT_EQ(strip_important("!important"), "");
  EXPECT_EQ(strip_important("a!b"), "a!b");
}

// White space may stand before the name and between name and "(", but any other character there
// fails. The closing parenthesis is not required.
TEST(IsFirstThatWorks, NameThenParenthesis) {
  EXPECT_TRUE(is_first_that_works("  FIRSTTHATWORKS (a, b)"));
  EXPECT_TRUE(is_first_that_works("firstThatWorks(a"));
  EXPECT_FALSE(is_first_that_works("firstThatWorks"));
  EXPECT_FALSE(is_first_that_works("firstThatWorksX(a)"));
  EXPECT_FALSE(is_first_that_works("firstThatWork(a)"));
  EXPECT_FALSE(is_first_that_works(""));
}

TEST(SplitFirstThatWorksArgs, TopLevelCommasOnly) {
  using Args = std::vector<std::string_view>;
  // In "firstThatWorks(a, (b)" the last ")" is taken as the end of the list, which leaves "(b"
  // unclosed. In "firstThatWorks(a, , )" the empty arguments are dropped first, and the single one
  // left is too few.
  const struct {
    std::string_view in;
    std::optional<Args> out;
  } cases[] = {
      {"firstThatWorks(a, b)", Args{"a", "b"}},
      {"firstThatWorks(rgb(0 0 0 / 50%), red)", Args{"rgb(0 0 0 / 50%)", "red"}},
      {"firstThatWorks('a,b', c)", Args{"'a,b'", "c"}},
      {"firstThatWorks(\"a\\\",b\", c)", Args{"\"a\\\",b\"", "c"}},
      {"firstThatWorks(a\\,b, c)", Args{"a\\,b", "c"}},
      {" firstThatWorks( a , [b, c] , {d} ) ", Args{"a", "[b, c]", "{d}"}},
      {"anything(a, b)", Args{"a", "b"}},  // the name is not examined here
      {"firstThatWorks(a)", std::nullopt},
      {"firstThatWorks(a, , )", std::nullopt},
      {"firstThatWorks(a, b))", std::nullopt},
      {"firstThatWorks(a, \"b)", std::nullopt},
      {"firstThatWorks(a, (b)", std::nullopt},
      {"firstThatWorks(a, firstThatWorks(b, c))", std::nullopt},
      {"firstThatWorks(a, b", std::nullopt},
      {"a, b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(split_first_that_works_args(c.in), c.out) << c.in;
}

TEST(SplitFirstThatWorksImportant, MarkerAfterTheClosingParenthesis) {
  using Out = std::pair<std::string_view, bool>;
  EXPECT_EQ(split_first_that_works_important("firstThatWorks(a, b) !important"), Out("firstThatWorks(a, b)", true));
  EXPECT_EQ(split_first_that_works_important("firstThatWorks(a, b)!"), Out("firstThatWorks(a, b)", true));
  // Text between the last ")" and the marker does not prevent a match, and it is dropped with the
  // marker. Without a marker the same text is returned whole.
  EXPECT_EQ(split_first_that_works_important("firstThatWorks(a, b) x !important"), Out("firstThatWorks(a, b)", true));
  EXPECT_EQ(split_first_that_works_important("firstThatWorks(a, b)"), Out("firstThatWorks(a, b)", false));
  EXPECT_EQ(split_first_that_works_important("firstThatWorks(a, b) x"), Out("firstThatWorks(a, b) x", false));
  EXPECT_EQ(split_first_that_works_important("red !important"), Out("red !important", false));
}

TEST(PrintFirstThatWorks, JoinsWithCommaAndSpace) {
  const std::vector<std::string_view> two = {"a", "b"};
  EXPECT_EQ(print_first_that_works(two), "firstThatWorks(a, b)");
  const std::vector<std::string> owned = {"rgb(0 0 0)", " x "};
  // Arguments are not trimmed when printed: the space of " x " follows the one of the separator,
  // hence two in a row.
  EXPECT_EQ(print_first_that_works(owned), "firstThatWorks(rgb(0 0 0),  x )");
  // The span is typed out because empty braces would not tell the two overloads apart.
  EXPECT_EQ(print_first_that_works(std::span<const std::string_view>()), "firstThatWorks()");
}

}  // namespace
}  // namespace korvo
