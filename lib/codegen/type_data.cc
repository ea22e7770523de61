/*
 * Fills one TypeData by running the config views over the configuration and the token and utility
 * readers over the compiled system.
 */
#include "lib/codegen/type_data.h"

#include "lib/tracing/tracing.h"

namespace korvo::codegen {

TypeData type_data(const system::System& system, const config::UserConfig& config) {
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "type_data");
  TypeData out;
  out.conditions = config::view_conditions_data(config);
  // The reader takes a reference, so a null dictionary skips it and leaves the default value; the
  // registry below is handled alike.
  if (system.extractor.token_dictionary) out.tokens = tokens::token_names_by_category(*system.extractor.token_dictionary);
  out.keyframe_names = config::view_keyframe_names(config);
  if (const utility::UtilityRegistry* registry = system.utilities()) out.utilities = utility::utility_type_data(*registry);
  out.patterns = config::view_patterns_data(config);
  out.recipes = config::view_recipes_data(config);
  out.strict_tokens = config.strict_tokens;
  out.strict_property_values = config.strict_property_values;
  // An unset option counts as kAll.
  out.jsx_style_props = config.jsx_style_props.value_or(config::JsxStyleProps::kAll);
  return out;
}

}  // namespace korvo::codegen
