/*
 * Runs build_color_palettes over small hand-made token lists and compares both of its results: the
 * list it changes in place and the map it returns. A helper keeps the two side by side, so a test
 * can read the appended virtual records, the marks on the sources and the map from one object. The
 * last test calls the wildcard matcher directly.
 */
#include "lib/tokens/color_palette.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/text.h"
#include "lib/tokens/test_support.h"

namespace korvo::tokens {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using testing::token;

struct Built {
  std::vector<DesignToken> tokens;
  std::optional<ColorPalettes> palettes;

  std::vector<std::string> virtual_paths() const {
    std::vector<std::string> out;
    for (const DesignToken& t : tokens) {
      if (token_flag(t, kExtIsVirtual)) out.push_back(t.path.str() + " = " + t.value.str());
    }
    return out;
  }
  // Virtual records are passed over because one can have the same path as a configured token. An
  // empty result has two causes: no such record, or a record without a mark.
  std::optional<std::string_view> palette_of(std::string_view path) const {
    for (const DesignToken& t : tokens) {
      if (t.path == path && !token_flag(t, kExtIsVirtual)) return token_extension(t, kExtColorPalette);
    }
    return std::nullopt;
  }
};

Built build(std::vector<DesignToken> tokens, config::ColorPaletteOptions options = {}, TokenBuildContext context = {}) {
  Built b{std::move(tokens), std::nullopt};
  b.palettes = build_color_palettes(b.tokens, options, context);
  return b;
}

// red.500 sits below colors, so the path has three segments and depth 1: the palette is red and
// the suffix .500 is put after colors.colorPalette.
TEST(ColorPalettes, ShadesOfOnePalette) {
  const Built b = build({token("colors.red.500", "#f00"), token("colors.red.600", "#e00")});
  EXPECT_THAT(b.virtual_paths(), ElementsAre("colors.colorPalette.500 = var(--colors-color-palette-500)",
                                             "colors.colorPalette.600 = var(--colors-color-palette-600)"));
  ASSERT_TRUE(b.palettes);
  EXPECT_THAT(*b.palettes,
              ElementsAre(Pair("red", ElementsAre(Pair("--colors-color-palette-500", "var(--colors-red-500)"),
                                                  Pair("--colors-color-palette-600", "var(--colors-red-600)")))));
  EXPECT_EQ(b.palette_of("colors.red.500"), "red");
  const DesignToken& v = b.tokens[2];
  EXPECT_EQ(v.category, TokenCategory(TokenCategoryId::kColors));
  EXPECT_EQ(v.var_ref, v.value);
  EXPECT_FALSE(token_extension(v, kExtIsDefault));
}

TEST(ColorPalettes, OneSegmentKeyIsAPaletteOfItsOwn) {
  const Built b = build({token("colors.white", "#fff")});
  EXPECT_THAT(b.virtual_paths(), ElementsAre("colors.colorPalette = var(--colors-color-palette)"));
  EXPECT_THAT(*b.palettes,
              ElementsAre(Pair("white", ElementsAre(Pair("--colors-color-palette", "var(--colors-white)")))));
  EXPECT_EQ(b.palette_of("colors.white"), "white");
}

TEST(ColorPalettes, DeepKeysBelongToEveryPaletteAboveThem) {
  Built b = build({token("colors.red.dark.500", "#900")});
  EXPECT_THAT(
      *b.palettes,
      ElementsAre(Pair("red", ElementsAre(Pair("--colors-color-palette-dark-500", "var(--colors-red-dark-500)"))),
                  Pair("red.dark", ElementsAre(Pair("--colors-color-palette-500", "var(--colors-red-dark-500)")))));
  EXPECT_EQ(b.palette_of("colors.red.dark.500"), "red.dark");
  // Excluding red.dark removes its map entry but not the mark, which is cut from the path by depth
  // and not looked up among the palettes that are left.
  b = build({token("colors.red.dark.500", "#900")}, config::ColorPaletteOptions{std::nullopt, {}, {"red.dark"}});
  EXPECT_THAT(*b.palettes, ElementsAre(Pair("red", ::testing::SizeIs(1))));
  EXPECT_EQ(b.palette_of("colors.red.dark.500"), "red.dark");
}

// The expected names show the first record at colors.red.light, with no DEFAULT segment. It gives
// red the suffix .light and, through its default flag, also enters red.light with an empty suffix,
// which becomes the bare colors.colorPalette.
TEST(ColorPalettes, DefaultShadesStandForTheirPalette) {
  const Built b = build({token("colors.red.light.DEFAULT", "#f99"), token("colors.red.light.500", "#f88")});
  EXPECT_THAT(b.virtual_paths(), ElementsAre("colors.colorPalette = var(--colors-color-palette)",
                                             "colors.colorPalette.500 = var(--colors-color-palette-500)",
                                             "colors.colorPalette.light = var(--colors-color-palette-light)",
                                             "colors.colorPalette.light.500 = var(--colors-color-palette-light-500)"));
  EXPECT_THAT(
      *b.palettes,
      ElementsAre(Pair("red", ElementsAre(Pair("--colors-color-palette-light", "var(--colors-red-light)"),
                                          Pair("--colors-color-palette-light-500", "var(--colors-red-light-500)"))),
                  Pair("red.light", ElementsAre(Pair("--colors-color-palette", "var(--colors-red-light)"),
                                                Pair("--colors-color-palette-500", "var(--colors-red-light-500)")))));
}

TEST(ColorPalettes, IncludeAndExcludePatterns) {
  const auto names = [](std::vector<std::string> include, std::vector<std::string> exclude) {
    const Built b =
        build({token("colors.red.500", "#f00"), token("colors.red.dark.500", "#900"), token("colors.blue.500", "#00f")},
              config::ColorPaletteOptions{std::nullopt, std::move(include), std::move(exclude)});
    std::vector<std::string> out;
    if (b.palettes) {
      for (const auto& [name, vars] : *b.palettes) out.push_back(name);
    }
    return out;
  };
  EXPECT_THAT(names({}, {}), ElementsAre("blue", "red", "red.dark"));
  EXPECT_THAT(names({"red"}, {}), ElementsAre("red"));
  EXPECT_THAT(names({"red*"}, {}), ElementsAre("red", "red.dark"));
  // Keeping a name keeps those above it, so red comes along although the pattern does not match
  // it.
  EXPECT_THAT(names({"red.dark"}, {}), ElementsAre("red", "red.dark"));
  EXPECT_THAT(names({"r?d"}, {}), ElementsAre("red"));
  EXPECT_THAT(names({"*d"}, {}), ElementsAre("red"));
  EXPECT_THAT(names({}, {"red"}), ElementsAre("blue"));
  EXPECT_THAT(names({}, {"*"}), ElementsAre());
  // An include list that matches nothing leaves no palettes, unlike an empty list, which filters
  // nothing.
  EXPECT_THAT(names({"nothing"}, {}), ElementsAre());
}

TEST(ColorPalettes, NothingMatchedMakesNothing) {
  const Built b = build({token("colors.red.500", "#f00")}, config::ColorPaletteOptions{std::nullopt, {}, {"*"}});
  EXPECT_FALSE(b.palettes);
  EXPECT_THAT(b.virtual_paths(), ElementsAre());
  EXPECT_FALSE(b.palette_of("colors.red.500"));
  EXPECT_FALSE(build({token("sizes.sm", "1px")}).palettes);
}

TEST(ColorPalettes, ConfiguredPaletteAndVirtualRecordsTakeNoPart) {
  DesignToken marked = token("colors.green.500", "#0f0");
  set_token_extension(marked, kExtIsVirtual, "true");
  const Built b = build({token("colors.colorPalette.x", "red"), marked, token("colors.red.x", "#f00")});
  EXPECT_THAT(*b.palettes, ElementsAre(Pair("red", ::testing::SizeIs(1))));
  // red.x yields a virtual record with the same path as the configured token at index 0. Both stay
  // in the list, and the appended one is last.
  EXPECT_EQ(b.tokens.back().path, "colors.colorPalette.x");
  EXPECT_FALSE(token_extension(b.tokens[0], kExtColorPalette));
}

// The second record stops at the check for paths already seen, before the mark is set, whatever
// its condition.
TEST(ColorPalettes, OnlyTheFirstRecordOfAPathTakesPart) {
  const Built b = build({token("colors.fg.1", "#fff"), token("colors.fg.1", "#000", "_dark")});
  EXPECT_TRUE(token_extension(b.tokens[0], kExtColorPalette));
  EXPECT_FALSE(token_extension(b.tokens[1], kExtColorPalette));
}

TEST(ColorPalettes, PrefixedAndHashedVariables) {
  TokenBuildContext context;
  context.css_var_prefix = "kv";
  DesignToken red = token("colors.red.500", "#f00");
  // The map copies the source's var_ref as it stands, so the prefix is written here by hand; the
  // context's prefix goes into the virtual variable only.
  red.var_ref = "var(--kv-colors-red-500)";
  Built b = build({red}, {}, context);
  EXPECT_THAT(*b.palettes,
              ElementsAre(Pair("red", ElementsAre(Pair("--kv-colors-color-palette-500", "var(--kv-colors-red-500)")))));
  context.hash_css_vars = true;
  b = build({red}, {}, context);
  // The hash is taken of the dashed path with colorPalette still in camel case, and the prefix
  // stays outside it.
  EXPECT_THAT(*b.palettes, ElementsAre(Pair("red", ElementsAre(Pair("--kv-" + to_hash("colors-colorPalette-500"),
                                                                    "var(--kv-colors-red-500)")))));
}

// For aXbYc against a*b*c the first star grows over X until b fits, then the second over Y until c
// fits. With ab the text runs out while c is still unmatched, so the result is false.
TEST(ColorPalettes, WildcardMatching) {
  const std::tuple<std::string_view, std::string_view, bool> cases[] = {
      {"red", "red", true},     {"red", "r?d", true},   {"red", "*", true},        {"", "", true},
      {"", "**", true},         {"", "?", false},       {"red.dark", "*d", false}, {"red.dark", "red", false},
      {"a*b", "a*b", true},     {"a*xb", "a*b", false}, {"abc", "a*c", true},      {"Red", "red", false},
      {"aXbYc", "a*b*c", true}, {"ab", "a*b*c", false},
  };
  for (const auto& [text, pattern, expected] : cases) {
    EXPECT_EQ(matches_palette_pattern(text, pattern), expected) << text << " ~ " << pattern;
  }
}

}  // namespace
}  // namespace korvo::tokens
