/*
 * Collects what a stylesheet needs from a whole project and hands it over as views into the
 * project's own slots. design_system_snapshots fills the slots that are empty or were built under
 * another key, then points a DesignSystemSnapshot at them and joins the findings of the passes.
 * stylesheet_inputs turns that snapshot, the configuration and the call's pattern atoms into the
 * emitter's input, along with the project's rule cache. Both results borrow, so the project must
 * stay alive and unchanged while they are in use, and a new snapshot has to be taken after a
 * change.
 */
#include "lib/project/snapshots.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "absl/container/btree_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/text.h"
#include "lib/system/static_css.h"
#include "lib/system/usage_transform.h"
#include "lib/utility/registry.h"

namespace korvo::project {
namespace {

// `to` and `from` must be different vectors, as insert may not read from the vector it grows.
template <class T>
void append_copies(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// `from` keeps its size but holds moved-out elements afterwards, so callers pass a local that they
// then drop.
template <class T>
void append_moved(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// Puts the restored rows first and the project's own merged usage last. With restored base rows
// [r, o] and the own row r, the list starts as [r, o, r] and ends as [o, r] once repeats are
// dropped.
void build_recipe_snapshot(Project& project) {
  system::EncodedRecipeSnapshot lists;
  project.recipes.for_each_restored([&](std::string_view, const StoredRecipes& stored) {
    append_copies(lists.base, stored.base);
    append_copies(lists.variants, stored.variants);
    append_copies(lists.compounds, stored.compounds);
    append_copies(lists.atomic, stored.atomic);
  });
  system::EncodedRecipeSnapshot own = system::encoded_recipe_snapshot(project.recipe_usage.merged);
  append_moved(lists.base, own.base);
  append_moved(lists.variants, own.variants);
  append_moved(lists.compounds, own.compounds);
  append_moved(lists.atomic, own.atomic);
  if (project.recipes.has_restored()) {
    // A restored row equal to one the files use again is written once, at the later place.
    system::build_atom_snapshot(lists.base);
    system::build_atom_snapshot(lists.variants);
    system::build_atom_snapshot(lists.compounds);
  }
  project.recipes.keep_snapshot(std::move(lists));
}

// Takes the keys of the count map, so a reference used by three files appears once. The counts
// aren't looked at, so a reference that is no longer used must have left the map.
void build_token_ref_snapshot(Project& project) {
  std::vector<std::string> refs;
  refs.reserve(project.token_ref_counts.size());
  for (const auto& [ref, count] : project.token_ref_counts) refs.push_back(ref);
  std::sort(refs.begin(), refs.end());
  project.token_ref_snapshot = std::move(refs);
}

// Restored definitions win over the files' own, and among files the smallest
// (path, call start) wins; the result is in name order.
template <class Entry, class Name>
std::vector<Entry> named_definitions(const DefinitionStore<Entry>& store, Name name) {
  // Keys and pointers lead into the store's entries, so `name` must return a view into the entry
  // it is given. try_emplace leaves a present key alone, which makes the order of the two loops
  // the precedence.
  absl::btree_map<std::string_view, const Entry*> by_name;
  store.for_each_restored([&](std::string_view, const std::vector<Entry>& list) {
    for (const Entry& e : list) by_name.try_emplace(name(e), &e);
  });
  for (const auto& [key, e] : store.parsed().by_source()) by_name.try_emplace(name(e), &e);
  std::vector<Entry> out;
  out.reserve(by_name.size());
  for (const auto& [n, e] : by_name) out.push_back(*e);
  return out;
}

// A kept list is returned without a look at the store, so a change to the store has to clear it.
template <class Entry, class Name>
const std::vector<Entry>& named_snapshot(DefinitionStore<Entry>& store, Name name) {
  if (!store.snapshot()) store.keep_snapshot(named_definitions(store, name));
  return *store.snapshot();
}

// Findings rule out reuse, so a failed expansion is tried again and reported anew. Of the
// transform only its presence is compared, not which one it is.
bool static_recipes_reusable(const StaticRecipeSnapshot& slot, const config::UserConfig& config, bool with_transform) {
  return slot.with_transform == with_transform && slot.diagnostics.empty() &&
         json_equal_unordered(slot.static_css, config.static_css);
}

}  // namespace

void build_static_recipe_snapshot(Project& project, const config::UserConfig& config, UtilityTransform* transform) {
  if (project.static_recipe_snapshot &&
      static_recipes_reusable(*project.static_recipe_snapshot, config, transform != nullptr)) {
    return;
  }
  const SharedSystem system_ref = project.system;
  const system::System& system = *system_ref;
  system::EncodedRecipes table;
  table.smart_compound = system.optimize.smart_compound_variants;
  system::static_css_recipes(system, table, config);
  StaticRecipeSnapshot built;
  // Runs before the table is encoded, so that what it does to the table reaches the snapshot. One
  // finding in built.diagnostics is enough to make the next call expand again.
  if (transform != nullptr) {
    system::UtilityTransformSettings settings{system.utilities(), system.condition_set, system.breakpoint_names,
                                              *transform, built.diagnostics};
    system::transform_usage_atoms(table, settings);
  }
  // The key that static_recipes_reusable compares on the next call.
  built.static_css = config.static_css;
  built.with_transform = transform != nullptr;
  built.recipes = system::encoded_recipe_snapshot(table);
  project.static_recipe_snapshot = std::move(built);
}

Diagnostics design_system_utility_diagnostics(const Project& project) {
  Diagnostics out;
  const system::System& system = *project.system;
  const utility::UtilityRegistry* registry = system.utilities();
  for (const std::string& path : project.build_info_files) {
    auto file = project.files.find(path);
    if (file == project.files.end()) continue;
    // "buildinfo:ui" gives "ui". substr throws std::out_of_range for a path shorter than the
    // prefix, so build_info_files must hold prefixed paths.
    const std::string_view name = std::string_view(path).substr(kBuildInfoPrefix.size());
    // By property name, so that the warnings come in one order every run.
    std::vector<std::string_view> properties;
    for (const Atom& atom : file->second.atoms) properties.push_back(atom.property);
    std::sort(properties.begin(), properties.end());
    // unique drops only neighbours, so it relies on the sort: one property with three values gives
    // one entry and one warning.
    properties.erase(std::unique(properties.begin(), properties.end()), properties.end());
    for (std::string_view p : properties) {
      if (registry != nullptr && utility::find_utility(*registry, p)) continue;
      if (is_css_property(p)) continue;
      const std::string ds(name);
      const std::string prop(p);
      out.push_back(Diagnostic::warning("design_system_utility_unregistered",
                                        "design system \"" + ds + "\" uses \"" + prop +
                                            "\", which this project's config has no utility for, " +
                                            "so its rule emits as \"" + hyphenate_property(p) + "\". Merge \"" + ds +
                                            "\"'s preset so \"" + prop + "\" resolves."));
    }
  }
  return out;
}

DesignSystemSnapshot design_system_snapshots(Project& project, const config::UserConfig& config,
                                             const std::optional<UtilityTransformInput>& input) {
  UtilityTransform* transform = input ? input->transform : nullptr;
  // These three are built only into an empty slot. The two static passes also depend on the
  // configuration and the transform, so they are called each time and decide for themselves.
  if (!project.atom_snapshot.present()) project.atom_snapshot.build(project.atom_counts);
  if (!project.recipes.snapshot()) build_recipe_snapshot(project);
  if (!project.token_ref_snapshot) build_token_ref_snapshot(project);
  build_static_recipe_snapshot(project, config, transform);
  build_static_utility_styles(project, config, input);
  Diagnostics merge_diagnostics = merge_utility_styles(project, input);
  // These must stay references: the spans set in `out` below point into the stored lists, and a
  // local copy would be gone on return.
  const std::vector<ViewTransitionEntry>& view_transitions =
      named_snapshot(project.view_transitions, [](const ViewTransitionEntry& e) -> std::string_view { return e.cls; });
  const std::vector<PositionTryEntry>& position_try =
      named_snapshot(project.position_try, [](const PositionTryEntry& e) -> std::string_view { return e.ident; });
  const std::vector<KeyframesEntry>& keyframes =
      named_snapshot(project.keyframes, [](const KeyframesEntry& e) -> std::string_view { return e.name; });

  DesignSystemSnapshot out;
  // Copied, as the slots keep their findings for later calls; the two local lists below can be
  // moved.
  append_copies(out.diagnostics, project.static_recipe_snapshot->diagnostics);
  append_copies(out.diagnostics, project.static_utility_styles->diagnostics);
  append_moved(out.diagnostics, merge_diagnostics);
  Diagnostics restored = design_system_utility_diagnostics(project);
  append_moved(out.diagnostics, restored);
  out.atoms = project.atom_snapshot.atoms();
  out.encoded_recipes = &*project.recipes.snapshot();
  out.static_recipes = &*project.static_recipe_snapshot;
  out.token_refs = *project.token_ref_snapshot;
  // Without a merged map, as when no transform was given, the files' own styles are used directly.
  out.utility_styles = project.merged_utility_styles ? &*project.merged_utility_styles : &project.utility_styles;
  out.view_transitions = view_transitions;
  out.position_try = position_try;
  out.inline_keyframes = keyframes;
  return out;
}

stylesheet::StylesheetInputs stylesheet_inputs(const Project& project, const DesignSystemSnapshot& snapshot,
                                               const config::UserConfig& config,
                                               std::span<const Atom> static_pattern_atoms) {
  stylesheet::StylesheetInputs inputs;
  inputs.config = &config;
  inputs.atoms = snapshot.atoms;
  inputs.recipes = snapshot.encoded_recipes;
  inputs.static_pattern_atoms = static_pattern_atoms;
  inputs.token_refs = snapshot.token_refs;
  inputs.utility_styles = snapshot.utility_styles;
  inputs.view_transitions = snapshot.view_transitions;
  inputs.position_try = snapshot.position_try;
  inputs.keyframes = snapshot.inline_keyframes;
  inputs.token_dictionary = project.system->extractor.token_dictionary;
  inputs.static_recipe_snapshot = snapshot.static_recipes != nullptr ? &snapshot.static_recipes->recipes : nullptr;
  // The cache lives in the project and outlasts this call, so a later sheet can reuse its rules. A
  // null pointer here makes the emitter do without it.
  inputs.rule_cache = &project.utility_rule_cache;
  // Asked only for an atom whose rules were left out, so a scan of every file costs nothing on
  // the way of a sheet that keeps them all. The first path in byte order, whatever the hashing.
  inputs.atom_file = [&project](const Atom& atom) -> std::optional<std::string> {
    const std::string* found = nullptr;
    for (const auto& [path, entry] : project.files) {
      // Skips a path that can't win before its atoms are scanned: with "b.ts" found, "c.ts" is
      // passed over and "a.ts" is still searched.
      if (found != nullptr && *found <= path) continue;
      for (const Atom& held : entry.atoms) {
        // The hash turns most other atoms away cheaply; equality decides, since different atoms
        // may share a hash.
        if (held.hash == atom.hash && held == atom) {
          found = &path;
          break;
        }
      }
    }
    if (found == nullptr) return std::nullopt;
    return *found;
  };
  return inputs;
}

}  // namespace korvo::project
