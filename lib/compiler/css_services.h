// The CSS answers of a project: the whole stylesheet with its layer ranges,
// the sections of chosen layers, the keyframes alone, the split file set and
// the usage requirements, each with the CSS manifest and the diagnostics of
// the configuration, the files, static CSS and the writer in one order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/project/project.h"
#include "lib/shared/diagnostic.h"
#include "lib/stylesheet/layers.h"
#include "lib/stylesheet/outputs.h"
#include "lib/system/pattern_table.h"
#include "lib/system/usage_transform.h"

namespace korvo::compiler {

// Each absent field takes its default: `minify` and `polyfill` from the
// configuration's unrecognised key of that name when it holds a boolean,
// else false; the layer declaration on unless turned off or polyfilled.
struct CssServiceOptions {
  std::optional<std::vector<std::string>> layers;
  std::optional<bool> emit_layer_declaration;
  std::optional<bool> minify;
  std::optional<bool> polyfill;
};

// The registered JavaScript transforms, each only when one is registered.
struct TransformHosts {
  system::PatternTransformHost* pattern = nullptr;
  system::UtilityTransformCallback* utility = nullptr;
};

struct CssManifest {
  project::FileManifest files;      // every stored file by path
  std::vector<std::string> tokens;  // the token paths of the dictionary, sorted
};

struct CssOutput {
  std::string css;
  CssManifest manifest;
  Diagnostics diagnostics;
  std::optional<std::string> source_map;  // never produced
  stylesheet::LayerRanges layer_ranges;   // only for the whole sheet
};

struct SplitCssOutput {
  std::vector<stylesheet::CssFile> files;  // the index file first, paths relative
  Diagnostics diagnostics;
};

struct UsageRequirement {
  std::string name;
  std::vector<std::string> reasons;  // sorted, each once
  std::string kind;
};
struct UsageRequirements {
  std::vector<UsageRequirement> requirements;  // by kind, then name
  Diagnostics diagnostics;
};

CssOutput project_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                      const CssServiceOptions& options);
// The sections of `layers` in the order given (a repeat repeats), with a layer
// statement for them in front only when `emitLayerDeclaration` is true.
CssOutput project_layer_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                            const CssServiceOptions& options);
CssOutput project_keyframe_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                               const CssServiceOptions& options);
SplitCssOutput project_split_css(project::Project& project, const config::UserConfig& config, TransformHosts hosts,
                                 const CssServiceOptions& options);
UsageRequirements usage_requirements(project::Project& project, const config::UserConfig& config, TransformHosts hosts);

CssManifest css_manifest(const project::Project& project, const tokens::DesignTokenDictionary* tokens);

// The canonical names "reset", "base", "tokens", "recipes", "utilities" only.
std::optional<stylesheet::CascadeLayer> cascade_layer_from_name(std::string_view name);

}  // namespace korvo::compiler
