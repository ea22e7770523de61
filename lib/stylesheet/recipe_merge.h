// The merge of the project's static recipe snapshot (recipes that static CSS asks
// for) into the recipe usage of the source files, so that each class is written once.
#pragma once

#include <span>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/stylesheet/sheet_input.h"

namespace korvo::stylesheet {

// Whether static CSS asks for recipes: `staticCss.recipes`, or a recipe (or slot
// recipe) that declares its own `staticCss`.
bool uses_static_recipes(const config::UserConfig& config);

inline constexpr std::string_view kMissingRecipeSnapshot = "static_css_recipes_missing_snapshot";
Diagnostic missing_recipe_snapshot();

EncodedRecipes merge_static_recipe_snapshot(const EncodedRecipes& source, const EncodedRecipes& snapshot);

// Incoming groups join the groups of the same key (their new atoms appended);
// new groups are placed among the groups of their recipe and conditions by order key.
void merge_recipe_groups(std::vector<EncodedRecipeGroup>& groups, std::span<const EncodedRecipeGroup> incoming);

// The incoming entries that no existing entry equals (order numbers aside).
std::vector<encoder::OrderedAtom> new_group_atoms(std::span<const encoder::OrderedAtom> existing,
                                                  std::span<const encoder::OrderedAtom> incoming);

}  // namespace korvo::stylesheet
