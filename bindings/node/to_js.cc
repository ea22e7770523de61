#include "bindings/node/to_js.h"

#include <iterator>
#include <limits>
#include <utility>

#include "bindings/node/env_data.h"
#include "lib/literal/literal_value.h"

namespace korvo::node {
namespace {

JsError create_failed(napi_env env, napi_status status, std::string_view what) {
  return napi_failure(env, status, "Failed to create " + std::string(what));
}

uint32_t saturate_u32(size_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

JsResult<napi_value> span_object(napi_env env, uint32_t start, uint32_t end) {
  KORVO_JS_ASSIGN(napi_value start_value, u32_to_js(env, start));
  KORVO_JS_ASSIGN(napi_value end_value, u32_to_js(env, end));
  return ObjectBuilder(env).add("start", start_value).add("end", end_value).build();
}

JsResult<napi_value> location_object(napi_env env, const SourceLocation& location) {
  KORVO_JS_ASSIGN(napi_value line, u32_to_js(env, location.line));
  KORVO_JS_ASSIGN(napi_value column, u32_to_js(env, location.column));
  return ObjectBuilder(env).add("line", line).add("column", column).build();
}

JsResult<napi_value> json_scalar_to_js(napi_env env, const Json& value) {
  napi_value out = nullptr;
  napi_status status = napi_ok;
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      status = napi_get_null(env, &out);
      break;
    case Json::value_t::boolean:
      status = napi_get_boolean(env, value.get<bool>(), &out);
      break;
    case Json::value_t::number_integer:
      status = napi_create_int64(env, value.get<int64_t>(), &out);
      break;
    case Json::value_t::number_unsigned:
      status = napi_create_double(env, static_cast<double>(value.get<uint64_t>()), &out);
      break;
    case Json::value_t::number_float:
      status = napi_create_double(env, value.get<double>(), &out);
      break;
    case Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return string_to_js(env, text);
    }
    case Json::value_t::binary:
    case Json::value_t::array:
    case Json::value_t::object:
      status = napi_get_null(env, &out);
      break;
  }
  if (status != napi_ok) return create_failed(env, status, "a JSON value");
  return out;
}

JsResult<napi_value> diagnostic_label_to_js(napi_env env, DiagnosticLabel label) {
  KORVO_JS_ASSIGN(napi_value out, ObjectBuilder(env).build());
  if (label.message) {
    KORVO_JS_ASSIGN(napi_value message, string_to_js(env, *label.message));
    KORVO_JS_CHECK(set_property(env, out, "message", message));
  }
  if (label.span) KORVO_JS_CHECK(write_span_field(env, out, *label.span));
  if (label.location) KORVO_JS_CHECK(write_location_field(env, out, *label.location));
  return out;
}

JsResult<napi_value> diagnostic_to_js(napi_env env, Diagnostic diagnostic) {
  KORVO_JS_ASSIGN(napi_value code, string_to_js(env, diagnostic.code));
  KORVO_JS_ASSIGN(napi_value message, string_to_js(env, diagnostic.message));
  KORVO_JS_ASSIGN(napi_value severity, string_to_js(env, severity_text(diagnostic.severity)));
  KORVO_JS_ASSIGN(napi_value out,
                  ObjectBuilder(env).add("code", code).add("message", message).add("severity", severity).build());
  if (diagnostic.file) {
    KORVO_JS_ASSIGN(napi_value file, string_to_js(env, *diagnostic.file));
    KORVO_JS_CHECK(set_property(env, out, "file", file));
  }
  if (diagnostic.category) {
    KORVO_JS_ASSIGN(napi_value category, string_to_js(env, *diagnostic.category));
    KORVO_JS_CHECK(set_property(env, out, "category", category));
  }
  if (diagnostic.span) KORVO_JS_CHECK(write_span_field(env, out, *diagnostic.span));
  if (diagnostic.location) KORVO_JS_CHECK(write_location_field(env, out, *diagnostic.location));
  if (diagnostic.labels) {
    KORVO_JS_ASSIGN(napi_value labels, array_to_js(env, *diagnostic.labels, diagnostic_label_to_js));
    KORVO_JS_CHECK(set_property(env, out, "labels", labels));
  }
  if (diagnostic.help) {
    KORVO_JS_ASSIGN(napi_value help, string_list_to_js(env, *diagnostic.help));
    KORVO_JS_CHECK(set_property(env, out, "help", help));
  }
  return out;
}

JsResult<napi_value> extracted_arg_to_js(napi_env env, extractor::ExtractedArg arg) {
  KORVO_JS_ASSIGN(napi_value kind, string_to_js(env, extractor::extracted_arg_kind_name(arg.kind)));
  KORVO_JS_ASSIGN(napi_value out, ObjectBuilder(env).add("kind", kind).build());
  if (arg.value) {
    KORVO_JS_ASSIGN(napi_value value, json_value_to_js(env, *arg.value));
    KORVO_JS_CHECK(set_property(env, out, "value", value));
  }
  return out;
}

JsResult<napi_value> extracted_call_to_js(napi_env env, extractor::ExtractedCall call) {
  KORVO_JS_ASSIGN(napi_value category, string_to_js(env, extractor::match_category_name(call.category)));
  KORVO_JS_ASSIGN(napi_value name, string_to_js(env, call.name));
  KORVO_JS_ASSIGN(napi_value alias, string_to_js(env, call.alias));
  KORVO_JS_ASSIGN(napi_value data, new_array(env, call.args.size()));
  for (size_t i = 0; i < call.args.size(); ++i) {
    KORVO_JS_ASSIGN(napi_value arg, extracted_arg_to_js(env, extractor::to_extracted_arg(call.args[i])));
    call.args[i].reset();
    KORVO_JS_CHECK(set_element(env, data, static_cast<uint32_t>(i), arg));
  }
  KORVO_JS_ASSIGN(napi_value span, span_object(env, call.start, call.end));
  return ObjectBuilder(env)
      .add("category", category)
      .add("name", name)
      .add("alias", alias)
      .add("data", data)
      .add("span", span)
      .build();
}

JsResult<napi_value> extracted_jsx_item_to_js(napi_env env, extractor::ExtractedJsx jsx) {
  KORVO_JS_ASSIGN(napi_value category, string_to_js(env, extractor::match_category_name(jsx.category)));
  KORVO_JS_ASSIGN(napi_value kind, string_to_js(env, extractor::jsx_kind_name(jsx.kind)));
  KORVO_JS_ASSIGN(napi_value name, string_to_js(env, jsx.name));
  KORVO_JS_ASSIGN(napi_value alias, string_to_js(env, jsx.alias));
  KORVO_JS_ASSIGN(napi_value data, json_value_to_js(env, literal::literal_to_json_value(jsx.data)));
  KORVO_JS_ASSIGN(napi_value span, span_object(env, jsx.span.start, jsx.span.end));
  return ObjectBuilder(env)
      .add("category", category)
      .add("kind", kind)
      .add("name", name)
      .add("alias", alias)
      .add("data", data)
      .add("span", span)
      .build();
}

JsResult<napi_value> import_specifier_to_js(napi_env env, extractor::ImportSpecifier specifier) {
  KORVO_JS_ASSIGN(napi_value kind, string_to_js(env, extractor::import_specifier_kind_name(specifier.kind)));
  KORVO_JS_ASSIGN(napi_value imported, string_to_js(env, specifier.imported));
  KORVO_JS_ASSIGN(napi_value local, string_to_js(env, specifier.local));
  KORVO_JS_ASSIGN(napi_value type_only, bool_to_js(env, specifier.type_only));
  KORVO_JS_ASSIGN(napi_value span, span_object(env, specifier.span.start, specifier.span.end));
  return ObjectBuilder(env)
      .add("kind", kind)
      .add("imported", imported)
      .add("local", local)
      .add("typeOnly", type_only)
      .add("span", span)
      .build();
}

JsResult<napi_value> import_record_to_js(napi_env env, extractor::ImportRecord record) {
  KORVO_JS_ASSIGN(napi_value module, string_to_js(env, record.module));
  KORVO_JS_ASSIGN(napi_value kind, string_to_js(env, extractor::import_kind_name(record.kind)));
  KORVO_JS_ASSIGN(napi_value type_only, bool_to_js(env, record.type_only));
  KORVO_JS_ASSIGN(napi_value specifiers, array_to_js(env, record.specifiers, import_specifier_to_js));
  KORVO_JS_ASSIGN(napi_value span, span_object(env, record.span.start, record.span.end));
  return ObjectBuilder(env)
      .add("module", module)
      .add("kind", kind)
      .add("typeOnly", type_only)
      .add("specifiers", specifiers)
      .add("span", span)
      .build();
}

JsResult<napi_value> matched_import_to_js(napi_env env, extractor::MatchedImport matched) {
  KORVO_JS_ASSIGN(napi_value category, string_to_js(env, extractor::match_category_name(matched.category)));
  KORVO_JS_ASSIGN(napi_value module, string_to_js(env, matched.module));
  KORVO_JS_ASSIGN(napi_value name, string_to_js(env, matched.name));
  KORVO_JS_ASSIGN(napi_value alias, string_to_js(env, matched.alias));
  KORVO_JS_ASSIGN(napi_value kind, string_to_js(env, extractor::import_specifier_kind_name(matched.kind)));
  return ObjectBuilder(env)
      .add("category", category)
      .add("module", module)
      .add("name", name)
      .add("alias", alias)
      .add("kind", kind)
      .build();
}

JsResult<napi_value> file_hash_to_js(napi_env env, FileHash file) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, file.path));
  KORVO_JS_ASSIGN(napi_value hash, string_to_js(env, file_hash_text(file.hash)));
  return ObjectBuilder(env).add("path", path).add("hash", hash).build();
}

JsResult<napi_value> css_file_to_js(napi_env env, CssFileRecord file) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, file.path));
  KORVO_JS_ASSIGN(napi_value code, string_to_js(env, file.code));
  return ObjectBuilder(env).add("path", path).add("code", code).build();
}

JsResult<napi_value> codegen_file_to_js(napi_env env, CodegenFileRecord file) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, file.path));
  KORVO_JS_ASSIGN(napi_value code, string_to_js(env, file.code));
  KORVO_JS_ASSIGN(napi_value dependencies, string_list_to_js(env, file.dependencies));
  return ObjectBuilder(env).add("path", path).add("code", code).add("dependencies", dependencies).build();
}

JsResult<napi_value> atom_record_to_js(napi_env env, AtomRecord atom) {
  KORVO_JS_ASSIGN(napi_value prop, string_to_js(env, atom.prop));
  KORVO_JS_ASSIGN(napi_value value, json_value_to_js(env, atom.value));
  KORVO_JS_ASSIGN(napi_value conditions, string_list_to_js(env, atom.conditions));
  return ObjectBuilder(env).add("prop", prop).add("value", value).add("conditions", conditions).build();
}

JsResult<napi_value> recipe_usage_to_js(napi_env env, RecipeUsage usage) {
  KORVO_JS_ASSIGN(napi_value file, string_to_js(env, usage.file));
  KORVO_JS_ASSIGN(napi_value span_start, u32_to_js(env, usage.span_start));
  KORVO_JS_ASSIGN(napi_value recipe, json_value_to_js(env, usage.recipe));
  return ObjectBuilder(env).add("file", file).add("spanStart", span_start).add("recipe", recipe).build();
}

// The five properties shared by the compile and the written result, after `path`.
JsResult<void> add_css_result(napi_env env, ObjectBuilder& builder, CompileCssResult& result) {
  KORVO_JS_ASSIGN(napi_value css, string_to_js(env, result.css));
  result.css = {};
  KORVO_JS_ASSIGN(napi_value manifest, css_manifest_to_js(env, std::move(result.manifest)));
  KORVO_JS_ASSIGN(napi_value layer_ranges, layer_ranges_to_js(env, result.layer_ranges));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(result.diagnostics)));
  builder.add("css", css).add("manifest", manifest).add("layerRanges", layer_ranges).add("diagnostics", diagnostics);
  return {};
}

}  // namespace

JsResult<napi_value> string_to_js(napi_env env, std::string_view text) {
  napi_value out = nullptr;
  const napi_status status = napi_create_string_utf8(env, text.data(), text.size(), &out);
  if (status != napi_ok) return create_failed(env, status, "a string");
  return out;
}

JsResult<napi_value> u32_to_js(napi_env env, uint32_t number) {
  napi_value out = nullptr;
  const napi_status status = napi_create_uint32(env, number, &out);
  if (status != napi_ok) return create_failed(env, status, "a number");
  return out;
}

JsResult<napi_value> bool_to_js(napi_env env, bool flag) {
  napi_value out = nullptr;
  const napi_status status = napi_get_boolean(env, flag, &out);
  if (status != napi_ok) return create_failed(env, status, "a boolean");
  return out;
}

JsResult<napi_value> null_to_js(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_null(env, &out);
  if (status != napi_ok) return create_failed(env, status, "null");
  return out;
}

JsResult<napi_value> undefined_to_js(napi_env env) {
  napi_value out = nullptr;
  const napi_status status = napi_get_undefined(env, &out);
  if (status != napi_ok) return create_failed(env, status, "undefined");
  return out;
}

JsResult<napi_value> new_array(napi_env env, size_t length) {
  napi_value out = nullptr;
  const napi_status status = napi_create_array_with_length(env, length, &out);
  if (status != napi_ok) return create_failed(env, status, "an array");
  return out;
}

JsResult<void> set_element(napi_env env, napi_value array, uint32_t index, napi_value value) {
  const napi_status status = napi_set_element(env, array, index, value);
  if (status != napi_ok) {
    return napi_failure(env, status, "Failed to set element with index `" + std::to_string(index) + "`");
  }
  return {};
}

JsResult<napi_value> string_list_to_js(napi_env env, std::span<const std::string> texts) {
  KORVO_JS_ASSIGN(napi_value array, new_array(env, texts.size()));
  for (size_t i = 0; i < texts.size(); ++i) {
    KORVO_JS_ASSIGN(napi_value text, string_to_js(env, texts[i]));
    KORVO_JS_CHECK(set_element(env, array, static_cast<uint32_t>(i), text));
  }
  return array;
}

// Containers go through the engine's JSON.parse: one call builds the whole
// value, several times faster than property by property, and a "__proto__"
// key stays an own property instead of replacing the prototype.
JsResult<napi_value> json_value_to_js(napi_env env, const Json& value) {
  if (!value.is_array() && !value.is_object()) return json_scalar_to_js(env, value);
  KORVO_JS_ASSIGN(const EnvData* data, env_data(env));
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  napi_value json = nullptr;
  napi_value parse = nullptr;
  napi_value argument = nullptr;
  napi_value out = nullptr;
  napi_status status = napi_get_reference_value(env, data->json, &json);
  if (status == napi_ok) status = napi_get_reference_value(env, data->json_parse, &parse);
  if (status == napi_ok) status = napi_create_string_utf8(env, text.data(), text.size(), &argument);
  if (status == napi_ok) status = napi_call_function(env, json, parse, 1, &argument, &out);
  if (status != napi_ok) return create_failed(env, status, "a JSON value");
  return out;
}

ObjectBuilder& ObjectBuilder::add(const char* name, napi_value value) {
  if (count_ < kMaxProperties) {
    napi_property_descriptor& property = properties_[count_++];
    property.utf8name = name;
    property.value = value;
    property.attributes = napi_default_jsproperty;
  }
  return *this;
}

JsResult<napi_value> ObjectBuilder::build() {
  napi_value out = nullptr;
  napi_status status = napi_create_object(env_, &out);
  if (status != napi_ok) return create_failed(env_, status, "an object");
  if (count_ == 0) return out;
  status = napi_define_properties(env_, out, count_, properties_);
  if (status != napi_ok) return napi_failure(env_, status, "Failed to define the properties of a result object");
  return out;
}

JsResult<void> set_property(napi_env env, napi_value target, const char* name, napi_value value) {
  const napi_status status = napi_set_named_property(env, target, name, value);
  if (status != napi_ok) return napi_failure(env, status, std::string("Failed to set property with field `") + name + "`");
  return {};
}

JsResult<void> write_span_field(napi_env env, napi_value target, const Span& span) {
  return write_range_field(env, target, "span", span.start, span.end);
}

JsResult<void> write_location_field(napi_env env, napi_value target, const SourceRange& range) {
  KORVO_JS_ASSIGN(napi_value start, location_object(env, range.start));
  KORVO_JS_ASSIGN(napi_value end, location_object(env, range.end));
  KORVO_JS_ASSIGN(napi_value location, ObjectBuilder(env).add("start", start).add("end", end).build());
  return set_property(env, target, "location", location);
}

JsResult<void> write_range_field(napi_env env, napi_value target, const char* name, uint32_t start, uint32_t end) {
  KORVO_JS_ASSIGN(napi_value range, span_object(env, start, end));
  return set_property(env, target, name, range);
}

JsResult<napi_value> diagnostics_to_js(napi_env env, Diagnostics diagnostics) {
  return array_to_js(env, diagnostics, diagnostic_to_js);
}

JsResult<napi_value> extracted_calls_to_js(napi_env env, std::vector<extractor::ExtractedCall> calls) {
  return array_to_js(env, calls, extracted_call_to_js);
}

JsResult<napi_value> extracted_jsx_to_js(napi_env env, std::vector<extractor::ExtractedJsx> jsx) {
  return array_to_js(env, jsx, extracted_jsx_item_to_js);
}

JsResult<napi_value> import_records_to_js(napi_env env, std::vector<extractor::ImportRecord> imports) {
  return array_to_js(env, imports, import_record_to_js);
}

JsResult<napi_value> matched_imports_to_js(napi_env env, std::vector<extractor::MatchedImport> matched) {
  return array_to_js(env, matched, matched_import_to_js);
}

JsResult<napi_value> extract_result_to_js(napi_env env, extractor::FileExtraction extraction) {
  KORVO_JS_ASSIGN(napi_value calls, extracted_calls_to_js(env, std::move(extraction.calls)));
  KORVO_JS_ASSIGN(napi_value jsx, extracted_jsx_to_js(env, std::move(extraction.jsx)));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(extraction.diagnostics)));
  return ObjectBuilder(env).add("calls", calls).add("jsx", jsx).add("diagnostics", diagnostics).build();
}

JsResult<napi_value> extract_debug_result_to_js(napi_env env, extractor::FileExtraction extraction) {
  KORVO_JS_ASSIGN(napi_value imports, import_records_to_js(env, std::move(extraction.imports)));
  KORVO_JS_ASSIGN(napi_value matched, matched_imports_to_js(env, std::move(extraction.matched)));
  KORVO_JS_ASSIGN(napi_value calls, extracted_calls_to_js(env, std::move(extraction.calls)));
  KORVO_JS_ASSIGN(napi_value jsx, extracted_jsx_to_js(env, std::move(extraction.jsx)));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(extraction.diagnostics)));
  return ObjectBuilder(env)
      .add("imports", imports)
      .add("matched", matched)
      .add("calls", calls)
      .add("jsx", jsx)
      .add("diagnostics", diagnostics)
      .build();
}

std::string file_hash_text(uint64_t hash) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<size_t>(i)] = kDigits[hash & 0xf];
  return out;
}

JsResult<napi_value> file_hashes_to_js(napi_env env, std::vector<FileHash> files) {
  return array_to_js(env, files, file_hash_to_js);
}

JsResult<napi_value> css_manifest_to_js(napi_env env, CssManifest manifest) {
  KORVO_JS_ASSIGN(napi_value files, file_hashes_to_js(env, std::move(manifest.files)));
  KORVO_JS_ASSIGN(napi_value tokens, string_list_to_js(env, manifest.tokens));
  return ObjectBuilder(env).add("files", files).add("tokens", tokens).build();
}

JsResult<napi_value> layer_ranges_to_js(napi_env env, const stylesheet::LayerRanges& ranges) {
  static constexpr const char* kKeys[] = {"reset", "base", "tokens", "recipes", "utilities"};
  static_assert(std::size(kKeys) == stylesheet::kCascadeLayers.size());
  KORVO_JS_ASSIGN(napi_value out, ObjectBuilder(env).build());
  for (const stylesheet::CascadeLayer layer : stylesheet::kCascadeLayers) {
    const auto& range = ranges[static_cast<size_t>(layer)];
    if (!range) continue;
    KORVO_JS_CHECK(write_range_field(env, out, kKeys[static_cast<size_t>(layer)], saturate_u32(range->start),
                                     saturate_u32(range->end)));
  }
  return out;
}

JsResult<napi_value> compile_css_result_to_js(napi_env env, CompileCssResult result) {
  ObjectBuilder builder(env);
  KORVO_JS_CHECK(add_css_result(env, builder, result));
  KORVO_JS_ASSIGN(napi_value out, builder.build());
  if (result.source_map) {
    KORVO_JS_ASSIGN(napi_value source_map, string_to_js(env, *result.source_map));
    KORVO_JS_CHECK(set_property(env, out, "sourceMap", source_map));
  }
  return out;
}

JsResult<napi_value> written_css_result_to_js(napi_env env, WrittenCssResult written) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, written.path));
  ObjectBuilder builder(env);
  builder.add("path", path);
  KORVO_JS_CHECK(add_css_result(env, builder, written.result));
  KORVO_JS_ASSIGN(napi_value out, builder.build());
  if (written.result.source_map) {
    KORVO_JS_ASSIGN(napi_value source_map, string_to_js(env, *written.result.source_map));
    KORVO_JS_CHECK(set_property(env, out, "sourceMap", source_map));
  }
  return out;
}

JsResult<napi_value> css_files_to_js(napi_env env, std::vector<CssFileRecord> files) {
  return array_to_js(env, files, css_file_to_js);
}

JsResult<napi_value> parse_file_result_to_js(napi_env env, ParseFileResult result) {
  KORVO_JS_ASSIGN(napi_value path, string_to_js(env, result.path));
  KORVO_JS_ASSIGN(napi_value css_calls, u32_to_js(env, result.css_calls));
  KORVO_JS_ASSIGN(napi_value cva_calls, u32_to_js(env, result.cva_calls));
  KORVO_JS_ASSIGN(napi_value sva_calls, u32_to_js(env, result.sva_calls));
  KORVO_JS_ASSIGN(napi_value jsx_usages, u32_to_js(env, result.jsx_usages));
  KORVO_JS_ASSIGN(napi_value diagnostics, diagnostics_to_js(env, std::move(result.diagnostics)));
  return ObjectBuilder(env)
      .add("path", path)
      .add("cssCalls", css_calls)
      .add("cvaCalls", cva_calls)
      .add("svaCalls", sva_calls)
      .add("jsxUsages", jsx_usages)
      .add("diagnostics", diagnostics)
      .build();
}

JsResult<napi_value> atom_records_to_js(napi_env env, std::vector<AtomRecord> atoms) {
  return array_to_js(env, atoms, atom_record_to_js);
}

JsResult<napi_value> recipe_usages_to_js(napi_env env, std::vector<RecipeUsage> usages) {
  return array_to_js(env, usages, recipe_usage_to_js);
}

JsResult<napi_value> codegen_artifact_to_js(napi_env env, CodegenArtifactRecord artifact) {
  KORVO_JS_ASSIGN(napi_value id, string_to_js(env, artifact.id));
  KORVO_JS_ASSIGN(napi_value files, array_to_js(env, artifact.files, codegen_file_to_js));
  return ObjectBuilder(env).add("id", id).add("files", files).build();
}

JsResult<napi_value> codegen_artifacts_to_js(napi_env env, std::vector<CodegenArtifactRecord> artifacts) {
  return array_to_js(env, artifacts, codegen_artifact_to_js);
}

}  // namespace korvo::node
