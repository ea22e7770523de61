/*
 * Records recipe uses as groups of atoms in an EncodedRecipes. A call is first split into its
 * alternatives and completed with defaults for props that may be unset; then its picks are
 * collected and matched against the tables of the recipe index. The index is only read, while the
 * usage grows from call to call. Groups are found by key, so repeated uses fall together instead
 * of adding duplicates.
 */
#include "lib/system/recipe_usage.h"

#include <cstdint>

#include "lib/shared/limits.h"
#include "lib/system/system.h"
#include "lib/system/unset_props.h"

namespace korvo::system {
namespace {

using literal::LiteralValue;

// A group for `key`, created from the class entry on first sight; later uses
// keep the first class name and order.
EncodedRecipeGroup& keyed_group(KeyedGroups& groups, GroupKey key, const RecipeClassEntry& part) {
  auto it = groups.find(key);
  if (it == groups.end()) {
    // The group copies its fields from the key, so it has to be built before the key is moved into
    // the map below.
    EncodedRecipeGroup group{key.recipe, key.slot, key.conditions, part.class_name, {}, part.order};
    it = groups.emplace(std::move(key), std::move(group)).first;
  }
  // The reference points into a flat hash map, which may move its elements on insertion. Use it
  // before the next group is added.
  return it->second;
}

void add_keyed(KeyedGroups& groups, std::string_view recipe, const std::optional<std::string>& slot,
               const AtomConditions& conditions, const RecipeClassEntry& part) {
  // The class name is part of the key, so two compounds with the same className share a group
  // under equal conditions, and their atoms are joined there.
  GroupKey key{conditions, std::string(recipe), part.class_name, slot};
  extend_group_entries(keyed_group(groups, std::move(key), part).entries, part.atoms);
}

void add_base(BaseGroups& groups, std::string_view recipe, std::optional<std::string> slot,
              const RecipeClassEntry& base) {
  BaseGroupKey key{std::string(recipe), std::move(slot)};
  // The base doesn't depend on props, so a later use of the same recipe and slot has nothing to
  // add.
  if (groups.contains(key)) return;
  EncodedRecipeGroup group{key.recipe, key.slot, {}, base.class_name, base.atoms, base.order};
  groups.emplace(std::move(key), std::move(group));
}

// A recipe's class, or the class of each slot a slot recipe's value styles.
void add_parts(KeyedGroups& groups, std::string_view recipe, const AtomConditions& conditions,
               const RecipeClassEntry& part) {
  add_keyed(groups, recipe, std::nullopt, conditions, part);
}
void add_parts(KeyedGroups& groups, std::string_view recipe, const AtomConditions& conditions,
               const std::vector<SlotClassEntry>& parts) {
  for (const SlotClassEntry& part : parts) add_keyed(groups, recipe, part.slot, conditions, part.entry);
}

// Gives both kinds of compound one access name, so that the template below can pass either result
// to the matching add_parts overload.
const RecipeClassEntry& parts_of(const CompoundIndexEntry& compound) { return compound.entry; }
const std::vector<SlotClassEntry>& parts_of(const SlotCompoundIndexEntry& compound) { return compound.slots; }

template <class Table>
void add_variant_groups(EncodedRecipes& usage, const std::string& recipe, std::span<const Table> variants,
                        const VariantPicks& picks) {
  for (const Table& variant : variants) {
    const auto found = picks.find(variant.name);
    if (found == picks.end() || variant.values.empty()) continue;
    for (const VariantPick& pick : found->second) {
      const auto value = variant.values.find(pick.value);
      // A picked value the recipe doesn't configure is skipped: size "xl" adds no group.
      if (value != variant.values.end()) add_parts(usage.variants, recipe, pick.conditions, value->second);
    }
  }
}

// Without smart compounds, the first use of a recipe records all of its
// compound variants and later uses none; with them, each use records the
// compounds its picks satisfy.
template <class Compound>
void record_compound_variants(EncodedRecipes& usage, const std::string& recipe, std::span<const Compound> compounds,
                              const VariantPicks& picks) {
  if (!usage.smart_compound) {
    // insert reports false when the recipe is already in the set, which ends every use after the
    // first.
    if (!usage.recorded_compounds.insert(recipe).second) return;
    for (const Compound& compound : compounds) add_parts(usage.compounds, recipe, {}, parts_of(compound));
    return;
  }
  for (const Compound& compound : compounds) {
    // An empty result means some selection isn't met. Otherwise it holds the conditions of the
    // match: size "sm" with tone "red" under md records the compound under md.
    if (auto conditions = match_compound_picks(compound.selections, picks)) {
      add_parts(usage.compounds, recipe, *conditions, parts_of(compound));
    }
  }
}

// A prop that may be undefined at run time leaves its default in place, so
// the default's classes join the call's others.
void encode_call(const System& system, EncodedRecipes& usage, std::string_view recipe, const LiteralValue& props,
                 uint32_t& depth) {
  DepthGuard guard(depth);
  // Alternatives nested beyond the limit add no groups.
  if (guard.exceeded()) return;
  if (props.is_conditional()) {
    // Each alternative counts as a call of its own, so {size: "sm"} or {size: "lg"} leaves groups
    // for both.
    for (const LiteralValue& branch : props.branches()) encode_call(system, usage, recipe, branch, depth);
    return;
  }
  const TextMap<std::string>* defaults = recipe_default_texts(system.recipe_index, recipe);
  std::optional<LiteralValue> filled;
  if (defaults != nullptr && !defaults->empty()) {
    // The lambda returns a pointer to this one value, so it must live outside the lambda. Each
    // lookup overwrites it, and the pointer's content holds only until the next one.
    LiteralValue held = LiteralValue::null();
    filled = with_defaults_for_unset(props, [&](std::string_view key) -> const LiteralValue* {
      const auto it = defaults->find(key);
      if (it == defaults->end()) return nullptr;
      held = LiteralValue::string(it->second);
      return &held;
    });
  }
  encode_recipe_usage(usage, system.recipe_index, recipe, filled ? *filled : props, system.condition_set,
                      system.breakpoint_names);
}

}  // namespace

void extend_group_entries(OrderedAtomSet& entries, const OrderedAtomSet& source) {
  // An empty group takes the whole set in one copy, which spares inserting atom by atom.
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
  // Recipes are looked up first, so a name used for both a recipe and a slot recipe means the
  // recipe.
  if (auto it = index.recipes.find(recipe); it != index.recipes.end()) {
    const RecipeIndexEntry& entry = it->second;
    if (entry.base) add_base(usage.base, entry.name, std::nullopt, *entry.base);
    const VariantPicks picks = collect_variant_picks(entry.default_texts, props, conditions, breakpoints);
    // The table type is spelled out because a span parameter can't be deduced from a vector.
    add_variant_groups<VariantClassTable>(usage, entry.name, entry.variants, picks);
    record_compound_variants<CompoundIndexEntry>(usage, entry.name, entry.compounds, picks);
    return;
  }
  const auto it = index.slot_recipes.find(recipe);
  // A name that is in neither table leaves the usage untouched.
  if (it == index.slot_recipes.end()) return;
  const SlotRecipeIndexEntry& entry = it->second;
  // Going through the listed slots means that base styles for a slot outside this list get no
  // group.
  for (const std::string& slot : entry.slots) {
    const auto base = entry.base.find(slot);
    if (base != entry.base.end()) add_base(usage.base, entry.name, slot, base->second);
  }
  const VariantPicks picks = collect_variant_picks(entry.default_texts, props, conditions, breakpoints);
  add_variant_groups<SlotVariantClassTable>(usage, entry.name, entry.variants, picks);
  record_compound_variants<SlotCompoundIndexEntry>(usage, entry.name, entry.compounds, picks);
}

}  // namespace korvo::system
