// The class-name join helper module ("css/cx").
#pragma once

#include <optional>

#include "lib/codegen/code_model.h"

namespace korvo::codegen {

// None when there is nothing to write.
std::optional<CodeModule> print_cx_helper();

}  // namespace korvo::codegen
