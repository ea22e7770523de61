// Call planning: whether and how one extracted style call of the css category
// (css, cva, sva, keyframes, positionTry, viewTransition, firstThatWorks and
// every other style function) is replaced in the rewritten source.
#pragma once

#include <string_view>
#include <vector>

#include "lib/extractor/records.h"
#include "lib/system/system.h"
#include "lib/transform/class_expr.h"
#include "lib/transform/js.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// What every planner reads of one file.
struct FileInput {
  const system::System& system;
  std::string_view source;
  const extractor::FileExtraction& extraction;
  HelperCx helper_cx = HelperCx::Unset;
};

void plan_call(TransformPlan& plan, const FileInput& file, const extractor::ExtractedCall& call);

// The binding (if any) that holds the cva or sva call spanning `call`.
const extractor::CallBinding* binding_of(const extractor::FileExtraction& extraction, Span call);
BindingKind binding_kind(const extractor::FileExtraction& extraction, Span call);

// The evaluated arguments of a call; null where an argument has no value.
std::vector<const EvalValue*> evaluated_arguments(const extractor::ExtractedCall& call);

// A lowered expression as replacement text, parenthesised where the call is
// an operand that a conditional or a sum would not bind into.
std::string replacement_text(const ClassExpr& e, const extractor::ExtractedCall& call);

}  // namespace korvo::transform
