/*
 * Builds small configurations in memory and asserts what the matching queries answer for import
 * names, JSX elements, props, tag rules and style values. A typical test fills the lists of a
 * JsxMatchers block, calls rebuild_matchers, and then queries the block. The order matters,
 * because a compiled set describes its list only as it stood at the rebuild. Two tests leave the
 * rebuild out and so take the path that tries expressions one by one. Blocks and configurations
 * are local to each test, so no state passes between them.
 */
#include "lib/extractor/matchers.h"

#include <gtest/gtest.h>

#include "lib/extractor/extractor_config.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using literal::LiteralValue;

// RE2 does not throw on a bad pattern; the failure shows only through ok(), so a test that depends
// on valid expressions has to assert that itself.
SharedRegex regex(std::string_view pattern) { return std::make_shared<const re2::RE2>(pattern); }
SharedNameSet names(std::initializer_list<std::string> list) { return std::make_shared<const NameSet>(list); }

// The recipe names are reset explicitly, so the first expectation does not depend on what a
// default ExtractorConfig holds.
TEST(CategoryAcceptsName, AbsentNamesAcceptAllEmptyNamesAcceptNone) {
  ExtractorConfig config;
  config.recipe.names.reset();
  config.css.names = NameSet{};
  config.tokens.names = NameSet{"token"};
  EXPECT_TRUE(category_accepts_name(config, MatchCategory::Recipe, "anything"));
  EXPECT_FALSE(category_accepts_name(config, MatchCategory::Css, "css"));
  EXPECT_TRUE(category_accepts_name(config, MatchCategory::Tokens, "token"));
  EXPECT_FALSE(category_accepts_name(config, MatchCategory::Tokens, "tokens"));
  EXPECT_FALSE(category_accepts_name(config, MatchCategory::Jsx, "Box"));  // no jsx matcher
  // A default Matcher has no name set, so installing one is enough to turn the Jsx answer from
  // false to true. An absent matcher refuses names, while a matcher with absent names accepts
  // them.
  config.jsx = Matcher{};
  EXPECT_TRUE(category_accepts_name(config, MatchCategory::Jsx, "Box"));
}

// A factory is recognised by the part of the name before the dot or by the alias. With "styled" as
// the factory, "styled.div" under alias "s" passes by its head and "Anything" passes by its alias.
// "Button" under alias "B" shows that the configured kinds are looked up by name.
TEST(JsxKindOf, FactoriesThenConfiguredKindsThenComponent) {
  ExtractorConfig config;
  EXPECT_EQ(jsx_kind_of(config, "styled.div", "styled"), JsxKind::Component);  // no factory list
  config.jsx_factories = std::vector<std::string>{"styled"};
  config.jsx_kinds = {{"Stack", JsxKind::Pattern}, {"Button", JsxKind::Recipe}};
  struct Case {
    std::string_view name, alias;
    JsxKind kind;
  } cases[] = {
      {"styled.div", "s", JsxKind::Factory},     // head of the name
      {"Anything", "styled", JsxKind::Factory},  // the alias
      {"Stack", "Stack", JsxKind::Pattern},     {"Button", "B", JsxKind::Recipe}, {"Box", "Box", JsxKind::Component},
  };
  for (const Case& c : cases) EXPECT_EQ(jsx_kind_of(config, c.name, c.alias), c.kind) << c.name;
  EXPECT_TRUE(is_jsx_factory(config, "styled"));
  EXPECT_FALSE(is_jsx_factory(config, "Styled"));
}

// In the empty block "Box" is accepted only through the capital-letter rule, which the third
// argument switches on. The second half passes false throughout, so there only the configured
// names and patterns can accept a name.
TEST(StyleElementName, ExactNamesPatternsAndTheCapitalLetterRule) {
  JsxMatchers block;
  EXPECT_TRUE(matches_style_element_name(block, "Box", true));
  EXPECT_FALSE(matches_style_element_name(block, "Box", false));
  EXPECT_FALSE(matches_style_element_name(block, "box", true));
  EXPECT_FALSE(matches_style_element_name(block, "\xC3\x89tiquette", true));  // É is not ASCII
  EXPECT_FALSE(matches_style_element_name(block, "", true));

  block.element_names = {"stack"};
  block.element_patterns = {regex("^Grid"), regex("Item$")};
  rebuild_matchers(block);
  // A null set would send the checks below through the one-by-one path and they could still pass,
  // so the set's existence is asserted first.
  ASSERT_NE(block.element_pattern_set, nullptr);
  EXPECT_TRUE(matches_style_element_name(block, "stack", false));
  EXPECT_TRUE(matches_style_element_name(block, "GridItem", false));
  EXPECT_TRUE(matches_style_element_name(block, "my.ListItem", false));  // unanchored
  // "^Grid" fails because the name starts with "My", and "Item$" fails at the end; the capital M
  // does not help while the last argument is false.
  EXPECT_FALSE(matches_style_element_name(block, "MyGrid", false));
}

TEST(StyleElementName, PatternsMatchOneByOneWithoutASet) {
  JsxMatchers block;
  block.element_patterns = {regex("^Grid")};  // no rebuild: no set
  EXPECT_TRUE(is_configured_element_name(block, "Grid"));
  EXPECT_FALSE(is_configured_element_name(block, "Box"));
}

// With no style_prop_names there is nothing to filter by, so even "onClick" counts. The next test
// adds one name and the same prop is refused.
TEST(JsxStyleProp, EveryPropCountsInAnEmptyBlock) {
  JsxMatchers block;
  for (std::string_view prop : {"color", "onClick", "whatever", ""}) EXPECT_TRUE(is_jsx_style_prop(block, "Box", prop));
}

// "margin" counts although only "color" is listed, so style_prop_names is not the complete list of
// accepted names. "xcss" fails because the suffix test is case-sensitive, while "Css" alone
// already satisfies it.
TEST(JsxStyleProp, ModeAllWithStyleNames) {
  JsxMatchers block;
  block.style_prop_names = {"color"};
  struct Case {
    std::string_view prop;
    bool style;
  } cases[] = {{"color", true}, {"onClick", false}, {"css", true},     {"headerCss", true}, {"Css", true},
               {"xcss", false}, {"--brand", true},  {"&:hover", true}, {"margin", true},    {"@media x", true}};
  for (const Case& c : cases) EXPECT_EQ(is_jsx_style_prop(block, "Box", c.prop), c.style) << c.prop;
}

// Outside mode All the general style names no longer count, so "color" on "Box" is refused in both
// modes. "gap" belongs to "Stack" by exact name and "columns" to "GridX" through the "^Grid" rule,
// which is why "gap" on "GridX" fails. "headerCss" is the only row where the two modes differ.
TEST(JsxStyleProp, MinimalAndNoneModesKeepOwnProps) {
  JsxMatchers block;
  block.style_prop_names = {"color"};
  block.element_props["Stack"] = {"gap"};
  block.element_prop_rules = {{regex("^Grid"), names({"columns"})}};
  rebuild_matchers(block);

  // The generated factory styles `css`, custom properties and keys holding
  // "&" or "@" in both modes (they can only come from a spread).
  struct Case {
    std::string_view element, prop;
    bool minimal, none;
  };
  const Case cases[] = {
      {"Box", "color", false, false},      {"Box", "css", true, true},
      {"Box", "headerCss", true, false},   {"Stack", "gap", true, true},
      {"GridX", "columns", true, true},    {"GridX", "gap", false, false},
      {"Box", "--accent", true, true},     {"Box", "&:hover", true, true},
      {"Box", "@media print", true, true}, {"Box", "-x", false, false},
      {"Box", "onClick", false, false},
  };
  for (const Case& c : cases) {
    // The mode can change without another rebuild_matchers call, because the compiled sets depend
    // only on the rule lists.
    block.style_props_mode = JsxStyleProps::Minimal;
    EXPECT_EQ(is_jsx_style_prop(block, c.element, c.prop), c.minimal) << c.element << " " << c.prop;
    block.style_props_mode = JsxStyleProps::None;
    EXPECT_EQ(is_jsx_style_prop(block, c.element, c.prop), c.none) << c.element << " " << c.prop;
  }
}

// Blocking comes first and beats ownership, then a strict element accepts only its own props, and
// other elements fall back to the general names. Blocking works per prop: "Flex" loses "color" but
// still takes "gap".
TEST(JsxStyleProp, StrictElementsTakeOnlyOwnPropsAndBlockedPropsNeverCount) {
  JsxMatchers block;
  block.style_prop_names = {"color", "gap"};
  block.element_props["Stack"] = {"gap", "align"};
  block.strict_elements = {"Stack"};
  // Being strict and owning props are configured separately. This pattern makes "StrictBox"
  // strict, and it accepts "size" only because of the matching element_prop_rules entry below.
  block.strict_patterns = {regex("^Strict")};
  block.element_prop_rules = {{regex("^Strict"), names({"size"})}};
  block.blocked_props["Stack"] = {"align"};
  block.blocked_prop_rules = {{regex("^Flex"), names({"color"})}};
  rebuild_matchers(block);

  EXPECT_TRUE(is_jsx_style_prop(block, "Stack", "gap"));
  EXPECT_FALSE(is_jsx_style_prop(block, "Stack", "color"));  // strict: not its own
  EXPECT_FALSE(is_jsx_style_prop(block, "Stack", "align"));  // blocked although own
  EXPECT_TRUE(is_jsx_style_prop(block, "StrictBox", "size"));
  EXPECT_FALSE(is_jsx_style_prop(block, "StrictBox", "color"));
  EXPECT_FALSE(is_jsx_style_prop(block, "Flex", "color"));
  EXPECT_TRUE(is_jsx_style_prop(block, "Flex", "gap"));
}

// Both compiled sets stay null here. In mode None style_prop_names gives no help, so "columns" is
// accepted through the "^Grid" rule alone and "color" on the same element is refused.
TEST(JsxStyleProp, RulesWorkWithoutCompiledSets) {
  JsxMatchers block;
  block.style_prop_names = {"color"};
  block.blocked_prop_rules = {{regex("^Flex"), names({"color"})}};
  block.element_prop_rules = {{regex("^Grid"), names({"columns"})}};
  block.style_props_mode = JsxStyleProps::None;
  EXPECT_FALSE(is_jsx_style_prop(block, "Flex", "color"));
  EXPECT_TRUE(is_jsx_style_prop(block, "Grid", "columns"));
  EXPECT_FALSE(is_jsx_style_prop(block, "Grid", "color"));
}

TEST(FindTagRule, LastMatchingRuleWinsAndFromNeedsAModule) {
  JsxMatchers block;
  // The braces fill tag, from, keep and props by position, so reordering the members of
  // MatchTagRule would change these rules. Wrapping the text in std::string selects the exact-text
  // alternative, where the dot is a plain character.
  block.tag_rules.push_back({NameMatcher(std::string("card.header")), std::nullopt, true, names({"color"})});
  block.tag_rules.push_back({NameMatcher(regex("^card")), std::nullopt, false, nullptr});
  block.tag_rules.push_back({std::nullopt, NameMatcher(std::string("@acme/ui")), true, nullptr});

  // The first two rules both match "card.header". The later one replaces the earlier result
  // instead of merging with it, so keep is false.
  auto rule = find_tag_rule(block, "card.header", std::nullopt);
  ASSERT_TRUE(rule.has_value());
  EXPECT_FALSE(rule->keep);  // the later regex rule

  rule = find_tag_rule(block, "card.header", std::string_view("@acme/ui"));
  ASSERT_TRUE(rule.has_value());
  EXPECT_TRUE(rule->keep);  // the `from` rule is last
  // Two pointers are involved: the outer one is set because a rule matched, and the shared pointer
  // behind it is null because that rule lists no props.
  EXPECT_EQ(*rule->props, nullptr);

  EXPECT_FALSE(find_tag_rule(block, "Other", std::nullopt).has_value());
  EXPECT_FALSE(find_tag_rule(block, "Other", std::string_view("react")).has_value());

  // Two pops leave only the exact-text rule, so its props are now visible. The query is repeated
  // because an earlier match should not be used once the rule list has changed.
  block.tag_rules.pop_back();
  block.tag_rules.pop_back();
  rule = find_tag_rule(block, "card.header", std::nullopt);
  ASSERT_TRUE(rule.has_value());
  ASSERT_NE(*rule->props, nullptr);
  EXPECT_TRUE((*rule->props)->contains("color"));
}

// "base" and "md" pass because they are listed, while "_hover", "&:focus" and "@media x" pass by
// their shape. An array with plain elements passes but one holding a nested array does not, and a
// conditional may mix a plain value with a condition object.
TEST(ConditionShape, ObjectsArraysAndConditionals) {
  JsxMatchers block;
  block.known_conditions = {"base", "md"};
  auto s = [](std::string text) { return LiteralValue::string(std::move(text)); };
  const LiteralValue conditions = LiteralValue::object(
      {{"base", s("a")}, {"md", s("b")}, {"_hover", s("c")}, {"&:focus", s("d")}, {"@media x", s("e")}});
  EXPECT_TRUE(is_condition_shaped(block, conditions));
  EXPECT_FALSE(is_condition_shaped(block, LiteralValue::object({{"color", s("red")}})));
  EXPECT_FALSE(is_condition_shaped(block, LiteralValue::array({s("a"), LiteralValue::array({})})));
  EXPECT_TRUE(is_condition_shaped(block, LiteralValue::array({s("a"), LiteralValue::number(1)})));
  EXPECT_TRUE(is_condition_shaped(block, LiteralValue::conditional({s("a"), conditions})));
  EXPECT_FALSE(is_condition_shaped(block, LiteralValue::object({{"", s("a")}})));
  block.known_conditions.insert("");
  EXPECT_TRUE(is_condition_shaped(block, LiteralValue::object({{"", s("a")}})));
}

TEST(ConditionShape, ValuesNestedPastTheBoundAreNotConditions) {
  JsxMatchers block;
  LiteralValue deep = LiteralValue::string("x");
  // Wrapping five levels past the bound makes the result independent of the exact level at which
  // the check stops. The keys are acceptable ones, so depth alone causes the refusal. The old
  // value is moved into the new object before deep is assigned again.
  for (uint32_t i = 0; i < kMaxNestingDepth + 5; ++i) deep = LiteralValue::object({{"_hover", std::move(deep)}});
  EXPECT_FALSE(is_condition_shaped(block, deep));
  LiteralValue shallow = LiteralValue::object({{"_hover", LiteralValue::object({{"base", LiteralValue::null()}})}});
  EXPECT_TRUE(is_condition_shaped(block, shallow));
}

// An object under an ordinary key survives only if its keys are conditions, so "size" is kept once
// "small" is known. "buttonCss" keeps the same object without that, because of its key.
TEST(StyleEntries, PlainValuesStayAndObjectsOfUnknownKeysGo) {
  JsxMatchers block;
  block.known_conditions = {"base"};
  const LiteralValue small = LiteralValue::object({{"small", LiteralValue::number(1)}});
  EXPECT_TRUE(keeps_style_entry(block, "title", LiteralValue::string("x")));
  EXPECT_FALSE(keeps_style_entry(block, "size", small));
  EXPECT_TRUE(keeps_style_entry(block, "buttonCss", small));
  block.known_conditions.insert("small");
  EXPECT_TRUE(keeps_style_entry(block, "size", small));
  // Undoes the insert above; with "small" still known, "size" would be kept and two entries would
  // remain instead of one.
  block.known_conditions.erase("small");

  LiteralValue data = LiteralValue::object({{"size", small}, {"color", LiteralValue::string("red")}});
  retain_style_entries(block, data);
  ASSERT_EQ(data.entries().size(), 1u);
  EXPECT_EQ(data.entries()[0].key, "color");
}

TEST(PropertyFilters, KeepOrderOfSurvivors) {
  EvalProperties props;
  for (std::string key : {"key", "color", "onClick", "ref", "margin", "children"})
    props.push_back({key, EvalValue::string("v")});
  // The filters edit their argument in place, so each one works on its own copy of the six
  // properties.
  EvalProperties reserved = props;
  drop_reserved_element_props(reserved);
  ASSERT_EQ(reserved.size(), 3u);
  EXPECT_EQ(reserved[0].key, "color");
  EXPECT_EQ(reserved[2].key, "margin");

  EvalProperties in_set = props;
  // The set names "margin" first, yet "color" comes first in the result: order follows the
  // properties and not the set.
  retain_props_in_set(in_set, NameSet{"margin", "color"});
  ASSERT_EQ(in_set.size(), 2u);
  EXPECT_EQ(in_set[0].key, "color");

  JsxMatchers block;
  block.style_prop_names = {"color", "margin"};
  EvalProperties style = props;
  // "key", "ref" and "children" disappear here too, without drop_reserved_element_props, because
  // they do not count as style props for "Box".
  retain_style_props(style, block, "Box");
  ASSERT_EQ(style.size(), 2u);
  EXPECT_EQ(style[1].key, "margin");
}

TEST(BuildRegexSet, EmptyIsAbsentAndAnOversizedSetFallsBackToSingleExpressions) {
  EXPECT_EQ(build_regex_set({}), nullptr);
  // Each expression alone fits; together they exceed the set's program budget.
  std::vector<SharedRegex> big;
  // Repeating the broad Unicode letter class one hundred times makes each program large. The eight
  // expressions differ only in the digit, from "^x0" to "^x7".
  for (int i = 0; i < 8; ++i) big.push_back(regex("^x" + std::to_string(i) + "\\pL{100}"));
  // Without this check a null set below could come from a bad expression instead of the combined
  // size.
  for (const SharedRegex& r : big) ASSERT_TRUE(r->ok());
  JsxMatchers block;
  block.element_patterns = big;
  rebuild_matchers(block);
  EXPECT_EQ(block.element_pattern_set, nullptr);
  const std::string letters(100, 'a');
  // The fallback still gives exact answers: "x3" with one hundred letters fits the fourth
  // expression, "x9" has no expression, and "x3abc" has three letters where one hundred are
  // needed.
  EXPECT_TRUE(is_configured_element_name(block, "x3" + letters));
  EXPECT_FALSE(is_configured_element_name(block, "x9" + letters));
  EXPECT_FALSE(is_configured_element_name(block, "x3abc"));
}

TEST(SetMatchers, InstallsTheBlockWithItsSets) {
  ExtractorConfig config;
  config.jsx_enabled = true;
  JsxMatchers block;
  block.strict_patterns = {regex("^S")};
  block.style_props_mode = JsxStyleProps::Minimal;
  // The test never calls rebuild_matchers, so a non-null strict set shows that set_matchers builds
  // the sets itself. The element set stays null because its list is empty.
  ExtractorConfig out = set_matchers(std::move(config), std::move(block));
  EXPECT_TRUE(out.jsx_enabled);
  EXPECT_NE(out.jsx_matchers.strict_pattern_set, nullptr);
  EXPECT_EQ(out.jsx_matchers.element_pattern_set, nullptr);
  EXPECT_EQ(out.jsx_matchers.style_props_mode, JsxStyleProps::Minimal);
}

}  // namespace
}  // namespace korvo::extractor
