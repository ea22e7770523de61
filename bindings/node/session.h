// The class `Extractor`: extraction settings built once from `Matchers` in the
// constructor and reused by every call on the instance.
#pragma once

#include <node_api.h>

#include <span>

#include "bindings/node/js_error.h"
#include "bindings/node/registry.h"
#include "lib/extractor/extractor_config.h"

namespace korvo::node {

// The constructor, then `extract`, `extractDebug` and `matchImports`.
std::span<const ClassProperty> extractor_properties();

// The settings attached to `this`, or the unwrap failure naming `Extractor`.
JsResult<const extractor::ExtractorConfig*> unwrap_extractor_this(napi_env env, napi_value self);

}  // namespace korvo::node
