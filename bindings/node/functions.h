// The module's free functions: tracing control and style extraction of one
// source text without a project (settings built from `Matchers` per call).
#pragma once

#include <node_api.h>

#include <cstdint>

#include "bindings/node/from_js.h"
#include "bindings/node/js_error.h"
#include "lib/extractor/extractor_config.h"

namespace korvo::node {

// `extract` and `extractDebug`, of the module and of class `Extractor`.
enum class ExtractForm : uint8_t { Plain, Debug };
JsResult<napi_value> extract_source_to_js(napi_env env, const SourceArgs& text,
                                          const extractor::ExtractorConfig& config, ExtractForm form);

napi_value js_start_tracing(napi_env env, napi_callback_info info);
napi_value js_shutdown_tracing(napi_env env, napi_callback_info info);
napi_value js_take_timings_json(napi_env env, napi_callback_info info);
napi_value js_flush_tracing(napi_env env, napi_callback_info info);
napi_value js_extract(napi_env env, napi_callback_info info);
napi_value js_extract_debug(napi_env env, napi_callback_info info);
napi_value js_extract_jsx(napi_env env, napi_callback_info info);
napi_value js_extract_calls(napi_env env, napi_callback_info info);
napi_value js_scan_imports(napi_env env, napi_callback_info info);
napi_value js_match_imports(napi_env env, napi_callback_info info);
// The one-shot compile.
napi_value js_compile(napi_env env, napi_callback_info info);

}  // namespace korvo::node
