// One generated module per recipe and slot recipe: the recipe function with
// its variant metadata and types.
#pragma once

#include <optional>
#include <string_view>

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

// The module of "recipes/{stem}"; none when there is nothing to write. The
// dispatcher has already left out the recipes the overlay owns.
std::optional<CodeModule> generate_recipe_module(const CodegenContext& context, std::string_view name,
                                                 std::string_view stem, const config::RecipeConfig& recipe,
                                                 bool slot_recipe);

}  // namespace korvo::codegen
