/*
 * Turns JavaScript calls into tracing control and style extraction, and the results back into
 * JavaScript values. Each `js_*` function here hands one body to `js_callback`, where a failed
 * JsResult or an escaped C++ exception becomes a thrown error. The extraction bodies convert all
 * their arguments first and return at the first failure, so the extractor runs only on fully
 * converted input. They keep nothing between calls: a config is built from the matchers each time,
 * whereas `extract_source_to_js` borrows a config that its caller already holds.
 */
#include "bindings/node/functions.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bindings/node/from_js.h"
#include "bindings/node/js_error.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/matcher_settings.h"
#include "lib/tracing/setup.h"

namespace korvo::node {
namespace {

// The first field that fails to convert ends the function with that field's error, so a partly
// filled `out` never reaches `start_tracing`.
JsResult<tracing::TraceOptions> trace_options_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "TraceOptions");
  tracing::TraceOptions out;
  KORVO_JS_ASSIGN(out.filter, fields.optional("filter", string_from_js));
  KORVO_JS_ASSIGN(out.output, fields.optional("output", string_from_js));
  KORVO_JS_ASSIGN(out.file, fields.optional("file", string_from_js));
  return out;
}

JsResult<napi_value> start_tracing_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  std::optional<tracing::TraceOptions> options;
  // A nullish argument leaves `options` empty, which `start_tracing` can tell apart from an
  // options object whose three fields are all absent.
  if (!is_nullish(env, args[0])) {
    KORVO_JS_ASSIGN(options, trace_options_from_js(env, args[0]));
  }
  return bool_to_js(env, tracing::start_tracing(options));
}

JsResult<napi_value> shutdown_tracing_body(napi_env env, napi_callback_info) {
  return bool_to_js(env, tracing::shutdown_tracing());
}

JsResult<napi_value> take_timings_json_body(napi_env env, napi_callback_info) {
  std::optional<std::string> report = tracing::take_timings_json();
  // An empty optional becomes `null` rather than an empty string, so a caller can test for a
  // missing report before parsing the text.
  if (!report) return null_to_js(env);
  return string_to_js(env, *report);
}

JsResult<napi_value> flush_tracing_body(napi_env env, napi_callback_info) {
  tracing::flush_tracing();
  return undefined_to_js(env);
}

// `Form` is a template parameter because `js_callback` takes its body as a compile-time function
// pointer. Each form therefore has to be a function of its own; there is no argument through which
// it could be passed at run time.
template <ExtractForm Form>
JsResult<napi_value> extract_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<3>(env, info));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  KORVO_JS_ASSIGN(extractor::Matchers matchers, matchers_from_js(env, args[2]));
  // Lives until the function returns, so its scope spans the config build, the extraction and the
  // conversion to JavaScript, but not the argument reading above.
  const tracing::TracedCall traced;
  const extractor::ExtractorConfig config = extractor::build_extractor_config(std::move(matchers));
  return extract_source_to_js(env, text, config, Form);
}

// Extracts with import matches supplied by the caller as the third argument, which moves the
// matchers to the fourth. `Stage` decides two things that must agree: what the extractor is told
// to do with the matches, and which converter shapes the result.
template <extractor::HandedImports::Stage Stage>
JsResult<napi_value> extract_with_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<4>(env, info));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  KORVO_JS_ASSIGN(std::vector<extractor::MatchedImport> matched, matched_imports_from_js(env, args[2]));
  KORVO_JS_ASSIGN(extractor::Matchers matchers, matchers_from_js(env, args[3]));
  const extractor::ExtractorConfig config = extractor::build_extractor_config(std::move(matchers));
  extractor::FileExtraction out =
      extractor::extract(text.source, text.path, config, {.handed = extractor::HandedImports{matched, Stage}});
  // Only one of the two returns runs in each instantiation, so `out` is moved once. For `Jsx` the
  // second return is still compiled but never reached.
  if constexpr (Stage == extractor::HandedImports::Stage::Jsx) return jsx_extraction_to_js(env, std::move(out));
  return call_extraction_to_js(env, std::move(out));
}

// Takes no matchers and builds no config: the scan depends on the source text and its path alone.
JsResult<napi_value> scan_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  return import_scan_to_js(env, extractor::parse_and_scan_imports(text.source, text.path));
}

JsResult<napi_value> match_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  KORVO_JS_ASSIGN(ImportScanRecord scan, import_scan_from_js(env, args[0]));
  KORVO_JS_ASSIGN(extractor::Matchers matchers, matchers_from_js(env, args[1]));
  // Matching needs only the match sets, not the full config that the extraction bodies build. Of
  // the scan record, only `imports` is used. Both locals outlive the conversion of the result
  // below.
  const extractor::ExtractorConfig config = extractor::build_match_sets(std::move(matchers));
  return matched_imports_to_js(env, extractor::match_import_records(scan.imports, config));
}

}  // namespace

// The debug form asks the extractor to keep details and matches, and pairs that with the converter
// that expects them; the plain form leaves both options at their defaults. Changing the options of
// one form means checking its converter too.
JsResult<napi_value> extract_source_to_js(napi_env env, const SourceArgs& text,
                                          const extractor::ExtractorConfig& config, ExtractForm form) {
  if (form == ExtractForm::Debug) {
    return extract_debug_result_to_js(
        env, extractor::extract(text.source, text.path, config, {.keep_details = true, .keep_matched = true}));
  }
  return extract_result_to_js(env, extractor::extract(text.source, text.path, config, {}));
}

napi_value js_start_tracing(napi_env env, napi_callback_info info) {
  return js_callback<start_tracing_body>(env, info);
}
napi_value js_shutdown_tracing(napi_env env, napi_callback_info info) {
  return js_callback<shutdown_tracing_body>(env, info);
}
napi_value js_take_timings_json(napi_env env, napi_callback_info info) {
  return js_callback<take_timings_json_body>(env, info);
}
napi_value js_flush_tracing(napi_env env, napi_callback_info info) {
  return js_callback<flush_tracing_body>(env, info);
}
napi_value js_extract(napi_env env, napi_callback_info info) {
  return js_callback<extract_body<ExtractForm::Plain>>(env, info);
}
napi_value js_extract_debug(napi_env env, napi_callback_info info) {
  return js_callback<extract_body<ExtractForm::Debug>>(env, info);
}
napi_value js_extract_jsx(napi_env env, napi_callback_info info) {
  return js_callback<extract_with_imports_body<extractor::HandedImports::Stage::Jsx>>(env, info);
}
napi_value js_extract_calls(napi_env env, napi_callback_info info) {
  return js_callback<extract_with_imports_body<extractor::HandedImports::Stage::Calls>>(env, info);
}
napi_value js_scan_imports(napi_env env, napi_callback_info info) { return js_callback<scan_imports_body>(env, info); }
napi_value js_match_imports(napi_env env, napi_callback_info info) {
  return js_callback<match_imports_body>(env, info);
}

}  // namespace korvo::node
