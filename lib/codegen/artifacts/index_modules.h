// The index modules of the patterns and recipes folders, and the outside
// paths of the modules that the caller's overlay owns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/codegen/code_model.h"

namespace korvo::codegen {

// prefix + "/" + kebab name per owned name, sorted by bytes, each once; an
// empty prefix gives none.
std::vector<std::string> overlay_owned_paths(std::string_view prefix, const std::vector<std::string>& names);

// One re-export of everything per owned path, then one of "./" + name per
// generated module name, in the orders given.
CodeModule build_index_module(const std::vector<std::string>& owned_paths, const std::vector<std::string>& names);

}  // namespace korvo::codegen
