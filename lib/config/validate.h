// Validation of a configuration in its JSON form, before it is read: every
// problem becomes a warning diagnostic (codes beginning "config_"), in the
// order in which the checks find them; the value is never changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"

namespace korvo::config {

// The member `validation`: "none" and "error" by name, anything else (absent,
// "warn", another text, another kind) is warn.
ValidationMode validation_mode(const Json& config);

// Every check, unless `validation` is "none". Never fails.
Diagnostics validate_config_value(const Json& config);

// Writes the typed configuration back and validates that form; nothing when its
// validation mode is none or when it cannot be written.
Diagnostics validate_user_config(const UserConfig& config);

// Rewrites each array-form condition into nested blocks ending in "@slot":
// at-rules outermost, pseudo-elements innermost. Arrays without strings stay.
void migrate_array_conditions(Json& config);

// The selector rule: a condition text must begin with "@" or contain "&".
void validate_condition_selector(std::string_view selector, Diagnostics& diagnostics);
// A block's keys follow the selector rule; its values are "@slot" or blocks.
void validate_condition_block(const Json& block, Diagnostics& diagnostics);
// Theme names (and those inside `extend`) use only ASCII letters, digits, "-"
// and "_". A null pointer stands for an absent member.
void validate_theme_names(const Json* themes, Diagnostics& diagnostics);

// How a value is shown in a message: a string bare, anything else as compact
// JSON.
std::string config_value_text(const Json& value);
// The texts of an object's member values, in member order.
std::vector<std::string> config_values_to_text(const Json& object);

}  // namespace korvo::config
