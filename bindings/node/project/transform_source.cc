// The source transform method of `Compiler`: one module rewritten with its
// static styles as class names, with its source map and helper needs.
#include <string>
#include <string_view>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/transform_bridges.h"
#include "lib/fs/path.h"
#include "lib/project/project.h"
#include "lib/tracing/setup.h"
#include "lib/transform/lib.h"

namespace korvo::node {
namespace {

struct TransformSourceInput {
  std::string path;
  std::string source;
  transform::TransformOptions options;
};

JsResult<TransformSourceInput> read_input(napi_env env, napi_value value) {
  const FieldReader reader(env, value, "TransformSourceInput");
  TransformSourceInput out;
  KORVO_JS_ASSIGN(out.path, reader.required("path", string_from_js));
  KORVO_JS_ASSIGN(out.source, reader.required("source", string_from_js));
  KORVO_JS_ASSIGN(const std::optional<std::string> mode, reader.optional("mode", string_from_js));
  KORVO_JS_ASSIGN(const std::optional<std::string> helper_cx, reader.optional("helperCx", string_from_js));
  transform::TransformOptions& o = out.options;
  const char* const targets[] = {"targetsCss", "targetsPatterns", "targetsRecipes", "targetsTokens", "targetsJsx"};
  bool* const flags[] = {&o.targets_css, &o.targets_patterns, &o.targets_recipes, &o.targets_tokens, &o.targets_jsx};
  for (size_t i = 0; i < 5; ++i) {
    KORVO_JS_ASSIGN(const std::optional<bool> flag, reader.optional(targets[i], bool_from_js));
    *flags[i] = flag.value_or(false);
  }
  o.serve = mode == "serve";
  if (helper_cx == "true") o.helper_cx = transform::HelperCx::True;
  if (helper_cx == "false") o.helper_cx = transform::HelperCx::False;
  return out;
}

// The components of a path: repeated separators and interior "." dropped, a
// leading "." of a relative path kept, ".." kept as it is.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at <= path.size()) {
    size_t next = path.find('/', at);
    if (next == std::string_view::npos) next = path.size();
    const std::string_view part = path.substr(at, next - at);
    if (!part.empty() && (part != "." || (out.empty() && at == 0))) out.push_back(part);
    at = next + 1;
  }
  return out;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// The module id (before any query) lies in the output folder, component by
// component.
bool inside_output_folder(const config::UserConfig& config, std::string_view id) {
  std::string folder = config.outdir.empty() ? std::string(config::kDefaultOutdir) : config.outdir;
  if (!is_absolute(folder)) folder = fs::join_path({config.cwd, folder});
  if (is_absolute(folder) != is_absolute(id)) return false;
  const std::vector<std::string_view> outer = path_components(folder);
  const std::vector<std::string_view> inner = path_components(id);
  return outer.size() <= inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

JsResult<napi_value> result_to_js(napi_env env, transform::TransformResult result) {
  KORVO_JS_ASSIGN(napi_value code, string_to_js(env, result.code));
  KORVO_JS_ASSIGN(napi_value changed, bool_to_js(env, result.changed));
  KORVO_JS_ASSIGN(napi_value bailed, bool_to_js(env, result.bailed));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(result.diagnostics)));
  KORVO_JS_ASSIGN(napi_value dependencies, string_list_to_js(env, result.dependencies));
  KORVO_JS_ASSIGN(napi_value needs_cx, bool_to_js(env, result.needs_cx));
  KORVO_JS_ASSIGN(napi_value needs_attach, bool_to_js(env, result.needs_attach_recipe));
  KORVO_JS_ASSIGN(napi_value needs_memo, bool_to_js(env, result.needs_memo_recipe));
  ObjectBuilder helper(env);
  helper.add("needsCx", needs_cx).add("needsAttachRecipe", needs_attach).add("needsMemoRecipe", needs_memo);
  KORVO_JS_ASSIGN(napi_value helper_object, helper.build());
  ObjectBuilder out(env);
  out.add("code", code).add("changed", changed).add("bailed", bailed).add("diagnostics", diagnostics);
  out.add("dependencies", dependencies).add("helper", helper_object);
  KORVO_JS_ASSIGN(napi_value object, out.build());
  if (result.map) {
    KORVO_JS_ASSIGN(napi_value map, string_to_js(env, *result.map));
    KORVO_JS_CHECK(set_property(env, object, "map", map));
  }
  return object;
}

JsResult<napi_value> transform_source_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(TransformSourceInput input, read_input(env, args[0]));
  const std::string_view id = std::string_view(input.path).substr(0, input.path.find('?'));
  if (inside_output_folder(state->config, id)) {
    transform::TransformResult untouched;
    untouched.code = std::move(input.source);
    return result_to_js(env, std::move(untouched));
  }
  tracing::ensure_tracing_from_env();
  CallTransforms transforms(env, *state);
  transform::TransformCallbacks callbacks;
  if (!state->source_transforms.empty()) {
    callbacks.source_hook = [&transforms](std::string_view path,
                                          std::string_view text) -> transform::SourceHookOutcome {
      compiler::SourceHookOutcome outcome = compiler::call_source_transform(transforms, path, text);
      if (auto* replaced = std::get_if<std::string>(&outcome)) return std::move(*replaced);
      if (auto* failure = std::get_if<Diagnostic>(&outcome)) return std::move(*failure);
      return std::monostate{};
    };
  }
  callbacks.patterns = transforms.pattern();
  callbacks.host = project::project_host(state->project);
  transform::TransformResult result =
      transform::transform_source(*state->project.system, input.path, input.source, input.options, callbacks);
  tracing::flush_tracing();
  return result_to_js(env, std::move(result));
}

constexpr ClassProperty kProperties[] = {
    {"transformSource", js_callback<transform_source_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_transform_source_properties() { return kProperties; }

}  // namespace korvo::node
