/*
 * Restores a stored build-info record into a project under a single name. The positions listed by
 * the requested modules are gathered and range-checked first, then each selected record is decoded
 * from string-table indices into real texts. Everything is built in local variables, so a wrong
 * schema version, position or index returns false with the project untouched. Only then are
 * recipes, view transitions, position-try and keyframes stored under the name, and atoms and token
 * refs as a file entry under a prefixed key.
 */
#include "lib/project/build_info_apply.h"

#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/project/file_index.h"
#include "lib/project/file_operations.h"

namespace korvo::project {
namespace {

using Positions = absl::flat_hash_set<uint32_t>;

// What the module filter keeps; none means everything.
struct Selection {
  // Each set holds positions in one of the record's lists, not string indices. Recipes share a
  // single numbering across base, variants and compounds.
  Positions atoms, recipes, token_refs, view_transitions, position_try, keyframes;
};

// Without a set (no filter) everything is selected.
bool selected(const Positions* set, uint64_t position) {
  // The range test comes before the cast because narrowing would wrap: position 4294967299 would
  // be looked up as 3.
  return set == nullptr || (position <= 0xffffffffu && set->contains(static_cast<uint32_t>(position)));
}

// An empty set passes even for a length of 0, so modules that use nothing of a kind are accepted
// when its list is empty.
bool all_below(const Positions& set, uint64_t length) {
  for (uint32_t p : set) {
    if (p >= length) return false;
  }
  return true;
}

// The order the design system gives each recipe class. The stored form has
// no order numbers; a restored row of a class this configuration knows takes
// its order, so that static-CSS rows merge in among restored rows exactly as
// among parsed ones. A class it does not know orders as 0.
class RecipeOrders {
 public:
  // Flattens both recipe tables into one map. Classes of plain recipes are filed without a slot,
  // those of slot recipes with theirs, which matches how a stored row carries its optional slot.
  explicit RecipeOrders(const system::RecipeIndex& index) {
    for (const auto& [recipe, entry] : index.recipes) {
      if (entry.base) add(recipe, std::nullopt, *entry.base);
      for (const system::VariantClassTable& variant : entry.variants) {
        for (const auto& [value, cls] : variant.values) add(recipe, std::nullopt, cls);
      }
      for (const system::CompoundIndexEntry& compound : entry.compounds) add(recipe, std::nullopt, compound.entry);
    }
    for (const auto& [recipe, entry] : index.slot_recipes) {
      for (const auto& [slot, cls] : entry.base) add(recipe, slot, cls);
      for (const system::SlotVariantClassTable& variant : entry.variants) {
        for (const auto& [value, slots] : variant.values) {
          for (const system::SlotClassEntry& s : slots) add(recipe, s.slot, s.entry);
        }
      }
      for (const system::SlotCompoundIndexEntry& compound : entry.compounds) {
        for (const system::SlotClassEntry& s : compound.slots) add(recipe, s.slot, s.entry);
      }
    }
  }

  system::RecipeOrderKey find(const system::SnapshotRecipeGroup& row) const {
    auto it = orders_.find(key(row.recipe, row.slot, row.class_name));
    return it == orders_.end() ? system::RecipeOrderKey{} : it->second;
  }

 private:
  // NUL bytes part the three texts, so slot "a" with class "bc" cannot meet slot "ab" with class
  // "c". The 's' tells an empty slot name from no slot: recipe "r" and class "c" give r, NUL, NUL,
  // c without a slot, but r, NUL, s, NUL, c with an empty one.
  static std::string key(std::string_view recipe, const std::optional<std::string>& slot, std::string_view cls) {
    std::string out(recipe);
    out.push_back('\0');
    if (slot) {
      out.push_back('s');
      out += *slot;
    }
    out.push_back('\0');
    out += cls;
    return out;
  }
  void add(std::string_view recipe, const std::optional<std::string>& slot, const system::RecipeClassEntry& entry) {
    // The first entry for a key wins. Within a recipe, base classes are added before variants and
    // variants before compounds, so a class name that recurs keeps the earliest order.
    orders_.try_emplace(key(recipe, slot, entry.class_name), entry.order);
  }

  absl::flat_hash_map<std::string, system::RecipeOrderKey> orders_;
};

// Turns the record's indices into texts and atoms. An index past the string table becomes a null
// pointer or an empty optional, which each caller passes up until the whole restore fails.
class Decoder {
 public:
  explicit Decoder(const std::vector<std::string>& strings) : strings_(strings) {}

  const std::string* text(uint32_t index) const { return index < strings_.size() ? &strings_[index] : nullptr; }

  // Reads just the indices that count for the kind, so a stray number in an unused field does no
  // harm. A token needs both its path and its value text. Null leaves the switch for the final
  // return.
  std::optional<encoder::AtomValue> value(const BuildValue& v) const {
    switch (v.kind) {
      case BuildValue::Kind::Str:
        if (const std::string* t = text(v.text)) return encoder::AtomValue::str(*t);
        return std::nullopt;
      case BuildValue::Kind::Token: {
        const std::string* path = text(v.text);
        const std::string* value = text(v.value);
        if (path == nullptr || value == nullptr) return std::nullopt;
        return encoder::AtomValue::token(*path, *value);
      }
      case BuildValue::Kind::Num:
        if (const std::string* t = text(v.text)) return encoder::AtomValue::num(*t);
        return std::nullopt;
      case BuildValue::Kind::Bool: return encoder::AtomValue::boolean(v.flag);
      case BuildValue::Kind::Null: break;
    }
    return encoder::AtomValue::null();
  }

  template <class List>
  bool texts(const std::vector<uint32_t>& indices, List& out) const {
    // On failure the list keeps the texts added so far; the callers here drop the atom or row that
    // owns it.
    for (uint32_t i : indices) {
      const std::string* t = text(i);
      if (t == nullptr) return false;
      out.emplace_back(*t);
    }
    return true;
  }

  std::optional<Atom> atom(const BuildAtom& a) const {
    const std::string* property = text(a.p);
    if (property == nullptr) return std::nullopt;
    std::optional<encoder::AtomValue> v = value(a.v);
    if (!v) return std::nullopt;
    encoder::AtomConditions conditions;
    if (!texts(a.c, conditions)) return std::nullopt;
    return encoder::make_atom(*property, std::move(*v), std::move(conditions), a.i);
  }

  // Leaves the row's order at its default, since the stored form has none; apply_build_info fills
  // it in from RecipeOrders afterwards.
  std::optional<system::SnapshotRecipeGroup> group(const BuildRecipeGroup& g) const {
    system::SnapshotRecipeGroup out;
    if (g.slot) {
      const std::string* slot = text(*g.slot);
      if (slot == nullptr) return std::nullopt;
      out.slot = *slot;
    }
    out.entries.reserve(g.entries.size());
    for (size_t i = 0; i < g.entries.size(); ++i) {
      std::optional<Atom> a = atom(g.entries[i]);
      if (!a) return std::nullopt;
      // The atom's place in the stored list goes in as its order, so the entries keep their stored
      // sequence: the third one gets 2.
      out.entries.push_back(encoder::ordered_atom(std::move(*a), i, 0));
    }
    const std::string* recipe = text(g.r);
    // The class is looked up only once the recipe text is found, so the one null test below covers
    // both.
    const std::string* cls = recipe != nullptr ? text(g.cls) : nullptr;
    if (cls == nullptr) return std::nullopt;
    out.recipe = *recipe;
    out.class_name = *cls;
    if (!texts(g.cond, out.conditions)) return std::nullopt;
    return out;
  }

 private:
  // A reference, not a copy: the string table must outlive the decoder.
  const std::vector<std::string>& strings_;
};

// Walks one list and stops at the first selected record that fails to decode. Records outside the
// selection are never decoded, so a bad index in them does not fail the restore. The offset turns
// a place in this list into the numbering the set uses.
template <class Record, class Decode>
bool decode_selected(const std::vector<Record>& records, const Positions* set, uint64_t offset, Decode decode) {
  for (size_t i = 0; i < records.size(); ++i) {
    if (selected(set, offset + i) && !decode(records[i])) return false;
  }
  return true;
}

// The selected records made into entries, or none at the first whose name
// index points past the table.
template <class Entry, class Record, class Make>
std::optional<std::vector<Entry>> decode_named(const std::vector<Record>& records, const Positions* set,
                                               const Decoder& decode, uint32_t Record::*name, Make make) {
  std::vector<Entry> out;
  const bool decoded = decode_selected(records, set, 0, [&](const Record& r) {
    const std::string* text = decode.text(r.*name);
    if (text != nullptr) out.push_back(make(*text, r));
    return text != nullptr;
  });
  if (!decoded) return std::nullopt;
  // An empty vector still means success, for instance when the filter selects nothing; only the
  // missing optional means failure.
  return out;
}

}  // namespace

bool apply_build_info(Project& project, std::string_view name, const BuildInfo& info,
                      std::optional<std::span<const std::string>> modules) {
  if (info.schema_version != kBuildInfoSchemaVersion) return false;

  // No module list means no filter, while an empty list makes a filter that selects nothing. The
  // two must stay apart.
  std::optional<Selection> selection;
  if (modules) {
    Selection& s = selection.emplace();
    for (const std::string& module : *modules) {
      auto it = info.modules.find(module);
      // A module the record does not know adds nothing and is no error.
      if (it == info.modules.end()) continue;
      const ModuleEntry& m = it->second;
      // Sets merge what the modules share: two modules that both list atom 5 select it once.
      s.atoms.insert(m.atoms.begin(), m.atoms.end());
      s.recipes.insert(m.recipes.begin(), m.recipes.end());
      s.token_refs.insert(m.token_refs.begin(), m.token_refs.end());
      s.view_transitions.insert(m.view_transitions.begin(), m.view_transitions.end());
      s.position_try.insert(m.position_try.begin(), m.position_try.end());
      s.keyframes.insert(m.keyframes.begin(), m.keyframes.end());
    }
    const uint64_t rows =
        uint64_t{info.recipes.base.size()} + info.recipes.variants.size() + info.recipes.compounds.size();
    // decode_selected visits only records that exist, so a position past the end of its list would
    // go unnoticed there. It is refused here instead.
    if (!all_below(s.atoms, info.atoms.size()) || !all_below(s.recipes, rows) ||
        !all_below(s.token_refs, info.token_refs.size()) ||
        !all_below(s.view_transitions, info.view_transitions.size()) ||
        !all_below(s.position_try, info.position_try.size()) || !all_below(s.keyframes, info.keyframes.size())) {
      return false;
    }
  }
  // Gives null when there is no filter, which selected() reads as everything. The pointers lead
  // into the local selection, which must not be reset or replaced while they are in use.
  auto set = [&](const Positions Selection::*kind) -> const Positions* {
    return selection ? &((*selection).*kind) : nullptr;
  };
  const Positions* const atoms_set = set(&Selection::atoms);
  const Positions* const recipes_set = set(&Selection::recipes);
  const Positions* const refs_set = set(&Selection::token_refs);
  const Positions* const transitions_set = set(&Selection::view_transitions);
  const Positions* const position_try_set = set(&Selection::position_try);
  const Positions* const keyframes_set = set(&Selection::keyframes);

  const Decoder decode(info.strings);
  AtomSet atoms;
  if (!decode_selected(info.atoms, atoms_set, 0, [&](const BuildAtom& a) {
        std::optional<Atom> atom = decode.atom(a);
        if (atom) atoms.insert(std::move(*atom));
        return atom.has_value();
      })) {
    return false;
  }

  StoredRecipes recipes;
  auto decode_rows = [&](const std::vector<BuildRecipeGroup>& rows, uint64_t offset,
                         std::vector<system::SnapshotRecipeGroup>& out) {
    return decode_selected(rows, recipes_set, offset, [&](const BuildRecipeGroup& g) {
      std::optional<system::SnapshotRecipeGroup> row = decode.group(g);
      if (row) out.push_back(std::move(*row));
      return row.has_value();
    });
  };
  // Recipe positions run on from list to list. With 2 base rows and 3 variants, variants start at
  // 2 and compounds at 5, so position 4 is the third variant.
  const uint64_t base_rows = info.recipes.base.size();
  if (!decode_rows(info.recipes.base, 0, recipes.base) ||
      !decode_rows(info.recipes.variants, base_rows, recipes.variants) ||
      !decode_rows(info.recipes.compounds, base_rows + info.recipes.variants.size(), recipes.compounds)) {
    return false;
  }
  // Building the order table walks every class of the design system, so it is skipped when no row
  // was restored.
  if (!recipes.base.empty() || !recipes.variants.empty() || !recipes.compounds.empty()) {
    const RecipeOrders orders(project.system->recipe_index);
    for (auto* rows : {&recipes.base, &recipes.variants, &recipes.compounds}) {
      for (system::SnapshotRecipeGroup& row : *rows) row.order = orders.find(row);
    }
  }
  // Module entries carry no positions for these atoms, so they are all decoded whatever the filter
  // says.
  for (const BuildAtom& a : info.recipes.atomic) {
    std::optional<Atom> atom = decode.atom(a);
    if (!atom) return false;
    recipes.atomic.push_back(std::move(*atom));
  }

  std::vector<std::string> token_refs;
  // Two steps of indexing: the position selects an item of token_refs, and that item is the string
  // index. With token_refs 7, 2, position 1 yields string 2.
  if (!decode_selected(info.token_refs, refs_set, 0, [&](uint32_t index) {
        const std::string* t = decode.text(index);
        if (t != nullptr) token_refs.push_back(*t);
        return t != nullptr;
      })) {
    return false;
  }

  std::optional<std::vector<ViewTransitionEntry>> transitions =
      decode_named<ViewTransitionEntry>(info.view_transitions, transitions_set, decode, &BuildViewTransition::cls,
                                        [](const std::string& cls, const BuildViewTransition& vt) {
                                          return ViewTransitionEntry{cls, vt.group, vt.image_pair, vt.old, vt.new_};
                                        });
  std::optional<std::vector<PositionTryEntry>> position_try =
      decode_named<PositionTryEntry>(info.position_try, position_try_set, decode, &BuildPositionTry::ident,
                                     [](const std::string& ident, const BuildPositionTry& pt) {
                                       return PositionTryEntry{ident, pt.descriptors};
                                     });
  std::optional<std::vector<KeyframesEntry>> keyframes = decode_named<KeyframesEntry>(
      info.keyframes, keyframes_set, decode, &BuildKeyframe::name, [](const std::string& n, const BuildKeyframe& kf) {
        return KeyframesEntry{n, kf.stops};
      });
  // All three are checked before the first store call, since a failure found later would leave the
  // project half changed.
  if (!transitions || !position_try || !keyframes) return false;

  // Nothing below can fail: the project changes only now.
  store_file_recipes(project, name, std::move(recipes));
  store_file_view_transitions(project, name, std::move(*transitions));
  store_file_position_try(project, name, std::move(*position_try));
  store_file_keyframes(project, name, std::move(*keyframes));
  // The file entry lives under the prefixed key, whereas the stores above take the bare name.
  std::string key(kBuildInfoPrefix);
  key += name;
  // Applying the same name again replaces the earlier entry: the old one is taken out before the
  // new one goes in.
  if (project.files.contains(key)) remove_file_entry(project, key);
  // The entry is stamped with the project's current transform generation, as the record brings
  // none of its own.
  FileEntry entry = file_entry_from_build_info(std::move(atoms), std::move(token_refs), project.transform_generation);
  upsert_file_entry(project, std::move(key), std::move(entry), {}, {});
  return true;
}

}  // namespace korvo::project
