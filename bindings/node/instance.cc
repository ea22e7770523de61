/*
 * Ties native state to JavaScript objects, and blocks direct construction of classes that only a
 * factory may build. `attach_instance` wraps the pointer and then tags the object, and
 * `unwrap_instance` demands both before it returns the pointer. The shared constructor consults a
 * per-thread flag that `FactoryConstruction` raises for its lifetime.
 */
#include "bindings/node/instance.h"

#include <string>

#include "bindings/node/from_js.h"

namespace korvo::node {
namespace {

thread_local bool factory_constructing = false;

}  // namespace

// The previous value is saved so that guards can nest: when an inner one ends, the flag goes back
// to true and the outer factory can still construct.
FactoryConstruction::FactoryConstruction() : outer_(factory_constructing) { factory_constructing = true; }
FactoryConstruction::~FactoryConstruction() { factory_constructing = outer_; }

namespace {

JsResult<napi_value> factory_only_constructor_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallData call, read_call_data(env, info));
  if (factory_constructing) return call.self;
  const char* name = call.data ? static_cast<const char*>(call.data) : "class";
  return JsError::generic(std::string("Class `") + name + "` has no constructor; use `" + name +
                          ".fromConfig` to create one");
}

}  // namespace

napi_value factory_only_constructor(napi_env env, napi_callback_info info) {
  return js_callback<factory_only_constructor_body>(env, info);
}

JsResult<void> attach_instance(napi_env env, napi_value self, void* data, napi_finalize finalize,
                               const napi_type_tag& tag) {
  static constexpr std::string_view kFailed = "Failed to initialize class `constructor`";
  napi_status status = napi_wrap(env, self, data, finalize, nullptr, nullptr);
  if (status != napi_ok) {
    // A failed wrap leaves the engine without the finalizer, so `data` has to be freed here.
    finalize(env, data, nullptr);
    return napi_failure(env, status, std::string(kFailed));
  }
  status = napi_type_tag_object(env, self, &tag);
  if (status != napi_ok) {
    void* removed = nullptr;
    // The wrap is removed before `data` is freed; otherwise the engine would run the finalizer a
    // second time when `self` is collected.
    napi_remove_wrap(env, self, &removed);
    finalize(env, data, nullptr);
    return napi_failure(env, status, std::string(kFailed));
  }
  return {};
}

JsResult<void*> unwrap_instance(napi_env env, napi_value self, const napi_type_tag& tag, std::string_view class_name) {
  const auto failure = [&](napi_status status) {
    return napi_failure(
        env, status, "Failed to unwrap exclusive reference of `" + std::string(class_name) + "` type from napi value");
  };
  void* data = nullptr;
  napi_status status = napi_unwrap(env, self, &data);
  if (status != napi_ok) return failure(status);
  bool tagged = false;
  status = napi_check_object_type_tag(env, self, &tag, &tagged);
  if (status != napi_ok) return failure(status);
  // An object wrapped for another class gets this far with a non-null pointer, and only the tag
  // check rejects it.
  if (!tagged || data == nullptr) return failure(napi_invalid_arg);
  return data;
}

}  // namespace korvo::node
