/*
 * Compiles a configuration into a System and answers lookups on the finished result.
 * compile_config settles the diagnostics and the fingerprint, then leaves the building to
 * system_from_config. The lookups only read the system.
 */
#include "lib/system/system.h"

#include <utility>

#include "lib/config/validate.h"
#include "lib/tracing/tracing.h"

namespace korvo::system {

std::string format_invalid_config(const Diagnostics& diagnostics) {
  std::string text = "Invalid config:";
  for (const Diagnostic& diagnostic : diagnostics) {
    text += "\n- [";
    text += diagnostic.code;
    text += "] ";
    text += diagnostic.message;
  }
  return text;
}

SystemOr<System> compile_config(CompileConfigInput input) {
  KORVO_SPAN(span, tracing::Level::Debug, "config", "compile_config");
  Diagnostics diagnostics =
      input.diagnostics ? std::move(*input.diagnostics) : config::validate_user_config(input.config);
  // In error mode a single finding, even a warning, ends the build before anything is compiled. In
  // other modes the findings travel on with the system.
  if (input.config.validation == config::ValidationMode::kError && !diagnostics.empty()) {
    return SystemError::config(format_invalid_config(diagnostics));
  }
  SharedText fingerprint = config_fingerprint(input.config);
  return system_from_config(input.config, std::move(input.tokens), std::move(fingerprint), std::move(diagnostics));
}

// The pointer leads into the map of the system itself, so it must not outlive that system. An
// unknown name gives nullptr.
const ViewTransitionRecord* find_view_transition(const System& system, std::string_view name) {
  const auto it = system.view_transitions.find(name);
  return it == system.view_transitions.end() ? nullptr : &it->second;
}

const PositionTryRecord* find_position_try(const System& system, std::string_view name) {
  const auto it = system.position_try.find(name);
  return it == system.position_try.end() ? nullptr : &it->second;
}

absl::flat_hash_set<std::string_view> match_recipe_class_names(const System& system, std::string_view element) {
  const RecipeNames names = match_recipe_names(system.recipe_index, element);
  return recipe_index_entries(system.recipe_index, names);
}

}  // namespace korvo::system
