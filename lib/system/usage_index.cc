/*
 * Keeps a counted union of recipe usages and turns a usage into sorted lists that can be compared
 * and printed. Merging raises a count per atom and adds the atom to `merged` when that count
 * leaves 0; subtracting lowers it and removes the atom when it returns to 0, so `counted` and
 * `merged` must change together. Snapshots copy the hash containers into vectors and sort them,
 * because hash iteration order is unspecified. The JSON functions print those vectors in the order
 * they find them, so sorting and removing repeated groups have to come first.
 */
#include "lib/system/usage_index.h"

#include <algorithm>
#include <compare>

#include "absl/container/flat_hash_set.h"
#include "lib/system/atom_order.h"

namespace korvo::system {
namespace {

using encoder::Atom;
using encoder::AtomValue;
using encoder::OrderedAtom;

template <class Key>
void merge_groups(absl::flat_hash_map<Key, CountedRecipeGroup>& counted,
                  absl::flat_hash_map<Key, EncodedRecipeGroup>& merged,
                  const absl::flat_hash_map<Key, EncodedRecipeGroup>& source) {
  for (const auto& [key, group] : source) {
    // `counted` and `merged` are separate maps, so this reference stays valid when the emplace
    // below makes `merged` rehash.
    CountedRecipeGroup& counts = counted[key];
    ++counts.holders;
    auto target = merged.find(key);
    if (target == merged.end()) {
      // The first usage to bring a key supplies the recipe, slot, conditions, class name and
      // order; later usages with the same key add atoms only. The entries start empty so that the
      // loop below fills them in step with the counts.
      EncodedRecipeGroup copy{group.recipe, group.slot, group.conditions, group.class_name, {}, group.order};
      target = merged.emplace(key, std::move(copy)).first;
    }
    for (const OrderedAtom& atom : group.entries) {
      // A usage holds an atom at most once per group, so the count is the number of usages holding
      // it. Two usages sharing an atom bring it to 2, and only the first of them inserts into
      // `merged`.
      if (counts.counts[atom]++ == 0) target->second.entries.insert(atom);
    }
  }
}

template <class Key>
void subtract_groups(absl::flat_hash_map<Key, CountedRecipeGroup>& counted,
                     absl::flat_hash_map<Key, EncodedRecipeGroup>& merged,
                     const absl::flat_hash_map<Key, EncodedRecipeGroup>& source) {
  for (const auto& [key, group] : source) {
    auto counts = counted.find(key);
    auto target = merged.find(key);
    // Looked up with find rather than operator[], so that a key that was never merged is skipped
    // instead of leaving an empty group behind.
    if (counts == counted.end() || target == merged.end()) continue;
    for (const OrderedAtom& atom : group.entries) {
      auto count = counts->second.counts.find(atom);
      if (count == counts->second.counts.end()) continue;
      // From a count of 2, the first subtraction leaves 1 and the atom stays; the second reaches 0
      // and removes it from both maps. `atom` refers into `source`, so it is still valid after the
      // count's entry is erased.
      if (--count->second == 0) {
        counts->second.counts.erase(count);
        target->second.entries.erase(atom);
      }
    }
    if (counts->second.holders > 0) --counts->second.holders;
    // Decided by holders and not by an empty `counts`: a group that has lost its last atom stays
    // as long as another usage holds it without atoms.
    if (counts->second.holders == 0) {
      counted.erase(counts);
      merged.erase(target);
    }
  }
}

std::weak_ordering compare_texts(std::string_view a, std::string_view b) { return a.compare(b) <=> 0; }

template <class List>
std::weak_ordering compare_lists(const List& a, const List& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (auto c = compare_texts(a[i], b[i]); c != 0) return c;
  }
  // Reached when the shared positions are equal, so a list sorts before its own extensions: {a}
  // before {a, b}, and the empty list before both.
  return a.size() <=> b.size();
}

std::vector<OrderedAtom> sorted_entries(const OrderedAtomSet& entries) {
  std::vector<OrderedAtom> out(entries.begin(), entries.end());
  std::sort(out.begin(), out.end(), snapshot_entry_less);
  return out;
}

template <class Map>
std::vector<SnapshotRecipeGroup> snapshot_groups(const Map& groups) {
  std::vector<SnapshotRecipeGroup> out;
  out.reserve(groups.size());
  for (const auto& [key, group] : groups) {
    out.push_back(SnapshotRecipeGroup{group.recipe, group.slot,
                                      std::vector<std::string>(group.conditions.begin(), group.conditions.end()),
                                      group.class_name, sorted_entries(group.entries), group.order});
  }
  std::sort(out.begin(), out.end(), snapshot_group_less);
  return out;
}

// Length-prefixed fields, so that no two different groups share a key.
void push_field(std::string& key, std::string_view text) {
  key += std::to_string(text.size());
  key += ':';
  key += text;
}

void push_value(std::string& key, const AtomValue& value) {
  // The kind digit keeps apart values whose text is the same, such as the number 1 and the string
  // 1.
  key += static_cast<char>('0' + static_cast<int>(value.kind()));
  if (value.is_bool()) key += value.as_bool() ? 't' : 'f';
  push_field(key, value.text());
  push_field(key, value.path());
}

std::string snapshot_group_key(const SnapshotRecipeGroup& group) {
  std::string key;
  push_field(key, group.recipe);
  push_field(key, group.class_name);
  key += std::to_string(group.conditions.size());
  for (const std::string& c : group.conditions) push_field(key, c);
  // The letter separates a group without a slot from one whose slot name is empty.
  if (group.slot) {
    key += 's';
    push_field(key, *group.slot);
  } else {
    key += 'n';
  }
  std::vector<const OrderedAtom*> entries;
  entries.reserve(group.entries.size());
  for (const OrderedAtom& atom : group.entries) entries.push_back(&atom);
  // Sorts pointers, which leaves the group's own entry order untouched and copies no atoms. The
  // order numbers only arrange the entries and are not written to the key: the same declarations
  // numbered 3, 7 in one group and 10, 12 in another give equal keys. Ties keep their position in
  // the list.
  std::stable_sort(entries.begin(), entries.end(), [](const OrderedAtom* a, const OrderedAtom* b) {
    if (a->order != b->order) return a->order < b->order;
    return a->secondary_order < b->secondary_order;
  });
  key += std::to_string(entries.size());
  for (const OrderedAtom* atom : entries) {
    push_field(key, atom->property);
    push_value(key, atom->value);
    key += std::to_string(atom->conditions.size());
    for (const std::string& c : atom->conditions) push_field(key, c);
    key += atom->important ? '!' : '.';
  }
  return key;
}

Json atom_value_json(const AtomValue& value) {
  switch (value.kind()) {
    case encoder::AtomValueKind::Bool: return value.as_bool();
    case encoder::AtomValueKind::Null: return nullptr;
    // Numbers, strings and tokens all go out as JSON strings of their text; a token's path is not
    // printed.
    default: return std::string(value.text());
  }
}

template <class A>
Json atom_json(const A& atom) {
  Json out = Json::object();
  json_push_member(out, "prop", atom.property);
  json_push_member(out, "value", atom_value_json(atom.value));
  Json conditions = Json::array();
  for (const std::string& c : atom.conditions) conditions.push_back(c);
  json_push_member(out, "conditions", std::move(conditions));
  if (atom.important) json_push_member(out, "important", true);
  return out;
}

Json groups_json(const std::vector<SnapshotRecipeGroup>& groups) {
  Json out = Json::array();
  for (const SnapshotRecipeGroup& group : groups) {
    Json item = Json::object();
    json_push_member(item, "recipe", group.recipe);
    // The slot member is present even without a slot, as null, whereas a group's conditions are
    // left out when empty.
    json_push_member(item, "slot", group.slot ? Json(*group.slot) : Json(nullptr));
    json_push_member(item, "className", group.class_name);
    if (!group.conditions.empty()) json_push_member(item, "conditions", Json(group.conditions));
    Json entries = Json::array();
    for (const OrderedAtom& atom : group.entries) entries.push_back(atom_json(atom));
    json_push_member(item, "entries", std::move(entries));
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

void merge_recipe_usage(RecipeUsageIndex& index, const EncodedRecipes& usage) {
  merge_groups(index.counted.base, index.merged.base, usage.base);
  merge_groups(index.counted.variants, index.merged.variants, usage.variants);
  merge_groups(index.counted.compounds, index.merged.compounds, usage.compounds);
  for (const Atom& atom : usage.atomic) {
    if (index.counted.atomic[atom]++ == 0) index.merged.atomic.insert(atom);
  }
}

void subtract_recipe_usage(RecipeUsageIndex& index, const EncodedRecipes& usage) {
  subtract_groups(index.counted.base, index.merged.base, usage.base);
  subtract_groups(index.counted.variants, index.merged.variants, usage.variants);
  subtract_groups(index.counted.compounds, index.merged.compounds, usage.compounds);
  for (const Atom& atom : usage.atomic) {
    auto count = index.counted.atomic.find(atom);
    // Skipping an unknown atom matters because the counts are unsigned: decrementing a fresh 0
    // would wrap to the largest value.
    if (count == index.counted.atomic.end()) continue;
    if (--count->second == 0) {
      index.counted.atomic.erase(count);
      index.merged.atomic.erase(atom);
    }
  }
}

void clear_recipe_usage(RecipeUsageIndex& index) {
  index.counted.base.clear();
  index.counted.variants.clear();
  index.counted.compounds.clear();
  index.counted.atomic.clear();
  index.merged.base.clear();
  index.merged.variants.clear();
  index.merged.compounds.clear();
  index.merged.atomic.clear();
  // These have no counterpart in `counted`, so they are cleared in `merged` alone.
  index.merged.recorded_compounds.clear();
}

// Compares recipe, conditions, order, class name and slot, in that sequence. Within one recipe, a
// group without conditions therefore precedes a conditional one even if its order key is greater.
bool snapshot_group_less(const SnapshotRecipeGroup& a, const SnapshotRecipeGroup& b) {
  if (auto c = compare_texts(a.recipe, b.recipe); c != 0) return c < 0;
  if (auto c = compare_lists(a.conditions, b.conditions); c != 0) return c < 0;
  if (a.order != b.order) return a.order < b.order;
  if (auto c = compare_texts(a.class_name, b.class_name); c != 0) return c < 0;
  // Groups that differ only in their slot: no slot first, then by name.
  return a.slot < b.slot;
}

bool snapshot_entry_less(const OrderedAtom& a, const OrderedAtom& b) { return ordered_atom_total_less(a, b); }

bool snapshot_atom_less(const Atom& a, const Atom& b) { return atom_total_less(a, b); }

EncodedRecipeSnapshot encoded_recipe_snapshot(const EncodedRecipes& usage) {
  EncodedRecipeSnapshot out;
  out.base = snapshot_groups(usage.base);
  out.variants = snapshot_groups(usage.variants);
  out.compounds = snapshot_groups(usage.compounds);
  out.atomic.assign(usage.atomic.begin(), usage.atomic.end());
  std::sort(out.atomic.begin(), out.atomic.end(), snapshot_atom_less);
  return out;
}

void build_atom_snapshot(std::vector<SnapshotRecipeGroup>& groups) {
  std::vector<bool> removed(groups.size(), false);
  absl::flat_hash_set<std::string> seen;
  // Walks backwards so that the last of several equal groups is the first one seen and survives.
  // The test reads `i` before decrementing it, so index 0 is visited and an empty vector never
  // enters the loop.
  for (size_t i = groups.size(); i-- > 0;) {
    if (!seen.insert(snapshot_group_key(groups[i])).second) removed[i] = true;
  }
  size_t kept = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (removed[i]) continue;
    // Closes the gaps while keeping the relative order: A B A C becomes B A C. The check avoids
    // moving a group onto itself before the first gap.
    if (kept != i) groups[kept] = std::move(groups[i]);
    ++kept;
  }
  groups.resize(kept);
}

Json encoded_recipe_snapshot_json(const EncodedRecipeSnapshot& snapshot) {
  Json out = Json::object();
  json_push_member(out, "base", groups_json(snapshot.base));
  json_push_member(out, "variants", groups_json(snapshot.variants));
  if (!snapshot.compounds.empty()) json_push_member(out, "compounds", groups_json(snapshot.compounds));
  Json atomic = Json::array();
  for (const Atom& atom : snapshot.atomic) atomic.push_back(atom_json(atom));
  json_push_member(out, "atomic", std::move(atomic));
  return out;
}

}  // namespace korvo::system
