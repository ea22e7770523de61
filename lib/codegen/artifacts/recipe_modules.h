// One generated module per recipe and slot recipe: the recipe function with
// its variant metadata and types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/codegen/artifacts/module_names.h"
#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

// The module of "recipes/{stem}"; none when there is nothing to write. The
// dispatcher has already left out the recipes the overlay owns; `names`
// come from recipe_module_names.
std::optional<CodeModule> generate_recipe_module(const CodegenContext& context, std::string_view name,
                                                 const ModuleNames& names, const config::RecipeConfig& recipe,
                                                 bool slot_recipe);

// The text of a compound variant's selection: a list is its items joined by "|".
std::string variant_selection_text(const config::VariantSelection& selection);

// base + "--" + the hashed or spelled-out selections, or the compound's own
// class name.
std::string compound_variant_class_name(std::string_view base,
                                        const config::SortedMap<config::VariantSelection>& selections,
                                        const std::optional<std::string>& own, std::string_view separator,
                                        bool hashing);

}  // namespace korvo::codegen
