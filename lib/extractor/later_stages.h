// The operations of the scope, evaluation, style-call and template units that
// the driver and the JSX stage call. When a unit lands, its own header takes
// over its block here (this header then includes it) and its placeholder file
// goes; until then the placeholders answer as if nothing were known statically.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/factory_component.h"
#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/call_bindings.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/style_calls.h"
#include "lib/extractor/value_tree.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

// ---------------------------------------------------------------- style calls and templates

struct TemplateStageInput {
  std::string_view source;
  const ComponentSource* component = nullptr;
  std::string_view path;
  std::span<const MatchedImport> matched;
  const ExtractorConfig* config = nullptr;
  const js::Program* program = nullptr;
  ScopeTables* scope = nullptr;
  bool keep_details = false;
  SiteCollector* sites = nullptr;
  size_t jsx_count = 0;  // usages recorded before the templates
};
std::vector<ExtractedJsx> extract_templates(const TemplateStageInput& input);

}  // namespace korvo::extractor
