/*
 * Converts recipes written as JSON to literals and back to JSON text, then compares the strings,
 * so that key order and missing keys are checked along with the values.
 */
#include "lib/system/recipe_literal.h"

#include <gtest/gtest.h>

#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

// The recipe is read from "recipes" in both modes, so the flag alone decides whether slots are
// written.
std::string converted(std::string_view recipe, bool slot) {
  const config::UserConfig config =
      testing::config_from_json(std::string(R"~({"theme": {"recipes": {"r": )~") + std::string(recipe) + "}}}");
  return literal::literal_to_json_value(recipe_config_to_literal(config.theme.recipes.at("r"), slot)).dump();
}

TEST(RecipeLiteral, ConvertsOnlyWhatIsThere) {
  // Selections come out sorted by name ("b", "n", "z"), while variant values keep their configured
  // order, sm before lg. Within a compound, css and className follow the selections.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"~({"base": {"color": "red"}})~", R"~({"base":{"color":"red"}})~"},
      {R"~({"className": "x", "jsx": ["X"], "staticCss": ["*"], "description": "d"})~", "{}"},
      {R"~({"variants": {"size": {"sm": {"p": 1}, "lg": {"p": 2}}, "tone": {}}})~",
       R"~({"variants":{"size":{"sm":{"p":1},"lg":{"p":2}},"tone":{}}})~"},
      {R"~({"defaultVariants": {"z": "a", "b": ["x", true], "n": 2}})~",
       R"~({"defaultVariants":{"b":["x",true],"n":2,"z":"a"}})~"},
      {R"~({"compoundVariants": [{"z": "a", "b": 1, "css": {"c": 1}, "className": "k"}, {"css": {}}]})~",
       R"~({"compoundVariants":[{"b":1,"z":"a","css":{"c":1},"className":"k"},{"css":{}}]})~"},
  };
  for (const auto& [recipe, expected] : cases) EXPECT_EQ(converted(recipe, false), expected) << recipe;
}

TEST(RecipeLiteral, SlotsOnlyForSlotRecipes) {
  EXPECT_EQ(converted(R"~({"slots": ["root", "icon"]})~", false), "{}");
  EXPECT_EQ(converted(R"~({"slots": ["root", "icon"]})~", true), R"~({"slots":["root","icon"]})~");
  // An empty slot list leaves no key, even for a slot recipe.
  EXPECT_EQ(converted(R"~({"slots": []})~", true), "{}");
}

}  // namespace
}  // namespace korvo::system
