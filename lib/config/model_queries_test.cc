/*
 * Pins the answers of the configuration queries on small configurations. Some are read from JSON
 * with `config_from_json`, which also derives breakpoint and container conditions from the theme's
 * sizes; others start from a default `UserConfig` and have fields assigned, for shapes chosen by
 * hand. Whole results are compared in most list tests, so order and repeats count as much as
 * content.
 */
#include "lib/config/model_queries.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/config/config_test_support.h"

namespace korvo::config {
namespace {

using testing::ElementsAre;
using Texts = std::vector<std::string>;

using testing_support::config_from_json;

TEST(ScanExcludeGlobs, AddsTheOutputFolderUnlessCoveredAndDeclarations) {
  struct Case {
    std::string outdir;
    Texts exclude;
    Texts expected;
  };
  const std::string fallback = "doduda-vezovi/**";
  const std::vector<Case> cases = {
      {"", {}, {fallback, "**/*.d.ts"}},
      {"out", {"./out/"}, {"./out/", "**/*.d.ts"}},
      {"out", {"out/**/**"}, {"out/**/**", "**/*.d.ts"}},
      {"out", {"**/out/**"}, {"**/out/**", "**/*.d.ts"}},
      {"out", {"out/**"}, {"out/**", "**/*.d.ts"}},
      {"out", {"src/out/**"}, {"src/out/**", "out/**", "**/*.d.ts"}},
      {"out", {"out/*"}, {"out/*", "out/**", "**/*.d.ts"}},
      {"./gen/", {"gen"}, {"gen", "**/*.d.ts"}},
      {"./gen/", {}, {"./gen/**", "**/*.d.ts"}},
      {"out", {"**/*.d.ts", "x"}, {"**/*.d.ts", "x", "out/**"}},
      {"out", {"./**/*.d.ts"}, {"./**/*.d.ts", "out/**", "**/*.d.ts"}},
  };
  for (const auto& c : cases) {
    UserConfig config;
    config.outdir = c.outdir;
    config.exclude = c.exclude;
    EXPECT_EQ(scan_exclude_globs(config), c.expected) << c.outdir;
  }
}

TEST(TrimOutdir, StripsLeadingDotSlashesAndTrailingSlashes) {
  EXPECT_EQ(trim_outdir("././out//"), "out");
  EXPECT_EQ(trim_outdir("./"), "");
  // Only whole "./" pairs are stripped: the first two characters go and the slash after them
  // stays.
  EXPECT_EQ(trim_outdir(".//out"), "/out");
  EXPECT_EQ(trim_outdir("out/sub/"), "out/sub");
}

TEST(ConditionNames, AscendWithoutDuplicates) {
  // The condition named "" and the theme named "" must add neither "_" nor "_theme" to the list. A
  // condition named "base" becomes "_base", which is distinct from the built-in "base".
  UserConfig config = config_from_json(R"({"conditions": {"hover": "&:hover", "": "&", "base": "&:b"},
                               "themes": {"dark": {}, "light": {}, "": {}, "élan": {}}})");
  // This breakpoint shares its name with the built-in "base", which must still be listed once.
  // Since 0px sorts before 1px, "baseToMd" exists and "mdToBase" does not.
  config.theme.breakpoint_conditions = BreakpointConditions(SortedMap<std::string>{{"md", "1px"}, {"base", "0px"}});
  config.theme.container_query_conditions = {{"@/sm", "@container x"}};
  const std::vector<std::string> names = condition_names(config);
  // Byte order puts "@" before "_" and "_" before lower-case letters; the first byte of "É" is
  // above all ASCII, so that theme follows "_themeLight".
  EXPECT_THAT(names, ElementsAre("@/sm", "_base", "_hover", "_themeDark", "_themeLight", "_themeÉlan", "base",
                                 "baseDown", "baseOnly", "baseToMd", "md", "mdDown", "mdOnly"));
  EXPECT_THAT(condition_names(UserConfig{}), ElementsAre("base"));
  // The set holds the same names, and lists only those that are not breakpoint ranges.
  const ConditionNameSet set = condition_name_set(config);
  for (const std::string& name : names) EXPECT_TRUE(set.contains(name)) << name;
  for (const char* other : {"mdToBase", "_md", "hover", ""}) EXPECT_FALSE(set.contains(other)) << other;
  // Sorted before comparing, so the check does not depend on the order in which the set iterates.
  // "base" is listed although it is also a breakpoint, because the set holds it in its own right.
  std::vector<std::string> listed(set.begin(), set.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_THAT(listed, ElementsAre("@/sm", "_base", "_hover", "_themeDark", "_themeLight", "_themeÉlan", "base"));
}

TEST(ConditionNames, IncludeTheBreakpointAndContainerConditionsOfTheReader) {
  const UserConfig config = config_from_json(R"({"theme": {"breakpoints": {"sm": "1px"}, "containers": {"a": "2px"},
                                                "containerNames": ["card"]}})");
  // Container sizes apply to the unnamed container and to each named one, hence both "@/a" and
  // "@card/a". With a single size there is no later one, so no "To" name appears.
  EXPECT_THAT(condition_names(config), ElementsAre("@/a", "@/aDown", "@/aOnly", "@card/a", "@card/aDown", "@card/aOnly",
                                                   "base", "sm", "smDown", "smOnly"));
}

TEST(IsConditionKey, RecognisesEveryForm) {
  UserConfig config;
  config.theme.breakpoint_conditions = BreakpointConditions(SortedMap<std::string>{{"md", "1px"}});
  // "basement" and "mdx" show that "base" and breakpoint names must match whole, while "@" and "_"
  // need only come first and "&" may stand anywhere.
  const std::pair<const char*, bool> cases[] = {
      {"base", true},  {"basement", false}, {"@media print", true}, {"_anything", true}, {"&:hover", true},
      {"a & b", true}, {"color", false},    {"md", true},           {"mdx", false},      {"", false},
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(is_condition_key(config, key), expected) << key;
  // No prefix rule can match an empty key, so it becomes a condition only through a container
  // condition stored under the empty name.
  config.theme.container_query_conditions = {{"", "@container x"}};
  EXPECT_TRUE(is_condition_key(config, ""));
}

TEST(ConditionValues, AreCopiesOfTheAtRuleTexts) {
  // Both maps use the name "sm", so a lookup in the wrong one would show. The texts carry
  // converted sizes: 640px / 16 = 40rem.
  const UserConfig config =
      config_from_json(R"({"theme": {"breakpoints": {"sm": "640px"}, "containers": {"sm": "640px"}}})");
  EXPECT_EQ(breakpoint_condition_value(config, "sm"), "@media (width >= 40rem)");
  EXPECT_EQ(breakpoint_condition_value(config, "@/sm"), std::nullopt);
  EXPECT_EQ(container_condition_value(config, "@/smDown"), "@container (inline-size < 40rem)");
  EXPECT_EQ(container_condition_value(config, "sm"), std::nullopt);
}

TEST(ThemeOfCondition, FoldsOnlyTheFirstCharacter) {
  // "dark" and "Dark" both give "_themeDark", so the key is ambiguous and the order of names
  // decides.
  UserConfig config = config_from_json(R"({"themes": {"dark": {}, "Dark": {}, "ßig": {}}})");
  EXPECT_EQ(theme_of_condition(config, "_themeDark"), "Dark");  // the first in byte order
  EXPECT_EQ(theme_of_condition(config, "_themedark"), std::nullopt);
  EXPECT_EQ(theme_of_condition(config, "_themeSSig"), "ßig");
  EXPECT_EQ(theme_of_condition(config, "_theme"), std::nullopt);
  EXPECT_EQ(theme_of_condition(config, "_them"), std::nullopt);
  EXPECT_EQ(theme_of_condition(config, "themeDark"), std::nullopt);
  // The answers are views into `config`, so each is compared before an assignment replaces the
  // themes it points into.
  config = config_from_json(R"({"themes": {"dark": {}}})");
  EXPECT_EQ(theme_of_condition(config, "_themeDark"), "dark");
  // An empty theme name capitalizes to nothing, so the bare prefix selects it; without such a
  // theme the same key gave no answer above.
  config = config_from_json(R"({"themes": {"": {}}})");
  EXPECT_EQ(theme_of_condition(config, "_theme"), "");
}

TEST(CapitalizeFirst, UsesTheFullUpperCaseMapping) {
  EXPECT_EQ(capitalize_first("élan"), "Élan");
  EXPECT_EQ(capitalize_first("1x"), "1x");
  // One character can become two, so the result may have more characters than the input.
  EXPECT_EQ(capitalize_first("ßa"), "SSa");
  EXPECT_EQ(capitalize_first(""), "");
}

TEST(CascadeLayers, NamesInCanonicalOrder) {
  CascadeLayers layers;
  // Set out of order on purpose: the result follows the canonical order, and layers left alone
  // keep their default names.
  layers.recipes = "rcp";
  layers.reset = "r";
  EXPECT_THAT(cascade_layer_names(layers), ElementsAre("r", "base", "tokens", "rcp", "utilities"));
  EXPECT_THAT(recipe_layer_names(layers),
              ElementsAre("rcp.base", "rcp.slots", "rcp.variants", "rcp.compound_variants"));
  EXPECT_THAT(cascade_layer_names(default_cascade_layers()),
              ElementsAre("reset", "base", "tokens", "recipes", "utilities"));
}

TEST(CascadeLayers, OnlyIdentifiersJoinedByDotsAreLayerNames) {
  // Every segment between dots must be an identifier by itself, so an empty segment or a leading
  // digit fails, also after one hyphen ("-2a"), while "--a" passes. CSS-wide keywords are refused
  // in any letter case and in any segment, but only as whole words: "initials" is accepted.
  const std::pair<std::string_view, bool> cases[] = {
      {"utilities", true},     {"u2.x-y._z", true}, {"-a", true},
      {"--a", true},           {"café", true},      {"", false},
      {"a.", false},           {".a", false},       {"a..b", false},
      {"2a", false},           {"-2a", false},      {"-", false},
      {"a b", false},          {"b/*", false},      {"a\\62", false},
      {"a\nb", false},         {"a\"b", false},     {"a(b", false},
      {"a[b", false},          {"a,b", false},      {"u}.x{color:red}", false},
      {"revert-layer", false}, {"INHERIT", false},  {"a.unset", false},
      {"initials", true},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(is_css_layer_name(name), valid) << name;
}

TEST(CascadeLayers, ANameCssWouldNotReadFallsBackToTheLayersOwnName) {
  CascadeLayers layers;
  // Each layer falls back alone: the two unusable names are replaced and the valid dotted name
  // stays. The nested recipe layers must be built on the replacement, or they would not sit under
  // the layer that is written.
  layers.base = "b/*";
  layers.recipes = "r}x{";
  layers.utilities = "my.utils";
  EXPECT_THAT(effective_layer_names(layers), ElementsAre("reset", "base", "tokens", "recipes", "my.utils"));
  EXPECT_THAT(cascade_layer_names(layers), ElementsAre("reset", "base", "tokens", "recipes", "my.utils"));
  EXPECT_THAT(recipe_layer_names(layers),
              ElementsAre("recipes.base", "recipes.slots", "recipes.variants", "recipes.compound_variants"));
}

TEST(CollectStringEntries, KeepsOnlyStrings) {
  // Nested arrays are skipped, not flattened, so "c" does not appear.
  EXPECT_THAT(collect_string_entries(Json::parse(R"(["a", 1, null, "b", ["c"]])")), ElementsAre("a", "b"));
  EXPECT_TRUE(collect_string_entries(Json("a")).empty());
}

}  // namespace
}  // namespace korvo::config
