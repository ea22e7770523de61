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

// ---- The named members of each reader family.

inline Result<SemanticValue<std::string>> read_semantic_value_map_string(const Json& v) { return read_semantic_value<std::string>(v); }
inline Result<SemanticValue<StringOrNumber>> read_semantic_value_map_number(const Json& v) { return read_semantic_value<StringOrNumber>(v); }
inline Result<SemanticValue<FontValue>> read_semantic_value_map_font(const Json& v) { return read_semantic_value<FontValue>(v); }
inline Result<SemanticValue<ShadowValue>> read_semantic_value_map_shadow(const Json& v) { return read_semantic_value<ShadowValue>(v); }
inline Result<SemanticValue<BorderValue>> read_semantic_value_map_border(const Json& v) { return read_semantic_value<BorderValue>(v); }
inline Result<SemanticValue<EasingValue>> read_semantic_value_map_easing(const Json& v) { return read_semantic_value<EasingValue>(v); }
inline Result<SemanticValue<GradientValue>> read_semantic_value_map_gradient(const Json& v) { return read_semantic_value<GradientValue>(v); }
inline Result<SemanticValue<AssetValue>> read_semantic_value_map_asset(const Json& v) { return read_semantic_value<AssetValue>(v); }

inline Result<TokenEntry<std::string>> read_token_entry_string(const Json& v) { return read_token_entry<std::string>(v); }
inline Result<TokenEntry<StringOrNumber>> read_token_entry_number(const Json& v) { return read_token_entry<StringOrNumber>(v); }
inline Result<TokenEntry<FontValue>> read_token_entry_font(const Json& v) { return read_token_entry<FontValue>(v); }
inline Result<TokenEntry<ShadowValue>> read_token_entry_shadow(const Json& v) { return read_token_entry<ShadowValue>(v); }
inline Result<TokenEntry<BorderValue>> read_token_entry_border(const Json& v) { return read_token_entry<BorderValue>(v); }
inline Result<TokenEntry<EasingValue>> read_token_entry_easing(const Json& v) { return read_token_entry<EasingValue>(v); }
inline Result<TokenEntry<GradientValue>> read_token_entry_gradient(const Json& v) { return read_token_entry<GradientValue>(v); }
inline Result<TokenEntry<AssetValue>> read_token_entry_asset(const Json& v) { return read_token_entry<AssetValue>(v); }

inline Result<TokenEntry<SemanticValue<std::string>>> read_semantic_token_entry_string(const Json& v) { return read_token_entry<SemanticValue<std::string>>(v); }
inline Result<TokenEntry<SemanticValue<StringOrNumber>>> read_semantic_token_entry_number(const Json& v) { return read_token_entry<SemanticValue<StringOrNumber>>(v); }
inline Result<TokenEntry<SemanticValue<FontValue>>> read_semantic_token_entry_font(const Json& v) { return read_token_entry<SemanticValue<FontValue>>(v); }
inline Result<TokenEntry<SemanticValue<ShadowValue>>> read_semantic_token_entry_shadow(const Json& v) { return read_token_entry<SemanticValue<ShadowValue>>(v); }
inline Result<TokenEntry<SemanticValue<BorderValue>>> read_semantic_token_entry_border(const Json& v) { return read_token_entry<SemanticValue<BorderValue>>(v); }
inline Result<TokenEntry<SemanticValue<EasingValue>>> read_semantic_token_entry_easing(const Json& v) { return read_token_entry<SemanticValue<EasingValue>>(v); }
inline Result<TokenEntry<SemanticValue<GradientValue>>> read_semantic_token_entry_gradient(const Json& v) { return read_token_entry<SemanticValue<GradientValue>>(v); }
inline Result<TokenEntry<SemanticValue<AssetValue>>> read_semantic_token_entry_asset(const Json& v) { return read_token_entry<SemanticValue<AssetValue>>(v); }

inline Result<TokenMap<std::string>> read_token_map_string(const Json& v) { return read_token_map<std::string>(v); }
inline Result<TokenMap<StringOrNumber>> read_token_map_number(const Json& v) { return read_token_map<StringOrNumber>(v); }
inline Result<TokenMap<FontValue>> read_token_map_font(const Json& v) { return read_token_map<FontValue>(v); }
inline Result<TokenMap<ShadowValue>> read_token_map_shadow(const Json& v) { return read_token_map<ShadowValue>(v); }
inline Result<TokenMap<BorderValue>> read_token_map_border(const Json& v) { return read_token_map<BorderValue>(v); }
inline Result<TokenMap<EasingValue>> read_token_map_easing(const Json& v) { return read_token_map<EasingValue>(v); }
inline Result<TokenMap<GradientValue>> read_token_map_gradient(const Json& v) { return read_token_map<GradientValue>(v); }
inline Result<TokenMap<AssetValue>> read_token_map_asset(const Json& v) { return read_token_map<AssetValue>(v); }

inline Result<TokenMap<SemanticValue<std::string>>> read_semantic_token_map_string(const Json& v) { return read_token_map<SemanticValue<std::string>>(v); }
inline Result<TokenMap<SemanticValue<StringOrNumber>>> read_semantic_token_map_number(const Json& v) { return read_token_map<SemanticValue<StringOrNumber>>(v); }
inline Result<TokenMap<SemanticValue<FontValue>>> read_semantic_token_map_font(const Json& v) { return read_token_map<SemanticValue<FontValue>>(v); }
inline Result<TokenMap<SemanticValue<ShadowValue>>> read_semantic_token_map_shadow(const Json& v) { return read_token_map<SemanticValue<ShadowValue>>(v); }
inline Result<TokenMap<SemanticValue<BorderValue>>> read_semantic_token_map_border(const Json& v) { return read_token_map<SemanticValue<BorderValue>>(v); }
inline Result<TokenMap<SemanticValue<EasingValue>>> read_semantic_token_map_easing(const Json& v) { return read_token_map<SemanticValue<EasingValue>>(v); }
inline Result<TokenMap<SemanticValue<GradientValue>>> read_semantic_token_map_gradient(const Json& v) { return read_token_map<SemanticValue<GradientValue>>(v); }
inline Result<TokenMap<SemanticValue<AssetValue>>> read_semantic_token_map_asset(const Json& v) { return read_token_map<SemanticValue<AssetValue>>(v); }

// The category readers of the string and number categories are the token-map
// readers themselves: a category object reads exactly like a group.
inline Result<TokenMap<std::string>> read_string_tokens(const Json& v) { return read_token_map_string(v); }
inline Result<TokenMap<StringOrNumber>> read_number_tokens(const Json& v) { return read_token_map_number(v); }
inline Result<TokenMap<SemanticValue<std::string>>> read_semantic_string_tokens(const Json& v) { return read_semantic_token_map_string(v); }
inline Result<TokenMap<SemanticValue<StringOrNumber>>> read_semantic_number_tokens(const Json& v) { return read_semantic_token_map_number(v); }

}  // namespace korvo::config
