// The artifact methods of `Compiler`: one artifact by id, all of them, those
// that depend on changed configuration keys, and writing them below a folder.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/codegen_services.h"
#include "lib/compiler/file_io.h"
#include "lib/tracing/setup.h"

namespace korvo::node {
namespace {

// An absent options argument is options with both fields absent.
GenerateArtifactOptions or_default(std::optional<GenerateArtifactOptions> options) {
  return options ? std::move(*options) : GenerateArtifactOptions{};
}

// The status is always the generic one, so the thrown error's `code` reads "GenericFailure" and
// only the message tells codegen failures apart.
JsError codegen_error(const codegen::CodegenError& error) {
  return JsError::generic(codegen::codegen_error_message(error));
}

// Turns the compiler's variant into a JsResult, so that callers can use `KORVO_JS_ASSIGN` and
// leave on a codegen error. The list is moved out, not copied.
JsResult<std::vector<compiler::ArtifactOutput>> artifacts_or_error(compiler::ArtifactListResult result) {
  if (auto* error = std::get_if<codegen::CodegenError>(&result)) return codegen_error(*error);
  return std::get<std::vector<compiler::ArtifactOutput>>(std::move(result));
}

// Has three outcomes: a codegen error is thrown, an artifact without files gives `null`, and
// anything else gives the artifact object.
JsResult<napi_value> generate_artifact_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const std::string id, string_arg(env, args[0], "id"));
  KORVO_JS_ASSIGN(std::optional<GenerateArtifactOptions> options, generate_artifact_options_from_js(env, args[1]));
  // Declared after the arguments are read, so a call with bad arguments ends before the traced
  // scope begins. The scope then lasts through the conversion of the result.
  const tracing::TracedCall traced;
  compiler::ArtifactResult result =
      compiler::generate_artifact_by_id(state->project, state->config, id, or_default(std::move(options)));
  if (auto* error = std::get_if<codegen::CodegenError>(&result)) return codegen_error(*error);
  compiler::ArtifactOutput artifact = std::get<compiler::ArtifactOutput>(std::move(result));
  // An artifact with nothing to write under this configuration is no artifact.
  if (artifact.files.empty()) return null_to_js(env);
  return codegen_artifact_to_js(env, std::move(artifact));
}

JsResult<napi_value> generate_artifacts_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(std::optional<GenerateArtifactOptions> options, generate_artifact_options_from_js(env, args[0]));
  const tracing::TracedCall traced;
  KORVO_JS_ASSIGN(std::vector<compiler::ArtifactOutput> artifacts,
                  artifacts_or_error(
                      compiler::generate_all_artifacts(state->project, state->config, or_default(std::move(options)))));
  return codegen_artifacts_to_js(env, std::move(artifacts));
}

JsResult<napi_value> generate_affected_artifacts_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // Kept as a JsResult instead of going through `KORVO_JS_ASSIGN`, because a failure first gets "
  // on generateAffectedArtifacts.changedKeys" appended. An exception already raised by JavaScript
  // passes through `on` unchanged.
  JsResult<std::vector<std::string>> keys = string_list_from_js(env, args[0]);
  if (!keys.ok()) return std::move(keys).error().on("generateAffectedArtifacts", "changedKeys");
  KORVO_JS_ASSIGN(std::optional<GenerateArtifactOptions> options, generate_artifact_options_from_js(env, args[1]));
  const tracing::TracedCall traced;
  KORVO_JS_ASSIGN(std::vector<compiler::ArtifactOutput> artifacts,
                  artifacts_or_error(compiler::affected_artifacts(state->project, state->config, keys.value(),
                                                                  or_default(std::move(options)))));
  return codegen_artifacts_to_js(env, std::move(artifacts));
}

// `artifacts` decides which other fields count: when it is set, `force_import_extension` and
// `overlay` are read and checked but have no effect, since they only steer generation. `outdir`
// and `cwd` apply either way.
struct WriteArtifactsOptions {
  std::string outdir;
  std::optional<std::string> cwd;
  std::optional<bool> force_import_extension;
  std::optional<std::vector<CodegenArtifact>> artifacts;
  std::optional<CodegenOverlay> overlay;
};

JsResult<WriteArtifactsOptions> write_artifacts_options_from_js(napi_env env, napi_value value) {
  // Unlike the options of the generate methods, this object cannot be left out, because `outdir`
  // is required. The thrown error carries the code "ObjectExpected".
  if (is_nullish(env, value)) {
    return JsError{napi_object_expected,
                   "Expected an object, got " + std::string(type_name(env, value)) + " for WriteArtifactsOptions"};
  }
  const FieldReader fields(env, value, "WriteArtifactsOptions");
  WriteArtifactsOptions out;
  KORVO_JS_ASSIGN(out.outdir, fields.required("outdir", string_from_js));
  KORVO_JS_ASSIGN(out.cwd, fields.optional("cwd", string_from_js));
  KORVO_JS_ASSIGN(out.force_import_extension, fields.optional("forceImportExtension", bool_from_js));
  // The lambda gives `list_from_js` the two-argument shape that `optional` expects of a reader,
  // with the element reader already filled in.
  KORVO_JS_ASSIGN(out.artifacts, fields.optional("artifacts", [](napi_env e, napi_value v) {
    return list_from_js(e, v, codegen_artifact_from_js);
  }));
  // The overlay reader takes the whole options object rather than one field through `fields`, so
  // the record and field names are added to its error by hand.
  JsResult<std::optional<CodegenOverlay>> overlay = overlay_field_from_js(env, value);
  if (!overlay.ok()) return std::move(overlay).error().on("WriteArtifactsOptions", "overlay");
  out.overlay = std::move(overlay).value();
  return out;
}

// Writes either the artifacts the caller passed or a freshly generated full set, and returns the
// path of each file in the order written. Both sources are brought to the same `CodegenArtifact`
// form first, so a single loop does the writing.
JsResult<napi_value> write_artifacts_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(WriteArtifactsOptions options, write_artifacts_options_from_js(env, args[0]));
  std::vector<CodegenArtifact> artifacts;
  // Tests for presence, not for content: `artifacts: []` skips generation, writes nothing and
  // returns an empty list.
  if (options.artifacts) {
    artifacts = std::move(*options.artifacts);
  } else {
    // Only this branch uses the two generation options. `overlay` is moved out of `options`, so it
    // must not be read again further down.
    GenerateArtifactOptions generate;
    generate.force_import_extension = options.force_import_extension;
    generate.overlay = std::move(options.overlay);
    KORVO_JS_ASSIGN(
        std::vector<compiler::ArtifactOutput> generated,
        artifacts_or_error(compiler::generate_all_artifacts(state->project, state->config, std::move(generate))));
    artifacts.reserve(generated.size());
    // Iterates by non-const reference so that ids, paths, code and dependencies can be moved out;
    // `generated` holds only moved-from records afterwards.
    for (compiler::ArtifactOutput& artifact : generated) {
      CodegenArtifact record{std::move(artifact.id), {}};
      for (compiler::ArtifactFileOutput& file : artifact.files) {
        record.files.push_back(CodegenFile{std::move(file.path), std::move(file.code), std::move(file.dependencies)});
      }
      artifacts.push_back(std::move(record));
    }
  }
  // The output folder is resolved once from the call's optional `cwd`, the configuration's `cwd`
  // and `outdir`, so all files of one call share the same root.
  const std::string root = compiler::resolve_output_path(options.cwd, state->config.cwd, options.outdir);
  std::vector<std::string> paths;
  for (const CodegenArtifact& artifact : artifacts) {
    for (const CodegenFile& file : artifact.files) {
      // Paths may come from the caller, and names in them from the configuration.
      Result<std::string> written = compiler::write_below(root, "artifact", file.path, file.code);
      // The first failed write ends the call with its message. Files written before it are not
      // removed, and their paths are not reported.
      if (!written.ok()) return JsError::generic(written.error().message);
      paths.push_back(std::move(written).value());
    }
  }
  return string_list_to_js(env, paths);
}

// A new artifact method needs an entry here to be listed by `compiler_codegen_properties`;
// defining its body is not enough.
constexpr ClassProperty kProperties[] = {
    {"generateAffectedArtifacts", js_callback<generate_affected_artifacts_body>},
    {"generateArtifact", js_callback<generate_artifact_body>},
    {"generateArtifacts", js_callback<generate_artifacts_body>},
    {"writeArtifacts", js_callback<write_artifacts_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_codegen_properties() { return kProperties; }

}  // namespace korvo::node
