// Failures at the JavaScript boundary: a Node-API status with a text, the
// result type that carries one, and the one place where they become thrown
// JavaScript errors.
#pragma once

#include <node_api.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace korvo::node {

// The status travels with the text so that the thrown Error's `code` names it.
struct JsError {
  napi_status status = napi_generic_failure;
  std::string message;

  static JsError generic(std::string message) { return {napi_generic_failure, std::move(message)}; }
  static JsError invalid_arg(std::string message) { return {napi_invalid_arg, std::move(message)}; }
  // JavaScript raised an exception that is still pending; it is thrown as it is.
  static JsError pending() { return {napi_pending_exception, {}}; }
  bool is_pending() const { return status == napi_pending_exception; }

  // The same failure with " on {record}.{field}" appended.
  JsError on(std::string_view record, std::string_view field) &&;
};

template <class T>
class [[nodiscard]] JsResult {
 public:
  using value_type = T;
  JsResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}        // NOLINT: implicit by design
  JsResult(JsError error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& value() const& { return std::get<0>(v_); }
  JsError&& error() && { return std::get<1>(std::move(v_)); }
  const JsError& error() const& { return std::get<1>(v_); }

 private:
  std::variant<T, JsError> v_;
};

template <>
class [[nodiscard]] JsResult<void> {
 public:
  JsResult() = default;
  JsResult(JsError error) : error_(std::move(error)), ok_(false) {}  // NOLINT

  bool ok() const { return ok_; }
  JsError&& error() && { return std::move(error_); }
  const JsError& error() const& { return error_; }

 private:
  JsError error_;
  bool ok_ = true;
};

// The CamelCase name of a Node-API status ("InvalidArg", "GenericFailure", ...),
// "Unknown" for a code outside 0-22.
std::string_view status_name(napi_status status);

// A failed Node-API call as an error: the pending exception when JavaScript
// raised one, else `message` with the call's status.
JsError napi_failure(napi_env env, napi_status status, std::string message);

// Throws the error into JavaScript: an exception already pending is left to
// propagate unchanged; otherwise an Error with the message and `code` set to
// the status name.
void throw_js_error(napi_env env, const JsError& error);

// Runs a callback body, turning its failure, or a C++ exception that escaped
// it, into a thrown JavaScript error; nothing unwinds into the engine.
template <JsResult<napi_value> (*Body)(napi_env, napi_callback_info)>
napi_value js_callback(napi_env env, napi_callback_info info) noexcept;

void throw_escaped_exception(napi_env env) noexcept;

template <JsResult<napi_value> (*Body)(napi_env, napi_callback_info)>
napi_value js_callback(napi_env env, napi_callback_info info) noexcept {
  try {
    JsResult<napi_value> result = Body(env, info);
    if (result.ok()) return result.value();
    throw_js_error(env, result.error());
  } catch (...) {
    throw_escaped_exception(env);
  }
  return nullptr;
}

}  // namespace korvo::node

// Propagates a failed JsResult out of the enclosing function, else binds its value.
#define KORVO_JS_CAT2(a, b) a##b
#define KORVO_JS_CAT(a, b) KORVO_JS_CAT2(a, b)
#define KORVO_JS_ASSIGN(decl, expr) KORVO_JS_ASSIGN_IMPL(KORVO_JS_CAT(korvo_js_r_, __LINE__), decl, expr)
#define KORVO_JS_ASSIGN_IMPL(tmp, decl, expr)   \
  auto tmp = (expr);                            \
  if (!tmp.ok()) return std::move(tmp).error(); \
  decl = std::move(tmp).value()
#define KORVO_JS_CHECK(expr)                                                \
  do {                                                                      \
    auto korvo_js_check_r = (expr);                                         \
    if (!korvo_js_check_r.ok()) return std::move(korvo_js_check_r).error(); \
  } while (false)
