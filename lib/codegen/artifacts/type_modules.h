// The bodies of the fixed type modules "types/recipe", "types/pattern" and
// "types/jsx", and of "types/tokens" and "types/register", which print the
// token categories of the design system.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"

namespace korvo::codegen {

std::string recipe_types_body();
std::string pattern_types_body();

// The "types/jsx" body of a framework with its three names filled in
// (component "StyledComponent", factory type "Styled", HTML props
// "HTMLStyledProps" by default); empty for a custom framework.
std::string jsx_types_body(config::JsxFrameworkKind framework, std::string_view component,
                           std::string_view factory_type, std::string_view html_props);

// The preact and solid body: the shared text with a framework preamble.
std::string fill_jsx_template(std::string_view component, std::string_view factory_type, std::string_view html_props,
                              std::string_view preamble);

struct TokenCategoryTypes {
  std::string name;       // "colors"
  std::string type_name;  // "ColorToken"
  std::vector<std::string> tokens;
};

std::string tokens_types_body(std::span<const TokenCategoryTypes> categories, std::span<const std::string> palettes);

// The names "types/register" imports from "./tokens": the five fixed ones and
// the category type names.
std::vector<std::string> register_token_imports(std::span<const TokenCategoryTypes> categories);
std::string register_types_body(std::span<const TokenCategoryTypes> categories,
                                const std::optional<std::string>& design_system);

}  // namespace korvo::codegen
