// The css function module ("css/css"): the runtime `css` that turns style
// objects into the class names the stylesheet defines, built around a small
// context of utility class names, prefix, separator, shorthands and hashing.
#pragma once

#include <string>

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"
#include "lib/system/type_data.h"

namespace korvo::codegen {

// A JSON array of [property, own class name or "", ...shorthands] per utility
// that has a class name of its own or a shorthand: names hold any character.
std::string utility_class_entries(const system::TypeData& type_data);

CodeModule css_function_module(const CodegenContext& context);

}  // namespace korvo::codegen
