/*
 * Pins down how token names, records and value texts come out, mostly through tables of inputs and
 * exact results. The name tests follow a token from its segments to its path, custom property and
 * pushed record. The others cover extensions, normal forms, theme conditions and number parsing,
 * each on data built inside the test.
 */
#include "lib/tokens/token.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/shared/text.h"

namespace korvo::tokens {
namespace {

// Lets a test pass a braced list. The vector lives only for the call, which is enough because the
// result owns its strings.
JoinedTokenName join(std::initializer_list<std::string_view> segments) {
  return join_token_segments(std::vector<std::string_view>(segments));
}

TEST(TokenNames, JoinDropsDefaultSegmentsOnly) {
  struct Case {
    std::vector<std::string_view> segments;
    std::string path, name;
    bool had_default;
  };
  // DEFAULT is matched as a whole segment in exact case, so default and Default stay. The dot
  // inside 0.5 is kept too, which means that splitting the joined path again would give three
  // segments, not two.
  const Case cases[] = {
      {{"colors", "red", "500"}, "colors.red.500", "colors-red-500", false},
      {{"colors", "red", "DEFAULT"}, "colors.red", "colors-red", true},
      {{"colors", "DEFAULT", "red"}, "colors.red", "colors-red", true},
      {{"colors", "red", "default"}, "colors.red.default", "colors-red-default", false},
      {{"colors", "Default"}, "colors.Default", "colors-Default", false},
      {{"spacing", "0.5"}, "spacing.0.5", "spacing-0.5", false},
  };
  for (const Case& c : cases) {
    const JoinedTokenName j = join_token_segments(c.segments);
    EXPECT_EQ(j.path, c.path);
    EXPECT_EQ(j.name, c.name);
    EXPECT_EQ(j.had_default, c.had_default) << c.path;
  }
}

TEST(TokenNames, CustomPropertyNames) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> prefix;
    bool hashed;
    std::string expected;
  };
  // The space after a hex escape keeps a following b from being read as one more hex digit. The
  // NUL case passes its length, 10, because a view made from a plain literal would end at the NUL.
  // The literal with \x01 is split for a similar reason: the d after it would join the escape.
  const Case cases[] = {
      {"colors-red-500", std::nullopt, false, "--colors-red-500"},
      {"spacing-0.5", std::nullopt, false, "--spacing-0\\.5"},
      {"sizes-1/2", std::nullopt, false, "--sizes-1\\/2"},
      {"fontSizes-2xl", std::nullopt, false, "--font-sizes-2xl"},
      {"colors-my key", std::nullopt, false, "--colors-my\\ key"},
      {"colors-a:b#c%(d){e}", std::nullopt, false, "--colors-a\\:b\\#c\\%\\(d\\)\\{e\\}"},
      {"colors-\xC3\xA9t\xC3\xA9", std::nullopt, false, "--colors-\xC3\xA9t\xC3\xA9"},
      {"colors-\xC2\x80", std::nullopt, false, "--colors-\\\xC2\x80"},
      // Control characters as CSS writes them: a backslash before a line break is no escape.
      {"colors-a\nb\tc\x01"
       "d\x7f",
       std::nullopt, false, "--colors-a\\a b\\9 c\\1 d\\7f "},
      {std::string_view("colors-a\0b", 10), std::nullopt, false,
       "--colors-a\xEF\xBF\xBD"
       "b"},
      {"colors-a\r\x1f", "ui\nkit", false, "--ui\\a kit-colors-a\\d \\1f "},
      {"colors-red", "uiKit", false, "--ui-kit-colors-red"},
      {"colors-red", "", false, "--colors-red"},
      {"colors-red", "uiKit", true, "--uiKit-" + to_hash("colors-red")},
      {"fontSizes-sm", std::nullopt, true, "--" + to_hash("fontSizes-sm")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(token_css_var_name(c.name, c.prefix, c.hashed), c.expected) << c.name;
  }
  TokenBuildContext context;
  EXPECT_EQ(token_var_ref("colors-red-500", context), "var(--colors-red-500)");
  // An empty prefix that is set must give the same reference as one that is absent.
  context.css_var_prefix = "";
  EXPECT_EQ(token_var_ref("colors-red-500", context), "var(--colors-red-500)");
}

TEST(TokenNames, PushTokenMakesRecordsWithoutDeduplicating) {
  std::vector<DesignToken> tokens;
  TokenBuildContext context;
  TokenMeta meta;
  meta.description = SharedText("Primary red");
  meta.deprecated = true;
  meta.deprecated_message = SharedText("use brand");
  meta.is_default = true;
  push_token(tokens, context, join({"colors", "red", "DEFAULT"}), "#e00", TokenCategoryId::kColors, std::nullopt,
             &meta);
  // The same name under another condition is a second record. DEFAULT was dropped from this name
  // too, but without metadata no isDefault is stored: push_token reads the mark from meta, not
  // from name.had_default.
  push_token(tokens, context, join({"colors", "red", "DEFAULT"}), "#f00", TokenCategoryId::kColors, "_dark", nullptr);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(context.token_count, 2u);
  const DesignToken& a = tokens[0];
  EXPECT_EQ(a.path, "colors.red");
  EXPECT_EQ(a.value, "#e00");
  EXPECT_EQ(a.var_ref, "var(--colors-red)");
  EXPECT_FALSE(a.condition);
  EXPECT_FALSE(a.raw_value);
  EXPECT_EQ(a.description, SharedText("Primary red"));
  EXPECT_TRUE(a.deprecated);
  EXPECT_EQ(a.deprecated_message, SharedText("use brand"));
  EXPECT_EQ(token_extension(a, kExtIsDefault), "true");
  const DesignToken& b = tokens[1];
  EXPECT_EQ(b.condition, SharedText("_dark"));
  EXPECT_TRUE(b.extensions.empty());
  EXPECT_FALSE(b.description);
  EXPECT_FALSE(b.deprecated);
}

TEST(TokenNames, DeprecationMessageNeedsTheFlag) {
  std::vector<DesignToken> tokens;
  TokenBuildContext context;
  TokenMeta meta;
  // The deprecated flag stays false, so neither the flag nor this message may reach the record.
  meta.deprecated_message = SharedText("ignored");
  push_token(tokens, context, join({"colors", "x"}), "red", TokenCategoryId::kColors, std::nullopt, &meta);
  EXPECT_FALSE(tokens[0].deprecated);
  EXPECT_FALSE(tokens[0].deprecated_message);
}

TEST(TokenNames, PalettePathsAndSmallTexts) {
  const std::vector<std::string_view> red = {"colors", "red", "500"};
  // Index 1 is red, so 500 follows the base; index 2 is the last segment, so nothing does.
  EXPECT_EQ(color_palette_path(red, 1), "colors.colorPalette.500");
  EXPECT_EQ(color_palette_path(red, 2), "colors.colorPalette");
  const std::vector<std::string_view> blue = {"colors", "blue", "dark", "100"};
  EXPECT_EQ(color_palette_path(blue, 1), "colors.colorPalette.dark.100");
  EXPECT_EQ(join_with_dots(blue), "colors.blue.dark.100");
  EXPECT_EQ(join_with_dots({}), "");
  EXPECT_EQ(percent_text("50"), "50%");
  // The empty piece between two dots keeps its place, so later segments do not shift.
  EXPECT_THAT(split_token_path("colors..x"), testing::ElementsAre("colors", "", "x"));
}

TEST(TokenExtensions, ReadSetAndReplace) {
  DesignToken t;
  EXPECT_FALSE(token_extension(t, kExtIsNegative));
  // Only the exact text true counts as a set flag. Setting the key again replaces the value, hence
  // the single entry at the end.
  set_token_extension(t, kExtIsNegative, "True");
  EXPECT_FALSE(token_flag(t, kExtIsNegative));
  EXPECT_FALSE(token_extension(t, kExtProp));
  set_token_extension(t, kExtIsNegative, "true");
  EXPECT_TRUE(token_flag(t, kExtIsNegative));
  EXPECT_EQ(t.extensions.size(), 1u);
}

TEST(TokenValues, Normalisation) {
  struct Case {
    TokenCategory category;
    std::string_view text, expected;
  };
  // Among colours, only three or four valid hex digits are doubled; two, five, or a g among them
  // leave the length alone. 16px stays as it is under colours, while other categories convert it,
  // custom ones included: 10px is 10 / 16 = 0.625rem.
  const Case cases[] = {
      {TokenCategoryId::kColors, "  #ABC ", "#aabbcc"},
      {TokenCategoryId::kColors, "#AbCd", "#aabbccdd"},
      {TokenCategoryId::kColors, "#abcdef", "#abcdef"},
      {TokenCategoryId::kColors, "#aabbccdd", "#aabbccdd"},
      {TokenCategoryId::kColors, "#AB", "#ab"},
      {TokenCategoryId::kColors, "#abcde", "#abcde"},
      {TokenCategoryId::kColors, "#abg", "#abg"},
      {TokenCategoryId::kColors, "Red", "red"},
      {TokenCategoryId::kColors, " \t\n", ""},
      {TokenCategoryId::kColors, "16px", "16px"},
      {TokenCategoryId::kSizes, " 16px ", "1rem"},
      {TokenCategoryId::kSizes, "1.5em", "1.5rem"},
      {TokenCategoryId::kSizes, "2rem", "2rem"},
      {TokenCategoryId::kSpacing, "auto", "auto"},
      {TokenCategory::custom("motion"), "10px", "0.625rem"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_token_value(c.category, c.text), c.expected) << c.text;
}

TEST(TokenValues, ColorMix) {
  EXPECT_EQ(color_mix_with_opacity("red", "50%"), "color-mix(in oklab, red 50%, transparent)");
  // The parts are joined unchecked, so an empty colour leaves two spaces in a row.
  EXPECT_EQ(color_mix_with_opacity("", "50%"), "color-mix(in oklab,  50%, transparent)");
}

TEST(TokenValues, ThemeConditions) {
  // É counts and é does not. 中 has no case and the byte FF is not valid UTF-8, so both are
  // refused, as is a theme that comes after the first colon.
  const std::pair<std::string_view, bool> cases[] = {
      {"_themeDark", true},
      {"_themeDark:_hover", true},
      {"_theme", false},
      {"_themedark", false},
      {"_theme2", false},
      {"_hover:_themeDark", false},
      {"", false},
      {":x", false},
      {"_theme\xC3\x89toile", true},
      {"_theme\xC3\xA9toile", false},
      {"_theme\xE4\xB8\xAD", false},
      {"_theme\xFF", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_theme_condition(text), expected) << text;
  // Every condition the build makes from a lower-case theme name is one.
  for (const std::string_view name : {"dark", "\xC3\xA9t\xC3\xA9", "\xCE\xB1lpha", "\xD0\xB6"}) {
    // Ties capitalize to is_theme_condition for accented, Greek and Cyrillic first letters as well
    // as ASCII.
    EXPECT_TRUE(is_theme_condition("_theme" + capitalize(name).str())) << name;
  }
}

TEST(TokenValues, NumberTexts) {
  const std::pair<std::string_view, double> numbers[] = {
      {"0", 0},
      {"-5", -5},
      {"+1.5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"1e2", 100},
      {"1E-2", 0.01},
      {"1e999", INFINITY},
      {"1e-999", 0},
      {"INF", INFINITY},
      {"-Infinity", -INFINITY},
  };
  // 1e999 and 1e-999 are beyond the range of a double and come out as infinity and zero, not as
  // failures.
  for (const auto& [text, value] : numbers) EXPECT_EQ(parse_number_text(text), value) << text;
  // NaN is not equal to itself, so it cannot go in the table above.
  EXPECT_TRUE(std::isnan(*parse_number_text("NaN")));
  // Spaces, a missing digit before or after e, a lone point or sign, and trailing characters each
  // make the whole text fail; no leading part is accepted as a number.
  for (const std::string_view text : {"", " 1", "1 ", ".", "e5", "1e", "0x10", "1_000", "nan(1)", "1..2", "+"}) {
    EXPECT_FALSE(parse_number_text(text)) << text;
  }
}

}  // namespace
}  // namespace korvo::tokens
