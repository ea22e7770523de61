// Reads the JSON form of a user configuration into `UserConfig`: every record,
// every alternative shape in its fixed order, every default, and the breakpoint
// and container conditions derived from the theme.
#pragma once

#include "lib/config/user_config.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::config {

// The complete configuration, or the text of the first error met (objects in
// their order, arrays in order, depth first). The error names no key path;
// callers show it as "invalid config: {}". The value is consumed.
Result<UserConfig> read_user_config(Json config);

}  // namespace korvo::config
