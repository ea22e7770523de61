// Results written as one JSON text and handed to the engine's JSON.parse,
// which builds the whole value in one call, several times faster than
// creating its objects property by property through Node-API.
#pragma once

#include <node_api.h>

#include <string_view>

#include "bindings/node/js_error.h"
#include "lib/shared/json_text.h"

namespace korvo::node {

// The value of the text, built by JSON.parse as it was when the module loaded.
JsResult<napi_value> parse_json_text(napi_env env, std::string_view text);

}  // namespace korvo::node
