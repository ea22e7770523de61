#include "bindings/node/records_from_js.h"

#include <array>
#include <string_view>

namespace korvo::node {
namespace {

constexpr std::array<std::string_view, 2> kImportKinds = {"sideEffect", "value"};
constexpr std::array<std::string_view, 3> kSpecifierKinds = {"named", "default", "namespace"};
constexpr std::array<std::string_view, 5> kMatchCategories = {"css", "recipe", "pattern", "jsx", "tokens"};
constexpr std::array<std::string_view, 3> kSeverities = {"info", "warning", "error"};

JsResult<extractor::ImportKind> import_kind_from_js(napi_env env, napi_value value) {
  KORVO_JS_ASSIGN(const size_t index, enum_from_js(env, value, "ImportKind", kImportKinds));
  return index == 0 ? extractor::ImportKind::SideEffect : extractor::ImportKind::Value;
}

JsResult<extractor::ImportSpecifierKind> specifier_kind_from_js(napi_env env, napi_value value) {
  KORVO_JS_ASSIGN(const size_t index, enum_from_js(env, value, "ImportSpecifierKind", kSpecifierKinds));
  return static_cast<extractor::ImportSpecifierKind>(index);
}

JsResult<extractor::MatchCategory> match_category_from_js(napi_env env, napi_value value) {
  KORVO_JS_ASSIGN(const size_t index, enum_from_js(env, value, "MatchCategory", kMatchCategories));
  return static_cast<extractor::MatchCategory>(index);
}

JsResult<DiagnosticSeverity> severity_from_js(napi_env env, napi_value value) {
  KORVO_JS_ASSIGN(const size_t index, enum_from_js(env, value, "DiagnosticSeverity", kSeverities));
  return static_cast<DiagnosticSeverity>(index);
}

JsResult<extractor::MatcherRecord> matcher_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "Matcher");
  extractor::MatcherRecord out;
  KORVO_JS_ASSIGN(out.modules, fields.required("modules", string_list_from_js));
  KORVO_JS_ASSIGN(out.names, fields.optional("names", string_list_from_js));
  return out;
}

JsResult<extractor::TokenDictionaryRecord> token_dictionary_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "TokenDictionary");
  extractor::TokenDictionaryRecord out;
  KORVO_JS_ASSIGN(out.values, fields.required("values", string_map_from_js));
  KORVO_JS_ASSIGN(out.vars, fields.required("vars", string_map_from_js));
  return out;
}

JsResult<SourceLocation> source_location_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "SourceLocation");
  SourceLocation out;
  KORVO_JS_ASSIGN(out.line, fields.required("line", u32_from_js));
  KORVO_JS_ASSIGN(out.column, fields.required("column", u32_from_js));
  return out;
}

JsResult<DiagnosticLabel> label_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "DiagnosticLabel");
  DiagnosticLabel out;
  KORVO_JS_ASSIGN(out.message, fields.optional("message", string_from_js));
  KORVO_JS_ASSIGN(out.span, fields.optional("span", span_from_js));
  KORVO_JS_ASSIGN(out.location, fields.optional("location", source_range_from_js));
  return out;
}

JsResult<extractor::ImportSpecifier> import_specifier_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "ImportSpecifier");
  extractor::ImportSpecifier out;
  KORVO_JS_ASSIGN(out.kind, fields.required("kind", specifier_kind_from_js));
  KORVO_JS_ASSIGN(out.imported, fields.required("imported", string_from_js));
  KORVO_JS_ASSIGN(out.local, fields.required("local", string_from_js));
  KORVO_JS_ASSIGN(out.type_only, fields.required("typeOnly", bool_from_js));
  KORVO_JS_ASSIGN(out.span, fields.required("span", span_from_js));
  return out;
}

JsResult<extractor::ImportRecord> import_record_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "ImportRecord");
  extractor::ImportRecord out;
  KORVO_JS_ASSIGN(out.module, fields.required("module", string_from_js));
  KORVO_JS_ASSIGN(out.kind, fields.required("kind", import_kind_from_js));
  KORVO_JS_ASSIGN(out.type_only, fields.required("typeOnly", bool_from_js));
  KORVO_JS_ASSIGN(out.specifiers, fields.required("specifiers", [](napi_env e, napi_value v) {
    return list_from_js(e, v, import_specifier_from_js);
  }));
  KORVO_JS_ASSIGN(out.span, fields.required("span", span_from_js));
  return out;
}

JsResult<extractor::MatchedImport> matched_import_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "MatchedImport");
  extractor::MatchedImport out;
  KORVO_JS_ASSIGN(out.category, fields.required("category", match_category_from_js));
  KORVO_JS_ASSIGN(out.module, fields.required("module", string_from_js));
  KORVO_JS_ASSIGN(out.name, fields.required("name", string_from_js));
  KORVO_JS_ASSIGN(out.alias, fields.required("alias", string_from_js));
  KORVO_JS_ASSIGN(out.kind, fields.required("kind", specifier_kind_from_js));
  return out;
}

// Reading a field of null or undefined would throw a TypeError that names no
// field; a record that is no object fails here, and its caller adds where.
JsResult<void> expect_record(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) == napi_ok && type == napi_object && !is_nullish(env, value)) return {};
  return JsError{napi_object_expected, "Expected an object, got " + std::string(type_name(env, value))};
}

JsResult<CodegenOverlay> overlay_from_js(napi_env env, napi_value value) {
  KORVO_JS_CHECK(expect_record(env, value));
  const FieldReader fields(env, value, "CodegenOverlay");
  CodegenOverlay out;
  KORVO_JS_ASSIGN(out.jsx, fields.required("jsx", string_from_js));
  KORVO_JS_ASSIGN(out.recipes, fields.required("recipes", string_from_js));
  KORVO_JS_ASSIGN(out.patterns, fields.required("patterns", string_from_js));
  KORVO_JS_ASSIGN(out.css, fields.required("css", string_from_js));
  KORVO_JS_ASSIGN(out.helpers, fields.required("helpers", string_from_js));
  KORVO_JS_ASSIGN(out.owned_recipes, fields.required("ownedRecipes", string_list_from_js));
  KORVO_JS_ASSIGN(out.owned_patterns, fields.required("ownedPatterns", string_list_from_js));
  KORVO_JS_ASSIGN(out.virtualize_helpers, fields.required("virtualizeHelpers", bool_from_js));
  KORVO_JS_ASSIGN(out.virtualize_css, fields.required("virtualizeCss", bool_from_js));
  return out;
}

JsResult<CodegenFile> codegen_file_from_js(napi_env env, napi_value value) {
  KORVO_JS_CHECK(expect_record(env, value));
  const FieldReader fields(env, value, "CodegenFile");
  CodegenFile out;
  KORVO_JS_ASSIGN(out.path, fields.required("path", string_from_js));
  KORVO_JS_ASSIGN(out.code, fields.required("code", string_from_js));
  KORVO_JS_ASSIGN(out.dependencies, fields.required("dependencies", string_list_from_js));
  return out;
}

}  // namespace

JsResult<Span> span_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "Span");
  Span out;
  KORVO_JS_ASSIGN(out.start, fields.required("start", u32_from_js));
  KORVO_JS_ASSIGN(out.end, fields.required("end", u32_from_js));
  return out;
}

JsResult<SourceRange> source_range_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "SourceRange");
  SourceRange out;
  KORVO_JS_ASSIGN(out.start, fields.required("start", source_location_from_js));
  KORVO_JS_ASSIGN(out.end, fields.required("end", source_location_from_js));
  return out;
}

JsResult<extractor::Matchers> matchers_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "Matchers");
  extractor::Matchers out;
  KORVO_JS_ASSIGN(out.css, fields.required("css", matcher_from_js));
  KORVO_JS_ASSIGN(out.recipe, fields.required("recipe", matcher_from_js));
  KORVO_JS_ASSIGN(out.pattern, fields.required("pattern", matcher_from_js));
  KORVO_JS_ASSIGN(out.jsx, fields.optional("jsx", matcher_from_js));
  KORVO_JS_ASSIGN(out.tokens, fields.required("tokens", matcher_from_js));
  KORVO_JS_ASSIGN(out.jsx_framework, fields.optional("jsxFramework", string_from_js));
  KORVO_JS_ASSIGN(out.token_dictionary, fields.optional("tokenDictionary", token_dictionary_from_js));
  KORVO_JS_ASSIGN(out.jsx_factories, fields.optional("jsxFactories", string_list_from_js));
  return out;
}

JsResult<Diagnostic> diagnostic_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "Diagnostic");
  Diagnostic out;
  KORVO_JS_ASSIGN(out.code, fields.required("code", string_from_js));
  KORVO_JS_ASSIGN(out.message, fields.required("message", string_from_js));
  KORVO_JS_ASSIGN(out.severity, fields.required("severity", severity_from_js));
  KORVO_JS_ASSIGN(out.file, fields.optional("file", string_from_js));
  KORVO_JS_ASSIGN(out.category, fields.optional("category", string_from_js));
  KORVO_JS_ASSIGN(out.span, fields.optional("span", span_from_js));
  KORVO_JS_ASSIGN(out.location, fields.optional("location", source_range_from_js));
  KORVO_JS_ASSIGN(out.labels, fields.optional("labels", [](napi_env e, napi_value v) {
    return list_from_js(e, v, label_from_js);
  }));
  KORVO_JS_ASSIGN(out.help, fields.optional("help", string_list_from_js));
  return out;
}

JsResult<ImportScanRecord> import_scan_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "ImportScanResult");
  ImportScanRecord out;
  KORVO_JS_ASSIGN(out.imports, fields.required("imports", [](napi_env e, napi_value v) {
    return list_from_js(e, v, import_record_from_js);
  }));
  KORVO_JS_ASSIGN(out.diagnostics, fields.required("diagnostics", [](napi_env e, napi_value v) {
    return list_from_js(e, v, diagnostic_from_js);
  }));
  return out;
}

JsResult<std::vector<extractor::MatchedImport>> matched_imports_from_js(napi_env env, napi_value value) {
  return list_from_js(env, value, matched_import_from_js);
}

JsResult<std::optional<CompileOptions>> compile_options_from_js(napi_env env, napi_value value) {
  if (is_nullish(env, value)) return std::optional<CompileOptions>();
  const FieldReader fields(env, value, "CompileOptions");
  CompileOptions out;
  KORVO_JS_ASSIGN(out.emit_layer_declaration, fields.optional("emitLayerDeclaration", bool_from_js));
  KORVO_JS_ASSIGN(out.minify, fields.optional("minify", bool_from_js));
  KORVO_JS_ASSIGN(out.polyfill, fields.optional("polyfill", bool_from_js));
  return std::optional<CompileOptions>(std::move(out));
}

JsResult<std::optional<CodegenOverlay>> overlay_field_from_js(napi_env env, napi_value options) {
  const FieldReader fields(env, options, "");
  KORVO_JS_ASSIGN(std::optional<napi_value> value, fields.get("overlay"));
  if (!value) return std::optional<CodegenOverlay>();
  KORVO_JS_ASSIGN(CodegenOverlay overlay, overlay_from_js(env, *value));
  return std::optional<CodegenOverlay>(std::move(overlay));
}

JsResult<std::optional<GenerateArtifactOptions>> generate_artifact_options_from_js(napi_env env, napi_value value) {
  if (is_nullish(env, value)) return std::optional<GenerateArtifactOptions>();
  const FieldReader fields(env, value, "GenerateArtifactOptions");
  GenerateArtifactOptions out;
  KORVO_JS_ASSIGN(out.force_import_extension, fields.optional("forceImportExtension", bool_from_js));
  JsResult<std::optional<CodegenOverlay>> overlay = overlay_field_from_js(env, value);
  if (!overlay.ok()) return std::move(overlay).error().on("GenerateArtifactOptions", "overlay");
  out.overlay = std::move(overlay).value();
  return std::optional<GenerateArtifactOptions>(std::move(out));
}

JsResult<InputFile> input_file_from_js(napi_env env, napi_value value) {
  const FieldReader fields(env, value, "InputFile");
  InputFile out;
  KORVO_JS_ASSIGN(out.path, fields.required("path", string_from_js));
  KORVO_JS_ASSIGN(out.content, fields.required("content", string_from_js));
  return out;
}

JsResult<CodegenArtifact> codegen_artifact_from_js(napi_env env, napi_value value) {
  KORVO_JS_CHECK(expect_record(env, value));
  const FieldReader fields(env, value, "CodegenArtifact");
  CodegenArtifact out;
  KORVO_JS_ASSIGN(out.id, fields.required("id", string_from_js));
  KORVO_JS_ASSIGN(out.files, fields.required("files", [](napi_env e, napi_value v) {
    return list_from_js(e, v, codegen_file_from_js);
  }));
  return out;
}

JsResult<ResolveUtilityValueInput> resolve_utility_value_input_from_js(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  napi_typeof(env, value, &type);
  if (type != napi_object || is_nullish(env, value)) {
    return JsError{napi_object_expected,
                   "Expected an object, got " + std::string(type_name(env, value)) + " for ResolveUtilityValueInput"};
  }
  const FieldReader fields(env, value, "ResolveUtilityValueInput");
  ResolveUtilityValueInput out;
  KORVO_JS_ASSIGN(out.prop, fields.required("prop", string_from_js));
  KORVO_JS_ASSIGN(out.value, fields.required("value", json_value_from_js));
  return out;
}

}  // namespace korvo::node
