// The body of "types/system": CSS value types, PropertyValueMap, the
// registered SystemProperties, conditions and breakpoints, the utility value
// aliases, the style-object types and the JSX style-prop types.
#pragma once

#include <span>
#include <string>

#include "lib/codegen/artifacts/strict_props.h"
#include "lib/config/user_config.h"
#include "lib/utility/type_data.h"

namespace korvo::codegen {

struct SystemTypesInput {
  const utility::UtilityTypeData* utilities = nullptr;
  std::span<const std::string> conditions;
  std::span<const std::string> breakpoints;
  std::span<const std::string> containers;
  std::span<const std::string> keyframes;
  ValueTypeFlags flags;
  config::JsxStyleProps jsx_style_props = config::JsxStyleProps::kAll;
};

// The declarations joined by blank lines; the module imports `Registered`
// from "./register" and `TokenValue` from "./tokens".
std::string system_types_body(const SystemTypesInput& input);

// The PropertyValueMap declaration alone (one member per table row).
std::string property_value_map_type();

}  // namespace korvo::codegen
