// Entry point of korvo.node: module initialisation builds `exports` from the
// registration table and adds nothing of its own.
#include <napi.h>

#include "bindings/node/registry.h"

static Napi::Object korvo_init(Napi::Env env, Napi::Object exports) {
  korvo::node::install_exports(env, exports);
  return exports;
}

NODE_API_MODULE(korvo, korvo_init)
