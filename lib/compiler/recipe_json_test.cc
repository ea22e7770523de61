/*
 * Compares the dumped JSON of recipe definitions with exact strings, so key order counts as well
 * as content. Each case goes through the recipe parser first, and a definition that does not parse
 * ends its test at once, before the empty optional could be read.
 */
#include "lib/compiler/recipe_json.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/system/test_support.h"

namespace korvo::compiler {
namespace {

using system::testing::lit;

struct Case {
  const char* definition;
  const char* json;
};

// The second case gives its keys in reverse and still gets base first. In the third, the single
// "sm" becomes a list of one, the 2 comes out as 2.0, and the empty css stays.
TEST(RecipeDefinitionJson, PresentPartsOnlyInTheirOrder) {
  const Case cases[] = {
      {"{}", "{}"},
      {R"j({"defaultVariants": {"on": true}, "base": {"color": "red"}})j",
       R"j({"base":{"color":"red"},"defaultVariants":[["on",true]]})j"},
      {R"j({"variants": {"size": {"sm": {"p": 1}}},
            "compoundVariants": [{"size": ["sm", 2], "css": {"c": "x"}}, {"size": "sm", "css": {}, "className": "k"}]})j",
       R"j({"variants":[{"name":"size","options":[{"key":"sm","style":{"p":1}}]}],)j"
       R"j("compoundVariants":[{"conditions":[["size",["sm",2.0]]],"css":{"c":"x"}},)j"
       R"j({"conditions":[["size",["sm"]]],"css":{},"class_name":"k"}]})j"},
  };
  for (const Case& c : cases) {
    const std::optional<recipes::Recipe> recipe = recipes::parse_recipe(lit(c.definition));
    ASSERT_TRUE(recipe) << c.definition;
    EXPECT_EQ(recipe_definition_json(*recipe).dump(), c.json) << c.definition;
  }
}

// With slots alone no other key appears; the second case fills all the others except
// defaultVariants.
TEST(RecipeDefinitionJson, SlotRecipesAlwaysHaveTheirSlots) {
  const Case cases[] = {
      {R"j({"slots": ["root", "label"]})j", R"j({"slots":["root","label"]})j"},
      {R"j({"slots": ["root"], "className": "card", "base": {"root": {"c": "red"}},
            "variants": {"tone": {"loud": {"root": {"c": "blue"}}}},
            "compoundVariants": [{"tone": "loud", "css": {"root": {"p": "1"}}}]})j",
       R"j({"slots":["root"],"className":"card","base":[["root",{"c":"red"}]],)j"
       R"j("variants":[{"name":"tone","options":[{"key":"loud","styles":[["root",{"c":"blue"}]]}]}],)j"
       R"j("compoundVariants":[{"conditions":[["tone",["loud"]]],"css":[["root",{"p":"1"}]]}]})j"},
  };
  for (const Case& c : cases) {
    const std::optional<recipes::SlotRecipe> recipe = recipes::parse_slot_recipe(lit(c.definition));
    ASSERT_TRUE(recipe) << c.definition;
    EXPECT_EQ(slot_recipe_definition_json(*recipe).dump(), c.json) << c.definition;
  }
  // JSON text cannot spell NaN, so this value is built directly.
  EXPECT_EQ(variant_value_json(recipes::VariantValue{std::numeric_limits<double>::quiet_NaN()}).dump(), "null");
}

}  // namespace
}  // namespace korvo::compiler
