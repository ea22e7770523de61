#include "bindings/node/env_data.h"

#include <memory>

namespace korvo::node {
namespace {

void finalize_env_data(napi_env env, void* data, void*) {
  auto* owned = static_cast<EnvData*>(data);
  if (owned->json) napi_delete_reference(env, owned->json);
  if (owned->json_parse) napi_delete_reference(env, owned->json_parse);
  delete owned;
}

}  // namespace

JsResult<void> init_env_data(napi_env env) {
  const auto failed = [&](napi_status status) {
    return napi_failure(env, status, "Failed to set up the module's per-environment data");
  };
  auto data = std::make_unique<EnvData>();
  napi_value global = nullptr;
  napi_value json = nullptr;
  napi_value parse = nullptr;
  napi_status status = napi_get_global(env, &global);
  if (status == napi_ok) status = napi_get_named_property(env, global, "JSON", &json);
  if (status == napi_ok) status = napi_get_named_property(env, json, "parse", &parse);
  if (status == napi_ok) status = napi_create_reference(env, json, 1, &data->json);
  if (status == napi_ok) status = napi_create_reference(env, parse, 1, &data->json_parse);
  if (status == napi_ok) status = napi_set_instance_data(env, data.get(), finalize_env_data, nullptr);
  if (status != napi_ok) {
    if (data->json) napi_delete_reference(env, data->json);
    if (data->json_parse) napi_delete_reference(env, data->json_parse);
    return failed(status);
  }
  data.release();
  return {};
}

JsResult<const EnvData*> env_data(napi_env env) {
  void* data = nullptr;
  const napi_status status = napi_get_instance_data(env, &data);
  if (status != napi_ok || data == nullptr) {
    return napi_failure(env, status == napi_ok ? napi_generic_failure : status,
                        "The module's per-environment data is missing");
  }
  return static_cast<const EnvData*>(data);
}

}  // namespace korvo::node
