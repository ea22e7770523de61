// The configuration's static CSS as far as the stylesheet computes it: the atoms of
// `staticCss.css`, and the checks of `staticCss.css` and `staticCss.recipes` against
// utilities, known properties, tokens and recipes, as `static_css_` diagnostics.
#pragma once

#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/registry.h"

namespace korvo::stylesheet {

// More wildcard values than this are reported (as information) before they are added.
inline constexpr size_t kLargeWildcard = 250;

// The atoms sorted by property; diagnostics appended in the order found.
std::vector<encoder::Atom> expand_static_css(const config::UserConfig& config, const utility::UtilityRegistry& registry,
                                             const tokens::DesignTokenDictionary* tokens, Diagnostics& diagnostics);

// The variant value names a recipe rule member gives: a text, the texts of an array,
// or those of an object's members other than "base", "conditions" and "responsive".
std::vector<std::string_view> rule_value_strings(const Json& value);

}  // namespace korvo::stylesheet
