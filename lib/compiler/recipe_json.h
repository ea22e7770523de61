// The JSON form in which recipe and slot-recipe definitions reach tooling:
// present parts only, in a fixed key order, with variant selections and slot
// styles as ordered pairs so that order and repeats survive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/project/definition_store.h"
#include "lib/project/project.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/json.h"

namespace korvo::compiler {

// {base?, variants?, compoundVariants?, defaultVariants?}.
Json recipe_definition_json(const recipes::Recipe& recipe);
// {slots, className?, base?, variants?, compoundVariants?, defaultVariants?}.
Json slot_recipe_definition_json(const recipes::SlotRecipe& recipe);

// A text, a boolean, or a number (null when not finite).
Json variant_value_json(const recipes::VariantValue& value);

// One definition as tooling lists it: where it was found and its JSON form.
struct RecipeUsage {
  std::string file;
  uint32_t span_start = 0;
  Json recipe;
};

// The configured definitions first, then those found in files, each in
// (file, offset) order.
std::vector<RecipeUsage> list_recipes(const project::Project& project);
std::vector<RecipeUsage> list_slot_recipes(const project::Project& project);
// The definitions found in `path`.
std::vector<RecipeUsage> list_file_recipes(const project::DefinitionMap<recipes::Recipe>& definitions,
                                           std::string_view path);
std::vector<RecipeUsage> list_file_slot_recipes(const project::DefinitionMap<recipes::SlotRecipe>& definitions,
                                                std::string_view path);

}  // namespace korvo::compiler
