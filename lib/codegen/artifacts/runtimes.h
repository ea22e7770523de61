// The runtimes that the generated pattern and recipe modules import
// ("patterns/runtime", "recipes/runtime") and the index of the JSX folder.
#pragma once

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

CodeModule pattern_runtime_module(const CodegenContext& context);
CodeModule recipe_runtime_module(const CodegenContext& context);
CodeModule jsx_index_module(const CodegenContext& context);

}  // namespace korvo::codegen
