// Native state attached to the JavaScript instances of the module's classes,
// each attachment tagged with its class so that an object of another class is
// refused instead of being read as the wrong state.
#pragma once

#include <node_api.h>

#include <string_view>

#include "bindings/node/js_error.h"

namespace korvo::node {

// Attaches `data` to `self` with the finalizer that frees it and tags `self`
// with the class. On failure nothing is attached, `data` is freed by
// `finalize`, and the error reads "Failed to initialize class `constructor`".
JsResult<void> attach_instance(napi_env env, napi_value self, void* data, napi_finalize finalize,
                               const napi_type_tag& tag);

// The state attached to `self` when it carries the class's tag; else
// "Failed to unwrap exclusive reference of `{class_name}` type from napi value".
JsResult<void*> unwrap_instance(napi_env env, napi_value self, const napi_type_tag& tag, std::string_view class_name);

// While one lives on this thread, the constructor of a class without one of
// its own lets the construction through; the factory that builds an instance
// holds it around the construction.
class FactoryConstruction {
 public:
  FactoryConstruction();
  ~FactoryConstruction();
  FactoryConstruction(const FactoryConstruction&) = delete;
  FactoryConstruction& operator=(const FactoryConstruction&) = delete;

 private:
  bool outer_;
};

// The constructor of a class that has none of its own: `new` from JavaScript
// throws; a construction under FactoryConstruction returns `this`. The
// callback's data is the class name.
napi_value factory_only_constructor(napi_env env, napi_callback_info info);

}  // namespace korvo::node
