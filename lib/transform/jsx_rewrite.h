// One JSX usage (an element or a compiled element call) rewritten into a
// plain element or call whose style props became its class attribute.
#pragma once

#include <vector>

#include "lib/system/pattern_table.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// Empty when the usage stays as written.
std::vector<Rewrite> rewrite_jsx_element(const system::System& system, std::string_view source,
                                         const extractor::ExtractedJsx& usage, HelperCx helper_cx,
                                         system::PatternTransformHost* invoker);

}  // namespace korvo::transform
