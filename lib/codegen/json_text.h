// JSON written into generated files: compact for values embedded in code,
// pretty (two-space indentation) for whole JSON files. Malformed UTF-8 in a
// configured text becomes U+FFFD instead of failing.
#pragma once

#include <string>

#include "lib/shared/json.h"

namespace korvo::codegen {

std::string compact_json(const Json& value);
std::string pretty_json(const Json& value);

}  // namespace korvo::codegen
