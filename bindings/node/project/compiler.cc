/*
 * Supplies the table holding the static factory, and turns a method's `this` into its record:
 * unwrap_instance checks against kCompilerTag and yields an untyped pointer, which is cast here.
 */
#include "bindings/node/project/compiler.h"

#include "bindings/node/instance.h"
#include "bindings/node/project/compiler_state.h"

namespace korvo::node {
namespace {

constexpr ClassProperty kFactory[] = {
    {"fromConfig", compiler_from_config, kStaticAttributes},
};

}  // namespace

JsResult<CompilerState*> unwrap_compiler_this(napi_env env, napi_value self) {
  KORVO_JS_ASSIGN(void* data, unwrap_instance(env, self, kCompilerTag, "Compiler"));
  return static_cast<CompilerState*>(data);
}

std::span<const ClassProperty> compiler_factory_properties() { return kFactory; }

}  // namespace korvo::node
