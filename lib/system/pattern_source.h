// A pattern's codegen source: the text of the configuration object that its
// generated module is built from, which must be one JavaScript expression.
#pragma once

#include <optional>
#include <string_view>

#include "lib/shared/diagnostic.h"

namespace korvo::system {

inline constexpr std::string_view kPatternSourceInvalid = "config_pattern_codegen_source_invalid";

// The expression's text within `source` when the source, read as the default
// export of a module, is exactly one expression; none for a syntax error, a
// declaration, or a statement after the expression.
std::optional<std::string_view> pattern_source_expression(std::string_view source);

// A warning naming pattern `name` when its codegen source (not blank) is not
// one expression.
void push_pattern_source_diagnostic(Diagnostics& diagnostics, std::string_view name, std::string_view source);

}  // namespace korvo::system
