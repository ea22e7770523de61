/*
 * Serialises through dump: indent -1 keeps one line, and the false argument leaves non-ASCII text
 * unescaped.
 */
#include "lib/codegen/json_text.h"

namespace korvo::codegen {

std::string compact_json(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string pretty_json(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace korvo::codegen
