/*
 * Checks the conversion of a configuration into extraction settings at two levels. Some tests call
 * the collecting and compiling functions directly and look at names, expressions and errors.
 * Others compile a whole JSON configuration and inspect the extractor settings of the resulting
 * system, which also covers how patterns, recipes and rules are combined.
 */
#include "lib/system/extraction_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::compile_json;
using testing::compiled;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Reads the pattern text back from each compiled expression, so that lists of them can be compared
// as strings.
std::vector<std::string> patterns_of(const std::vector<SharedRegex>& regexes) {
  std::vector<std::string> out;
  for (const SharedRegex& r : regexes) out.push_back(r->pattern());
  return out;
}

TEST(ExtractionSettings, PatternNamesAndExpressions) {
  const config::UserConfig config = testing::config_from_json(R"~({"patterns": {"stack": {
    "jsx": ["VStack", {"kind": "regex", "source": "^H", "flags": "i"}, {"kind": "other", "source": "(", "flags": ""}],
    "properties": {"gap": {"type": "token"}, "align": {"type": "enum"}, "dir": {"type": "property"}, "x": {}},
    "defaultValues": {"gap": "2"}, "blocklist": ["display"], "strict": true}}})~");
  auto definition = next_pattern_definition("stack", config.patterns.at("stack"));
  // The entry of kind "other" has the source "(", which is no valid expression; success shows that
  // it is skipped before compiling.
  ASSERT_TRUE(definition.ok());
  EXPECT_THAT(definition->jsx_element_names, ElementsAre("Stack", "VStack"));
  // The flag "i" ends up inside the pattern text as an inline group.
  EXPECT_THAT(patterns_of(definition->jsx_element_regexes), ElementsAre("(?i:^H)"));
  // The configuration lists gap, align, dir and x; the definition has them sorted by name.
  EXPECT_THAT(definition->property_names, ElementsAre("align", "dir", "gap", "x"));
  EXPECT_EQ(definition->property_kinds.at("gap"), true);
  EXPECT_EQ(definition->property_kinds.at("dir"), true);
  EXPECT_EQ(definition->property_kinds.at("align"), false);
  // "x" has no type at all and still gets an entry, with the value false.
  EXPECT_EQ(definition->property_kinds.at("x"), false);
  ASSERT_TRUE(definition->defaults);
  EXPECT_TRUE(definition->strict);
  EXPECT_FALSE(definition->has_transform);
}

TEST(ExtractionSettings, PatternDefaultsFromACallbackAreNone) {
  const config::UserConfig config = testing::config_from_json(R"~({"patterns": {
    "a": {"jsxName": "Alpha", "defaultValues": {"kind": "js-callback", "id": "d"}},
    "b": {"defaultValues": [1]}, "c": {"defaultValues": 3}}})~");
  auto a = next_pattern_definition("a", config.patterns.at("a"));
  // The marker object of a callback is not mistaken for default values, while the array and the
  // number below are kept as defaults.
  EXPECT_FALSE(a->defaults);
  // `jsxName` replaces the capitalised name, so "A" does not appear.
  EXPECT_THAT(a->jsx_element_names, ElementsAre("Alpha"));
  EXPECT_TRUE(next_pattern_definition("b", config.patterns.at("b"))->defaults);
  EXPECT_TRUE(next_pattern_definition("c", config.patterns.at("c"))->defaults);
}

TEST(ExtractionSettings, RecipeJsxNames) {
  using Spec = config::JsxSpecifier;
  const std::vector<Spec> only_regex = {config::SerializedRegex{"regex", "Btn$", ""}};
  const std::vector<Spec> with_text = {Spec("Btn"), config::SerializedRegex{"regex", "x", ""}};
  // An expression alone does not suppress the default name, but the text entry in the next case
  // does.
  EXPECT_THAT(collect_jsx_names("button", only_regex), ElementsAre("Button"));
  EXPECT_THAT(collect_jsx_names("button", with_text), ElementsAre("Btn"));
  const std::vector<std::string> slots = {"header", "body"};
  // No slot is called "root", so the root pair is added after the parts of the real slots.
  EXPECT_THAT(collect_slot_recipe_jsx_names("card", {}, slots),
              ElementsAre("Card", "Card.Header", "CardHeader", "Card.Body", "CardBody", "Card.Root", "CardRoot"));
  const std::vector<std::string> with_root = {"root"};
  // With a "root" slot the pair comes from the slot itself and must appear once.
  EXPECT_THAT(collect_slot_recipe_jsx_names("card", {}, with_root), ElementsAre("Card", "Card.Root", "CardRoot"));
}

TEST(ExtractionSettings, RegexFlags) {
  // Each of these is a valid JavaScript flag and has to be accepted, alone or all seven together;
  // the "x" used further down is not one.
  for (std::string_view flags : {"g", "u", "y", "d", "gimsuyd"}) {
    const std::vector<config::JsxSpecifier> jsx = {config::SerializedRegex{"regex", "a", std::string(flags)}};
    EXPECT_TRUE(compile_regex_matchers(jsx, "loc").ok()) << flags;
  }
  // The bad expression stands behind a text entry, so the expected error carries position 1, its
  // place in the whole list.
  const std::vector<config::JsxSpecifier> bad = {std::string("A"), config::SerializedRegex{"regex", "a", "x"}};
  auto failed = compile_regex_matchers(bad, "theme.recipes.b.jsx");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), SystemError::regex("theme.recipes.b.jsx", "/a/x", 1));
}

TEST(ExtractionSettings, MatcherListsAndImportMatchers) {
  // The pattern "box" and the recipe "button" both use the element name "Shared", and "plain" has
  // no properties. Many of the checks below rest on that overlap and that gap.
  const System system = compiled(R"~({
    "importMap": {"css": ["@ds/css"], "recipe": ["@ds/recipes"], "pattern": ["@ds/patterns"], "jsx": ["@ds/jsx"],
                  "tokens": ["@ds/tokens"]},
    "jsxFactory": "",
    "conditions": {"hover": "&:hover"},
    "utilities": {"mx": {"property": "marginInline", "shorthand": "marginX"}},
    "patterns": {
      "box": {"jsxName": "Shared", "properties": {"gap": {}}, "blocklist": ["display"], "strict": true,
              "jsx": [{"kind": "regex", "source": "^Box", "flags": ""}]},
      "plain": {}
    },
    "theme": {"recipes": {"button": {"jsx": ["Shared"], "variants": {"size": {"sm": {}}}}}}
  })~");
  const extractor::ExtractorConfig& settings = system.extractor;
  EXPECT_THAT(settings.css.modules, ElementsAre("@ds/css"));
  EXPECT_THAT(*settings.css.names, UnorderedElementsAre("css", "cva", "sva", "viewTransition", "positionTry",
                                                        "keyframes", "firstThatWorks"));
  // Recipe and pattern matchers carry modules but no name set, unlike the css and token matchers.
  EXPECT_FALSE(settings.recipe.names);
  EXPECT_FALSE(settings.pattern.names);
  EXPECT_THAT(*settings.tokens.names, UnorderedElementsAre("token"));
  ASSERT_TRUE(settings.jsx);
  // The empty `jsxFactory` falls back to "styled", and "Shared" stands for both the pattern and
  // the recipe.
  EXPECT_THAT(*settings.jsx->names, UnorderedElementsAre("styled", "Box", "Shared", "Plain"));
  EXPECT_THAT(*settings.jsx_factories, ElementsAre("styled"));
  // Recipes are entered after patterns, so the recipe kind replaces the pattern kind.
  EXPECT_EQ(settings.jsx_kinds.at("Shared"), extractor::JsxKind::Recipe);
  EXPECT_EQ(settings.jsx_kinds.at("Plain"), extractor::JsxKind::Pattern);

  const extractor::JsxMatchers& block = settings.jsx_matchers;
  // "gap" comes from the pattern's properties and "size" from the recipe's variants.
  EXPECT_THAT(block.element_props.at("Shared"), UnorderedElementsAre("gap", "size"));
  // A pattern without properties gets no entry, not an empty one.
  EXPECT_FALSE(block.element_props.contains("Plain"));
  EXPECT_TRUE(block.strict_elements.contains("Shared"));
  EXPECT_EQ(block.strict_patterns.size(), 1u);
  EXPECT_THAT(block.blocked_props.at("Shared"), UnorderedElementsAre("display"));
  EXPECT_EQ(block.blocked_prop_rules.size(), 1u);
  // build_extraction_settings does not fill this field itself; it is expected on the finished
  // matchers because the pattern brings the expression ^Box.
  EXPECT_TRUE(block.element_pattern_set);
  EXPECT_TRUE(block.known_conditions.contains("base"));
  // The condition is configured as "hover" and known with a leading underscore.
  EXPECT_TRUE(block.known_conditions.contains("_hover"));
  EXPECT_TRUE(block.style_prop_names.contains("base"));
  EXPECT_TRUE(block.style_prop_names.contains("_hover"));
  EXPECT_TRUE(block.style_prop_names.contains("mx"));
  // The shorthand of the utility "mx" counts as a style prop of its own.
  EXPECT_TRUE(block.style_prop_names.contains("marginX"));
  // "color" is not in the configuration; it comes from the built-in property names.
  EXPECT_TRUE(block.style_prop_names.contains("color"));
  EXPECT_EQ(block.style_props_mode, extractor::JsxStyleProps::All);
  EXPECT_TRUE(extractor::is_jsx_style_prop(block, "Shared", "gap"));
  // The pattern's blocklist holds for the shared name, so "display" is refused although it is an
  // ordinary CSS property.
  EXPECT_FALSE(extractor::is_jsx_style_prop(block, "Shared", "display"));
}

TEST(ExtractionSettings, FrameworkStylePropsAndPrefix) {
  struct Case {
    std::string_view json;
    std::string_view class_attribute;
    extractor::JsxStyleProps mode;
    bool jsx_enabled;
  };
  // Vue and Solid switch the attribute to "class", while Preact keeps "className". Without a
  // framework JSX is off, yet the mode is still All.
  const Case cases[] = {
      {"{}", "className", extractor::JsxStyleProps::All, false},
      {R"~({"jsxFramework": "vue", "jsxStyleProps": "all"})~", "class", extractor::JsxStyleProps::All, true},
      {R"~({"jsxFramework": "solid", "jsxStyleProps": "minimal"})~", "class", extractor::JsxStyleProps::Minimal, true},
      {R"~({"jsxFramework": "preact", "jsxStyleProps": "none"})~", "className", extractor::JsxStyleProps::None, true},
  };
  for (const Case& c : cases) {
    const System system = compiled(c.json);
    EXPECT_EQ(system.extractor.class_attribute, c.class_attribute) << c.json;
    EXPECT_EQ(system.extractor.jsx_matchers.style_props_mode, c.mode) << c.json;
    EXPECT_EQ(system.extractor.jsx_enabled, c.jsx_enabled) << c.json;
  }
  EXPECT_EQ(compiled(R"~({"prefix": "ui"})~").extractor.name_prefix, "ui");
  // Without a prefix the field is unset, not an empty string.
  EXPECT_FALSE(compiled("{}").extractor.name_prefix);
  EXPECT_TRUE(compiled("{}").extractor.token_dictionary == nullptr);
}

TEST(ExtractionSettings, MatchTagRules) {
  // "size" is given twice to show that repeats collapse, and the kind "anything" shows that a tag
  // expression is compiled whatever its kind says.
  const System system = compiled(R"~({"jsxMatchTag": [
    {"tag": "Icon", "from": {"kind": "regex", "source": "^@icons", "flags": "i"}, "props": ["size", "size"]},
    {"tag": {"kind": "anything", "source": "^Legacy", "flags": ""}, "ignore": true}]})~");
  const auto& rules = system.extractor.jsx_matchers.tag_rules;
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_TRUE(rules[0].keep);
  EXPECT_THAT(*rules[0].props, UnorderedElementsAre("size"));
  // The source is in lower case, so this match depends on the "i" flag being carried over.
  EXPECT_TRUE(extractor::name_matcher_matches(*rules[0].from, "@ICONS/x"));
  EXPECT_FALSE(rules[1].keep);
  // No `props` were configured for this rule, so the pointer stays null.
  EXPECT_FALSE(rules[1].props);
  EXPECT_TRUE(extractor::name_matcher_matches(*rules[1].tag, "LegacyBox"));
}

}  // namespace
}  // namespace korvo::system
