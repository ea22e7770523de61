// The styles that registered utility transforms give for everything that
// reaches the stylesheet without a parse: the configuration's global CSS,
// composition styles, static CSS rules and static pattern atoms (kept by
// their own key across file changes), and the atoms restored from build
// information, merged with the styles of the stored files.
#pragma once

#include <span>
#include <string_view>

#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/project/project.h"
#include "lib/project/usage_encoding.h"
#include "lib/shared/json.h"

namespace korvo::project {

// The transform of one CSS output with the static pattern atoms of that call.
struct UtilityTransformInput {
  UtilityTransform* transform = nullptr;
  std::span<const Atom> pattern_atoms;
};

// The property under which a transforming utility answers for `property`
// (shorthands resolved), or none when the property has no such utility.
std::optional<std::string_view> qualifying_utility(const system::System& system, std::string_view property);

// Each records the transform's style under (utility property, value).
void transform_utility_value(const system::System& system, std::string_view property, encoder::AtomValue value,
                             UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics);
void transform_utility_json_value(const system::System& system, std::string_view property, const Json& value,
                                  UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics);
void transform_style_entry(const system::System& system, std::string_view name, const Json& value,
                           UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics);
void transform_style_tree(const system::System& system, const Json& tree, UtilityTransform& transform,
                          UtilityStyleMap& styles, Diagnostics& diagnostics);

// Reuses or rebuilds the project's configuration-level styles.
void build_static_utility_styles(Project& project, const config::UserConfig& config,
                                 const std::optional<UtilityTransformInput>& input);
// Builds the merged styles for this call, or leaves them absent when there
// is nothing to add to the stored files' styles; returns the diagnostics of
// the transform calls it made.
Diagnostics merge_utility_styles(Project& project, const std::optional<UtilityTransformInput>& input);

// JSON equality that ignores the order of object members.
bool json_equal_unordered(const Json& a, const Json& b);

}  // namespace korvo::project
