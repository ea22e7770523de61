/*
 * Checks the generated type names and the views against small configurations written as JSON. The
 * view tests mostly parse their text with config_from_json, build a view and compare it with
 * expected values, relying on the views' memberwise equality. Inputs are listed out of
 * alphabetical order where the order of the result matters, so that sorted and configuration order
 * can be told apart.
 */
#include "lib/config/type_data.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/config/config_test_support.h"

namespace korvo::config {
namespace {

using testing::ElementsAre;

using testing_support::config_from_json;

// Lists keys in the map's own iteration order, so ElementsAre on the result checks order as well
// as content. Being a template, it serves both SortedMap and OrderedMap.
template <class M>
std::vector<std::string> keys_of(const M& map) {
  std::vector<std::string> out;
  for (const auto& [key, value] : map) out.push_back(key);
  return out;
}

TEST(TypeNames, TokenCategoriesAndUtilityValues) {
  // "glass" pins the stripping of repeated "s", "Colors" misses the case-sensitive table yet
  // reaches the same name by the general rule, and "" shows the underscore that pascal_case gives
  // for an empty name.
  const std::pair<const char*, const char*> categories[] = {
      {"radii", "RadiusToken"},
      {"colors", "ColorToken"},
      {"opacity", "OpacityToken"},
      {"glass", "GlaToken"},
      {"Colors", "ColorToken"},
      {"", "_Token"},
      {"spacing", "SpacingToken"},
      {"zIndex", "ZIndexToken"},
      {"aspectRatios", "AspectRatioToken"},
      {"transitions", "TransitionToken"},
      {"letterSpacings", "LetterSpacingToken"},
      {"breakpoints", "BreakpointToken"},
  };
  for (const auto& [name, type] : categories) EXPECT_EQ(token_category_type_name(name), type) << name;
  // Covers the five reserved names, with CssVarValue reached from two spellings, beside two
  // ordinary names that keep the short suffix.
  const std::pair<const char*, const char*> utilities[] = {
      {"spacing", "SpacingValue"},
      {"token", "TokenUtilityValue"},
      {"cssVar", "CssVarUtilityValue"},
      {"css-var", "CssVarUtilityValue"},
      {"conditional", "ConditionalUtilityValue"},
      {"patternProperty", "PatternPropertyUtilityValue"},
      {"patternToken", "PatternTokenUtilityValue"},
      {"color", "ColorValue"},
  };
  for (const auto& [name, type] : utilities) EXPECT_EQ(utility_value_type_name(name), type) << name;
}

TEST(ViewRecipes, VariantsKeepTheirOrderAndTellBooleans) {
  const UserConfig config = config_from_json(R"({"theme": {
    "recipes": {"zed": {}, "button-group": {"deprecated": true,
      "variants": {"size": {"sm": {}, "true": {}}, "yes": {"yes": {}, "no": {}}, "flag": {"false": {}, "true": {}}, "none": {}}}},
    "slotRecipes": {"card": {"slots": ["root", "body"], "deprecated": "use panel", "variants": {"b": {"x": {}}}},
                    "a": {"deprecated": ""}}}})");
  const RecipesView view = view_recipes_data(config);
  // "zed" is configured first but comes out last, because recipes are sorted by name. The variants
  // checked below keep their configured order instead.
  EXPECT_THAT(keys_of(view.recipes), ElementsAre("button-group", "zed"));
  const RecipeView& group = view.recipes.at("button-group");
  EXPECT_EQ(group.name, "button-group");
  EXPECT_EQ(group.type_name, "ButtonGroup");
  EXPECT_EQ(group.deprecated.kind, Deprecation::Kind::kFlag);
  EXPECT_THAT(keys_of(group.variants), ElementsAre("size", "yes", "flag", "none"));
  // Indexing goes by position and gives a name and view pair. A single "true" beside "sm" already
  // makes the variant boolean.
  EXPECT_EQ(group.variants[0].second, (VariantView{{"sm", "true"}, true}));
  // "yes" and "no" read like a flag but are not the exact names looked for, so the variant is not
  // boolean.
  EXPECT_EQ(group.variants[1].second, (VariantView{{"yes", "no"}, false}));
  EXPECT_EQ(group.variants[2].second, (VariantView{{"false", "true"}, true}));
  // A variant without options is kept, with an empty list, rather than dropped.
  EXPECT_EQ(group.variants[3].second, (VariantView{{}, false}));
  EXPECT_EQ(view.recipes.at("zed").deprecated, Deprecation{});

  EXPECT_THAT(keys_of(view.slot_recipes), ElementsAre("a", "card"));
  const SlotRecipeView& card = view.slot_recipes.at("card");
  EXPECT_THAT(card.slots, ElementsAre("root", "body"));
  EXPECT_EQ(card.deprecated, (Deprecation{Deprecation::Kind::kMessage, "use panel"}));
  EXPECT_EQ(card.type_name, "Card");
  // An empty message equals no deprecation at all, the same result as for "zed", which has no such
  // key.
  EXPECT_EQ(view.slot_recipes.at("a").deprecated, Deprecation{});
}

TEST(ViewPatterns, PropertyKindsFollowTheirType) {
  // Each property isolates one combination of type, value and property. The pairs to compare are
  // "b" with "n", where a missing and a non-string category must agree, and "i" with "l", which
  // differ only in the capital letter of the type.
  const UserConfig config =
      config_from_json(R"({"patterns": {"stack": {"strict": true, "blocklist": ["display"], "deprecated": false,
    "properties": {
      "a": {"type": "token", "value": "spacing", "property": "gap", "description": "space"},
      "b": {"type": "token"},
      "c": {"type": "property", "value": "color"},
      "d": {"type": "property", "property": "margin"},
      "e": {"property": "margin"},
      "f": {},
      "g": {"type": "enum", "value": ["a", 1, "b"]},
      "h": {"type": "enum", "value": "a"},
      "i": {"type": "String"},
      "j": {"type": "number"},
      "k": {"type": "boolean"},
      "l": {"type": "string"},
      "m": {"type": "property"},
      "n": {"type": "token", "value": 3}
    }}, "box": {}}})");
  const auto patterns = view_patterns_data(config);
  EXPECT_THAT(keys_of(patterns), ElementsAre("box", "stack"));
  const PatternView& stack = patterns.at("stack");
  EXPECT_EQ(stack.type_name, "Stack");
  EXPECT_TRUE(stack.strict);
  EXPECT_THAT(stack.blocklist, ElementsAre("display"));
  EXPECT_EQ(stack.deprecated, Deprecation{});
  const auto kind = [&](const char* name) { return stack.properties.at(name).kind; };
  // Wrapping the expected value in the variant makes the comparison cover which alternative is
  // held as well as its contents.
  EXPECT_EQ(kind("a"), PatternPropertyKind(TokenKind{"spacing", "gap"}));
  EXPECT_EQ(stack.properties.at("a").description, "space");
  EXPECT_EQ(kind("b"), PatternPropertyKind(TokenKind{"", std::nullopt}));
  EXPECT_EQ(kind("c"), PatternPropertyKind(PropertyKind{"color"}));
  EXPECT_EQ(kind("d"), PatternPropertyKind(PropertyKind{"margin"}));
  EXPECT_EQ(kind("e"), PatternPropertyKind(PropertyKind{"margin"}));
  EXPECT_EQ(kind("f"), PatternPropertyKind(UnspecifiedKind{}));
  // The number 1 is skipped instead of being turned into text, while the entries around it keep
  // their order.
  EXPECT_EQ(kind("g"), PatternPropertyKind(EnumKind{{"a", "b"}}));
  // A lone text is not taken as a list of one; the kind stays EnumKind, without values.
  EXPECT_EQ(kind("h"), PatternPropertyKind(EnumKind{}));
  EXPECT_EQ(kind("i"), PatternPropertyKind(UnspecifiedKind{}));
  EXPECT_EQ(kind("j"), PatternPropertyKind(PrimitiveKind{PrimitiveType::kNumber}));
  EXPECT_EQ(kind("k"), PatternPropertyKind(PrimitiveKind{PrimitiveType::kBoolean}));
  EXPECT_EQ(kind("l"), PatternPropertyKind(PrimitiveKind{PrimitiveType::kString}));
  EXPECT_EQ(kind("m"), PatternPropertyKind(PropertyKind{std::nullopt}));
  EXPECT_EQ(kind("n"), PatternPropertyKind(TokenKind{"", std::nullopt}));
  // The name comes from the key in the properties map, so it is present even for an empty property
  // object.
  EXPECT_EQ(stack.properties.at("f").name, "f");
}

TEST(ViewConditionsAndKeyframes, CopyTheirNamesInOrder) {
  const UserConfig config = config_from_json(R"({"conditions": {"hover": "&:hover"},
    "theme": {"breakpoints": {"lg": "64rem", "sm": "40rem"}, "containerNames": ["b", "a"],
              "keyframes": {"spin": {}, "fade": {}}}})");
  const ConditionsView view = view_conditions_data(config);
  // "base" is not configured but added in front. "sm" at 40rem precedes "lg" at 64rem although
  // both the configuration and the alphabet put "lg" first, so the order follows size.
  EXPECT_THAT(view.breakpoint_names, ElementsAre("base", "sm", "lg"));
  EXPECT_THAT(view.container_names, ElementsAre("b", "a"));
  // The configured key "hover" is listed with a leading underscore.
  EXPECT_EQ(view.condition_names.front(), "_hover");
  // Sorting would put "fade" first, so this proves that configuration order is kept.
  EXPECT_THAT(view_keyframe_names(config), ElementsAre("spin", "fade"));
  // A default configuration has null keyframes and the next case has an array; both must give an
  // empty list without throwing.
  EXPECT_TRUE(view_keyframe_names(UserConfig{}).empty());
  EXPECT_TRUE(view_keyframe_names(config_from_json(R"({"theme": {"keyframes": ["spin"]}})")).empty());
}

}  // namespace
}  // namespace korvo::config
