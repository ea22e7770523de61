// Which tokens could stand for a raw value written for a property, and for
// the value of a token: the suggestions editor tooling offers.
#pragma once

#include <string_view>
#include <vector>

#include "lib/shared/json.h"
#include "lib/system/system.h"
#include "lib/tokens/dictionary.h"

namespace korvo::compiler {

// The tokens of the category of the property's utility whose value equals
// `value` once both are normalised, in the dictionary's order; empty when the
// property has no utility with a category or there are no tokens.
std::vector<tokens::TokenSuggestion> token_suggestions(const system::System& system, std::string_view property,
                                                       std::string_view value);

// The semantic tokens that share the value of the token named in full
// ("colors.red"), the token itself left out.
std::vector<tokens::TokenSuggestion> semantic_token_suggestions(const system::System& system, std::string_view name);

// {token, semantic, conditional}.
Json token_suggestion_json(const tokens::TokenSuggestion& suggestion);

}  // namespace korvo::compiler
