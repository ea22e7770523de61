// The JavaScript form of every result record: plain objects whose keys are
// created in a fixed order, an absent optional field left out (never null),
// lists as arrays, enumerations as their strings, JSON values by the JSON rule.
// Every conversion consumes its record and makes fresh values. Records of many
// small objects are written as one JSON text for the engine's JSON.parse; long
// texts (CSS, generated code) cross as strings of their own.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/node/js_error.h"
#include "lib/compiler/codegen_services.h"
#include "lib/compiler/css_services.h"
#include "lib/compiler/recipe_json.h"
#include "lib/encoder/atom_listing.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/records.h"
#include "lib/project/parse.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/shared/json_text.h"
#include "lib/stylesheet/layers.h"
#include "lib/stylesheet/outputs.h"

namespace korvo::node {

// ---- Scalars and generic shapes.

JsResult<napi_value> string_to_js(napi_env env, std::string_view text);
// The same string for a long text such as a stylesheet, made of its ASCII runs,
// copied one byte per character, and its other runs, joined as a rope.
JsResult<napi_value> long_text_to_js(napi_env env, std::string_view text);
JsResult<napi_value> u32_to_js(napi_env env, uint32_t number);
JsResult<napi_value> bool_to_js(napi_env env, bool flag);
JsResult<napi_value> null_to_js(napi_env env);
JsResult<napi_value> undefined_to_js(napi_env env);
JsResult<napi_value> string_list_to_js(napi_env env, std::span<const std::string> texts);
// The same array, its strings cut in JavaScript from one joined text: a long
// list crosses in one call, not one per text.
JsResult<napi_value> long_string_list_to_js(napi_env env, std::span<const std::string> texts);
// The same for `count` texts already joined by NUL, which none of them holds;
// `ascii` says the joined text is plain ASCII.
JsResult<napi_value> joined_string_list_to_js(napi_env env, std::string_view joined, size_t count, bool ascii);
// Objects with their keys in order (a "__proto__" key an own property), arrays in order.
JsResult<napi_value> json_value_to_js(napi_env env, const Json& value);

// An object built with its properties in the order added; every property is
// writable, enumerable and configurable.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(napi_env env) : env_(env) {}
  // The required properties, created together in one step.
  ObjectBuilder& add(const char* name, napi_value value);
  JsResult<napi_value> build();

 private:
  static constexpr size_t kMaxProperties = 12;
  napi_env env_;
  napi_property_descriptor properties_[kMaxProperties] = {};
  size_t count_ = 0;
};

// Sets one more property on a built object (an optional field that is present).
JsResult<void> set_property(napi_env env, napi_value target, const char* name, napi_value value);

// Writers of a present value: `span`, `location`, or the named property, each
// a new {start, end} object.
JsResult<void> write_span_field(napi_env env, napi_value target, const Span& span);
JsResult<void> write_location_field(napi_env env, napi_value target, const SourceRange& range);
JsResult<void> write_range_field(napi_env env, napi_value target, const char* name, uint32_t start, uint32_t end);

// An array of the list's length, element i converted by `convert`.
template <class T, class Convert>
JsResult<napi_value> array_to_js(napi_env env, std::vector<T>& list, Convert convert);

// ---- Records of extraction.

JsResult<napi_value> diagnostics_to_js(napi_env env, Diagnostics diagnostics);
JsResult<napi_value> extracted_calls_to_js(napi_env env, std::vector<extractor::ExtractedCall> calls);
JsResult<napi_value> extracted_jsx_to_js(napi_env env, std::vector<extractor::ExtractedJsx> jsx);
JsResult<napi_value> import_records_to_js(napi_env env, std::vector<extractor::ImportRecord> imports);
JsResult<napi_value> matched_imports_to_js(napi_env env, std::vector<extractor::MatchedImport> matched);
// {jsx, diagnostics}, {calls, diagnostics} and {imports, diagnostics}.
JsResult<napi_value> jsx_extraction_to_js(napi_env env, extractor::FileExtraction extraction);
JsResult<napi_value> call_extraction_to_js(napi_env env, extractor::FileExtraction extraction);
JsResult<napi_value> import_scan_to_js(napi_env env, extractor::ImportScan scan);
// {calls, jsx, diagnostics} of a file's extraction; the rest is dropped.
JsResult<napi_value> extract_result_to_js(napi_env env, extractor::FileExtraction extraction);
// {imports, matched, calls, jsx, diagnostics}.
JsResult<napi_value> extract_debug_result_to_js(napi_env env, extractor::FileExtraction extraction);

// ---- Records of CSS, files and artifacts.

// {css, manifest, layerRanges, diagnostics, sourceMap?}, and the same after
// `path` for a written sheet.
JsResult<napi_value> compile_css_result_to_js(napi_env env, compiler::CssOutput result);
JsResult<napi_value> written_css_result_to_js(napi_env env, std::string_view path, compiler::CssOutput result);
JsResult<napi_value> css_manifest_to_js(napi_env env, compiler::CssManifest manifest);
JsResult<napi_value> layer_ranges_to_js(napi_env env, const stylesheet::LayerRanges& ranges);
// [{path, hash}, ...] of a manifest.
JsResult<napi_value> file_manifest_to_js(napi_env env, const project::FileManifest& files);
// [{path, code}, ...].
JsResult<napi_value> css_files_to_js(napi_env env, std::vector<stylesheet::CssFile> files);
// {path, cssCalls, cvaCalls, svaCalls, jsxUsages, diagnostics}, the counts
// saturated to 32 bits.
JsResult<napi_value> parse_file_result_to_js(napi_env env, std::string_view path, project::ParseReport report);
// A batch's results as one array, gathered result by result as each is final:
// the counts as numbers, and JSON text only for the diagnostics lists that are
// not empty. A list that a worker wrote ahead (write(), safe on any thread) is
// only copied in. `caller_paths` are the strings the batch's paths were read
// from, in order: a result's path is the caller's own string, but for a text
// holding U+FFFD, which is made anew.
class ParseResultsText {
 public:
  ParseResultsText() { diagnostics_.begin_array(); }
  void reserve(size_t results) {
    paths_.reserve(results);
    counts_.reserve(results * kCountsPerResult);
  }
  // `path` must outlive the call of to_js(); `written`, when not empty, is
  // what write() made of this report.
  void add(std::string_view path, project::ParseReport report, std::string_view written);
  JsResult<napi_value> to_js(napi_env env, std::span<const napi_value> caller_paths) &&;
  static std::string write(std::string_view path, const project::ParseReport& report);

 private:
  // The four counts of a result, then 1 when it has diagnostics.
  static constexpr size_t kCountsPerResult = 5;
  std::vector<std::string_view> paths_;
  std::vector<uint32_t> counts_;
  JsonText diagnostics_;
};
JsResult<napi_value> atom_records_to_js(napi_env env, std::vector<encoder::AtomRecord> atoms);
JsResult<napi_value> recipe_usages_to_js(napi_env env, std::vector<compiler::RecipeUsage> usages);
JsResult<napi_value> codegen_artifact_to_js(napi_env env, compiler::ArtifactOutput artifact);
JsResult<napi_value> codegen_artifacts_to_js(napi_env env, std::vector<compiler::ArtifactOutput> artifacts);

// "0000000000000001" for 1.
std::string file_hash_text(uint64_t hash);

// ---- Implementation of the array template.

JsResult<napi_value> new_array(napi_env env, size_t length);
JsResult<void> set_element(napi_env env, napi_value array, uint32_t index, napi_value value);

template <class T, class Convert>
JsResult<napi_value> array_to_js(napi_env env, std::vector<T>& list, Convert convert) {
  KORVO_JS_ASSIGN(napi_value array, new_array(env, list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    KORVO_JS_ASSIGN(napi_value element, convert(env, std::move(list[i])));
    KORVO_JS_CHECK(set_element(env, array, static_cast<uint32_t>(i), element));
  }
  return array;
}

}  // namespace korvo::node
