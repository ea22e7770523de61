// The type data of a design system: what the generated modules and the
// design-system description print, copied out of the compiled system and the
// configuration so that it no longer points into either.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/config/type_data.h"
#include "lib/config/user_config.h"
#include "lib/system/system.h"
#include "lib/tokens/token_names.h"
#include "lib/utility/type_data.h"

namespace korvo::codegen {

struct TypeData {
  // Condition names, breakpoints ("base" first) and containers.
  config::ConditionsView conditions;
  std::vector<std::string> selectors;  // always empty
  std::vector<std::string> arbitrary;  // always empty
  // Empty when the system holds no token dictionary.
  tokens::TokenTypeData tokens;
  std::vector<std::string> keyframe_names;
  // Empty when the system holds no utility registry.
  utility::UtilityTypeData utilities;
  // By name, in byte order.
  config::SortedMap<config::PatternView> patterns;
  config::RecipesView recipes;  // recipes and slot recipes, by name
  bool strict_tokens = false;
  bool strict_property_values = false;
  config::JsxStyleProps jsx_style_props = config::JsxStyleProps::kAll;
};

TypeData type_data(const system::System& system, const config::UserConfig& config);

}  // namespace korvo::codegen
