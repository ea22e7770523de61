/*
 * Checks exact output text: each test builds a registry from a small JSON configuration, passes it
 * a property and a value, and compares the class name, CSS value, style or tooling report with a
 * literal. The class names are a contract with other parts of the system, so a changed expectation
 * here means that stylesheets and generated code change too. Most cases go through a table or a
 * local registry, and nothing mutable is shared between tests. Styles and nested values are
 * compared as dumped JSON, which also fixes their key order.
 */
#include "lib/utility/resolution.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/utility/test_support.h"

namespace korvo::utility {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::registry_from_json;

// The names that count as known conditions. A known name loses its leading underscore in a class
// ("_hover" gives "hover:"), while a name missing from this set keeps it, as "_unknown" does
// below.
const ConditionSet kConditions = {"base", "_hover", "_dark", "md", "sm"};

// Runs atom_declaration against the shared condition set. The conditions are taken as a vector so
// that a case can write them as a braced list; the vector lives through the call that views it as
// a span.
std::optional<std::string> class_of(const UtilityRegistry& r, std::string_view property,
                                    std::vector<std::string> conditions, const LiteralValue& value,
                                    bool important = false) {
  return atom_declaration(r, kConditions, property, conditions, value, important);
}

LiteralValue str(std::string s) { return LiteralValue::string(std::move(s)); }

// The stem comes from the configured className or shorthand, and otherwise from the property:
// capitals become hyphenated lower case, a leading "ms" also gains a hyphen in front, and a custom
// property stays as it is.
TEST(ClassNames, FragmentsUseTheUtilityStemOrTheHyphenatedProperty) {
  const UtilityRegistry plain = registry_from_json("{}");
  EXPECT_EQ(utility_class_fragment(plain, "backgroundColor", "red"), "background-color_red");
  EXPECT_EQ(utility_class_fragment(plain, "msTransform", "x"), "-ms-transform_x");
  EXPECT_EQ(utility_class_fragment(plain, "--brand", "x"), "--brand_x");

  const char* utilities = R"("utilities": {"backgroundColor": {"shorthand": "bg"}, "color": {"className": "c"}})";
  const UtilityRegistry on = registry_from_json(std::string("{") + utilities + "}");
  const UtilityRegistry off = registry_from_json(std::string("{") + utilities + R"(, "shorthands": false})");
  // The shorthand and the full property must meet in one stem, or the same style would get two
  // class names depending on how the user spelled it.
  EXPECT_EQ(utility_class_fragment(on, "bg", "red"), "bg_red");
  EXPECT_EQ(utility_class_fragment(on, "backgroundColor", "red"), "bg_red");
  EXPECT_EQ(utility_class_fragment(off, "bg", "red"), "bg_red");
  EXPECT_EQ(utility_class_fragment(on, "color", "red"), "c_red");
  // The separator is part of the configuration, so it must not be assumed to be "_" when a class
  // name is taken apart.
  EXPECT_EQ(utility_class_fragment(registry_from_json(R"({"separator": "-"})"), "color", "red"), "color-red");
}

TEST(ClassNames, AtomDeclarations) {
  const UtilityRegistry plain = registry_from_json("{}");
  const UtilityRegistry prefixed = registry_from_json(R"({"prefix": "p", "utilities": {"color": {"className": "c"}}})");
  // An expected value of nullopt means that the atom has no class at all, which differs from an
  // empty class name. The registries are held by pointer and outlive the table.
  struct Case {
    const UtilityRegistry* registry;
    const char* property;
    std::vector<std::string> conditions;
    LiteralValue value;
    bool important;
    std::optional<std::string> expected;
  };
  // Runs of spaces collapse before they turn into underscores: "  1px  solid   red " gives
  // "1px_solid_red". Importance written in the text and importance passed as a flag both end in
  // one "!". Known conditions keep the order given, so {"md", "_hover"} and {"_hover", "md"} name
  // different classes, but "_unknown" and the empty condition move ahead of "_hover". Selectors
  // and at-rules are trimmed and put in square brackets, and the prefix sits after the conditions,
  // next to the stem.
  const Case cases[] = {
      {&plain, "color", {}, str("red"), false, "color_red"},
      {&plain, "color", {}, str("red !important"), false, "color_red!"},
      {&plain, "color", {}, str("red"), true, "color_red!"},
      {&plain, "border", {}, str("  1px  solid   red "), false, "border_1px_solid_red"},
      {&plain, "width", {}, str("[10px]"), false, "width_[10px]"},
      {&plain, "opacity", {}, LiteralValue::number(0.5), false, "opacity_0.5"},
      {&plain, "flag", {}, LiteralValue::boolean(true), false, "flag_true"},
      {&plain, "color", {}, LiteralValue::token("colors.red", "var(--colors-red)"), false, "color_var(--colors-red)"},
      {&plain, "color", {}, LiteralValue::null(), false, std::nullopt},
      {&plain, "color", {"_hover"}, str("red"), false, "hover:color_red"},
      {&plain, "color", {"md", "_hover"}, str("red"), false, "md:hover:color_red"},
      {&plain, "color", {"@media x", "_hover"}, str("red"), false, "[@media_x]:hover:color_red"},
      {&plain, "color", {"&:is(.dark *)"}, str("red"), false, "[&:is(.dark_*)]:color_red"},
      {&plain, "color", {"@media (min-width: 40em) "}, str("red"), false, "[@media_(min-width:_40em)]:color_red"},
      {&plain, "color", {"_hover", "_unknown"}, str("red"), false, "_unknown:hover:color_red"},
      {&plain, "color", {"_hover", ""}, str("red"), false, ":hover:color_red"},
      {&prefixed, "color", {"_hover", "md"}, str("red"), false, "hover:md:p-c_red"},
      {&prefixed, "color", {}, str("red"), false, "p-c_red"},
  };
  for (const Case& c : cases) {
    // The property and the value are printed on failure because the loop would otherwise not tell
    // which row broke.
    EXPECT_EQ(class_of(*c.registry, c.property, c.conditions, c.value, c.important), c.expected)
        << c.property << " " << literal::literal_to_json_value(c.value).dump();
  }
}

// With hashing on, the conditions move inside the hash: "_hover" gives the hash of
// "hover:color_red", with no readable "hover:" in front. The prefix stays outside, so "p-" remains
// visible before the hash.
TEST(ClassNames, HashedNamesHashConditionsFragmentAndMarker) {
  const UtilityRegistry r = registry_from_json(R"({"hash": true, "prefix": "p"})");
  EXPECT_EQ(class_of(r, "color", {}, str("red")), "p-" + to_hash("color_red"));
  EXPECT_EQ(class_of(r, "color", {"_hover"}, str("red")), "p-" + to_hash("hover:color_red"));
  EXPECT_EQ(class_of(r, "color", {}, str("red"), true), "p-" + to_hash("color_red!"));
  const UtilityRegistry bare = registry_from_json(R"({"hash": true})");
  EXPECT_EQ(class_of(bare, "color", {"md"}, str("red")), to_hash("md:color_red"));

  // Tooling names the class the stylesheet writes: the marker is hashed too.
  for (const auto& [text, important] : {std::pair{"red !important", false}, std::pair{"red", true}}) {
    // Both spellings of importance have to reach the same hash input, "color_red!". Hashing
    // "color_red" and adding "!" afterwards would name a class that atom_declaration does not
    // produce.
    const auto resolved = resolve_utility_value(r, "color", str(text), important);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->class_name, "p-" + to_hash("color_red!")) << text;
    EXPECT_TRUE(resolved->important);
  }
}

// The pair is removed when the bracket that closes the first "[" is the last character. In "[a]
// [b]" and "[a]]" it closes earlier, and in "[[a]" it never closes, so those texts stay whole.
// "[[a]]" loses one level, not both.
TEST(UnwrapArbitraryValue, OnlyOneOuterBracketPairIsRemoved) {
  EXPECT_EQ(unwrap_arbitrary_value("[ 10px ]"), "10px");
  EXPECT_EQ(unwrap_arbitrary_value("  [10px]  "), "10px");
  EXPECT_EQ(unwrap_arbitrary_value("[a] [b]"), "[a] [b]");
  EXPECT_EQ(unwrap_arbitrary_value("[]"), "");
  EXPECT_EQ(unwrap_arbitrary_value("[[a]]"), "[a]");
  EXPECT_EQ(unwrap_arbitrary_value("[a]]"), "[a]]");
  EXPECT_EQ(unwrap_arbitrary_value("[[a]"), "[[a]");
  EXPECT_EQ(unwrap_arbitrary_value("["), "[");
  EXPECT_EQ(unwrap_arbitrary_value(" 10px "), "10px");
}

// A member of a JSON object without the outer braces, so a test has to wrap it and add its own
// members after a comma.
constexpr std::string_view kTheme = R"("theme": {"tokens": {
  "colors": {"red": {"value": "#f00"}, "primary": {"value": "#00f"}},
  "spacing": {"4": {"value": "16px"}},
  "sizes": {"sm": {"value": "1px"}}
}})";

// `utilities` must be a complete JSON object, since it is pasted in as the value of the
// "utilities" key.
UtilityRegistry themed(std::string_view utilities) {
  return registry_from_json(std::string("{") + std::string(kTheme) + ", \"utilities\": " + std::string(utilities) +
                            "}");
}

TEST(CssValues, ResolveThroughArbitraryValuesReferencesStaticValuesAndCategories) {
  const UtilityRegistry r = themed(R"({
    "color": {"values": "colors"},
    "padding": {"shorthand": "p", "values": "spacing"},
    "display": {"values": {"flexy": "flex"}},
    "size": {"values": "sizes"}
  })");
  struct Case {
    const char* property;
    const char* value;
    const char* css;
  };
  // The rows cover the ways a value can resolve. "red" is looked up in the property's category,
  // and "/50" mixes a colour with transparent, for a plain "#fff" as well as for a token. On
  // "size" the same "/50" means nothing and the text is kept. "-4" negates the spacing token
  // through calc(). An unknown dotted path such as "brand.primary" comes back with its dot
  // escaped, whereas "blue" passes through. Brackets are removed before the lookup, so "[flexy]"
  // still finds "flex".
  const Case cases[] = {
      {"color", "red", "var(--colors-red)"},
      {"color", "red/50", "color-mix(in oklab, var(--colors-red) 50%, transparent)"},
      {"color", "#fff/50", "color-mix(in oklab, #fff 50%, transparent)"},
      {"color", "brand.primary", "brand\\.primary"},
      {"color", "blue", "blue"},
      {"color", "[ {colors.red} ]", "var(--colors-red)"},
      {"p", "4", "var(--spacing-4)"},
      {"padding", "-4", "calc(var(--spacing-4) * -1)"},
      {"padding", "token(spacing.4)", "var(--spacing-4)"},
      {"display", "flexy", "flex"},
      {"display", "[flexy]", "flex"},
      {"size", "sm/50", "sm/50"},
      {"width", "10px", "10px"},
      {"width", "{spacing.4}", "var(--spacing-4)"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_utility_css_value(r, c.property, c.value), c.css) << c.value;
}

TEST(UtilityEntries, StyleLayerAndFragment) {
  const UtilityRegistry r = themed(R"({
    "bg": {"property": "backgroundColor", "values": "colors", "layer": "x", "className": "b"},
    "--brand": {"values": {"main": "colors.red"}},
    "mx": {"property": "marginInline", "values": {"auto": "auto"}}
  })");
  const UtilityResolution bg = resolve_utility_entry(r, "bg", "red");
  EXPECT_EQ(bg.fragment, "b_red");
  EXPECT_EQ(bg.layer, "x");
  // The raw string needs its "j" delimiter because the JSON contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  EXPECT_EQ(literal::literal_to_json_value(bg.style).dump(), R"j({"backgroundColor":"var(--colors-red)"})j");

  // A custom property given a token path takes the token's CSS text.
  const UtilityResolution brand = resolve_utility_entry(r, "--brand", "main");
  EXPECT_EQ(literal::literal_to_json_value(brand.style).dump(), R"j({"--brand":"var(--colors-red)"})j");
  // The class keeps the key the user wrote, "main", and not the token path it stands for, so
  // moving the key to another token leaves the class name alone.
  EXPECT_EQ(brand.fragment, "--brand_main");

  // The class text is taken as written, before unwrapping or expansion.
  const UtilityResolution arbitrary = resolve_utility_entry(r, "width", "[ {spacing.4} ]");
  EXPECT_EQ(arbitrary.fragment, "width_[_{spacing.4}_]");
  EXPECT_EQ(literal::literal_to_json_value(arbitrary.style).dump(), R"j({"width":"var(--spacing-4)"})j");
  EXPECT_EQ(arbitrary.layer, std::nullopt);

  // The last argument replaces the value in the class name alone: "auto" is what gets resolved,
  // while "a b" supplies the text "a_b".
  EXPECT_EQ(resolve_utility_entry(r, "mx", "auto", "a b").fragment, "mx_a_b");
}

TEST(UtilityEntries, CompositionsGiveTheirStyleWithReferencesExpanded) {
  // The text holds "theme" twice. The second one defines both the red token and the text style,
  // which is all that the expectations rest on.
  const UtilityRegistry r = registry_from_json(std::string("{") + std::string(kTheme) + R"(, "theme": {
    "tokens": {"colors": {"red": {"value": "#f00"}}},
    "textStyles": {"body": {"value": {"color": "{colors.red}", "fontSize": 14}}}
  }})");
  const UtilityResolution text = resolve_utility_entry(r, "textStyle", "body");
  EXPECT_EQ(text.layer, "compositions");
  EXPECT_EQ(text.fragment, "textStyle_body");
  // A composition's style is the object itself, not wrapped as {"textStyle": ...}. The reference
  // inside it is expanded, and 14 stays a number.
  EXPECT_EQ(literal::literal_to_json_value(text.style).dump(), R"j({"color":"var(--colors-red)","fontSize":14})j");
}

TEST(ResolveUtilityValue, ReportsSourcesTokensAndAliases) {
  const UtilityRegistry r = themed(R"j({
    "color": {"shorthand": "c", "values": {"primary": "var(--colors-primary)", "brand": "var(--colors-primary)",
                                           "plain": "{colors.red}"}},
    "padding": {"values": "spacing"},
    "margin": {"values": {"a b": "1px", "one": "1px"}}
  })j");
  {
    // The token is reported although the value is written as a finished var(): its CSS text leads
    // back to colors.primary. "brand" is an alias because it maps to the same CSS, and the key
    // that was asked for is not listed among its own aliases.
    const auto v = resolve_utility_value(r, "c", str("primary"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->utility, "color");
    EXPECT_EQ(v->class_name, "c_primary");  // the shorthand is the class stem
    EXPECT_EQ(v->css_value.as_string(), "var(--colors-primary)");
    EXPECT_THAT(v->tokens, ElementsAre("colors.primary"));
    EXPECT_EQ(v->source, (UtilityValueSource{UtilityValueSourceKind::ValueMap, "primary", {"brand"}}));
    EXPECT_EQ(utility_value_source_json(v->source).dump(),
              R"({"type":"value-map","key":"primary","aliases":["brand"]})");
  }
  {
    // A static value is used as written: braces inside it stay.
    const auto v = resolve_utility_value(r, "color", str("plain"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->css_value.as_string(), "{colors.red}");
    EXPECT_THAT(v->tokens, IsEmpty());
  }
  {
    // The number is looked up by its text, so 4 finds the token "4". A value found through a token
    // category counts as a literal, not as a value-map key.
    const auto v = resolve_utility_value(r, "padding", LiteralValue::number(4));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->css_value.as_string(), "var(--spacing-4)");
    EXPECT_THAT(v->tokens, ElementsAre("spacing.4"));
    EXPECT_EQ(v->source, (UtilityValueSource{UtilityValueSourceKind::Literal, "", {}}));
  }
  {
    const auto v = resolve_utility_value(r, "width", str("[ 10px ]"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->class_name, "width_[_10px_]");
    EXPECT_EQ(v->css_value.as_string(), "10px");
    EXPECT_EQ(utility_value_source_json(v->source).dump(), R"({"type":"arbitrary"})");
  }
  {
    const auto v = resolve_utility_value(r, "width", str("token(spacing.4) {colors.red}"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->css_value.as_string(), "var(--spacing-4) var(--colors-red)");
    // Brace references are expanded before token() calls, so colors.red comes first although
    // token(spacing.4) stands earlier in the text.
    EXPECT_THAT(v->tokens, ElementsAre("colors.red", "spacing.4"));
    EXPECT_EQ(utility_value_source_json(v->source).dump(), R"({"type":"token-reference"})");
  }
  {
    const auto v = resolve_utility_value(r, "margin", str("1px"));
    ASSERT_TRUE(v);
    // "1px" is not a key of the map, but two keys produce it, so both are offered as aliases. They
    // are given in class-name form, which turns "a b" into "a_b".
    EXPECT_EQ(v->source, (UtilityValueSource{UtilityValueSourceKind::Literal, "", {"a_b", "one"}}));
    EXPECT_EQ(utility_value_source_json(v->source).dump(), R"({"type":"literal","aliases":["a_b","one"]})");
  }
  EXPECT_FALSE(resolve_utility_value(r, "color", LiteralValue::null()));
  EXPECT_FALSE(resolve_utility_value(r, "color", LiteralValue::object({})));
}

TEST(ResolveUtilityValue, ObjectValuedStaticValuesGiveNoResult) {
  const UtilityRegistry r = registry_from_json(R"({"theme": {"textStyles": {"body": {"value": {"a": 1}}}}})");
  EXPECT_FALSE(resolve_utility_value(r, "textStyle", str("body")));
  // The two functions differ when the static value is an object: the tooling query gives nothing,
  // while the CSS query falls back to the text it was given.
  EXPECT_EQ(resolve_utility_css_value(r, "textStyle", "body"), "body");
}

TEST(ExpandTokenReferencesDeep, ExpandsTextsAtEveryLevel) {
  const UtilityRegistry r = themed("{}");
  // Entry "b" has CSS text that is itself a reference, and that text is expanded too. Numbers and
  // nulls have no references and must come through with the array, object and conditional shapes
  // intact.
  const LiteralValue value = LiteralValue::object({
      LiteralEntry{"a", str("{colors.red}")},
      LiteralEntry{"b", LiteralValue::token("colors.red", "token(spacing.4)")},
      LiteralEntry{"c", LiteralValue::array({str("{colors.red}"), LiteralValue::number(1)})},
      LiteralEntry{"d", LiteralValue::conditional({str("token(colors.red)"), LiteralValue::null()})},
  });
  EXPECT_EQ(literal::literal_to_json_value(expand_token_references_deep(r, value)).dump(),
            R"j({"a":"var(--colors-red)","b":"var(--spacing-4)","c":["var(--colors-red)",1],)j"
            R"j("d":{"kind":"conditional","branches":["var(--colors-red)",null]}})j");
  const UtilityRegistry no_tokens = registry_from_json("{}");
  // Without tokens the braces survive. Expanding against a dictionary that merely lacks the path
  // would have given the escaped path without braces. The 24 characters compared end just after
  // the key "b".
  EXPECT_EQ(literal::literal_to_json_value(expand_token_references_deep(no_tokens, value)).dump().substr(0, 24),
            R"({"a":"{colors.red}","b":)");
}

TEST(ExpandTokenReferencesDeep, ValuesDeeperThanTheBoundComeBackUnchanged) {
  const UtilityRegistry r = themed("{}");
  LiteralValue deep = str("{colors.red}");
  // The loop runs kMaxNestingDepth + 1 times, so the text lies one array beyond the bound. It
  // holds a reference that would otherwise expand, which is why an equal result proves that
  // nothing was touched.
  for (uint32_t i = 0; i <= kMaxNestingDepth; ++i) deep = LiteralValue::array({std::move(deep)});
  EXPECT_TRUE(literal::literal_value_eq(expand_token_references_deep(r, deep), deep));
}

}  // namespace
}  // namespace korvo::utility
