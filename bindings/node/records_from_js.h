// The records that JavaScript hands to the module, read field by field in a
// fixed order with a text per failure that names the record and the field.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bindings/node/from_js.h"
#include "bindings/node/js_error.h"
#include "lib/codegen/context.h"
#include "lib/compiler/codegen_services.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/matcher_settings.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"

namespace korvo::node {

struct ImportScanRecord {
  std::vector<extractor::ImportRecord> imports;
  Diagnostics diagnostics;  // read and checked, then unused
};

// Options of the compiler's CSS methods; each absent field stays absent.
struct CompileOptions {
  std::optional<bool> emit_layer_declaration;
  std::optional<bool> minify;
  std::optional<bool> polyfill;
};

using codegen::CodegenOverlay;
using compiler::GenerateArtifactOptions;

struct InputFile {
  std::string path;
  std::string content;
};

struct CodegenFile {
  std::string path;
  std::string code;
  std::vector<std::string> dependencies;
};

struct CodegenArtifact {
  std::string id;
  std::vector<CodegenFile> files;
};

struct ResolveUtilityValueInput {
  std::string prop;
  Json value;
};

// Readers of whole arguments.
JsResult<extractor::Matchers> matchers_from_js(napi_env env, napi_value value);
JsResult<ImportScanRecord> import_scan_from_js(napi_env env, napi_value value);
JsResult<std::vector<extractor::MatchedImport>> matched_imports_from_js(napi_env env, napi_value value);
// Undefined and null give none.
JsResult<std::optional<CompileOptions>> compile_options_from_js(napi_env env, napi_value value);
JsResult<std::optional<GenerateArtifactOptions>> generate_artifact_options_from_js(napi_env env, napi_value value);
// The `overlay` field of an options object; the caller adds the field's suffix.
JsResult<std::optional<CodegenOverlay>> overlay_field_from_js(napi_env env, napi_value options);

// Readers of records nested in an argument that their caller reads.
JsResult<InputFile> input_file_from_js(napi_env env, napi_value value);
JsResult<CodegenArtifact> codegen_artifact_from_js(napi_env env, napi_value value);
JsResult<ResolveUtilityValueInput> resolve_utility_value_input_from_js(napi_env env, napi_value value);
JsResult<Diagnostic> diagnostic_from_js(napi_env env, napi_value value);
JsResult<Span> span_from_js(napi_env env, napi_value value);
JsResult<SourceRange> source_range_from_js(napi_env env, napi_value value);

}  // namespace korvo::node
