#include "lib/project/file_index.h"

#include <cstdint>
#include <span>
#include <utility>

#include "lib/project/dependency_index.h"

namespace korvo::project {
namespace {

// A file's leaves may find one node several times. The count's top bit marks
// a node already taken for the file while its handles are walked: cheaper
// than sorting them, and no count comes near it.
constexpr uint32_t kTakenForFile = uint32_t{1} << 31;

// The entry's atoms (or the linked ones) become references to the index's
// keys; its own copies are returned.
AtomSet count_in(Project& project, FileEntry& entry, const LinkedAtoms* linked, std::span<void*> held) {
  std::vector<const Atom*> refs;
  if (linked != nullptr) {
    for (const Atom*& atom : linked->atoms) {
      auto& [key, count] = linked->links.entry(project.atom_counts, atom);
      if (count++ == 0) project.atom_snapshot.note_added(key);
      atom = &key;
    }
    refs = std::move(linked->atoms);
  } else {
    size_t distinct = 0;
    for (void* handle : held) {
      auto* node = static_cast<AtomCounts::value_type*>(handle);
      if ((node->second & kTakenForFile) != 0) continue;
      node->second |= kTakenForFile;
      held[distinct++] = handle;
    }
    refs.reserve(distinct + entry.atoms.size());
    for (void* handle : held.first(distinct)) {
      auto* node = static_cast<AtomCounts::value_type*>(handle);
      node->second &= ~kTakenForFile;
      if (node->second++ == 0) project.atom_snapshot.note_added(node->first);
      refs.push_back(&node->first);
    }
    // The index's nodes (or slots) for the whole file are asked for first:
    // the parse between two files leaves them out of the cache, and each
    // probe would otherwise wait for its own.
    for (const Atom& atom : entry.atoms) {
      if (!project.atom_node_hints.prefetch(atom.hash)) project.atom_counts.prefetch(atom);
    }
    for (const Atom& atom : entry.atoms) {
      AtomCounts::value_type* node = project.atom_node_hints.find(atom);
      if (node == nullptr) {
        node = &*project.atom_counts.try_emplace(atom, 0u).first;
        project.atom_node_hints.note(node);
      }
      if (node->second++ == 0) project.atom_snapshot.note_added(atom);
      refs.push_back(&node->first);
    }
  }
  AtomSet owned = entry.atoms.share(std::move(refs));
  for (const auto& [key, style] : entry.utility_styles) {
    ++project.utility_style_counts[key];
    project.utility_styles.insert_or_assign(key, style);
  }
  for (const std::string& ref : entry.token_refs) ++project.token_ref_counts[ref];
  // Most files use no recipe: merging the empty record would only walk empty tables.
  if (entry.recipe_usage.held()) system::merge_recipe_usage(project.recipe_usage, entry.recipe_usage.get());
  return owned;
}

// The entry leaves without atoms: the references it had may name nothing now.
void count_out(Project& project, FileEntry& entry) {
  for (const Atom& atom : entry.atoms) {
    auto it = project.atom_counts.find(atom);
    if (it == project.atom_counts.end()) continue;
    if (--it->second > 0) continue;
    project.atom_snapshot.note_removed(atom);
    project.atom_node_hints.forget(&*it);
    project.held_atom_memo.clear();
    project.atom_counts.erase(it);
  }
  entry.atoms.clear();
  for (const auto& [key, style] : entry.utility_styles) {
    auto it = project.utility_style_counts.find(key);
    if (it == project.utility_style_counts.end()) continue;
    if (--it->second > 0) continue;
    project.utility_style_counts.erase(it);
    project.utility_styles.erase(key);
  }
  for (const std::string& ref : entry.token_refs) {
    auto it = project.token_ref_counts.find(ref);
    if (it == project.token_ref_counts.end()) continue;
    if (--it->second == 0) project.token_ref_counts.erase(it);
  }
  if (entry.recipe_usage.held()) system::subtract_recipe_usage(project.recipe_usage, entry.recipe_usage.get());
}

}  // namespace

AtomSet upsert_file_entry(Project& project, std::string path, FileEntry&& given,
                          std::vector<FileDependency> dependencies, std::span<const PendingImport> pending,
                          const LinkedAtoms* linked, std::span<void*> held) {
  // A new path's entry is moved once, into its node; an entry replacing
  // another is counted in before the old one is counted out.
  auto [stored, added] = project.files.try_emplace(std::move(path), std::move(given));
  FileEntry& entry = added ? stored->second : given;
  const std::string& key = stored->first;
  // The old version's edges leave before the new ones come; an entry brought
  // from elsewhere holds none of this index.
  if (!added) remove_importer_edges(project.dependencies, key, stored->second.edges);
  entry.edges = ImporterEdges{};
  const bool resolves_now = record_dependencies(project, key, entry.edges, std::move(dependencies), pending);
  invalidate_derived_caches(project);
  AtomSet owned = count_in(project, entry, linked, held);
  project.manifest_index.set(key, entry.content_hash, !entry.diagnostics.empty(), added);
  if (!added) {
    // Counting the old version out keeps the indexes exact even for a caller
    // that did not remove it first.
    count_out(project, stored->second);
  } else if (is_build_info_path(key)) {
    project.build_info_files.insert(key);
  }
  if (!added) stored->second = std::move(entry);
  if (resolves_now) mark_stale_and_affected(project, PathSet{key});
  return owned;
}

void* IndexAtomLookup::find(const encoder::AtomKey& key) const {
  AtomCounts::value_type* node = project_.atom_node_hints.find(key);
  if (node == nullptr) {
    auto it = project_.atom_counts.find(key);
    if (it == project_.atom_counts.end()) return nullptr;
    node = &*it;
    project_.atom_node_hints.note(node);
  }
  return node;
}

encoder::HeldAtomMemo* IndexAtomLookup::memo() const { return &project_.held_atom_memo; }

void IndexAtomLookup::prefetch_store(std::string_view path, std::span<void* const> found) const {
  for (void* handle : found) __builtin_prefetch(&static_cast<AtomCounts::value_type*>(handle)->second, 1);
  project_.files.prefetch(path);
}

std::optional<FileEntry> take_file_entry(Project& project, std::string_view path) {
  forget_affected(project.dependencies, path);
  auto it = project.files.find(path);
  if (it == project.files.end()) return std::nullopt;
  remove_importer_edges(project.dependencies, it->first, it->second.edges);
  FileEntry entry = std::move(it->second);
  project.files.erase(it);
  project.manifest_index.erase(path);
  if (is_build_info_path(path)) {
    if (auto b = project.build_info_files.find(path); b != project.build_info_files.end()) {
      project.build_info_files.erase(b);
    }
  }
  invalidate_derived_caches(project);
  count_out(project, entry);
  return entry;
}

bool remove_inline_definitions(Project& project, std::string_view path) {
  // Every store is asked, whatever an earlier one answered.
  bool removed = project.recipes.remove_file(path);
  removed |= project.slot_recipes.remove_file(path);
  removed |= project.view_transitions.remove_file(path);
  removed |= project.position_try.remove_file(path);
  removed |= project.keyframes.remove_file(path);
  return removed;
}

bool remove_file(Project& project, std::string_view path) {
  mark_affected(project, path, false, 0, false);
  const bool had_entry = take_file_entry(project, path).has_value();
  const bool had_failure = drop_read_failure(project, path);
  const bool had_definitions = remove_inline_definitions(project, path);
  return had_entry || had_failure || had_definitions;
}

bool drop_read_failure(Project& project, std::string_view path) {
  // Most projects have none: no lookup of the path then.
  if (project.read_failures.empty()) return false;
  auto it = project.read_failures.find(path);
  if (it == project.read_failures.end()) return false;
  project.read_failures.erase(it);
  return true;
}

bool remove_file_entry(Project& project, std::string_view path) {
  drop_read_failure(project, path);
  take_file_entry(project, path);
  return remove_inline_definitions(project, path);
}

}  // namespace korvo::project
