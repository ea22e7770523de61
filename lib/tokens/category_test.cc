/*
 * Checks parsing, naming, equality and hashing of token categories, and how a path's key is cut
 * out.
 */
#include "lib/tokens/category.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "absl/container/flat_hash_set.h"

namespace korvo::tokens {
namespace {

TEST(TokenCategory, ParsesExactNamesAndKeepsAnyOtherAsCustom) {
  EXPECT_EQ(parse_token_category("colors"), TokenCategory(TokenCategoryId::kColors));
  EXPECT_EQ(parse_token_category("breakpoints"), TokenCategory(TokenCategoryId::kBreakpoints));
  EXPECT_EQ(parse_token_category("transitions"), TokenCategory(TokenCategoryId::kTransitions));
  // Near misses in case, number or spacing, and even the empty text, become custom categories that
  // keep their text exactly.
  for (const std::string_view text : {"containerNames", "Colors", "color", "colors ", ""}) {
    const TokenCategory c = parse_token_category(text);
    EXPECT_TRUE(c.is_custom()) << text;
    EXPECT_EQ(token_category_name(c), text);
  }
}

TEST(TokenCategory, EveryFixedNameRoundTrips) {
  // Guards the pairing of the name table with the enum numbers: parsing casts the table index to
  // the id, so reordering either one alone fails here.
  for (size_t i = 0; i < kTokenCategoryNames.size(); ++i) {
    const TokenCategory c = parse_token_category(kTokenCategoryNames[i]);
    EXPECT_EQ(static_cast<size_t>(c.id()), i);
    EXPECT_EQ(token_category_name(c), kTokenCategoryNames[i]);
  }
}

TEST(TokenCategory, CustomNamedLikeAFixedOneIsAnotherCategory) {
  const TokenCategory custom = TokenCategory::custom("colors");
  EXPECT_NE(custom, TokenCategory(TokenCategoryId::kColors));
  EXPECT_EQ(token_category_name(custom), "colors");
  // Two entries share the name "colors" yet stay apart, because both equality and hash include the
  // id.
  absl::flat_hash_set<TokenCategory> set = {custom, TokenCategoryId::kColors, TokenCategory::custom("x")};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(TokenCategory::custom("x")));
}

TEST(TokenCategory, KeyWithinCategory) {
  struct Case {
    TokenCategory category;
    std::string_view path;
    std::optional<std::string_view> key;
  };
  // A path that ends right after the dot has an empty key, which differs from having none. The dot
  // must follow the name directly, so colorsRed.500 has no key.
  const Case cases[] = {
      {TokenCategoryId::kColors, "colors.red.500", "red.500"},
      {TokenCategoryId::kColors, "colors.red", "red"},
      {TokenCategoryId::kColors, "colors.", ""},
      {TokenCategoryId::kColors, "colors", std::nullopt},
      {TokenCategoryId::kColors, "colorsRed.500", std::nullopt},
      {TokenCategoryId::kSpacing, "spacing.-4", "-4"},
      {TokenCategory::custom("containerNames"), "containerNames.sidebar", "sidebar"},
      {TokenCategoryId::kSizes, "breakpoints.sm", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(token_category_key(c.category, c.path), c.key) << c.path;
}

}  // namespace
}  // namespace korvo::tokens
