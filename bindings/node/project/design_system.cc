// The design-system manifest methods of `Compiler`.
#include <utility>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/to_js.h"
#include "lib/project/manifest.h"

namespace korvo::node {
namespace {

// Reads nothing of the compiler, so it does not take it for the call.
JsResult<napi_value> create_design_system_manifest_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  // The result is dropped because the call serves only to check `this`; a receiver that does not
  // unwrap as a compiler fails here, before the argument is converted.
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  KORVO_JS_ASSIGN(Json value, json_value_from_js(env, args[0]));
  Result<project::ManifestInput> input = project::read_manifest_input(std::move(value));
  // Input that the reader refuses becomes an error with the reader's own message, and no manifest
  // is built.
  if (!input) return JsError::generic(std::move(input).error().message);
  return json_value_to_js(env, project::design_system_manifest_json(*input));
}

// The version is a build constant, so the answer is the same for every configuration.
JsResult<napi_value> design_system_manifest_schema_version_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  return u32_to_js(env, project::kManifestSchemaVersion);
}

constexpr ClassProperty kProperties[] = {
    {"createDesignSystemManifest", js_callback<create_design_system_manifest_body>},
    {"designSystemManifestSchemaVersion", js_callback<design_system_manifest_schema_version_body>},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the life of the module.
std::span<const ClassProperty> compiler_design_system_properties() { return kProperties; }

}  // namespace korvo::node
