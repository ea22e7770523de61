// The type data of a compiled design system: the names and value shapes that
// generated declarations and the design-system description print from,
// copied out of the configuration, the token dictionary and the utility
// registry so that nothing in it points back into them.
#pragma once

#include <string>
#include <vector>

#include "lib/config/type_data.h"
#include "lib/config/user_config.h"
#include "lib/system/system.h"
#include "lib/tokens/token_names.h"
#include "lib/utility/type_data.h"

namespace korvo::system {

// Every map is in ascending byte order of its keys.
struct TypeData {
  config::ConditionsView conditions;
  std::vector<std::string> selectors;  // always empty
  std::vector<std::string> arbitrary;  // always empty
  tokens::TokenTypeData tokens;        // empty without a token dictionary
  std::vector<std::string> keyframe_names;
  utility::UtilityTypeData utilities;  // empty without a utility registry
  config::SortedMap<config::PatternView> patterns;
  config::RecipesView recipes;  // recipes and slot recipes
  bool strict_tokens = false;
  bool strict_property_values = false;
  config::JsxStyleProps jsx_style_props = config::JsxStyleProps::kAll;
};

TypeData type_data(const System& system, const config::UserConfig& config);

}  // namespace korvo::system
