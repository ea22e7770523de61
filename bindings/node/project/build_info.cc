// The build information methods of `Compiler`.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/project/build_info_apply.h"
#include "lib/project/build_info_json.h"
#include "lib/project/build_info_reader.h"
#include "lib/project/build_info_writer.h"
#include "lib/shared/parallel.h"

namespace korvo::node {
namespace {

// An absent `excludeModules` leaves the list as it was default-constructed, so absent and empty
// come out the same. The two required fields have no such fallback.
JsResult<project::BuildInfoDesignSystemDependency> dependency_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "BuildInfoDesignSystemDependency");
  project::BuildInfoDesignSystemDependency out;
  KORVO_JS_ASSIGN(out.name, fields.required("name", string_from_js));
  KORVO_JS_ASSIGN(out.package_roots, fields.required("packageRoots", string_list_from_js));
  KORVO_JS_ASSIGN(std::optional<std::vector<std::string>> excluded,
                  fields.optional("excludeModules", string_list_from_js));
  if (excluded) out.exclude_modules = std::move(*excluded);
  return out;
}

// Applies a build info record given as a JSON value to the compiler's project. All arguments are
// converted and the record is parsed before `apply_build_info` is called, so a malformed record
// returns an error without reaching the project.
JsResult<napi_value> apply_build_info_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<3>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string name, string_from_js(env, args[0]));
  KORVO_JS_ASSIGN(Json value, json_value_from_js(env, args[1]));
  // No list and an empty list differ: a nullish argument passes no filter at all, while `[]`
  // passes a filter that is present and names no modules.
  std::optional<std::vector<std::string>> modules;
  if (!is_nullish(env, args[2])) {
    KORVO_JS_ASSIGN(modules, string_list_from_js(env, args[2]));
  }
  Result<project::BuildInfo> record = project::read_build_info_json(std::move(value));
  if (!record) return JsError::generic(std::move(record).error().message);
  // The span only views the strings in `modules`, which must therefore stay alive and unchanged
  // until `apply_build_info` returns.
  std::optional<std::span<const std::string>> filter;
  if (modules) filter = std::span<const std::string>(*modules);
  return bool_to_js(env, project::apply_build_info(state->project, name, *record, filter));
}

JsResult<napi_value> build_info_schema_version_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  // The result is a constant, so `this` is only checked to be a compiler; the unwrapped state is
  // not used.
  KORVO_JS_CHECK(unwrap_compiler_this(env, args.self));
  return u32_to_js(env, project::kBuildInfoSchemaVersion);
}

JsResult<napi_value> serialize_build_info_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string korvo, string_from_js(env, args[0]));
  // A nullish second argument leaves this list empty, and the record is then written with no
  // design system dependencies passed in.
  std::vector<project::BuildInfoDesignSystemDependency> dependencies;
  if (!is_nullish(env, args[1])) {
    KORVO_JS_ASSIGN(dependencies, list_from_js(env, args[1], dependency_from_js));
  }
  project::BuildInfoWriteOptions options;
  // The worker count is derived from the number of files in the project, so it is computed anew
  // for each call.
  options.threads = worker_threads(state->project.files.size(), kThreadsVariable);
  Result<project::BuildInfo> record = project::serialize_build_info(state->project, korvo, dependencies, options);
  if (!record) return JsError::generic(std::move(record).error().message);
  return json_value_to_js(env, project::build_info_to_json(*record));
}

// Each entry pairs a JavaScript method name with its wrapped body. The table has static storage,
// so the span returned by `compiler_build_info_properties` stays valid after that function
// returns.
constexpr ClassProperty kProperties[] = {
    {"applyBuildInfo", js_callback<apply_build_info_body>},
    {"buildInfoSchemaVersion", js_callback<build_info_schema_version_body>},
    {"serializeBuildInfo", js_callback<serialize_build_info_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_build_info_properties() { return kProperties; }

}  // namespace korvo::node
