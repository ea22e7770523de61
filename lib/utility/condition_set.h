// The set of condition names a style can use ("base", "_hover", "md", ...).
#pragma once

#include "lib/config/condition_names.h"

namespace korvo::utility {

using ConditionSet = config::ConditionNameSet;

}  // namespace korvo::utility
