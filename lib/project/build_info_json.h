// The stored form of build information: the JSON value that tooling keeps,
// with its keys in a fixed order, empty optional parts left out and every
// index written as an unsigned 32-bit integer.
#pragma once

#include "lib/project/build_info.h"
#include "lib/shared/json.h"

namespace korvo::project {

Json build_info_to_json(const BuildInfo& info);

}  // namespace korvo::project
