/*
 * Builds the helpers module from the configured CSS variable naming; without a configured prefix
 * the naming holds an empty one.
 */
#include "lib/codegen/artifacts/helpers.h"

#include "lib/codegen/artifacts/helpers_file.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

std::optional<CodeModule> print_helpers_file(const config::UserConfig& config) {
  const CssVarNaming naming{css_var_hashing(config), css_var_prefix(config).value_or("")};
  return helper_items_module(helpers_file_items(naming));
}

}  // namespace korvo::codegen
