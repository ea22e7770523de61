// Builds the token dictionary of a configuration: theme tokens, breakpoint
// tokens, semantic tokens, theme variants under their conditions, negative
// spacing tokens, colour palettes and resolved references.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/shared/diagnostic.h"
#include "lib/tokens/dictionary.h"
#include "lib/tokens/token.h"

namespace korvo::tokens {

// Borrowed from the configuration for the duration of the build.
struct TokenBuildInput {
  const config::Theme& theme;
  const config::SortedMap<config::ThemeVariant>& themes;
  const config::ColorPaletteOptions& color_palette;
  std::optional<std::string> css_var_prefix;
  bool hash_css_vars = false;
};

struct TokenError {
  std::string message;
  // "Token error: " + message, the text callers show.
  std::string display() const;
  bool operator==(const TokenError&) const = default;
};

// One of three outcomes: an error (and nothing else), no dictionary (the
// theme defines no token), or a dictionary. Warnings come with any of them.
struct TokenBuildOutcome {
  std::optional<TokenError> error;
  std::shared_ptr<const DesignTokenDictionary> dictionary;
  Diagnostics diagnostics;
};

// Two theme variants whose names give one condition (dark and Dark).
inline constexpr std::string_view kThemeConditionConflict = "config_theme_condition_conflict";

TokenBuildOutcome token_dictionary_from_config(const config::UserConfig& config);
// The traced entry point ("load_tokens").
TokenBuildOutcome load_tokens(const TokenBuildInput& input);
TokenBuildOutcome tokens_from_config(const TokenBuildInput& input);

// The token trees of one record, every category in its fixed order; each
// record gets `condition` (plain tokens) or combines it with the conditions
// inside each value (semantic tokens). Fails only on nesting deeper than the
// system's bound.
std::optional<TokenError> read_token_categories(std::vector<DesignToken>& tokens, TokenBuildContext& context,
                                                const config::Tokens& record,
                                                std::optional<std::string_view> condition);
std::optional<TokenError> read_semantic_token_categories(std::vector<DesignToken>& tokens, TokenBuildContext& context,
                                                         const config::SemanticTokens& record,
                                                         std::optional<std::string_view> theme_condition);

}  // namespace korvo::tokens
