// What the module keeps per Node-API environment (the main thread and each
// worker): references made once at module initialisation.
#pragma once

#include <node_api.h>

#include "bindings/node/js_error.h"

namespace korvo::node {

struct EnvData {
  napi_ref json = nullptr;        // the global JSON object
  napi_ref json_parse = nullptr;  // JSON.parse as it was when the module loaded
};

// Makes the environment's data; called once by module initialisation.
JsResult<void> init_env_data(napi_env env);
// The environment's data; fails only before init_env_data.
JsResult<const EnvData*> env_data(napi_env env);

}  // namespace korvo::node
