#include "lib/codegen/artifacts/cx.h"

namespace korvo::codegen {

std::optional<CodeModule> print_cx_helper() { return std::nullopt; }

}  // namespace korvo::codegen
