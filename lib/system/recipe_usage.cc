#include "lib/system/recipe_usage.h"

#include <cstdint>

#include "lib/shared/limits.h"
#include "lib/system/system.h"

namespace korvo::system {
namespace {

using literal::LiteralValue;

// A group for `key`, created from the class entry on first sight; later uses
// keep the first class name and order.
EncodedRecipeGroup& keyed_group(KeyedGroups& groups, GroupKey key, const RecipeClassEntry& part) {
  auto it = groups.find(key);
  if (it == groups.end()) {
    EncodedRecipeGroup group{key.recipe, key.slot, key.conditions, part.class_name, {}, part.order};
    it = groups.emplace(std::move(key), std::move(group)).first;
  }
  return it->second;
}

void add_keyed(KeyedGroups& groups, std::string_view recipe, const std::optional<std::string>& slot,
               const AtomConditions& conditions, const RecipeClassEntry& part) {
  GroupKey key{conditions, std::string(recipe), part.class_name, slot};
  extend_group_entries(keyed_group(groups, std::move(key), part).entries, part.atoms);
}

void add_base(BaseGroups& groups, std::string_view recipe, std::optional<std::string> slot,
              const RecipeClassEntry& base) {
  BaseGroupKey key{std::string(recipe), std::move(slot)};
  if (groups.contains(key)) return;
  EncodedRecipeGroup group{key.recipe, key.slot, {}, base.class_name, base.atoms, base.order};
  groups.emplace(std::move(key), std::move(group));
}

void add_compound_group(EncodedRecipes& usage, std::string_view recipe, const std::optional<std::string>& slot,
                        const RecipeClassEntry& part, const AtomConditions& conditions) {
  add_keyed(usage.compounds, recipe, slot, conditions, part);
}

void record_plain_compounds(EncodedRecipes& usage, const std::string& recipe,
                            std::span<const CompoundIndexEntry> compounds, const VariantPicks& picks) {
  if (!usage.smart_compound) {
    if (!usage.recorded_compounds.insert(recipe).second) return;
    for (const CompoundIndexEntry& compound : compounds) add_compound_group(usage, recipe, std::nullopt, compound.entry, {});
    return;
  }
  for (const CompoundIndexEntry& compound : compounds) {
    if (auto conditions = match_compound_picks(compound.selections, picks)) {
      add_compound_group(usage, recipe, std::nullopt, compound.entry, *conditions);
    }
  }
}

void record_slot_compounds(EncodedRecipes& usage, const std::string& recipe,
                           std::span<const SlotCompoundIndexEntry> compounds, const VariantPicks& picks) {
  if (!usage.smart_compound) {
    if (!usage.recorded_compounds.insert(recipe).second) return;
    for (const SlotCompoundIndexEntry& compound : compounds) {
      for (const SlotClassEntry& part : compound.slots) add_compound_group(usage, recipe, part.slot, part.entry, {});
    }
    return;
  }
  for (const SlotCompoundIndexEntry& compound : compounds) {
    if (auto conditions = match_compound_picks(compound.selections, picks)) {
      for (const SlotClassEntry& part : compound.slots) {
        add_compound_group(usage, recipe, part.slot, part.entry, *conditions);
      }
    }
  }
}

void encode_call(const System& system, EncodedRecipes& usage, std::string_view recipe, const LiteralValue& props,
                 uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (props.is_conditional()) {
    for (const LiteralValue& branch : props.branches()) encode_call(system, usage, recipe, branch, depth);
    return;
  }
  encode_recipe_usage(usage, system.recipe_index, recipe, props, system.condition_set, system.breakpoint_names);
}

}  // namespace

void extend_group_entries(OrderedAtomSet& entries, const OrderedAtomSet& source) {
  if (entries.empty()) {
    entries = source;
    return;
  }
  for (const encoder::OrderedAtom& atom : source) entries.insert(atom);
}

void encode_recipe_call(const System& system, EncodedRecipes& usage, std::string_view recipe,
                        const LiteralValue& props) {
  uint32_t depth = 0;
  encode_call(system, usage, recipe, props, depth);
}

void encode_recipe_usage(EncodedRecipes& usage, const RecipeIndex& index, std::string_view recipe,
                         const LiteralValue& props, const utility::ConditionSet& conditions,
                         std::span<const std::string> breakpoints) {
  if (auto it = index.recipes.find(recipe); it != index.recipes.end()) {
    const RecipeIndexEntry& entry = it->second;
    if (entry.base) add_base(usage.base, entry.name, std::nullopt, *entry.base);
    const VariantPicks picks = collect_variant_picks(entry.default_texts, props, conditions, breakpoints);
    for (const VariantClassTable& variant : entry.variants) {
      const auto found = picks.find(variant.name);
      if (found == picks.end() || variant.values.empty()) continue;
      for (const VariantPick& pick : found->second) {
        const auto value = variant.values.find(pick.value);
        if (value == variant.values.end()) continue;
        add_keyed(usage.variants, entry.name, std::nullopt, pick.conditions, value->second);
      }
    }
    record_plain_compounds(usage, entry.name, entry.compounds, picks);
    return;
  }
  const auto it = index.slot_recipes.find(recipe);
  if (it == index.slot_recipes.end()) return;
  const SlotRecipeIndexEntry& entry = it->second;
  for (const std::string& slot : entry.slots) {
    const auto base = entry.base.find(slot);
    if (base != entry.base.end()) add_base(usage.base, entry.name, slot, base->second);
  }
  const VariantPicks picks = collect_variant_picks(entry.default_texts, props, conditions, breakpoints);
  for (const SlotVariantClassTable& variant : entry.variants) {
    const auto found = picks.find(variant.name);
    if (found == picks.end() || variant.values.empty()) continue;
    for (const VariantPick& pick : found->second) {
      const auto value = variant.values.find(pick.value);
      if (value == variant.values.end()) continue;
      for (const SlotClassEntry& part : value->second) {
        add_keyed(usage.variants, entry.name, part.slot, pick.conditions, part.entry);
      }
    }
  }
  record_slot_compounds(usage, entry.name, entry.compounds, picks);
}

}  // namespace korvo::system
