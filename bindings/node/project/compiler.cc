#include "bindings/node/project/compiler.h"

#include <string>

#include "bindings/node/from_js.h"
#include "bindings/node/instance.h"
#include "bindings/node/project/compiler_state.h"

namespace korvo::node {
namespace {

JsResult<napi_value> method_not_built_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallData call, read_call_data(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, call.self));
  return JsError::generic(std::string("`Compiler.") + static_cast<const char*>(call.data) +
                          "` is not available in this build");
}

constexpr ClassProperty kFactory[] = {
    {"fromConfig", compiler_from_config, kStaticAttributes},
};

}  // namespace

JsResult<CompilerState*> unwrap_compiler_this(napi_env env, napi_value self) {
  KORVO_JS_ASSIGN(void* data, unwrap_instance(env, self, kCompilerTag, "Compiler"));
  return static_cast<CompilerState*>(data);
}

napi_value compiler_method_not_built(napi_env env, napi_callback_info info) {
  return js_callback<method_not_built_body>(env, info);
}

std::span<const ClassProperty> compiler_factory_properties() { return kFactory; }

}  // namespace korvo::node
