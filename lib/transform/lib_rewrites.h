// The rewrites the driver plans itself: inline items of the extraction, raw
// calls, configured recipe and pattern calls, JSX-factory annotations and
// token references.
#pragma once

#include "lib/system/pattern_table.h"
#include "lib/transform/plan.h"

namespace korvo::transform {

// Which categories the options enable.
struct Categories {
  bool css = true;
  bool patterns = true;
  bool recipes = true;
  bool tokens = true;
  bool jsx = true;
};

void plan_inline_items(TransformPlan& plan, const FileInput& file);
void plan_driver_call(TransformPlan& plan, const FileInput& file, const extractor::ExtractedCall& call,
                      const Categories& categories, system::PatternTransformHost* invoker);
void plan_token_references(TransformPlan& plan, const FileInput& file);

}  // namespace korvo::transform
