// One file's extracted style usage turned into what the stylesheet needs:
// atoms, recipe usage, the recipes, keyframes, position-try rules and view
// transitions its calls define, four counts and further diagnostics; the
// utility-transform pass over its atoms; the raw-call callbacks of extraction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/encoder/encode.h"
#include "lib/extractor/raw_callbacks.h"
#include "lib/extractor/records.h"
#include "lib/extractor/source.h"
#include "lib/project/project.h"
#include "lib/shared/diagnostic.h"
#include "lib/system/pattern_table.h"
#include "lib/system/usage_transform.h"

namespace korvo::project {

// Runs the registered source transforms over one file; the compiler implements
// it over its JavaScript callbacks.
class SourceTransform {
 public:
  virtual ~SourceTransform() = default;
  // Nothing: keep the text; a text: extract it instead; a diagnostic: the
  // transform failed (code "transform_callback_failed").
  using Outcome = std::variant<std::monostate, std::string, Diagnostic>;
  virtual Outcome transform(std::string_view path, std::string_view source) = 0;
};
using PatternTransform = system::PatternTransformHost;
using UtilityTransform = system::UtilityTransformCallback;

// The transform callables of one call; each only when registered.
struct TransformHooks {
  SourceTransform* source = nullptr;
  PatternTransform* pattern = nullptr;
  UtilityTransform* utility = nullptr;
};

// The definitions one file's calls make, each under its call start, in the
// order made; stored with the file.
struct FileDefinitions {
  std::vector<std::pair<uint32_t, recipes::Recipe>> recipes;
  std::vector<std::pair<uint32_t, recipes::SlotRecipe>> slot_recipes;
  std::vector<std::pair<uint32_t, KeyframesEntry>> keyframes;
  std::vector<std::pair<uint32_t, PositionTryEntry>> position_try;
  std::vector<std::pair<uint32_t, ViewTransitionEntry>> view_transitions;
};
void store_definitions(Project& project, std::string_view path, FileDefinitions definitions);

// What the encoding of one file builds; lives for one parse.
struct EncodingState {
  EncodingState(const system::System& system, std::string path, Diagnostics& diagnostics);

  encoder::AtomSink sink;
  system::EncodedRecipes usage;
  uint64_t css_count = 0;
  uint64_t cva_count = 0;
  uint64_t sva_count = 0;
  uint64_t jsx_count = 0;
  // The span of the call or usage being encoded.
  std::optional<Span> span_slot;
  Diagnostics& diagnostics;
  std::string path;
  FileDefinitions definitions;
};

// Every call in order, then every JSX usage, then the last nested-property
// flush; the calls' arguments are consumed. Reads nothing but the System, so
// files may be encoded on several threads at once. `leaves` is the count
// collect_style_diagnostics gave for these calls and usages.
void encode_file_usage(const system::System& system, EncodingState& state, std::vector<extractor::ExtractedCall>& calls,
                       std::span<const extractor::ExtractedJsx> jsx, const extractor::LineIndex& lines,
                       const TransformHooks& hooks, size_t leaves);

// Runs the utility transform over the sink's atoms: a failure drops the atom
// with a diagnostic, an empty style drops it silently, a style is recorded
// under (property, value). Returns the recorded styles.
UtilityStyleMap transform_file_atoms(EncodingState& state, const system::System& system, UtilityTransform& transform);

// The callbacks extraction calls for `pattern.raw(...)` and `recipe.raw(...)`.
extractor::PatternRawResult pattern_raw_transform(const system::System& system, PatternTransform* hook,
                                                  std::string_view name, const literal::LiteralValue& props);
std::optional<literal::LiteralValue> recipe_raw_evaluation(const system::System& system, std::string_view kind,
                                                           const literal::LiteralValue& definition,
                                                           const literal::LiteralValue& props);

}  // namespace korvo::project
