/*
 * Converts native results to JavaScript values. Small objects of fixed shape are built with direct
 * N-API calls, while nested records are written into one JSON text and parsed in a single step,
 * which avoids a native call per property. Large string lists, manifests and parse results go
 * through JavaScript helpers held in the environment's EnvData, with a plain route for when a
 * helper is absent. EnvData also keeps the paths of the last parse and the last manifest, so a
 * later manifest can reuse their strings and entries.
 */
#include "bindings/node/to_js.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "bindings/node/env_data.h"
#include "bindings/node/from_js.h"
#include "bindings/node/json_text.h"
#include "lib/literal/literal_value.h"

namespace korvo::node {
namespace {

// Supplies the common start of the text, so callers pass only the noun: "a string" gives "Failed
// to create a string".
JsError create_failed(napi_env env, napi_status status, std::string_view what) {
  return napi_failure(env, status, "Failed to create " + std::string(what));
}

// Clamps instead of wrapping: 4294967300 becomes 4294967295, where a bare cast would give 4.
uint32_t saturate_u32(size_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

JsResult<napi_value> span_object(napi_env env, uint32_t start, uint32_t end) {
  KORVO_JS_ASSIGN(napi_value start_value, u32_to_js(env, start));
  KORVO_JS_ASSIGN(napi_value end_value, u32_to_js(env, end));
  return ObjectBuilder(env).add("start", start_value).add("end", end_value).build();
}

// This and the other write_ functions add exactly one JSON value at the writer's current place, so
// the caller must have opened an array or written a key first. The order of the keys becomes the
// property order in JavaScript.
void write_position(JsonText& out, const SourceLocation& location) {
  out.begin_object();
  out.key("line").number(location.line);
  out.key("column").number(location.column);
  out.end_object();
}

void write_location(JsonText& out, const SourceRange& range) {
  out.begin_object();
  write_position(out.key("start"), range.start);
  write_position(out.key("end"), range.end);
  out.end_object();
}

void write_strings(JsonText& out, std::span<const std::string> texts) {
  out.begin_array();
  for (const std::string& text : texts) out.string(text);
  out.end_array();
}

// Takes scalars only. Arrays and objects are sent another way by json_value_to_js; should one
// arrive here it becomes null, as does binary data.
JsResult<napi_value> json_scalar_to_js(napi_env env, const Json& value) {
  napi_value out = nullptr;
  napi_status status = napi_ok;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: status = napi_get_null(env, &out); break;
    case Json::value_t::boolean: status = napi_get_boolean(env, value.get<bool>(), &out); break;
    // A JavaScript number is a double, so integers beyond 2^53 in magnitude may be rounded here
    // and in the unsigned case below.
    case Json::value_t::number_integer: status = napi_create_int64(env, value.get<int64_t>(), &out); break;
    case Json::value_t::number_unsigned:
      // Goes through double because a value above the int64 maximum would turn negative in
      // napi_create_int64.
      status = napi_create_double(env, static_cast<double>(value.get<uint64_t>()), &out);
      break;
    case Json::value_t::number_float: status = napi_create_double(env, value.get<double>(), &out); break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return string_to_js(env, text);
    }
    case Json::value_t::binary:
    case Json::value_t::array:
    case Json::value_t::object: status = napi_get_null(env, &out); break;
  }
  if (status != napi_ok) return create_failed(env, status, "a JSON value");
  return out;
}

// Absent optional fields are left out, not written as null, so JavaScript reads them as undefined.
// write_diagnostic does the same.
void write_label(JsonText& out, const DiagnosticLabel& label) {
  out.begin_object();
  if (label.message) out.key("message").string(*label.message);
  if (label.span) out.key("span").range(label.span->start, label.span->end);
  if (label.location) write_location(out.key("location"), *label.location);
  out.end_object();
}

void write_diagnostic(JsonText& out, const Diagnostic& diagnostic) {
  out.begin_object();
  out.key("code").string(diagnostic.code);
  out.key("message").string(diagnostic.message);
  out.key("severity").string(severity_text(diagnostic.severity));
  if (diagnostic.file) out.key("file").string(*diagnostic.file);
  if (diagnostic.category) out.key("category").string(*diagnostic.category);
  if (diagnostic.span) out.key("span").range(diagnostic.span->start, diagnostic.span->end);
  if (diagnostic.location) write_location(out.key("location"), *diagnostic.location);
  if (diagnostic.labels) {
    out.key("labels").begin_array();
    for (const DiagnosticLabel& label : *diagnostic.labels) write_label(out, label);
    out.end_array();
  }
  if (diagnostic.help) write_strings(out.key("help"), *diagnostic.help);
  out.end_object();
}

void write_call(JsonText& out, const extractor::ExtractedCall& call) {
  out.begin_object();
  out.key("category").string(extractor::match_category_name(call.category));
  out.key("name").string(call.name);
  out.key("alias").string(call.alias);
  out.key("data").begin_array();
  // An argument without a value still gets an element, holding only its kind, so that positions
  // match the call: for (unknown, 1) the value 1 stays at index 1.
  for (const std::optional<literal::LiteralValue>& arg : call.args) {
    out.begin_object();
    if (arg) {
      out.key("kind").string(extractor::extracted_arg_kind_name(extractor::ExtractedArgKind::Value));
      out.key("value").json(literal::literal_to_json_value(*arg));
    } else {
      out.key("kind").string(extractor::extracted_arg_kind_name(extractor::ExtractedArgKind::Missing));
    }
    out.end_object();
  }
  out.end_array();
  out.key("span").range(call.start, call.end);
  out.end_object();
}

void write_jsx(JsonText& out, const extractor::ExtractedJsx& jsx) {
  out.begin_object();
  out.key("category").string(extractor::match_category_name(jsx.category));
  out.key("kind").string(extractor::jsx_kind_name(jsx.kind));
  out.key("name").string(jsx.name);
  out.key("alias").string(jsx.alias);
  out.key("data").json(literal::literal_to_json_value(jsx.data));
  out.key("span").range(jsx.span.start, jsx.span.end);
  out.end_object();
}

void write_specifier(JsonText& out, const extractor::ImportSpecifier& specifier) {
  out.begin_object();
  out.key("kind").string(extractor::import_specifier_kind_name(specifier.kind));
  out.key("imported").string(specifier.imported);
  out.key("local").string(specifier.local);
  out.key("typeOnly").boolean(specifier.type_only);
  out.key("span").range(specifier.span.start, specifier.span.end);
  out.end_object();
}

void write_import(JsonText& out, const extractor::ImportRecord& record) {
  out.begin_object();
  out.key("module").string(record.module);
  out.key("kind").string(extractor::import_kind_name(record.kind));
  out.key("typeOnly").boolean(record.type_only);
  out.key("specifiers").begin_array();
  for (const extractor::ImportSpecifier& specifier : record.specifiers) write_specifier(out, specifier);
  out.end_array();
  out.key("span").range(record.span.start, record.span.end);
  out.end_object();
}

void write_matched(JsonText& out, const extractor::MatchedImport& matched) {
  out.begin_object();
  out.key("category").string(extractor::match_category_name(matched.category));
  out.key("module").string(matched.module);
  out.key("name").string(matched.name);
  out.key("alias").string(matched.alias);
  out.key("kind").string(extractor::import_specifier_kind_name(matched.kind));
  out.end_object();
}

// The hash is sent as text because a 64-bit number does not fit a JavaScript number exactly.
void write_file_hash(JsonText& out, const project::FileHash& file) {
  out.begin_object();
  out.key("path").string(file.path);
  out.key("hash").string(file_hash_text(file.hash));
  out.end_object();
}

void write_atom(JsonText& out, const encoder::AtomRecord& atom) {
  out.begin_object();
  out.key("prop").string(atom.prop);
  out.key("value").json(atom.value);
  write_strings(out.key("conditions"), atom.conditions);
  out.end_object();
}

void write_recipe_usage(JsonText& out, const compiler::RecipeUsage& usage) {
  out.begin_object();
  out.key("file").string(usage.file);
  out.key("spanStart").number(usage.span_start);
  out.key("recipe").json(usage.recipe);
  out.end_object();
}

// The stylesheet's `css` member appears in JavaScript as `code`.
JsResult<napi_value> css_file_to_js(napi_env env, stylesheet::CssFile file) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, file.path));
  KORVO_JS_ASSIGN(napi_value code, string_to_js(env, file.css));
  return ObjectBuilder(env).add("path", path).add("code", code).build();
}

JsResult<napi_value> codegen_file_to_js(napi_env env, compiler::ArtifactFileOutput file) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, file.path));
  KORVO_JS_ASSIGN(napi_value code, string_to_js(env, file.code));
  KORVO_JS_ASSIGN(napi_value dependencies, string_list_to_js(env, file.dependencies));
  return ObjectBuilder(env).add("path", path).add("code", code).add("dependencies", dependencies).build();
}

// A list written as an array; each element is released once written.
template <class T, class Write>
void write_list(JsonText& out, std::vector<T>& list, Write write) {
  out.begin_array();
  for (T& element : list) {
    write(out, element);
    // The vector keeps its length, but its elements are blank from here on, so a caller that
    // passed a reference must not read them again.
    element = T{};
  }
  out.end_array();
}

// Takes the list by value because write_list blanks it; callers move theirs in.
template <class T, class Write>
JsResult<napi_value> list_to_js(napi_env env, std::vector<T> list, Write write) {
  JsonText out;
  write_list(out, list, write);
  return parse_json_text(env, out.text());
}

// {key: [...], diagnostics: [...]}.
template <class T, class Write>
JsResult<napi_value> list_with_diagnostics_to_js(napi_env env, const char* key, std::vector<T>& list, Write write,
                                                 Diagnostics& diagnostics) {
  // Both lists come by reference and are blank when this returns. Its callers own the extraction
  // or scan they pass and drop it right after.
  JsonText out;
  out.begin_object();
  write_list(out.key(key), list, write);
  write_list(out.key("diagnostics"), diagnostics, write_diagnostic);
  out.end_object();
  return parse_json_text(env, out.text());
}

}  // namespace

// The length is passed explicitly, so a NUL inside the text is kept and does not end it.
JsResult<napi_value> string_to_js(napi_env env, std::string_view text) {
  napi_value out = nullptr;
  const napi_status status = napi_create_string_utf8(env, text.data(), text.size(), &out);
  if (status != napi_ok) return create_failed(env, status, "a string");
  return out;
}

namespace {

// The place of the first byte at or above 0x80, eight bytes at a time.
size_t first_non_ascii(std::string_view text, size_t from) {
  // The top bit of each of eight bytes. ASCII bytes have it clear, so one AND tests eight bytes,
  // whatever the byte order of the machine.
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word = 0;
    // Copied and not read through a cast pointer, since the text may start at any alignment.
    std::memcpy(&word, text.data() + at, 8);
    // A hit only says that the byte lies within these eight; `at` stays at their start and the
    // byte loop below finds it. With the first such byte at 10, bytes 0 to 7 pass, 8 to 15 hit,
    // and the loop steps from 8 to 10. It also covers a tail shorter than eight.
    if ((word & kHighBits) != 0) break;
  }
  while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
  // Equals text.size() when the rest is all ASCII.
  return at;
}

// Calls one of the module's JavaScript helpers (EnvData) with `args`.
napi_status call_helper(napi_env env, napi_ref helper, std::span<napi_value> args, napi_value* out) {
  // Each step runs only if the one before succeeded, so the status returned is that of the first
  // failure, including an exception thrown by the helper.
  napi_value function = nullptr;
  napi_value receiver = nullptr;
  napi_status status = napi_get_reference_value(env, helper, &function);
  if (status == napi_ok) status = napi_get_undefined(env, &receiver);
  if (status == napi_ok) status = napi_call_function(env, receiver, function, args.size(), args.data(), out);
  return status;
}

JsResult<napi_value> u32_array_to_js(napi_env env, std::span<const uint32_t> numbers) {
  void* data = nullptr;
  napi_value buffer = nullptr;
  napi_value out = nullptr;
  napi_status status = napi_create_arraybuffer(env, numbers.size_bytes(), &data, &buffer);
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (status == napi_ok && !numbers.empty()) std::memcpy(data, numbers.data(), numbers.size_bytes());
  if (status == napi_ok) status = napi_create_typedarray(env, napi_uint32_array, numbers.size(), buffer, 0, &out);
  if (status != napi_ok) return create_failed(env, status, "a Uint32Array");
  return out;
}

// The two lowercase hex digits of each byte value, the high one first.
constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<char, 512> out{};
  for (size_t byte = 0; byte < 256; ++byte) {
    // Byte 0xa7, which is 167, fills places 334 and 335 with 'a' and '7'. write_hash_digits then
    // copies both digits with one lookup.
    out[2 * byte] = kDigits[byte >> 4];
    out[2 * byte + 1] = kDigits[byte & 0xf];
  }
  return out;
}();

// The 16 lowercase hex digits of `hash` at `out`, a byte at a time: a
// manifest spells one hash per stored file.
void write_hash_digits(char* out, uint64_t hash) {
  // Fills from the right: the lowest byte lands at places 14 and 15, the highest at 0 and 1. For
  // 0x1f the first pass writes "1f" and the other seven write "00". Exactly 16 characters are
  // written and no terminator, so `out` needs room for 16.
  for (size_t d = 16; d > 0; d -= 2, hash >>= 8) std::memcpy(out + d - 2, &kHexPairs[2 * (hash & 0xff)], 2);
}

}  // namespace

JsResult<napi_value> long_text_to_js(napi_env env, std::string_view text) {
  // Below this, or with many non-ASCII runs, one decoding is as cheap.
  constexpr size_t kShortText = 4096;
  // Also bounds the number of arguments handed to concat_parts, since each run becomes one
  // argument.
  constexpr size_t kMaxParts = 16;
  if (text.size() < kShortText) return string_to_js(env, text);
  // Runs of ASCII and of other bytes, alternating; a run of bytes at or above
  // 0x80 holds whole UTF-8 sequences, since ASCII is never part of one.
  std::vector<std::pair<std::string_view, bool>> parts;
  size_t at = 0;
  // Stops as soon as a seventeenth run is stored, so a text with many switches is not scanned to
  // its end only to be decoded whole afterwards. A size above kMaxParts is therefore the sign of
  // too many runs.
  while (at < text.size() && parts.size() <= kMaxParts) {
    const bool ascii = static_cast<unsigned char>(text[at]) < 0x80;
    size_t end = ascii ? first_non_ascii(text, at) : at;
    while (!ascii && end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
    // The parts are views into `text`, without a copy. A long stylesheet with a single arrow
    // character in the middle gives three: ASCII, the three bytes of the arrow, ASCII.
    parts.emplace_back(text.substr(at, end - at), ascii);
    at = end;
  }
  KORVO_JS_ASSIGN(const EnvData* data, env_data(env));
  // A single run needs no joining and goes on even without the helper; with several runs and no
  // helper the whole text is decoded at once.
  if (parts.size() > kMaxParts || (parts.size() > 1 && data->concat_parts == nullptr)) return string_to_js(env, text);
  std::vector<napi_value> values(parts.size(), nullptr);
  for (size_t i = 0; i < parts.size(); ++i) {
    const auto& [part, ascii] = parts[i];
    // Latin-1 and UTF-8 agree below 0x80, so an ASCII run can be taken over byte for byte. Any
    // other run must go through the UTF-8 decoder, or each of its bytes would become a character
    // of its own.
    const napi_status status = ascii ? napi_create_string_latin1(env, part.data(), part.size(), &values[i])
                                     : napi_create_string_utf8(env, part.data(), part.size(), &values[i]);
    if (status != napi_ok) return create_failed(env, status, "a string");
  }
  // A text of one kind throughout is already finished and skips the call into JavaScript.
  if (values.size() == 1) return values[0];
  napi_value out = nullptr;
  const napi_status status = call_helper(env, data->concat_parts, values, &out);
  if (status != napi_ok) return create_failed(env, status, "a string");
  return out;
}

JsResult<napi_value> u32_to_js(napi_env env, uint32_t number) {
  napi_value out = nullptr;
  const napi_status status = napi_create_uint32(env, number, &out);
  if (status != napi_ok) return create_failed(env, status, "a number");
  return out;
}

JsResult<napi_value> bool_to_js(napi_env env, bool flag) {
  napi_value out = nullptr;
  const napi_status status = napi_get_boolean(env, flag, &out);
  if (status != napi_ok) return create_failed(env, status, "a boolean");
  return out;
}

JsResult<napi_value> null_to_js(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_null(env, &out);
  if (status != napi_ok) return create_failed(env, status, "null");
  return out;
}

JsResult<napi_value> undefined_to_js(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_undefined(env, &out);
  if (status != napi_ok) return create_failed(env, status, "undefined");
  return out;
}

// Only the length is set. Until set_element has filled every index the array has holes, so callers
// fill it fully before returning it.
JsResult<napi_value> new_array(napi_env env, size_t length) {
  napi_value out = nullptr;
  const napi_status status = napi_create_array_with_length(env, length, &out);
  if (status != napi_ok) return create_failed(env, status, "an array");
  return out;
}

JsResult<void> set_element(napi_env env, napi_value array, uint32_t index, napi_value value) {
  const napi_status status = napi_set_element(env, array, index, value);
  if (status != napi_ok) {
    return napi_failure(env, status, "Failed to set element with index `" + std::to_string(index) + "`");
  }
  return {};
}

// The plain route, with two native calls per text. The joined lists below fall back to it when
// they cannot use their helper.
JsResult<napi_value> string_list_to_js(napi_env env, std::span<const std::string> texts) {
  KORVO_JS_ASSIGN(napi_value array, new_array(env, texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    KORVO_JS_ASSIGN(napi_value text, string_to_js(env, texts[i]));
    KORVO_JS_CHECK(set_element(env, array, static_cast<uint32_t>(i), text));
  }
  return array;
}

// A scalar costs one or two native calls, so only arrays and objects are spelt as JSON and parsed.
JsResult<napi_value> json_value_to_js(napi_env env, const Json& value) {
  if (!value.is_array() && !value.is_object()) return json_scalar_to_js(env, value);
  JsonText out;
  out.json(value);
  return parse_json_text(env, out.text());
}

// Stores the name pointer and the handle without creating anything yet, so the name must outlive
// build(); callers pass literals. Nothing is added beyond kMaxProperties, so that constant has to
// cover the largest object built here: six properties, for a parse result.
ObjectBuilder& ObjectBuilder::add(const char* name, napi_value value) {
  if (count_ < kMaxProperties) {
    napi_property_descriptor& property = properties_[count_++];
    property.utf8name = name;
    property.value = value;
    // Writable, enumerable and configurable, as if the property had been assigned in JavaScript.
    property.attributes = napi_default_jsproperty;
  }
  return *this;
}

// Defines all collected properties in one native call, in the order they were added. With none
// added the result is an empty object.
JsResult<napi_value> ObjectBuilder::build() {
  napi_value out = nullptr;
  napi_status status = napi_create_object(env_, &out);
  if (status != napi_ok) return create_failed(env_, status, "an object");
  if (count_ == 0) return out;
  status = napi_define_properties(env_, out, count_, properties_);
  if (status != napi_ok) return napi_failure(env_, status, "Failed to define the properties of a result object");
  return out;
}

JsResult<void> set_property(napi_env env, napi_value target, const char* name, napi_value value) {
  const napi_status status = napi_set_named_property(env, target, name, value);
  if (status != napi_ok)
    return napi_failure(env, status, std::string("Failed to set property with field `") + name + "`");
  return {};
}

JsResult<void> write_span_field(napi_env env, napi_value target, const Span& span) {
  return write_range_field(env, target, "span", span.start, span.end);
}

// Five small objects' worth of calls is avoided by parsing the nested location from text;
// write_range_field, with only two numbers, builds its object directly.
JsResult<void> write_location_field(napi_env env, napi_value target, const SourceRange& range) {
  JsonText out;
  write_location(out, range);
  KORVO_JS_ASSIGN(napi_value location, parse_json_text(env, out.text()));
  return set_property(env, target, "location", location);
}

JsResult<void> write_range_field(napi_env env, napi_value target, const char* name, uint32_t start, uint32_t end) {
  KORVO_JS_ASSIGN(napi_value range, span_object(env, start, end));
  return set_property(env, target, name, range);
}

JsResult<napi_value> diagnostics_to_js(napi_env env, Diagnostics diagnostics) {
  return list_to_js(env, std::move(diagnostics), write_diagnostic);
}

JsResult<napi_value> extracted_calls_to_js(napi_env env, std::vector<extractor::ExtractedCall> calls) {
  return list_to_js(env, std::move(calls), write_call);
}

JsResult<napi_value> extracted_jsx_to_js(napi_env env, std::vector<extractor::ExtractedJsx> jsx) {
  return list_to_js(env, std::move(jsx), write_jsx);
}

JsResult<napi_value> import_records_to_js(napi_env env, std::vector<extractor::ImportRecord> imports) {
  return list_to_js(env, std::move(imports), write_import);
}

JsResult<napi_value> matched_imports_to_js(napi_env env, std::vector<extractor::MatchedImport> matched) {
  return list_to_js(env, std::move(matched), write_matched);
}

// Owns the extraction, so write_list can clear each record as it goes. Imports and matches are not
// written here; extract_debug_result_to_js includes them.
JsResult<napi_value> extract_result_to_js(napi_env env, extractor::FileExtraction extraction) {
  JsonText out;
  out.begin_object();
  write_list(out.key("calls"), extraction.calls, write_call);
  write_list(out.key("jsx"), extraction.jsx, write_jsx);
  write_list(out.key("diagnostics"), extraction.diagnostics, write_diagnostic);
  out.end_object();
  return parse_json_text(env, out.text());
}

JsResult<napi_value> extract_debug_result_to_js(napi_env env, extractor::FileExtraction extraction) {
  JsonText out;
  out.begin_object();
  write_list(out.key("imports"), extraction.imports, write_import);
  write_list(out.key("matched"), extraction.matched, write_matched);
  write_list(out.key("calls"), extraction.calls, write_call);
  write_list(out.key("jsx"), extraction.jsx, write_jsx);
  write_list(out.key("diagnostics"), extraction.diagnostics, write_diagnostic);
  out.end_object();
  return parse_json_text(env, out.text());
}

JsResult<napi_value> jsx_extraction_to_js(napi_env env, extractor::FileExtraction extraction) {
  return list_with_diagnostics_to_js(env, "jsx", extraction.jsx, write_jsx, extraction.diagnostics);
}

JsResult<napi_value> call_extraction_to_js(napi_env env, extractor::FileExtraction extraction) {
  return list_with_diagnostics_to_js(env, "calls", extraction.calls, write_call, extraction.diagnostics);
}

JsResult<napi_value> import_scan_to_js(napi_env env, extractor::ImportScan scan) {
  return list_with_diagnostics_to_js(env, "imports", scan.imports, write_import, scan.diagnostics);
}

// The width is always 16, leading zeros included: hash 0 gives sixteen zeros. Manifest code relies
// on this fixed width.
std::string file_hash_text(uint64_t hash) {
  std::string out(16, '0');
  write_hash_digits(out.data(), hash);
  return out;
}

namespace {

// `joined` split at its NULs by the JavaScript helper. Plain ASCII is copied
// as it is, without a pass that decodes it.
JsResult<napi_value> split_in_js(napi_env env, const EnvData& data, std::string_view joined, bool ascii) {
  napi_value arg = nullptr;
  // `ascii` is the caller's word and is not checked here. Given wrongly as true, it would turn
  // each byte of a multi-byte character into a separate character.
  napi_status status = ascii ? napi_create_string_latin1(env, joined.data(), joined.size(), &arg)
                             : napi_create_string_utf8(env, joined.data(), joined.size(), &arg);
  if (status != napi_ok) return create_failed(env, status, "a string");
  napi_value out = nullptr;
  status = call_helper(env, data.split_list, std::span(&arg, 1), &out);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create a result value");
  return out;
}

// Texts joined by NUL into one string and split in JavaScript; one text at a
// time when a text holds a NUL itself.
JsResult<napi_value> joined_list_to_js(napi_env env, const EnvData& data, std::span<const std::string> texts) {
  // With fewer than two texts the joined form is ambiguous: no text and one empty text both join
  // to an empty string. Such lists are built directly, which also costs little.
  if (texts.size() < 2 || data.split_list == nullptr) return string_list_to_js(env, texts);
  // One separator fewer than there are texts: "a" and "bc" need 1 + 1 + 2 = 4 bytes. The exact
  // size lets the string be allocated once.
  size_t size = texts.size() - 1;
  for (const std::string& text : texts) {
    if (text.find('\0') != std::string::npos) return string_list_to_js(env, texts);
    size += text.size();
  }
  std::string joined;
  joined.reserve(size);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += '\0';
    joined += texts[i];
  }
  // The scan above looked only for NUL, so the text is sent as UTF-8.
  return split_in_js(env, data, joined, false);
}

// The texts as strings taken from the last parseFiles results where they are
// among them, the rest made anew; none when too few are there.
JsResult<std::optional<napi_value>> parsed_list_to_js(napi_env env, const EnvData& data,
                                                      std::span<const std::string> texts) {
  // Marks a text that is not among the parsed paths. The size check below keeps every real index
  // smaller than this value, so the two cannot be confused.
  static constexpr uint32_t kMissing = 0xffffffff;
  napi_value known = nullptr;
  if (data.parsed_paths == nullptr || data.pick_list == nullptr || data.parsed_path_ends.size() >= kMissing ||
      napi_get_reference_value(env, data.parsed_paths, &known) != napi_ok || known == nullptr) {
    return std::optional<napi_value>();
  }
  const std::string_view parsed = data.parsed_path_text;
  const auto parsed_path = [&](size_t i) {
    // parsed_path_ends holds running end offsets into one joined text. For "a.ts" and "bc.ts" the
    // ends are 4 and 9, so path 1 starts at 4 and has 5 bytes.
    const size_t start = i == 0 ? 0 : data.parsed_path_ends[i - 1];
    return parsed.substr(start, data.parsed_path_ends[i] - start);
  };
  // Parsed in the order listed here, as a scan lists them: those very strings.
  if (texts.size() == data.parsed_path_ends.size()) {
    size_t i = 0;
    while (i < texts.size() && parsed_path(i) == texts[i]) ++i;
    // Full agreement in number, order and text: the kept array itself is the answer, and no string
    // or array is created.
    if (i == texts.size()) return std::optional<napi_value>(known);
  }
  // The keys are views into data.parsed_path_text, so that text must not change while the map is
  // in use.
  absl::flat_hash_map<std::string_view, uint32_t> places;
  places.reserve(data.parsed_path_ends.size());
  for (size_t i = 0; i < data.parsed_path_ends.size(); ++i) {
    // If a path was parsed twice the first place is kept; either string would do, as the texts are
    // equal.
    places.try_emplace(parsed_path(i), static_cast<uint32_t>(i));
  }
  std::vector<uint32_t> picks(texts.size());
  std::vector<std::string> missing;
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto found = places.find(texts[i]);
    if (found != places.end()) {
      picks[i] = found->second;
    } else {
      // Gives up once half the texts are already missing and another one is: with 10 texts, five
      // may be missing and the sixth ends the attempt. The caller then makes the whole list anew,
      // which is simpler than picking few strings out of many.
      if (2 * missing.size() >= texts.size()) return std::optional<napi_value>();
      picks[i] = kMissing;
      missing.push_back(texts[i]);
    }
  }
  // Holds the missing texts in the order in which kMissing appears in `picks`, so the helper can
  // take them one after the other.
  KORVO_JS_ASSIGN(napi_value missing_list, joined_list_to_js(env, data, missing));
  KORVO_JS_ASSIGN(napi_value pick_list, u32_array_to_js(env, picks));
  napi_value args[3] = {known, pick_list, missing_list};
  napi_value out = nullptr;
  const napi_status status = call_helper(env, data.pick_list, args, &out);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create a result value");
  return std::optional<napi_value>(out);
}

JsResult<napi_value> manifest_paths_to_js(napi_env env, EnvData& data, const project::FileManifest::Paths& paths,
                                          bool& reused) {
  // Neither owner_before the other means both share one control block, so it is the very same path
  // list; no text is compared. Keeping manifest_paths_of also keeps that block from being reused
  // for a different list.
  const bool same = data.manifest_paths != nullptr && !data.manifest_paths_of.owner_before(paths) &&
                    !paths.owner_before(data.manifest_paths_of);
  napi_value array = nullptr;
  // Tells the caller that index i still means the same path as last time, which patching by index
  // depends on.
  reused = same && napi_get_reference_value(env, data.manifest_paths, &array) == napi_ok && array != nullptr;
  if (reused) return array;
  KORVO_JS_ASSIGN(std::optional<napi_value> parsed, parsed_list_to_js(env, data, *paths));
  if (parsed) {
    array = *parsed;
  } else {
    KORVO_JS_ASSIGN(array, joined_list_to_js(env, data, *paths));
  }
  napi_ref ref = nullptr;
  // A handle ends with the current native call; a reference with count 1 keeps the array for later
  // ones. It is created before the old one is deleted, so a failure leaves the earlier cache as it
  // was.
  const napi_status status = napi_create_reference(env, array, 1, &ref);
  if (status != napi_ok) return create_failed(env, status, "a reference");
  if (data.manifest_paths != nullptr) napi_delete_reference(env, data.manifest_paths);
  data.manifest_paths = ref;
  data.manifest_paths_of = paths;
  return array;
}

// The last manifest's entries with the changed places made anew, while the
// paths are the same and only a few changed; none otherwise.
JsResult<std::optional<napi_value>> patched_manifest_to_js(napi_env env, EnvData& data, napi_value paths,
                                                           std::span<const uint64_t> hashes) {
  napi_value master = nullptr;
  // The kept hashes are matched to the new ones by index alone, so a different count rules out a
  // patch.
  if (data.manifest_master == nullptr || data.manifest_hashes_of.size() != hashes.size() ||
      napi_get_reference_value(env, data.manifest_master, &master) != napi_ok || master == nullptr) {
    return std::optional<napi_value>();
  }
  std::vector<uint32_t> places;
  for (size_t i = 0; i < hashes.size(); ++i) {
    if (data.manifest_hashes_of[i] == hashes[i]) continue;
    // Past a few changes one text sliced in JavaScript is cheaper than a call per string.
    if (places.size() == 64) return std::optional<napi_value>();
    places.push_back(static_cast<uint32_t>(i));
  }
  napi_value place_list = nullptr;
  napi_value hash_list = nullptr;
  napi_status status = napi_create_array_with_length(env, places.size(), &place_list);
  if (status == napi_ok) status = napi_create_array_with_length(env, places.size(), &hash_list);
  // Fills two parallel arrays: element k of one is the place, element k of the other the new hash
  // text. The status in the condition ends the loop at the first failure.
  for (size_t k = 0; k < places.size() && status == napi_ok; ++k) {
    const std::string text = file_hash_text(hashes[places[k]]);
    napi_value place = nullptr;
    napi_value hash = nullptr;
    status = napi_create_uint32(env, places[k], &place);
    if (status == napi_ok) status = napi_create_string_latin1(env, text.data(), text.size(), &hash);
    if (status == napi_ok) status = napi_set_element(env, place_list, static_cast<uint32_t>(k), place);
    if (status == napi_ok) status = napi_set_element(env, hash_list, static_cast<uint32_t>(k), hash);
  }
  napi_value args[4] = {master, paths, place_list, hash_list};
  napi_value out = nullptr;
  // Called even when nothing changed, with two empty lists, so that the caller receives the
  // helper's result and not the master.
  if (status == napi_ok) status = call_helper(env, data.manifest_patch, args, &out);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create a result value");
  // Recorded only after the helper succeeded. The next call sends only differences from these
  // hashes, which relies on the helper having brought the master to the same state.
  for (const uint32_t i : places) data.manifest_hashes_of[i] = hashes[i];
  return std::optional<napi_value>(out);
}

// Every entry made anew from the hashes spelt as one text, kept as the master
// for the next manifest; the result is a copy of it.
JsResult<napi_value> fresh_manifest_to_js(napi_env env, EnvData& data, napi_value paths,
                                          std::span<const uint64_t> hashes) {
  // Sixteen digits per hash, without separators, so a hash is found by its place: of three hashes
  // the text has 48 characters and the last starts at 32.
  std::string text(hashes.size() * 16, '0');
  for (size_t i = 0; i < hashes.size(); ++i) write_hash_digits(text.data() + i * 16, hashes[i]);
  napi_value hash_text = nullptr;
  napi_value master = nullptr;
  napi_value none = nullptr;
  napi_value out = nullptr;
  napi_status status = napi_create_string_latin1(env, text.data(), text.size(), &hash_text);
  napi_value entry_args[2] = {paths, hash_text};
  if (status == napi_ok) status = call_helper(env, data.manifest_entries, entry_args, &master);
  // An empty array serves as both the places and the hashes of the patch, which then changes
  // nothing and only yields the copy for the caller.
  if (status == napi_ok) status = napi_create_array(env, &none);
  // Built after the helper call above, because the array copies the handle and `master` is null
  // until then.
  napi_value patch_args[4] = {master, paths, none, none};
  if (status == napi_ok) status = call_helper(env, data.manifest_patch, patch_args, &out);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create a result value");
  napi_ref ref = nullptr;
  status = napi_create_reference(env, master, 1, &ref);
  if (status != napi_ok) return create_failed(env, status, "a reference");
  // The old master is let go only once the new reference exists. Master and hashes are replaced
  // together, as each describes the other for patched_manifest_to_js.
  if (data.manifest_master != nullptr) napi_delete_reference(env, data.manifest_master);
  data.manifest_master = ref;
  data.manifest_hashes_of.assign(hashes.begin(), hashes.end());
  return out;
}

}  // namespace

JsResult<napi_value> long_string_list_to_js(napi_env env, std::span<const std::string> texts) {
  KORVO_JS_ASSIGN(const EnvData* data, env_data(env));
  return joined_list_to_js(env, *data, texts);
}

// `joined` must hold exactly count - 1 NULs. The count is needed because an empty text may stand
// for no string or for one empty string.
JsResult<napi_value> joined_string_list_to_js(napi_env env, std::string_view joined, size_t count, bool ascii) {
  KORVO_JS_ASSIGN(const EnvData* data, env_data(env));
  if (count < 2 || data->split_list == nullptr) {
    KORVO_JS_ASSIGN(napi_value array, new_array(env, count));
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
      // The last piece has no NUL after it and runs to the end. For "a", NUL, "bc" with count 2
      // the first piece is 0 to 1, the next start is 2, and the second piece is 2 to 4.
      const size_t end = i + 1 == count ? joined.size() : joined.find('\0', start);
      KORVO_JS_ASSIGN(napi_value text, string_to_js(env, joined.substr(start, end - start)));
      KORVO_JS_CHECK(set_element(env, array, static_cast<uint32_t>(i), text));
      start = end + 1;
    }
    return array;
  }
  return split_in_js(env, *data, joined, ascii);
}

JsResult<napi_value> file_manifest_to_js(napi_env env, const project::FileManifest& files) {
  KORVO_JS_ASSIGN(EnvData * data, mutable_env_data(env));
  // Without the helpers or a shared path list nothing can be cached, so the whole manifest is
  // written as JSON, one entry per file.
  if (data->manifest_entries == nullptr || data->manifest_patch == nullptr || files.paths() == nullptr) {
    JsonText out;
    out.begin_array();
    for (size_t i = 0; i < files.size(); ++i) {
      write_file_hash(out, project::FileHash{std::string(files.path(i)), files.hash(i)});
    }
    out.end_array();
    return parse_json_text(env, out.text());
  }
  bool same_paths = false;
  KORVO_JS_ASSIGN(napi_value paths, manifest_paths_to_js(env, *data, files.paths(), same_paths));
  // A patch compares hashes by index, which has meaning only while the paths are the same. If it
  // declines, as after many changes, the same paths are used for a fresh manifest.
  if (same_paths) {
    KORVO_JS_ASSIGN(std::optional<napi_value> patched, patched_manifest_to_js(env, *data, paths, files.hashes()));
    if (patched) return *patched;
  }
  return fresh_manifest_to_js(env, *data, paths, files.hashes());
}

JsResult<napi_value> css_manifest_to_js(napi_env env, compiler::CssManifest manifest) {
  KORVO_JS_ASSIGN(napi_value files, file_manifest_to_js(env, manifest.files));
  KORVO_JS_ASSIGN(napi_value tokens, string_list_to_js(env, manifest.tokens));
  return ObjectBuilder(env).add("files", files).add("tokens", tokens).build();
}

JsResult<napi_value> layer_ranges_to_js(napi_env env, const stylesheet::LayerRanges& ranges) {
  static constexpr const char* kKeys[] = {"reset", "base", "tokens", "recipes", "utilities"};
  // Catches a layer added without a name. The order is not checked: the names are indexed by the
  // enum's value, so they must follow it.
  static_assert(std::size(kKeys) == stylesheet::kCascadeLayers.size());
  JsonText out;
  out.begin_object();
  for (const stylesheet::CascadeLayer layer : stylesheet::kCascadeLayers) {
    const auto& range = ranges[static_cast<size_t>(layer)];
    // A layer without a range gets no key, so JavaScript reads it as undefined.
    if (range) out.key(kKeys[static_cast<size_t>(layer)]).range(saturate_u32(range->start), saturate_u32(range->end));
  }
  out.end_object();
  return parse_json_text(env, out.text());
}

// The five properties shared by the compile and the written result, after
// `path`; the CSS text goes across as one string, not through JSON.
JsResult<napi_value> css_result_object(napi_env env, std::optional<std::string_view> path,
                                       compiler::CssOutput& result) {
  ObjectBuilder builder(env);
  if (path) {
    KORVO_JS_ASSIGN(napi_value path_value, string_to_js(env, *path));
    builder.add("path", path_value);
  }
  KORVO_JS_ASSIGN(napi_value css, long_text_to_js(env, result.css));
  // The JavaScript string now holds the text, so the native one is dropped before the manifest and
  // diagnostics are built.
  result.css = {};
  KORVO_JS_ASSIGN(napi_value manifest, css_manifest_to_js(env, std::move(result.manifest)));
  KORVO_JS_ASSIGN(napi_value layer_ranges, layer_ranges_to_js(env, result.layer_ranges));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(result.diagnostics)));
  builder.add("css", css).add("manifest", manifest).add("layerRanges", layer_ranges).add("diagnostics", diagnostics);
  KORVO_JS_ASSIGN(napi_value out, builder.build());
  // Added after the object is built, so it comes last, and only when there is a map; otherwise the
  // key is absent.
  if (result.source_map) {
    KORVO_JS_ASSIGN(napi_value source_map, string_to_js(env, *result.source_map));
    KORVO_JS_CHECK(set_property(env, out, "sourceMap", source_map));
  }
  return out;
}

JsResult<napi_value> compile_css_result_to_js(napi_env env, compiler::CssOutput result) {
  return css_result_object(env, std::nullopt, result);
}

JsResult<napi_value> written_css_result_to_js(napi_env env, std::string_view path, compiler::CssOutput result) {
  return css_result_object(env, path, result);
}

// Each file is built with direct calls, so its CSS is not escaped into JSON and parsed back.
JsResult<napi_value> css_files_to_js(napi_env env, std::vector<stylesheet::CssFile> files) {
  return array_to_js(env, files, css_file_to_js);
}

namespace {

uint32_t saturate_count(uint64_t count) {
  return static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
}

// Unlike write_list this leaves the records intact, which the callers with a const report need.
void write_diagnostic_list(JsonText& out, const Diagnostics& diagnostics) {
  out.begin_array();
  for (const Diagnostic& d : diagnostics) write_diagnostic(out, d);
  out.end_array();
}

// These keys must stay the same as those ParseResultsText::to_js gives its results, so that a file
// looks alike whether parsed alone or in a batch.
void write_parse_file_result(JsonText& out, std::string_view path, const project::ParseReport& report) {
  out.begin_object();
  out.key("path").string(path);
  out.key("cssCalls").number(saturate_count(report.css_count));
  out.key("cvaCalls").number(saturate_count(report.cva_count));
  out.key("svaCalls").number(saturate_count(report.sva_count));
  out.key("jsxUsages").number(saturate_count(report.jsx_count));
  write_diagnostic_list(out.key("diagnostics"), report.diagnostics);
  out.end_object();
}

// The result paths: the caller's own strings where they hold the same text,
// so that no path is made again. The strings read at the call are reused,
// not the array again: a callback may have changed it since. A text holding
// U+FFFD may have been read from a lone surrogate, which its UTF-8 cannot
// tell apart, so such a path is made anew.
JsResult<napi_value> result_paths_to_js(napi_env env, std::span<const napi_value> caller_paths,
                                        std::span<const std::string_view> paths) {
  // Set one by one into an array made at its length: on a cold call, a third
  // of what handing them to a function as arguments costs.
  KORVO_JS_ASSIGN(napi_value out, new_array(env, paths.size()));
  for (size_t i = 0; i < paths.size(); ++i) {
    // The two spans are linked by position alone: caller_paths[i] has to be the string that
    // paths[i] was read from, as the texts are not compared. Where the caller gave fewer strings,
    // or a null handle, the path is made from its text.
    napi_value value = i < caller_paths.size() ? caller_paths[i] : nullptr;
    if (value == nullptr || paths[i].find("\xEF\xBF\xBD") != std::string_view::npos) {
      KORVO_JS_ASSIGN(value, string_to_js(env, paths[i]));
    }
    KORVO_JS_CHECK(set_element(env, out, static_cast<uint32_t>(i), value));
  }
  return out;
}

// Keeps `values`, the strings of `texts`, for the next manifest; without a
// reference the manifest makes its strings, so a failure is no failure.
void remember_parsed_paths(napi_env env, napi_value values, std::span<const std::string_view> texts) {
  void* instance = nullptr;
  napi_ref ref = nullptr;
  // The new reference comes first: if it cannot be made, the function returns with the earlier
  // array, text and offsets still matching one another.
  if (napi_get_instance_data(env, &instance) != napi_ok || instance == nullptr ||
      napi_create_reference(env, values, 1, &ref) != napi_ok) {
    return;
  }
  EnvData& data = *static_cast<EnvData*>(instance);
  if (data.parsed_paths != nullptr) napi_delete_reference(env, data.parsed_paths);
  data.parsed_paths = ref;
  size_t size = 0;
  for (const std::string_view text : texts) size += text.size();
  data.parsed_path_text.clear();
  // Grown once: appended in steps, a batch's text is copied again and its new pages faulted at every doubling.
  data.parsed_path_text.reserve(size);
  data.parsed_path_ends.clear();
  data.parsed_path_ends.reserve(texts.size());
  for (const std::string_view text : texts) {
    data.parsed_path_text += text;
    // The end of this path is also the start of the next, so no separator is stored.
    // parsed_list_to_js cuts the text by these offsets, and entry i must belong to element i of
    // the kept array.
    data.parsed_path_ends.push_back(data.parsed_path_text.size());
  }
}

}  // namespace

JsResult<napi_value> parse_file_result_to_js(napi_env env, std::string_view path, project::ParseReport report) {
  JsonText out;
  write_parse_file_result(out, path, report);
  return parse_json_text(env, out.text());
}

// Spells one file's diagnostics ahead of time, for passing to add as `written`. A file without any
// gives an empty text, which cannot be mistaken for a list, since even an empty list is written
// with its brackets.
std::string ParseResultsText::write(std::string_view, const project::ParseReport& report) {
  if (report.diagnostics.empty()) return {};
  JsonText out;
  write_diagnostic_list(out, report.diagnostics);
  return std::move(out).take();
}

void ParseResultsText::add(std::string_view path, project::ParseReport report, std::string_view written) {
  // Only a view is stored, so the path's text must stay alive until to_js has run.
  paths_.push_back(path);
  const bool has_diagnostics = !report.diagnostics.empty();
  // One row of five numbers per file: four counts and a flag for diagnostics. Two css calls, one
  // jsx usage and no diagnostics give 2, 0, 0, 1, 0. kCountsPerResult is the length of this row.
  counts_.insert(counts_.end(), {saturate_count(report.css_count), saturate_count(report.cva_count),
                                 saturate_count(report.sva_count), saturate_count(report.jsx_count),
                                 has_diagnostics ? 1u : 0u});
  // A file without diagnostics adds nothing to the text, so the lists there are fewer than the
  // files; the flag tells which files own one.
  if (!has_diagnostics) return;
  if (written.empty()) {
    write_diagnostic_list(diagnostics_, report.diagnostics);
  } else {
    // The text is already a complete JSON array and goes in unchanged as the next element.
    diagnostics_.raw(written);
  }
}

JsResult<napi_value> ParseResultsText::to_js(napi_env env, std::span<const napi_value> caller_paths) && {
  // Closes the array of lists that add has been filling. This can happen only once, hence the &&
  // on the method: the object is used up.
  diagnostics_.end_array();
  KORVO_JS_ASSIGN(const EnvData* data, env_data(env));
  KORVO_JS_ASSIGN(napi_value paths, result_paths_to_js(env, caller_paths, paths_));
  // Keeps the array just built together with its texts, so the next manifest can take its path
  // strings from there.
  remember_parsed_paths(env, paths, paths_);
  // Most files have no diagnostics: JSON text only for the lists that hold some.
  KORVO_JS_ASSIGN(napi_value diagnostics, parse_json_text(env, diagnostics_.text()));
  // One call hands over whole arrays and lets JavaScript build the records; the loop further down
  // makes the same from single native calls.
  if (data->parse_results != nullptr) {
    KORVO_JS_ASSIGN(napi_value counts, u32_array_to_js(env, counts_));
    napi_value args[3] = {paths, counts, diagnostics};
    napi_value out = nullptr;
    const napi_status status = call_helper(env, data->parse_results, args, &out);
    if (status != napi_ok) return napi_failure(env, status, "Failed to create a result value");
    return out;
  }
  KORVO_JS_ASSIGN(napi_value out, new_array(env, paths_.size()));
  // Counts the lists used so far. With flags 0, 1, 0, 1 the second file takes list 0 and the
  // fourth takes list 1.
  uint32_t next_diagnostics = 0;
  for (size_t i = 0; i < paths_.size(); ++i) {
    const uint32_t* counts = counts_.data() + i * kCountsPerResult;
    ObjectBuilder builder(env);
    KORVO_JS_ASSIGN(napi_value path, array_element(env, paths, static_cast<uint32_t>(i)));
    builder.add("path", path);
    static constexpr const char* kCountKeys[] = {"cssCalls", "cvaCalls", "svaCalls", "jsxUsages"};
    for (size_t k = 0; k < std::size(kCountKeys); ++k) {
      KORVO_JS_ASSIGN(napi_value count, u32_to_js(env, counts[k]));
      builder.add(kCountKeys[k], count);
    }
    napi_value list = nullptr;
    if (counts[4] == 0) {
      // A new empty array for each file, so that changing one result's list does not show in
      // another.
      KORVO_JS_ASSIGN(list, new_array(env, 0));
    } else {
      KORVO_JS_ASSIGN(list, array_element(env, diagnostics, next_diagnostics++));
    }
    KORVO_JS_ASSIGN(napi_value result, builder.add("diagnostics", list).build());
    KORVO_JS_CHECK(set_element(env, out, static_cast<uint32_t>(i), result));
  }
  return out;
}

JsResult<napi_value> atom_records_to_js(napi_env env, std::vector<encoder::AtomRecord> atoms) {
  return list_to_js(env, std::move(atoms), write_atom);
}

JsResult<napi_value> recipe_usages_to_js(napi_env env, std::vector<compiler::RecipeUsage> usages) {
  return list_to_js(env, std::move(usages), write_recipe_usage);
}

// Built with direct calls down to each file, so generated code crosses as plain strings without
// being escaped into JSON first.
JsResult<napi_value> codegen_artifact_to_js(napi_env env, compiler::ArtifactOutput artifact) {
  KORVO_JS_ASSIGN(napi_value id, string_to_js(env, artifact.id));
  KORVO_JS_ASSIGN(napi_value files, array_to_js(env, artifact.files, codegen_file_to_js));
  return ObjectBuilder(env).add("id", id).add("files", files).build();
}

JsResult<napi_value> codegen_artifacts_to_js(napi_env env, std::vector<compiler::ArtifactOutput> artifacts) {
  return array_to_js(env, artifacts, codegen_artifact_to_js);
}

}  // namespace korvo::node
