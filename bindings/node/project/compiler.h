// The class `Compiler`: its native record's handle, the unwrapping of `this`
// that every method begins with, and one property table per method group, in
// the order in which the module registers them.
#pragma once

#include <node_api.h>

#include <span>

#include "bindings/node/js_error.h"
#include "bindings/node/registry.h"

namespace korvo::node {

// The compiler's native record, owned by its JavaScript object.
struct CompilerState;

inline constexpr napi_type_tag kCompilerTag = {0x6b6f72766f436f6dULL, 0x70696c6572303031ULL};

// The record attached to `this`, or the unwrap failure naming `Compiler`.
JsResult<CompilerState*> unwrap_compiler_this(napi_env env, napi_value self);

// The tables, one per group, each in ascending byte order of the names.
std::span<const ClassProperty> compiler_build_info_properties();
std::span<const ClassProperty> compiler_introspect_properties();
std::span<const ClassProperty> compiler_transforms_properties();
std::span<const ClassProperty> compiler_design_system_properties();
std::span<const ClassProperty> compiler_transform_source_properties();
std::span<const ClassProperty> compiler_factory_properties();  // the static `fromConfig`
std::span<const ClassProperty> compiler_css_properties();
std::span<const ClassProperty> compiler_files_properties();
std::span<const ClassProperty> compiler_config_properties();
std::span<const ClassProperty> compiler_codegen_properties();
std::span<const ClassProperty> compiler_recipes_properties();

}  // namespace korvo::node
