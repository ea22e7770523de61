// The configuration methods of `Compiler`: the configuration as it was written
// back, its fingerprint, the design-system description, the layer names, the
// token dictionary, and the layer order statements of a CSS text.
#include <string>

#include "bindings/node/from_js.h"
#include "bindings/node/json_text.h"
#include "bindings/node/project/compiler.h"
#include "bindings/node/project/compiler_state.h"
#include "bindings/node/to_js.h"
#include "lib/compiler/config_views.h"
#include "lib/stylesheet/layers.h"

namespace korvo::node {
namespace {

// Returns the Json kept in the record, not one rebuilt from the parsed `config`. The guard is held
// until the conversion is done, as in the other methods here.
JsResult<napi_value> config_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  return json_value_to_js(env, state->config_json);
}

JsResult<napi_value> config_fingerprint_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // Both `system` and its fingerprint are dereferenced without a check, so a built project must
  // have them.
  return string_to_js(env, *state->project.system->fingerprint);
}

JsResult<napi_value> spec_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // The description needs both sources: the built system and the parsed configuration. It is
  // computed anew on each call.
  const Json spec = compiler::spec_json(compiler::spec_view(*state->project.system, state->config));
  return json_value_to_js(env, spec);
}

JsResult<napi_value> layers_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  const stylesheet::LayerNames names = compiler::layer_names(state->config);
  // The position in LayerNames decides the key below: index 0 is `reset` and index 4 is
  // `utilities`. A sixth name would overrun this array, so a change to the list must change the
  // array and the keys together.
  napi_value values[5] = {};
  for (size_t i = 0; i < names.size(); ++i) {
    KORVO_JS_ASSIGN(values[i], string_to_js(env, names[i]));
  }
  return ObjectBuilder(env)
      .add("reset", values[0])
      .add("base", values[1])
      .add("tokens", values[2])
      .add("recipes", values[3])
      .add("utilities", values[4])
      .build();
}

// Both maps by ascending path, so that the same dictionary always gives the
// same objects.
JsResult<napi_value> token_dictionary_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<0>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // This local pointer keeps the dictionary alive until the method returns.
  const std::shared_ptr<const tokens::DesignTokenDictionary> dictionary =
      state->project.system->extractor.token_dictionary;
  // No dictionary at all gives null, while an empty one gives an object with empty `values` and
  // `vars`.
  if (!dictionary) return null_to_js(env);
  const tokens::TokenDictionary all = dictionary->token_values_and_vars();
  // The object is written as one JSON text and parsed in a single step, instead of creating each
  // property through its own Node-API call. Paths stay flat keys: a dotted path such as "a.b"
  // becomes one property, not a nested object.
  JsonText out;
  out.begin_object();
  out.key("values").begin_object();
  for (const auto& [path, value] : all.values) out.key(path).string(value);
  out.end_object();
  out.key("vars").begin_object();
  for (const auto& [path, var] : all.vars) out.key(path).string(var);
  out.end_object();
  out.end_object();
  return parse_json_text(env, out.text());
}

// One body serves two methods, so both look for statements with the same configured layer names.
// With true it returns the CSS without the statements; with false it returns whether there is at
// least one.
template <bool kStrip>
JsResult<napi_value> layer_statements_body(napi_env env, napi_callback_info info) {
  KORVO_JS_ASSIGN(const auto args, read_call_args<1>(env, info));
  KORVO_JS_ASSIGN(CompilerUse state, use_compiler(env, args.self));
  // Converted while the compiler is held, and before the layer names are computed, so a bad
  // argument ends the call early.
  KORVO_JS_ASSIGN(const std::string css, string_from_js(env, args[0]));
  const stylesheet::LayerNames names = compiler::layer_names(state->config);
  if constexpr (kStrip) {
    return string_to_js(env, stylesheet::remove_layer_order_statements(css, names));
  } else {
    return bool_to_js(env, !stylesheet::find_layer_order_statements(css, names).empty());
  }
}

// The table must stay in ascending byte order, where a prefix comes first: "config" stands before
// "configFingerprint".
constexpr ClassProperty kProperties[] = {
    {"config", js_callback<config_body>},
    {"configFingerprint", js_callback<config_fingerprint_body>},
    {"hasLayerDeclaration", js_callback<layer_statements_body<false>>},
    {"layers", js_callback<layers_body>},
    {"spec", js_callback<spec_body>},
    {"stripLayerOrderStatements", js_callback<layer_statements_body<true>>},
    {"tokenDictionary", js_callback<token_dictionary_body>},
};

}  // namespace

std::span<const ClassProperty> compiler_config_properties() { return kProperties; }

}  // namespace korvo::node
