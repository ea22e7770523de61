// The text-keyed maps and sets of the utility layer, and the condition-name set.
#pragma once

#include "lib/config/condition_names.h"
#include "lib/shared/text_map.h"

namespace korvo::utility {

using korvo::TextEq;
using korvo::TextHash;
using korvo::TextMap;
using korvo::TextSet;

// The set of condition names a style can use ("base", "_hover", "md", ...).
using ConditionSet = config::ConditionNameSet;

}  // namespace korvo::utility
