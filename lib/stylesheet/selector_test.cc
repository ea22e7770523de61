/*
 * Checks the text operations on selectors: splitting a list, putting a parent in place of "&",
 * cutting off trailing pseudo-elements, adding a scope, and telling selectors from property names.
 * The cases compare whole output strings, so spacing and the choice of where to wrap in :is() are
 * fixed along with the meaning. The last tests cover escaped spaces at the end of an item and the
 * bound on the length of a result.
 */
#include "lib/stylesheet/selector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SplitSelectorList, CutsOnlyTopLevelCommas) {
  // Items come back trimmed, and the trailing comma adds no empty item. Commas inside brackets or
  // quotes do not split.
  EXPECT_THAT(split_selector_list(":is(a, b), [data-x='a,b'],\tc ,"), ElementsAre(":is(a, b)", "[data-x='a,b']", "c"));
  EXPECT_THAT(split_selector_list("a /* , */ , b\\,c"), ElementsAre("a /* , */", "b\\,c"));
  // A stray closer never takes the depth below zero.
  EXPECT_THAT(split_selector_list(") , a"), ElementsAre(")", "a"));
  EXPECT_THAT(split_selector_list(" , ,"), IsEmpty());
  EXPECT_THAT(split_selector_list(""), IsEmpty());
}

// A parent with a combinator is wrapped in :is() when "&" is repeated or follows other text, and
// is pasted as it stands when a single "&" leads. A child without "&" becomes a descendant of the
// parent.
TEST(NestSelector, ResolvesEveryAmpersandAgainstEveryParentItem) {
  struct Case {
    std::string_view child, parent, expected;
  } cases[] = {
      {"&:hover", ".a, .b", ".a:hover, .b:hover"},
      {".c &", ".a, .b", ".c .a, .c .b"},
      {"& + &", ".a .b", ":is(.a .b) + :is(.a .b)"},
      {"&:hover", ".a .b", ".a .b:hover"},
      {".c &", ".a > .b", ".c :is(.a > .b)"},
      {"&:hover", ":is(.a .b)", ":is(.a .b):hover"},  // the space is not at depth 0
      {"p", ".a", ".a p"},
      {"[data-x='&'] &", ".a", "[data-x='&'] .a"},
      {"/* & */ &.x", ".a", "/* & */ .a.x"},
      {"&:hover, &:focus", ".a", ".a:hover, .a:focus"},
      {"&", "", ""},
      {"", ".a", ""},
      // One compound parent: each "&" becomes the parent as it stands.
      {"  & &  ", ".a\\:b", ".a\\:b .a\\:b"},
      {".dark &", "[x='a'].b:hover", ".dark [x='a'].b:hover"},
      {"&:is(.x, .y)", ".a", ".a:is(.x, .y)"},
      {"&:hover", ".a\\ b", ".a\\ b:hover"},
      {"[x='&'], &", ".a", ".a [x='&'], .a"},
      {"  ", ".a", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nest_selector(c.child, c.parent), c.expected) << c.child << " in " << c.parent;
  }
}

// No value means that there is nothing to cut. That differs from an empty first half, which
// "::placeholder" gives because the whole item is the suffix.
TEST(SplitPseudoElementSuffix, CutsOnlyBalancedTrailingPseudoElements) {
  using Split = std::optional<std::pair<std::string_view, std::string>>;
  struct Case {
    std::string_view item;
    Split expected;
  } cases[] = {
      {"a::before", Split{{"a", "::before"}}},
      {"::placeholder", Split{{"", "::placeholder"}}},
      {"a::before::marker  ", Split{{"a", "::before::marker"}}},
      {"[x='::'] ::after", Split{{"[x='::']", "::after"}}},
      {"a:hover", std::nullopt},
      {"a::part(x)", std::nullopt},
      {"a:::before", std::nullopt},   // the rest ends in a single colon
      {"a(::before", std::nullopt},   // the rest is unbalanced
      {"a\\::before", std::nullopt},  // the first colon is escaped
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_pseudo_element_suffix(c.item), c.expected) << c.item;
  }
}

TEST(ScopeSelectorList, ParentAndElementLevels) {
  EXPECT_EQ(scope_selector_list("*, ::before", ".s", false), ".s *, .s ::before");
  // At element level the scope joins the element itself, giving "*.s". A bare pseudo-element has
  // no element to join, so it stays a descendant of the scope.
  EXPECT_EQ(scope_selector_list("*, ::before", ".s", true), "*.s, .s ::before");
  EXPECT_EQ(scope_selector_list("::placeholder", ".s", true), ".s ::placeholder");
  // Both items turn into the scope itself, and the repeated result is written once.
  EXPECT_EQ(scope_selector_list("html, :host", ".s", true), ".s");
  EXPECT_EQ(scope_selector_list("html, :host", ".s", false), ".s");
  EXPECT_EQ(scope_selector_list("", ".s", true), "");
  // A pseudo-element has to stay last to keep the selector valid.
  EXPECT_EQ(scope_selector_list("a::before, b::before", ".s", true), "a.s::before, b.s::before");
}

TEST(IsSelectorText, TellsNestedSelectorsFromPropertyNames) {
  for (std::string_view key : {"&:hover", ".dark &", "> p", "a,b", ":hover", "[data-x]", "*", "#id"}) {
    EXPECT_TRUE(is_selector_text(key)) << key;
  }
  for (std::string_view key : {"color", "_hover", "md", "", "backgroundColor"}) {
    EXPECT_FALSE(is_selector_text(key)) << key;
  }
}

TEST(NestSelector, KeepsTheSpaceOfAnEscapeAtTheEndOfAnItem) {
  EXPECT_EQ(nest_selector(".b\\ ", ".a"), ".a .b\\ ");
  EXPECT_EQ(nest_selector("& .b\\ ", ".a\\ "), ".a\\  .b\\ ");
  EXPECT_EQ(nest_selector(".x &", ".btn\\ "), ".x .btn\\ ");
  // In the first parent the space ends a hex escape and has to stay. In the second an escaped
  // backslash comes before the space, so that space is only padding and goes.
  EXPECT_EQ(nest_selector("&:hover", ".\\31 , .b\\\\ "), ".\\31 :hover, .b\\\\:hover");
  EXPECT_THAT(split_selector_list(".a\\ , .b\\\\ "), ElementsAre(".a\\ ", ".b\\\\"));
}

TEST(NestSelector, CutsAResultPastTheBoundInsteadOfWritingIt) {
  std::string parent = ".a";
  size_t levels = 0;
  while (!is_too_long_selector(parent)) {
    // Each level writes the parent twice, so the length at least doubles and the loop ends after a
    // few rounds.
    parent = nest_selector("& + &", parent);
    ++levels;
    // A cut result is one character longer than the bound, and that extra character is how
    // is_too_long_selector() can tell it from one that just fits.
    ASSERT_LE(parent.size(), kMaxSelectorLength + 1);
  }
  EXPECT_EQ(levels, 13u);
  // A child of a thousand references costs no more than the bound either.
  std::string child = "&";
  for (int i = 0; i < 1000; ++i) child += " &";
  // Uncut, 1001 references to a parent of 1000 characters would take more than a million
  // characters.
  EXPECT_EQ(nest_selector(child, std::string(1000, 'a')).size(), kMaxSelectorLength + 1);
  // ":hover" adds 6 characters, so this result has exactly kMaxSelectorLength of them and must
  // still be accepted.
  EXPECT_FALSE(is_too_long_selector(nest_selector("&:hover", std::string(kMaxSelectorLength - 6, 'a'))));
}

}  // namespace
}  // namespace korvo::stylesheet
