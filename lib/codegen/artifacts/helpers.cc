#include "lib/codegen/artifacts/helpers.h"

namespace korvo::codegen {

std::optional<CodeModule> print_helpers_file(const config::UserConfig& config) { return std::nullopt; }

}  // namespace korvo::codegen
