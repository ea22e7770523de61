// The introspection methods of `Compiler`: what the project holds, which
// tokens fit a value, how a property and value resolve, and what one source
// text, or a set of them, uses of the design system.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/json_text.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/css_services.h"
#include "lib/compiler/inspection.h"
#include "lib/compiler/inspection_json.h"
#include "lib/compiler/scan_settings.h"
#include "lib/compiler/token_suggestions.h"
#include "lib/literal/literal_value.h"
#include "lib/project/inspect.h"
#include "lib/project/parse.h"
#include "lib/system/style_encoding.h"
#include "lib/utility/resolution.h"

namespace korvo::node {
namespace {

uint32_t clamp_count(size_t count) {
  return static_cast<uint32_t>(std::min<size_t>(count, std::numeric_limits<uint32_t>::max()));
}

JsResult<napi_value> diagnostics_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  return diagnostics_to_js(env, state->project.system_diagnostics);
}

JsResult<napi_value> sources_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  Json out = Json::array();
  for (compiler::SourceGlob& glob : compiler::include_sources(state->config)) {
    Json entry = Json::object();
    json_push_member(entry, "base", std::move(glob.base));
    json_push_member(entry, "pattern", std::move(glob.pattern));
    out.push_back(std::move(entry));
  }
  return json_value_to_js(env, out);
}

JsResult<napi_value> summary_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const project::Project& project = state->project;
  KORVO_JS_ASSIGN(napi_value files, u32_to_js(env, clamp_count(project.files.size())));
  KORVO_JS_ASSIGN(napi_value atoms, u32_to_js(env, clamp_count(project.atom_counts.size())));
  KORVO_JS_ASSIGN(napi_value recipes,
                  u32_to_js(env, clamp_count(project.config_recipes.size() + project.recipes.parsed().size())));
  KORVO_JS_ASSIGN(napi_value slot_recipes,
                  u32_to_js(env, clamp_count(project.config_slot_recipes.size() + project.slot_recipes.size())));
  return ObjectBuilder(env)
      .add("filesProcessed", files)
      .add("atomCount", atoms)
      .add("recipeCount", recipes)
      .add("slotRecipeCount", slot_recipes)
      .build();
}

JsResult<napi_value> suggestions_to_js(napi_env env, const std::vector<tokens::TokenSuggestion>& suggestions) {
  Json out = Json::array();
  for (const tokens::TokenSuggestion& s : suggestions) out.push_back(compiler::token_suggestion_json(s));
  return json_value_to_js(env, out);
}

JsResult<napi_value> suggest_tokens_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string property, string_from_js(env, args[0]));
  KORVO_JS_ASSIGN(const std::string value, string_from_js(env, args[1]));
  return suggestions_to_js(env, compiler::token_suggestions(*state->project.system, property, value));
}

JsResult<napi_value> suggest_semantic_tokens_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string name, string_from_js(env, args[0]));
  return suggestions_to_js(env, compiler::semantic_token_suggestions(*state->project.system, name));
}

JsResult<napi_value> inspect_file_source_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string path, string_from_js(env, args[0]));
  KORVO_JS_ASSIGN(const std::string source, string_from_js(env, args[1]));
  const compiler::InspectionReport report = compiler::inspect_source(
      *state->project.system, project::project_host(state->project), state->config, path, source);
  return parse_json_text(env, compiler::inspection_report_json(report));
}

// A property without a utility resolves as a plain CSS property; null only
// without any utility in the design system, or for a value without text.
JsResult<napi_value> resolve_utility_value_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const ResolveUtilityValueInput input, resolve_utility_value_input_from_js(env, args[0]));
  const utility::UtilityRegistry* registry = state->project.system->utilities();
  if (registry == nullptr) return null_to_js(env);
  std::optional<utility::ResolvedUtilityValue> resolved =
      system::resolve_style_value(*registry, input.prop, literal::literal_from_json_value(input.value));
  if (!resolved) return null_to_js(env);
  Json tokens = Json::array();
  for (std::string& path : resolved->tokens) tokens.push_back(std::move(path));
  Json out = Json::object();
  json_push_member(out, "utility", std::move(resolved->utility));
  json_push_member(out, "className", std::move(resolved->class_name));
  json_push_member(out, "cssValue", literal::literal_to_json_value(resolved->css_value));
  json_push_member(out, "important", resolved->important);
  json_push_member(out, "source", utility::utility_value_source_json(resolved->source));
  json_push_member(out, "tokens", std::move(tokens));
  return json_value_to_js(env, out);
}

// The sources are parsed into a scratch project with fresh result caches,
// so that neither the project nor the caches of the compiler change.
JsResult<napi_value> inspect_usage_requirements_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(Json value, json_value_from_js(env, args[0]));
  Result<std::vector<compiler::UsageSource>> sources = compiler::read_usage_sources(std::move(value));
  if (!sources.ok()) return JsError::generic(std::move(sources).error().message);

  project::Project scratch = project::inspect_usage_requirements(state->project);
  compiler::TransformCaches caches;
  CallTransforms transforms(env, *state, caches);
  const project::TransformHooks hooks = transforms.hooks();
  for (const compiler::UsageSource& source : sources.value()) {
    project::parse_file(scratch, source.path, source.source, hooks);
  }
  const compiler::UsageRequirements requirements =
      compiler::usage_requirements(scratch, state->config, transforms.css_hosts());
  return parse_json_text(env, compiler::usage_requirements_json(requirements));
}

constexpr ClassProperty kProperties[] = {
    {"diagnostics", js_callback<diagnostics_body>},
    {"inspectFileSource", js_callback<inspect_file_source_body>},
    {"inspectUsageRequirements", js_callback<inspect_usage_requirements_body>},
    {"resolveUtilityValue", js_callback<resolve_utility_value_body>},
    {"sources", js_callback<sources_body>},
    {"suggestSemanticTokens", js_callback<suggest_semantic_tokens_body>},
    {"suggestTokens", js_callback<suggest_tokens_body>},
    {"summary", js_callback<summary_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_introspect_properties() { return kProperties; }

}  // namespace korvo::node
