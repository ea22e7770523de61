/*
 * Assembles dictionaries from hand-made records and checks what the queries answer: which record
 * owns a path, how tokens group by resolved value, where reference cycles end, how negative tokens
 * differ from aliases, and where the palettes come from. Most expected numbers are positions in
 * the input list, so the order of the records is part of each case. Small helpers set the written
 * value, build a negative token and flatten suggestions into text.
 */
#include "lib/tokens/dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/tokens/test_support.h"

namespace korvo::tokens {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing::token;

// Whether a token is an alias is judged by the value as written, so a case needs it set apart from
// the resolved value.
DesignToken with_raw(DesignToken t, std::string_view raw) {
  t.raw_value = SharedText(raw);
  return t;
}

// The source must have a key within its category, since the result is dereferenced unchecked. For
// spacing.4 this gives the path spacing.-4 and the value calc(var(--spacing-4) * -1); the written
// value is copied from the source's value, not from its raw_value.
DesignToken negative_of(const DesignToken& source) {
  DesignToken n;
  n.category = TokenCategoryId::kSpacing;
  n.path = "spacing.-" + std::string(*token_category_key(source.category, source.path.view()));
  n.value = "calc(" + source.var_ref.str() + " * -1)";
  n.raw_value = source.value;
  set_token_extension(n, kExtIsNegative, "true");
  set_token_extension(n, kExtOriginalPath, source.path);
  return n;
}

std::vector<std::string> keys(const std::vector<TokenSuggestion>& list) {
  std::vector<std::string> out;
  for (const TokenSuggestion& s : list) {
    out.push_back(s.token.str() + (s.semantic ? " semantic" : "") + (s.conditional ? " conditional" : ""));
  }
  return out;
}

TEST(DictionaryAssembly, EmptyList) {
  const DesignTokenDictionary d = assemble_token_dictionary({}, std::nullopt);
  EXPECT_THAT(d.tokens(), IsEmpty());
  EXPECT_THAT(d.conditions(), IsEmpty());
  EXPECT_THAT(d.color_palettes(), IsEmpty());
  EXPECT_THAT(d.categories(), IsEmpty());
  EXPECT_THAT(d.token_values_and_vars().values, IsEmpty());
}

TEST(DictionaryAssembly, WhoOwnsAPath) {
  const DesignTokenDictionary d = assemble_token_dictionary(
      {token("colors.a", "1"), token("colors.a", "2"),                     // later plain wins
       token("colors.b", "1", "_dark"), token("colors.b", "2"),            // plain after conditioned
       token("colors.c", "1", "_dark"), token("colors.c", "2", "_light"),  // first conditioned
       token("colors.c", "3", "_dark")},                                   // replaces its variant
      std::nullopt);
  EXPECT_EQ(d.path_index("colors.a"), 1u);
  EXPECT_EQ(d.token_by_category_key(TokenCategoryId::kColors, "a")->value, "2");
  EXPECT_THAT(d.category_token_indices(TokenCategoryId::kColors), ElementsAre(0, 1, 2, 3, 4, 5, 6));
  EXPECT_EQ(d.path_index("colors.b"), 3u);
  EXPECT_EQ(d.token_variant_for_condition("colors.b", "_dark")->value, "1");
  // No record of colors.c is free of a condition, so the first one, at position 4, owns the path.
  // The later _dark record replaces the variant but not the owner.
  EXPECT_EQ(d.path_index("colors.c"), 4u);
  EXPECT_EQ(d.token_by_category_key(TokenCategoryId::kColors, "c")->value, "1");
  EXPECT_EQ(d.token_variant_for_condition("colors.c", "_dark")->value, "3");
  EXPECT_EQ(d.token_variant_for_condition("colors.c", "_light")->value, "2");
  EXPECT_EQ(d.token_variant_for_condition("colors.c", "_hover"), nullptr);
  EXPECT_THAT(d.conditions(), ElementsAre("_dark", "_light"));
  EXPECT_THAT(d.condition_token_indices("_dark"), ElementsAre(2, 4, 6));
  const auto variants = d.conditional_variants("colors.c");
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0].condition, "_dark");
  // The replaced variant keeps its place at the front while its index moves from 4 to 6.
  EXPECT_EQ(variants[0].index, 6u);
  EXPECT_EQ(d.token_by_var_ref("var(--colors-c)")->value, "1");
  EXPECT_FALSE(d.has_conditional_variants("colors.a"));
}

// Only the outer braces are taken off. A further opening brace inside rules the text out, but a
// closing one does not, so {a}b} gives a}b.
TEST(DictionaryAssembly, SingleReferences) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"{colors.red.500}", "colors.red.500"},
      {"  {colors.red.500} ", "colors.red.500"},
      {"{}", std::nullopt},
      {"{colors.{x}}", std::nullopt},
      {"{a}b}", "a}b"},
      {"x{a}", std::nullopt},
  };
  for (const auto& [text, ref] : cases) EXPECT_EQ(single_reference(text), ref) << text;
}

TEST(DictionaryAssembly, TokensGroupedByResolvedValue) {
  DesignToken plain_rem = token("sizes.md", "1rem");
  DesignToken px = token("sizes.base", "16px");
  DesignToken alias = with_raw(token("sizes.alias", "var(--sizes-md)"), "{sizes.md}");
  DesignToken conditional = token("sizes.c", "1rem");
  DesignToken conditional_dark = token("sizes.c", "2rem", "_dark");
  DesignToken var_value = token("sizes.v", "var(--x)");
  DesignToken var_other_case = token("sizes.w", "VAR(--x)");
  const DesignTokenDictionary d = assemble_token_dictionary(
      {plain_rem, px, alias, conditional, conditional_dark, var_value, var_other_case}, std::nullopt);
  // 1rem and 16px normalise to the same value, so md and base share a group. The alias joins
  // through its reference to sizes.md and comes first as semantic; c counts as conditional because
  // its path also has a _dark record.
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kSizes, "16px")),
              ElementsAre("alias semantic", "md", "base", "c conditional"));
  // Nothing is found although sizes.v has exactly this value. The upper-case form below is found,
  // so the treatment of var() depends on case.
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kSizes, "var(--x)")), IsEmpty());
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kSizes, "VAR(--x)")), ElementsAre("w"));
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kColors, "1rem")), IsEmpty());
  EXPECT_TRUE(d.category_has_alias_tokens(px));
  EXPECT_THAT(keys(d.semantic_tokens_with_same_value("sizes.md")), ElementsAre("alias semantic"));
  // The alias is the only semantic token with this value, and a token is not suggested for itself.
  EXPECT_THAT(keys(d.semantic_tokens_with_same_value("sizes.alias")), IsEmpty());
}

// Cycles end at the first token met again; long chains resolve in one pass.
TEST(DictionaryAssembly, ReferenceCyclesAndChains) {
  // A cycle yields the value of the first token met twice. From in the walk goes t, u, t and ends
  // with #222, so in is grouped with t; starting at u it returns to u and gives #333.
  std::vector<DesignToken> list = {
      with_raw(token("colors.self", "#111"), "{colors.self}"), with_raw(token("colors.t", "#222"), "{colors.u}"),
      with_raw(token("colors.u", "#333"), "{colors.t}"), with_raw(token("colors.in", "#444"), "{colors.t}")};
  constexpr int kChain = 20000;
  for (int i = 0; i < kChain; ++i) {
    list.push_back(with_raw(token("colors.c" + std::to_string(i), "#c" + std::to_string(i)),
                            "{colors.c" + std::to_string(i + 1) + "}"));
  }
  list.push_back(token("colors.c" + std::to_string(kChain), "#ABC"));
  const DesignTokenDictionary d = assemble_token_dictionary(std::move(list), std::nullopt);
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kColors, "#111")), ElementsAre("self semantic"));
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kColors, "#222")), ElementsAre("t semantic", "in semantic"));
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kColors, "#333")), ElementsAre("u semantic"));
  // All 20000 links and the final token land in one group, under the six-digit form of #ABC. A
  // walk that recursed once per link would go 20000 calls deep here.
  EXPECT_EQ(d.tokens_with_value(TokenCategoryId::kColors, "#aabbcc").size(), static_cast<size_t>(kChain + 1));
}

// A negative token copies its source's value as written; that never makes
// it an alias, nor gives it the value the source refers to.
TEST(DictionaryAssembly, NegativeTokensAreNeverAliases) {
  const DesignToken two = token("spacing.2", "8px");
  const DesignToken four = with_raw(token("spacing.4", "var(--spacing-2)"), "{spacing.2}");
  const DesignToken minus_four = negative_of(four);
  ASSERT_EQ(minus_four.raw_value, SharedText("var(--spacing-2)"));
  DesignToken minus_four_ref = minus_four;
  // Now the written value is a single reference, the form that makes spacing.4 an alias, so the
  // negative flag alone has to keep this token from becoming one.
  minus_four_ref.raw_value = SharedText("{spacing.2}");
  const DesignTokenDictionary d = assemble_token_dictionary({two, four, minus_four_ref}, std::nullopt);
  EXPECT_FALSE(d.token_is_alias("spacing.-4"));
  EXPECT_TRUE(d.token_is_alias("spacing.4"));
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kSpacing, "8px")), ElementsAre("4 semantic", "2"));
  EXPECT_THAT(keys(d.tokens_with_value(TokenCategoryId::kSpacing, "calc(var(--spacing-4) * -1)")), ElementsAre("-4"));
  // A negative key answers with its calc() text, while spacing.4 answers with its own variable and
  // not with the var(--spacing-2) it holds as value.
  EXPECT_EQ(d.category_key_css(TokenCategoryId::kSpacing, "-4"), "calc(var(--spacing-4) * -1)");
  EXPECT_EQ(d.category_key_css(TokenCategoryId::kSpacing, "4"), "var(--spacing-4)");
  EXPECT_EQ(d.token_by_css_value("calc(var(--spacing-4) * -1)")->path, "spacing.-4");
  // spacing.4 has this text as its value too, but the lookup goes to the token whose variable it
  // is.
  EXPECT_EQ(d.token_by_css_value("var(--spacing-2)")->path, "spacing.2");
}

TEST(DictionaryAssembly, PalettesFromVirtualTokensOrAsGiven) {
  DesignToken red = token("colors.red.500", "#f00");
  set_token_extension(red, kExtColorPalette, "red");
  DesignToken blue = token("colors.blue.dark.100", "#00f");
  set_token_extension(blue, kExtColorPalette, "blue.dark");
  DesignToken marked_palette = token("colors.colorPalette.1", "x");
  set_token_extension(marked_palette, kExtColorPalette, "p");
  const auto virtual_token = [](std::string_view path, std::string_view var) {
    DesignToken v = token(path, var);
    v.var_ref = SharedText(var);
    set_token_extension(v, kExtIsVirtual, "true");
    return v;
  };
  std::vector<DesignToken> list = {
      red,
      blue,
      marked_palette,
      virtual_token("colors.colorPalette.500", "var(--colors-color-palette-500)"),
      virtual_token("colors.colorPalette.dark.100", "var(--colors-color-palette-dark-100)"),
      virtual_token("colors.colorPalette.100", "bad")};
  // With no map given, sources are paired with virtual records by what follows the palette name:
  // blue.dark.100 meets colorPalette.dark.100 under blue. The marked colorPalette.1 record forms
  // no palette, and the text bad does not appear as a variable.
  const DesignTokenDictionary derived = assemble_token_dictionary(list, std::nullopt);
  EXPECT_THAT(
      derived.color_palettes(),
      ElementsAre(Pair("blue", ElementsAre(Pair("--colors-color-palette-dark-100", "var(--colors-blue-dark-100)"))),
                  Pair("red", ElementsAre(Pair("--colors-color-palette-500", "var(--colors-red-500)")))));
  ColorPalettes given;
  given["mine"]["--x"] = "var(--y)";
  // A given map is taken as it is, even though mine matches none of the tokens, and nothing
  // derived is added to it.
  const DesignTokenDictionary kept = assemble_token_dictionary(list, given);
  EXPECT_THAT(kept.color_palettes(), ElementsAre(Pair("mine", ElementsAre(Pair("--x", "var(--y)")))));
}

}  // namespace
}  // namespace korvo::tokens
