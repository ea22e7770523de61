/*
 * Checks the exact TypeScript text returned by the value-type functions. Nearly all expectations
 * compare whole strings, so a changed member order or separator fails here just as a changed
 * meaning does. Small builders make type alternatives, entries and data sets. The tests pass these
 * first to the union and keyword helpers, then to the per-property functions, and last to the
 * alias functions, which need an AliasContext built from the same data and flags. Expectations for
 * real CSS properties also rest on the property table, so an edit to its rows can fail a test
 * although no function changed.
 */
#include "lib/codegen/artifacts/strict_props.h"

#include <gtest/gtest.h>

namespace korvo::codegen {
namespace {

using utility::PrimitiveType;
using utility::PropertyTypeInfo;
using utility::TypeAlternative;
using utility::TypeAlternativeKind;
using utility::ValueKind;
using utility::ValueType;

// In these builders the second field changes meaning with the kind: a category name here, a
// property name in `values_of`, the literal itself in `literal`. `primitive` leaves it empty and
// fills the third field instead.
TypeAlternative tokens(std::string category) { return {TypeAlternativeKind::CategoryTokens, std::move(category)}; }
TypeAlternative values_of(std::string property) { return {TypeAlternativeKind::PropertyValues, std::move(property)}; }
// The text goes in without quotes, since printing adds them: `literal("absolute")` comes out as
// `"absolute"` in the alias tests. The `extras` given to the keyword functions are different, as
// they arrive already quoted.
TypeAlternative literal(std::string text) { return {TypeAlternativeKind::Literal, std::move(text)}; }
TypeAlternative primitive(PrimitiveType t) { return {TypeAlternativeKind::Primitive, "", t}; }
TypeAlternative css_vars() { return {TypeAlternativeKind::CssVars, ""}; }
TypeAlternative any_string() { return {TypeAlternativeKind::AnyString, ""}; }

// The braces follow the field order of ValueTypeFlags, tokens first and property values second.
// Both are bool, so reordering the fields would still compile and would swap the meaning of
// kTokens and kValues.
constexpr ValueTypeFlags kOff{};
constexpr ValueTypeFlags kTokens{true, false};
constexpr ValueTypeFlags kValues{false, true};

// An entry of the utility type data, the fields not given left empty.
PropertyTypeInfo entry(std::string name, std::string type_name, std::optional<std::string> property = {},
                       std::optional<std::string> token_category = {}) {
  // Leaving the rest empty matters to the tests: `entry("color", "ColorValue")` counts as plain,
  // whereas a differing property or a token category makes an entry not plain.
  PropertyTypeInfo e;
  e.name = std::move(name);
  e.type_name = std::move(type_name);
  e.property = std::move(property);
  e.token_category = std::move(token_category);
  return e;
}

TEST(StrictProps, UnionsAreSimplified) {
  struct Case {
    std::vector<std::string> in;
    std::string out;
  };
  // CssGlobals disappears whether it stands before or after the more specific globals type (first
  // and fifth rows), so the whole list has to be known before it is dropped. The last row shows
  // that CssGlobals and AnyNumber stay when nothing covers them. Otherwise the pieces keep the
  // order in which they first appear.
  const Case cases[] = {
      {{"CssGlobals | A", "CssDimensionGlobals"}, "A | CssDimensionGlobals"},
      {{"AnyNumber | number", "string"}, "number | string"},
      {{"A | B", "B | A | C"}, "A | B | C"},
      {{"", " | A"}, "A"},
      {{"CssGlobals", "CssColorGlobals | CssAutoGlobals | CssGlobals"}, "CssColorGlobals | CssAutoGlobals"},
      {{"CssGlobals | AnyNumber"}, "CssGlobals | AnyNumber"},
  };
  for (const Case& c : cases) EXPECT_EQ(union_type_list(c.in), c.out);
  EXPECT_EQ(union_type_pair("TokenValue<\"colors\">", "CssAny"), "TokenValue<\"colors\"> | CssAny");
}

TEST(StrictProps, TokenGlobalsFollowTheCategories) {
  EXPECT_EQ(token_globals_type(std::vector{tokens("colors"), tokens("colors")}), "CssColorGlobals");
  // The two categories ask for CssDimensionGlobals and plain CssGlobals, and the union
  // simplification then removes the plain one. In the next case neither type covers the other, so
  // both stay in the order of the parts.
  EXPECT_EQ(token_globals_type(std::vector{tokens("sizes"), tokens("fonts")}), "CssDimensionGlobals");
  EXPECT_EQ(token_globals_type(std::vector{tokens("spacing"), tokens("colors")}), "CssAutoGlobals | CssColorGlobals");
  EXPECT_EQ(token_globals_type(std::vector{css_vars()}), "CssGlobals");
  EXPECT_EQ(global_keywords_type_name("zIndex"), "CssAutoGlobals");
  // Category names match case-sensitively, and an unmatched name falls back to the general
  // keywords.
  EXPECT_EQ(global_keywords_type_name("Colors"), "CssGlobals");
}

TEST(StrictProps, KeywordAndRowTypes) {
  // With neither keywords nor extras the OnlyKnown member is left out altogether instead of being
  // written with an empty argument.
  EXPECT_EQ(keyword_value_type({}, {}, std::nullopt), "WithEscapeHatch<CssGlobals | CssVars>");
  const std::string_view kw[] = {"a", "b"};
  EXPECT_EQ(keyword_value_type(kw, {}, std::nullopt),
            "WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<\"a\" | \"b\">>");
  const std::vector<std::string> extras = {"\"x\""};
  // Once a property is named, a reference to its table entry stands in for the listed keywords, so
  // "a" and "b" vanish from the result, while the extras remain and come first.
  EXPECT_EQ(keyword_value_type(kw, extras, "float"),
            "WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<\"x\" | PropertyValueMap[\"float\"]>>");

  // A length row ignores extra literals and the property.
  EXPECT_EQ(strict_property_type(*strict_property_value_type("width"), extras, "width"), "WithEscapeHatch<CssLength>");
  EXPECT_EQ(strict_property_type(*strict_property_value_type("position"), {}, std::nullopt),
            "WithEscapeHatch<PropertyValueMap[\"position\"]>");
  EXPECT_EQ(strict_property_type(*strict_property_value_type("overflowX"), {}, std::nullopt),
            "WithEscapeHatch<PropertyValueMap[\"overflowX\"]>");
  // With extras a shared-list row lists its shared keywords' replacement.
  EXPECT_EQ(strict_property_type(*strict_property_value_type("overscrollBehaviorX"), extras, std::nullopt),
            "WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<\"x\">>");
  // The display row is open, so a reference to its map entry would let any string through; the
  // strict type lists the keywords instead. Only the start of that long list is compared, and a
  // failure prints the whole text.
  const std::string display = strict_property_type(*strict_property_value_type("display"), {}, std::nullopt);
  EXPECT_TRUE(display.starts_with("WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<\"-ms-flexbox\" | ")) << display;
}

TEST(StrictProps, PropertyMemberTypesUnderEachFlag) {
  struct Case {
    std::string_view property;
    ValueTypeFlags flags;
    std::string out;
  };
  // Built by the function tested above, so the long keyword list isn't repeated. The display row
  // below therefore checks that the two functions agree, not what the text is.
  const std::string display_closed = strict_property_type(*strict_property_value_type("display"), {}, std::nullopt);
  // Under kOff the closed position row gains AnyString, while display needs no such addition
  // because its map entry is already open. kTokens closes only position, and kValues closes both.
  // The color row isn't keyword-only, so even kValues leaves it as a plain reference.
  const Case cases[] = {
      {"notAProperty", kOff, "CssAny"},
      {"notAProperty", kTokens, "CssAny"},
      {"notAProperty", kValues, "CssAny"},
      {"boxSizing", kValues, "CssAny"},  // keyword-only without a row
      {"display", kOff, "PropertyValueMap[\"display\"]"},
      {"display", kTokens, "PropertyValueMap[\"display\"]"},
      {"display", kValues, display_closed},
      {"position", kOff, "PropertyValueMap[\"position\"] | AnyString"},
      {"position", kTokens, "WithEscapeHatch<PropertyValueMap[\"position\"]>"},
      {"position", kValues, "WithEscapeHatch<PropertyValueMap[\"position\"]>"},
      {"color", kValues, "PropertyValueMap[\"color\"]"},
      {"hyphens", kValues, "PropertyValueMap[\"hyphens\"] | AnyString"},  // closed, not keyword-only
  };
  for (const Case& c : cases) EXPECT_EQ(property_value_type(c.property, c.flags), c.out) << c.property;
}

TEST(StrictProps, EscapeKeywordsUnderStrictTokens) {
  const std::map<std::string, std::string> shorthands = {{"shadow", "boxShadow"}};
  const PropertyTypeInfo shadow = entry("boxShadow", "BoxShadowValue", {}, "shadows");
  EXPECT_EQ(escape_keyword_type(shadow, shorthands), "BoxShadowValue | WithEscapeHatch<\"none\">");
  const PropertyTypeInfo short_form = entry("shadow", "BoxShadowValue", "boxShadow");
  // The entry is named `shadow` but gets the keywords of `boxShadow`, the property that it sets
  // and that the shorthand map gives for its name. The `float` entry further down sets `cssFloat`
  // without such a mapping and keeps its bare type text.
  EXPECT_EQ(escape_keyword_type(short_form, shorthands), "BoxShadowValue | WithEscapeHatch<\"none\">");
  const PropertyTypeInfo transition = entry("transitionProperty", "T");
  EXPECT_EQ(escape_keyword_type(transition, shorthands), "T | WithEscapeHatch<\"all\" | \"none\"> | AnyString");
  const PropertyTypeInfo elsewhere = entry("float", "F", "cssFloat");
  EXPECT_EQ(escape_keyword_type(elsewhere, shorthands), "F");
  const PropertyTypeInfo color = entry("color", "ColorValue");
  EXPECT_EQ(escape_keyword_type(color, shorthands), "ColorValue");
}

utility::UtilityTypeData data_with(std::vector<PropertyTypeInfo> entries) {
  utility::UtilityTypeData data;
  for (PropertyTypeInfo& e : entries) {
    // The key is copied first because the entry itself, name included, is moved into the map by
    // the next statement.
    std::string name = e.name;
    data.property_types.emplace(std::move(name), std::move(e));
  }
  return data;
}

TEST(StrictProps, ValueAliases) {
  const ValueType colors{"ColorValue", {tokens("colors"), css_vars(), any_string()}};
  // The entry sets `--tint`, which isn't a keyword-only CSS property, so strictPropertyValues has
  // nothing to close and gives the same text as no flags. Only strictTokens removes AnyString and
  // AnyNumber and adds the wrapper.
  const auto data = data_with({entry("tint", "ColorValue", "--tint", "colors")});
  EXPECT_EQ(value_alias_type(colors, alias_context(data, {}, kOff)),
            "CssColorGlobals | TokenValue<\"colors\"> | CssVars | AnyString | AnyNumber");
  EXPECT_EQ(value_alias_type(colors, alias_context(data, {}, kValues)),
            "CssColorGlobals | TokenValue<\"colors\"> | CssVars | AnyString | AnyNumber");
  EXPECT_EQ(value_alias_type(colors, alias_context(data, {}, kTokens)),
            "WithEscapeHatch<CssColorGlobals | TokenValue<\"colors\"> | CssVars>");

  const ValueType motion{"AnimationNameValue", {tokens("keyframes"), css_vars(), any_string()}};
  // Unsorted and with a duplicate on purpose: the context sorts and deduplicates the names, so the
  // alias lists "fade" before "spin", once each, in place of a TokenValue reference.
  const std::vector<std::string> keyframes = {"spin", "fade", "spin"};
  EXPECT_EQ(value_alias_type(motion, alias_context(data, keyframes, kTokens)),
            "WithEscapeHatch<CssGlobals | \"fade\" | \"spin\" | CssVars>");
  // Without keyframe names the category part disappears.
  EXPECT_EQ(value_alias_type(motion, alias_context(data, {}, kTokens)), "WithEscapeHatch<CssGlobals | CssVars>");

  const ValueType only_values{"V", {values_of("width")}};
  // strictTokens drops the reference to the property's values, which leaves this alias with no
  // members. It becomes `unknown`, since a type alias needs some type on its right-hand side.
  EXPECT_EQ(value_alias_type(only_values, alias_context(data, {}, kTokens)), "unknown");
}

TEST(StrictProps, ValueAliasesBackedByATableRow) {
  // An entry for `position` with literals: keyword-only and closed.
  PropertyTypeInfo position = entry("position", "PositionValue");
  position.values = {"absolute", "relative"};
  position.mapped_property = "position";
  const auto data = data_with({position});
  const ValueType alias{"PositionValue",
                        {values_of("position"), literal("absolute"), literal("relative"), css_vars(), any_string()}};
  // The members follow a fixed order and not that of the alternatives: the map reference comes
  // first in the alias but is printed after the literals and CssVars.
  EXPECT_EQ(value_alias_type(alias, alias_context(data, {}, kOff)),
            "\"absolute\" | \"relative\" | CssVars | PropertyValueMap[\"position\"] | AnyString | AnyNumber");
  EXPECT_EQ(value_alias_type(alias, alias_context(data, {}, kValues)),
            "WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<\"absolute\" | \"relative\" | "
            "PropertyValueMap[\"position\"]>>");
  // The two flags differ inside OnlyKnown: strictPropertyValues also admits the table's keywords
  // for position, strictTokens only the literals of the alias itself.
  EXPECT_EQ(value_alias_type(alias, alias_context(data, {}, kTokens)),
            "WithEscapeHatch<CssGlobals | CssVars | OnlyKnown<\"absolute\" | \"relative\">>");

  // String and number primitives: the property's member type.
  const auto width_data = data_with({entry("width", "WidthValue")});
  const ValueType width{"WidthValue",
                        {primitive(PrimitiveType::String), primitive(PrimitiveType::Number), css_vars(), any_string()}};
  EXPECT_EQ(value_alias_type(width, alias_context(width_data, {}, kValues)), "PropertyValueMap[\"width\"]");
}

TEST(StrictProps, UnusedAliasesAndUncoveredStrictProperties) {
  const auto data = data_with({entry("color", "ColorValue"), entry("bg", "BgValue", "backgroundColor")});
  // Both flags off: the plain `color` entry gives way to its table row.
  const AliasContext off = alias_context(data, {}, kOff);
  EXPECT_FALSE(off.is_used("ColorValue"));
  EXPECT_TRUE(off.is_used("BgValue"));
  EXPECT_TRUE(alias_context(data, {}, kValues).is_used("ColorValue"));
  // Data without entries leaves the set of used type texts empty, and `is_used` reads an empty set
  // as no filter, not as nothing used.
  EXPECT_TRUE(alias_context(data_with({}), {}, kOff).is_used("Anything"));

  EXPECT_TRUE(strict_properties_without_utility(data, kOff).empty());
  const auto by_values = strict_properties_without_utility(data, kValues);
  const auto by_tokens = strict_properties_without_utility(data, kTokens);
  // Compares sizes and not counts, so new table rows don't break the test as long as at least one
  // uncovered open row exists.
  EXPECT_GT(by_values.size(), by_tokens.size());  // open rows only under strictPropertyValues
  const auto has = [](const auto& list, std::string_view p) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == p; });
  };
  EXPECT_TRUE(has(by_values, "display"));
  EXPECT_FALSE(has(by_tokens, "display"));
  EXPECT_TRUE(has(by_tokens, "position"));
  EXPECT_FALSE(has(by_values, "color"));
}

}  // namespace
}  // namespace korvo::codegen
