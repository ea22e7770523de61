// How the variables that hold extracted style calls (typically `cva`
// recipes) are used in their file: direct calls, raw calls and every other
// use, for the source transform to decide what it may rewrite.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/scope_records.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

class ScopeTables;

using CallSpanSet = absl::flat_hash_set<std::pair<uint32_t, uint32_t>>;

// One record per `const`, `let` or `var` binding (or object-literal property
// of one) whose initialiser is one of the extracted calls, in declaration order.
std::vector<CallBinding> collect_call_bindings(const js::Program& program, ScopeTables& tables,
                                               const CallSpanSet& call_spans);

}  // namespace korvo::extractor
