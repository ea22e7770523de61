// The JSON form in which recipe and slot-recipe definitions reach tooling:
// present parts only, in a fixed key order, with variant selections and slot
// styles as ordered pairs so that order and repeats survive.
#pragma once

#include "lib/recipes/recipe.h"
#include "lib/shared/json.h"

namespace korvo::compiler {

// {base?, variants?, compoundVariants?, defaultVariants?}.
Json recipe_definition_json(const recipes::Recipe& recipe);
// {slots, className?, base?, variants?, compoundVariants?, defaultVariants?}.
Json slot_recipe_definition_json(const recipes::SlotRecipe& recipe);

// A text, a boolean, or a number (null when not finite).
Json variant_value_json(const recipes::VariantValue& value);

}  // namespace korvo::compiler
