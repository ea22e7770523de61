/*
 * Checks the lookups of an assembled token dictionary against small hand-made token lists. The
 * first four tests each build a fresh dictionary with sample(), so none depends on another, and
 * query it by path, category and opacity modifier. The last test assembles its own list, with
 * colour palettes, and looks at the names, values and deprecations that token_names_by_category
 * derives from it. Tokens get special traits by editing their fields after token() has made them
 * and before assembly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/tokens/dictionary.h"
#include "lib/tokens/test_support.h"
#include "lib/tokens/token_names.h"

namespace korvo::tokens {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing::token;

DesignTokenDictionary sample() {
  DesignToken minus = token("spacing.-4", "calc(var(--spacing-4) * -1)");
  // Without a variable of its own, this token shows up in values but not in vars, and its calc
  // text serves as the colour in the opacity test.
  minus.var_ref = SharedText();
  set_token_extension(minus, kExtIsNegative, "true");
  set_token_extension(minus, kExtOriginalPath, "spacing.4");
  DesignToken orphan = token("spacing.-9", "calc(1px * -1)");
  orphan.var_ref = SharedText();
  // Negative but without an original path, so token_var_following_negative has nothing to follow
  // and returns the fallback.
  set_token_extension(orphan, kExtIsNegative, "true");
  DesignToken alias = token("colors.fg", "var(--colors-red-500)");
  alias.raw_value = SharedText("{colors.red.500}");
  DesignToken old = token("colors.old", "#000");
  old.deprecated = true;
  old.deprecated_message = SharedText("use fg");
  DesignToken older = token("colors.older", "#000");
  older.deprecated = true;
  // colors.bg comes twice, as base and under _dark, and colors.older comes twice unchanged, which
  // covers variants and plain duplicates.
  return assemble_token_dictionary(
      {token("colors.red.500", "#ef4444"), alias, token("colors.bg", "#fff"), token("colors.bg", "#000", "_dark"), old,
       older, older, token("opacity.50", "0.5"), token("opacity.half", "0.5"), token("opacity.word", "half"),
       token("spacing.4", "1rem"), minus, orphan},
      std::nullopt);
}

TEST(DictionaryQueries, ValuesAndVariablesByPath) {
  const DesignTokenDictionary d = sample();
  EXPECT_EQ(d.token_var_or_value("colors.red.500", std::nullopt), "#ef4444");
  EXPECT_EQ(d.token_var_or_value("colors.bg", std::nullopt), "var(--colors-bg)");
  EXPECT_EQ(d.token_var_or_value("colors.none", std::nullopt), std::nullopt);
  EXPECT_EQ(d.token_var_or_value("colors.none", "fallback"), "fallback");
  EXPECT_EQ(d.token_var_following_negative("spacing.-4", std::nullopt), "var(--spacing-4)");
  EXPECT_EQ(d.token_var_following_negative("spacing.-9", "fb"), "fb");
  EXPECT_EQ(d.token_var_following_negative("colors.bg", std::nullopt), "var(--colors-bg)");
  EXPECT_TRUE(d.token_flag_by_path("colors.old"));
  EXPECT_FALSE(d.token_flag_by_path("colors.bg"));
  EXPECT_FALSE(d.token_flag_by_path("nope"));
  EXPECT_TRUE(d.token_is_alias("colors.fg"));
  EXPECT_FALSE(d.token_is_alias("colors.bg"));
  EXPECT_EQ(d.token_by_category_key("colors", "red.500")->value, "#ef4444");
  EXPECT_EQ(d.token_by_category_key("Colors", "red.500"), nullptr);
  // Seven entries from five paths: red.500, fg, bg, bg under _dark, old, and older twice. Variants
  // and duplicates stay in the category list.
  EXPECT_EQ(d.tokens_in_category(TokenCategoryId::kColors).size(), 7u);
  EXPECT_THAT(d.tokens_in_category(TokenCategoryId::kBlurs), IsEmpty());
}

TEST(DictionaryQueries, OpacityModifiers) {
  const DesignTokenDictionary d = sample();
  // Nullopt marks text that must not resolve. The opacity tokens 50 and half hold 0.5 and give
  // 50%, while the literal 0.5 gives 0.5%. The spacing row shows that the reference may come from
  // a category other than colors.
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"colors.red.500/50", "color-mix(in oklab, var(--colors-red-500) 50%, transparent)"},
      {"colors.red.500/half", "color-mix(in oklab, var(--colors-red-500) 50%, transparent)"},
      {"colors.red.500/40", "color-mix(in oklab, var(--colors-red-500) 40%, transparent)"},
      {"colors.red.500/0.5", "color-mix(in oklab, var(--colors-red-500) 0.5%, transparent)"},
      {"colors.red.500/quarter", std::nullopt},
      {"colors.red.500/word", std::nullopt},
      {"colors.red.500", std::nullopt},
      {"colors.red.500/", std::nullopt},
      {"/50", std::nullopt},
      {"red/50", "color-mix(in oklab, red 50%, transparent)"},
      {" colors.red.500/50", "color-mix(in oklab,  colors.red.500 50%, transparent)"},
      {"a/b/c", std::nullopt},
      {"spacing.-4/50", "color-mix(in oklab, calc(var(--spacing-4) * -1) 50%, transparent)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(d.resolve_color_opacity_modifier(text), expected) << text;
  for (const std::string_view alpha : {"40", "-5", "1e2", "inf", "half", "50"})
    EXPECT_TRUE(d.is_opacity_modifier(alpha)) << alpha;
  // A leading space defeats both readings, as a number and as an opacity key.
  for (const std::string_view alpha : {"", " 40", "quarter"}) EXPECT_FALSE(d.is_opacity_modifier(alpha)) << alpha;
}

TEST(DictionaryQueries, MatchRecords) {
  const DesignTokenDictionary d = sample();
  std::optional<TokenMatch> m = d.parse_token_path_with_alpha(TokenCategoryId::kColors, "  red.500 / 50 ");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->path, "colors.red.500");
  EXPECT_EQ(m->category_path, "red.500");
  EXPECT_EQ(m->modifier, "50");
  EXPECT_FALSE(m->semantic);
  // red.500 is no alias itself; this is true because the alias colors.fg is in the same category.
  EXPECT_TRUE(m->semantic_category);
  m = d.parse_token_path_with_alpha(TokenCategoryId::kColors, "red.500/");
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->modifier);
  // The full path wins over the category passed in, so spacing is not put in front of colors.fg.
  m = d.parse_token_path_with_alpha(TokenCategoryId::kSpacing, "colors.fg");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->category_path, "fg");
  EXPECT_TRUE(m->semantic);
  EXPECT_FALSE(d.parse_token_path_with_alpha(TokenCategoryId::kColors, "   "));
  EXPECT_FALSE(d.parse_token_path_with_alpha(TokenCategoryId::kColors, " / 5"));
  EXPECT_FALSE(d.parse_token_path_with_alpha(TokenCategoryId::kColors, "blue"));
  // Only the path changes after construction, so it no longer fits the category and category_path
  // falls back to the whole path.
  DesignToken stray = token("colors.x", "1");
  stray.path = "elsewhere.x";
  EXPECT_EQ(d.token_match_record(stray, std::nullopt).category_path, "elsewhere.x");
}

TEST(DictionaryQueries, ValuesAndVarsForJavaScript) {
  const DesignTokenDictionary d = sample();
  const TokenDictionary js = d.token_values_and_vars();
  EXPECT_THAT(js.values, ::testing::Contains(Pair("colors.bg", "var(--colors-bg)")));
  EXPECT_THAT(js.values, ::testing::Contains(Pair("spacing.-4", "calc(var(--spacing-4) * -1)")));
  EXPECT_FALSE(js.vars.contains("spacing.-4"));
  EXPECT_EQ(js.vars.at("colors.red.500"), "var(--colors-red-500)");
  EXPECT_EQ(js.values.begin()->first, "colors.bg");  // sorted by path
}

TEST(TokenNamesByCategory, SortedKeysTypesPalettesValuesAndDeprecations) {
  std::vector<DesignToken> list;
  for (const char* key : {"0", "1", "2", "10", "-1", "-2"}) list.push_back(token(std::string("spacing.") + key, "1px"));
  for (const char* key : {"100", "1/2"}) list.push_back(token(std::string("sizes.") + key, "1px"));
  list.push_back(token("borders.a", "1px solid"));
  list.push_back(token("borderWidths.a", "1px"));
  list.push_back(token("containerNames.side", "side"));
  list.push_back(token("Zeta.a", "1"));
  list.push_back(token("colors.red.500", "#ef4444"));
  // colors.fg has values only under conditions and no base value, and colors.self points at its
  // own variable. Both are expected as an empty string in values, not as a missing key.
  list.push_back(token("colors.fg", "#fff", "_themeDark"));
  list.push_back(token("colors.fg", "#000", "_themeLight"));
  list.push_back(token("colors.self", "var(--colors-self)"));
  DesignToken msg = token("colors.old", "#000");
  msg.deprecated = true;
  msg.deprecated_message = SharedText("use fg");
  DesignToken flag = token("colors.older", "#000");
  flag.deprecated = true;
  list.push_back(msg);
  list.push_back(flag);
  // The same deprecated token twice must give one name and one deprecation entry.
  list.push_back(flag);
  ColorPalettes palettes;
  // Indexing alone creates the entry; the test uses only the palette names.
  palettes["red"];
  palettes["blue.dark"];
  palettes["blue"];
  const TokenTypeData data = token_names_by_category(assemble_token_dictionary(std::move(list), palettes));
  std::vector<std::string> names;
  for (const auto& [name, category] : data.categories) names.push_back(name + ":" + category.type_name);
  // Names sort by character code: upper case goes before lower, so Zeta leads, and borderWidths,
  // with its W, precedes borders.
  EXPECT_THAT(names,
              ElementsAre("Zeta:ZetaToken", "borderWidths:BorderWidthToken", "borders:BorderToken", "colors:ColorToken",
                          "containerNames:ContainerNameToken", "sizes:SizeToken", "spacing:SpacingToken"));
  // Keys sort as text, not as numbers: 10 precedes 2, and the minus sign precedes the digits.
  // Likewise 1/2 precedes 100 below, since the slash (47) is under the digit 0 (48).
  EXPECT_THAT(data.categories.at("spacing").values, ElementsAre("-1", "-2", "0", "1", "10", "2"));
  EXPECT_THAT(data.categories.at("sizes").values, ElementsAre("1/2", "100"));
  EXPECT_THAT(data.categories.at("colors").values, ElementsAre("fg", "old", "older", "red.500", "self"));
  EXPECT_THAT(data.color_palettes, ElementsAre("blue", "blue.dark", "red"));
  EXPECT_EQ(data.values.at("colors.red.500"), "#ef4444");
  EXPECT_EQ(data.values.at("colors.fg"), "");
  EXPECT_EQ(data.values.at("colors.self"), "");
  // A message is kept as a string; a token with just the flag gives true.
  EXPECT_THAT(data.deprecated, ElementsAre(Pair("colors.old", std::variant<std::string, bool>("use fg")),
                                           Pair("colors.older", std::variant<std::string, bool>(true))));
  const TokenTypeData empty = token_names_by_category(DesignTokenDictionary());
  EXPECT_TRUE(empty.categories.empty() && empty.color_palettes.empty() && empty.values.empty() &&
              empty.deprecated.empty());
}

}  // namespace
}  // namespace korvo::tokens
