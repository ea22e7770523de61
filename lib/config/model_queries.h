// The questions that later stages ask of a read configuration: condition names
// and tests, breakpoint, container and theme conditions, scan excludes and the
// cascade layer names. All are pure reads.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/shared/json.h"

namespace korvo::config {

// The folder of the generated code: `outdir`, or the default when it is empty.
std::string_view output_folder(const UserConfig& config);

// The configured excludes, then "{outdir}/**" unless one of them already
// covers the output folder, then "**/*.d.ts" unless present.
std::vector<std::string> scan_exclude_globs(const UserConfig& config);

// "base", "_{condition}", "_theme{Theme}" and every breakpoint and container
// condition name: ascending bytes, each once. As long as the square of the
// breakpoints: for code that writes every name out.
std::vector<std::string> condition_names(const UserConfig& config);
// The same names as a set that answers breakpoint ranges without listing them.
ConditionNameSet condition_name_set(const UserConfig& config);

// "base", any key beginning with "@" or "_" or holding "&", and the
// breakpoint and container condition names.
bool is_condition_key(const UserConfig& config, std::string_view key);

// The at-rule text of a breakpoint ("@media ...") or container ("@container
// ...") condition.
std::optional<std::string> breakpoint_condition_value(const UserConfig& config, std::string_view name);
std::optional<std::string> container_condition_value(const UserConfig& config, std::string_view name);

// The theme that "_theme{Name}" selects: the first theme, by name, whose
// name with its first character upper-cased is {Name}. Lives as long as
// `config`.
std::optional<std::string_view> theme_of_condition(const UserConfig& config, std::string_view key);

// The first character upper-cased by the full Unicode mapping (ß gives SS).
std::string capitalize_first(std::string_view text);

// Without leading "./" and trailing "/" (repeatedly); may be empty.
std::string trim_outdir(std::string_view outdir);

// Whether CSS accepts `name` as a cascade layer name: identifiers (no
// escapes, no CSS-wide keyword) joined by ".".
bool is_css_layer_name(std::string_view name);
// The names every layer is written, listed and matched with, in the order
// reset, base, tokens, recipes, utilities: the configured name, or the
// layer's own name where CSS would not take the configured one (so a name
// can never open a comment or a rule). Views into `layers` or static text.
std::array<std::string_view, 5> effective_layer_names(const CascadeLayers& layers);
// `effective_layer_names` as texts.
std::vector<std::string> cascade_layer_names(const CascadeLayers& layers);
// The nested layers of the recipes layer: "{recipes}.base", ".slots",
// ".variants", ".compound_variants".
std::vector<std::string> recipe_layer_names(const CascadeLayers& layers);

// The texts of the string elements of a JSON array, in order; other elements
// (and a value that is no array) give nothing.
std::vector<std::string> collect_string_entries(const Json& values);

}  // namespace korvo::config
