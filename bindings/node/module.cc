// Entry point of korvo.node: module initialisation builds `exports` from the
// registration table and adds nothing of its own.
#include <node_api.h>

#include "bindings/node/registry.h"

NAPI_MODULE_INIT() { return korvo::node::install_exports(env, exports); }
