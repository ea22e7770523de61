#include "lib/codegen/artifacts/recipe_modules.h"

namespace korvo::codegen {

std::optional<CodeModule> generate_recipe_module(const CodegenContext& context, std::string_view name,
                                                 std::string_view stem, const config::RecipeConfig& recipe,
                                                 bool slot_recipe) {
  return std::nullopt;
}

}  // namespace korvo::codegen
