// What CSS output reads of the whole project at once: every atom, encoded
// recipe usage, the static recipe expansion, token references, utility
// transform styles, view transitions, position-try rules and inline
// keyframes. Each is built lazily, kept in its slot until the store changes,
// and handed to the stylesheet borrowed, without copies.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "lib/config/user_config.h"
#include "lib/project/project.h"
#include "lib/project/utility_styles.h"
#include "lib/stylesheet/sheet_input.h"

namespace korvo::project {

// Borrows the project's slots: valid until the project changes.
struct DesignSystemSnapshot {
  Diagnostics diagnostics;
  std::span<const Atom> atoms;
  const stylesheet::EncodedRecipes* encoded_recipes = nullptr;
  const StaticRecipeSnapshot* static_recipes = nullptr;
  std::span<const std::string> token_refs;
  const UtilityStyleMap* utility_styles = nullptr;
  std::span<const ViewTransitionEntry> view_transitions;
  std::span<const PositionTryEntry> position_try;
  std::span<const KeyframesEntry> inline_keyframes;
};

// Builds every missing snapshot; may call the utility transform.
DesignSystemSnapshot design_system_snapshots(Project& project, const config::UserConfig& config,
                                             const std::optional<UtilityTransformInput>& input);

void build_static_recipe_snapshot(Project& project, const config::UserConfig& config, UtilityTransform* transform);

// One warning per (design system, property) of restored atoms that this
// configuration has no utility for and that is no CSS property.
Diagnostics design_system_utility_diagnostics(const Project& project);

// The stylesheet's input over a snapshot, the configuration and the static
// pattern atoms of the call, with the System's token dictionary.
stylesheet::StylesheetInputs stylesheet_inputs(const Project& project, const DesignSystemSnapshot& snapshot,
                                               const config::UserConfig& config,
                                               std::span<const Atom> static_pattern_atoms);

}  // namespace korvo::project
