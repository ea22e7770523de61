// The CSS output methods of `Compiler`.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/css_services.h"
#include "lib/compiler/file_io.h"
#include "lib/config/model_queries.h"
#include "lib/tracing/setup.h"
#include "lib/tracing/tracing.h"

namespace korvo::node {
namespace {

// Every options record of these methods, with what its record may hold.
struct CssOptions {
  // The first three fields stay here because only the write methods use them to find a path; the
  // services see nothing but `service`.
  std::optional<std::string> outfile;
  std::optional<std::string> outdir;
  std::optional<std::string> cwd;
  compiler::CssServiceOptions service;
};

// Bits that select which fields a record has, combined with |. A `writeCss` record passes kOutfile
// | kCwd, which is 1 + 16 = 17. kLayers and kLayersRequired name the same property and differ in
// whether it may be missing, so a record uses one of them.
enum Field : unsigned {
  kOutfile = 1u << 0,
  kOutdir = 1u << 1,
  kLayers = 1u << 2,
  kLayersRequired = 1u << 3,
  kCwd = 1u << 4,
};

// Reads the fields in the record's order: outfile or outdir, layers, cwd,
// then the three flags.
JsResult<CssOptions> css_options_from_js(napi_env env, napi_value value, const char* record, unsigned fields,
                                         bool required) {
  CssOptions out;
  // With `required` false, undefined and null count as a record without fields, so `compile()`
  // works without an argument. With it true they are an error that names the record.
  if (is_nullish(env, value)) {
    if (!required) return out;
    return JsError{napi_object_expected,
                   "Expected an object, got " + std::string(type_name(env, value)) + " for " + record};
  }
  const FieldReader reader(env, value, record);
  if (fields & kOutfile) {
    KORVO_JS_ASSIGN(std::string outfile, reader.required("outfile", string_from_js));
    out.outfile = std::move(outfile);
  }
  if (fields & kOutdir) {
    KORVO_JS_ASSIGN(out.outdir, reader.optional("outdir", string_from_js));
  }
  // Afterwards `service.layers` is set, though the list itself may be empty.
  if (fields & kLayersRequired) {
    KORVO_JS_ASSIGN(std::vector<std::string> layers, reader.required("layers", string_list_from_js));
    out.service.layers = std::move(layers);
  }
  // Of the records in use, only the one of `writeSplitCss` sets all three bits (2 + 4 + 16 = 22).
  // The order can be noticed from JavaScript: getters run in it, and the first bad field decides
  // which error is reported.
  if ((fields & kLayers) && (fields & kCwd) && (fields & kOutdir)) {
    // The split record reads cwd before layers.
    KORVO_JS_ASSIGN(out.cwd, reader.optional("cwd", string_from_js));
    KORVO_JS_ASSIGN(out.service.layers, reader.optional("layers", string_list_from_js));
  } else {
    if (fields & kLayers) {
      KORVO_JS_ASSIGN(out.service.layers, reader.optional("layers", string_list_from_js));
    }
    if (fields & kCwd) {
      KORVO_JS_ASSIGN(out.cwd, reader.optional("cwd", string_from_js));
    }
  }
  // The three flags belong to every record, so no bit selects them; a field mask of 0 means flags
  // only.
  KORVO_JS_ASSIGN(out.service.emit_layer_declaration, reader.optional("emitLayerDeclaration", bool_from_js));
  KORVO_JS_ASSIGN(out.service.minify, reader.optional("minify", bool_from_js));
  KORVO_JS_ASSIGN(out.service.polyfill, reader.optional("polyfill", bool_from_js));
  return out;
}

using Service = compiler::CssOutput (*)(project::Project&, const config::UserConfig&, compiler::TransformHosts,
                                        const compiler::CssServiceOptions&);

// One service call inside its span, flushed before the span closes.
compiler::CssOutput run_css(napi_env env, CompilerState& state, Service service,
                            const compiler::CssServiceOptions& options, bool layered) {
  // Declared first and so destroyed last, after the transforms and the span opened below it.
  const tracing::TracedCall traced;
  CallTransforms transforms(env, state);
  // Declared outside the branches because each opens its own span in its own block, and the result
  // has to outlive that block.
  compiler::CssOutput out;
  if (layered) {
    // Serves the trace field only. The service receives the options unchanged, so a missing list
    // counts as 0 here without being replaced by an empty one.
    const size_t layer_count = options.layers ? options.layers->size() : 0;
    KORVO_SPAN(span, tracing::Level::Trace, "css", "layer_css", {"layer_count", layer_count});
    out = service(state.project, state.config, transforms.css_hosts(), options);
  } else {
    KORVO_SPAN(span, tracing::Level::Trace, "css", "compile_css");
    out = service(state.project, state.config, transforms.css_hosts(), options);
  }
  return out;
}

compiler::CssOutput run_keyframes(napi_env env, CompilerState& state, const compiler::CssServiceOptions& options) {
  const tracing::TracedCall traced;
  CallTransforms transforms(env, state);
  KORVO_SPAN(span, tracing::Level::Trace, "css", "keyframe_css");
  compiler::CssOutput out =
      compiler::project_keyframe_css(state.project, state.config, transforms.css_hosts(), options);
  return out;
}

// Has its own function because it returns SplitCssOutput, which the Service pointer type cannot
// express.
compiler::SplitCssOutput run_split(napi_env env, CompilerState& state, const compiler::CssServiceOptions& options) {
  const tracing::TracedCall traced;
  CallTransforms transforms(env, state);
  KORVO_SPAN(span, tracing::Level::Trace, "css", "get_split_css");
  compiler::SplitCssOutput out =
      compiler::project_split_css(state.project, state.config, transforms.css_hosts(), options);
  return out;
}

JsResult<napi_value> compile_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // Read after the compiler is taken: a getter on the options object that calls the same compiler
  // gets the busy error instead of changing state in the middle of the call. The other methods
  // here keep this order too.
  KORVO_JS_ASSIGN(const CssOptions options, css_options_from_js(env, args[0], "CompileOptions", 0, false));
  return compile_css_result_to_js(env, run_css(env, *state, compiler::project_css, options.service, false));
}

// Takes the same record as `compile`, flags only and optional, and differs in the service it runs.
JsResult<napi_value> keyframe_css_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const CssOptions options, css_options_from_js(env, args[0], "CompileOptions", 0, false));
  return compile_css_result_to_js(env, run_keyframes(env, *state, options.service));
}

// The record is required because it must carry `layers`; calling without an argument fails before
// any CSS is produced.
JsResult<napi_value> layer_css_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const CssOptions options,
                  css_options_from_js(env, args[0], "LayerCssOptions", kLayersRequired, true));
  return compile_css_result_to_js(env, run_css(env, *state, compiler::project_layer_css, options.service, true));
}

// The options must have been read with kOutfile, since `outfile` is dereferenced without a check.
JsResult<napi_value> write_css_result(napi_env env, CompilerState& state, const CssOptions& options,
                                      compiler::CssOutput output) {
  // Takes both the call's own cwd and the configured one, so that a relative outfile has a folder
  // to be resolved against.
  const std::string path = compiler::resolve_output_path(options.cwd, state.config.cwd, *options.outfile);
  Result<void> written = compiler::write_if_changed(path, output.css);
  // A failed write becomes a JavaScript error, and the CSS and diagnostics already computed are
  // not returned.
  if (!written.ok()) return JsError::generic(written.error().message);
  // The output is moved only now, after its `css` has been written.
  return written_css_result_to_js(env, path, std::move(output));
}

JsResult<napi_value> write_css_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const CssOptions options,
                  css_options_from_js(env, args[0], "WriteCssOptions", kOutfile | kCwd, true));
  // The CSS is complete before the output path is even resolved, so nothing is written when an
  // option is rejected.
  compiler::CssOutput output = run_css(env, *state, compiler::project_css, options.service, false);
  return write_css_result(env, *state, options, std::move(output));
}

JsResult<napi_value> write_layer_css_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const CssOptions options,
                  css_options_from_js(env, args[0], "WriteLayerCssOptions", kOutfile | kLayersRequired | kCwd, true));
  // Same steps as `writeCss`, with the required `layers` passed on to the layer service and
  // `layered` set, so that the span records how many there are.
  compiler::CssOutput output = run_css(env, *state, compiler::project_layer_css, options.service, true);
  return write_css_result(env, *state, options, std::move(output));
}

JsResult<napi_value> split_css_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // kLayers alone skips the combined branch of the reader, and the layer list stays optional.
  KORVO_JS_ASSIGN(const CssOptions options, css_options_from_js(env, args[0], "CssOutputOptions", kLayers, false));
  compiler::SplitCssOutput split = run_split(env, *state, options.service);
  KORVO_JS_ASSIGN(napi_value files, css_files_to_js(env, std::move(split.files)));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(split.diagnostics)));
  return ObjectBuilder(env).add("files", files).add("diagnostics", diagnostics).build();
}

JsResult<napi_value> write_split_css_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  KORVO_JS_ASSIGN(const CssOptions options,
                  css_options_from_js(env, args[0], "WriteSplitCssOptions", kOutdir | kCwd | kLayers, true));
  compiler::SplitCssOutput split = run_split(env, *state, options.service);
  // Without an outdir the configured output folder is used, and either one goes through the same
  // resolution against the two cwd values.
  const std::string root = compiler::resolve_output_path(
      options.cwd, state->config.cwd, options.outdir.value_or(std::string(config::output_folder(state->config))));
  std::vector<std::string> paths;
  // One path is added per file in the order of `split.files`, so paths[i] is where files[i] was
  // written.
  paths.reserve(split.files.size());
  for (const stylesheet::CssFile& file : split.files) {
    // Names come from configured recipes and themes: none may leave the folder.
    Result<std::string> written = compiler::write_below(root, "split css", file.path, file.css);
    // The first failure ends the call. If the third of five files fails, the first two are already
    // on disk and only the error is returned, without their paths.
    if (!written.ok()) return JsError::generic(written.error().message);
    paths.push_back(std::move(written).value());
  }
  KORVO_JS_ASSIGN(napi_value root_value, string_to_js(env, root));
  KORVO_JS_ASSIGN(napi_value paths_value, string_list_to_js(env, paths));
  // Moves the files out of `split`, so it has to come after the loop that reads their paths and
  // contents.
  KORVO_JS_ASSIGN(napi_value files, css_files_to_js(env, std::move(split.files)));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(split.diagnostics)));
  return ObjectBuilder(env)
      .add("root", root_value)
      .add("paths", paths_value)
      .add("files", files)
      .add("diagnostics", diagnostics)
      .build();
}

// Kept in ascending byte order of the names: "writeCss", "writeLayerCss", "writeSplitCss" follow
// C, L, S. A new method goes in at its sorted place, not at the end.
constexpr ClassProperty kProperties[] = {
    {"compile", js_callback<compile_body>},
    {"getKeyframeCss", js_callback<keyframe_css_body>},
    {"getLayerCss", js_callback<layer_css_body>},
    {"getSplitCss", js_callback<split_css_body>},
    {"writeCss", js_callback<write_css_body>},
    {"writeLayerCss", js_callback<write_layer_css_body>},
    {"writeSplitCss", js_callback<write_split_css_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_css_properties() { return kProperties; }

}  // namespace korvo::node
