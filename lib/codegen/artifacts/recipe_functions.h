// The runtime recipe constructors: `cva` ("css/cva") for a recipe of one
// element and `sva` ("css/sva") for a slot recipe whose slots are cva recipes.
#pragma once

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

CodeModule cva_module(const CodegenContext& context);
CodeModule sva_module(const CodegenContext& context);

}  // namespace korvo::codegen
