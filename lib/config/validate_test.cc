/*
 * Feeds small JSON configurations to the validator and compares the complete list of findings, so
 * the number, the order and the exact wording of the messages are all pinned. Most tests are
 * tables of configuration text and expected (code, message) pairs that go through `check_cases`.
 * Tests that need a parsed value, because they change it, nest it deeply or check that it stays
 * unchanged, call `validate_config_value` or `migrate_array_conditions` on a `Json` directly.
 * Reading the validation mode and turning values into text have their own tests at the start and
 * the end.
 */
#include "lib/config/validate.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/config/config_test_support.h"

namespace korvo::config {
namespace {

using namespace testing_support;  // NOLINT

// The comparison is exact: "None" with a capital, the number 5 and a missing member all end as
// kWarn. The mode is read only from a member of an object, so an array or a bare string that
// contains the word "none" counts as no setting.
TEST(ValidationMode, OnlyNoneAndErrorAreReadByName) {
  const std::pair<const char*, ValidationMode> cases[] = {
      {R"({"validation": "none"})", ValidationMode::kNone},
      {R"({"validation": "error"})", ValidationMode::kError},
      {R"({"validation": "warn"})", ValidationMode::kWarn},
      {R"({"validation": "strict"})", ValidationMode::kWarn},
      {R"({"validation": "None"})", ValidationMode::kWarn},
      {R"({"validation": 5})", ValidationMode::kWarn},
      {R"({})", ValidationMode::kWarn},
      {R"(["validation", "none"])", ValidationMode::kWarn},
      {R"("none")", ValidationMode::kWarn},
  };
  for (const auto& [text, mode] : cases) EXPECT_EQ(validation_mode(parse(text)), mode) << text;
}

// VALIDATION stands outside quotes so that any JSON value can take its place: a quoted string, a
// number or null. The rest holds exactly two problems, the selector `.dark` without `&` and the
// theme name with a space, so a full run gives two findings.
constexpr std::string_view kBroken = R"({"validation": VALIDATION,
  "conditions": {"dark": ".dark"}, "themes": {"dark mode": {}}})";

std::string with_validation(std::string_view validation) {
  std::string text(kBroken);
  // The 10 is the length of "VALIDATION" and must change with it. The search is case-sensitive, so
  // it passes over the lower-case key "validation" that comes first. If the placeholder were gone,
  // `find` would return npos and `replace` would throw.
  text.replace(text.find("VALIDATION"), 10, validation);
  return text;
}

TEST(ValidateConfigValue, ModeNoneRunsNoCheckAndEveryOtherModeRunsAll) {
  EXPECT_TRUE(validate(with_validation(R"("none")")).empty());
  // Unknown names and values of other kinds must not switch the checks off: "strict", 5 and null
  // give the same two findings as "warn". The mode does not alter what is found in "error" either.
  for (const char* mode : {R"("warn")", R"("error")", R"("strict")", "5", "null"}) {
    EXPECT_EQ(validate(with_validation(mode)).size(), 2u) << mode;
  }
}

// One table row. `expected` lists every finding in the order it is reported, and an empty list
// says that the configuration passes without findings.
struct Case {
  const char* config;
  Found expected;
};

// EXPECT rather than ASSERT lets the later rows run after a mismatch, and the streamed
// configuration text tells which row failed.
void check_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(validate(c.config), c.expected) << c.config;
}

constexpr const char* kSelector = "config_condition_selector_invalid";

// The values in the message are sorted as text, not by key or by size: sm, md, lg hold 640px, 768,
// 64rem but are shown as `640px, 64rem, 768`, because "0" sorts before "r". Duplicates are kept,
// as in `10em, 10em, 10px`. Values without a unit do not clash with one that has it, so "0",
// "10px" and 1.5 pass together. Breakpoints given as an array are skipped.
TEST(ValidateConfigValue, Breakpoints) {
  check_cases({
      {R"({"theme": {"breakpoints": {"sm": "640px", "md": 768, "lg": "64rem"}}})",
       {{"config_breakpoint_units_mixed", "All breakpoints must use the same unit: `640px, 64rem, 768`"}}},
      {R"({"theme": {"breakpoints": {"a": "10px", "b": "10em", "c": "10em"}}})",
       {{"config_breakpoint_units_mixed", "All breakpoints must use the same unit: `10em, 10em, 10px`"}}},
      // Values of other kinds are shown as compact JSON and have that text's unit.
      {R"({"theme": {"breakpoints": {"a": "1px", "b": true, "c": [1, 2]}}})",
       {{"config_breakpoint_units_mixed", "All breakpoints must use the same unit: `1px, [1,2], true`"}}},
      {R"({"theme": {"breakpoints": {"sm": "40em", "md": "48em"}}})", {}},
      {R"({"theme": {"breakpoints": {"a": "0", "b": "10px", "c": 1.5}}})", {}},
      {R"({"theme": {"breakpoints": ["10px", "1em"]}})", {}},
      {R"({"theme": []})", {}},
  });
}

// A selector passes when it has `&` anywhere or is an at-rule such as `@media print`; the empty
// string is neither and is reported. In block form the keys are checked as selectors at every
// level down to the text `@slot`, so `.deep` is found below two at-rules. In array form the
// deprecation comes first, then the findings for its strings, while the 3 among them is passed
// over. A null, boolean or number directly under a condition name gives nothing.
TEST(ValidateConfigValue, Conditions) {
  const std::string dark = "Selectors should contain the `&` character: `.dark`";
  check_cases({
      {R"({"conditions": {"a": ".dark", "b": ".dark &", "c": "&:hover", "d": "@media print", "e": ""}})",
       {{kSelector, dark}, {kSelector, "Selectors should contain the `&` character: ``"}}},
      {R"({"conditions": {"a": {"@media print": {"&:hover": "@slot"}}}})", {}},
      {R"({"conditions": {"a": {"&:hover": "slot"}}})",
       {{kSelector, "Condition blocks must end in `@slot`: `&:hover`"}}},
      {R"({"conditions": {"a": {".dark": "@slot"}}})", {{kSelector, dark}}},
      // One member can be reported for its key and for its value.
      {R"({"conditions": {"a": {".dark": 1}}})",
       {{kSelector, dark}, {kSelector, "Condition blocks must end in `@slot`: `.dark`"}}},
      {R"({"conditions": {"a": {"&": {}}, "b": {"&": []}, "c": {"&": 3}}})",
       {{kSelector, "Condition blocks must end in `@slot`: `&`"},
        {kSelector, "Condition blocks must end in `@slot`: `&`"}}},
      {R"({"conditions": {"a": {"@media x": {"@supports y": {".deep": "@slot"}}}}})",
       {{kSelector, "Selectors should contain the `&` character: `.deep`"}}},
      {R"({"conditions": {"old": [".dark", 3, "&:hover"]}})",
       {{"config_condition_array_unsupported",
         "Array conditions are deprecated in v2: `conditions.old` was converted automatically. Use block form with "
         "`@slot` instead."},
        {kSelector, dark}}},
      {R"({"conditions": {"a": null, "b": true, "c": 4}})", {}},
      {R"({"conditions": ".dark"})", {}},
  });
}

// The bad entries of one utility share one message, sorted by name: sm, md, lg, xl, Z, b yields
// `lg`, `md`, `xl`, since only objects, arrays and null are refused. Two shapes are exempt from
// the check: a js-callback object whose id is a string, and an object whose sole member is a
// textual `type`. With `"type": {}` the exemption is lost and `type` is itself listed as a bad
// entry.
TEST(ValidateConfigValue, UtilityValues) {
  check_cases({
      {R"({"utilities": {"spacing": {"values": {"sm": 4, "md": {}, "lg": [], "xl": null, "Z": "x", "b": true}}}})",
       {{"config_utility_values_invalid",
         "`utilities.spacing.values` contains invalid entries: `lg`, `md`, `xl`. Each value must be a string, "
         "number, or boolean. Return style objects from `utilities.spacing.transform` instead."}}},
      {R"({"utilities": {"a": {"values": {"kind": "js-callback", "id": "cb", "x": {}}}}})", {}},
      {R"({"utilities": {"a": {"values": {"type": "boolean"}}}})", {}},
      // Not a callback (id is no text) and not type-only (two members): checked.
      {R"({"utilities": {"a": {"values": {"kind": "js-callback", "id": 1, "x": {}}},
                         "b": {"values": {"type": "t", "y": []}}}})",
       {{"config_utility_values_invalid",
         "`utilities.a.values` contains invalid entries: `x`. Each value must be a string, number, or boolean. "
         "Return style objects from `utilities.a.transform` instead."},
        {"config_utility_values_invalid",
         "`utilities.b.values` contains invalid entries: `y`. Each value must be a string, number, or boolean. "
         "Return style objects from `utilities.b.transform` instead."}}},
      {R"({"utilities": {"a": {"values": {"type": {}}}}})",
       {{"config_utility_values_invalid",
         "`utilities.a.values` contains invalid entries: `type`. Each value must be a string, number, or boolean. "
         "Return style objects from `utilities.a.transform` instead."}}},
      {R"({"utilities": {"a": {"values": ["x", {}]}, "b": {"values": "spacing"}, "c": 3, "d": []}})", {}},
  });
}

// Findings follow the order of the configuration here, not the alphabet: `dark mode` comes before
// the empty name and `a.b` comes last. `extend` is not treated as a theme name but as a container
// whose members are checked, also when it is nested in another `extend`, which is how `x y` is
// found. Only names matter, so a theme whose value is 1 passes.
TEST(ValidateConfigValue, ThemeNames) {
  auto invalid = [](std::string_view name) {
    return std::pair<std::string, std::string>(
        "config_theme_name_invalid",
        "Theme names may only use letters, digits, `-` and `_`: `" + std::string(name) + "`");
  };
  check_cases({
      {R"({"themes": {"dark": {}, "high-contrast": {}, "v2_alt": {}, "Z9": 1}})", {}},
      {R"({"themes": {"dark mode": {}, "": {}, "café": {}, "a.b": {}}})",
       {invalid("dark mode"), invalid(""), invalid("café"), invalid("a.b")}},
      {R"({"themes": {"extend": {"ok": {}, "bad name": {}, "extend": {"x y": 1}}, "fine": {}}})",
       {invalid("bad name"), invalid("x y")}},
      {R"({"themes": {"extend": 3}})", {}},
      {R"({"themes": ["dark mode"]})", {}},
  });
}

// `app.utils` passes as two identifiers joined by a dot, and a leading hyphen is allowed. An empty
// name is reported, but a value that is no string, such as the 3 for recipes, is passed over. The
// findings come as base, tokens, utilities although the configuration lists utilities first, so
// their order does not depend on how the user wrote the members.
TEST(ValidateConfigValue, LayerNames) {
  auto invalid = [](std::string_view key, std::string_view name, std::string_view fallback) {
    return std::pair<std::string, std::string>(
        "config_layer_name_invalid",
        "`layers." + std::string(key) + "` is not a cascade layer name (identifiers joined by `.`): `" +
            std::string(name) + "`; the layer keeps its default name `" + std::string(fallback) + "`");
  };
  check_cases({
      {R"({"layers": {"reset": "r", "utilities": "app.utils", "base": "-x"}})", {}},
      {R"({"layers": {"utilities": "u}.INJ{color:red}", "base": "b/*", "tokens": "", "recipes": 3}})",
       {invalid("base", "b/*", "base"), invalid("tokens", "", "tokens"),
        invalid("utilities", "u}.INJ{color:red}", "utilities")}},
      {R"({"layers": "utilities"})", {}},
  });
}

// The backticks around the name differ by pair and are part of the expected text. A recipe that
// clashes with a pattern is quoted, while a slot recipe's name is bare in both of its messages. In
// the first row `card` exists in three places and is therefore reported three times: recipe
// against slot recipe, recipe against pattern, slot recipe against pattern. Names within one
// comparison are sorted, so b, a in the last row is reported as a, b.
TEST(ValidateConfigValue, ArtifactNameConflicts) {
  check_cases({
      {R"({"theme": {"recipes": {"card": {}, "box": {}}, "slotRecipes": {"card": {}, "menu": {}}},
           "patterns": {"card": {}, "menu": {}, "stack": {}}})",
       {{"config_artifact_name_conflict", "This recipe name is already used in `theme.slotRecipes`: card"},
        {"config_artifact_name_conflict", "This recipe name is already used in `patterns`: `card`"},
        {"config_artifact_name_conflict", "This recipe name is already used in `patterns`: card"},
        {"config_artifact_name_conflict", "This recipe name is already used in `patterns`: menu"}}},
      // Pattern names are collected without a theme as well.
      {R"({"patterns": {"a": {}}, "theme": 1})", {}},
      {R"({"theme": {"recipes": {"b": {}, "a": {}}}, "patterns": {"b": {}, "a": {}}})",
       {{"config_artifact_name_conflict", "This recipe name is already used in `patterns`: `a`"},
        {"config_artifact_name_conflict", "This recipe name is already used in `patterns`: `b`"}}},
  });
}

TEST(ValidateConfigValue, ChecksRunInTheirFixedOrder) {
  // Each section holds one problem, and the sections are written in nearly the reverse of the
  // expected order. A validator that reported in document order would fail here. The two token
  // findings come from different trees: `b` has no value, and `a` refers to a token that does not
  // exist.
  const Found all = validate(R"({
    "patterns": {"r": {}},
    "theme": {
      "recipes": {"r": {}},
      "semanticTokens": {"colors": {"a": {"value": "{colors.nope}"}}},
      "tokens": {"colors": {"b": "#fff"}},
      "containers": {"sm": 1},
      "breakpoints": {"a": "1px", "b": "1em"}
    },
    "themes": {"bad name": {}},
    "utilities": {"u": {"values": {"x": null}}},
    "conditions": {"c": ".x"}
  })");
  std::vector<std::string> codes;
  for (const auto& [code, message] : all) codes.push_back(code);
  EXPECT_THAT(
      codes, testing::ElementsAre("config_breakpoint_units_mixed", kSelector, "config_utility_values_invalid",
                                  "config_theme_name_invalid", "config_container_invalid", "config_token_missing_value",
                                  "config_token_missing_reference", "config_artifact_name_conflict"));
}

// A section of the wrong kind is skipped silently instead of being reported, and this also holds
// for the root and for the members inside `theme`.
TEST(ValidateConfigValue, ValuesOfUnexpectedKindsGiveNothing) {
  for (const char* text : {"null", "3", R"("x")", "[]", R"({"theme": null, "conditions": [], "utilities": "x",
      "themes": 1, "patterns": true})",
                           R"({"theme": {"tokens": 1, "semanticTokens": [], "recipes": 2,
      "slotRecipes": "x", "containers": {}, "containerNames": []}})"}) {
    EXPECT_TRUE(validate(text).empty()) << text;
  }
}

// Any value of any kind at any position is looked at without a crash and
// without a change to the configuration.
TEST(ValidateConfigValue, AnyKindAtAnyPositionIsReadOnlyAndSafe) {
  // The one finding of the unchanged fixture shows that it is otherwise valid, so the walk below
  // starts from a realistic configuration.
  const Json original = parse(read_fixture());
  ASSERT_EQ(validate_config_value(original).size(), 1u);  // colors.white is a bare value
  std::vector<Json::json_pointer> positions;
  // An explicit stack collects the JSON pointer of every nested value. The raw pointers stay valid
  // because `original` is const and outlives the loop.
  std::vector<std::pair<const Json*, Json::json_pointer>> stack{{&original, Json::json_pointer()}};
  while (!stack.empty()) {
    auto [v, at] = stack.back();
    stack.pop_back();
    // The root has an empty pointer and is left out, so the replacements below always happen
    // inside the configuration.
    if (!at.empty()) positions.push_back(at);
    if (v->is_object()) {
      for (auto it = v->begin(); it != v->end(); ++it) stack.emplace_back(&it.value(), at / it.key());
    } else if (v->is_array()) {
      for (size_t i = 0; i < v->size(); ++i) stack.emplace_back(&(*v)[i], at / i);
    }
  }
  // Without this bound a fixture that shrank or failed to be walked would let the loops below pass
  // with little or nothing checked.
  ASSERT_GT(positions.size(), 400u);
  // One value for each kind of path through the checks. The string has braces, so it can look like
  // a reference, and the object has a `value` member, which turns a group of tokens into a single
  // token.
  const Json replacements[] = {nullptr, Json(7), Json("{x}"), Json::array({1}), Json::object({{"value", 1}})};
  for (const auto& at : positions) {
    for (const auto& replacement : replacements) {
      // A new copy for each replacement is needed because `at` must still exist in it: had an
      // earlier round put 7 in place of a parent, indexing below that parent would throw.
      Json changed = original;
      changed[at] = replacement;
      const Json before = changed;
      (void)validate_config_value(changed);
      ASSERT_EQ(changed, before) << at.to_string();
    }
  }
}

// Both texts are well formed down to their innermost part, so the empty result shows two things:
// 5000 levels are survived, and reaching the bound is not itself reported as a finding.
TEST(ValidateConfigValue, DeepConditionBlocksAndThemesStopAtTheNestingBound) {
  std::string conditions;
  std::string themes;
  for (int i = 0; i < 5000; ++i) {
    conditions += R"({"&": )";
    themes += R"({"extend": )";
  }
  conditions += R"("@slot")";
  themes += "{}";
  for (int i = 0; i < 5000; ++i) {
    conditions += "}";
    themes += "}";
  }
  // Built by moves only (a copy of a value this deep would itself recurse;
  // a growing object copies its members, hence the reserve).
  Json config = Json::object();
  // Two is the number of top-level members added below; another member would need a larger
  // reserve.
  config.get_ref<Json::object_t&>().reserve(2);
  config["conditions"]["deep"] = Json::parse(conditions);
  config["themes"] = Json::parse(themes);
  EXPECT_TRUE(validate_config_value(config).empty());
}

// Member `b` shows the order of nesting. At-rules go outermost, then plain selectors, then
// selectors with a pseudo-element, each group in its original order: `@media print`, `@supports
// x`, `&:hover`, `&::before`, `&:is(a)::after`, and `@slot` at the end. The 3 is dropped. Arrays
// without a string, such as `[]` and `[1, null]`, stay as they are, as do strings, existing blocks
// and arrays outside `conditions`.
TEST(MigrateArrayConditions, RewritesArraysIntoBlocksInPlace) {
  Json config = parse(R"({"conditions": {
      "a": "&:focus",
      "b": ["&::before", "&:hover", "@media print", 3, "&:is(a)::after", "@supports x"],
      "c": {"&": "@slot"},
      "d": [],
      "e": [1, null],
      "f": ["&:x"]},
    "other": ["&:y"]})");
  migrate_array_conditions(config);
  EXPECT_EQ(config, parse(R"({"conditions": {
      "a": "&:focus",
      "b": {"@media print": {"@supports x": {"&:hover": {"&::before": {"&:is(a)::after": "@slot"}}}}},
      "c": {"&": "@slot"},
      "d": [],
      "e": [1, null],
      "f": {"&:x": "@slot"}},
    "other": ["&:y"]})"));
  // Nothing is rewritten when the root is no object or when `conditions` is itself an array.
  for (const char* text : {"null", "[1]", R"({"conditions": [["a"]]})"}) {
    Json value = parse(text);
    const Json before = value;
    migrate_array_conditions(value);
    EXPECT_EQ(value, before);
  }
}

// `&:hover` is a valid selector, so the array form is the only thing to report. The validator must
// see the configuration before `migrate_array_conditions` runs, since the resulting block
// `{"&:hover": "@slot"}` would give no finding.
TEST(MigrateArrayConditions, TheDeprecationAloneFailsAnErrorModeLoad) {
  const Json config = parse(R"({"validation": "error", "conditions": {"hover": ["&:hover"]}})");
  const Found diagnostics = found(validate_config_value(config));
  EXPECT_EQ(validation_mode(config), ValidationMode::kError);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].first, "config_condition_array_unsupported");
}

// The texts keep the order of the members, and a whole float keeps its fraction, as in `400.0`. A
// root that is no object gives an empty list, even for an array with elements.
TEST(ConfigValuesToText, ShowsStringsBareAndOtherKindsAsCompactJson) {
  EXPECT_THAT(config_values_to_text(parse(R"({"a": "x y", "b": null, "c": true, "d": 1, "e": 1.5, "f": 400.0,
                                              "g": [1, "a"], "h": {"k": {"l": []}}})")),
              testing::ElementsAre("x y", "null", "true", "1", "1.5", "400.0", R"([1,"a"])", R"({"k":{"l":[]}})"));
  EXPECT_TRUE(config_values_to_text(parse("[1, 2]")).empty());
}

}  // namespace
}  // namespace korvo::config
