// The compiled design system: everything later stages need of a
// configuration, built once by compile_config and then shared read-only
// (std::shared_ptr<const System>) by extraction, the project, the
// stylesheet, compiler services and the source transform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <map>
#include "lib/config/user_config.h"
#include "lib/extractor/extractor_config.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/hashed_names.h"
#include "lib/shared/text_map.h"
#include "lib/system/fingerprint.h"
#include "lib/system/pattern_table.h"
#include "lib/system/recipe_index.h"
#include "lib/system/system_error.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/condition_set.h"
#include "lib/utility/registry.h"

namespace korvo::system {

template <class Definition>
struct SystemRecipeOf {
  // "theme.recipes.{name}" (or "theme.slotRecipes.{name}"): the path of the
  // recipe's diagnostics and the key its styles are filed under.
  SharedText source;
  Definition recipe;
  uint32_t position = 0;  // index in name order
};
using SystemRecipe = SystemRecipeOf<recipes::Recipe>;
using SystemSlotRecipe = SystemRecipeOf<recipes::SlotRecipe>;

// The class "vt_{name}" (behind the class prefix) and the parts that make it.
using ViewTransitionRecord = ViewTransitionEntry;
// The dashed name "--pt_{name}" (or "--{prefix}-pt_{name}") and the descriptors.
using PositionTryRecord = PositionTryEntry;

struct System {
  extractor::ExtractorConfig extractor;
  // Present exactly when it holds a utility or a shorthand; otherwise the
  // same registry is `empty_registry`, for its class-name settings.
  std::optional<utility::UtilityRegistry> utility_registry;
  std::optional<utility::UtilityRegistry> empty_registry;
  std::string class_prefix;
  utility::ConditionSet condition_set;
  // "base", then the breakpoints by size: the positions of responsive arrays.
  std::vector<std::string> breakpoint_names;
  PatternTable pattern_table;
  RecipeIndex recipe_index;
  std::vector<SystemRecipe> recipe_list;  // name order
  std::vector<SystemSlotRecipe> slot_recipe_list;
  TextSet keyframe_names;
  std::map<std::string, ViewTransitionRecord, std::less<>> view_transitions;
  std::map<std::string, PositionTryRecord, std::less<>> position_try;
  SharedText fingerprint;
  Diagnostics diagnostics;
  config::OptimizeConfig optimize;
  bool hash_class_names = false;

  // The registry for class-name settings: the utilities, else the empty one.
  const utility::UtilityRegistry* class_name_registry() const {
    if (utility_registry) return &*utility_registry;
    return empty_registry ? &*empty_registry : nullptr;
  }
  const utility::UtilityRegistry* utilities() const { return utility_registry ? &*utility_registry : nullptr; }
};

using SharedSystem = std::shared_ptr<const System>;

struct CompileConfigInput {
  config::UserConfig config;
  // Findings of a validation the caller already ran; absent: validate here.
  std::optional<Diagnostics> diagnostics;
  // A dictionary the caller already built from the same configuration.
  std::shared_ptr<const tokens::DesignTokenDictionary> tokens;
};

SystemOr<System> compile_config(CompileConfigInput input);

// Fills every field but the fingerprint's computation, which compile_config
// hands in with the diagnostics found so far.
SystemOr<System> system_from_config(const config::UserConfig& config,
                                    std::shared_ptr<const tokens::DesignTokenDictionary> tokens, SharedText fingerprint,
                                    Diagnostics diagnostics);

// "Invalid config:" and "\n- [{code}] {message}" per diagnostic.
std::string format_invalid_config(const Diagnostics& diagnostics);

// Exact, byte-wise lookups.
const ViewTransitionRecord* find_view_transition(const System& system, std::string_view name);
const PositionTryRecord* find_position_try(const System& system, std::string_view name);

// The variant prop names of every recipe the element stands for.
absl::flat_hash_set<std::string_view> match_recipe_class_names(const System& system, std::string_view element);

}  // namespace korvo::system
