/*
 * Joins two sets of recipe groups without writing a class twice. Groups are matched by a text key
 * of recipe, slot, class and conditions; matches take over just the atoms they lack, and the
 * remaining groups are slotted in by their order key. Base, variant and compound groups go through
 * that same merge one after another, while plain atoms are deduplicated through a set. The
 * source's own groups and atoms keep their relative order throughout.
 */
#include "lib/stylesheet/recipe_merge.h"

#include <algorithm>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

namespace korvo::stylesheet {
namespace {

using encoder::OrderedAtom;

// Control characters end the parts so that neighbouring texts can't run together into the same
// key. A slot is marked "1" and its absence "0", which keeps an empty slot name apart from no
// slot. Without the class the key names the bucket of groups that share a recipe and conditions.
std::string group_key(const EncodedRecipeGroup& g, bool with_class) {
  std::string key = g.recipe;
  key += '\x1f';
  if (with_class) {
    key += g.slot ? "1" + *g.slot : "0";
    key += '\x1f';
    key += g.class_name;
    key += '\x1f';
  }
  for (const std::string& c : g.conditions) {
    key += c;
    key += '\x1e';
  }
  return key;
}

// Hashes just the four fields that EntryEq compares. Order numbers stay out of both, since the
// same atom carries different ones in the source and in the snapshot.
struct EntryHash {
  size_t operator()(const OrderedAtom* a) const {
    return static_cast<size_t>(encoder::atom_hash(a->property, a->value, a->conditions, a->important));
  }
};
struct EntryEq {
  bool operator()(const OrderedAtom* a, const OrderedAtom* b) const {
    return a->property == b->property && a->value == b->value && a->conditions == b->conditions &&
           a->important == b->important;
  }
};

// The new atoms are collected as copies first, because appending to `entries` may move the atoms
// that the lookup set points at.
void merge_entries(EncodedRecipeGroup& group, std::span<const OrderedAtom> incoming) {
  std::vector<OrderedAtom> added = new_group_atoms(group.entries, incoming);
  if (!added.empty()) encoder::append_ordered_atoms(group.entries, std::move(added));
}

}  // namespace

bool uses_static_recipes(const config::UserConfig& config) {
  // The key alone decides here, whatever its value; a recipe's own static CSS must be non-null.
  if (config.static_css.is_object() && config.static_css.contains("recipes")) return true;
  for (const auto* recipes : {&config.theme.recipes, &config.theme.slot_recipes}) {
    for (const auto& [name, recipe] : *recipes) {
      if (!recipe.static_css.is_null()) return true;
    }
  }
  return false;
}

Diagnostic missing_recipe_snapshot() {
  return Diagnostic::warning(std::string(kMissingRecipeSnapshot),
                             "staticCss.recipes requires a precomputed Project static recipe snapshot");
}

// The set isn't extended while reading `incoming`, so an atom that occurs twice there and not in
// `existing` comes back twice.
std::vector<OrderedAtom> new_group_atoms(std::span<const OrderedAtom> existing, std::span<const OrderedAtom> incoming) {
  absl::flat_hash_set<const OrderedAtom*, EntryHash, EntryEq> seen;
  seen.reserve(existing.size());
  for (const OrderedAtom& a : existing) seen.insert(&a);
  std::vector<OrderedAtom> out;
  for (const OrderedAtom& a : incoming) {
    if (!seen.contains(&a)) out.push_back(a);
  }
  return out;
}

void merge_recipe_groups(std::vector<EncodedRecipeGroup>& groups, std::span<const EncodedRecipeGroup> incoming) {
  absl::flat_hash_map<std::string, size_t> existing;
  // When two groups share a key, try_emplace keeps the first, and that one receives the incoming
  // atoms.
  for (size_t i = 0; i < groups.size(); ++i) existing.try_emplace(group_key(groups[i], true), i);
  absl::flat_hash_map<std::string, size_t> added_index;
  std::vector<EncodedRecipeGroup> added;
  std::vector<std::pair<size_t, const EncodedRecipeGroup*>> pending;
  for (const EncodedRecipeGroup& g : incoming) {
    std::string key = group_key(g, true);
    if (auto it = existing.find(key); it != existing.end()) {
      pending.emplace_back(it->second, &g);
    } else if (auto it2 = added_index.find(key); it2 != added_index.end()) {
      merge_entries(added[it2->second], g.entries);
    } else {
      added_index.emplace(std::move(key), added.size());
      added.push_back(g);
    }
  }
  // This must come before the early return, which would otherwise lose the new atoms of known
  // groups, and before the rebuild, which moves the groups these indices refer to.
  for (const auto& [index, g] : pending) merge_entries(groups[index], g->entries);
  if (added.empty()) return;

  absl::flat_hash_map<std::string, std::vector<size_t>> buckets;
  for (size_t i = 0; i < groups.size(); ++i) buckets[group_key(groups[i], false)].push_back(i);
  std::vector<std::pair<size_t, size_t>> placed;  // (position, index into added)
  placed.reserve(added.size());
  for (size_t k = 0; k < added.size(); ++k) {
    auto it = buckets.find(group_key(added[k], false));
    size_t position = groups.size();
    if (it != buckets.end()) {
      // The default place is right after the bucket's last group; the loop moves it before the
      // first group with a greater order. With orders 10, 20 and 30 at indices 2, 3 and 5, a new
      // 20 goes to 5 and a new 40 to 6.
      position = it->second.back() + 1;
      for (size_t i : it->second) {
        if (groups[i].order > added[k].order) {
          position = i;
          break;
        }
      }
    }
    placed.emplace_back(position, k);
  }
  // Positions refer to the old vector, so several new groups may share one; stability then keeps
  // them in order of arrival.
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EncodedRecipeGroup> rebuilt;
  rebuilt.reserve(groups.size() + added.size());
  size_t next = 0;
  // Runs one step past the last group, where groups without a bucket are placed.
  for (size_t k = 0; k <= groups.size(); ++k) {
    while (next < placed.size() && placed[next].first == k) rebuilt.push_back(std::move(added[placed[next++].second]));
    if (k < groups.size()) rebuilt.push_back(std::move(groups[k]));
  }
  groups = std::move(rebuilt);
}

EncodedRecipes merge_static_recipe_snapshot(const EncodedRecipes& source, const EncodedRecipes& snapshot) {
  EncodedRecipes out = source;
  merge_recipe_groups(out.base, snapshot.base);
  merge_recipe_groups(out.variants, snapshot.variants);
  merge_recipe_groups(out.compounds, snapshot.compounds);
  // Seeding the set with the source's atoms drops snapshot atoms already used there, and insertion
  // drops repeats within the snapshot.
  encoder::AtomSet seen(out.atomic.begin(), out.atomic.end());
  for (const encoder::Atom& a : snapshot.atomic) {
    if (seen.insert(a).second) out.atomic.push_back(a);
  }
  return out;
}

}  // namespace korvo::stylesheet
