// Entry point of korvo.node: registers the module's exports.
#include <napi.h>

namespace korvo::node {

Napi::Object init(Napi::Env env, Napi::Object exports) { return exports; }

}  // namespace korvo::node

static Napi::Object korvo_init(Napi::Env env, Napi::Object exports) {
  return korvo::node::init(env, exports);
}

NODE_API_MODULE(korvo, korvo_init)
