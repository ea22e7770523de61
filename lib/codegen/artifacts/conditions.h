// The conditions module ("css/conditions"): the condition names and
// breakpoint keys the css function reads condition keys with.
#pragma once

#include <string>
#include <vector>

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

CodeModule generate_conditions_module(const CodegenOverlay* overlay, const std::vector<std::string>& condition_names,
                                      const std::vector<std::string>& breakpoint_keys);

}  // namespace korvo::codegen
