/*
 * Builds registries from small JSON configurations and checks two things: what the build stored in
 * each entry, and what the lookup functions answer from it. A test passes its JSON to the helpers
 * from test_support, which return a finished registry that is then only read. Tokens exist only
 * when the JSON has a theme that defines them, so the tests about categories and palettes prepend
 * the shared `kTokens` fragment. The last test fills an entry by hand, because it needs values
 * that match the dictionary's own CSS texts exactly.
 */
#include "lib/utility/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/utility/test_support.h"

namespace korvo::utility {
namespace {

using testing::config_from_json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::registry_from_json;

TEST(RegistryOptions, SeparatorPrefixAndHashComeFromTheConfiguration) {
  struct Case {
    const char* json;
    const char* separator;
    const char* prefix;
    bool hash;
  };
  // An empty separator falls back to "_". For `prefix` and `hash`, the object form counts only
  // through its className member, so {"cssVar": "y"} alone leaves the prefix empty and a cssVar
  // hash flag does not turn class hashing on.
  const Case cases[] = {
      {R"({})", "_", "", false},
      {R"({"separator": ""})", "_", "", false},
      {R"({"separator": "-"})", "-", "", false},
      {R"({"prefix": "p"})", "_", "p", false},
      {R"({"prefix": {"className": "x", "cssVar": "y"}})", "_", "x", false},
      {R"({"prefix": {"cssVar": "y"}})", "_", "", false},
      {R"({"prefix": null})", "_", "", false},
      {R"({"hash": true})", "_", "", true},
      {R"({"hash": false})", "_", "", false},
      {R"({"hash": {"className": false, "cssVar": true}})", "_", "", false},
      {R"({"hash": {"className": true}})", "_", "", true},
  };
  // The JSON is streamed into each expectation so that a failure names its row.
  for (const Case& c : cases) {
    const UtilityRegistry r = registry_from_json(c.json);
    EXPECT_EQ(r.separator, c.separator) << c.json;
    EXPECT_EQ(r.prefix, c.prefix) << c.json;
    EXPECT_EQ(r.hash, c.hash) << c.json;
  }
}

TEST(Registry, EntriesTakeClassNamePropertyLayerCategoryAndTransform) {
  const UtilityRegistry r = registry_from_json(R"({"utilities": {
    "padding": {"shorthand": ["p", "pad"], "values": "spacing"},
    "bg": {"property": "backgroundColor", "className": "b", "layer": "base",
           "transform": {"kind": "js-callback", "id": "t1"}},
    "other": {"transform": {"kind": "other", "id": "t2"}},
    "empty": {"shorthand": []}
  }})");
  // With no className, the stem is the first shorthand, "p". The written property falls back to
  // the utility name while `mapped_property` stays empty, which lets a caller tell a configured
  // property from a default one. A string `values` is kept as a category name and adds no static
  // values.
  const UtilityEntry& padding = r.utilities.at("padding");
  EXPECT_EQ(padding.class_name, "p");
  EXPECT_EQ(padding.property, "padding");
  EXPECT_EQ(padding.mapped_property, std::nullopt);
  EXPECT_EQ(padding.token_category, "spacing");
  EXPECT_TRUE(padding.values.empty());
  EXPECT_EQ(resolve_shorthand(r, "p"), "padding");
  EXPECT_EQ(resolve_shorthand(r, "pad"), "padding");
  EXPECT_EQ(resolve_shorthand(r, "margin"), "margin");

  const UtilityEntry& bg = r.utilities.at("bg");
  EXPECT_EQ(bg.class_name, "b");
  EXPECT_EQ(bg.property, "backgroundColor");
  EXPECT_EQ(bg.mapped_property, "backgroundColor");
  EXPECT_EQ(bg.layer, "base");
  EXPECT_EQ(bg.transform, "t1");
  // Only the "js-callback" kind stores its id; any other kind leaves the transform empty. An empty
  // shorthand list likewise gives no class stem.
  EXPECT_EQ(r.utilities.at("other").transform, std::nullopt);
  EXPECT_EQ(r.utilities.at("empty").class_name, std::nullopt);
}

TEST(Registry, StaticValuesFromListsAndObjects) {
  const UtilityRegistry r = registry_from_json(R"({"utilities": {
    "display": {"values": ["auto", "none"]},
    "size": {"values": {"sm": "4px", "n": 2, "obj": {"a": 1}}}
  }})");
  // A list item serves as both name and value, while an object keeps each value's own type: 2
  // stays a number and a nested object stays an object.
  const auto& display = r.utilities.at("display").values;
  ASSERT_EQ(display.size(), 2u);
  EXPECT_EQ(display.at("auto").as_string(), "auto");
  EXPECT_EQ(display.at("none").as_string(), "none");
  const auto& size = r.utilities.at("size").values;
  EXPECT_EQ(size.at("sm").as_string(), "4px");
  EXPECT_EQ(size.at("n").as_number(), 2);
  EXPECT_TRUE(size.at("obj").is_object());
}

// "b" is written first in the JSON, yet it wins "x" because entries are registered in name order:
// "a" claims the shorthand, then "b" overwrites it.
TEST(Registry, TheLastUtilityInNameOrderOwnsASharedShorthand) {
  const UtilityRegistry r = registry_from_json(R"({"utilities": {
    "b": {"shorthand": "x"}, "a": {"shorthand": "x"}, "c": {"shorthand": "y"}
  }})");
  EXPECT_EQ(resolve_shorthand(r, "x"), "b");
  EXPECT_EQ(resolve_shorthand(r, "y"), "c");
}

// Deprecation is recorded by name, not by utility. After "b" takes over "s", the name "s" is still
// deprecated although it resolves to a utility that is not.
TEST(Registry, DeprecatedUtilitiesMakeTheirShorthandsDeprecated) {
  const UtilityRegistry r = registry_from_json(R"({"utilities": {
    "a": {"shorthand": ["s", "t"], "deprecated": true},
    "b": {"shorthand": "s"},
    "c": {"shorthand": "u"}
  }})");
  EXPECT_TRUE(r.deprecated.contains("a"));
  EXPECT_TRUE(r.deprecated.contains("s"));  // b re-declares it, but it stays
  EXPECT_TRUE(r.deprecated.contains("t"));
  EXPECT_FALSE(r.deprecated.contains("b"));
  EXPECT_FALSE(r.deprecated.contains("u"));
  EXPECT_EQ(resolve_shorthand(r, "s"), "b");
}

TEST(Registry, FindUtilityHonoursTheShorthandsFlag) {
  // The two registries differ only in the flag. The shorthand table is filled in both, so code
  // that calls `resolve_shorthand` directly has to check `shorthands_enabled` itself.
  const char* utilities = R"("utilities": {"margin": {"shorthand": "m"}})";
  const UtilityRegistry on = registry_from_json(std::string("{") + utilities + "}");
  const UtilityRegistry off = registry_from_json(std::string("{") + utilities + R"(, "shorthands": false})");
  EXPECT_TRUE(find_utility(on, "margin"));
  EXPECT_TRUE(find_utility(on, "m"));
  EXPECT_FALSE(find_utility(on, "padding"));
  EXPECT_TRUE(find_utility(off, "margin"));
  EXPECT_FALSE(find_utility(off, "m"));
  // resolve_shorthand itself does not look at the flag.
  EXPECT_EQ(resolve_shorthand(off, "m"), "margin");
}

// A fragment without its outer braces: each test adds "{" in front and its own members after a
// comma.
constexpr std::string_view kTokens = R"("theme": {"tokens": {
  "spacing": {"4": {"value": "16px"}, "1": {"value": "4px"}, "10": {"value": "40px"}},
  "colors": {"red": {"500": {"value": "#f00"}}, "blue": {"value": "#00f"}}
}})";

TEST(Registry, ValueNamesComeFromStaticValuesElseTheTokenCategory) {
  const UtilityRegistry r = registry_from_json(std::string("{") + std::string(kTokens) + R"(, "utilities": {
    "padding": {"shorthand": "p", "values": "spacing"},
    "margin": {"values": {"b": "1px", "a": "2px", "B": "3px"}},
    "gap": {"values": "sizes"},
    "plain": {}
  }})");
  // Spacing tokens come with their negatives.
  EXPECT_THAT(utility_value_names(r, "padding"), ElementsAre("-1", "-10", "-4", "1", "10", "4"));
  // A shorthand is accepted here as well as the full name. Byte order puts "-" before the digits,
  // "10" before "4" and "B" before "a".
  EXPECT_THAT(utility_value_names(r, "p"), ElementsAre("-1", "-10", "-4", "1", "10", "4"));
  EXPECT_THAT(utility_value_names(r, "margin"), ElementsAre("B", "a", "b"));
  // A category without tokens, a utility without values and an unknown name all give an empty
  // list, not an error.
  EXPECT_THAT(utility_value_names(r, "gap"), IsEmpty());
  EXPECT_THAT(utility_value_names(r, "plain"), IsEmpty());
  EXPECT_THAT(utility_value_names(r, "missing"), IsEmpty());
}

// Without a theme the dictionary pointer is null, so a category name has nothing to be looked up
// in and the list is empty.
TEST(Registry, ValueNamesWithoutADictionaryAreEmpty) {
  const UtilityRegistry r = registry_from_json(R"({"utilities": {"padding": {"values": "spacing"}}})");
  EXPECT_FALSE(r.tokens);
  EXPECT_THAT(utility_value_names(r, "padding"), IsEmpty());
}

TEST(Registry, ValueTokenAndAliases) {
  // The raw string needs the longer `json` delimiter because the values contain a parenthesis
  // followed by a quote, which would end a plain raw string early.
  const UtilityRegistry r = registry_from_json(std::string("{") + std::string(kTokens) + R"json(, "utilities": {
    "color": {"shorthand": "c", "values": {
      "primary": " var(--colors-red-500) ", "danger": "var(--colors-red-500)",
      "two words": "1px solid", "num": 2, "flag": true, "obj": {"a": 1}
    }}
  }})json");
  // The token lookup trims the static value, so the padded "primary" still finds its token.
  const tokens::DesignToken* t = utility_value_token(r, "c", "primary");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->path, "colors.red.500");
  EXPECT_EQ(utility_value_token(r, "color", "num"), nullptr);
  EXPECT_EQ(utility_value_token(r, "color", "missing"), nullptr);

  // Alias matching does not trim, so the padded "primary" is left out and only "danger" matches.
  EXPECT_THAT(utility_value_aliases(r, "color", "var(--colors-red-500)"), ElementsAre("danger"));
  // The returned name has its space turned into "_" too. Numbers and booleans are compared by
  // their text, "2" and "true".
  EXPECT_THAT(utility_value_aliases(r, "c", "1px solid"), ElementsAre("two_words"));
  EXPECT_THAT(utility_value_aliases(r, "color", "2"), ElementsAre("num"));
  EXPECT_THAT(utility_value_aliases(r, "color", "true"), ElementsAre("flag"));
  EXPECT_THAT(utility_value_aliases(r, "none", "2"), IsEmpty());
}

TEST(Registry, PrefixedClassName) {
  EXPECT_EQ(prefixed_class_name(registry_from_json("{}"), "c_red"), "c_red");
  EXPECT_EQ(prefixed_class_name(registry_from_json(R"({"prefix": "p"})"), "c_red"), "p-c_red");
}

TEST(Compositions, StylesFlattenIntoDottedValueNames) {
  const UtilityRegistry r = registry_from_json(R"({"theme": {
    "textStyles": {"heading": {
      "h1": {"value": {"fontSize": "2rem"}},
      "DEFAULT": {"value": {"fontSize": "1rem"}, "description": "plain"}
    }, "body": {"value": {"fontSize": "1rem"}}},
    "layerStyles": {},
    "animationStyles": {"spin": {"value": {"animation": "spin 1s"}}}
  }})");
  const UtilityEntry& text = r.utilities.at("textStyle");
  EXPECT_EQ(text.class_name, "textStyle");
  EXPECT_EQ(text.layer, "compositions");
  EXPECT_EQ(text.property, std::nullopt);
  // "DEFAULT" adds no segment of its own, so its style is named "heading" beside "heading.h1".
  EXPECT_THAT(utility_value_names(r, "textStyle"), ElementsAre("body", "heading", "heading.h1"));
  // The stored value is the inner `value` object, so its properties are found directly.
  const literal::LiteralValue* size = text.values.at("heading.h1").find("fontSize");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->as_string(), "2rem");
  EXPECT_FALSE(r.utilities.contains("layerStyle"));
  EXPECT_TRUE(r.utilities.contains("animationStyle"));
}

// The composition replaces the whole entry instead of merging with it: the configured "ts" stem
// and the value "a" are both gone.
TEST(Compositions, ReplaceAConfiguredUtilityOfTheSameName) {
  const UtilityRegistry r = registry_from_json(R"({
    "utilities": {"textStyle": {"className": "ts", "values": ["a"]}},
    "theme": {"textStyles": {"body": {"value": {"fontSize": "1rem"}}}}
  })");
  EXPECT_EQ(r.utilities.at("textStyle").class_name, "textStyle");
  EXPECT_THAT(utility_value_names(r, "textStyle"), ElementsAre("body"));
}

TEST(ColorPalette, GeneratedUtilityReplacesAConfiguredOne) {
  const UtilityRegistry r = registry_from_json(std::string("{") + std::string(kTokens) + R"(, "utilities": {
    "colorPalette": {"className": "mine", "values": ["x"]}
  }})");
  ASSERT_TRUE(r.tokens);
  ASSERT_FALSE(r.tokens->color_palettes().empty());
  const UtilityEntry& palette = r.utilities.at("colorPalette");
  EXPECT_EQ(palette.class_name, std::nullopt);
  EXPECT_EQ(palette.property, std::nullopt);
  ASSERT_TRUE(palette.values.contains("red"));
  const literal::LiteralValue& red = palette.values.at("red");
  ASSERT_TRUE(red.is_object());
  ASSERT_FALSE(red.entries().empty());
  // Strictly ascending keys also rule out duplicates.
  for (size_t i = 1; i < red.entries().size(); ++i) {
    EXPECT_LT(red.entries()[i - 1].key, red.entries()[i].key);
  }
  EXPECT_FALSE(palette.values.contains("x"));
}

TEST(CoveredCategories, AStaticMapRepeatingACategoryIsRecognised) {
  const config::UserConfig config = config_from_json(std::string("{") + std::string(kTokens) + "}");
  const UtilityRegistry base = testing::registry_of(config);
  ASSERT_TRUE(base.tokens);
  const tokens::DesignTokenDictionary& d = *base.tokens;

  UtilityEntry entry;
  // Three spacing tokens and their negatives make six, the count expected below. The values are
  // copied from the dictionary because coverage compares CSS texts.
  for (const char* key : {"1", "4", "10", "-1", "-4", "-10"}) {
    const tokens::DesignToken* t = d.token_by_category_key("spacing", key);
    ASSERT_NE(t, nullptr) << key;
    entry.values.insert_or_assign(key, literal::LiteralValue::string(std::string(tokens::token_css_text(*t))));
  }
  // An additional name does not stop the category from being covered.
  entry.values.insert_or_assign("auto", literal::LiteralValue::string("auto"));
  CoveredCategoryCursor cursor;
  std::vector<std::string> found;
  while (auto c = next_covered_token_category(d, entry, cursor)) {
    found.emplace_back(tokens::token_category_name(c->category));
    EXPECT_EQ(c->token_count, 6u);
  }
  EXPECT_THAT(found, ElementsAre("spacing"));

  // One differing value out of six is enough to lose the coverage. A fresh cursor is needed
  // because the first one has already run to the end.
  entry.values.insert_or_assign("10", literal::LiteralValue::string("40px"));  // not the token's CSS text
  CoveredCategoryCursor again;
  EXPECT_EQ(next_covered_token_category(d, entry, again), std::nullopt);
}

}  // namespace
}  // namespace korvo::utility
