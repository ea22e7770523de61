/*
 * Checks the recipe readers on small JSON inputs, with emphasis on what is left out and what
 * survives with empty content. Inputs are turned into literal values by one helper, and results
 * are compared as JSON text or as a compact rendering of the selections. Values that plain JSON
 * does not supply here, such as tokens, conditionals and repeated keys, are built directly.
 */
#include "lib/recipes/recipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/json.h"

namespace korvo::recipes {
namespace {

using literal::LiteralEntry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. Bad JSON is therefore
// reported and the test goes on with a default value.
LiteralValue value(std::string_view json) {
  auto parsed = parse_json(json);
  EXPECT_TRUE(parsed.ok()) << json;
  return parsed.ok() ? literal::literal_from_json_value(*parsed) : LiteralValue();
}

std::string json_of(const LiteralValue& v) { return literal::literal_to_json_value(v).dump(); }

// Tags each value with its type, so the string "2" (s:2) and the number 2 (n:2) stay distinct
// although both print as "2".
std::string describe(const VariantSelections& selections) {
  std::string out;
  for (const auto& [name, values] : selections) {
    out += name + "=";
    for (const VariantValue& v : values) {
      out += std::holds_alternative<std::string>(v) ? "s:" : std::holds_alternative<double>(v) ? "n:" : "b:";
      out += variant_value_to_string(v) + ",";
    }
    out += ";";
  }
  return out;
}

TEST(ParseRecipe, NonObjectsGiveNoRecipe) {
  EXPECT_FALSE(parse_recipe(value(R"("x")")));
  EXPECT_FALSE(parse_recipe(value("[]")));
  EXPECT_FALSE(parse_recipe(value("null")));
  EXPECT_FALSE(parse_slot_recipe(value("1")));
  // An empty object is still a recipe, and its base is unset rather than null.
  const std::optional<Recipe> empty = parse_recipe(value("{}"));
  ASSERT_TRUE(empty);
  EXPECT_THAT(empty->variants, IsEmpty());
  EXPECT_THAT(empty->compound_variants, IsEmpty());
  EXPECT_THAT(empty->default_variants, IsEmpty());
  EXPECT_FALSE(empty->base);
}

// Mixes usable and unusable parts in one definition; "className" and "jsx" at the top level are
// there to be ignored.
TEST(ParseRecipe, ReadsBaseVariantsDefaultsAndCompounds) {
  const std::optional<Recipe> r = parse_recipe(value(R"({
    "className": "button", "jsx": ["Button"],
    "base": {"display": "flex"},
    "variants": {"size": {"sm": {"padding": 1}, "lg": {"padding": 4}}, "tone": "x"},
    "defaultVariants": {"size": "sm", "pill": true, "level": 2, "tone": ["a"], "none": null},
    "compoundVariants": [
      {"size": "sm", "css": {"color": "red"}, "className": "c1"},
      {"size": "md"},
      5,
      {"size": ["sm", "md"], "color": null, "css": {}, "className": 3}
    ]
  })"));
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->base);
  EXPECT_EQ(json_of(*r->base), R"({"display":"flex"})");
  ASSERT_EQ(r->variants.size(), 2u);
  EXPECT_EQ(r->variants[0].first, "size");
  ASSERT_EQ(r->variants[0].second.size(), 2u);
  EXPECT_EQ(r->variants[0].second[1].first, "lg");
  EXPECT_EQ(json_of(r->variants[0].second[1].second), R"({"padding":4})");
  // "tone" has a string where options belong, so the variant remains but offers none.
  EXPECT_EQ(r->variants[1].first, "tone");
  EXPECT_THAT(r->variants[1].second, IsEmpty());

  // Five defaults go in and three remain: the array for "tone" and the null are dropped.
  ASSERT_EQ(r->default_variants.size(), 3u);
  EXPECT_EQ(r->default_variants[0], (std::pair<std::string, VariantValue>{"size", std::string("sm")}));
  EXPECT_EQ(r->default_variants[1], (std::pair<std::string, VariantValue>{"pill", true}));
  EXPECT_EQ(r->default_variants[2], (std::pair<std::string, VariantValue>{"level", 2.0}));

  // Of four items, {"size": "md"} goes for lack of css and 5 because it is not an object.
  ASSERT_EQ(r->compound_variants.size(), 2u);
  EXPECT_EQ(describe(r->compound_variants[0].selections), "size=s:sm,;");
  EXPECT_EQ(r->compound_variants[0].class_name, "c1");
  // The null "color" condition has disappeared while the item itself stays, and its empty css
  // counts as css.
  EXPECT_EQ(describe(r->compound_variants[1].selections), "size=s:sm,s:md,;");
  EXPECT_EQ(r->compound_variants[1].class_name, std::nullopt);
  EXPECT_EQ(json_of(r->compound_variants[1].css), "{}");
}

TEST(ParseRecipe, TheLastOccurrenceOfAKeyDecides) {
  // The object is assembled entry by entry so that the repeated keys reach the parser as they are.
  const std::optional<Recipe> r = parse_recipe(LiteralValue::object({
      LiteralEntry{"base", value(R"({"a": 1})")},
      LiteralEntry{"variants", value(R"({"size": {"sm": {}}})")},
      LiteralEntry{"base", value(R"({"b": 2})")},
      LiteralEntry{"variants", LiteralValue::number(1)},
  }));
  ASSERT_TRUE(r);
  EXPECT_EQ(json_of(*r->base), R"({"b":2})");
  // The second "variants" is a number, yet it still wipes the options read from the first.
  EXPECT_THAT(r->variants, IsEmpty());
}

TEST(ParseVariantSelection, ScalarsAndArraysOfScalars) {
  EXPECT_EQ(describe({{"v", *parse_variant_selection(value(R"("sm")"))}}), "v=s:sm,;");
  // The token's value is selected, not its first argument.
  EXPECT_EQ(describe({{"v", *parse_variant_selection(LiteralValue::token("t", "val"))}}), "v=s:val,;");
  EXPECT_EQ(describe({{"v", *parse_variant_selection(value("[1.5, false, \"x\"]"))}}), "v=n:1.5,b:false,s:x,;");
  EXPECT_FALSE(parse_variant_selection(value("[]")));
  // One bad item voids the array, even though "sm" alone would be accepted.
  EXPECT_FALSE(parse_variant_selection(value(R"(["sm", {}])")));
  EXPECT_FALSE(parse_variant_selection(value(R"(["sm", null])")));
  EXPECT_FALSE(parse_variant_selection(value("null")));
  EXPECT_FALSE(parse_variant_selection(value("{}")));
  // A conditional is refused even when its only branch is a scalar.
  EXPECT_FALSE(parse_variant_selection(LiteralValue::conditional({value("1")})));
}

TEST(VariantValueToString, PrintsNumbersAsJavaScriptDoes) {
  EXPECT_EQ(variant_value_to_string(2.0), "2");
  EXPECT_EQ(variant_value_to_string(1.5), "1.5");
  EXPECT_EQ(variant_value_to_string(false), "false");
  // The explicit std::string settles which alternative is meant, since a const char* can also
  // convert to bool.
  EXPECT_EQ(variant_value_to_string(std::string("sm")), "sm");
}

TEST(ParseSlotRecipe, CollectsSlotNamesWhenNoneAreGiven) {
  // Kept without its outer braces so that the second half of the test can put "slots" in front of
  // the same content.
  const char* body = R"("base": {"root": {"a": 1}, "label": {"b": 2}},
    "variants": {"size": {"sm": {"icon": {"c": 3}, "root": {"d": 4}}, "lg": 1}},
    "compoundVariants": [{"size": "sm", "css": {"badge": {"e": 5}}}, {"size": "lg", "css": {}},
                         {"size": "lg", "css": "x"}, {"size": "lg", "css": {"root": {}}, "className": ""}])";
  const std::optional<SlotRecipe> collected = parse_slot_recipe(value(std::string("{") + body + "}"));
  ASSERT_TRUE(collected);
  // "root" and "label" come from the base, "icon" from the variants and "badge" from the
  // compounds; the later uses of "root" add nothing.
  EXPECT_THAT(collected->slots, ElementsAre("root", "label", "icon", "badge"));
  ASSERT_EQ(collected->base.size(), 2u);
  EXPECT_EQ(collected->base[1].first, "label");
  ASSERT_EQ(collected->variants.size(), 1u);
  ASSERT_EQ(collected->variants[0].second.size(), 2u);
  EXPECT_EQ(collected->variants[0].second[0].second[0].first, "icon");
  // The value "lg" is the number 1, so its name is kept with no slot styles.
  EXPECT_THAT(collected->variants[0].second[1].second, IsEmpty());
  // The items with css {} and "x" are dropped. The last one stays because it names a slot, though
  // that slot's style is empty, and its empty className is stored as given.
  ASSERT_EQ(collected->compound_variants.size(), 2u);
  EXPECT_EQ(collected->compound_variants[1].class_name, "");

  const std::optional<SlotRecipe> given =
      parse_slot_recipe(value(std::string(R"({"slots": ["root", 1], )") + body + "}"));
  ASSERT_TRUE(given);
  // The 1 is skipped, and the one valid name prevents collection, so "label", "icon" and "badge"
  // do not appear.
  EXPECT_THAT(given->slots, ElementsAre("root"));
}

TEST(ParseSlotRecipe, ClassNameNeedsAText) {
  EXPECT_EQ(parse_slot_recipe(value(R"({"className": ""})"))->class_name, std::nullopt);
  EXPECT_EQ(parse_slot_recipe(value(R"({"className": 1})"))->class_name, std::nullopt);
  EXPECT_EQ(parse_slot_recipe(value(R"({"className": "x"})"))->class_name, "x");
  // Neither field has the right kind, so collection runs but finds no slot to name.
  EXPECT_EQ(parse_slot_recipe(value(R"({"base": 1, "slots": "a"})"))->slots, std::vector<std::string>{});
}

TEST(ParseRecipe, ClonedParsingLeavesTheInputAlone) {
  const LiteralValue input = value(R"({"base": {"color": "red"}})");
  const std::optional<Recipe> r = parse_recipe_cloned(input);
  ASSERT_TRUE(r && r->base);
  EXPECT_EQ(json_of(input), R"({"base":{"color":"red"}})");
  // Parsing the same input a second time, now as a slot recipe, covers the other cloning function
  // too.
  EXPECT_TRUE(parse_slot_recipe_cloned(input));
  EXPECT_EQ(json_of(input), R"({"base":{"color":"red"}})");
}

}  // namespace
}  // namespace korvo::recipes
