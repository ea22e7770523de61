// The one rule set by which every configuration record is read from JSON: key
// matching, map and sequence forms, unknown keys, defaults, enumerations by
// name, untagged choices, and the exact texts of every read error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/config/ordered_map.h"
#include "lib/config/token_tree.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

// Propagates the error of a Result-returning expression.
#define KORVO_CONFIG_TRY(expr)                     \
  do {                                             \
    auto korvo_try_result_ = (expr);               \
    if (!korvo_try_result_.ok()) {                 \
      return std::move(korvo_try_result_).error(); \
    }                                              \
  } while (0)

namespace korvo::config {

// ---- Error texts.

// How a found value is named inside "invalid type" and "invalid value".
std::string describe_value(const Json& value);
std::string describe_float(double value);
std::string describe_string(std::string_view text);

Error invalid_type(const Json& found, std::string_view expected);
Error invalid_value(const Json& found, std::string_view expected);
Error invalid_length(size_t count, std::string_view expected);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);
Error unknown_variant(std::string_view name, std::span<const std::string_view> names);
// "data did not match any variant of untagged enum {name}"
Error untagged(std::string_view name);
// A value nested deeper than kMaxNestingDepth.
Error recursion_limit_exceeded();

// Expectation texts shared by several readers.
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectBool = "a boolean";
inline constexpr std::string_view kExpectF64 = "f64";
inline constexpr std::string_view kExpectSequence = "a sequence";
inline constexpr std::string_view kExpectMap = "a map";
std::string struct_expectation(std::string_view record);

// ---- Guards.

// Refuses a value whose arrays and objects nest deeper than kMaxNestingDepth,
// walking it without recursion. Every reader that recurses runs it once at its
// public entry, so that no later walk (read, copy, compare) can exhaust the
// native stack.
Result<void> check_depth(const Json& value);

// ---- Plain values. No value is converted between kinds, except that any
// number is taken where a float is expected.

Result<std::string> read_string(const Json& value);
Result<bool> read_bool(const Json& value);
Result<double> read_f64(const Json& value);
// Null gives not set.
Result<std::optional<std::string>> read_optional_string(const Json& value);
Result<std::optional<bool>> read_optional_bool(const Json& value);
Result<std::vector<std::string>> read_string_list(const Json& value);

// Any value, unchanged (a non-finite number, which only a value built by other
// means than parsing can hold, becomes null).
Json read_json_value(Json value);
// Null gives not set; any other value as read_json_value.
std::optional<Json> read_optional_json_value(Json value);

// A flag, else a message; anything else fails with the untagged text.
Result<Deprecated> read_deprecated(const Json& value);
// Null gives not set; otherwise as read_deprecated.
Result<std::optional<Deprecated>> read_deprecated_value(const Json& value);

// An enumeration read by name: a string, or an object whose one entry has the
// name as key and null as value. Returns the index of the name in `names`.
Result<size_t> read_enum_by_name(const Json& value, std::span<const std::string_view> names);

// An enumeration read by name into its enum type (names in declaration order).
template <class E, size_t N>
Result<E> read_named(const Json& value, const std::array<std::string_view, N>& names) {
  auto index = read_enum_by_name(value, names);
  if (!index.ok()) return std::move(index).error();
  return static_cast<E>(*index);
}

// Copies or moves a read value into its field.
template <class T>
Result<void> assign(T& field, Result<T> read) {
  if (!read.ok()) return std::move(read).error();
  field = std::move(read).value();
  return {};
}

// ---- Lists and maps.

template <class T>
struct ResultValue;
template <class T>
struct ResultValue<Result<T>> {
  using type = T;
};
template <class R>
using result_value_t = typename ResultValue<std::remove_cvref_t<R>>::type;

// A JSON array, each element read in order; the first failure ends the read.
template <class J, class F>
auto read_list(J& value, F&& read_element) -> Result<std::vector<result_value_t<decltype(read_element(value))>>> {
  using T = result_value_t<decltype(read_element(value))>;
  if (!value.is_array()) return invalid_type(value, kExpectSequence);
  std::vector<T> out;
  out.reserve(value.size());
  for (auto& element : value) {
    auto read = read_element(element);
    if (!read.ok()) return std::move(read).error();
    out.push_back(std::move(read).value());
  }
  return out;
}

// Null gives not set; anything else goes to the reader.
template <class J, class F>
auto read_optional(J& value, F&& read) -> Result<std::optional<result_value_t<decltype(read(value))>>> {
  using T = result_value_t<decltype(read(value))>;
  if (value.is_null()) return std::optional<T>();
  auto r = read(value);
  if (!r.ok()) return std::move(r).error();
  return std::optional<T>(std::move(r).value());
}

// A JSON object into a map sorted by name; values read in the object's order.
template <class J, class F>
auto read_sorted_map(J& value, F&& read_value) -> Result<SortedMap<result_value_t<decltype(read_value(value))>>> {
  using T = result_value_t<decltype(read_value(value))>;
  if (!value.is_object()) return invalid_type(value, kExpectMap);
  SortedMap<T> out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto read = read_value(it.value());
    if (!read.ok()) return std::move(read).error();
    out.insert_or_assign(it.key(), std::move(read).value());
  }
  return out;
}

// A JSON object into a map in the object's order.
template <class J, class F>
auto read_ordered_map(J& value, F&& read_value) -> Result<OrderedMap<result_value_t<decltype(read_value(value))>>> {
  using T = result_value_t<decltype(read_value(value))>;
  if (!value.is_object()) return invalid_type(value, kExpectMap);
  OrderedMap<T> out;
  out.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto read = read_value(it.value());
    if (!read.ok()) return std::move(read).error();
    out.append(it.key(), std::move(read).value());
  }
  return out;
}

// ---- Records.

struct FieldInfo {
  std::string_view key;
  bool required = false;
  // A second key that fills the same field.
  std::string_view alias = {};
};

// The position of the field that `key` names, or fields.size() for none.
size_t field_index(std::span<const FieldInfo> fields, std::string_view key);

enum class SequenceForm : uint8_t {
  kNone,      // only an object is the record
  kArray,     // an array of the fields in declaration order
  kBuffered,  // the same, tried as an alternative (surplus text differs)
};

// Entries whose keys name no field, set aside in the object's order.
using Entries = std::vector<std::pair<std::string, Json>>;

template <class R, class J>
struct RecordDef {
  std::string_view name;  // "struct {name}" in messages
  std::span<const FieldInfo> fields;
  // Reads the value of field `index` into the record.
  Result<void> (*read_field)(R& record, size_t index, J& value);
  SequenceForm sequence = SequenceForm::kNone;
};

Error sequence_too_short(std::string_view record, size_t present, size_t fields);
Error sequence_too_long(size_t length, size_t fields, SequenceForm form);

// Reads `value` into `out` (which holds the defaults). Unknown keys are moved
// into `aside` when it is given, else skipped unread. Fields given twice,
// required fields missing and the sequence form's lengths are checked here.
template <class R, class J>
Result<void> read_record(J& value, const RecordDef<R, J>& def, R& out, Entries* aside = nullptr) {
  const size_t n = def.fields.size();
  if (value.is_object()) {
    uint64_t seen = 0;
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      const size_t index = field_index(def.fields, key);
      if (index == n) {
        if (aside != nullptr) {
          if constexpr (std::is_const_v<J>) {
            aside->emplace_back(key, it.value());
          } else {
            aside->emplace_back(key, std::move(it.value()));
          }
        }
        continue;
      }
      const uint64_t bit = uint64_t{1} << index;
      if (seen & bit) return duplicate_field(def.fields[index].key);
      seen |= bit;
      KORVO_CONFIG_TRY(def.read_field(out, index, it.value()));
    }
    for (size_t i = 0; i < n; ++i) {
      if (def.fields[i].required && !(seen & (uint64_t{1} << i))) return missing_field(def.fields[i].key);
    }
    return {};
  }
  if (def.sequence != SequenceForm::kNone && value.is_array()) {
    const size_t length = value.size();
    for (size_t i = 0; i < n; ++i) {
      if (i >= length) {
        if (def.fields[i].required) return sequence_too_short(def.name, length, n);
        continue;
      }
      KORVO_CONFIG_TRY(def.read_field(out, i, value[i]));
    }
    if (length > n) return sequence_too_long(length, n, def.sequence);
    return {};
  }
  return invalid_type(value, struct_expectation(def.name));
}

// The record alone, for records whose unknown keys are skipped.
template <class R, class J>
Result<R> read_record_as(J& value, const RecordDef<R, J>& def) {
  R out{};
  KORVO_CONFIG_TRY(read_record(value, def, out));
  return out;
}

// The last alternative of an untagged choice: the record, or the choice's
// own failure text (the record's reason is dropped).
template <class Choice, class R, class J>
Result<Choice> record_alternative(J& value, const RecordDef<R, J>& def, std::string_view choice) {
  auto record = read_record_as(value, def);
  if (record.ok()) return Choice(std::move(record).value());
  return untagged(choice);
}

// Turns set-aside entries into an extra-keys map, in the order met.
JsonMap to_extra_map(Entries entries);

}  // namespace korvo::config
