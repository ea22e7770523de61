// The names under which each configured pattern and recipe is exported:
// unique within its set, so that two names alike after case conversion
// (myBox and my-box) never export the same binding, type or component.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "lib/codegen/context.h"
#include "lib/codegen/stems.h"

namespace korvo::codegen {

struct ModuleNames {
  std::string binding;     // the exported function or recipe
  std::string identifier;  // what its companions are named after (stackRaw, stackConfig)
  std::string type;        // the base of its type names (StackProperties)
  std::string component;   // patterns: the JSX component
};

using ModuleNameTable = std::map<std::string, ModuleNames, std::less<>>;

// Every configured pattern, in name order: binding and companions from the
// name, types from its PascalCase, the component from its jsxName or the
// type. A name whose binding, type or component an earlier one took takes
// that one from its file stem instead (with a number after it while it is
// still taken).
ModuleNameTable pattern_module_names(const config::UserConfig& config, const StemTable& stems);

// Recipes, then slot recipes (they share one index); types from the type
// data's names.
struct RecipeNameTables {
  ModuleNameTable recipes;
  ModuleNameTable slot_recipes;
};
RecipeNameTables recipe_module_names(const CodegenContext& context, const RecipeStems& stems);

// The entry of `name`; a table made of the same configuration always has it.
const ModuleNames& module_names_of(const ModuleNameTable& table, std::string_view name);

}  // namespace korvo::codegen
