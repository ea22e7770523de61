/*
 * Builds a JavaScript value from JSON text by calling the parse function whose reference is kept
 * in the environment's data.
 */
#include "bindings/node/json_text.h"

#include "bindings/node/env_data.h"

namespace korvo::node {

JsResult<napi_value> parse_json_text(napi_env env, std::string_view text) {
  KORVO_JS_ASSIGN(const EnvData* data, env_data(env));
  napi_value json = nullptr;
  napi_value parse = nullptr;
  napi_value argument = nullptr;
  napi_value out = nullptr;
  napi_status status = napi_get_reference_value(env, data->json, &json);
  // Each step runs only if the previous ones succeeded, so the one check at the end sees the first
  // failure.
  if (status == napi_ok) status = napi_get_reference_value(env, data->json_parse, &parse);
  if (status == napi_ok) status = napi_create_string_utf8(env, text.data(), text.size(), &argument);
  if (status == napi_ok) status = napi_call_function(env, json, parse, 1, &argument, &out);
  if (status != napi_ok) return napi_failure(env, status, "Failed to create a result value");
  return out;
}

}  // namespace korvo::node
