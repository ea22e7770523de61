// Partial css calls: the static leaves of a call's object arguments become
// class names now, and only the dynamic leaves go to the runtime, as a
// smaller call of the same callee joined to them through "__pcx".
#pragma once

#include <optional>

#include "lib/transform/plan.h"

namespace korvo::transform {

// The rewrite of a partly static call, or none when it cannot be split.
std::optional<Rewrite> plan_partial_css_call(const FileInput& file, const extractor::ExtractedCall& call);

}  // namespace korvo::transform
