// The transform registration methods of `Compiler`.
#include <string>
#include <utility>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/hook_filter.h"

namespace korvo::node {
namespace {

enum class Kind { Pattern, Utility };

template <Kind kind>
JsResult<napi_value> register_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(std::string id, string_from_js(env, args[0]));
  KORVO_JS_ASSIGN(JsReference callback, JsReference::create(env, args[1]));
  // A replaced function's results must not be served again.
  if constexpr (kind == Kind::Pattern) {
    state->pattern_callbacks.insert_or_assign(std::move(id), std::move(callback));
    state->transform_caches.pattern.clear();
  } else {
    state->utility_callbacks.insert_or_assign(std::move(id), std::move(callback));
    state->transform_caches.utility.clear();
  }
  project::register_transform(state->project);
  return undefined_to_js(env);
}

JsResult<napi_value> register_source_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<3>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(std::string id, string_from_js(env, args[0]));
  std::optional<Json> filter_json;
  if (!is_nullish(env, args[1])) {
    KORVO_JS_ASSIGN(filter_json, json_value_from_js(env, args[1]));
  }
  KORVO_JS_ASSIGN(JsReference callback, JsReference::create(env, args[2]));
  compiler::HookFilter filter;
  if (filter_json) {
    Result<compiler::HookFilter> parsed = compiler::parse_hook_filter(*filter_json);
    if (!parsed.ok()) {
      return JsError::generic("Invalid parser:before filter for callback `" + id + "`: " + parsed.error().message);
    }
    filter = std::move(parsed).value();
  }
  state->source_transforms.push_back(
      SourceTransformRegistration{compiler::SourceHook{std::move(id), std::move(filter)}, std::move(callback)});
  project::register_transform(state->project);
  return undefined_to_js(env);
}

constexpr ClassProperty kProperties[] = {
    {"registerPatternTransform", js_callback<register_body<Kind::Pattern>>},
    {"registerSourceTransform", js_callback<register_source_body>},
    {"registerUtilityTransform", js_callback<register_body<Kind::Utility>>},
};

}  // namespace

std::span<const ClassProperty> compiler_transforms_properties() { return kProperties; }

}  // namespace korvo::node
