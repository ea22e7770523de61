/*
 * Checks the expansion of static CSS for patterns and for recipes against small configurations
 * written as JSON. Each helper splices the text under test into a fixed configuration, compiles a
 * system from it, runs the expansion and renders the result as short strings. The tests compare
 * these strings with `ElementsAre`, so the order of the output is checked along with its content.
 * A fake host stands in for the callback that transforms pattern calls.
 */
#include "lib/system/static_css.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/system/style_encoding.h"
#include "lib/system/test_support.h"
#include "lib/system/usage_index.h"

namespace korvo::system {
namespace {

using testing::compiled;
using testing::config_from_json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::lit;

class FakeHost : public PatternTransformHost {
 public:
  // Must be set before the host is used: calling an empty `std::function` throws
  // `std::bad_function_call`.
  std::function<TransformOutcome(std::string_view, const literal::LiteralValue&)> answer;
  TransformOutcome transform(std::string_view pattern, const literal::LiteralValue& props) override {
    return answer(pattern, props);
  }
};

// "stack" has one property of each type that a wildcard can expand, "empty" declares none, and
// "fancy" needs a transform. The argument is spliced in as raw text, so it must be a complete JSON
// value.
std::string with_patterns(std::string_view static_css) {
  return std::string(R"~({
    "conditions": {"hover": "&:hover", "focus": "&:focus"},
    "theme": {"breakpoints": {"md": "768px", "sm": "640px"},
              "tokens": {"spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}}}},
    "utilities": {"alignItems": {"values": {"start": "flex-start", "end": "flex-end"}}},
    "patterns": {
      "stack": {"properties": {"gap": {"type": "token", "value": "spacing"}, "flag": {"type": "boolean"},
                               "align": {"type": "property", "value": "alignItems"},
                               "dir": {"type": "enum", "value": ["row", "column"]}}},
      "empty": {},
      "fancy": {"properties": {"x": {"type": "enum", "value": ["a"]}}, "transform": {"kind": "js-callback", "id": "f"}}
    },
    "staticCss": )~") +
         std::string(static_css) + "}";
}

struct Expansion {
  std::vector<std::string> atoms;
  Diagnostics diagnostics;
};

// The config and the system come from the same text, so the patterns looked up in one match the
// table compiled into the other.
Expansion expand(std::string_view static_css, PatternTransformHost* host = nullptr) {
  const std::string text = with_patterns(static_css);
  const config::UserConfig config = config_from_json(text);
  const System system = compiled(text);
  Expansion out;
  out.atoms = testing::atom_texts(static_css_patterns(system, config, host, out.diagnostics));
  return out;
}

TEST(StaticPatterns, ListedValuesBecomePatternCalls) {
  // Covers three rules at once: the repeated "2" counts once, "4" is kept though it is no spacing
  // token, and the undeclared "nope" vanishes without a diagnostic.
  const Expansion e = expand(R"~({"patterns": {"stack": [{"properties": {"gap": ["2", "4", "2"], "nope": ["x"]}}]}})~");
  EXPECT_THAT(e.atoms, ElementsAre("gap=2", "gap=4"));
  EXPECT_THAT(e.diagnostics, IsEmpty());
}

TEST(StaticPatterns, ConditionsAndBreakpoints) {
  // The number 3 is dropped from the conditions and "focus" gains its underscore, while the other
  // two names are used as written. The plain "gap=2" comes from the "base" entry.
  EXPECT_THAT(expand(R"~({"patterns": {"stack": [{"properties": {"gap": "2"},
      "conditions": ["_hover", "focus", "@media print", 3]}]}})~")
                  .atoms,
              ElementsAre("gap=2", "@media print,gap=2", "_focus,gap=2", "_hover,gap=2"));
  EXPECT_THAT(expand(R"~({"patterns": {"stack": [{"properties": {"gap": "2"}, "responsive": true}]}})~").atoms,
              ElementsAre("gap=2", "md,gap=2", "sm,gap=2"));
}

TEST(StaticPatterns, WildcardsTakeEveryValueOfTheProperty) {
  // The theme defines only the tokens "1" and "2"; the negative names also belong to the spacing
  // category and are therefore part of the wildcard.
  EXPECT_THAT(expand(R"~({"patterns": {"stack": ["*"]}})~").atoms,
              ElementsAre("align=end", "align=start", "dir=column", "dir=row", "flag=false", "flag=true", "gap=-1",
                          "gap=-2", "gap=1", "gap=2"));
  // A wildcard may stand beside listed values, and "9" passes although the category lacks it.
  EXPECT_THAT(expand(R"~({"patterns": {"stack": [{"properties": {"gap": ["*", "9"]}}]}})~").atoms,
              ElementsAre("gap=-1", "gap=-2", "gap=1", "gap=2", "gap=9"));
  // None of these rules yields a call: "empty" has no properties to expand, "x" is not declared
  // there, 3 is neither an object nor "*", and the last rule has no "properties".
  EXPECT_THAT(
      expand(R"~({"patterns": {"empty": ["*", {"properties": {"x": "1"}}], "stack": [3, {"conditions": []}]}})~").atoms,
      IsEmpty());
}

TEST(StaticPatterns, UnknownPatternsAndMissingTransforms) {
  // The warnings follow the order in which the patterns are written, "ghost" before "fancy". A
  // value that is not an array, as for "stack", is passed over without one.
  const Expansion e = expand(R"~({"patterns": {"ghost": ["*"], "fancy": ["*"], "stack": "not rules"}})~");
  EXPECT_THAT(e.atoms, IsEmpty());
  ASSERT_EQ(e.diagnostics.size(), 2u);
  EXPECT_EQ(e.diagnostics[0], Diagnostic::warning("static_css_pattern_unknown",
                                                  "staticCss.patterns references unknown pattern \"ghost\""));
  EXPECT_EQ(e.diagnostics[1],
            Diagnostic::warning("static_css_pattern_missing_transform",
                                "staticCss.patterns.\"fancy\" declares a transform but no pattern_transform callback "
                                "was provided"));
  EXPECT_THAT(expand("null").atoms, IsEmpty());
  EXPECT_THAT(expand(R"~({"patterns": {}})~").atoms, IsEmpty());
}

TEST(StaticPatterns, TheHostTransformsEachCall) {
  FakeHost host;
  // The answer shows the three outcomes: a style for "fancy", an error for gap "4", and nothing
  // for gap "2". As "stack" has no transform, the last case falls back to its props and still
  // gives "gap=2".
  host.answer = [](std::string_view pattern, const literal::LiteralValue& props) -> TransformOutcome {
    if (pattern == "fancy") return lit(R"~({"display": "grid"})~");
    const literal::LiteralValue* gap = props.find("gap");
    if (gap != nullptr && gap->as_string() == "4") return Diagnostic::error("transform_callback_failed", "boom");
    return std::monostate{};
  };
  const Expansion e =
      expand(R"~({"patterns": {"fancy": ["*"], "stack": [{"properties": {"gap": ["2", "4"]}}]}})~", &host);
  EXPECT_THAT(e.atoms, ElementsAre("display=grid", "gap=2"));
  ASSERT_EQ(e.diagnostics.size(), 1u);
  EXPECT_EQ(e.diagnostics[0].message, "boom");

  // A pattern with a transform for which the host has nothing gives nothing.
  host.answer = [](std::string_view, const literal::LiteralValue&) -> TransformOutcome { return std::monostate{}; };
  const Expansion none = expand(R"~({"patterns": {"fancy": ["*"]}})~", &host);
  EXPECT_THAT(none.atoms, IsEmpty());
  EXPECT_THAT(none.diagnostics, IsEmpty());
}

// ---- Recipes.

std::string with_recipes(std::string_view static_css, std::string_view own = "null") {
  return std::string(R"~({
    "conditions": {"hover": "&:hover"},
    "theme": {"breakpoints": {"md": "768px", "sm": "640px"},
      "recipes": {
        "button": {"base": {"display": "flex"}, "staticCss": )~") +
         std::string(own) + R"~(,
          "variants": {"size": {"sm": {"padding": 1}, "lg": {"padding": 4}}, "tone": {"red": {"color": "red"}}}},
        "badge": {"variants": {"on": {"true": {"color": "green"}, "false": {"color": "gray"}}}}
      },
      "slotRecipes": {"card": {"slots": ["root"], "base": {"root": {"padding": 2}},
        "variants": {"size": {"sm": {"root": {"padding": 1}}}}}}},
    "staticCss": )~" +
         std::string(static_css) + "}";
}

// Every group of the snapshot: "recipe[/slot]:conditions:className".
std::vector<std::string> expanded(std::string_view static_css, std::string_view own = "null") {
  const std::string text = with_recipes(static_css, own);
  const System system = compiled(text);
  EncodedRecipes usage;
  static_css_recipes(system, usage, config_from_json(text));
  const EncodedRecipeSnapshot snapshot = encoded_recipe_snapshot(usage);
  std::vector<std::string> out;
  for (const auto* list : {&snapshot.base, &snapshot.variants, &snapshot.compounds}) {
    for (const SnapshotRecipeGroup& g : *list) {
      std::string conditions;
      for (const std::string& c : g.conditions) conditions += (conditions.empty() ? "" : ",") + c;
      out.push_back(g.recipe + (g.slot ? "/" + *g.slot : "") + ":" + conditions + ":" + g.class_name);
    }
  }
  return out;
}

TEST(StaticRecipes, NothingRequestedNothingProduced) {
  EXPECT_THAT(expanded("null"), IsEmpty());
  EXPECT_THAT(expanded(R"~({"css": []})~"), IsEmpty());
  // A recipe name given as a plain string is neither "*" nor an object, so it requests nothing.
  // The next case names a recipe that the system does not have.
  EXPECT_THAT(expanded(R"~({"recipes": "button"})~"), IsEmpty());
  EXPECT_THAT(expanded(R"~({"recipes": {"ghost": ["*"]}})~"), IsEmpty());
}

TEST(StaticRecipes, WildcardExpandsEveryRecipe) {
  // The own rule asks for size "sm" only, yet "lg" and "red" appear too, because the wildcard
  // overrides it. Slot recipes are covered as well.
  EXPECT_THAT(expanded(R"~({"recipes": "*"})~", R"~([{"size": "sm"}])~"),
              ElementsAre("button::button", "card/root::card__root", "badge::badge--on_true", "badge::badge--on_false",
                          "button::button--size_sm", "button::button--size_lg", "button::button--tone_red",
                          "card/root::card__root--size_sm"));
}

TEST(StaticRecipes, OwnRequestsWinAndStandAlone) {
  // The top-level value is an array and requests nothing, but the recipe's own rule still works.
  // It is a single object, which counts as one rule.
  EXPECT_THAT(expanded(R"~([1, 2])~", R"~({"size": "lg"})~"), ElementsAre("button::button", "button::button--size_lg"));
  // Own rules replace the configured ones rather than joining them, so tone "red" is absent.
  EXPECT_THAT(expanded(R"~({"recipes": {"button": [{"tone": "*"}]}})~", R"~([{"size": "sm"}])~"),
              ElementsAre("button::button", "button::button--size_sm"));
  // An empty rule list still gives the base, and so do rules that select no value, as in the next
  // case.
  EXPECT_THAT(expanded(R"~({"recipes": {"button": []}})~"), ElementsAre("button::button"));
  EXPECT_THAT(expanded(R"~({"recipes": {"button": [{"nope": "*"}, null, 5]}})~"), ElementsAre("button::button"));
  // true selects the text "true"; false goes on as the boolean, whose pick is "false".
  EXPECT_THAT(expanded(R"~({"recipes": {"badge": [{"on": true}, {"on": false}]}})~"),
              ElementsAre("badge::badge--on_true", "badge::badge--on_false"));
}

TEST(StaticRecipes, ConditionsAndResponsiveValues) {
  // "hover" is matched as "_hover", while "_x" leaves no group because the configuration defines
  // no such condition. The plain group comes from the "base" entry.
  EXPECT_THAT(
      expanded(R"~({"recipes": {"button": [{"size": "sm", "conditions": ["hover", "_x", "@media print", "md"]}]}})~"),
      ElementsAre("button::button", "button::button--size_sm", "button:@media print:button--size_sm",
                  "button:_hover:button--size_sm", "button:md:button--size_sm"));
  EXPECT_THAT(expanded(R"~({"recipes": {"button": {"responsive": true, "size": ["sm"]}}})~"),
              ElementsAre("button::button", "button::button--size_sm", "button:md:button--size_sm",
                          "button:sm:button--size_sm"));
  // Recipe rules accept a single condition as a string. Another type, such as the number in the
  // next case, counts as no conditions.
  EXPECT_THAT(expanded(R"~({"recipes": {"button": [{"size": "sm", "conditions": "hover"}]}})~"),
              ElementsAre("button::button", "button::button--size_sm", "button:_hover:button--size_sm"));
  EXPECT_THAT(expanded(R"~({"recipes": {"button": [{"size": "sm", "conditions": 3}]}})~"),
              ElementsAre("button::button", "button::button--size_sm"));
  // Both rules select size "sm" without a condition, but the plain group appears once; the second
  // rule adds just the "_hover" group.
  EXPECT_THAT(
      expanded(R"~({"recipes": {"card": ["*", {"size": ["*"], "conditions": ["hover"]}]}})~"),
      ElementsAre("card/root::card__root", "card/root::card__root--size_sm", "card/root:_hover:card__root--size_sm"));
}

}  // namespace
}  // namespace korvo::system
