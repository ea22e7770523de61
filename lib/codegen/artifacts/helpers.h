// The runtime helpers module ("helpers") that the other generated modules
// import: hashing, memoising, merging and serialising style objects.
#pragma once

#include <optional>

#include "lib/codegen/code_model.h"
#include "lib/config/user_config.h"

namespace korvo::codegen {

// None when there is nothing to write.
std::optional<CodeModule> print_helpers_file(const config::UserConfig& config);

}  // namespace korvo::codegen
