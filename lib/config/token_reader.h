// Readers of the token trees and of the multi-form values beside them: token
// value shapes, semantic (per-condition) values, token entries and groups,
// condition blocks, JSX specifiers and utility values. Each tries its
// alternatives in a fixed order on the same parsed value; when none fits it
// fails with "data did not match any variant of untagged enum {Name}".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/config/token_tree.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::config {

// ---- Token value shapes.

Result<StringOrNumber> read_string_or_number(const Json& value);
Result<FontValue> read_font_value(const Json& value);
Result<EasingValue> read_easing_value(const Json& value);
Result<Shadow> read_shadow(const Json& value);
Result<ShadowValue> read_shadow_value(const Json& value);
Result<BorderValue> read_border_value(const Json& value);
Result<GradientValue> read_gradient_value(const Json& value);
Result<AssetValue> read_asset_value(const Json& value);
Result<BorderStyle> read_border_style(const Json& value);
Result<AssetKind> read_asset_kind(const Json& value);
Result<GradientStops> read_gradient_stops(const Json& value);
Result<GradientStop> read_gradient_stop(const Json& value);

// Key tables of the object forms: the field's index in declaration order, or
// the last index (6, 3, 5) for a key that names no field.
size_t shadow_field_id(std::string_view key);
size_t gradient_field_id(std::string_view key);
size_t token_entry_field_id(std::string_view key);

// ---- Semantic values, token entries and token maps. `V` is one of the eight
// shapes (std::string, StringOrNumber, FontValue, ShadowValue, BorderValue,
// EasingValue, GradientValue, AssetValue) or SemanticValue of one of them.

template <class T>
Result<SemanticValue<T>> read_semantic_value(const Json& value);
template <class V>
Result<TokenEntry<V>> read_token_entry(const Json& value);
// A category or group object: each member is an entry if it reads as one,
// else a nested group, else the read fails.
template <class V>
Result<TokenMap<V>> read_token_map(const Json& value);

// A block of conditions: each member a condition text or, recursively, a
// nested block; sorted by name.
Result<SortedMap<ConditionQuery>> read_condition_query(const Json& value);

// A name, else a SerializedRegex (object or array of two or three strings).
Result<JsxSpecifier> read_jsx_specifier(const Json& value);

// One text, else a list of texts, else an object sorted by key (values kept as
// given). The caller takes null as "not set" before calling.
Result<UtilityValues> read_utility_values(Json value);

// The id of a values callback: the map form holding "kind": "js-callback" and
// a text "id"; further entries do not matter.
std::optional<std::string> js_callback_id(const UtilityValues& values);

namespace detail {
// The same readers without the nesting check, for callers that have already
// run check_depth over an enclosing value.
template <class V>
Result<TokenMap<V>> read_token_map_unchecked(const Json& value);
Result<SortedMap<ConditionQuery>> read_condition_query_unchecked(const Json& value);
}  // namespace detail

// ---- The named members of each reader family, one set per shape NAME:
// read_semantic_value_map_NAME, read_token_entry_NAME, read_token_map_NAME,
// read_semantic_token_entry_NAME and read_semantic_token_map_NAME, for NAME in
// string, number, font, shadow, border, easing, gradient, asset.

#define KORVO_CONFIG_NAMED_READERS(NAME, T)                                                                           \
  inline Result<SemanticValue<T>> read_semantic_value_map_##NAME(const Json& v) { return read_semantic_value<T>(v); } \
  inline Result<TokenEntry<T>> read_token_entry_##NAME(const Json& v) { return read_token_entry<T>(v); }              \
  inline Result<TokenMap<T>> read_token_map_##NAME(const Json& v) { return read_token_map<T>(v); }                    \
  inline Result<TokenEntry<SemanticValue<T>>> read_semantic_token_entry_##NAME(const Json& v) {                       \
    return read_token_entry<SemanticValue<T>>(v);                                                                     \
  }                                                                                                                   \
  inline Result<TokenMap<SemanticValue<T>>> read_semantic_token_map_##NAME(const Json& v) {                           \
    return read_token_map<SemanticValue<T>>(v);                                                                       \
  }

KORVO_CONFIG_NAMED_READERS(string, std::string)
KORVO_CONFIG_NAMED_READERS(number, StringOrNumber)
KORVO_CONFIG_NAMED_READERS(font, FontValue)
KORVO_CONFIG_NAMED_READERS(shadow, ShadowValue)
KORVO_CONFIG_NAMED_READERS(border, BorderValue)
KORVO_CONFIG_NAMED_READERS(easing, EasingValue)
KORVO_CONFIG_NAMED_READERS(gradient, GradientValue)
KORVO_CONFIG_NAMED_READERS(asset, AssetValue)
#undef KORVO_CONFIG_NAMED_READERS

// The category readers of the string and number categories are the token-map
// readers themselves: a category object reads exactly like a group.
inline Result<TokenMap<std::string>> read_string_tokens(const Json& v) { return read_token_map_string(v); }
inline Result<TokenMap<StringOrNumber>> read_number_tokens(const Json& v) { return read_token_map_number(v); }
inline Result<TokenMap<SemanticValue<std::string>>> read_semantic_string_tokens(const Json& v) {
  return read_semantic_token_map_string(v);
}
inline Result<TokenMap<SemanticValue<StringOrNumber>>> read_semantic_number_tokens(const Json& v) {
  return read_semantic_token_map_number(v);
}

}  // namespace korvo::config
