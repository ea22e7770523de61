// Token categories: the 24 fixed theme groups (colors ... breakpoints) and any
// other name, parsed from and named by their texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace korvo::tokens {

// The numbers are the declaration order; kCustom carries its own name.
enum class TokenCategoryId : uint8_t {
  kColors = 0,
  kSizes = 1,
  kSpacing = 2,
  kFontSizes = 3,
  kFonts = 4,
  kLineHeights = 5,
  kLetterSpacings = 6,
  kFontWeights = 7,
  kRadii = 8,
  kShadows = 9,
  kBorderWidths = 10,
  kBorders = 11,
  kEasings = 12,
  kDurations = 13,
  kTransitions = 14,
  kGradients = 15,
  kOpacity = 16,
  kZIndex = 17,
  kAssets = 18,
  kCursor = 19,
  kAspectRatios = 20,
  kAnimations = 21,
  kBlurs = 22,
  kBreakpoints = 23,
  kCustom = 24,
};

inline constexpr std::array<std::string_view, 24> kTokenCategoryNames = {
    "colors",  "sizes",   "spacing",      "fontSizes", "fonts",        "lineHeights", "letterSpacings", "fontWeights",
    "radii",   "shadows", "borderWidths", "borders",   "easings",      "durations",   "transitions",    "gradients",
    "opacity", "zIndex",  "assets",       "cursor",    "aspectRatios", "animations",  "blurs",          "breakpoints"};

class TokenCategory {
 public:
  constexpr TokenCategory(TokenCategoryId id) : id_(id) {}  // NOLINT: a fixed member
  // A category outside the fixed 24, even when `name` spells one of them.
  static TokenCategory custom(std::string name) {
    TokenCategory c(TokenCategoryId::kCustom);
    c.custom_name_ = std::move(name);
    return c;
  }

  TokenCategoryId id() const { return id_; }
  bool is_custom() const { return id_ == TokenCategoryId::kCustom; }
  bool is(TokenCategoryId id) const { return id_ == id; }

  friend bool operator==(const TokenCategory& a, const TokenCategory& b) {
    return a.id_ == b.id_ && a.custom_name_ == b.custom_name_;
  }
  template <typename H>
  friend H AbslHashValue(H h, const TokenCategory& c) {
    return H::combine(std::move(h), c.id_, c.custom_name_);
  }

 private:
  friend std::string_view token_category_name(const TokenCategory& category);
  TokenCategoryId id_;
  std::string custom_name_;  // empty for the fixed members
};

// The fixed member of exactly that name (case-sensitive, untrimmed), else a
// custom category holding a copy of the text.
TokenCategory parse_token_category(std::string_view name);

inline std::string_view token_category_name(const TokenCategory& category) {
  return category.is_custom() ? std::string_view(category.custom_name_)
                              : kTokenCategoryNames[static_cast<size_t>(category.id_)];
}

// The key of a path within the category: "colors.red.500" gives "red.500".
// None unless the path begins with the category's name and a ".". Borrows
// from `path`.
std::optional<std::string_view> token_category_key(const TokenCategory& category, std::string_view path);

}  // namespace korvo::tokens
