// The one JSON text reader of the system: configuration, build information and
// module arguments are parsed here into insertion-ordered JSON values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/shared/limits.h"
#include "lib/shared/result.h"

namespace korvo {

using Json = nlohmann::ordered_json;

// Parses exactly one JSON value, optionally surrounded by white space.
// Objects keep their members in text order; a repeated member keeps its first
// place and takes the later value, as JSON.parse does. Arrays and objects
// nested more than `max_depth` levels are refused, so that every later walk
// over the value (dump, copy, comparison) stays within the native stack; the
// parse itself never recurses. The error text names what was wrong and where:
// "<what> at line L column C" (1-based; the column counts UTF-16 units, as
// editors and JavaScript do), e.g. "trailing characters at line 1 column 5"
// or "recursion limit exceeded at line 1 column 1001".
Result<Json> parse_json(std::string_view text, uint32_t max_depth = kMaxNestingDepth);

// Appends a member to a JSON object without the linear key search of
// Json::operator[]; the caller guarantees that `key` is not yet a member.
// A value that is not an object is replaced by an empty object first.
void json_push_member(Json& object, std::string key, Json value);

// Appends the text as a JSON string literal, as JSON.stringify writes it: the
// quotation mark and the backslash escaped, \b \t \n \f \r, other control
// characters as \u00xx, everything else (non-ASCII included) unchanged.
void append_json_string(std::string& out, std::string_view text);
std::string json_quote(std::string_view text);

}  // namespace korvo
