// The token dictionary: every token record of a configuration in build order,
// indexed by path, variable, category and key, condition and normalised value,
// with the colour palettes; built once, then shared read-only, and the
// questions the rest of the compiler asks of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <map>
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/tokens/category.h"
#include "lib/tokens/color_palette.h"
#include "lib/tokens/shared_text.h"
#include "lib/tokens/token.h"

namespace korvo::tokens {

// A token offered for a raw value; its JSON keys are the field names.
struct TokenSuggestion {
  SharedText token;  // the key within the category: red.500
  bool semantic = false;
  bool conditional = false;
  bool operator==(const TokenSuggestion&) const = default;
};

// A token found for a style value, as inspection reports it.
struct TokenMatch {
  std::string path;
  std::string category_path;  // the key within the category, else the whole path
  std::optional<std::string> modifier;
  TokenCategory category = TokenCategoryId::kColors;
  bool semantic = false;
  bool semantic_category = false;
  bool operator==(const TokenMatch&) const = default;
};

// The values and variables of all token paths, as JavaScript receives them.
struct TokenDictionary {
  std::map<std::string, std::string, std::less<>> values;
  std::map<std::string, std::string, std::less<>> vars;
};

// The tokens of one category and what is indexed under it. Views point into
// the dictionary's token texts.
struct CategoryIndex {
  TokenCategory category = TokenCategoryId::kColors;
  std::vector<uint32_t> tokens;                               // in token order
  absl::flat_hash_map<std::string_view, uint32_t> key_index;  // key -> token
  // Normalised resolved value -> the tokens that have it, sorted.
  absl::flat_hash_map<std::string, std::vector<TokenSuggestion>> values;
  bool has_alias_tokens = false;
};

struct ConditionalVariant {
  std::string_view condition;
  uint32_t index = 0;
};

class DesignTokenDictionary {
 public:
  DesignTokenDictionary() = default;
  DesignTokenDictionary(DesignTokenDictionary&&) = default;
  DesignTokenDictionary& operator=(DesignTokenDictionary&&) = default;
  DesignTokenDictionary(const DesignTokenDictionary&) = delete;
  DesignTokenDictionary& operator=(const DesignTokenDictionary&) = delete;

  // ---- The records and indexes.

  std::span<const DesignToken> tokens() const { return tokens_; }
  // Every distinct condition, in order of first appearance.
  std::span<const SharedText> conditions() const { return conditions_; }
  // Paths of deprecated tokens in token order, once per such token.
  std::span<const SharedText> deprecated_paths() const { return deprecated_paths_; }
  const ColorPalettes& color_palettes() const { return color_palettes_; }
  // Categories in order of their first token.
  std::span<const CategoryIndex> categories() const { return categories_; }

  std::optional<uint32_t> path_index(std::string_view path) const;
  // The token that owns the path: the last one without a condition, else the
  // first with one.
  const DesignToken* token_at_path(std::string_view path) const;
  const DesignToken* token_by_var_ref(std::string_view var_ref) const;
  // The token whose CSS text (var() or a negative's calc()) this is.
  const DesignToken* token_by_css_value(std::string_view css) const;
  const CategoryIndex* category_index(const TokenCategory& category) const;
  std::span<const uint32_t> category_token_indices(const TokenCategory& category) const;
  std::optional<std::string_view> category_key_css(const TokenCategory& category, std::string_view key) const;
  std::span<const uint32_t> condition_token_indices(std::string_view condition) const;
  bool has_conditional_variants(std::string_view path) const;
  // The path's (condition, token) pairs, in order of first appearance.
  std::span<const ConditionalVariant> conditional_variants(std::string_view path) const;

  // ---- Queries: nothing held gives the fallback, nothing, false or empty.

  bool token_flag_by_path(std::string_view path) const;
  // The var() of a path that changes with a condition, else its value.
  std::optional<std::string_view> token_var_or_value(std::string_view path,
                                                     std::optional<std::string_view> fallback) const;
  // The var() of the path, or of its source when the token is negative.
  std::optional<std::string_view> token_var_following_negative(std::string_view path,
                                                               std::optional<std::string_view> fallback) const;
  bool token_is_alias(std::string_view path) const;
  bool is_opacity_modifier(std::string_view alpha) const;
  // "colors.red.500/50" gives color-mix(in oklab, var(--colors-red-500) 50%, transparent).
  std::optional<std::string> resolve_color_opacity_modifier(std::string_view text) const;
  std::vector<const DesignToken*> tokens_in_category(const TokenCategory& category) const;
  const DesignToken* token_by_category_key(std::string_view category_name, std::string_view key) const;
  const DesignToken* token_by_category_key(const TokenCategory& category, std::string_view key) const;
  bool category_has_alias_tokens(const DesignToken& token) const;
  std::vector<TokenSuggestion> tokens_with_value(const TokenCategory& category, std::string_view text) const;
  std::vector<TokenSuggestion> semantic_tokens_with_same_value(std::string_view path) const;
  const DesignToken* token_variant_for_condition(std::string_view path, std::string_view condition) const;
  TokenMatch token_match_record(const DesignToken& token, std::optional<std::string_view> modifier) const;
  std::optional<TokenMatch> parse_token_path_with_alpha(const TokenCategory& category, std::string_view text) const;
  TokenDictionary token_values_and_vars() const;

 private:
  friend DesignTokenDictionary assemble_token_dictionary(std::vector<DesignToken> tokens,
                                                         std::optional<ColorPalettes> palettes);
  struct VariantSlot {
    uint32_t index = 0;
    uint32_t slot = 0;
  };

  CategoryIndex& category_slot(const TokenCategory& category);

  std::vector<DesignToken> tokens_;
  std::vector<SharedText> conditions_;
  std::vector<SharedText> deprecated_paths_;
  absl::flat_hash_map<std::string_view, uint32_t> path_index_;
  absl::flat_hash_map<std::string_view, uint32_t> var_index_;
  absl::flat_hash_map<std::string_view, uint32_t> css_value_index_;
  std::vector<CategoryIndex> categories_;
  absl::flat_hash_map<TokenCategory, uint32_t> category_slots_;
  absl::flat_hash_map<std::string_view, std::vector<uint32_t>> condition_tokens_;
  absl::flat_hash_map<std::string_view, std::vector<ConditionalVariant>> conditional_variants_;
  absl::flat_hash_map<std::pair<std::string_view, std::string_view>, VariantSlot> variant_slots_;
  ColorPalettes color_palettes_;
};

// Indexes the records (kept unchanged, in order). Without palettes, they are
// derived from the virtual colorPalette tokens. Never fails.
DesignTokenDictionary assemble_token_dictionary(std::vector<DesignToken> tokens, std::optional<ColorPalettes> palettes);

// A text that is one reference in braces, trimmed: "{colors.red.500}" gives
// "colors.red.500"; "{}" and "{a{b}" are none.
std::optional<std::string_view> single_reference(std::string_view text);

// An alias: a token whose value as written was one reference. Negative
// tokens never are, whatever they copied from their source.
bool is_alias_token(const DesignToken& token);

}  // namespace korvo::tokens
