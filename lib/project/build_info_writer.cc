/*
 * Turns a parsed project into one BuildInfo whose records refer to each other by index. The shared
 * tables come first: atoms, recipe rows, token references and named definitions are collected,
 * ordered, numbered and written, with their texts going through one string table. The module
 * records of the files follow and take their indices from the position maps built on the way, so
 * the tables must be complete before the modules are. The string table is handed over last, and a
 * table that outgrows the index space ends the run with an error.
 */
#include "lib/project/build_info_writer.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/btree_map.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/project/build_info_modules.h"
#include "lib/system/atom_order.h"
#include "lib/system/usage_index.h"

namespace korvo::project {
namespace {

// Every text once, numbered in the order first needed. The texts live in a
// deque so that the views the lookup holds stay put while it grows.
class StringTable {
 public:
  explicit StringTable(uint64_t space) : space_(space) {}

  // Running out of space sets a flag and returns 0 as a filler, so callers need no check at each
  // text but must ask full() before the result is used. With a space of 2, a third distinct text
  // sets the flag, while a text already known still gets its number.
  uint32_t intern(std::string_view text) {
    if (auto it = index_.find(text); it != index_.end()) return it->second;
    if (texts_.size() >= space_) {
      full_ = true;
      return 0;
    }
    const auto at = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    // The key has to view the stored copy, since the caller's text may be gone by the next lookup.
    index_.emplace(texts_.back(), at);
    return at;
  }
  bool full() const { return full_; }
  // Moves the texts out from under the views in the lookup, so nothing may be interned afterwards.
  std::vector<std::string> take() {
    return {std::make_move_iterator(texts_.begin()), std::make_move_iterator(texts_.end())};
  }

 private:
  uint64_t space_;
  std::deque<std::string> texts_;
  absl::flat_hash_map<std::string_view, uint32_t> index_;
  bool full_ = false;
};

Error too_many(std::string_view what, uint64_t space) {
  return Error("build information can number at most " + std::to_string(space) + " " + std::string(what) +
               ", and this project has more");
}

// Atoms hashed by the hash they carry and compared in full, through pointers
// into the stored files.
struct AtomPtrHash {
  size_t operator()(const Atom* a) const { return static_cast<size_t>(a->hash); }
};
// Comparing what the pointers refer to makes equal atoms of different files one key, so an atom
// can be looked up through a pointer into another file.
struct AtomPtrEq {
  bool operator()(const Atom* a, const Atom* b) const { return *a == *b; }
};

template <class A>
BuildAtom to_build_atom(StringTable& table, const A& atom) {
  BuildAtom out;
  out.p = table.intern(atom.property);
  const encoder::AtomValue& v = atom.value;
  switch (v.kind()) {
    case encoder::AtomValueKind::Str: out.v = BuildValue::str(table.intern(v.text())); break;
    case encoder::AtomValueKind::Token: {
      // The path is interned in a statement of its own: C++ leaves the order of evaluating two
      // arguments open, and the numbers of new texts would depend on it.
      const uint32_t path = table.intern(v.path());
      out.v = BuildValue::token(path, table.intern(v.text()));
      break;
    }
    case encoder::AtomValueKind::Num: out.v = BuildValue::num(table.intern(v.text())); break;
    case encoder::AtomValueKind::Bool: out.v = BuildValue::boolean(v.as_bool()); break;
    case encoder::AtomValueKind::Null: out.v = BuildValue::null(); break;
  }
  out.c.reserve(atom.conditions.size());
  for (const std::string& c : atom.conditions) out.c.push_back(table.intern(c));
  out.i = atom.important;
  return out;
}

// The row is const, so pointers to its atoms are sorted instead. Atoms equal in both keys keep
// their stored order, and sorting comes before interning, so new texts are numbered in the sorted
// order.
BuildRecipeGroup to_build_group(StringTable& table, const system::SnapshotRecipeGroup& row) {
  std::vector<const encoder::OrderedAtom*> entries;
  entries.reserve(row.entries.size());
  for (const encoder::OrderedAtom& atom : row.entries) entries.push_back(&atom);
  std::stable_sort(entries.begin(), entries.end(), [](const encoder::OrderedAtom* a, const encoder::OrderedAtom* b) {
    if (a->order != b->order) return a->order < b->order;
    return a->secondary_order < b->secondary_order;
  });
  BuildRecipeGroup out;
  out.r = table.intern(row.recipe);
  if (row.slot) out.slot = table.intern(*row.slot);
  out.cls = table.intern(row.class_name);
  for (const std::string& c : row.conditions) out.cond.push_back(table.intern(c));
  out.entries.reserve(entries.size());
  for (const encoder::OrderedAtom* atom : entries) out.entries.push_back(to_build_atom(table, *atom));
  return out;
}

void sort_unique(std::vector<uint32_t>& list) {
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

// One entry per name over a definition index walked in (path, call start)
// order, the first met winning; positions by name; and per path the
// positions of its entries.
template <class Entry>
struct NamedPositions {
  std::vector<const Entry*> kept;  // in name order
  absl::flat_hash_map<std::string_view, std::vector<uint32_t>> by_path;
};

// Needs two walks, since positions in name order are known only once all names are in. If path a
// defines fade and path b defines zoom and fade, kept holds a's fade and b's zoom; a gets [0] and
// b gets [0, 1], so a definition that lost still leads to the one kept. Keys and pointers refer
// into the index, which must outlive the result.
template <class Entry, class Name>
NamedPositions<Entry> named_positions(const DefinitionIndex<Entry>& index, Name name) {
  absl::btree_map<std::string_view, const Entry*> first;
  for (const auto& [key, entry] : index.by_source()) first.try_emplace(name(entry), &entry);
  NamedPositions<Entry> out;
  absl::flat_hash_map<std::string_view, uint32_t> position;
  for (const auto& [n, entry] : first) {
    position.emplace(n, static_cast<uint32_t>(out.kept.size()));
    out.kept.push_back(entry);
  }
  for (const auto& [key, entry] : index.by_source()) out.by_path[key.first].push_back(position.at(name(entry)));
  for (auto& [path, list] : out.by_path) sort_unique(list);
  return out;
}

template <class Entry>
std::vector<uint32_t> positions_of(const NamedPositions<Entry>& named, std::string_view path) {
  auto it = named.by_path.find(path);
  return it == named.by_path.end() ? std::vector<uint32_t>() : it->second;
}

}  // namespace

Result<BuildInfo> serialize_build_info(const Project& project, std::string_view korvo,
                                       std::span<const BuildInfoDesignSystemDependency> dependencies,
                                       const BuildInfoWriteOptions& options) {
  const uint64_t index_space = options.index_space;
  BuildInfo info;
  info.korvo = std::string(korvo);
  info.config_fingerprint = project.system->fingerprint ? *project.system->fingerprint : std::string();
  StringTable table(index_space);

  // Paths that is_build_info_path accepts are left out, so those files add no atoms or token
  // references here and get no module record.
  std::vector<std::pair<std::string_view, const FileEntry*>> files;
  files.reserve(project.files.size());
  for (const auto& [path, entry] : project.files) {
    if (!is_build_info_path(path)) files.emplace_back(path, &entry);
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  // Atoms: distinct, in the atom order with every tie broken, so that the
  // same project always writes the same table.
  absl::flat_hash_set<const Atom*, AtomPtrHash, AtomPtrEq> distinct;
  for (const auto& [path, entry] : files) {
    for (const Atom& atom : entry->atoms) distinct.insert(&atom);
  }
  // Checked before numbering, so the casts to uint32_t below lose nothing as long as the index
  // space is at most 2^32.
  if (distinct.size() > index_space) return too_many("atoms", index_space);
  std::vector<const Atom*> atoms(distinct.begin(), distinct.end());
  std::sort(atoms.begin(), atoms.end(), [](const Atom* a, const Atom* b) { return system::atom_total_less(*a, *b); });
  absl::flat_hash_map<const Atom*, uint32_t, AtomPtrHash, AtomPtrEq> atom_position;
  atom_position.reserve(atoms.size());
  info.atoms.reserve(atoms.size());
  for (const Atom* atom : atoms) {
    atom_position.emplace(atom, static_cast<uint32_t>(info.atoms.size()));
    info.atoms.push_back(to_build_atom(table, *atom));
  }

  // Recipe rows of all parsed files, numbered base, then variants, then compounds.
  const system::EncodedRecipeSnapshot recipes = system::encoded_recipe_snapshot(project.recipe_usage.merged);
  // The three lists share one numbering, so their sum is what has to fit: with 2 base, 3 variant
  // and 1 compound rows, the variants start at 2 and the compound is row 5.
  const uint64_t rows = recipes.base.size() + recipes.variants.size() + recipes.compounds.size();
  if (rows > index_space) return too_many("recipe rows", index_space);
  absl::flat_hash_map<std::string_view, uint32_t> class_position;
  uint32_t row = 0;
  auto add_rows = [&](const std::vector<system::SnapshotRecipeGroup>& from, std::vector<BuildRecipeGroup>& to) {
    to.reserve(from.size());
    for (const system::SnapshotRecipeGroup& group : from) {
      to.push_back(to_build_group(table, group));
      class_position.insert_or_assign(group.class_name, row++);
    }
  };
  add_rows(recipes.base, info.recipes.base);
  add_rows(recipes.variants, info.recipes.variants);
  add_rows(recipes.compounds, info.recipes.compounds);
  for (const Atom& atom : recipes.atomic) info.recipes.atomic.push_back(to_build_atom(table, atom));

  std::vector<std::string_view> refs;
  for (const auto& [path, entry] : files) refs.insert(refs.end(), entry->token_refs.begin(), entry->token_refs.end());
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  if (refs.size() > index_space) return too_many("token references", index_space);
  absl::flat_hash_map<std::string_view, uint32_t> ref_position;
  for (std::string_view ref : refs) {
    // Two steps lead to the text: a module stores the position in token_refs, and the entry there
    // is the index into the strings.
    ref_position.emplace(ref, static_cast<uint32_t>(info.token_refs.size()));
    info.token_refs.push_back(table.intern(ref));
  }

  const auto transitions = named_positions(project.view_transitions.parsed(),
                                           [](const ViewTransitionEntry& e) -> std::string_view { return e.cls; });
  for (const ViewTransitionEntry* e : transitions.kept) {
    info.view_transitions.push_back(
        BuildViewTransition{table.intern(e->cls), e->group, e->image_pair, e->old, e->new_});
  }
  const auto position_try = named_positions(project.position_try.parsed(),
                                            [](const PositionTryEntry& e) -> std::string_view { return e.ident; });
  for (const PositionTryEntry* e : position_try.kept) {
    info.position_try.push_back(BuildPositionTry{table.intern(e->ident), e->descriptors});
  }
  const auto keyframes =
      named_positions(project.keyframes.parsed(), [](const KeyframesEntry& e) -> std::string_view { return e.name; });
  for (const KeyframesEntry* e : keyframes.kept)
    info.keyframes.push_back(BuildKeyframe{table.intern(e->name), e->stops});
  // The definition lists are far below the atoms in number, but a hostile
  // project is not: no list may outgrow its index space either.
  if (std::max({transitions.kept.size(), position_try.kept.size(), keyframes.kept.size()}) > index_space) {
    return too_many("named definitions of one kind", index_space);
  }
  // Asked after the last text has been interned, as the loop below only looks positions up. A text
  // that found no room was written as 0, so the record must not be returned once the flag is set.
  if (table.full()) return too_many("strings", index_space);

  for (const auto& [path, entry] : files) {
    ModuleEntry module;
    module.atoms.reserve(entry->atoms.size());
    // Looked up by content, so the number is found even where the table keeps the equal atom of
    // another file. The lookup cannot miss, because the atoms of these same files filled the set.
    for (const Atom& atom : entry->atoms) module.atoms.push_back(atom_position.at(&atom));
    std::sort(module.atoms.begin(), module.atoms.end());
    auto add_classes = [&](const auto& groups) {
      for (const auto& [key, group] : groups) {
        // A class name without a row in the merged snapshot is passed over.
        if (auto it = class_position.find(group.class_name); it != class_position.end()) {
          module.recipes.push_back(it->second);
        }
      }
    };
    add_classes(entry->recipe_usage.get().base);
    add_classes(entry->recipe_usage.get().variants);
    add_classes(entry->recipe_usage.get().compounds);
    sort_unique(module.recipes);
    for (const std::string& ref : entry->token_refs) module.token_refs.push_back(ref_position.at(ref));
    sort_unique(module.token_refs);
    module.view_transitions = positions_of(transitions, path);
    module.position_try = positions_of(position_try, path);
    module.keyframes = positions_of(keyframes, path);
    info.modules.emplace(std::string(path), std::move(module));
  }

  // Runs after the loop so that info already holds the module record of each file listed.
  link_modules(project, dependencies, options.threads, info);
  for (const BuildInfoDesignSystemDependency& d : dependencies) info.design_system_dependencies.push_back(d.name);
  info.strings = table.take();
  return info;
}

}  // namespace korvo::project
