// Reads package.json (strict JSON) and tsconfig.json (JSON with comments and
// trailing commas) into insertion-ordered values, with errors that say where.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "lib/shared/result.h"

namespace korvo::resolver {

enum class JsonDialect : uint8_t { Strict, WithComments };

// The parsed value, or an error naming the line and column of the fault. Input
// nested deeper than the system-wide bound is refused before it is parsed.
Result<nlohmann::ordered_json> parse_json(std::string_view text, JsonDialect dialect);

}  // namespace korvo::resolver
