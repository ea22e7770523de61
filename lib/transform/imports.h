// The import edits of a rewritten file: style-module imports left without a
// use are removed or rebuilt, old imports of the runtime module go, and one
// import line of the runtime helpers (with any hoisted constants) comes in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/records.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"

namespace korvo::transform {

inline constexpr std::string_view kRuntimeModule = "@korvocss-internal/css";

// What the import edits read: the kept rewrites are sorted and disjoint.
struct ImportInput {
  const system::System& system;
  extractor::CrossFileHost* host;  // may be null
  std::string_view path;
  std::string_view source;
  const extractor::FileExtraction& extraction;
  const std::vector<Rewrite>& rewrites;
  const TransformPlan& plan;
  HelperCx helper_cx;
  bool prune_imports;
  // Where the helper import and hoisted constants go; none: nowhere.
  std::optional<uint32_t> insertion;
};

void prune_import_edits(const ImportInput& input, std::vector<Edit>& edits);

// Whether the code keeps a use of a name imported from one of the modules of
// the given matchers that no rewrite replaced: the runtime is still needed.
bool style_import_still_used(const ImportInput& input, const std::vector<const extractor::Matcher*>& enabled);
void runtime_import_edits(const ImportInput& input, std::vector<Edit>& edits);

// "\r\n", "\r" or "\n": the first line break of the text, "\n" without one.
std::string_view detect_line_ending(std::string_view text);

}  // namespace korvo::transform
