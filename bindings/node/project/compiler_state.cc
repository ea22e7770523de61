/*
 * Guards a compiler's record during a method call and carries calls from native services to the
 * JavaScript functions registered on it. use_compiler unwraps `this` and marks the record busy
 * until the returned guard is destroyed. The method can then build a CallTransforms over that
 * record, whose bridges and source hook lead back to its call_ methods. Each of these opens a
 * handle scope, converts the arguments, calls through the stored reference and turns the result
 * into native data before the scope closes. A step that fails comes back as a CallFailure with a
 * reason in text, and an exception the callback threw is cleared on the way.
 */
#include "bindings/node/project/compiler_state.h"

#include <span>
#include <utility>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/to_js.h"
#include "lib/encoder/atom_listing.h"

namespace korvo::node {
namespace {

using compiler::CallFailure;

// Stage::Call covers everything from a missing registration and argument conversion to reading the
// result; only a reference that yields no function is reported as Stage::Borrow.
CallFailure call_failed(std::string reason) { return CallFailure{CallFailure::Stage::Call, std::move(reason)}; }

// Closes the handle scope of one callback call, so that a service making
// thousands of calls in one method does not keep every value alive.
class HandleScope {
 public:
  explicit HandleScope(napi_env env) : env_(env) {
    // If the scope cannot be opened, the null marks that there is nothing to close, and new
    // handles simply belong to the enclosing scope.
    if (napi_open_handle_scope(env_, &scope_) != napi_ok) scope_ = nullptr;
  }
  ~HandleScope() {
    if (scope_ != nullptr) napi_close_handle_scope(env_, scope_);
  }
  // A copy would close the same scope a second time.
  HandleScope(const HandleScope&) = delete;
  HandleScope& operator=(const HandleScope&) = delete;

 private:
  napi_env env_;
  napi_handle_scope scope_ = nullptr;
};

// The reason of a failed Node-API step: the thrown value when there is one.
std::string failure_reason(napi_env env, const JsError& error) {
  bool pending = false;
  // The error may already say that an exception is pending; otherwise the environment is asked.
  // Either way the exception is taken and cleared, so later Node-API calls in the same method can
  // still run JavaScript. Without one, the error's own message is the reason.
  if (error.is_pending() || (napi_is_exception_pending(env, &pending) == napi_ok && pending)) {
    return take_exception_text(env);
  }
  return error.message;
}

// Calls the registered function with `this` undefined.
compiler::CallResult<napi_value> call_registered(napi_env env, const JsReference& ref,
                                                 std::span<const napi_value> args) {
  napi_value function = nullptr;
  napi_status status = napi_get_reference_value(env, ref.ref(), &function);
  if (status != napi_ok || function == nullptr) {
    // A null function can arrive with napi_ok, and printing that status would describe a failure
    // as a success, so napi_generic_failure is named instead.
    const napi_status shown = status == napi_ok ? napi_generic_failure : status;
    return CallFailure{CallFailure::Stage::Borrow,
                       std::string(status_name(shown)) + ", the registered value is no longer available"};
  }
  napi_value receiver = nullptr;
  napi_get_undefined(env, &receiver);
  napi_value result = nullptr;
  status = napi_call_function(env, receiver, function, args.size(), args.data(), &result);
  if (status != napi_ok) {
    bool pending = false;
    // A throw from the callback becomes the reason text and is cleared here. Left pending, it
    // would make the next call into JavaScript fail.
    if (status == napi_pending_exception || (napi_is_exception_pending(env, &pending) == napi_ok && pending)) {
      return call_failed(take_exception_text(env));
    }
    return call_failed(std::string(status_name(status)) + ", the registered value cannot be called");
  }
  return result;
}

// Must run while the caller's handle scope is open, because the called value is a handle of that
// scope. The Json it returns holds no handle and may outlive it.
compiler::CallResult<Json> json_result(napi_env env, compiler::CallResult<napi_value> called) {
  if (auto* failure = std::get_if<CallFailure>(&called)) return std::move(*failure);
  JsResult<Json> json = json_value_from_js(env, std::get<napi_value>(called));
  if (!json.ok()) return call_failed(failure_reason(env, json.error()));
  return std::move(json).value();
}

}  // namespace

// ---------------------------------------------------------------- references

JsResult<JsReference> JsReference::create(napi_env env, napi_value value) {
  JsReference out;
  // The reference is stored in `out` first, and env_ follows only on success. After a failure ref_
  // is still null, so destroying `out` deletes nothing.
  const napi_status status = napi_create_reference(env, value, 1, &out.ref_);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create a reference to the callback");
  out.env_ = env;
  return out;
}

// Emptying the source leaves one owner, so the reference is deleted once.
JsReference::JsReference(JsReference&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)), ref_(std::exchange(other.ref_, nullptr)) {}

JsReference& JsReference::operator=(JsReference&& other) noexcept {
  if (this != &other) {
    // Releases the reference held so far before taking over the other; the self-check above keeps
    // a self-move from deleting the reference it should keep.
    reset();
    env_ = std::exchange(other.env_, nullptr);
    ref_ = std::exchange(other.ref_, nullptr);
  }
  return *this;
}

JsReference::~JsReference() { reset(); }

void JsReference::reset() {
  if (ref_ != nullptr) napi_delete_reference(env_, ref_);
  ref_ = nullptr;
  env_ = nullptr;
}

// ---------------------------------------------------------------- the call guard

JsResult<CompilerUse> use_compiler(napi_env env, napi_value self) {
  KORVO_JS_ASSIGN(CompilerState * state, unwrap_compiler_this(env, self));
  // The flag is tested before a CompilerUse exists, so a refused call never clears the flag of the
  // call that holds the compiler. Moving the guard into the result nulls the temporary's pointer,
  // and the flag therefore stays set until the caller's guard is destroyed.
  if (state->busy) return JsError::generic(std::string(kCompilerBusy));
  return CompilerUse(state);
}

// Tries the value's string form first, then its `message`, then a fixed text, so the result is
// never empty. A thrown Symbol shows the last case: it cannot be coerced, the resulting TypeError
// is cleared, its type is not object, and the fixed text is returned.
std::string take_exception_text(napi_env env) {
  napi_value exception = nullptr;
  // The exception has to be cleared before anything else, since coercion and property reads can
  // run JavaScript and are refused while one is pending.
  if (napi_get_and_clear_last_exception(env, &exception) != napi_ok || exception == nullptr) {
    return "an exception that could not be read";
  }
  napi_value text = nullptr;
  if (napi_coerce_to_string(env, exception, &text) == napi_ok) {
    JsResult<std::string> out = string_from_js(env, text);
    if (out.ok() && !out.value().empty()) return std::move(out).value();
    if (out.ok()) return "an exception whose text is empty";
  } else {
    // toString itself threw (a full stack does so): that exception is dropped too.
    napi_get_and_clear_last_exception(env, &text);
  }
  // An Error's own message reads without running its toString.
  napi_value message = nullptr;
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, exception, &type) == napi_ok && type == napi_object &&
      napi_get_named_property(env, exception, "message", &message) == napi_ok) {
    JsResult<std::string> out = string_from_js(env, message);
    if (out.ok() && !out.value().empty()) return std::move(out).value();
  }
  // A `message` getter may have thrown as well; that exception is dropped so that none is left
  // pending on return.
  napi_get_and_clear_last_exception(env, &text);
  return "an exception that could not be turned into text";
}

// ---------------------------------------------------------------- the bridges

CallTransforms::CallTransforms(napi_env env, CompilerState& state)
    : CallTransforms(env, state, state.transform_caches) {}

// Both bridges receive *this as their invoker, along with the registered ids and the caches to
// use. The object therefore has to outlive every service call that uses them.
CallTransforms::CallTransforms(napi_env env, CompilerState& state, compiler::TransformCaches& caches)
    : env_(env),
      state_(state),
      pattern_(state.pattern_transform_ids, caches.pattern, *this),
      utility_(state.utility_transform_ids, caches.utility, *this) {}

// The pointers lead into this object and are valid only while it lives. A kind without
// registrations keeps the default of TransformHooks.
project::TransformHooks CallTransforms::hooks() {
  project::TransformHooks out;
  if (!state_.source_transforms.empty()) out.source = this;
  if (!state_.pattern_callbacks.empty()) out.pattern = &pattern_;
  if (!state_.utility_callbacks.empty()) out.utility = &utility_;
  return out;
}

compiler::TransformHosts CallTransforms::css_hosts() {
  const project::TransformHooks all = hooks();
  return compiler::TransformHosts{all.pattern, all.utility};
}

system::PatternTransformHost* CallTransforms::pattern() { return hooks().pattern; }

bool CallTransforms::has_pattern_callback(std::string_view id) const { return state_.pattern_callbacks.contains(id); }
bool CallTransforms::has_utility_callback(std::string_view id) const { return state_.utility_callbacks.contains(id); }

compiler::CallResult<Json> CallTransforms::call_pattern(std::string_view id, const Json& props) {
  const auto it = state_.pattern_callbacks.find(id);
  if (it == state_.pattern_callbacks.end()) return call_failed("no function is registered");
  // Opened before the argument is converted, so that the argument, the function and the result are
  // all released together. The return value is built before the scope closes.
  HandleScope scope(env_);
  JsResult<napi_value> arg = json_value_to_js(env_, props);
  if (!arg.ok()) return call_failed(failure_reason(env_, arg.error()));
  const napi_value args[] = {arg.value()};
  return json_result(env_, call_registered(env_, it->second, args));
}

compiler::CallResult<Json> CallTransforms::call_utility(std::string_view id, const encoder::AtomValue& value,
                                                        const encoder::AtomValue& raw) {
  const auto it = state_.utility_callbacks.find(id);
  if (it == state_.utility_callbacks.end()) return call_failed("no function is registered");
  HandleScope scope(env_);
  // The callback gets two arguments in this order, the value and then the raw value, both reduced
  // by utility_value_key.
  JsResult<napi_value> first = json_value_to_js(env_, encoder::utility_value_key(value));
  if (!first.ok()) return call_failed(failure_reason(env_, first.error()));
  JsResult<napi_value> second = json_value_to_js(env_, encoder::utility_value_key(raw));
  if (!second.ok()) return call_failed(failure_reason(env_, second.error()));
  const napi_value args[] = {first.value(), second.value()};
  return json_result(env_, call_registered(env_, it->second, args));
}

size_t CallTransforms::source_transform_count() const { return state_.source_transforms.size(); }

// The index is not checked here or in call_source, so it must be below source_transform_count().
const compiler::SourceHook& CallTransforms::source_transform(size_t index) const {
  return state_.source_transforms[index].hook;
}

compiler::CallResult<std::optional<std::string>> CallTransforms::call_source(size_t index, std::string_view path,
                                                                             std::string_view code) {
  HandleScope scope(env_);
  JsResult<napi_value> path_value = string_to_js(env_, path);
  if (!path_value.ok()) return call_failed(failure_reason(env_, path_value.error()));
  JsResult<napi_value> code_value = string_to_js(env_, code);
  if (!code_value.ok()) return call_failed(failure_reason(env_, code_value.error()));
  const napi_value args[] = {path_value.value(), code_value.value()};
  compiler::CallResult<napi_value> called = call_registered(env_, state_.source_transforms[index].callback, args);
  if (auto* failure = std::get_if<CallFailure>(&called)) return std::move(*failure);
  const napi_value result = std::get<napi_value>(called);
  // Undefined and null give a successful result holding an empty optional. That differs from a
  // callback returning "", which gives an optional holding an empty string.
  if (is_nullish(env_, result)) return std::optional<std::string>();
  napi_valuetype type = napi_undefined;
  napi_typeof(env_, result, &type);
  if (type != napi_string) {
    return call_failed("returned " + std::string(type_name(env_, result)) + ", expected a string, undefined or null");
  }
  JsResult<std::string> text = string_from_js(env_, result);
  if (!text.ok()) return call_failed(failure_reason(env_, text.error()));
  return std::optional<std::string>(std::move(text).value());
}

project::SourceTransform::Outcome CallTransforms::transform(std::string_view path, std::string_view source) {
  // Passes itself as the invoker, then maps the outcome: text and a diagnostic are handed on as
  // they are, and anything else becomes monostate.
  compiler::SourceHookOutcome outcome = compiler::call_source_transform(*this, path, source);
  if (auto* text = std::get_if<std::string>(&outcome)) return std::move(*text);
  if (auto* failure = std::get_if<Diagnostic>(&outcome)) return std::move(*failure);
  return std::monostate{};
}

}  // namespace korvo::node
