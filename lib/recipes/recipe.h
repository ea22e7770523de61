// Recipe and slot-recipe definitions read from their static value (from the
// configuration or from a cva/sva call in source code) into typed records.
// The readers are lenient: what they cannot use they leave out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/literal/literal_value.h"

namespace korvo::recipes {

using literal::LiteralValue;

// One variant selection: a text, a number or a boolean.
using VariantValue = std::variant<std::string, double, bool>;

using VariantOption = std::pair<std::string, LiteralValue>;  // (value name, style)
using RecipeVariant = std::pair<std::string, std::vector<VariantOption>>;
// (variant name, accepted values), in source order.
using VariantSelections = std::vector<std::pair<std::string, std::vector<VariantValue>>>;
using DefaultVariants = std::vector<std::pair<std::string, VariantValue>>;

struct CompoundVariant {
  VariantSelections selections;
  std::optional<std::string> class_name;
  LiteralValue css;
};

struct Recipe {
  std::vector<RecipeVariant> variants;
  std::vector<CompoundVariant> compound_variants;
  DefaultVariants default_variants;
  std::optional<LiteralValue> base;
};

using SlotStyle = std::pair<std::string, LiteralValue>;  // (slot name, style)
using SlotVariantOption = std::pair<std::string, std::vector<SlotStyle>>;
using SlotRecipeVariant = std::pair<std::string, std::vector<SlotVariantOption>>;

struct SlotCompoundVariant {
  VariantSelections selections;
  std::vector<SlotStyle> css;  // never empty
  std::optional<std::string> class_name;
};

struct SlotRecipe {
  std::vector<std::string> slots;
  std::vector<SlotStyle> base;
  std::vector<SlotRecipeVariant> variants;
  std::vector<SlotCompoundVariant> compound_variants;
  DefaultVariants default_variants;
  std::optional<std::string> class_name;
};

// None exactly when the value is not an object.
std::optional<Recipe> parse_recipe(LiteralValue value);
std::optional<SlotRecipe> parse_slot_recipe(LiteralValue value);
// The same on a deep copy, for callers that keep their value.
std::optional<Recipe> parse_recipe_cloned(const LiteralValue& value);
std::optional<SlotRecipe> parse_slot_recipe_cloned(const LiteralValue& value);

// A deep copy of a static value.
inline LiteralValue clone_literal_value(const LiteralValue& value) { return literal::literal_value_clone(value); }

// A text, token value, number or boolean, or a non-empty array of them.
std::optional<std::vector<VariantValue>> parse_variant_selection(const LiteralValue& value);
// The scalar entries of an object; anything else gives none.
DefaultVariants parse_default_variants(const LiteralValue& value);

// How a selection is compared with a variant's value names: a string as it
// is, a number as number_to_string prints it, "true" or "false".
std::string variant_value_to_string(const VariantValue& value);

// The items of a compoundVariants array; items without usable css are skipped.
std::vector<CompoundVariant> parse_compound_variants(std::vector<LiteralValue> items);
std::vector<SlotCompoundVariant> parse_slot_compound_variants(std::vector<LiteralValue> items);

// The slot names in order of first appearance: the base, then the variant
// values, then the compound variants.
std::vector<std::string> collect_slot_names(const std::vector<SlotStyle>& base,
                                            const std::vector<SlotRecipeVariant>& variants,
                                            const std::vector<SlotCompoundVariant>& compounds);
// Appends `name` unless `seen` holds it already; `seen` keeps the view, so
// the name must outlive it.
void push_unique_slot_name(std::vector<std::string>& slots, absl::flat_hash_set<std::string_view>& seen,
                           std::string_view name);

}  // namespace korvo::recipes
