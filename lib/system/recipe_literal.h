// A configured recipe or slot recipe turned into the static object that a
// cva/sva call in source code would pass, so that one parser reads both.
#pragma once

#include "lib/config/user_config.h"
#include "lib/literal/literal_value.h"

namespace korvo::system {

// {slots, base, variants, defaultVariants, compoundVariants}, each only when
// there is something to say; `slots` only for a slot recipe.
literal::LiteralValue recipe_config_to_literal(const config::RecipeConfig& recipe, bool slot_recipe);

literal::LiteralValue variant_selection_literal(const config::VariantSelection& selection);

}  // namespace korvo::system
