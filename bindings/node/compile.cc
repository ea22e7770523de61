// The one-shot `compile`: a configuration and source texts become the CSS
// result in one call; configuration problems come back as diagnostics.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/functions.h"
#include "bindings/node/js_error.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/config/config_reader.h"
#include "lib/config/validate.h"
#include "lib/shared/diagnostic.h"
#include "lib/system/system.h"
#include "lib/tokens/from_config.h"
#include "lib/tracing/setup.h"
#include "lib/tracing/tracing.h"

namespace korvo::node {
namespace {

constexpr std::string_view kPlaceholderCode = "compile_placeholder";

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

CompileCssResult empty_result(Diagnostics diagnostics) {
  CompileCssResult out;
  out.diagnostics = std::move(diagnostics);
  return out;
}

CompileCssResult placeholder(std::string message) {
  Diagnostics diagnostics;
  diagnostics.push_back(Diagnostic::error(std::string(kPlaceholderCode), std::move(message)));
  return empty_result(std::move(diagnostics));
}

// The project store that parses the files and the CSS services that write the
// sheet from it are the last steps; until they exist the result says so
// instead of handing back CSS that would be missing the files' styles.
CompileCssResult project_css(system::System system, config::UserConfig config, std::vector<InputFile> files,
                             std::optional<bool> emit_layer_declaration, Diagnostics token_warnings) {
  CompileCssResult out = placeholder(
      "compile() cannot write CSS yet: parsing the files into a project is not available in this build");
  for (Diagnostic& warning : token_warnings) out.diagnostics.push_back(std::move(warning));
  return out;
}

CompileCssResult run_compile(std::optional<CompileInput> input) {
  KORVO_SPAN(span, tracing::Level::Debug, "css", "compile");
  if (!input || !input->config) return placeholder("compile() requires a `config`");
  Json json = std::move(*input->config);

  Diagnostics diagnostics = config::validate_config_value(json);
  if (config::validation_mode(json) == config::ValidationMode::kError && !diagnostics.empty()) {
    return empty_result(std::move(diagnostics));
  }
  config::migrate_array_conditions(json);

  Result<config::UserConfig> read = config::read_user_config(std::move(json));
  if (!read.ok()) {
    std::string message = "invalid config: " + read.error().message;
    if (!diagnostics.empty()) message += "\n" + system::format_invalid_config(diagnostics);
    return placeholder(std::move(message));
  }
  config::UserConfig user_config = std::move(read).value();

  tokens::TokenBuildOutcome tokens = tokens::token_dictionary_from_config(user_config);
  if (tokens.error) return placeholder("invalid token config: " + tokens.error->display());

  system::SystemOr<system::System> compiled = system::compile_config(
      system::CompileConfigInput{user_config, std::move(diagnostics), std::move(tokens.dictionary)});
  if (!compiled.ok()) return placeholder("invalid config: " + compiled.error().display());

  std::vector<InputFile> files = input->files ? std::move(*input->files) : std::vector<InputFile>{};
  return project_css(std::move(compiled).value(), std::move(user_config), std::move(files),
                     input->emit_layer_declaration, std::move(tokens.diagnostics));
}

JsResult<napi_value> compile_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallArgs args, read_call_args(env, info, 1));
  std::optional<CompileInput> input;
  if (!is_nullish(env, args[0])) {
    KORVO_JS_ASSIGN(input, compile_input_from_js(env, args[0]));
  }
  tracing::ensure_tracing_from_env();
  return compile_css_result_to_js(env, run_compile(std::move(input)));
}

}  // namespace

napi_value js_compile(napi_env env, napi_callback_info info) { return js_callback<compile_body>(env, info); }

}  // namespace korvo::node
