// The one-shot `compile`: a configuration and source texts become the CSS
// result in one call; configuration problems come back as diagnostics.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bindings/node/config_steps.h"
#include "bindings/node/from_js.h"
#include "bindings/node/functions.h"
#include "bindings/node/js_error.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/css_services.h"
#include "lib/project/parse.h"
#include "lib/project/project.h"
#include "lib/shared/diagnostic.h"
#include "lib/tracing/setup.h"
#include "lib/tracing/tracing.h"

namespace korvo::node {
namespace {

// One code for every failure that has only a message and no validation findings of its own.
constexpr std::string_view kPlaceholderCode = "compile_placeholder";

// Every field is optional, so a missing one stays distinct from an empty list or false until
// run_compile decides what it means.
struct CompileInput {
  std::optional<std::vector<InputFile>> files;
  std::optional<Json> config;
  std::optional<std::string> cwd;
  std::optional<std::string> cache_dir;
  std::optional<bool> emit_layer_declaration;
};

JsResult<CompileInput> compile_input_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "CompileInput");
  CompileInput out;
  // The lambda gives list_from_js the two-argument form that the other field readers already have.
  KORVO_JS_ASSIGN(out.files, fields.optional("files", [](napi_env e, napi_value v) {
    return list_from_js(e, v, input_file_from_js);
  }));
  KORVO_JS_ASSIGN(out.config, fields.optional("config", json_value_from_js));
  // Read so that a wrong type is reported; neither changes the result.
  KORVO_JS_ASSIGN(out.cwd, fields.optional("cwd", string_from_js));
  KORVO_JS_ASSIGN(out.cache_dir, fields.optional("cacheDir", string_from_js));
  KORVO_JS_ASSIGN(out.emit_layer_declaration, fields.optional("emitLayerDeclaration", bool_from_js));
  return out;
}

// A result that carries diagnostics and leaves everything else at its default.
compiler::CssOutput empty_result(Diagnostics diagnostics) {
  compiler::CssOutput out;
  out.diagnostics = std::move(diagnostics);
  return out;
}

compiler::CssOutput placeholder(std::string message) {
  Diagnostics diagnostics;
  diagnostics.push_back(Diagnostic::error(std::string(kPlaceholderCode), std::move(message)));
  return empty_result(std::move(diagnostics));
}

// Failures return early as a CssOutput with diagnostics, so the caller converts success and
// failure the same way. The input is taken by value because read_config rewrites the JSON in place
// and the diagnostics are moved out.
compiler::CssOutput run_compile(std::optional<CompileInput> input) {
  KORVO_SPAN(span, tracing::Level::Debug, "css", "compile");
  if (!input || !input->config) return placeholder("compile() requires a `config`");
  std::variant<ConfigRead, ConfigStop> read = read_config(*input->config);
  if (auto* stop = std::get_if<ConfigStop>(&read)) {
    // The findings go back one by one; the stop's message is dropped here, as it is only their
    // formatted text.
    if (stop->validation) return empty_result(std::move(*stop->validation));
    return placeholder(std::move(stop->message));
  }
  ConfigRead& steps = std::get<ConfigRead>(read);
  // compile_system takes the diagnostics and empties those in steps.tokens. The configuration is
  // passed without a move because project_css still needs it below.
  Result<system::System> compiled = compile_system(steps.config, std::move(steps.diagnostics), steps.tokens);
  if (!compiled.ok()) return placeholder(compiled.error().message);

  // A project that lives for this call only: no cross-file host, no callbacks.
  project::Project project = project::build_project_system(std::move(compiled).value());
  // Files must be parsed before project_css runs on the project. Without any files the CSS is
  // still produced, from the configuration alone.
  if (input->files) {
    for (const InputFile& file : *input->files) project::parse_file(project, file.path, file.content, {});
  }
  compiler::CssServiceOptions options;
  options.emit_layer_declaration = input->emit_layer_declaration;
  return compiler::project_css(project, steps.config, {}, options);
}

JsResult<napi_value> compile_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  std::optional<CompileInput> input;
  // Calling with null, undefined or no argument leaves input empty, which run_compile answers with
  // the same diagnostic as a missing config.
  if (!is_nullish(env, args[0])) {
    KORVO_JS_ASSIGN(input, compile_input_from_js(env, args[0]));
  }
  // A named local, so it lives until the return statement has both compiled and converted the
  // result.
  const tracing::TracedCall traced;
  return compile_css_result_to_js(env, run_compile(std::move(input)));
}

}  // namespace

napi_value js_compile(napi_env env, napi_callback_info info) { return js_callback<compile_body>(env, info); }

}  // namespace korvo::node
