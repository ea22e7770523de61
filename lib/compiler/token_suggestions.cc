/*
 * Turns a raw value or a token name into token suggestions by looking it up in the design-token
 * dictionary, and writes a suggestion as JSON. The value lookup goes from property through
 * shorthand to utility to token category, while the name lookup needs the dictionary alone. A
 * system without a dictionary yields an empty list from both lookups.
 */
#include "lib/compiler/token_suggestions.h"

#include "lib/tokens/category.h"
#include "lib/utility/registry.h"

namespace korvo::compiler {

std::vector<tokens::TokenSuggestion> token_suggestions(const system::System& system, std::string_view property,
                                                       std::string_view value) {
  const utility::UtilityRegistry* registry = system.utilities();
  const tokens::DesignTokenDictionary* dictionary = system.extractor.token_dictionary.get();
  if (registry == nullptr || dictionary == nullptr) return {};
  std::string_view name = property;
  // Twice: a shorthand may name another shorthand.
  if (registry->shorthands_enabled)
    name = utility::resolve_shorthand(*registry, utility::resolve_shorthand(*registry, name));
  // With shorthands off, this is the property as written; with them on, a chain of two (a to b, b
  // to c) has ended at c.
  const auto entry = registry->utilities.find(name);
  if (entry == registry->utilities.end() || !entry->second.token_category) return {};
  return dictionary->tokens_with_value(tokens::parse_token_category(*entry->second.token_category), value);
}

std::vector<tokens::TokenSuggestion> semantic_token_suggestions(const system::System& system, std::string_view name) {
  const tokens::DesignTokenDictionary* dictionary = system.extractor.token_dictionary.get();
  if (dictionary == nullptr) return {};
  return dictionary->semantic_tokens_with_same_value(name);
}

Json token_suggestion_json(const tokens::TokenSuggestion& suggestion) {
  Json out = Json::object();
  json_push_member(out, "token", suggestion.token.view());
  json_push_member(out, "semantic", suggestion.semantic);
  json_push_member(out, "conditional", suggestion.conditional);
  return out;
}

}  // namespace korvo::compiler
