/*
 * Turns JavaScript values into C++ ones through Node-API and reports failures as JsError values.
 * The scalar readers are the base; argument, path, list, map and enumeration readers call them and
 * add their own context to the message. FieldReader fetches raw properties for the templates in
 * the header, and JsonReader walks a whole value recursively. An error that is_pending() is passed
 * on without added text by the readers that reword messages.
 */
#include "bindings/node/from_js.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "lib/fs/file_system.h"
#include "lib/shared/limits.h"

namespace korvo::node {
namespace {

// A failed type query reads as undefined, so is_undefined and is_nullish are true for such a
// value.
napi_valuetype value_type(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) != napi_ok) return napi_undefined;
  return type;
}

// Composes texts such as "Expected a string, got number" while keeping the status of the
// conversion that failed.
JsError expected(napi_env env, napi_status status, std::string_view what, napi_value value) {
  std::string message = "Expected ";
  message += what;
  message += ", got ";
  message += type_name(env, value);
  return napi_failure(env, status, std::move(message));
}

}  // namespace

std::string_view type_name(napi_env env, napi_value value) {
  switch (value_type(env, value)) {
    case napi_undefined: return "undefined";
    case napi_null: return "null";
    case napi_boolean: return "boolean";
    case napi_number: return "number";
    case napi_string: return "string";
    case napi_symbol: return "symbol";
    case napi_object: return "object";
    case napi_function: return "function";
    case napi_external: return "external";
    case napi_bigint: return "bigint";
  }
  return "unknown";
}

bool is_undefined(napi_env env, napi_value value) { return value_type(env, value) == napi_undefined; }

bool is_nullish(napi_env env, napi_value value) {
  const napi_valuetype type = value_type(env, value);
  return type == napi_undefined || type == napi_null;
}

JsResult<void> read_call_args_into(napi_env env, napi_callback_info info, napi_value& self, napi_value* args,
                                   size_t count) {
  size_t argc = count;
  const napi_status status = napi_get_cb_info(env, info, &argc, count == 0 ? nullptr : args, &self, nullptr);
  if (status != napi_ok) return napi_failure(env, status, "Failed to read the call's arguments");
  napi_value undefined = nullptr;
  napi_get_undefined(env, &undefined);
  // On return argc is the number of arguments the caller passed, which may be more or fewer than
  // `count`. With a count of 3, one passed argument leaves slots 1 and 2 to fill, and five leave
  // none; the min keeps the start within the array.
  for (size_t i = std::min(argc, count); i < count; ++i) args[i] = undefined;
  return {};
}

JsResult<CallData> read_call_data(napi_env env, napi_callback_info info) {
  CallData out;
  size_t argc = 0;
  // No argument buffer is given, as only `this` and the callback's data are wanted.
  const napi_status status = napi_get_cb_info(env, info, &argc, nullptr, &out.self, &out.data);
  if (status != napi_ok) return napi_failure(env, status, "Failed to read the call's arguments");
  return out;
}

JsResult<std::string> string_from_js(napi_env env, napi_value value) {
  // Most strings fit a small buffer and are converted once; a longer one is
  // measured first. A text with room for one more character of up to four
  // bytes was not cut short.
  char small[256];
  size_t length = 0;
  napi_status status = napi_get_value_string_utf8(env, value, small, sizeof(small), &length);
  if (status != napi_ok) return expected(env, status, "a string", value);
  // The buffer holds 255 bytes and a NUL, and a cut falls between whole characters, so a shortened
  // text leaves at most 3 bytes unused. A length of 250 leaves 5 and must be complete; from 251 on
  // the text is measured, even if it happened to fit.
  if (length + 5 < sizeof(small)) return std::string(small, length);
  status = napi_get_value_string_utf8(env, value, nullptr, 0, &length);
  if (status != napi_ok) return expected(env, status, "a string", value);
  std::string out(length, '\0');
  if (length > 0) {
    // The size passed counts the terminating NUL, which lands on the string's own terminator.
    // Passing just `length` would lose the end of the text.
    status = napi_get_value_string_utf8(env, value, out.data(), length + 1, &length);
    if (status != napi_ok) return expected(env, status, "a string", value);
    out.resize(length);
  }
  return out;
}

JsResult<bool> bool_from_js(napi_env env, napi_value value) {
  bool out = false;
  const napi_status status = napi_get_value_bool(env, value, &out);
  if (status != napi_ok) return expected(env, status, "a boolean", value);
  return out;
}

// The wrap-around is silent: 1.9 gives 1, -1 gives 4294967295 and 4294967296 gives 0. A caller
// that needs a range must check the value itself.
JsResult<uint32_t> u32_from_js(napi_env env, napi_value value) {
  uint32_t out = 0;
  const napi_status status = napi_get_value_uint32(env, value, &out);
  if (status != napi_ok) return expected(env, status, "a number", value);
  return out;
}

// The suffix follows the type message, as in "Expected a string, got number for argument `path`".
// A pending error is returned untouched.
JsResult<std::string> string_arg(napi_env env, napi_value value, std::string_view argument) {
  JsResult<std::string> out = string_from_js(env, value);
  if (!out.ok() && !out.error().is_pending()) {
    JsError error = std::move(out).error();
    error.message += " for argument `";
    error.message += argument;
    error.message += '`';
    return error;
  }
  return out;
}

JsResult<void> check_whole_path(std::string_view path) {
  if (fs::is_whole_path(path)) return {};
  return JsError::invalid_arg("Invalid path `" + fs::shown_path(path) +
                              "`: it holds a NUL character, so it would name another file");
}

JsResult<std::string> path_arg(napi_env env, napi_value value, std::string_view argument) {
  KORVO_JS_ASSIGN(std::string path, string_arg(env, value, argument));
  KORVO_JS_CHECK(check_whole_path(path));
  return path;
}

JsResult<std::vector<std::string>> path_list_from_js(napi_env env, napi_value value,
                                                     std::vector<napi_value>& elements) {
  // Whatever an earlier call left in `elements` is dropped, so that its indices match those of the
  // returned paths.
  elements.clear();
  // Sized once: grown element by element, a batch's list is copied and its new pages faulted at every doubling.
  KORVO_JS_ASSIGN(const uint32_t length, array_length(env, value));
  elements.reserve(length);
  KORVO_JS_ASSIGN(std::vector<std::string> paths, list_from_js(env, value, [&](napi_env e, napi_value element) {
                    // Stored before the conversion, so after a failure `elements` also holds the
                    // element that failed; it matches the paths only on success.
                    elements.push_back(element);
                    return string_from_js(e, element);
                  }));
  // The paths are checked once the whole list is read, so a non-string at index 5 is reported
  // ahead of a NUL in the path at index 0.
  for (const std::string& path : paths) KORVO_JS_CHECK(check_whole_path(path));
  return paths;
}

// The path is converted first, so when both arguments have the wrong type the message names
// `path`.
JsResult<SourceArgs> source_args(napi_env env, napi_value path, napi_value source) {
  SourceArgs out;
  KORVO_JS_ASSIGN(out.path, string_arg(env, path, "path"));
  KORVO_JS_ASSIGN(out.source, string_arg(env, source, "source"));
  return out;
}

// Anything but an array fails here, which is how the list readers refuse other values, array-likes
// included.
JsResult<uint32_t> array_length(napi_env env, napi_value value) {
  uint32_t length = 0;
  const napi_status status = napi_get_array_length(env, value, &length);
  if (status != napi_ok) return napi_failure(env, status, "Failed to get Array length");
  return length;
}

JsResult<napi_value> array_element(napi_env env, napi_value array, uint32_t index) {
  napi_value element = nullptr;
  const napi_status status = napi_get_element(env, array, index, &element);
  if (status != napi_ok) {
    return napi_failure(env, status, "Failed to get element with index `" + std::to_string(index) + "`");
  }
  return element;
}

JsResult<std::vector<std::string>> string_list_from_js(napi_env env, napi_value value) {
  return list_from_js(env, value, string_from_js);
}

// Node-API lists integer keys as strings here, so string_from_js can read every name.
JsResult<std::vector<std::string>> property_names(napi_env env, napi_value object) {
  napi_value names = nullptr;
  const napi_status status = napi_get_property_names(env, object, &names);
  if (status != napi_ok) return napi_failure(env, status, "Failed to list the property names of an object");
  return string_list_from_js(env, names);
}

JsResult<std::vector<std::pair<std::string, std::string>>> string_map_from_js(napi_env env, napi_value value) {
  napi_value names = nullptr;
  // Converting number keys matters because string_from_js does not coerce: without it the key of
  // {1: "a"} would fail instead of reading as "1".
  napi_status status = napi_get_all_property_names(
      env, value, napi_key_include_prototypes,
      static_cast<napi_key_filter>(napi_key_enumerable | napi_key_skip_symbols), napi_key_numbers_to_strings, &names);
  if (status != napi_ok) return napi_failure(env, status, "Failed to list the property names of an object");
  KORVO_JS_ASSIGN(const uint32_t count, array_length(env, names));
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    KORVO_JS_ASSIGN(napi_value key, array_element(env, names, i));
    KORVO_JS_ASSIGN(std::string name, string_from_js(env, key));
    napi_value entry = nullptr;
    status = napi_get_property(env, value, key, &entry);
    if (status != napi_ok) return napi_failure(env, status, "Failed to get property with field `" + name + "`");
    // Only undefined counts as absent; a null value goes on to string_from_js and fails the whole
    // map.
    if (is_undefined(env, entry)) continue;
    KORVO_JS_ASSIGN(std::string text, string_from_js(env, entry));
    out.emplace_back(std::move(name), std::move(text));
  }
  // Names compare byte by byte, so "10" comes before "9". The step below needs this order, as
  // std::unique drops only neighbouring duplicates.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // One listing names each property once; this only guards the map's uniqueness.
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  return out;
}

// The result is a position in `texts`, so the caller's list must keep the order its enumeration
// expects. Matching is exact, case included.
JsResult<size_t> enum_from_js(napi_env env, napi_value value, std::string_view enum_name,
                              std::span<const std::string_view> texts) {
  JsResult<std::string> text = string_from_js(env, value);
  if (!text.ok()) {
    JsError inner = std::move(text).error();
    if (inner.is_pending()) return inner;
    std::string message = "Failed to convert napi value into enum `";
    message += enum_name;
    message += "`. ";
    message += status_name(inner.status);
    if (!inner.message.empty()) {
      message += ", ";
      message += inner.message;
    }
    // The inner status is kept, so a wrong type stays distinguishable from an unknown text, which
    // gets the invalid-argument error below.
    return JsError{inner.status, std::move(message)};
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text.value()) return i;
  }
  return JsError::invalid_arg("value `" + text.value() + "` does not match any variant of enum `" +
                              std::string(enum_name) + "`");
}

// Null comes back as a present value, so `required` and `optional` pass it to their converter
// rather than treating the field as missing.
JsResult<std::optional<napi_value>> FieldReader::get(const char* field) const {
  napi_value value = nullptr;
  const napi_status status = napi_get_named_property(env_, holder_, field, &value);
  if (status != napi_ok) {
    return napi_failure(env_, status, std::string("Failed to get property with field `") + field + "`");
  }
  if (is_undefined(env_, value)) return std::optional<napi_value>();
  return std::optional<napi_value>(value);
}

namespace {

// A depth-first reader. A cycle needs unbounded depth, so the depth bound
// alone stops it; only then are the open containers compared with the one
// about to open, which tells a cycle from a value that is merely too deep.
class JsonReader {
 public:
  // A reader serves one conversion: `where_` and `cycle_steps_` are never reset, so a second use
  // could show the path of an earlier failure.
  explicit JsonReader(napi_env env) : env_(env) {}

  // Adds the place of the failure to its text. For {a: [1, undefined]} the steps recorded are
  // index 1 and then "a", which gives "undefined has no JSON form at `a[1]`". A failure at the
  // root has no steps and gets no path.
  JsResult<Json> read_root(napi_value value) {
    JsResult<Json> out = read(value);
    if (out.ok() || out.error().is_pending()) return out;
    JsError error = std::move(out).error();
    std::string message = "Failed to convert a value to JSON: " + error.message;
    if (!where_.empty()) {
      // A cycle is shown up to where it first comes back; a deep value by its start.
      const size_t steps = std::min(where_.size(), cycle_steps_ ? cycle_steps_ : kShownSteps);
      std::string path;
      for (size_t i = 0; i < steps; ++i) {
        // Steps were recorded from the innermost outwards, so they are taken from the back to
        // start at the root. A dot goes only before a name that is not first, as in `a.b[0].c`.
        const Step& step = where_[where_.size() - 1 - i];
        if (!step.is_index && !path.empty()) path += '.';
        path += step.is_index ? "[" + step.key + "]" : step.key;
      }
      if (steps < where_.size() && cycle_steps_ == 0) path += "...";
      message += " at `" + path + "`";
    }
    return JsError{error.status, std::move(message)};
  }

 private:
  struct Step {
    std::string key;
    bool is_index = false;
  };

  JsError fail(std::string message) { return JsError{napi_invalid_arg, std::move(message)}; }
  JsError call_failed(napi_status status, std::string message) {
    return napi_failure(env_, status, std::move(message));
  }

  // Recursion runs from here through read_container to read_array or read_object and back. The
  // scalar getters' statuses are not tested because the type is already known. Arrays share
  // napi_object with plain objects, and other objects are read by their enumerable properties, so
  // a Date without added properties becomes an empty object.
  JsResult<Json> read(napi_value value) {
    napi_valuetype type = napi_undefined;
    napi_status status = napi_typeof(env_, value, &type);
    if (status != napi_ok) return call_failed(status, "Failed to read the type of a value");
    switch (type) {
      case napi_null: return Json(nullptr);
      case napi_boolean: {
        bool flag = false;
        napi_get_value_bool(env_, value, &flag);
        return Json(flag);
      }
      case napi_number: {
        double number = 0;
        napi_get_value_double(env_, value, &number);
        return number_json(number);
      }
      case napi_string: {
        KORVO_JS_ASSIGN(std::string text, string_from_js(env_, value));
        return Json(std::move(text));
      }
      case napi_object: return read_container(value);
      case napi_undefined: return fail("undefined has no JSON form");
      case napi_function: return fail("a function has no JSON form");
      case napi_symbol: return fail("a symbol has no JSON form");
      case napi_external: return fail("an external value has no JSON form");
      case napi_bigint: return fail("a BigInt has no JSON form");
    }
    return fail("the value has no JSON form");
  }

  // 3 becomes an unsigned integer, -3 a signed one, and 2.5 and 4294967296 stay floats. Negative
  // zero passes the >= 0 test and becomes unsigned 0. The range tests must precede the casts,
  // since converting an out-of-range double to an integer is undefined in C++.
  JsResult<Json> number_json(double number) {
    if (!std::isfinite(number)) {
      return fail(std::string("the number ") +
                  (std::isnan(number) ? "NaN"
                   : number > 0       ? "Infinity"
                                      : "-Infinity") +
                  " has no JSON form");
    }
    if (std::trunc(number) == number) {
      if (number >= 0 && number <= 4294967295.0) return Json(static_cast<uint64_t>(number));
      if (number < 0 && number >= -2147483648.0) return Json(static_cast<int64_t>(number));
    }
    return Json(number);
  }

  JsResult<Json> read_container(napi_value value) {
    // Tested before the push, so exactly kMaxNestingDepth containers may be open at once and the
    // next one is refused while all its ancestors are still in `open_`.
    if (open_.size() >= kMaxNestingDepth) return too_deep(value);
    open_.push_back(value);
    bool is_array = false;
    napi_is_array(env_, value, &is_array);
    JsResult<Json> out = is_array ? read_array(value) : read_object(value);
    // Runs after failures too, as they come back as values. `open_` thus holds ancestors only, and
    // an object reached twice side by side is read twice rather than taken for a cycle.
    open_.pop_back();
    return out;
  }

  // A comparison that itself fails counts as different.
  bool same(napi_value a, napi_value b) {
    bool equal = false;
    return napi_strict_equals(env_, a, b, &equal) == napi_ok && equal;
  }

  // Tells the two causes apart and, for a cycle, sets `cycle_steps_`. If R holds A, A holds B and
  // B holds A again, `open_` runs R, A, B, A, B and so on. The period is 2 and the first match is
  // i = 1 with place 3, so the path shown has three steps and ends where A comes back.
  JsError too_deep(napi_value value) {
    // The nearest open container that is `value` gives the cycle's period; the
    // first container that reappears one period later is where it closes.
    open_.push_back(value);
    size_t period = 0;
    // The decrement in the test skips the last place, which is `value` itself and would match at
    // once.
    for (size_t j = open_.size() - 1; j-- > 0;) {
      if (same(open_[j], value)) {
        period = open_.size() - 1 - j;
        break;
      }
    }
    // A period of 0 means that no ancestor is `value`, so there is no cycle to locate.
    for (size_t i = 0; period != 0 && i + period < open_.size(); ++i) {
      if (same(open_[i], open_[i + period])) {
        cycle_steps_ = i + period;
        break;
      }
    }
    open_.pop_back();
    if (period != 0) return fail("the value contains itself (a cycle)");
    return fail("the value is nested more than " + std::to_string(kMaxNestingDepth) + " levels deep");
  }

  // A hole or an undefined element fails the array, unlike an undefined object member, which is
  // skipped: leaving an element out would shift the later indices.
  JsResult<Json> read_array(napi_value value) {
    KORVO_JS_ASSIGN(const uint32_t length, array_length(env_, value));
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(length);
    for (uint32_t i = 0; i < length; ++i) {
      KORVO_JS_ASSIGN(napi_value element, array_element(env_, value, i));
      JsResult<Json> item = read(element);
      if (!item.ok()) {
        // Added while the failure returns through the enclosing containers, each putting its own
        // step after the inner ones.
        where_.push_back(Step{std::to_string(i), true});
        return std::move(item).error();
      }
      out.push_back(std::move(item).value());
    }
    return out;
  }

  JsResult<Json> read_object(napi_value value) {
    napi_value names = nullptr;
    napi_status status = napi_get_property_names(env_, value, &names);
    if (status != napi_ok) return call_failed(status, "Failed to list the property names of an object");
    KORVO_JS_ASSIGN(const uint32_t count, array_length(env_, names));
    Json out = Json::object();
    for (uint32_t i = 0; i < count; ++i) {
      KORVO_JS_ASSIGN(napi_value key, array_element(env_, names, i));
      KORVO_JS_ASSIGN(std::string name, string_from_js(env_, key));
      napi_value member = nullptr;
      // Reading a property can run a getter, so this call may fail with an exception thrown by the
      // caller's own code.
      status = napi_get_property(env_, value, key, &member);
      if (status != napi_ok) return call_failed(status, "Failed to get property with field `" + name + "`");
      if (is_undefined(env_, member)) continue;
      JsResult<Json> item = read(member);
      if (!item.ok()) {
        where_.push_back(Step{std::move(name), false});
        return std::move(item).error();
      }
      json_push_member(out, std::move(name), std::move(item).value());
    }
    return out;
  }

  // Limits the path shown for a value that is too deep; the path of a cycle is not cut to it.
  static constexpr size_t kShownSteps = 16;
  napi_env env_;
  // The containers being read, root first, so that a place in it equals the number of steps from
  // the root.
  std::vector<napi_value> open_;
  std::vector<Step> where_;  // innermost first, filled while a failure unwinds
  // Zero stands for no cycle, which is unambiguous because a cycle closes at least one step below
  // the root.
  size_t cycle_steps_ = 0;   // steps from the root to where a cycle closes
};

}  // namespace

// Makes a new reader for every call, so no state passes from one conversion to the next.
JsResult<Json> json_value_from_js(napi_env env, napi_value value) { return JsonReader(env).read_root(value); }

}  // namespace korvo::node
