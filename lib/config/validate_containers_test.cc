/*
 * Tests the container checks from the small helpers up to whole themes. The unit and segment rules
 * are called directly, while theme cases go through `check_theme` and compare the complete ordered
 * list of findings, so an extra, missing or misplaced diagnostic fails too. The last test calls
 * `validate_container_conditions` itself, because it needs different sizes under one key and a
 * view of the map that is kept between calls.
 */
#include "lib/config/validate_containers.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lib/config/config_test_support.h"

namespace korvo::config {
namespace {

using testing_support::Found;
constexpr auto check_theme = testing_support::validate_theme;

TEST(CssUnitSuffix, IsWhatFollowsTheLeadingDigitsAndDots) {
  // The scan stops at the first character that is neither digit nor dot. Hence "1e3" is not read
  // as an exponent but has the unit "e3", and a leading sign or blank makes the whole text the
  // unit. The empty text gives no unit, not an empty one.
  const std::pair<const char*, std::optional<std::string_view>> cases[] = {
      {"640px", "px"},    {"48em", "em"},   {"50%", "%"},  {"768", std::nullopt}, {"1.5", std::nullopt},
      {"", std::nullopt}, {"-2px", "-2px"}, {"1e3", "e3"}, {"auto", "auto"},      {" 1px", " 1px"},
  };
  for (const auto& [text, unit] : cases) EXPECT_EQ(css_unit_suffix(text), unit) << text;
}

TEST(IsValidSegment, RefusesEmptyTextsBlanksAtAndSlash) {
  // Non-ASCII letters and dots are accepted; this is not a full check for a CSS identifier.
  for (const char* ok : {"sidebar", "a-b_c", "café", "x.y"}) EXPECT_TRUE(is_valid_segment(ok)) << ok;
  // The last three hold white space outside ASCII (U+00A0, U+3000, U+2028), which a test of single
  // bytes would let through.
  for (const char* bad : {"", "main area", "a/b", "@a", "tab\there", "nb\u00a0sp", "ideo\u3000sp", "line\u2028"}) {
    EXPECT_FALSE(is_valid_segment(bad)) << bad;
  }
}

const std::pair<std::string, std::string> kNamesNotArray = {
    "config_container_invalid", "`theme.containerNames` must be an array of container names"};

std::pair<std::string, std::string> bad_name(std::string_view name) {
  return {"config_container_name_invalid",
          "Container name must be a valid CSS identifier segment: `" + std::string(name) + "`"};
}

TEST(ValidateContainers, NamesAndSizes) {
  const std::pair<std::string, std::string> not_string = {"config_container_name_invalid",
                                                          "`theme.containerNames` entries must be strings"};
  // Unit messages list the sizes sorted as text, so "48rem" precedes "640px" although its key "b"
  // comes second in neither order of the sizes, and a size used twice is listed twice. "48" beside
  // "10px" expects nothing, since a bare number counts as "px".
  const std::vector<std::pair<const char*, Found>> cases = {
      {R"({"containerNames": ["sidebar", 3, "main area", "a/b", ""]})",
       {not_string, bad_name("main area"), bad_name("a/b"), bad_name("")}},
      {R"({"containerNames": "sidebar"})", {kNamesNotArray}},
      {R"({"containers": [1]})",
       {{"config_container_invalid", "`theme.containers` must be an object of string sizes"}}},
      // Every non-string size comes before every bad key, whatever the member order.
      {R"({"containers": {"a b": "1px", "sm": 640, "c/d": "2px", "md": null}})",
       {{"config_container_invalid", "`theme.containers.sm` must be a string size"},
        {"config_container_invalid", "`theme.containers.md` must be a string size"},
        {"config_container_name_invalid",
         "Container size key must be a valid condition segment: `theme.containers.a b`"},
        {"config_container_name_invalid",
         "Container size key must be a valid condition segment: `theme.containers.c/d`"}}},
      {R"({"containers": {"b": "640px", "a": "48rem"}})",
       {{"config_container_units_mixed",
         "All container sizes in `theme.containers` must use the same unit: `48rem, 640px`"}}},
      {R"({"containers": {"a": "48", "b": "10px"}})", {}},
      {R"({"containers": {"a": "10px", "b": "10px", "c": "1em"}})",
       {{"config_container_units_mixed",
         "All container sizes in `theme.containers` must use the same unit: `10px, 10px, 1em`"}}},
      // The name checks run without any sizes; without a valid size no condition is checked.
      {R"({"containerNames": ["x y"], "containers": {"bad key": "1px"}})",
       {bad_name("x y"),
        {"config_container_name_invalid",
         "Container size key must be a valid condition segment: `theme.containers.bad key`"}}},
      {R"({"containers": {}, "containerNames": []})", {}},
  };
  for (const auto& [theme, expected] : cases) EXPECT_EQ(check_theme(theme), expected) << theme;
}

TEST(ValidateContainers, ConditionsGeneratedTwiceWithOtherBoundsConflict) {
  const char* conflict = "config_container_condition_conflict";
  // The size "md" also generates a range called "mdDown" with an upper bound, while the size key
  // "mdDown" generates one of that name with a lower bound. Both come from the same label, so the
  // message names it twice. The clash appears once for the unnamed container and once for "card",
  // because their keys differ in the part before the slash.
  EXPECT_EQ(check_theme(R"({"containers": {"md": "48rem", "mdDown": "30rem"}, "containerNames": ["card"]})"),
            (Found{{conflict,
                    "Container condition `@/mdDown` is generated with conflicting queries by "
                    "`theme.containers` and `theme.containers`"},
                   {conflict,
                    "Container condition `@card/mdDown` is generated with conflicting queries by "
                    "`theme.containerNames.card + theme.containers` and `theme.containerNames.card + "
                    "theme.containers`"}}));
  // A name listed twice generates the same bounds again.
  EXPECT_TRUE(check_theme(R"({"containers": {"sm": "640px", "md": "768px", "lg": "1024px"},
                             "containerNames": ["sidebar", "sidebar"]})")
                  .empty());
}

TEST(ValidateContainerConditions, KeepsTheFirstGenerationOfEachKey) {
  GeneratedConditions generated;
  Diagnostics diagnostics;
  // The three calls share the unnamed container and the key "a" but not the size, so the second
  // and third clash with what the first stored.
  validate_container_conditions("", "first", {{"a", "1px"}}, generated, diagnostics);
  validate_container_conditions("", "second", {{"a", "2px"}}, generated, diagnostics);
  validate_container_conditions("", "third", {{"a", "3px"}}, generated, diagnostics);
  ASSERT_EQ(diagnostics.size(), 6u);  // a, aDown and aOnly, each against "first"
  // Index 5 is the last finding of the third call. It names "first", not "second", which shows
  // that a conflicting generation is not stored.
  EXPECT_EQ(diagnostics[5].message,
            "Container condition `@/aOnly` is generated with conflicting queries by `first` and `third`");
  // 1px is 1/16 = 0.0625rem. The later calls, with 2px (0.125rem) and 3px, have left the entry
  // alone. The name is empty, so the signature starts with the bar; "a" fills the lower bound and
  // "aDown" the upper one.
  EXPECT_EQ(generated.at("@/a").signature, "|0.0625rem|");
  EXPECT_EQ(generated.at("@/aDown").signature, "||0.0625rem");
}

}  // namespace
}  // namespace korvo::config
