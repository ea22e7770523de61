// The typed token trees of a theme (token values by shape, entries, groups,
// per-condition semantic values, the 23 categories) and the small multi-form
// values that the configuration shares with them (conditions, JSX specifiers,
// utility values).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/config/ordered_map.h"
#include "lib/shared/json.h"

namespace korvo::config {

// An ordered map of JSON values: the extra keys of a record, a token's
// extensions.
using JsonMap = OrderedMap<Json>;

// A deprecation mark: a flag, or a message.
using Deprecated = std::variant<bool, std::string>;

// ---- Token value shapes. Variant alternatives stand in the order in which
// the reader tries them.

using StringOrNumber = std::variant<std::string, double>;
using FontValue = std::variant<std::string, std::vector<std::string>>;
using EasingValue = std::variant<std::string, std::vector<double>>;

struct Shadow {
  StringOrNumber offset_x;
  StringOrNumber offset_y;
  StringOrNumber blur;
  StringOrNumber spread;
  std::string color;
  std::optional<bool> inset;
  bool operator==(const Shadow&) const = default;
};
using ShadowValue = std::variant<std::string, std::vector<std::string>, Shadow, std::vector<Shadow>>;

// Declared in alphabetical order; the index is the declaration order.
enum class BorderStyle : uint8_t {
  kDashed,
  kDotted,
  kDouble,
  kGroove,
  kHidden,
  kInset,
  kNone,
  kOutset,
  kRidge,
  kSolid,
};
inline constexpr std::array<std::string_view, 10> kBorderStyleNames = {"dashed", "dotted", "double", "groove", "hidden",
                                                                       "inset",  "none",   "outset", "ridge",  "solid"};
inline std::string_view border_style_name(BorderStyle s) { return kBorderStyleNames[static_cast<size_t>(s)]; }

struct Border {
  std::string color;
  StringOrNumber width;
  BorderStyle style = BorderStyle::kSolid;
  bool operator==(const Border&) const = default;
};
using BorderValue = std::variant<std::string, Border>;

struct GradientStop {
  std::string color;
  double position = 0;
  bool operator==(const GradientStop&) const = default;
};
using GradientStops = std::variant<std::vector<std::string>, std::vector<GradientStop>>;

struct Gradient {
  std::string type;
  StringOrNumber placement;
  GradientStops stops;
  bool operator==(const Gradient&) const = default;
};
using GradientValue = std::variant<std::string, Gradient>;

enum class AssetKind : uint8_t { kUrl, kSvg };
inline constexpr std::array<std::string_view, 2> kAssetKindNames = {"url", "svg"};
inline std::string_view asset_kind_name(AssetKind k) { return kAssetKindNames[static_cast<size_t>(k)]; }

struct Asset {
  AssetKind type = AssetKind::kUrl;
  std::string value;
  bool operator==(const Asset&) const = default;
};
using AssetValue = std::variant<std::string, Asset>;

// ---- Semantic values: a plain value, or a value per condition, nested.

template <class T>
struct SemanticValue {
  // Alternative 0: the plain value; 1: condition name -> nested value, in the
  // configuration's order.
  std::variant<T, OrderedMap<SemanticValue<T>>> value;

  bool is_plain() const { return value.index() == 0; }
  const T* plain() const { return std::get_if<0>(&value); }
  const OrderedMap<SemanticValue<T>>* conditions() const { return std::get_if<1>(&value); }
  bool operator==(const SemanticValue&) const = default;
};

// The value type of a plain (non-semantic) token: the shape itself.
template <class T>
using PlainValue = T;

// ---- Token trees.

template <class V>
struct TokenEntry {
  V value{};
  std::optional<std::string> description{};
  std::optional<std::string> type{};
  std::optional<Deprecated> deprecated{};
  std::optional<JsonMap> extensions{};
  bool operator==(const TokenEntry&) const = default;
};

template <class V>
struct TokenNode;

// One category, or one group: name -> node, in the configuration's order.
template <class V>
using TokenMap = OrderedMap<TokenNode<V>>;

template <class V>
struct TokenNode {
  // Alternative 0: a token; 1: a group of further nodes.
  std::variant<TokenEntry<V>, TokenMap<V>> node;

  bool is_entry() const { return node.index() == 0; }
  const TokenEntry<V>* entry() const { return std::get_if<0>(&node); }
  const TokenMap<V>* group() const { return std::get_if<1>(&node); }
  bool operator==(const TokenNode&) const = default;
};

// The 23 named categories, then every further key of the object as a category
// of strings or numbers. `W` wraps each category's value shape: PlainValue for
// `Tokens`, SemanticValue for `SemanticTokens`.
template <template <class> class W>
struct TokenCategories {
  TokenMap<W<std::string>> cursor;
  TokenMap<W<StringOrNumber>> z_index;
  TokenMap<W<StringOrNumber>> opacity;
  TokenMap<W<std::string>> colors;
  TokenMap<W<FontValue>> fonts;
  TokenMap<W<std::string>> font_sizes;
  TokenMap<W<StringOrNumber>> font_weights;
  TokenMap<W<StringOrNumber>> line_heights;
  TokenMap<W<std::string>> letter_spacings;
  TokenMap<W<std::string>> sizes;
  TokenMap<W<ShadowValue>> shadows;
  TokenMap<W<StringOrNumber>> spacing;
  TokenMap<W<std::string>> radii;
  TokenMap<W<BorderValue>> borders;
  TokenMap<W<std::string>> durations;
  TokenMap<W<EasingValue>> easings;
  TokenMap<W<std::string>> animations;
  TokenMap<W<std::string>> blurs;
  TokenMap<W<GradientValue>> gradients;
  TokenMap<W<AssetValue>> assets;
  TokenMap<W<std::string>> border_widths;
  TokenMap<W<std::string>> aspect_ratios;
  TokenMap<W<std::string>> container_names;
  OrderedMap<TokenMap<W<StringOrNumber>>> custom_categories;

  bool operator==(const TokenCategories&) const = default;
};

using Tokens = TokenCategories<PlainValue>;
using SemanticTokens = TokenCategories<SemanticValue>;

// The JSON keys of the 23 named categories, in declaration order.
inline constexpr std::array<std::string_view, 23> kTokenCategoryKeys = {
    "cursor",         "zIndex", "opacity",   "colors",  "fonts",        "fontSizes",    "fontWeights",   "lineHeights",
    "letterSpacings", "sizes",  "shadows",   "spacing", "radii",        "borders",      "durations",     "easings",
    "animations",     "blurs",  "gradients", "assets",  "borderWidths", "aspectRatios", "containerNames"};

// Calls f(key, category_map) for the 23 named categories in declaration order
// (not for custom_categories). `R` is Tokens or SemanticTokens, const or not.
template <class R, class F>
void for_each_category(R& r, F&& f) {
  f(kTokenCategoryKeys[0], r.cursor);
  f(kTokenCategoryKeys[1], r.z_index);
  f(kTokenCategoryKeys[2], r.opacity);
  f(kTokenCategoryKeys[3], r.colors);
  f(kTokenCategoryKeys[4], r.fonts);
  f(kTokenCategoryKeys[5], r.font_sizes);
  f(kTokenCategoryKeys[6], r.font_weights);
  f(kTokenCategoryKeys[7], r.line_heights);
  f(kTokenCategoryKeys[8], r.letter_spacings);
  f(kTokenCategoryKeys[9], r.sizes);
  f(kTokenCategoryKeys[10], r.shadows);
  f(kTokenCategoryKeys[11], r.spacing);
  f(kTokenCategoryKeys[12], r.radii);
  f(kTokenCategoryKeys[13], r.borders);
  f(kTokenCategoryKeys[14], r.durations);
  f(kTokenCategoryKeys[15], r.easings);
  f(kTokenCategoryKeys[16], r.animations);
  f(kTokenCategoryKeys[17], r.blurs);
  f(kTokenCategoryKeys[18], r.gradients);
  f(kTokenCategoryKeys[19], r.assets);
  f(kTokenCategoryKeys[20], r.border_widths);
  f(kTokenCategoryKeys[21], r.aspect_ratios);
  f(kTokenCategoryKeys[22], r.container_names);
}

// ---- Other multi-form values read beside the token trees.

// A condition text, or a block of nested conditions sorted by name.
struct ConditionQuery {
  std::variant<std::string, SortedMap<ConditionQuery>> value;

  const std::string* text() const { return std::get_if<0>(&value); }
  const SortedMap<ConditionQuery>* block() const { return std::get_if<1>(&value); }
  bool operator==(const ConditionQuery&) const = default;
};

struct SerializedRegex {
  std::string kind;
  std::string source;
  std::string flags;
  bool operator==(const SerializedRegex&) const = default;
};

// An exact name, or a regular expression passed from JavaScript.
using JsxSpecifier = std::variant<std::string, SerializedRegex>;

// One text, a list of texts, or a map sorted by key (the map form also holds a
// values callback reference: see js_callback_id).
using UtilityValues = std::variant<std::string, std::vector<std::string>, SortedMap<Json>>;

}  // namespace korvo::config
