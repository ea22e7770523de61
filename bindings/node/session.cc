/*
 * Implements the JavaScript class Extractor around one heap-allocated ExtractorConfig per
 * instance. The constructor reads the matchers, builds the config and attaches it to `this`; each
 * method first gets it back from `this` and then only reads it. The finalizer deletes it when the
 * instance is collected.
 */
#include "bindings/node/session.h"

#include <memory>
#include <utility>

#include "bindings/node/from_js.h"
#include "bindings/node/functions.h"
#include "bindings/node/instance.h"
#include "bindings/node/records_from_js.h"
#include "bindings/node/to_js.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/matcher_settings.h"
#include "lib/tracing/setup.h"

namespace korvo::node {
namespace {

// The same tag is given when attaching and when unwrapping. It is what justifies the cast from
// void* in unwrap_extractor_this.
constexpr napi_type_tag kExtractorTag = {0x6b6f72766f457874ULL, 0x726163746f723031ULL};

// Counterpart of the release in constructor_body: the cast must name the type allocated there.
void finalize_extractor(napi_env, void* data, void*) { delete static_cast<extractor::ExtractorConfig*>(data); }

JsResult<napi_value> constructor_body(napi_env env, napi_callback_info info) {
  // Called as a function, `this` is whatever the caller had (the module's exports,
  // the global object): it must not become an Extractor.
  napi_value new_target = nullptr;
  if (napi_get_new_target(env, info, &new_target) != napi_ok || new_target == nullptr) {
    napi_throw_type_error(env, nullptr, "Class constructor Extractor cannot be invoked without 'new'");
    return JsError::pending();
  }
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(extractor::Matchers matchers, matchers_from_js(env, args[0]));
  // Made after the arguments are read, so a call refused for its arguments is not traced.
  const tracing::TracedCall traced;
  auto config = std::make_unique<extractor::ExtractorConfig>(extractor::build_extractor_config(std::move(matchers)));
  KORVO_JS_CHECK(attach_instance(env, args.self, config.release(), finalize_extractor, kExtractorTag));
  return args.self;
}

template <ExtractForm Form>
JsResult<napi_value> extract_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<2>(env, info));
  // The receiver is checked before the source arguments are read, so a wrong `this` is reported
  // ahead of a bad argument.
  KORVO_JS_ASSIGN(const extractor::ExtractorConfig* config, unwrap_extractor_this(env, args.self));
  KORVO_JS_ASSIGN(SourceArgs text, source_args(env, args[0], args[1]));
  const tracing::TracedCall traced;
  return extract_source_to_js(env, text, *config, Form);
}

JsResult<napi_value> match_imports_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(const extractor::ExtractorConfig* config, unwrap_extractor_this(env, args.self));
  KORVO_JS_ASSIGN(ImportScanRecord scan, import_scan_from_js(env, args[0]));
  return matched_imports_to_js(env, extractor::match_import_records(scan.imports, *config));
}

// The `true` marks the entry that create_class passes to napi_define_class; the other entries
// become prototype methods with the default attributes.
constexpr ClassProperty kProperties[] = {
    {"constructor", js_callback<constructor_body>, kMethodAttributes, true},
    {"extract", js_callback<extract_body<ExtractForm::Plain>>},
    {"extractDebug", js_callback<extract_body<ExtractForm::Debug>>},
    {"matchImports", js_callback<match_imports_body>},
};

}  // namespace

std::span<const ClassProperty> extractor_properties() { return kProperties; }

JsResult<const extractor::ExtractorConfig*> unwrap_extractor_this(napi_env env, napi_value self) {
  KORVO_JS_ASSIGN(void* data, unwrap_instance(env, self, kExtractorTag, "Extractor"));
  return static_cast<const extractor::ExtractorConfig*>(data);
}

}  // namespace korvo::node
