// The class names a css call gets when all its arguments are known at build
// time, asked of the style encoder; no CSS is built here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/shared/str_cat.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// None when an argument is not static or the merged style does not encode
// into classes; an empty list when the arguments hold no style at all.
std::optional<std::vector<std::string>> static_css_class_names(const system::System& system,
                                                               std::span<const std::optional<LiteralValue>> arguments);
// The same for arguments that are all present.
std::optional<std::vector<std::string>> static_css_class_names(const system::System& system,
                                                               std::span<const LiteralValue> arguments);

// Whether the props give no atom at all and no key that the encoder refuses
// (an unknown condition): only then do they name no class at run time either.
bool style_encodes_nothing(const system::System& system, const LiteralValue& props);

}  // namespace korvo::transform
