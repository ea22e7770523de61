/*
 * Reads single typed values out of JSON and words the errors for those that do not fit. Each
 * reader checks the kind first and returns either the value or an Error, which the optional and
 * list readers pass on unchanged. The error builders rely on kind_text to describe the value
 * found, and that in turn uses float_text for numbers with a fraction or exponent.
 */
#include "lib/shared/json_record.h"

#include <charconv>
#include <cmath>

namespace korvo::json_record {
std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Far longer than either to_chars call below can need: fixed form is used only under 1e16, and
  // the shortest digits number at most 17.
  char buffer[400];
  const double magnitude = std::fabs(value);
  // Plain digits for the numbers people write, an exponent for the others.
  if (magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e16)) {
    // Without a precision argument to_chars writes the shortest digits that read back to the same
    // double. Zero is let in separately because it lies below 1e-5; -0.0 comes out as "-0.0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string out(buffer, end);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
  }
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string out(buffer, end);
  // "1e+21" reads as "1e21" and "2.5e-08" as "2.5e-8".
  size_t at = out.find('e') + 1;
  if (at < out.size() && out[at] == '+') out.erase(at, 1);
  // Steps over the minus sign so that the loop strips only zeros: "1e-07" becomes "1e-7". The loop
  // leaves the last digit in place.
  if (at < out.size() && out[at] == '-') ++at;
  while (at + 1 < out.size() && out[at] == '0') out.erase(at, 1);
  return out;
}

std::string kind_text(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    // Quoting escapes control characters, so a line break in the value cannot split the message.
    case Json::value_t::string: return "string " + json_quote(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "discarded value";
  }
  return "value";
}

// For null and "a string" the text is "invalid type: null, expected a string".
Error invalid_type(const Json& value, std::string_view expected) {
  return Error("invalid type: " + kind_text(value) + ", expected " + std::string(expected));
}

Error invalid_length(size_t length, std::string_view expected) {
  return Error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view key) { return Error("missing field `" + std::string(key) + "`"); }

Error duplicate_field(std::string_view key) { return Error("duplicate field `" + std::string(key) + "`"); }

Result<uint32_t> read_u32(const Json& value) {
  // Must be tested before is_number_integer, which is also true for unsigned numbers: read as
  // int64_t, 18446744073709551615 would be reported as -1.
  if (value.is_number_unsigned()) {
    const uint64_t n = value.get<uint64_t>();
    if (n <= 4294967295u) return static_cast<uint32_t>(n);
    return Error("invalid value: integer `" + std::to_string(n) + "`, expected u32");
  }
  // Signed storage holds negative numbers from parsed text, but also non-negative ones built from
  // a C++ int, so the range is checked at both ends.
  if (value.is_number_integer()) {
    const int64_t n = value.get<int64_t>();
    if (n >= 0 && n <= 4294967295) return static_cast<uint32_t>(n);
    return Error("invalid value: integer `" + std::to_string(n) + "`, expected u32");
  }
  // Floats end here even when whole: 1.0 is refused as floating point `1.0`.
  return invalid_type(value, "u32");
}

Result<std::optional<uint32_t>> read_optional_u32(const Json& value) {
  if (value.is_null()) return std::optional<uint32_t>();
  Result<uint32_t> index = read_u32(value);
  if (!index) return std::move(index).error();
  return std::optional<uint32_t>(*index);
}

Result<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

// Moves the text out, leaving the caller's value with an unspecified string. On a mismatch nothing
// has been moved, so the error can still describe the value.
Result<std::string> read_string(Json&& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return std::move(value.get_ref<std::string&>());
}

Result<std::optional<std::string>> read_optional_string(Json&& value) {
  if (value.is_null()) return std::optional<std::string>();
  Result<std::string> text = read_string(std::move(value));
  if (!text) return std::move(text).error();
  return std::optional<std::string>(std::move(text).value());
}

// For [1,-1,"x"] the error is about -1, and "x" is never read; the text does not give the
// element's position.
Result<std::vector<uint32_t>> read_u32_list(Json&& value) {
  return read_list(std::move(value), [](Json&& element) { return read_u32(element); });
}

Result<std::vector<std::string>> read_string_list(Json&& value) {
  return read_list(std::move(value), [](Json&& element) { return read_string(std::move(element)); });
}

}  // namespace korvo::json_record
