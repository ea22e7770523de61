/*
 * Maps category names to their fixed members, or to custom categories, and cuts the category
 * prefix off token paths.
 */
#include "lib/tokens/category.h"

namespace korvo::tokens {

TokenCategory parse_token_category(std::string_view name) {
  for (size_t i = 0; i < kTokenCategoryNames.size(); ++i) {
    if (kTokenCategoryNames[i] == name) return TokenCategory(static_cast<TokenCategoryId>(i));
  }
  return TokenCategory::custom(std::string(name));
}

std::optional<std::string_view> token_category_key(const TokenCategory& category, std::string_view path) {
  const std::string_view name = token_category_name(category);
  // The length check comes first so that reading the separator stays in range; colorsRed.500 fails
  // on the separator.
  if (path.size() <= name.size() || !path.starts_with(name) || path[name.size()] != '.') return std::nullopt;
  return path.substr(name.size() + 1);
}

}  // namespace korvo::tokens
