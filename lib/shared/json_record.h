// Reading typed records out of JSON values that came from outside (stored
// build information, manifest input): a record in object form or in array
// form of its fields, keys matched exactly, unknown keys skipped, and one
// fixed set of error texts naming the first problem found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::json_record {

// What a value is, as the error texts name it: null, boolean `true`,
// integer `-1`, floating point `1.5`, string "a\"b", sequence, map.
std::string kind_text(const Json& value);
// A floating-point number as the texts show it: the shortest text that reads
// back to the same number, with ".0" added to a whole one (4294967296.0).
std::string float_text(double value);

Error invalid_type(const Json& value, std::string_view expected);
Error invalid_length(size_t length, std::string_view expected);
Error missing_field(std::string_view key);
Error duplicate_field(std::string_view key);

inline constexpr std::string_view kFewerElements = "fewer elements in array";

// An unsigned integer of at most 4294967295.
Result<uint32_t> read_u32(const Json& value);
// Null gives none.
Result<std::optional<uint32_t>> read_optional_u32(const Json& value);
Result<bool> read_bool(const Json& value);
Result<std::string> read_string(Json&& value);
// Null gives none.
Result<std::optional<std::string>> read_optional_string(Json&& value);

template <class R>
struct ResultValue;
template <class T>
struct ResultValue<Result<T>> {
  using type = T;
};
template <class Read>
using ReadValue = typename ResultValue<std::invoke_result_t<Read, Json&&>>::type;

// An array read element by element; the first failing element ends it.
template <class Read>
Result<std::vector<ReadValue<Read>>> read_list(Json&& value, Read read) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<ReadValue<Read>> out;
  auto& elements = value.get_ref<Json::array_t&>();
  out.reserve(elements.size());
  for (Json& element : elements) {
    auto item = read(std::move(element));
    if (!item) return std::move(item).error();
    out.push_back(std::move(item).value());
  }
  return out;
}

// Puts a read value into its slot, or hands the reader's error on: the body
// of most field readers.
template <class T>
Result<void> store(Result<T> read, T& slot) {
  if (!read) return std::move(read).error();
  slot = std::move(read).value();
  return {};
}

Result<std::vector<uint32_t>> read_u32_list(Json&& value);
Result<std::vector<std::string>> read_string_list(Json&& value);

struct Field {
  std::string_view key;
  bool required = false;
};

// The shape of one record: its fields in declared order (the order of the
// array form and of missing-key reports), the text "invalid type" expects
// ("struct X") and the text "invalid length" expects when the array form is
// too short ("struct X with N elements").
template <size_t N>
struct RecordShape {
  std::string_view expected;
  std::string_view length_text;
  std::array<Field, N> fields;
};

// Which fields the value held.
template <size_t N>
using FieldsMet = std::array<bool, N>;

// Hands every field the value holds to `read(index, value)`, in the value's
// own order; `read` returns Result<void>, and its first error ends the
// reading. Object form: unknown keys are skipped unlooked-at, a repeated key
// fails, and after the last entry the first required field not met fails.
// Array form: one element per field in order; a required field past the end
// fails with its position, elements beyond the last field fail with their
// count. Any other value fails with its kind.
template <size_t N, class Read>
Result<FieldsMet<N>> read_record(Json&& value, const RecordShape<N>& shape, Read read) {
  FieldsMet<N> met{};
  if (value.is_object()) {
    for (auto& [key, member] : value.get_ref<Json::object_t&>()) {
      size_t i = 0;
      while (i < N && shape.fields[i].key != key) ++i;
      if (i == N) continue;
      if (met[i]) return duplicate_field(shape.fields[i].key);
      met[i] = true;
      Result<void> done = read(i, std::move(member));
      if (!done) return std::move(done).error();
    }
    for (size_t i = 0; i < N; ++i) {
      if (shape.fields[i].required && !met[i]) return missing_field(shape.fields[i].key);
    }
    return met;
  }
  if (value.is_array()) {
    auto& elements = value.get_ref<Json::array_t&>();
    for (size_t i = 0; i < N; ++i) {
      if (i < elements.size()) {
        met[i] = true;
        Result<void> done = read(i, std::move(elements[i]));
        if (!done) return std::move(done).error();
      } else if (shape.fields[i].required) {
        return invalid_length(i, shape.length_text);
      }
    }
    if (elements.size() > N) return invalid_length(elements.size(), kFewerElements);
    return met;
  }
  return invalid_type(value, shape.expected);
}

}  // namespace korvo::json_record
