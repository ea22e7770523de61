// The recipe usage of one file parse (or of one static CSS expansion): for
// every recipe use, the base group, one group per selected variant value
// under each set of conditions, and the compound variants that apply, each
// group holding the atoms the recipe index prepared for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/text_map.h"
#include "lib/system/recipe_index.h"
#include "lib/system/variant_picks.h"
#include "lib/utility/condition_set.h"

namespace korvo::system {

struct System;

struct EncodedRecipeGroup {
  std::string recipe;
  std::optional<std::string> slot;  // slot recipes only
  AtomConditions conditions;        // empty for base groups
  std::string class_name;
  OrderedAtomSet entries;
  RecipeOrderKey order;  // sorts the snapshot
};

struct BaseGroupKey {
  std::string recipe;
  std::optional<std::string> slot;
  bool operator==(const BaseGroupKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const BaseGroupKey& k) {
    return H::combine(std::move(h), k.recipe, k.slot);
  }
};

struct GroupKey {
  AtomConditions conditions;
  std::string recipe;
  std::string class_name;
  std::optional<std::string> slot;
  bool operator==(const GroupKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const GroupKey& k) {
    return H::combine(std::move(h), k.conditions, k.recipe, k.class_name, k.slot);
  }
};

using BaseGroups = absl::flat_hash_map<BaseGroupKey, EncodedRecipeGroup>;
using KeyedGroups = absl::flat_hash_map<GroupKey, EncodedRecipeGroup>;

struct EncodedRecipes {
  BaseGroups base;
  KeyedGroups variants;
  KeyedGroups compounds;
  // Atoms that belong to no recipe group; filled by the project.
  encoder::AtomSet atomic;
  // Recipes whose compound groups were recorded with smart compounds off.
  TextSet recorded_compounds;
  // Record only the compound variants a use's picks satisfy.
  bool smart_compound = false;
};

// One recipe use: its name as written and the props of the call or element.
// Alternatives are encoded one by one.
void encode_recipe_call(const System& system, EncodedRecipes& usage, std::string_view recipe,
                        const literal::LiteralValue& props);

void encode_recipe_usage(EncodedRecipes& usage, const RecipeIndex& index, std::string_view recipe,
                         const literal::LiteralValue& props, const utility::ConditionSet& conditions,
                         std::span<const std::string> breakpoints);

// Copies every atom of `source` the group does not hold yet.
void extend_group_entries(OrderedAtomSet& entries, const OrderedAtomSet& source);

}  // namespace korvo::system
