/*
 * Turns configuration JSON into a compiled System in two steps that run in order. read_config
 * validates, migrates and reads the JSON and builds the token dictionary, returning a ConfigStop
 * at the first step that fails. compile_system then takes that result, joins the validation and
 * token diagnostics, and compiles.
 */
#include "bindings/node/config_steps.h"

#include <iterator>
#include <utility>

#include "lib/config/config_reader.h"
#include "lib/config/validate.h"

namespace korvo::node {

std::variant<ConfigRead, ConfigStop> read_config(Json& json) {
  Diagnostics diagnostics = config::validate_config_value(json);
  // Findings stop the read only in error mode; otherwise they travel on in ConfigRead.
  if (config::validation_mode(json) == config::ValidationMode::kError && !diagnostics.empty()) {
    std::string message = system::format_invalid_config(diagnostics);
    return ConfigStop{std::move(message), std::move(diagnostics)};
  }
  config::migrate_array_conditions(json);

  Result<config::UserConfig> read = config::read_user_config(json);
  if (!read.ok()) {
    std::string message = "invalid config: " + read.error().message;
    // Findings that did not stop the read are added, since they may explain why it failed.
    if (!diagnostics.empty()) message += "\n" + system::format_invalid_config(diagnostics);
    return ConfigStop{std::move(message), std::nullopt};
  }
  ConfigRead out{std::move(read).value(), std::move(diagnostics), {}};
  out.tokens = tokens::token_dictionary_from_config(out.config);
  if (out.tokens.error) return ConfigStop{"invalid token config: " + out.tokens.error->display(), std::nullopt};
  return out;
}

Result<system::System> compile_system(const config::UserConfig& config, Diagnostics diagnostics,
                                      tokens::TokenBuildOutcome& tokens) {
  diagnostics.insert(diagnostics.end(), std::make_move_iterator(tokens.diagnostics.begin()),
                     std::make_move_iterator(tokens.diagnostics.end()));
  // The elements were moved from, so clearing keeps the caller from reading emptied diagnostics.
  tokens.diagnostics.clear();
  system::SystemOr<system::System> compiled =
      system::compile_config(system::CompileConfigInput{config, std::move(diagnostics), tokens.dictionary});
  if (!compiled.ok()) return Error("invalid config: " + compiled.error().display());
  return std::move(compiled).value();
}

}  // namespace korvo::node
