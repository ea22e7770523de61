/*
 * Checks the design-system description mostly by comparing dumped JSON with exact text, so key
 * order and number formatting matter as much as content. Tests reach the builder in two ways:
 * spec_of compiles a config written as JSON, while dictionary_of assembles hand-written tokens
 * that go straight to the builder or to the token helpers. Indexes into the values follow path
 * order, not the order in which a test lists its tokens.
 */
#include "lib/codegen/artifacts/specs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/system/test_support.h"
#include "lib/tokens/test_support.h"

namespace korvo::codegen {
namespace {

using ::testing::ElementsAre;
using tokens::testing::token;

tokens::DesignTokenDictionary dictionary_of(std::vector<tokens::DesignToken> list) {
  return tokens::assemble_token_dictionary(std::move(list), tokens::ColorPalettes{});
}

// The dictionary pointer is owned by the extractor inside `system`, so `system` has to stay alive
// until the spec is built. A config that yields no dictionary gets the empty one instead of a null
// dereference.
Json spec_of(std::string_view config_json) {
  const config::UserConfig config = system::testing::config_from_json(config_json);
  const system::System system = system::testing::compiled(config_json);
  const auto* dictionary = system.extractor.token_dictionary.get();
  const tokens::DesignTokenDictionary empty;
  return build_design_system_spec(config, system::type_data(system, config), dictionary ? *dictionary : empty);
}

TEST(DesignSystemSpec, AnEmptyDictionaryStillDescribesConditionsAndThemes) {
  // The empty name is treated differently by level: as a top-level condition it is dropped, inside
  // the group it is kept. The leading underscore is added to top-level names alone.
  const Json spec = spec_of(R"j({"conditions": {"hover": "&:hover", "group": {"a": "&.a", "": "x"}, "": "&"},
                                "themes": {"dark": {}}})j");
  // The token sections appear even when empty, whereas textStyles, recipes and patterns are left
  // out entirely.
  EXPECT_EQ(spec.dump(), R"j({"schemaVersion":1,"categories":{},"paths":[],"tokens":{},)j"
                         R"j("conditions":{"_group":{"":"x","a":"&.a"},"_hover":"&:hover"},)j"
                         R"j("themes":{"dark":{"id":"korvo-theme-dark","selector":"[data-korvo-theme=dark]"}},)j"
                         R"j("values":[]})j");
}

TEST(DesignSystemSpec, ListedPathsLeaveOutConditionalAndPaletteTokens) {
  const auto dictionary = dictionary_of({token("colors.red", "#f00"), token("colors.colorPalette.50", "#fff"),
                                         token("colors.red", "#a00", "_themeDark"), token("sizes.sm", "1px", "_hover"),
                                         token("colors.red", "#b00", "_themeDark:_hover"), token("spacing.1", "4px"),
                                         token("animations.spin", "spin 1s")});
  // Seven tokens give three categories. The one token under sizes is conditional, so that category
  // has no path left and vanishes instead of staying with an empty list.
  const auto names = category_token_names(dictionary);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].first, "animations");
  EXPECT_EQ(names[1].first, "colors");
  EXPECT_THAT(names[1].second, ElementsAre("colors.red"));
  EXPECT_EQ(names[2].first, "spacing");

  const config::UserConfig config = system::testing::config_from_json(R"j({"themes": {"dark": {}}})j");
  const Json spec = build_design_system_spec(config, {}, dictionary);
  // The pairs are half-open ranges over the three listed paths, not over the five values: colors
  // has three values but still spans [1,2].
  EXPECT_EQ(spec["categories"].dump(), R"j({"animations":[0,1],"colors":[1,2],"spacing":[2,3]})j");
  // A `_themeDark` condition becomes the theme field, and what follows the colon stays as the
  // condition. sizes.sm and the palette entry are missing here too, since their paths are not
  // listed.
  EXPECT_EQ(spec["values"].dump(),
            R"j([{"token":"animations.spin","value":"spin 1s"},{"token":"colors.red","value":"#f00"},)j"
            R"j({"token":"colors.red","theme":"dark","value":"#a00"},)j"
            R"j({"token":"colors.red","theme":"dark","condition":"_hover","value":"#b00"},)j"
            R"j({"token":"spacing.1","value":"4px"}])j");
}

TEST(DesignSystemSpec, ReferencesResolveThroughChainsAndListOnlyDirectOnes) {
  tokens::DesignToken semantic = token("colors.fg", "var(--colors-mid)");
  // The raw value is set apart from the value so that the test can tell them apart: originalValue
  // must show the braces, while resolving starts from the var() text.
  semantic.raw_value = tokens::SharedText("{colors.mid}");
  const auto dictionary =
      dictionary_of({token("colors.base", "1px"), token("colors.mid", "var(--colors-base)"), semantic,
                     token("colors.two", "var(--colors-base) var(--nope) var(--colors-mid"),
                     token("colors.self", "var(--colors-self)")});
  const Json spec = build_design_system_spec(config::UserConfig{}, {}, dictionary);
  const Json& values = spec["values"];
  ASSERT_EQ(values.size(), 5u);
  // colors.fg goes to colors.mid, then colors.base, then 1px, yet refs names just the first step.
  EXPECT_EQ(values[1].dump(), R"j({"token":"colors.fg","value":"1px","refs":["colors.mid"]})j");
  // A self-reference stays unexpanded in the value but still counts as a direct reference.
  EXPECT_EQ(values[3].dump(), R"j({"token":"colors.self","value":"var(--colors-self)","refs":["colors.self"]})j");
  // An unknown variable and a var( without its closing bracket are both kept as plain text and add
  // nothing to refs.
  EXPECT_EQ(values[4].dump(),
            R"j({"token":"colors.two","value":"1px var(--nope) var(--colors-mid","refs":["colors.base"]})j");
  EXPECT_EQ(spec["tokens"]["colors.fg"].dump(),
            R"j({"category":"colors","cssVar":"--colors-fg","originalValue":"{colors.mid}","semantic":true})j");
}

// Tokens that refer to each other twice each would double the text on every
// expansion: a token already being expanded stays a reference, and the text is bounded.
TEST(DesignSystemSpec, ReferenceCyclesEndAndStayBounded) {
  const auto pair = dictionary_of(
      {token("colors.a", "var(--colors-b) var(--colors-b)"), token("colors.b", "var(--colors-a) var(--colors-a)")});
  // The first token expands to two references to colors.b, and each of those to two references
  // back to colors.a. That one is still being expanded, so the four stay as written.
  EXPECT_EQ(resolve_token_references(pair, pair.tokens()[0]),
            "var(--colors-a) var(--colors-a) var(--colors-a) var(--colors-a)");
  std::vector<tokens::DesignToken> list;
  const std::string wide = "var(--colors-t) var(--colors-t) var(--colors-t) var(--colors-t)";
  list.push_back(token("colors.t", "x"));
  // Each level holds four references to the one below, so unbounded text would grow fourfold per
  // level: 4 copies of x for t0, 16 for t1, and 4^10 = 1048576 for t9, already past the limit
  // checked below.
  for (int i = 0; i < 40; ++i) {
    list.push_back(token(
        "colors.t" + std::to_string(i), i == 0 ? wide : [&] {
          std::string v;
          for (int k = 0; k < 4; ++k) v += (k ? " " : "") + std::string("var(--colors-t") + std::to_string(i - 1) + ")";
          return v;
        }()));
  }
  const auto deep = dictionary_of(std::move(list));
  const std::string resolved = resolve_token_references(deep, deep.tokens().back());
  EXPECT_LT(resolved.size(), 512u * 1024);
  // The lower limit makes sure the bound stops a long expansion partway instead of refusing to
  // expand at all.
  EXPECT_GT(resolved.size(), 1000u);
}

TEST(DesignSystemSpec, StylesRecipesAndPatterns) {
  const Json spec = spec_of(R"json({
    "theme": {
      "textStyles": {"heading": {"DEFAULT": {"value": {"fontSize": "2rem"}}, "large": {"value": {}, "description": "Big"}}},
      "recipes": {"button": {"className": "btn", "description": "A button", "defaultVariants": {"size": 1, "on": true},
                             "variants": {"size": {"1": {}, "2": {}}, "on": {"true": {}}}, "deprecated": "old"}},
      "slotRecipes": {"card": {"slots": ["root", "title"], "variants": {"tone": {"loud": {}}}}}
    },
    "patterns": {"stack": {"jsx": ["Stack", {"kind": "regex", "source": "^S", "flags": ""}], "defaultValues": {"gap": "1"},
                           "properties": {"gap": {"type": "token", "value": "spacing", "description": "Gap"},
                                          "dir": {"type": "enum", "value": ["row", "column"]}},
                           "blocklist": ["color"]}}
  })json");
  // DEFAULT folds into its parent's name, so the first style is "heading" and not
  // "heading.DEFAULT".
  EXPECT_EQ(spec["textStyles"].dump(), R"j({"heading":{},"heading.large":{"description":"Big"}})j");
  // Variants keep the config's order, but default selections come out sorted by name. The selected
  // 1 prints as 1.0 because numeric selections are doubles, and a variant value named "true" is
  // what sets allowsBoolean.
  EXPECT_EQ(spec["recipes"].dump(),
            R"j({"button":{"className":"btn","variants":{"size":{"values":["1","2"],"allowsBoolean":false},)j"
            R"j("on":{"values":["true"],"allowsBoolean":true}},"defaultVariants":{"on":true,"size":1.0},)j"
            R"j("deprecated":"old","description":"A button"}})j");
  EXPECT_EQ(spec["slotRecipes"].dump(),
            R"j({"card":{"slots":["root","title"],"variants":{"tone":{"values":["loud"],"allowsBoolean":false}}}})j");
  // The regex matcher is left out of jsx, which lists plain names, and the properties are sorted,
  // so dir precedes gap.
  EXPECT_EQ(spec["patterns"].dump(),
            R"j({"stack":{"jsxName":"Stack","jsx":["Stack"],"properties":{)j"
            R"j("dir":{"kind":"enum","values":["row","column"]},)j"
            R"j("gap":{"kind":"token","category":"spacing","property":null,"description":"Gap"}},)j"
            R"j("defaultValues":{"gap":"1"},"strict":false,"blocklist":["color"]}})j");
  EXPECT_FALSE(spec_of("{}").contains("recipes"));
  EXPECT_FALSE(spec_of("{}").contains("patterns"));
  EXPECT_FALSE(spec_of("{}").contains("textStyles"));
}

TEST(SpecValues, VariantSelectionsAndConditionQueries) {
  config::SortedMap<config::VariantSelection> selections;
  selections["b"] = config::VariantSelection{std::vector<config::VariantSelection>{{1.5}, {std::string("x")}}};
  selections["a"] = config::VariantSelection{std::numeric_limits<double>::infinity()};
  // JSON has no infinity, so that number is written as null. Keys are sorted although "b" was set
  // first.
  EXPECT_EQ(variant_selections_to_json(selections).dump(), R"j({"a":null,"b":[1.5,"x"]})j");
  EXPECT_EQ(variant_selection_list_to_json({{true}, {2.0}}).dump(), "[true,2.0]");
}

}  // namespace
}  // namespace korvo::codegen
