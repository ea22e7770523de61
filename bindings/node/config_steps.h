// The configuration steps that `Compiler.fromConfig` and `compile` share, with
// their failure texts: validation, the condition rewrite, reading UserConfig,
// the token dictionary, and then the design system.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "lib/config/user_config.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"
#include "lib/system/system.h"
#include "lib/tokens/from_config.h"

namespace korvo::node {

struct ConfigRead {
  config::UserConfig config;
  Diagnostics diagnostics;  // the validation's findings, in warn mode
  tokens::TokenBuildOutcome tokens;
};

struct ConfigStop {
  std::string message;
  // Set when validation in error mode found problems; `message` is then
  // their "Invalid config:" text.
  std::optional<Diagnostics> validation;
};

// Validates, rewrites array-form conditions in `json` in place, reads
// UserConfig and builds the token dictionary; stops at the first failure.
std::variant<ConfigRead, ConfigStop> read_config(Json& json);

// The design system, with the token build's warnings after the validation's;
// fails with "invalid config: {}".
Result<system::System> compile_system(const config::UserConfig& config, Diagnostics diagnostics,
                                      tokens::TokenBuildOutcome& tokens);

}  // namespace korvo::node
