// The design-system description ("specs/design-system.json") that tools
// read: token categories and paths, one entry per token value with its theme
// and condition, conditions, themes, styles, recipes and patterns; and the
// pieces of it that other generators share.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/shared/json.h"
#include "lib/system/type_data.h"
#include "lib/tokens/dictionary.h"

namespace korvo::codegen {

Json build_design_system_spec(const config::UserConfig& config, const system::TypeData& type_data,
                              const tokens::DesignTokenDictionary& dictionary);

// Per category that keeps a path, in category-name order: its paths (no
// conditional tokens, no colour-palette entries, each path once).
std::vector<std::pair<std::string, std::vector<std::string>>> category_token_names(
    const tokens::DesignTokenDictionary& dictionary);

// The value of `token` with its variable references replaced by the values
// of the tokens they name, through chains of references; a reference to a
// token already being expanded (the token itself included) stays as written,
// and so does every reference once the text has grown past a bound.
std::string resolve_token_references(const tokens::DesignTokenDictionary& dictionary, const tokens::DesignToken& token);

// {"token", "theme"?, "condition"?, "value", "refs"?} of one token.
Json token_spec_entry(const tokens::DesignToken& token, const config::UserConfig& config,
                      const tokens::DesignTokenDictionary& dictionary,
                      const std::map<std::string_view, bool, std::less<>>& listed);

Json variant_selections_to_json(const config::SortedMap<config::VariantSelection>& selections);
Json variant_selection_list_to_json(const std::vector<config::VariantSelection>& selections);
Json condition_query_to_json(const config::ConditionQuery& query);

}  // namespace korvo::codegen
