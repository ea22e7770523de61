// Checks of the theme's two token trees in the configuration's JSON form:
// tokens without a value, keys with spaces, doubled `value`s, and references
// ("{colors.red}") that name no token, the token itself, or lead back to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "absl/container/btree_map.h"
#include "absl/container/btree_set.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"

namespace korvo::config {

// What both trees hold, keyed by dotted token path.
struct TokenIndex {
  // Every token, and its alias without ".DEFAULT", with its text when the
  // token is a bare string holding "{" and "}" (a reference written without
  // `value`, reported where other tokens refer to it).
  absl::btree_map<std::string, std::optional<std::string>> values;
  // Only tokens that refer to at least one path have an entry.
  absl::btree_map<std::string, absl::btree_set<std::string>> references;
  // The tree ("tokens" or "semanticTokens") each token was last seen in.
  absl::btree_map<std::string, std::string> origins;
};

// Walks one tree (the member `tokens` or `semanticTokens` of `theme`), adds its
// tokens to `index` and reports the problems of each token.
void validate_tokens(const Json& tree, std::string_view tree_name, TokenIndex& index, Diagnostics& diagnostics);

// Follows the references of every token of the index, once both trees are in.
void check_token_references(const TokenIndex& index, Diagnostics& diagnostics);

}  // namespace korvo::config
