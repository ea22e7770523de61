// The project's recipe usage over all stored files, counted so that taking
// one file out never needs the others again, and its sorted snapshot: what
// the stylesheet, the build information and Compiler.encodedRecipes read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/encoder/atom.h"
#include "lib/shared/json.h"
#include "lib/system/recipe_usage.h"

namespace korvo::system {

struct CountedRecipeGroup {
  // How many merged usages hold the group, with or without atoms: the group
  // lives exactly as long as one of them is stored.
  uint32_t holders = 0;
  absl::flat_hash_map<encoder::OrderedAtom, uint32_t> counts;
};

struct CountedRecipeUsage {
  absl::flat_hash_map<BaseGroupKey, CountedRecipeGroup> base;
  absl::flat_hash_map<GroupKey, CountedRecipeGroup> variants;
  absl::flat_hash_map<GroupKey, CountedRecipeGroup> compounds;
  absl::flat_hash_map<encoder::Atom, uint32_t, encoder::AtomHash, encoder::AtomEq> atomic;
};

struct RecipeUsageIndex {
  CountedRecipeUsage counted;
  // The same groups and atoms without counts.
  EncodedRecipes merged;
};

// `usage` is only read. A usage is subtracted at most once, after it was merged.
void merge_recipe_usage(RecipeUsageIndex& index, const EncodedRecipes& usage);
void subtract_recipe_usage(RecipeUsageIndex& index, const EncodedRecipes& usage);
void clear_recipe_usage(RecipeUsageIndex& index);

struct SnapshotRecipeGroup {
  std::string recipe;
  std::optional<std::string> slot;
  std::vector<std::string> conditions;
  std::string class_name;
  std::vector<encoder::OrderedAtom> entries;  // in entry order
  RecipeOrderKey order;
  bool operator==(const SnapshotRecipeGroup&) const = default;
};

struct EncodedRecipeSnapshot {
  std::vector<SnapshotRecipeGroup> base;
  std::vector<SnapshotRecipeGroup> variants;
  std::vector<SnapshotRecipeGroup> compounds;
  std::vector<encoder::Atom> atomic;
};

// Every list sorted by a total order, so that equal usage always gives the
// same snapshot.
EncodedRecipeSnapshot encoded_recipe_snapshot(const EncodedRecipes& usage);

// Removes groups equal in recipe, class name, conditions, slot and entries
// (compared in order-number order), keeping the last of each.
void build_atom_snapshot(std::vector<SnapshotRecipeGroup>& groups);

// {base, variants, compounds (only when there are any), atomic}.
Json encoded_recipe_snapshot_json(const EncodedRecipeSnapshot& snapshot);

// The orders of the snapshot, exposed for their tests.
bool snapshot_group_less(const SnapshotRecipeGroup& a, const SnapshotRecipeGroup& b);
bool snapshot_entry_less(const encoder::OrderedAtom& a, const encoder::OrderedAtom& b);
bool snapshot_atom_less(const encoder::Atom& a, const encoder::Atom& b);

}  // namespace korvo::system
