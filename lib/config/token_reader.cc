#include "lib/config/token_reader.h"

#include <type_traits>
#include <utility>

#include "lib/config/read_rules.h"

namespace korvo::config {
namespace {

// ---- Records of the value shapes, read on a value that the caller may still
// try another alternative on (hence const and the buffered sequence form).

constexpr FieldInfo kShadowFields[] = {{"offsetX", true}, {"offsetY", true}, {"blur", true},
                                       {"spread", true},  {"color", true},   {"inset"}};
Result<void> read_shadow_field(Shadow& s, size_t index, const Json& v) {
  switch (index) {
    case 0: return assign(s.offset_x, read_string_or_number(v));
    case 1: return assign(s.offset_y, read_string_or_number(v));
    case 2: return assign(s.blur, read_string_or_number(v));
    case 3: return assign(s.spread, read_string_or_number(v));
    case 4: return assign(s.color, read_string(v));
    default: return assign(s.inset, read_optional_bool(v));
  }
}
constexpr RecordDef<Shadow, const Json> kShadowDef{"Shadow", kShadowFields, read_shadow_field, SequenceForm::kBuffered};

constexpr FieldInfo kBorderFields[] = {{"color", true}, {"width", true}, {"style", true}};
Result<void> read_border_field(Border& b, size_t index, const Json& v) {
  switch (index) {
    case 0: return assign(b.color, read_string(v));
    case 1: return assign(b.width, read_string_or_number(v));
    default: return assign(b.style, read_border_style(v));
  }
}
constexpr RecordDef<Border, const Json> kBorderDef{"Border", kBorderFields, read_border_field, SequenceForm::kBuffered};

constexpr FieldInfo kAssetFields[] = {{"type", true}, {"value", true}};
Result<void> read_asset_field(Asset& a, size_t index, const Json& v) {
  if (index == 0) return assign(a.type, read_asset_kind(v));
  return assign(a.value, read_string(v));
}
constexpr RecordDef<Asset, const Json> kAssetDef{"Asset", kAssetFields, read_asset_field, SequenceForm::kBuffered};

constexpr FieldInfo kGradientFields[] = {{"type", true}, {"placement", true}, {"stops", true}};
Result<void> read_gradient_field(Gradient& g, size_t index, const Json& v) {
  switch (index) {
    case 0: return assign(g.type, read_string(v));
    case 1: return assign(g.placement, read_string_or_number(v));
    default: return assign(g.stops, read_gradient_stops(v));
  }
}
constexpr RecordDef<Gradient, const Json> kGradientDef{"Gradient", kGradientFields, read_gradient_field,
                                                       SequenceForm::kBuffered};

constexpr FieldInfo kGradientStopFields[] = {{"color", true}, {"position", true}};
Result<void> read_gradient_stop_field(GradientStop& s, size_t index, const Json& v) {
  if (index == 0) return assign(s.color, read_string(v));
  return assign(s.position, read_f64(v));
}
constexpr RecordDef<GradientStop, const Json> kGradientStopDef{"GradientStop", kGradientStopFields,
                                                               read_gradient_stop_field, SequenceForm::kBuffered};

// `flags` may be missing but, when given, must be a text like the others.
constexpr FieldInfo kSerializedRegexFields[] = {{"kind", true}, {"source", true}, {"flags"}};
Result<void> read_serialized_regex_field(SerializedRegex& r, size_t index, const Json& v) {
  switch (index) {
    case 0: return assign(r.kind, read_string(v));
    case 1: return assign(r.source, read_string(v));
    default: return assign(r.flags, read_string(v));
  }
}
constexpr RecordDef<SerializedRegex, const Json> kSerializedRegexDef{
    "SerializedRegex", kSerializedRegexFields, read_serialized_regex_field, SequenceForm::kBuffered};

bool all_strings(const Json& array) {
  for (const Json& e : array) {
    if (!e.is_string()) return false;
  }
  return true;
}

std::vector<std::string> strings_of(const Json& array) {
  std::vector<std::string> out;
  out.reserve(array.size());
  for (const Json& e : array) out.push_back(e.get_ref<const std::string&>());
  return out;
}

// ---- The plain value reader of each shape, chosen by type.

// The shape inside a SemanticValue.
template <class V>
struct SemanticShape {};
template <class T>
struct SemanticShape<SemanticValue<T>> {
  using type = T;
};

template <class T>
Result<SemanticValue<T>> semantic_value(const Json& value);

template <class V>
Result<V> read_value(const Json& v) {
  if constexpr (std::is_same_v<V, std::string>) return read_string(v);
  else if constexpr (std::is_same_v<V, StringOrNumber>) return read_string_or_number(v);
  else if constexpr (std::is_same_v<V, FontValue>) return read_font_value(v);
  else if constexpr (std::is_same_v<V, ShadowValue>) return read_shadow_value(v);
  else if constexpr (std::is_same_v<V, BorderValue>) return read_border_value(v);
  else if constexpr (std::is_same_v<V, EasingValue>) return read_easing_value(v);
  else if constexpr (std::is_same_v<V, GradientValue>) return read_gradient_value(v);
  else if constexpr (std::is_same_v<V, AssetValue>) return read_asset_value(v);
  else return semantic_value<typename SemanticShape<V>::type>(v);
}

// Whether a plain value of the shape can be written as an object (a record);
// for the other shapes an object can only be a condition map, so the plain
// attempt, and the error text it would build and drop, is skipped.
template <class T>
constexpr bool kPlainTakesObject = std::is_same_v<T, ShadowValue> || std::is_same_v<T, BorderValue> ||
                                   std::is_same_v<T, GradientValue> || std::is_same_v<T, AssetValue>;

template <class T>
Result<SemanticValue<T>> semantic_value(const Json& value) {
  if (!value.is_object() || kPlainTakesObject<T>) {
    auto plain = read_value<T>(value);
    if (plain.ok()) return SemanticValue<T>{std::move(plain).value()};
  }
  if (!value.is_object()) return untagged("SemanticValue");
  OrderedMap<SemanticValue<T>> conditions;
  conditions.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto inner = semantic_value<T>(it.value());
    if (!inner.ok()) return untagged("SemanticValue");
    conditions.append(it.key(), std::move(inner).value());
  }
  return SemanticValue<T>{std::move(conditions)};
}

// ---- Token entries and trees.

constexpr FieldInfo kTokenEntryFields[] = {{"value", true}, {"description"}, {"type"}, {"deprecated"}, {"extensions"}};

template <class V>
Result<void> read_token_entry_field(TokenEntry<V>& e, size_t index, const Json& v) {
  switch (index) {
    case 0: return assign(e.value, read_value<V>(v));
    case 1: return assign(e.description, read_optional_string(v));
    case 2: return assign(e.type, read_optional_string(v));
    case 3: return assign(e.deprecated, read_deprecated_value(v));
    default:
      if (v.is_null()) {
        e.extensions.reset();
        return {};
      }
      if (!v.is_object()) return invalid_type(v, kExpectMap);
      e.extensions.emplace();
      e.extensions->reserve(v.size());
      for (auto it = v.begin(); it != v.end(); ++it) e.extensions->append(it.key(), read_json_value(it.value()));
      return {};
  }
}

template <class V>
constexpr RecordDef<TokenEntry<V>, const Json> kTokenEntryDef{"TokenEntry", kTokenEntryFields,
                                                              read_token_entry_field<V>, SequenceForm::kBuffered};

template <class V>
Result<TokenEntry<V>> token_entry(const Json& value) {
  return read_record_as(value, kTokenEntryDef<V>);
}

template <class V>
Result<TokenMap<V>> token_map(const Json& value);

template <class V>
Result<TokenNode<V>> token_node(const Json& value) {
  // An object without `value` can only be a group; skipping the entry attempt
  // there spares building an error text that would be dropped.
  if (!value.is_object() || value.contains("value")) {
    auto entry = token_entry<V>(value);
    if (entry.ok()) return TokenNode<V>{std::move(entry).value()};
  }
  auto group = token_map<V>(value);
  if (group.ok()) return TokenNode<V>{std::move(group).value()};
  return untagged("TokenNode");
}

template <class V>
Result<TokenMap<V>> token_map(const Json& value) {
  if (!value.is_object()) return invalid_type(value, kExpectMap);
  TokenMap<V> out;
  out.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto node = token_node<V>(it.value());
    if (!node.ok()) return std::move(node).error();
    out.append(it.key(), std::move(node).value());
  }
  return out;
}

Result<SortedMap<ConditionQuery>> condition_query(const Json& value) {
  if (!value.is_object()) return invalid_type(value, kExpectMap);
  SortedMap<ConditionQuery> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const Json& v = it.value();
    if (v.is_string()) {
      out.insert_or_assign(it.key(), ConditionQuery{v.get_ref<const std::string&>()});
      continue;
    }
    auto nested = condition_query(v);
    if (!nested.ok()) return untagged("ConditionQuery");
    out.insert_or_assign(it.key(), ConditionQuery{std::move(nested).value()});
  }
  return out;
}

}  // namespace

// ---- Value shapes.

Result<StringOrNumber> read_string_or_number(const Json& value) {
  if (value.is_string()) return StringOrNumber(value.get_ref<const std::string&>());
  if (value.is_number()) return StringOrNumber(value.get<double>());
  return untagged("StringOrNumber");
}

Result<FontValue> read_font_value(const Json& value) {
  if (value.is_string()) return FontValue(value.get_ref<const std::string&>());
  if (value.is_array() && all_strings(value)) return FontValue(strings_of(value));
  return untagged("FontValue");
}

Result<EasingValue> read_easing_value(const Json& value) {
  if (value.is_string()) return EasingValue(value.get_ref<const std::string&>());
  if (value.is_array()) {
    std::vector<double> numbers;
    numbers.reserve(value.size());
    for (const Json& e : value) {
      if (!e.is_number()) return untagged("EasingValue");
      numbers.push_back(e.get<double>());
    }
    return EasingValue(std::move(numbers));
  }
  return untagged("EasingValue");
}

Result<Shadow> read_shadow(const Json& value) { return read_record_as(value, kShadowDef); }

Result<ShadowValue> read_shadow_value(const Json& value) {
  if (value.is_string()) return ShadowValue(value.get_ref<const std::string&>());
  if (value.is_array() && all_strings(value)) return ShadowValue(strings_of(value));
  auto one = read_shadow(value);
  if (one.ok()) return ShadowValue(std::move(one).value());
  if (value.is_array()) {
    std::vector<Shadow> list;
    list.reserve(value.size());
    for (const Json& e : value) {
      auto shadow = read_shadow(e);
      if (!shadow.ok()) return untagged("ShadowValue");
      list.push_back(std::move(shadow).value());
    }
    return ShadowValue(std::move(list));
  }
  return untagged("ShadowValue");
}

Result<BorderValue> read_border_value(const Json& value) {
  if (value.is_string()) return BorderValue(value.get_ref<const std::string&>());
  return record_alternative<BorderValue>(value, kBorderDef, "BorderValue");
}

Result<GradientValue> read_gradient_value(const Json& value) {
  if (value.is_string()) return GradientValue(value.get_ref<const std::string&>());
  return record_alternative<GradientValue>(value, kGradientDef, "GradientValue");
}

Result<AssetValue> read_asset_value(const Json& value) {
  if (value.is_string()) return AssetValue(value.get_ref<const std::string&>());
  return record_alternative<AssetValue>(value, kAssetDef, "AssetValue");
}

Result<BorderStyle> read_border_style(const Json& value) { return read_named<BorderStyle>(value, kBorderStyleNames); }

Result<AssetKind> read_asset_kind(const Json& value) { return read_named<AssetKind>(value, kAssetKindNames); }

Result<GradientStops> read_gradient_stops(const Json& value) {
  if (value.is_array()) {
    if (all_strings(value)) return GradientStops(strings_of(value));
    std::vector<GradientStop> stops;
    stops.reserve(value.size());
    for (const Json& e : value) {
      auto stop = read_gradient_stop(e);
      if (!stop.ok()) return untagged("GradientStops");
      stops.push_back(std::move(stop).value());
    }
    return GradientStops(std::move(stops));
  }
  return untagged("GradientStops");
}

Result<GradientStop> read_gradient_stop(const Json& value) { return read_record_as(value, kGradientStopDef); }

size_t shadow_field_id(std::string_view key) { return field_index(kShadowFields, key); }
size_t gradient_field_id(std::string_view key) { return field_index(kGradientFields, key); }
size_t token_entry_field_id(std::string_view key) { return field_index(kTokenEntryFields, key); }

// ---- Trees, checked once for depth at the public entry.

template <class T>
Result<SemanticValue<T>> read_semantic_value(const Json& value) {
  KORVO_CONFIG_TRY(check_depth(value));
  return semantic_value<T>(value);
}

template <class V>
Result<TokenEntry<V>> read_token_entry(const Json& value) {
  KORVO_CONFIG_TRY(check_depth(value));
  return token_entry<V>(value);
}

template <class V>
Result<TokenMap<V>> read_token_map(const Json& value) {
  KORVO_CONFIG_TRY(check_depth(value));
  return token_map<V>(value);
}

template <class V>
Result<TokenMap<V>> detail::read_token_map_unchecked(const Json& value) {
  return token_map<V>(value);
}

Result<SortedMap<ConditionQuery>> read_condition_query(const Json& value) {
  KORVO_CONFIG_TRY(check_depth(value));
  return condition_query(value);
}

Result<SortedMap<ConditionQuery>> detail::read_condition_query_unchecked(const Json& value) {
  return condition_query(value);
}

#define KORVO_CONFIG_INSTANTIATE(T)                                                              \
  template Result<SemanticValue<T>> read_semantic_value<T>(const Json&);                         \
  template Result<TokenEntry<T>> read_token_entry<T>(const Json&);                               \
  template Result<TokenEntry<SemanticValue<T>>> read_token_entry<SemanticValue<T>>(const Json&); \
  template Result<TokenMap<T>> read_token_map<T>(const Json&);                                   \
  template Result<TokenMap<SemanticValue<T>>> read_token_map<SemanticValue<T>>(const Json&);     \
  template Result<TokenMap<T>> detail::read_token_map_unchecked<T>(const Json&);                 \
  template Result<TokenMap<SemanticValue<T>>> detail::read_token_map_unchecked<SemanticValue<T>>(const Json&);

KORVO_CONFIG_INSTANTIATE(std::string)
KORVO_CONFIG_INSTANTIATE(StringOrNumber)
KORVO_CONFIG_INSTANTIATE(FontValue)
KORVO_CONFIG_INSTANTIATE(ShadowValue)
KORVO_CONFIG_INSTANTIATE(BorderValue)
KORVO_CONFIG_INSTANTIATE(EasingValue)
KORVO_CONFIG_INSTANTIATE(GradientValue)
KORVO_CONFIG_INSTANTIATE(AssetValue)
#undef KORVO_CONFIG_INSTANTIATE

// ---- JSX specifiers and utility values.

Result<JsxSpecifier> read_jsx_specifier(const Json& value) {
  if (value.is_string()) return JsxSpecifier(value.get_ref<const std::string&>());
  return record_alternative<JsxSpecifier>(value, kSerializedRegexDef, "JsxSpecifier");
}

Result<UtilityValues> read_utility_values(Json value) {
  if (value.is_string()) return UtilityValues(std::move(value.get_ref<std::string&>()));
  if (value.is_array() && all_strings(value)) {
    std::vector<std::string> list;
    list.reserve(value.size());
    for (Json& e : value) list.push_back(std::move(e.get_ref<std::string&>()));
    return UtilityValues(std::move(list));
  }
  if (value.is_object()) {
    SortedMap<Json> map;
    for (auto it = value.begin(); it != value.end(); ++it) {
      map.insert_or_assign(it.key(), read_json_value(std::move(it.value())));
    }
    return UtilityValues(std::move(map));
  }
  return untagged("UtilityValues");
}

std::optional<std::string> js_callback_id(const UtilityValues& values) {
  const auto* map = std::get_if<SortedMap<Json>>(&values);
  if (map == nullptr) return std::nullopt;
  auto kind = map->find("kind");
  auto id = map->find("id");
  if (kind == map->end() || id == map->end()) return std::nullopt;
  if (!kind->second.is_string() || kind->second.get_ref<const std::string&>() != "js-callback") return std::nullopt;
  if (!id->second.is_string()) return std::nullopt;
  return id->second.get_ref<const std::string&>();
}

}  // namespace korvo::config
