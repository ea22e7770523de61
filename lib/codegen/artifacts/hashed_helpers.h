// The helpers that name things the way the stylesheet does: viewTransition
// ("css/view-transition"), positionTry ("css/position-try"), keyframes
// ("css/keyframes"), and firstThatWorks ("css/first-that-works").
#pragma once

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

CodeModule view_transition_module(const CodegenContext& context);
CodeModule position_try_module(const CodegenContext& context);
CodeModule keyframes_module(const CodegenContext& context);
CodeModule first_that_works_module();

}  // namespace korvo::codegen
