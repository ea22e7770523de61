#include "bindings/node/functions.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bindings/node/from_js.h"
#include "bindings/node/js_error.h"
#include "bindings/node/matchers.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/import_match.h"
#include "lib/tracing/setup.h"

namespace korvo::node {
namespace {

JsResult<tracing::TraceOptions> trace_options_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "TraceOptions");
  tracing::TraceOptions out;
  KORVO_JS_ASSIGN(out.filter, fields.optional("filter", string_from_js));
  KORVO_JS_ASSIGN(out.output, fields.optional("output", string_from_js));
  KORVO_JS_ASSIGN(out.file, fields.optional("file", string_from_js));
  return out;
}

JsResult<napi_value> start_tracing_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallArgs args, read_call_args(env, info, 1));
  std::optional<tracing::TraceOptions> options;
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
  if (!report) return null_to_js(env);
  return string_to_js(env, *report);
}

JsResult<napi_value> flush_tracing_body(napi_env env, napi_callback_info) {
  tracing::flush_tracing();
  return undefined_to_js(env);
}

template <extractor::FileExtraction (*Extract)(std::string_view, std::string_view, const extractor::ExtractorConfig&),
          JsResult<napi_value> (*Convert)(napi_env, extractor::FileExtraction)>
JsResult<napi_value> extract_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallArgs args, read_call_args(env, info, 3));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  KORVO_JS_ASSIGN(Matchers matchers, matchers_from_js(env, args[2]));
  tracing::ensure_tracing_from_env();
  const extractor::ExtractorConfig config = build_extractor_config(std::move(matchers));
  return Convert(env, Extract(text.source, text.path, config));
}

// The pieces that differ between extractJsx and extractCalls: the core, the
// list it found and the key under which the list is returned.
struct JsxStage {
  static constexpr const char* kKey = "jsx";
  static auto run(const SourceArgs& text, std::span<const extractor::MatchedImport> matched,
                  const extractor::ExtractorConfig& config) {
    return extractor::extract_jsx_with_imports(text.source, text.path, matched, config);
  }
  static auto& list(extractor::JsxExtraction& found) { return found.jsx; }
  static JsResult<napi_value> convert(napi_env env, std::vector<extractor::ExtractedJsx> jsx) {
    return extracted_jsx_to_js(env, std::move(jsx));
  }
};

struct CallStage {
  static constexpr const char* kKey = "calls";
  static auto run(const SourceArgs& text, std::span<const extractor::MatchedImport> matched,
                  const extractor::ExtractorConfig& config) {
    return extractor::extract_calls_with_imports(text.source, text.path, matched, config);
  }
  static auto& list(extractor::CallExtraction& found) { return found.calls; }
  static JsResult<napi_value> convert(napi_env env, std::vector<extractor::ExtractedCall> calls) {
    return extracted_calls_to_js(env, std::move(calls));
  }
};

template <class Stage>
JsResult<napi_value> extract_with_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallArgs args, read_call_args(env, info, 4));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  KORVO_JS_ASSIGN(std::vector<extractor::MatchedImport> matched, matched_imports_from_js(env, args[2]));
  KORVO_JS_ASSIGN(Matchers matchers, matchers_from_js(env, args[3]));
  const extractor::ExtractorConfig config = build_extractor_config(std::move(matchers));
  auto found = Stage::run(text, matched, config);
  KORVO_JS_ASSIGN(napi_value list, Stage::convert(env, std::move(Stage::list(found))));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(found.diagnostics)));
  return ObjectBuilder(env).add(Stage::kKey, list).add("diagnostics", diagnostics).build();
}

JsResult<napi_value> scan_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallArgs args, read_call_args(env, info, 2));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  extractor::ImportScan scan = extractor::parse_and_scan_imports(text.source, text.path, false, false);
  KORVO_JS_ASSIGN(napi_value imports, import_records_to_js(env, std::move(scan.imports)));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(scan.diagnostics)));
  return ObjectBuilder(env).add("imports", imports).add("diagnostics", diagnostics).build();
}

JsResult<napi_value> match_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const CallArgs args, read_call_args(env, info, 2));
  KORVO_JS_ASSIGN(ImportScanRecord scan, import_scan_from_js(env, args[0]));
  KORVO_JS_ASSIGN(Matchers matchers, matchers_from_js(env, args[1]));
  const extractor::ExtractorConfig config = build_match_sets(std::move(matchers));
  return matched_imports_to_js(env, extractor::match_import_records(scan.imports, config));
}

}  // namespace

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
  return js_callback<extract_body<extractor::extract, extract_result_to_js>>(env, info);
}
napi_value js_extract_debug(napi_env env, napi_callback_info info) {
  return js_callback<extract_body<extractor::extract_debug, extract_debug_result_to_js>>(env, info);
}
napi_value js_extract_jsx(napi_env env, napi_callback_info info) { return js_callback<extract_with_imports_body<JsxStage>>(env, info); }
napi_value js_extract_calls(napi_env env, napi_callback_info info) {
  return js_callback<extract_with_imports_body<CallStage>>(env, info);
}
napi_value js_scan_imports(napi_env env, napi_callback_info info) {
  return js_callback<scan_imports_body>(env, info);
}
napi_value js_match_imports(napi_env env, napi_callback_info info) {
  return js_callback<match_imports_body>(env, info);
}

}  // namespace korvo::node
