/*
 * Wraps the class-name joiner's items in a module; it always returns one.
 */
#include "lib/codegen/artifacts/cx.h"

#include "lib/codegen/artifacts/helpers_file.h"

namespace korvo::codegen {

std::optional<CodeModule> print_cx_helper() { return helper_items_module(cx_helper_items()); }

}  // namespace korvo::codegen
