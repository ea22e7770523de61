/*
 * Reads single JSON values into typed results and words the errors for values that do not fit.
 * Each reader tests the JSON type before extracting, and on a mismatch most return an error built
 * by `invalid_type` or a sibling, which shows the found value through `describe_value`. The
 * optional readers accept null as absent before applying the same test. Walks over whole values
 * use an explicit stack, so deep nesting does not consume the call stack.
 */
#include "lib/config/read_rules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <re2/re2.h>

#include "absl/container/flat_hash_map.h"
#include "lib/shared/limits.h"
#include "lib/shared/utf8.h"

namespace korvo::config {
namespace {

// Characters a string description writes as \u{...}: control, format,
// private-use, separator (other than the space) and unassigned characters, and
// those that extend a grapheme (combining marks and the few other extenders).
const RE2& escaped_character() {
  // Compiled once, on first use, and shared by later calls. The last alternative finds unassigned
  // characters by exclusion: they belong to none of the general categories it names.
  static const RE2 re(
      "[\\p{Cc}\\p{Cf}\\p{Co}\\p{Zl}\\p{Zp}\\p{Zs}\\p{Mn}\\p{Me}"
      "\\x{09BE}\\x{09D7}\\x{0B3E}\\x{0B57}\\x{0BBE}\\x{0BD7}\\x{0CC2}\\x{0CD5}\\x{0CD6}"
      "\\x{0D3E}\\x{0D57}\\x{0DCF}\\x{0DDF}\\x{1B35}\\x{302E}\\x{302F}\\x{FF9E}\\x{FF9F}"
      "\\x{1133E}\\x{11357}\\x{114B0}\\x{114BD}\\x{115AF}\\x{11930}\\x{1D165}"
      "\\x{1D16E}-\\x{1D172}\\x{1F3FB}-\\x{1F3FF}\\x{E0020}-\\x{E007F}]"
      "|[^\\p{L}\\p{M}\\p{N}\\p{P}\\p{S}\\p{Z}\\p{C}]");
  return re;
}

void append_hex_escape(std::string& out, char32_t c) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(c), 16);
  out += "\\u{";
  out.append(buf, end);
  out += '}';
}

}  // namespace

std::string describe_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  absl::flat_hash_map<char32_t, bool> escaped;  // one regex match per distinct character
  size_t i = 0;
  while (i < text.size()) {
    // A malformed byte sequence decodes as, and is shown as, U+FFFD.
    const char32_t c = utf8_decode(text, i);
    // `continue` inside the switch moves on to the next character of the loop; the decode above
    // has already advanced `i`.
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        append_hex_escape(out, c);
      } else {
        out += static_cast<char>(c);
      }
      continue;
    }
    std::string encoded;
    // Encoded again from the decoded character instead of copied from `text`, so malformed input
    // can never put its raw bytes into the message.
    utf8_append(encoded, c);
    auto [it, inserted] = escaped.try_emplace(c, false);
    if (inserted) it->second = RE2::FullMatch(encoded, escaped_character());
    if (it->second) {
      append_hex_escape(out, c);
    } else {
      out += encoded;
    }
  }
  out += '"';
  return out;
}

// Takes the shortest digits that read back as the same double and lays them out anew: plain
// decimals from 1e-5 up to but not including 1e16, exponent form outside. A decimal point or an
// exponent is always present in a finite result, so 1 shows as "1.0" and cannot be mistaken for an
// integer.
std::string describe_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(end - buf));
  std::string out;
  // The sign is set aside so that the code below sees digits only; this also keeps negative zero
  // as "-0.0".
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const size_t e = sci.find('e');
  std::string digits;
  for (char ch : sci.substr(0, e)) {
    if (ch != '.') digits += ch;
  }
  // The text after "e" has a sign and may have a leading zero ("+03"), which `atoi` accepts.
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const double magnitude = std::fabs(value);
  // Zero lies below the lower limit, so it needs its own test to come out as "0.0" and not in
  // exponent form.
  if (magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e16)) {
    const int k = exponent + 1;  // digits before the decimal point
    const int n = static_cast<int>(digits.size());
    // 0.00012 has digits "12" and exponent -4, so k is -3: "0.", three zeros, then "12".
    if (k <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-k), '0');
      out += digits;
    } else if (k >= n) {
      // 1500 has digits "15" and exponent 3, so k is 4: two zeros fill up to the point and ".0"
      // follows.
      out += digits;
      out.append(static_cast<size_t>(k - n), '0');
      out += ".0";
    } else {
      // 12.5 has digits "125" and exponent 1, so k is 2 and the point falls after "12".
      out.append(digits, 0, static_cast<size_t>(k));
      out += '.';
      out.append(digits, static_cast<size_t>(k));
    }
    return out;
  }
  // The exponent is written from the parsed number, without plus sign or padding: "1e16",
  // "1.5e-7".
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'e';
  out += std::to_string(exponent);
  return out;
}

// Arrays, objects and binary values are named by kind alone, so a message does not grow with their
// contents; strings are quoted in full.
std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    // Unsigned and signed integers are read with their own types, so a value above the signed
    // 64-bit range is not shown as negative.
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + describe_float(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + describe_string(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
  }
  return "null";
}

Error invalid_type(const Json& found, std::string_view expected) {
  return Error("invalid type: " + describe_value(found) + ", expected " + std::string(expected));
}

// For a value of an accepted type whose content is wrong, where `invalid_type` is for the wrong
// type altogether.
Error invalid_value(const Json& found, std::string_view expected) {
  return Error("invalid value: " + describe_value(found) + ", expected " + std::string(expected));
}

Error invalid_length(size_t count, std::string_view expected) {
  return Error("invalid length " + std::to_string(count) + ", expected " + std::string(expected));
}

Error missing_field(std::string_view key) { return Error("missing field `" + std::string(key) + "`"); }

Error duplicate_field(std::string_view key) { return Error("duplicate field `" + std::string(key) + "`"); }

// The wording follows the number of names: `a` alone, `a` or `b` for two, and "one of" with a
// comma-separated list for more.
Error unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string text = "unknown variant `" + std::string(name) + "`, expected ";
  auto quoted = [&](std::string_view n) {
    text += '`';
    text += n;
    text += '`';
  };
  if (names.size() == 1) {
    quoted(names[0]);
  } else if (names.size() == 2) {
    quoted(names[0]);
    text += " or ";
    quoted(names[1]);
  } else {
    text += "one of ";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) text += ", ";
      quoted(names[i]);
    }
  }
  return Error(std::move(text));
}

Error untagged(std::string_view name) {
  return Error("data did not match any variant of untagged enum " + std::string(name));
}

Error recursion_limit_exceeded() { return Error("recursion limit exceeded"); }

std::string struct_expectation(std::string_view record) { return "struct " + std::string(record); }

// One element for a record of three fields reads "invalid length 1, expected struct R with 3
// elements", with `record` in place of R.
Error sequence_too_short(std::string_view record, size_t present, size_t fields) {
  return invalid_length(present, "struct " + std::string(record) + " with " + std::to_string(fields) + " elements");
}

Error sequence_too_long(size_t length, size_t fields, SequenceForm form) {
  // The buffered form states how many elements the record takes, as in "expected 3 elements in
  // sequence"; the other form does not mention the field count.
  if (form == SequenceForm::kBuffered) {
    return invalid_length(length, std::to_string(fields) + (fields == 1 ? " element" : " elements") + " in sequence");
  }
  return invalid_length(length, "fewer elements in array");
}

// Depth counts arrays and objects only: the outermost is 1, so [[1]] has depth 2 and a scalar has
// none. A value nested exactly to the limit passes.
Result<void> check_depth(const Json& value) {
  if (!value.is_structured()) return {};
  std::vector<std::pair<const Json*, uint32_t>> stack;
  stack.emplace_back(&value, 1);
  while (!stack.empty()) {
    auto [v, depth] = stack.back();
    stack.pop_back();
    if (depth > kMaxNestingDepth) return recursion_limit_exceeded();
    for (const Json& child : *v) {
      // Scalars are never pushed, so the stack holds containers alone.
      if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
  }
  return {};
}

Result<std::string> read_string(const Json& value) {
  // The test must come first, because `get_ref` does not convert and needs a stored string. The
  // returned string is a copy, independent of `value`.
  if (!value.is_string()) return invalid_type(value, kExpectString);
  return value.get_ref<const std::string&>();
}

Result<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) return invalid_type(value, kExpectBool);
  return value.get<bool>();
}

Result<double> read_f64(const Json& value) {
  // Integers are accepted as well, so 3 reads as 3.0; beyond 2^53 an integer may be rounded.
  if (!value.is_number()) return invalid_type(value, kExpectF64);
  return value.get<double>();
}

Result<std::optional<std::string>> read_optional_string(const Json& value) {
  // Null is a success that holds an empty optional, distinct from the error for a wrong type.
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return invalid_type(value, kExpectString);
  return std::optional<std::string>(value.get_ref<const std::string&>());
}

Result<std::optional<bool>> read_optional_bool(const Json& value) {
  if (value.is_null()) return std::optional<bool>();
  if (!value.is_boolean()) return invalid_type(value, kExpectBool);
  return std::optional<bool>(value.get<bool>());
}

Result<std::vector<std::string>> read_string_list(const Json& value) { return read_list(value, read_string); }

// Works in place on its own copy and replaces each non-finite number with null, as JSON has no
// notation for such numbers. The pointers on the stack stay valid because only scalars are
// overwritten and no container changes size.
Json read_json_value(Json value) {
  std::vector<Json*> stack{&value};
  while (!stack.empty()) {
    Json* v = stack.back();
    stack.pop_back();
    if (v->is_number_float()) {
      if (!std::isfinite(v->get<double>())) *v = nullptr;
    } else if (v->is_structured()) {
      for (Json& child : *v) stack.push_back(&child);
    }
  }
  return value;
}

std::optional<Json> read_optional_json_value(Json value) {
  // Tested before the replacement, so a top-level non-finite number gives a present value that
  // holds null, not an absent one.
  if (value.is_null()) return std::nullopt;
  return read_json_value(std::move(value));
}

Result<Deprecated> read_deprecated(const Json& value) {
  if (value.is_boolean()) return Deprecated(value.get<bool>());
  if (value.is_string()) return Deprecated(value.get_ref<const std::string&>());
  // Reached for null too; `read_deprecated_value` is the variant that takes null as absent.
  return untagged("Deprecated");
}

Result<std::optional<Deprecated>> read_deprecated_value(const Json& value) {
  if (value.is_null()) return std::optional<Deprecated>();
  auto read = read_deprecated(value);
  if (!read.ok()) return std::move(read).error();
  return std::optional<Deprecated>(std::move(read).value());
}

// Accepts "name" or {"name": null} and returns the position in `names`. The key is looked up
// before its value is checked, so an unknown name is reported even when the value beside it is
// wrong as well.
Result<size_t> read_enum_by_name(const Json& value, std::span<const std::string_view> names) {
  auto lookup = [&](const std::string& name) -> Result<size_t> {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return unknown_variant(name, names);
  };
  if (value.is_string()) return lookup(value.get_ref<const std::string&>());
  if (value.is_object()) {
    // This also rejects the empty object, which makes the access through `begin()` below valid.
    if (value.size() != 1) return invalid_value(value, "map with a single key");
    auto it = value.begin();
    auto index = lookup(it.key());
    if (!index.ok()) return index;
    if (!it.value().is_null()) return invalid_type(it.value(), "unit");
    return index;
  }
  return invalid_type(value, "string or map");
}

size_t field_index(std::span<const FieldInfo> fields, std::string_view key) {
  for (size_t i = 0; i < fields.size(); ++i) {
    // An empty alias means the field has none; without that test an empty key would match the
    // first such field.
    if (fields[i].key == key || (!fields[i].alias.empty() && fields[i].alias == key)) return i;
  }
  // No match gives the number of fields, which is not a valid index, so the caller must compare
  // before indexing.
  return fields.size();
}

JsonMap to_extra_map(Entries entries) {
  JsonMap out;
  out.reserve(entries.size());
  // Keeps the order of the entries. `append` does not look for an existing key, so the keys must
  // already be distinct.
  for (auto& [key, value] : entries) out.append(std::move(key), read_json_value(std::move(value)));
  return out;
}

}  // namespace korvo::config
