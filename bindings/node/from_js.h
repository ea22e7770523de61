// Reading JavaScript values into native ones: scalars, lists, string maps,
// string enumerations, JSON values and the fields of records, each failure
// with its status and a text that says what was expected and where.
#pragma once

#include <node_api.h>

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

#include "bindings/node/js_error.h"
#include "lib/shared/json.h"

namespace korvo::node {

// The `typeof` name of a value, for messages.
std::string_view type_name(napi_env env, napi_value value);
bool is_undefined(napi_env env, napi_value value);
// Undefined or null: a whole optional argument that is not given.
bool is_nullish(napi_env env, napi_value value);

// The call's `this` and its first N arguments; a slot the caller left out
// reads as undefined, further arguments are ignored.
template <size_t N>
struct CallArgs {
  napi_value self = nullptr;
  std::array<napi_value, N> args{};
  napi_value operator[](size_t i) const { return args[i]; }
};
// Fills `self` and the `count` slots of `args`.
JsResult<void> read_call_args_into(napi_env env, napi_callback_info info, napi_value& self, napi_value* args,
                                   size_t count);
template <size_t N>
JsResult<CallArgs<N>> read_call_args(napi_env env, napi_callback_info info) {
  static_assert(N <= 8, "no method of the module takes more arguments");
  CallArgs<N> out;
  KORVO_JS_CHECK(read_call_args_into(env, info, out.self, out.args.data(), N));
  return out;
}

// The call's `this` and the data its callback was created with.
struct CallData {
  napi_value self = nullptr;
  void* data = nullptr;
};
JsResult<CallData> read_call_data(napi_env env, napi_callback_info info);

// Scalars. None coerces: a value of another type fails with the Node-API
// status of that type.
JsResult<std::string> string_from_js(napi_env env, napi_value value);
JsResult<bool> bool_from_js(napi_env env, napi_value value);
// Node-API's unsigned conversion: fraction dropped, modulo 2^32, NaN as 0.
JsResult<uint32_t> u32_from_js(napi_env env, napi_value value);

// A string argument of a function; the failure names the argument.
JsResult<std::string> string_arg(napi_env env, napi_value value, std::string_view argument);

// A path that names a file to read, store or write: a string without a NUL,
// at which the system would cut it short and name another file.
JsResult<std::string> path_arg(napi_env env, napi_value value, std::string_view argument);
// The strings read are kept in `elements` too, in order, so that a
// result can hand a path back without making it again.
JsResult<std::vector<std::string>> path_list_from_js(napi_env env, napi_value value,
                                                     std::vector<napi_value>& elements);
JsResult<void> check_whole_path(std::string_view path);

// The path and the source text of the extraction functions, path first.
struct SourceArgs {
  std::string path;
  std::string source;
};
JsResult<SourceArgs> source_args(napi_env env, napi_value path, napi_value source);

// An array read element by element in order; a hole reads as undefined.
template <class Read>
auto list_from_js(napi_env env, napi_value value, Read read)
    -> JsResult<std::vector<typename std::invoke_result_t<Read, napi_env, napi_value>::value_type>>;

JsResult<std::vector<std::string>> string_list_from_js(napi_env env, napi_value value);

// The enumerable string-keyed properties, own and inherited, whose value is
// not undefined; every value must be a string. Sorted by name, so that what is
// built from the map never depends on the engine's listing order.
JsResult<std::vector<std::pair<std::string, std::string>>> string_map_from_js(napi_env env, napi_value value);

// The property names that a for-in loop would list, as texts.
JsResult<std::vector<std::string>> property_names(napi_env env, napi_value object);

// A string that must be one of `texts` exactly; the index of the match.
JsResult<size_t> enum_from_js(napi_env env, napi_value value, std::string_view enum_name,
                              std::span<const std::string_view> texts);

// null, booleans, strings, arrays and objects (their for-in properties in
// order, an undefined member left out); a whole number in [0, 2^32) becomes an
// unsigned integer, one in [-2^31, 0) a signed integer, any other finite number
// a float. Fails on undefined, functions, symbols, externals, big integers,
// non-finite numbers, a cycle, and nesting deeper than kMaxNestingDepth.
JsResult<Json> json_value_from_js(napi_env env, napi_value value);

// Reads the fields of one record, in the order the caller asks for them.
class FieldReader {
 public:
  FieldReader(napi_env env, napi_value holder, std::string_view record) : env_(env), holder_(holder), record_(record) {}

  // The raw property value, or none when it is undefined.
  JsResult<std::optional<napi_value>> get(const char* field) const;

  template <class Read>
  auto required(const char* field, Read read) const -> std::invoke_result_t<Read, napi_env, napi_value> {
    KORVO_JS_ASSIGN(std::optional<napi_value> value, get(field));
    if (!value) return JsError::invalid_arg(std::string("Missing field `") + field + "`");
    auto converted = read(env_, *value);
    if (!converted.ok()) return std::move(converted).error().on(record_, field);
    return converted;
  }

  template <class Read>
  auto optional(const char* field, Read read) const
      -> JsResult<std::optional<typename std::invoke_result_t<Read, napi_env, napi_value>::value_type>> {
    using T = typename std::invoke_result_t<Read, napi_env, napi_value>::value_type;
    KORVO_JS_ASSIGN(std::optional<napi_value> value, get(field));
    if (!value) return std::optional<T>();
    auto converted = read(env_, *value);
    if (!converted.ok()) return std::move(converted).error().on(record_, field);
    return std::optional<T>(std::move(converted).value());
  }

 private:
  napi_env env_;
  napi_value holder_;
  std::string_view record_;
};

// ---- Implementation of the list template.

JsResult<uint32_t> array_length(napi_env env, napi_value value);
JsResult<napi_value> array_element(napi_env env, napi_value array, uint32_t index);

template <class Read>
auto list_from_js(napi_env env, napi_value value, Read read)
    -> JsResult<std::vector<typename std::invoke_result_t<Read, napi_env, napi_value>::value_type>> {
  using T = typename std::invoke_result_t<Read, napi_env, napi_value>::value_type;
  KORVO_JS_ASSIGN(const uint32_t length, array_length(env, value));
  std::vector<T> out;
  out.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    KORVO_JS_ASSIGN(napi_value element, array_element(env, value, i));
    auto converted = read(env, element);
    if (!converted.ok()) return std::move(converted).error();
    out.push_back(std::move(converted).value());
  }
  return out;
}

}  // namespace korvo::node
