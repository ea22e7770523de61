// The read-only lookups on an assembled token dictionary.
#include <algorithm>

#include "lib/shared/text.h"
#include "lib/tokens/dictionary.h"

namespace korvo::tokens {

std::optional<uint32_t> DesignTokenDictionary::path_index(std::string_view path) const {
  const auto it = path_index_.find(path);
  if (it == path_index_.end()) return std::nullopt;
  return it->second;
}

// The result points into tokens_, so it holds only while the dictionary lives and that storage
// stays put. Null means the path is not indexed.
const DesignToken* DesignTokenDictionary::token_at_path(std::string_view path) const {
  const auto it = path_index_.find(path);
  return it == path_index_.end() ? nullptr : &tokens_[it->second];
}

const DesignToken* DesignTokenDictionary::token_by_var_ref(std::string_view var_ref) const {
  const auto it = var_index_.find(var_ref);
  return it == var_index_.end() ? nullptr : &tokens_[it->second];
}

// The text is looked up as given; tokens_with_value, in contrast, normalizes its text first.
const DesignToken* DesignTokenDictionary::token_by_css_value(std::string_view css) const {
  const auto it = css_value_index_.find(css);
  return it == css_value_index_.end() ? nullptr : &tokens_[it->second];
}

// Goes through category_slots_ to a position in categories_. Null means the category has no slot,
// which the callers turn into an empty, null or false result.
const CategoryIndex* DesignTokenDictionary::category_index(const TokenCategory& category) const {
  const auto it = category_slots_.find(category);
  return it == category_slots_.end() ? nullptr : &categories_[it->second];
}

// The span views the list in the index record and copies nothing, so it must not outlive the
// dictionary.
std::span<const uint32_t> DesignTokenDictionary::category_token_indices(const TokenCategory& category) const {
  const CategoryIndex* cat = category_index(category);
  return cat == nullptr ? std::span<const uint32_t>() : std::span<const uint32_t>(cat->tokens);
}

std::optional<std::string_view> DesignTokenDictionary::category_key_css(const TokenCategory& category,
                                                                        std::string_view key) const {
  const DesignToken* t = token_by_category_key(category, key);
  if (t == nullptr) return std::nullopt;
  return token_css_text(*t);
}

std::span<const uint32_t> DesignTokenDictionary::condition_token_indices(std::string_view condition) const {
  const auto it = condition_tokens_.find(condition);
  return it == condition_tokens_.end() ? std::span<const uint32_t>() : std::span<const uint32_t>(it->second);
}

bool DesignTokenDictionary::has_conditional_variants(std::string_view path) const {
  return conditional_variants_.contains(path);
}

std::span<const ConditionalVariant> DesignTokenDictionary::conditional_variants(std::string_view path) const {
  const auto it = conditional_variants_.find(path);
  return it == conditional_variants_.end() ? std::span<const ConditionalVariant>()
                                           : std::span<const ConditionalVariant>(it->second);
}

// False covers both a token that is not deprecated and a path that is not indexed.
bool DesignTokenDictionary::token_flag_by_path(std::string_view path) const {
  const DesignToken* t = token_at_path(path);
  return t != nullptr && t->deprecated;
}

// The fallback answers only for a path that is not indexed; a found token gives text even when it
// has no variable. The result is a view and must not outlive the token or the caller's fallback.
std::optional<std::string_view> DesignTokenDictionary::token_var_or_value(
    std::string_view path, std::optional<std::string_view> fallback) const {
  const DesignToken* t = token_at_path(path);
  if (t == nullptr) return fallback;
  // With variants, one literal value would not fit every condition, so the variable is preferred:
  // colors.bg with #fff and a _dark #000 gives var(--colors-bg), while colors.red.500 without
  // variants gives #ef4444.
  if (has_conditional_variants(path)) return t->var_ref.empty() ? t->value.view() : t->var_ref.view();
  return t->value.view();
}

// Returns a variable reference, not a literal value. For a negative token it is that of the
// original, without the sign: spacing.-4 gives var(--spacing-4).
std::optional<std::string_view> DesignTokenDictionary::token_var_following_negative(
    std::string_view path, std::optional<std::string_view> fallback) const {
  const DesignToken* t = token_at_path(path);
  if (t == nullptr) return fallback;
  if (token_flag(*t, kExtIsNegative)) {
    const std::optional<std::string_view> original = token_extension(*t, kExtOriginalPath);
    // An absent original path and one that is not indexed both leave t null. Only one step is
    // followed; the original's own negative flag is not looked at.
    t = original ? token_at_path(*original) : nullptr;
    if (t == nullptr) return fallback;
  }
  if (t->var_ref.empty()) return fallback;
  return t->var_ref.view();
}

bool DesignTokenDictionary::token_is_alias(std::string_view path) const {
  const DesignToken* t = token_at_path(path);
  return t != nullptr && is_alias_token(*t);
}

// Accepts a number or the key of an opacity token. There is no range check, so -5 passes, and no
// trimming, so a leading space fails. For a key, only the token's existence counts, not its value.
bool DesignTokenDictionary::is_opacity_modifier(std::string_view alpha) const {
  if (alpha.empty()) return false;
  if (parse_number_text(alpha)) return true;
  std::string path = "opacity.";
  path.append(alpha);
  return path_index_.contains(path);
}

// Splits at the first slash, so a/b/c has the alpha b/c. Nothing is trimmed, and an empty side
// gives nullopt.
std::optional<std::string> DesignTokenDictionary::resolve_color_opacity_modifier(std::string_view text) const {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view reference = text.substr(0, slash);
  const std::string_view alpha = text.substr(slash + 1);
  if (reference.empty() || alpha.empty()) return std::nullopt;
  const DesignToken* colour_token = token_at_path(reference);
  // A reference that is no token path is taken as a colour literal: red/50 mixes red at 50%.
  const std::string_view colour = colour_token != nullptr ? token_css_text(*colour_token) : reference;
  std::string percent;
  std::string opacity_path = "opacity.";
  opacity_path.append(alpha);
  // The token goes before the literal reading. With opacity.50 holding 0.5, alpha 50 gives 0.5 *
  // 100 = 50%; if it held 0.3, the same alpha would give 30%.
  if (const DesignToken* opacity = token_at_path(opacity_path)) {
    const std::optional<double> n = parse_number_text(opacity->value.view());
    // A token whose value is no number ends the lookup; it does not fall through to the literal
    // reading.
    if (!n) return std::nullopt;
    percent = number_to_string(*n * 100);
    percent.push_back('%');
  } else if (parse_number_text(alpha)) {
    // A literal alpha is already a percentage and is not scaled: 0.5 gives 0.5%, not 50%.
    percent = percent_text(alpha);
  } else {
    return std::nullopt;
  }
  return color_mix_with_opacity(colour, percent);
}

std::vector<const DesignToken*> DesignTokenDictionary::tokens_in_category(const TokenCategory& category) const {
  std::vector<const DesignToken*> out;
  const std::span<const uint32_t> indices = category_token_indices(category);
  out.reserve(indices.size());
  for (const uint32_t i : indices) out.push_back(&tokens_[i]);
  return out;
}

const DesignToken* DesignTokenDictionary::token_by_category_key(std::string_view category_name,
                                                                std::string_view key) const {
  return token_by_category_key(parse_token_category(category_name), key);
}

// The key is the path without its category, such as red.500 in colors. A missing category and a
// missing key both give null.
const DesignToken* DesignTokenDictionary::token_by_category_key(const TokenCategory& category,
                                                                std::string_view key) const {
  const CategoryIndex* cat = category_index(category);
  if (cat == nullptr) return nullptr;
  const auto it = cat->key_index.find(key);
  return it == cat->key_index.end() ? nullptr : &tokens_[it->second];
}

bool DesignTokenDictionary::category_has_alias_tokens(const DesignToken& token) const {
  const CategoryIndex* cat = category_index(token.category);
  return cat != nullptr && cat->has_alias_tokens;
}

// The text is normalized for the category first, so the keys of values must be in that same form
// to be found. The list is returned as a copy, which semantic_tokens_with_same_value filters in
// place.
std::vector<TokenSuggestion> DesignTokenDictionary::tokens_with_value(const TokenCategory& category,
                                                                      std::string_view text) const {
  const CategoryIndex* cat = category_index(category);
  if (cat == nullptr) return {};
  const auto it = cat->values.find(normalize_token_value(category, text));
  return it == cat->values.end() ? std::vector<TokenSuggestion>() : it->second;
}

std::vector<TokenSuggestion> DesignTokenDictionary::semantic_tokens_with_same_value(std::string_view path) const {
  const DesignToken* t = token_at_path(path);
  if (t == nullptr) return {};
  const std::optional<std::string_view> key = token_category_key(t->category, path);
  if (!key) return {};
  std::vector<TokenSuggestion> out = tokens_with_value(t->category, t->value.view());
  // Besides non-semantic tokens, this drops the token asked about, which would otherwise be
  // suggested for its own value.
  std::erase_if(out, [&](const TokenSuggestion& s) { return !s.semantic || s.token.view() == *key; });
  return out;
}

// The pair must match exactly: a path without a variant for this condition gives null, not its
// base token.
const DesignToken* DesignTokenDictionary::token_variant_for_condition(std::string_view path,
                                                                      std::string_view condition) const {
  const auto it = variant_slots_.find(std::pair(path, condition));
  return it == variant_slots_.end() ? nullptr : &tokens_[it->second.index];
}

TokenMatch DesignTokenDictionary::token_match_record(const DesignToken& token,
                                                     std::optional<std::string_view> modifier) const {
  TokenMatch m;
  m.path = token.path.str();
  // colors.red.500 becomes red.500; a path that does not fit its category is kept whole.
  m.category_path = std::string(token_category_key(token.category, token.path.view()).value_or(token.path.view()));
  if (modifier) m.modifier.emplace(*modifier);
  m.category = token.category;
  // Looked up by path, not read from the token passed in, so a token whose path is not indexed
  // counts as not semantic.
  m.semantic = token_is_alias(token.path.view());
  m.semantic_category = category_has_alias_tokens(token);
  return m;
}

// Takes a full path or one relative to the category. The modifier is passed on as text, unchecked:
// "red.500 / 50" in colors gives colors.red.500 with 50, and "red.500/" gives no modifier.
std::optional<TokenMatch> DesignTokenDictionary::parse_token_path_with_alpha(const TokenCategory& category,
                                                                             std::string_view text) const {
  const std::string_view t = trim(text);
  const size_t slash = t.find('/');
  const std::string_view path = trim_end(t.substr(0, slash));
  std::optional<std::string_view> modifier;
  if (slash != std::string_view::npos) {
    const std::string_view m = trim(t.substr(slash + 1));
    if (!m.empty()) modifier = m;
  }
  if (path.empty()) return std::nullopt;
  // The full path is tried first, so colors.fg is found even when the category asked for is
  // spacing; only a miss puts the category name in front.
  const DesignToken* token = token_at_path(path);
  if (token == nullptr) {
    std::string full(token_category_name(category));
    full.push_back('.');
    full.append(path);
    token = token_at_path(full);
  }
  if (token == nullptr) return std::nullopt;
  return token_match_record(*token, modifier);
}

TokenDictionary DesignTokenDictionary::token_values_and_vars() const {
  std::vector<uint32_t> owners;
  owners.reserve(path_index_.size());
  for (const auto& [path, i] : path_index_) owners.push_back(i);
  // Sorting is needed because unique drops only neighbouring repeats; it also fixes the order of
  // the writes below.
  std::sort(owners.begin(), owners.end());
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  TokenDictionary out;
  for (const uint32_t i : owners) {
    const DesignToken& t = tokens_[i];
    // The dereference needs t.path to be indexed, since an unknown path would hand back the
    // nullopt passed as fallback.
    out.values.insert_or_assign(t.path.str(), std::string(*token_var_or_value(t.path.view(), std::nullopt)));
    if (!t.var_ref.empty()) out.vars.insert_or_assign(t.path.str(), t.var_ref.str());
  }
  return out;
}

}  // namespace korvo::tokens
