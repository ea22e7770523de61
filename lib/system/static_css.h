// The configuration's static CSS that belongs to the design system: the
// `staticCss.patterns` entries expanded into sorted atoms, and the recipe
// requests (`staticCss.recipes` and each recipe's own `staticCss`) turned
// into recipe usage, exactly as the same calls in a source file would be.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/system/pattern_table.h"
#include "lib/system/recipe_usage.h"
#include "lib/system/system.h"

namespace korvo::system {

inline constexpr std::string_view kStaticCssPatternUnknown = "static_css_pattern_unknown";
inline constexpr std::string_view kStaticCssPatternMissingTransform = "static_css_pattern_missing_transform";

// The atoms of every listed value of every listed pattern property, sorted.
// A pattern with a transform needs the host; failures of the host are
// appended to the diagnostics and cost only their value.
std::vector<encoder::Atom> static_css_patterns(const System& system, const config::UserConfig& config,
                                               PatternTransformHost* host, Diagnostics& diagnostics);

// The values "*" stands for in a pattern property's rule.
std::vector<std::string> property_all_values(const System& system, const config::PatternPropertyConfig& property);

// Adds the requested recipe usage to `usage`.
void static_css_recipes(const System& system, EncodedRecipes& usage, const config::UserConfig& config);

// An array gives one rule per element, any other value one rule.
std::vector<literal::LiteralValue> rules_from_json(const Json& value);

}  // namespace korvo::system
