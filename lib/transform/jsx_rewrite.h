// One JSX usage (an element or a compiled element call) rewritten into a
// plain element or call whose style props became its class attribute.
#pragma once

#include <vector>

#include "lib/system/pattern_table.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// What the rewrite of each element needs to know of the whole file.
struct JsxFileFacts {
  // Some factory component's default props reach its element as attributes.
  bool default_props_reach_elements = false;
};
JsxFileFacts jsx_file_facts(const system::System& system, const extractor::FileExtraction& extraction);

// Whether the element is provably the style system's own, so that the
// rewrite may replace it; every other element keeps its tag and its props.
bool may_rewrite_element(std::string_view source, const extractor::ExtractedJsx& usage, const JsxFileFacts& facts);

// Empty when the usage stays as written.
std::vector<Rewrite> rewrite_jsx_element(const system::System& system, std::string_view source,
                                         const extractor::ExtractedJsx& usage, const JsxFileFacts& facts,
                                         HelperCx helper_cx, system::PatternTransformHost* invoker);

}  // namespace korvo::transform
