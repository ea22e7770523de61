/*
 * Builds, extends and finally throws the errors that pass from C++ into JavaScript. `napi_failure`
 * makes a JsError from a failed status, `on` appends the place where it happened, and
 * `throw_js_error` raises it; `throw_escaped_exception` sends C++ exceptions down the same path. A
 * JavaScript exception that is already pending takes precedence over any text composed here.
 */
#include "bindings/node/js_error.h"

#include <array>
#include <exception>
#include <new>

namespace korvo::node {

JsError JsError::on(std::string_view record, std::string_view field) && {
  if (!is_pending()) {
    // The 5 covers " on " and the dot. For `WriteArtifactsOptions` and `overlay` the text grows by
    // 21 + 7 + 5 = 33 characters.
    message.reserve(message.size() + record.size() + field.size() + 5);
    message += " on ";
    message += record;
    message += '.';
    message += field;
  }
  return std::move(*this);
}

std::string_view status_name(napi_status status) {
  // Indexed by the numeric status, so the order must follow `napi_status`: `napi_invalid_arg` is 1
  // and yields "InvalidArg".
  static constexpr std::array<std::string_view, 23> kNames = {
      "Ok",
      "InvalidArg",
      "ObjectExpected",
      "StringExpected",
      "NameExpected",
      "FunctionExpected",
      "NumberExpected",
      "BooleanExpected",
      "ArrayExpected",
      "GenericFailure",
      "PendingException",
      "Cancelled",
      "EscapeCalledTwice",
      "HandleScopeMismatch",
      "CallbackScopeMismatch",
      "QueueFull",
      "Closing",
      "BigintExpected",
      "DateExpected",
      "ArrayBufferExpected",
      "DetachableArraybufferExpected",
      "WouldDeadlock",
      "NoExternalBuffersAllowed",
  };
  const auto index = static_cast<size_t>(status);
  return index < kNames.size() ? kNames[index] : "Unknown";
}

JsError napi_failure(napi_env env, napi_status status, std::string message) {
  bool pending = false;
  // The pending check matters even when `status` is a different code, because a call can fail for
  // its own reason while an earlier exception still waits.
  if (status == napi_pending_exception || (napi_is_exception_pending(env, &pending) == napi_ok && pending)) {
    return JsError::pending();
  }
  return JsError{status, std::move(message)};
}

void throw_js_error(napi_env env, const JsError& error) {
  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) return;
  // Reached only when nothing is pending. The nested call passes a generic error with a text, so
  // the recursion stops after one step.
  if (error.is_pending()) {
    // The exception is gone (taken by a nested call): the caller must still see a failure.
    throw_js_error(env, JsError::generic("a JavaScript call failed and its exception was lost"));
    return;
  }
  if (error.message.empty()) {
    throw_js_error(env, JsError{error.status, std::string(status_name(error.status)) + " (no further detail)"});
    return;
  }
  // `napi_throw_error` below needs a terminated string; `data()` provides one because each name is
  // a whole string literal.
  const std::string_view code_text = status_name(error.status);
  napi_value code = nullptr;
  napi_value message = nullptr;
  napi_value value = nullptr;
  if (napi_create_string_utf8(env, code_text.data(), code_text.size(), &code) != napi_ok ||
      napi_create_string_utf8(env, error.message.data(), error.message.size(), &message) != napi_ok ||
      napi_create_error(env, code, message, &value) != napi_ok) {
    // Creating the error failed (out of memory in the engine): the plain form still says what happened.
    napi_throw_error(env, code_text.data(), error.message.c_str());
    return;
  }
  napi_throw(env, value);
}

void throw_escaped_exception(napi_env env) noexcept {
  try {
    // Rethrows the exception being handled, so this function may only be called from inside a
    // catch block; elsewhere the bare `throw` would terminate the process.
    throw;
  } catch (const std::bad_alloc&) {
    throw_js_error(env, JsError::generic("out of memory"));
  } catch (const std::exception& e) {
    throw_js_error(env, JsError::generic(std::string("internal error: ") + e.what()));
  } catch (...) {
    throw_js_error(env, JsError::generic("internal error"));
  }
}

}  // namespace korvo::node
