// The two callbacks through which extraction asks its caller for the value of
// a `pattern.raw(...)` or `recipe.raw(...)` call it cannot compute itself.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <variant>

#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

// Applies a pattern's raw transform: (pattern name, argument) -> value or diagnostic.
using PatternRawResult = std::variant<literal::LiteralValue, Diagnostic>;
using PatternRawCallback =
    std::function<PatternRawResult(std::string_view pattern, const literal::LiteralValue& argument)>;
// Evaluates `recipe.raw(...)`: (recipe kind, definition, props) -> class-name object.
using RecipeRawCallback = std::function<std::optional<literal::LiteralValue>(
    std::string_view kind, const literal::LiteralValue& definition, const literal::LiteralValue& props)>;

}  // namespace korvo::extractor
